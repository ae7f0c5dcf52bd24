#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/bulk_scheme.h"

namespace korvane {

class BridgeChannel;
class DialogService;

struct WebViewSetup {
  bool automation = false;        // created for WebDriver control
  std::string dataDirectory;      // per-user, persistent: local storage lives here
  std::string cacheDirectory;
  BridgeChannel* bridge = nullptr;
  // Served on the app's scheme; outlives the view's context.
  const BulkRoad* bulkRoad = nullptr;
  DialogService* dialogs = nullptr;  // answers the page's own file inputs
};

// The one web view: the app's own scheme, the host API bridge, downloads, the page's file
// chooser, and a navigation policy that keeps the UI document in the window.
WebKitWebView* createAppWebView(const WebViewSetup& setup);

}  // namespace korvane
