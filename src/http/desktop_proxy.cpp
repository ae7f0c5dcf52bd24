/*
 * Turns GNOME's proxy settings into the proxy strings given to libcurl, in two steps joined by
 * DesktopProxyValues. readDesktopProxyValues does all the GSettings access and copies out plain
 * values; proxiesFromDesktop then works on those values alone. An empty string stands for "no
 * proxy" throughout.
 */
#include "http/desktop_proxy.h"

#include <gio/gio.h>

#include <memory>

namespace korvane {
namespace {

// An empty result is what lets proxiesFromDesktop fall back to SOCKS, so a host without a usable
// port counts as unset.
std::string proxyUrl(std::string_view scheme, const std::string& host, int port) {
  if (host.empty() || port <= 0) return "";
  return std::string(scheme) + "://" + host + ":" + std::to_string(port);
}

std::string noProxyEntry(std::string host) {
  if (host.starts_with("*.")) host.erase(0, 1);
  return host;
}

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using SettingsPtr = std::unique_ptr<GSettings, ObjectUnref>;

struct GFreeString {
  void operator()(gchar* text) const { g_free(text); }
};

std::string stringOf(GSettings* settings, const char* key) {
  std::unique_ptr<gchar, GFreeString> value(g_settings_get_string(settings, key));
  return value ? value.get() : "";
}

// GSettings aborts on a schema it does not know, so its presence is checked first.
SettingsPtr openSchema(const char* id) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
  if (!schema) return nullptr;
  // The lookup's reference served only to prove the schema exists; g_settings_new finds it again
  // by id.
  g_settings_schema_unref(schema);
  return SettingsPtr(g_settings_new(id));
}

}  // namespace

ProxySettings proxiesFromDesktop(const DesktopProxyValues& values) {
  if (values.mode != "manual") return {};
  std::string socks = proxyUrl("socks5", values.socksHost, values.socksPort);
  std::string http = proxyUrl("http", values.httpHost, values.httpPort);
  std::string https = proxyUrl("http", values.httpsHost, values.httpsPort);
  std::string noProxy;
  for (const auto& host : values.ignoreHosts) {
    if (host.empty()) continue;
    if (!noProxy.empty()) noProxy += ",";
    noProxy += noProxyEntry(host);
  }
  return ProxySettings{http.empty() ? socks : http, https.empty() ? socks : https, noProxy};
}

DesktopProxyValues readDesktopProxyValues() {
  DesktopProxyValues values;
  SettingsPtr proxy = openSchema("org.gnome.system.proxy");
  if (!proxy) return values;
  values.mode = stringOf(proxy.get(), "mode");
  if (values.mode != "manual") return values;
  gchar** ignored = g_settings_get_strv(proxy.get(), "ignore-hosts");
  // Each name is copied into a std::string, so the array can be freed right after the loop.
  for (gchar** host = ignored; host && *host; ++host) values.ignoreHosts.emplace_back(*host);
  g_strfreev(ignored);
  for (auto [id, host, port] :
       {std::tuple{"org.gnome.system.proxy.http", &values.httpHost, &values.httpPort},
        std::tuple{"org.gnome.system.proxy.https", &values.httpsHost, &values.httpsPort},
        std::tuple{"org.gnome.system.proxy.socks", &values.socksHost, &values.socksPort}}) {
    // A missing child schema leaves its host empty and port 0, which proxyUrl turns into no proxy.
    if (SettingsPtr child = openSchema(id)) {
      *host = stringOf(child.get(), "host");
      *port = g_settings_get_int(child.get(), "port");
    }
  }
  return values;
}

}  // namespace korvane
