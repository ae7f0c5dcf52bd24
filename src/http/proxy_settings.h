#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korvane {

// The proxies the environment asks for. libcurl reads most of these variables itself but
// never upper-case HTTP_PROXY, so they are all read here and handed to it explicitly.
struct ProxySettings {
  std::string http;     // for http:// URLs; "" for a direct connection
  std::string https;    // for https:// URLs
  std::string noProxy;  // hosts reached directly, in libcurl's NOPROXY form
};

using EnvironmentLookup = std::function<const char*(const char*)>;

// For each scheme: its own variable, else ALL_PROXY; the lower-case spelling wins over the
// upper-case one, and an empty value counts as unset.
ProxySettings readProxySettings(const EnvironmentLookup& lookup);
ProxySettings proxySettingsFromEnvironment();

const std::string& proxyForScheme(const ProxySettings& settings, std::string_view scheme);

}  // namespace korvane
