#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "bridge/bulk_store.h"
#include "bridge/command_table.h"
#include "bridge/dialog_service.h"
#include "bridge/host_message_router.h"
#include "bridge/page_secret.h"

namespace korvane {

// The web view's end of the host API: injects the API object, hands each posted message to
// the router, and carries every answer back, exactly one per call, on the main thread. Large
// strings of an answer go by the bulk store instead, fetched by the API object from the app's
// scheme, and a large write_data content comes the same way.
class BridgeChannel {
 public:
  // Only messages that carry secret, which the injected object is given, are answered.
  // Large answers are fetched from bulkPort on the loopback address (0: the app's scheme).
  BridgeChannel(const CommandTable& commands, DialogService& dialogs, std::string appDirectory,
                const PageSecret& secret, int bulkPort, std::shared_ptr<BulkStore> bulk);
  BridgeChannel(const BridgeChannel&) = delete;
  BridgeChannel& operator=(const BridgeChannel&) = delete;

  // Injects the host API object and listens for its messages.
  void attach(WebKitUserContentManager* manager);
  // Forgets the bulk content of each page view shows once another replaces it or the view
  // goes.
  void followPages(WebKitWebView* view);

 private:
  static gboolean onMessage(WebKitUserContentManager* manager, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self);

  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

  std::string script_;
  std::shared_ptr<BulkStore> bulk_;  // shared with answers that may outlive the channel
  HostMessageRouter router_;
};

}  // namespace korvane
