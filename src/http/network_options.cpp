/*
 * Turns the page's JSON network options into a NetworkOptions value, checking types and ranges on
 * the way. readNetworkOptions starts from the defaults and hands the proxy and tls members to
 * their own readers, which write straight into the result. Readers return a Failure to stop or
 * nothing to go on, and the first failure ends the reading, so a half-filled result never leaves
 * this code. Members with unknown names are passed over without an error.
 */
#include "http/network_options.h"

#include <climits>

#include "http/request_url.h"

namespace korvane {
namespace {

// Puts "network." before the path, so callers pass paths relative to the network member, such as
// "tls.verify".
Failure wrong(std::string_view path, std::string_view detail) {
  return Failure{"network." + std::string(path) + ": " + std::string(detail)};
}

// Each reader leaves `out` as it was when the member is absent or null.
std::optional<Failure> readString(const Json& object, const char* key, std::string_view path,
                                  std::string& out) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) return wrong(path, "expected a string");
  out = found->get<std::string>();
  return std::nullopt;
}

std::optional<Failure> readBool(const Json& object, const char* key, std::string_view path,
                                bool& out) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_boolean()) return wrong(path, "expected true or false");
  out = found->get<bool>();
  return std::nullopt;
}

// Gives the member whatever its type, so the caller still has to check that. Absent and null both
// come back as nullptr. The pointer leads into the given object and is valid only as long as that
// object is unchanged.
const Json* objectMember(const Json& object, const char* key) {
  auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

bool isProxyScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "socks5" || scheme == "socks5h";
}

std::optional<Failure> readProxy(const Json& proxy, ProxyChoice& out) {
  if (!proxy.is_object()) return wrong("proxy", "expected an object");
  // A proxy object that names no mode counts as "system", the same as having no proxy object.
  std::string mode = "system";
  if (auto failure = readString(proxy, "mode", "proxy.mode", mode)) return failure;
  if (mode == "system") {
    out.mode = ProxyChoice::Mode::System;
  } else if (mode == "none") {
    out.mode = ProxyChoice::Mode::None;
  } else if (mode == "manual") {
    out.mode = ProxyChoice::Mode::Manual;
  } else {
    return wrong("proxy.mode", "expected \"system\", \"none\" or \"manual\"");
  }
  // The four texts are read in all modes, so a url that is a number fails even when the mode is
  // "none". The tuples hold pointers to the fields, which lets one loop fill them.
  for (auto [key, path, field] :
       {std::tuple{"url", "proxy.url", &out.url}, std::tuple{"user", "proxy.user", &out.user},
        std::tuple{"password", "proxy.password", &out.password},
        std::tuple{"noProxy", "proxy.noProxy", &out.noProxy}}) {
    if (auto failure = readString(proxy, key, path, *field)) return failure;
  }
  // Only a manual proxy needs a URL. The scheme has to be written out: for "localhost:3128"
  // urlScheme returns "localhost", which is no proxy scheme, and an empty url gives "", so both
  // are refused.
  if (out.mode == ProxyChoice::Mode::Manual && !isProxyScheme(urlScheme(out.url))) {
    return wrong("proxy.url",
                 "a manual proxy needs a URL that begins with http://, https://, socks5:// or "
                 "socks5h://");
  }
  return std::nullopt;
}

std::optional<Failure> readClientCertificate(const Json& value, ClientCertificate& out) {
  if (!value.is_object()) return wrong("tls.clientCert", "expected an object");
  for (auto [key, path, field] : {std::tuple{"cert", "tls.clientCert.cert", &out.cert},
                                  std::tuple{"key", "tls.clientCert.key", &out.key},
                                  std::tuple{"pfx", "tls.clientCert.pfx", &out.pfx},
                                  std::tuple{"passphrase", "tls.clientCert.passphrase",
                                             &out.passphrase}}) {
    if (auto failure = readString(value, key, path, *field)) return failure;
  }
  // An empty string counts as not given. A key or passphrase alone is therefore not enough, and
  // exactly one of cert and pfx passes the two checks.
  if (out.pfx.empty() && out.cert.empty()) {
    return wrong("tls.clientCert", "name a PEM certificate (cert) or a PKCS#12 file (pfx)");
  }
  if (!out.pfx.empty() && !out.cert.empty()) {
    return wrong("tls.clientCert", "name either a PEM certificate or a PKCS#12 file, not both");
  }
  return std::nullopt;
}

std::optional<Failure> readTls(const Json& tls, TlsOptions& out) {
  if (!tls.is_object()) return wrong("tls", "expected an object");
  if (auto failure = readBool(tls, "verify", "tls.verify", out.verify)) return failure;
  if (const Json* files = objectMember(tls, "caFiles")) {
    if (!files->is_array()) return wrong("tls.caFiles", "expected a list of file paths");
    for (const auto& file : *files) {
      // One bad entry fails the whole list, and an empty path is as bad as a number. The paths are
      // only collected here; planRequest opens the files.
      if (!file.is_string() || file.get_ref<const std::string&>().empty()) {
        return wrong("tls.caFiles", "expected a list of file paths");
      }
      out.caFiles.push_back(file.get<std::string>());
    }
  }
  if (const Json* client = objectMember(tls, "clientCert")) {
    // The certificate must exist before the reader can fill it in place. An empty clientCert
    // object therefore fails in the reader and does not count as having no certificate.
    out.clientCert.emplace();
    if (auto failure = readClientCertificate(*client, *out.clientCert)) return failure;
  }
  return std::nullopt;
}

}  // namespace

Expected<NetworkOptions> readNetworkOptions(const Json& value) {
  NetworkOptions options;
  // A null network member is the same as an empty object: all defaults.
  if (value.is_null()) return options;
  if (!value.is_object()) return Failure{"network: expected an object"};
  if (const Json* proxy = objectMember(value, "proxy")) {
    if (auto failure = readProxy(*proxy, options.proxy)) return *failure;
  }
  if (const Json* tls = objectMember(value, "tls")) {
    if (auto failure = readTls(*tls, options.tls)) return *failure;
  }
  // Fractions such as 1.5 are refused, as are 0 and negative numbers. 2147483647 is the largest
  // value accepted and 2147483648 fails.
  if (const Json* timeout = objectMember(value, "timeoutMs")) {
    // libcurl takes a long; anything past INT_MAX ms (24 days) is no time-out a user meant.
    if (!timeout->is_number_integer() || timeout->get<long long>() <= 0 ||
        timeout->get<long long>() > INT_MAX) {
      return wrong("timeoutMs", "expected a whole number of milliseconds above 0");
    }
    // The upper bound checked above makes this cast lossless even where long has 32 bits.
    options.timeoutMs = static_cast<long>(timeout->get<long long>());
  }
  if (auto failure = readBool(value, "followRedirects", "followRedirects", options.followRedirects)) {
    return *failure;
  }
  if (auto failure = readBool(value, "decompress", "decompress", options.decompress)) {
    return *failure;
  }
  return options;
}

}  // namespace korvane
