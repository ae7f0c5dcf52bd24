#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace korvane {

class BridgeChannel;

struct WebViewSetup {
  bool automation = false;        // created for WebDriver control
  std::string dataDirectory;      // per-user, persistent: local storage lives here
  std::string cacheDirectory;
  BridgeChannel* bridge = nullptr;
};

// The one web view: the app's own scheme, the host API bridge, downloads, and a navigation
// policy that keeps the UI document in the window.
WebKitWebView* createAppWebView(const WebViewSetup& setup);

}  // namespace korvane
