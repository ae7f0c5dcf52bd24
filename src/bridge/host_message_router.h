#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/bulk_store.h"
#include "bridge/command_table.h"
#include "bridge/dialog_service.h"
#include "bridge/page_secret.h"

namespace korvane {

// What the page is told for a message that is not one of the host API's own.
inline constexpr std::string_view kMalformedMessage = "malformed host API message";

// Reads the page's host API messages and sends each where its kind says:
//   {kind: "invoke", command, args}  the command table
//   {kind: "open" | "save", options} the file dialogs
//   {kind: "appDir"}                 the per-user data folder
// A message may also carry bulk: [{at, id}], large strings the page sent ahead through the
// bulk store; each is put back at its place (which holds null) before the message is routed.
// Every message must carry the window's secret (page_secret.h): one without it is answered
// with kForeignCaller and nothing it names is done or taken.
// Every message gets exactly one answer through its reply, a malformed one included.
class HostMessageRouter {
 public:
  // Without a bulk store, a message that names bulk content is refused.
  HostMessageRouter(const CommandTable& commands, DialogService& dialogs, std::string appDirectory,
                    PageSecret secret, BulkStore* bulk = nullptr);

  // text is the message as posted, or nothing when the page posted something other than a
  // string.
  void receive(std::optional<std::string_view> text, Reply reply) const;

 private:
  void route(Json& message, Reply reply) const;
  Status putBackBulk(Json& message) const;

  const CommandTable& commands_;
  DialogService& dialogs_;
  std::string appDirectory_;
  PageSecret secret_;
  BulkStore* bulk_;
  mutable std::atomic<bool> toldOfForeignCaller_{false};
};

}  // namespace korvane
