/*
 * Treats a JSON array as a queue of dialog answers, first one next, and reduces an answer to its
 * non-empty paths.
 */
#include "shell_rules/dialog_answers.h"

namespace korvane {

Expected<Json> takeDialogAnswer(const std::string& queueText, std::string& rest) {
  // With false, bad JSON gives a discarded value instead of an exception. Blank text is discarded
  // too, so the next line makes it an empty queue before the check.
  Json queue = Json::parse(queueText, nullptr, false);
  if (queueText.find_first_not_of(" \t\r\n") == std::string::npos) queue = Json::array();
  if (queue.is_discarded() || !queue.is_array()) {
    return Failure{std::string(kDialogAnswersVariable) + " must name a file holding a JSON array"};
  }
  if (queue.empty()) {
    rest = "[]";
    return Json(nullptr);
  }
  Json answer = queue.front();
  queue.erase(queue.begin());
  rest = queue.dump();
  return answer;
}

std::vector<std::string> answeredPaths(const Json& answer) {
  std::vector<std::string> paths;
  auto take = [&paths](const Json& item) {
    if (item.is_string() && !item.get_ref<const std::string&>().empty()) {
      paths.push_back(item.get<std::string>());
    }
  };
  if (answer.is_array()) {
    for (const Json& item : answer) take(item);
  } else {
    take(answer);
  }
  return paths;
}

}  // namespace korvane
