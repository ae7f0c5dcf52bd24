/*
 * Works out which proxies a call uses from the page's choice, the environment and the desktop. The
 * environment and desktop are passed in as a lookup, a value and a callback, so the choosing
 * itself touches no global state. chooseProxies settles on one ProxySettings, and proxyForScheme
 * then picks the entry for a URL.
 */
#include "http/proxy_settings.h"

#include <cstdlib>

namespace korvane {
namespace {

std::string firstSet(const EnvironmentLookup& lookup, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = lookup(name);
    // An empty variable does not end the search: with http_proxy="" and ALL_PROXY set, the latter
    // is used.
    if (value && *value) return value;
  }
  return "";
}

}  // namespace

ProxySettings readProxySettings(const EnvironmentLookup& lookup) {
  return ProxySettings{
      firstSet(lookup, {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}),
      firstSet(lookup, {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}),
      firstSet(lookup, {"no_proxy", "NO_PROXY"}),
  };
}

ProxySettings proxySettingsFromEnvironment() {
  return readProxySettings([](const char* name) { return std::getenv(name); });
}

ProxySettings chooseProxies(const ProxyChoice& choice, const ProxySettings& environment,
                            const std::function<ProxySettings()>& desktop) {
  switch (choice.mode) {
    case ProxyChoice::Mode::None:
      return {};
    case ProxyChoice::Mode::Manual:
      return ProxySettings{choice.url, choice.url, choice.noProxy, choice.user, choice.password};
    case ProxyChoice::Mode::System:
      break;
  }
  // One proxy variable is enough for the environment to be taken whole: with only https_proxy set,
  // http goes direct and the desktop is not asked. no_proxy alone does not count, so the desktop's
  // settings then apply in full.
  if (!environment.http.empty() || !environment.https.empty()) return environment;
  return desktop();
}

const std::string& proxyForScheme(const ProxySettings& settings, std::string_view scheme) {
  return scheme == "https" ? settings.https : settings.http;
}

}  // namespace korvane
