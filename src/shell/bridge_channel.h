#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "bridge/command_table.h"

namespace korvane {

class FileDialogs;

// Carries the page's host API calls to the command table and the dialogs, and every answer
// back: exactly one per call, delivered on the main thread.
class BridgeChannel {
 public:
  BridgeChannel(const CommandTable& commands, FileDialogs& dialogs, std::string appDirectory);
  BridgeChannel(const BridgeChannel&) = delete;
  BridgeChannel& operator=(const BridgeChannel&) = delete;

  // Injects the host API object and listens for its messages.
  void attach(WebKitUserContentManager* manager);

 private:
  static gboolean onMessage(WebKitUserContentManager* manager, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self);
  void route(const Json& message, Reply reply);

  const CommandTable& commands_;
  FileDialogs& dialogs_;
  std::string appDirectory_;
};

}  // namespace korvane
