#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "http/network_options.h"

namespace korvane {

// The proxies the environment asks for. libcurl reads most of these variables itself but
// never upper-case HTTP_PROXY, so they are all read here and handed to it explicitly.
struct ProxySettings {
  std::string http;     // for http:// URLs; "" for a direct connection
  std::string https;    // for https:// URLs
  std::string noProxy;  // hosts reached directly, in libcurl's NOPROXY form
  std::string user{};  // credentials for the proxy, when it asks for them
  std::string password{};
};

using EnvironmentLookup = std::function<const char*(const char*)>;

// For each scheme: its own variable, else ALL_PROXY; the lower-case spelling wins over the
// upper-case one, and an empty value counts as unset.
ProxySettings readProxySettings(const EnvironmentLookup& lookup);
ProxySettings proxySettingsFromEnvironment();

// The proxies of the page's choice. "system" is the environment's, or the desktop's where the
// environment names none; "none" goes direct whatever the environment says.
ProxySettings chooseProxies(const ProxyChoice& choice, const ProxySettings& environment,
                            const std::function<ProxySettings()>& desktop);

const std::string& proxyForScheme(const ProxySettings& settings, std::string_view scheme);

}  // namespace korvane
