/*
 * Checks that the protocols a TLS server offers through ALPN decide the HTTP version of a call,
 * and that the answer has the same shape under either version.
 */
#include <gtest/gtest.h>

#include "alpn_tls_server.h"
#include "send_request_caller.h"

namespace korvane {
namespace {

using testing::AlpnTlsServer;
using testing::sendArguments;
using testing::SendRequestCaller;

TEST(Http2, NegotiatedByAlpnWhereTheServerOffersIt) {
  struct Case {
    AlpnTlsServer::Protocols protocols;
    std::string version;
    std::string servedOver;
  };
  const Case cases[] = {
      {AlpnTlsServer::Protocols::Http2AndHttp11, "2", "h2"},
      {AlpnTlsServer::Protocols::Http11Only, "1.1", "http/1.1"},
  };
  for (const auto& c : cases) {
    AlpnTlsServer server(c.protocols);
    EngineSettings trustingTheServer;
    // The engine is given the server's own certificate, since verification would otherwise end the
    // call before any version could be compared.
    trustingTheServer.trustedCertificatesPem = server.certificatePem();
    SendRequestCaller caller(trustingTheServer);
    for (const std::string method : {"GET", "POST"}) {
      // A null body stands for none, so the GET goes out without one.
      Json body = method == "POST" ? Json("payload") : Json(nullptr);
      Outcome outcome = caller.call(sendArguments(method, server.url(), Json::object(), body));
      ASSERT_TRUE(outcome) << c.version << " " << method << ": " << outcome.error();
      const Json& response = *outcome;
      EXPECT_EQ(response["status"], 200) << c.version;
      EXPECT_EQ(response["status_text"], "OK") << c.version;
      EXPECT_EQ(response["body"], "hello") << c.version;
      EXPECT_EQ(response["http_version"], c.version);
      // Lower-case names either way; the 1.1 server writes X-Served-Over.
      EXPECT_EQ(response["headers"].value("x-served-over", ""), c.servedOver) << c.version;
      EXPECT_EQ(response["headers"].value("content-length", ""), "5") << c.version;
      const Json& timings = response["timings"];
      // The phases must add up to the total to the millisecond. Rounding each one separately would
      // break this: 1.5 + 1.5 would give 4 against a total of 3.
      long long phases = 0;
      for (const char* phase : {"dns_ms", "connect_ms", "tls_ms", "first_byte_ms", "transfer_ms"}) {
        phases += timings[phase].get<long long>();
      }
      EXPECT_EQ(phases, timings["total_ms"].get<long long>()) << c.version;
    }
  }
}

}  // namespace
}  // namespace korvane
