#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "base/json.h"

namespace korvane {

// How a call reaches the network when the page says so; a call without these options behaves
// exactly as one with every member left at its default.
struct ProxyChoice {
  enum class Mode { System, None, Manual };
  Mode mode = Mode::System;
  std::string url{};  // manual only: http://, https://, socks5:// or socks5h://
  std::string user{};
  std::string password{};
  std::string noProxy{};  // hosts reached directly, comma separated
};

struct ClientCertificate {
  std::string cert;  // PEM certificate, with key beside it ...
  std::string key;
  std::string pfx;  // ... or one PKCS#12 file
  std::string passphrase;
};

struct TlsOptions {
  bool verify = true;
  std::vector<std::string> caFiles;  // PEM files trusted beside the system's store
  std::optional<ClientCertificate> clientCert;
};

struct NetworkOptions {
  ProxyChoice proxy;
  TlsOptions tls;
  std::optional<long> timeoutMs;  // none: the call may wait for ever
  bool followRedirects = true;
  bool decompress = false;
};

// Reads the `network` member of send_request's options. A failure's text names the member at
// fault, e.g. "network.timeoutMs: expected a whole number of milliseconds above 0".
Expected<NetworkOptions> readNetworkOptions(const Json& value);

}  // namespace korvane
