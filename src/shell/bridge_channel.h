#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "bridge/command_table.h"
#include "bridge/dialog_service.h"
#include "bridge/host_message_router.h"

namespace korvane {

// The web view's end of the host API: injects the API object, hands each posted message to
// the router, and carries every answer back, exactly one per call, on the main thread.
class BridgeChannel {
 public:
  BridgeChannel(const CommandTable& commands, DialogService& dialogs, std::string appDirectory);
  BridgeChannel(const BridgeChannel&) = delete;
  BridgeChannel& operator=(const BridgeChannel&) = delete;

  // Injects the host API object and listens for its messages.
  void attach(WebKitUserContentManager* manager);

 private:
  static gboolean onMessage(WebKitUserContentManager* manager, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self);

  HostMessageRouter router_;
};

}  // namespace korvane
