#pragma once

#include <string>
#include <vector>

#include "http/proxy_settings.h"

namespace korvane {

// The desktop's own proxy choice, as GNOME keeps it under org.gnome.system.proxy.
struct DesktopProxyValues {
  std::string mode{};  // "none", "manual" or "auto"
  std::string httpHost{};
  int httpPort = 0;
  std::string httpsHost{};
  int httpsPort = 0;
  std::string socksHost{};
  int socksPort = 0;
  std::vector<std::string> ignoreHosts{};
};

// The proxies the desktop names, in libcurl's terms. Only "manual" names any: an
// automatic configuration script is not run. A scheme without its own proxy goes through
// the SOCKS one when there is one; ignored hosts such as "*.internal" become ".internal".
ProxySettings proxiesFromDesktop(const DesktopProxyValues& values);

// Reads the desktop's values; all empty where the schema is not installed.
DesktopProxyValues readDesktopProxyValues();

}  // namespace korvane
