/*
 * Builds the JSON text of a call's answer from its outcome and an optional bulk list.
 */
#include "bridge/reply_envelope.h"

#include <utility>

namespace korvane {

std::string replyEnvelope(Outcome outcome) { return replyEnvelope(std::move(outcome), Json()); }

std::string replyEnvelope(Outcome outcome, Json bulk) {
  Json answer = Json::object();
  answer["ok"] = static_cast<bool>(outcome);
  if (outcome) {
    answer["value"] = std::move(*outcome);
  } else {
    answer["error"] = outcome.error();
  }
  // The one-argument form passes null, which is not an array, so no bulk member appears.
  if (bulk.is_array() && !bulk.empty()) answer["bulk"] = std::move(bulk);
  return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace korvane
