/*
 * Tests the network options of a send_request call: proxies, TLS, time limit, redirects and
 * decompression, along with the order of header fields. Some tests call the option reader and the
 * proxy chooser directly and compare values or messages. The others send calls to local HTTP, TLS
 * and SOCKS servers, with withNetwork placing the options under opts.network and answer turning a
 * response text into a server script. Servers and files are set up first, since the cases build
 * their URLs and paths from them.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdlib>
#include <map>

#include "../temp_dir.h"
#include "alpn_tls_server.h"
#include "ca_signed_tls_server.h"
#include "http/desktop_proxy.h"
#include "http/network_options.h"
#include "http/proxy_settings.h"
#include "loopback_server.h"
#include "private_ca.h"
#include "send_request_caller.h"
#include "socks5_server.h"
#include "test_certificate.h"

namespace korvane {
namespace {

using testing::Connection;
using testing::httpResponse;
using testing::LoopbackServer;
using testing::sendArguments;
using testing::SendRequestCaller;

// The script owns its bytes, so it can answer several connections after the string passed in is
// gone.
LoopbackServer::Script answer(std::string bytes) {
  return [bytes = std::move(bytes)](Connection& connection) { connection.send(bytes); };
}

// Both values are taken by copy or move, so the caller's own arguments are not changed and can be
// used again with other options.
Json withNetwork(Json arguments, Json network) {
  arguments["opts"]["network"] = std::move(network);
  return arguments;
}

// Sets an environment variable for one test and puts back what was there.
class ScopedEnvironment {
 public:
  // The old value is copied before setenv runs, because the pointer getenv returned may not
  // survive the change. The environment belongs to the whole process, so the setting reaches code
  // on other threads too.
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    // A variable that was absent is removed again rather than set to an empty text, since getenv
    // tells the two apart.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Kept as a pointer and used again in the destructor, so it must outlive the object; a string
  // literal does.
  const char* name_;
  // Empty when the variable did not exist before.
  std::optional<std::string> old_;
};

// Each message starts with the path of the member at fault, from network down, so the user can
// find it in the options.
TEST(NetworkOptions, BadValuesNameTheMemberAtFault) {
  // A member can fail by its type or by its value. timeoutMs refuses 0, 1.5 and the text "100" in
  // the same words; caFiles refuses both a plain string and a list with an empty path. A manual
  // proxy without a URL gets the same message as one with the wrong scheme.
  const std::pair<Json, std::string> cases[] = {
      {"manual", "network: expected an object"},
      {{{"proxy", {{"mode", "auto"}}}},
       "network.proxy.mode: expected \"system\", \"none\" or \"manual\""},
      {{{"proxy", {{"mode", "manual"}, {"url", "ftp://proxy:21"}}}},
       "network.proxy.url: a manual proxy needs a URL that begins with http://, https://, "
       "socks5:// or socks5h://"},
      {{{"proxy", {{"mode", "manual"}}}},
       "network.proxy.url: a manual proxy needs a URL that begins with http://, https://, "
       "socks5:// or socks5h://"},
      {{{"proxy", {{"user", 5}}}}, "network.proxy.user: expected a string"},
      {{{"tls", {{"verify", "no"}}}}, "network.tls.verify: expected true or false"},
      {{{"tls", {{"caFiles", "/ca.pem"}}}}, "network.tls.caFiles: expected a list of file paths"},
      {{{"tls", {{"caFiles", {""}}}}}, "network.tls.caFiles: expected a list of file paths"},
      {{{"tls", {{"clientCert", Json::object()}}}},
       "network.tls.clientCert: name a PEM certificate (cert) or a PKCS#12 file (pfx)"},
      {{{"tls", {{"clientCert", {{"cert", "/c.pem"}, {"pfx", "/c.p12"}}}}}},
       "network.tls.clientCert: name either a PEM certificate or a PKCS#12 file, not both"},
      {{{"timeoutMs", 0}}, "network.timeoutMs: expected a whole number of milliseconds above 0"},
      {{{"timeoutMs", 1.5}}, "network.timeoutMs: expected a whole number of milliseconds above 0"},
      {{{"timeoutMs", "100"}}, "network.timeoutMs: expected a whole number of milliseconds above 0"},
      {{{"followRedirects", 0}}, "network.followRedirects: expected true or false"},
      {{{"decompress", "yes"}}, "network.decompress: expected true or false"},
  };
  for (const auto& [value, message] : cases) {
    auto options = readNetworkOptions(value);
    // Stops here when a value is accepted by mistake, because error() below needs a failed result.
    ASSERT_FALSE(options) << value.dump();
    EXPECT_EQ(options.error(), message) << value.dump();
  }
  // Through the command, the text comes as the bridge words any bad argument.
  SendRequestCaller caller;
  Outcome outcome =
      caller.call(withNetwork(sendArguments("GET", "http://127.0.0.1/"), {{"timeoutMs", -1}}));
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(),
            "invalid args `opts` for command `send_request`: network.timeoutMs: expected a whole "
            "number of milliseconds above 0");
}

// Null counts as absent, for the options as a whole and for single members, so a caller may send
// null for what the user left unset.
TEST(NetworkOptions, AbsentAndNullMembersKeepTheDefaults) {
  for (const Json& value : {Json(nullptr), Json::object(),
                            Json{{"proxy", nullptr}, {"tls", nullptr}, {"timeoutMs", nullptr}}}) {
    auto options = readNetworkOptions(value);
    ASSERT_TRUE(options) << options.error();
    // The defaults: the system's proxy, verification on, no extra CA files, no client certificate,
    // no time limit of the call's own, redirects followed and bodies left compressed.
    EXPECT_EQ(options->proxy.mode, ProxyChoice::Mode::System);
    EXPECT_TRUE(options->tls.verify);
    EXPECT_TRUE(options->tls.caFiles.empty());
    EXPECT_FALSE(options->tls.clientCert);
    EXPECT_FALSE(options->timeoutMs);
    EXPECT_TRUE(options->followRedirects);
    EXPECT_FALSE(options->decompress);
  }
}

TEST(ProxyChoice, EachModeTakesItsOwnSource) {
  // The two sources share no value, so each result shows which one it came from.
  ProxySettings environment{"http://env:1", "http://env:2", "localhost"};
  ProxySettings desktop{"http://desk:3", "http://desk:3", ".internal"};
  struct Case {
    ProxyChoice choice;
    ProxySettings environment;
    std::string http, https, noProxy, user;
  };
  // The system mode prefers the environment and falls back to the desktop when the environment is
  // empty. None ignores both although the environment is set. Manual uses its single URL for http
  // and https alike and brings its own exception list and user.
  const Case cases[] = {
      {{}, environment, "http://env:1", "http://env:2", "localhost", ""},
      {{}, {}, "http://desk:3", "http://desk:3", ".internal", ""},
      {{ProxyChoice::Mode::None}, environment, "", "", "", ""},
      {{ProxyChoice::Mode::Manual, "socks5h://s:1080", "ann", "secret", "a.example"},
       environment, "socks5h://s:1080", "socks5h://s:1080", "a.example", "ann"},
  };
  for (const auto& c : cases) {
    ProxySettings chosen = chooseProxies(c.choice, c.environment, [&] { return desktop; });
    EXPECT_EQ(chosen.http, c.http);
    EXPECT_EQ(chosen.https, c.https);
    EXPECT_EQ(chosen.noProxy, c.noProxy);
    EXPECT_EQ(chosen.user, c.user);
  }
}

TEST(ProxyChoice, DesktopValuesBecomeLibcurlsTerms) {
  struct Case {
    DesktopProxyValues values;
    std::string http, https, noProxy;
  };
  // A host and port count only in manual mode: none and auto give no proxy even with them filled
  // in. Port 0 disables an entry. An http proxy does not stand in for https, while a SOCKS entry
  // on its own serves both. A wildcard such as *.internal loses its star, and the address range
  // passes unchanged.
  const Case cases[] = {
      {{"none", "h", 8080}, "", "", ""},
      {{"auto", "h", 8080}, "", "", ""},
      {{"manual", "h", 8080, "", 0, "", 0, {"localhost", "*.internal", "10.0.0.0/8"}},
       "http://h:8080", "", "localhost,.internal,10.0.0.0/8"},
      {{"manual", "h", 8080, "s", 8443}, "http://h:8080", "http://s:8443", ""},
      {{"manual", "", 0, "", 0, "socks", 1080}, "socks5://socks:1080", "socks5://socks:1080", ""},
      {{"manual", "h", 0}, "", "", ""},
  };
  for (const auto& c : cases) {
    ProxySettings settings = proxiesFromDesktop(c.values);
    EXPECT_EQ(settings.http, c.http) << c.values.mode;
    EXPECT_EQ(settings.https, c.https) << c.values.mode;
    EXPECT_EQ(settings.noProxy, c.noProxy) << c.values.mode;
  }
}

TEST(NetworkSettings, HttpProxySeesTheRequestWithAndWithoutCredentials) {
  struct Case {
    std::string user, password;
    std::optional<std::string> authorization;
  };
  // An empty user and password must produce no Proxy-Authorization field at all, hence the
  // nullopt.
  const Case cases[] = {
      {"", "", std::nullopt},
      // base64 of "ann:s3cret"
      {"ann", "s3cret", "Basic YW5uOnMzY3JldA=="},
  };
  for (const auto& c : cases) {
    // One server plays the proxy and gives the answer itself, so the target's host name need not
    // exist.
    LoopbackServer proxy(answer(httpResponse("HTTP/1.1 200 OK", {}, "via proxy")));
    SendRequestCaller caller;
    Json network = {{"proxy",
                     {{"mode", "manual"},
                      {"url", proxy.url()},
                      {"user", c.user},
                      {"password", c.password}}}};
    Outcome outcome =
        caller.call(withNetwork(sendArguments("GET", "http://api.example.test/items"), network));
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ((*outcome)["body"], "via proxy");
    // Exactly one request: the credentials go out with the first attempt, not after a refusal.
    ASSERT_EQ(proxy.requests().size(), 1u);
    // The request line names the full URL, the form a client uses towards an HTTP proxy. Sent
    // straight to the target, it would hold just the path.
    EXPECT_EQ(proxy.requests()[0].requestLine(), "GET http://api.example.test/items HTTP/1.1");
    EXPECT_EQ(proxy.requests()[0].header("Proxy-Authorization"), c.authorization);
  }
}

TEST(NetworkSettings, NoProxyListAndModeNoneGoDirect) {
  // The two servers differ only in their body, so the body of the answer tells which way the call
  // went.
  LoopbackServer proxy(answer(httpResponse("HTTP/1.1 200 OK", {}, "via proxy")));
  LoopbackServer target(answer(httpResponse("HTTP/1.1 200 OK", {}, "direct")));
  // Stays set for the whole test, so the direct result of mode none shows that the variable was
  // ignored and not merely missing.
  ScopedEnvironment environmentProxy("http_proxy", proxy.url());
  struct Case {
    std::string name;
    Json network;
    std::string body;
  };
  // The target's host is 127.0.0.1. A manual proxy is passed over when the list names that address
  // and used when the list names another domain.
  const Case cases[] = {
      {"system follows the environment", {{"proxy", {{"mode", "system"}}}}, "via proxy"},
      {"none ignores the environment", {{"proxy", {{"mode", "none"}}}}, "direct"},
      {"manual with the host listed",
       {{"proxy", {{"mode", "manual"}, {"url", proxy.url()}, {"noProxy", "localhost,127.0.0.1"}}}},
       "direct"},
      {"manual with another host listed",
       {{"proxy", {{"mode", "manual"}, {"url", proxy.url()}, {"noProxy", ".internal"}}}},
       "via proxy"},
  };
  for (const auto& c : cases) {
    SendRequestCaller caller;
    Outcome outcome = caller.call(withNetwork(sendArguments("GET", target.url()), c.network));
    ASSERT_TRUE(outcome) << c.name << ": " << outcome.error();
    EXPECT_EQ((*outcome)["body"], c.body) << c.name;
  }
}

TEST(NetworkSettings, Socks5ProxyCarriesTheRequest) {
  struct Case {
    std::string scheme;
    // The login the proxy insists on; nullopt lets anyone in.
    std::optional<std::pair<std::string, std::string>> required;
    std::string user, password;
    std::string target;
    std::string destination;  // as the proxy was asked; "" when the call must fail
  };
  // Without a port in the URL the proxy is asked for port 80, as in the third case. The last case
  // sends a wrong password and expects the call to fail.
  const Case cases[] = {
      // socks5h leaves the name to the proxy; socks5 resolves it first.
      {"socks5h", std::nullopt, "", "", "http://api.example.test:8080/", "api.example.test:8080"},
      {"socks5", std::nullopt, "", "", "http://127.0.0.1:8080/", "127.0.0.1:8080"},
      {"socks5h", std::pair{"ann", "s3cret"}, "ann", "s3cret", "http://api.example.test/",
       "api.example.test:80"},
      {"socks5h", std::pair{"ann", "s3cret"}, "ann", "wrong", "http://api.example.test/", ""},
  };
  // Each case gets its own proxy, so the destinations and refused logins belong to that case
  // alone.
  for (const auto& c : cases) {
    testing::Socks5Server proxy(c.required);
    SendRequestCaller caller;
    Json network = {{"proxy",
                     {{"mode", "manual"},
                      {"url", c.scheme + "://127.0.0.1:" + std::to_string(proxy.port())},
                      {"user", c.user},
                      {"password", c.password}}}};
    Outcome outcome = caller.call(withNetwork(sendArguments("GET", c.target), network));
    if (c.destination.empty()) {
      ASSERT_FALSE(outcome) << c.target;
      EXPECT_TRUE(outcome.error().starts_with("error sending request for url (" + c.target + ")"))
          << outcome.error();
      // Shows that the call failed at the proxy's login and not for another reason, such as a name
      // that could not be resolved.
      EXPECT_EQ(proxy.refusedLogins(), 1);
      continue;
    }
    ASSERT_TRUE(outcome) << c.scheme << ": " << outcome.error();
    // The text comes from the proxy itself; no server listens for these targets.
    EXPECT_EQ((*outcome)["body"], "via socks");
    EXPECT_EQ(proxy.destinations(), std::vector<std::string>{c.destination}) << c.scheme;
  }
}

TEST(NetworkSettings, TimeOutNamesTheSetting) {
  // Waits for the client to hang up instead of sleeping for a set time, so the script ends soon
  // after the call gives up.
  LoopbackServer silent([](Connection& connection) { connection.waitUntilClosed(); });
  SendRequestCaller caller;
  Outcome outcome =
      caller.call(withNetwork(sendArguments("GET", silent.url("/slow")), {{"timeoutMs", 150}}));
  ASSERT_FALSE(outcome);
  // No head has arrived yet, so this counts as a failure to send the request, and the text repeats
  // the limit from the options.
  EXPECT_EQ(outcome.error(),
            "error sending request for url (" + silent.url("/slow") + "): timed out after 150 ms");

  // A body that stops halfway is a failure of the body, with the same words.
  LoopbackServer halfBody([](Connection& connection) {
    // Announces ten bytes and sends four, so the head is complete and the time runs out inside the
    // body.
    connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf");
    connection.waitUntilClosed();
  });
  outcome = caller.call(withNetwork(sendArguments("GET", halfBody.url()), {{"timeoutMs", 150}}));
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "request or response body error for url (" + halfBody.url() +
                                 "): timed out after 150 ms");
}

TEST(NetworkSettings, RedirectsAreLeftAloneWhenNotFollowed) {
  // Declared first, because the redirecting server needs its URL for the Location field.
  LoopbackServer target(answer(httpResponse("HTTP/1.1 200 OK", {}, "arrived")));
  LoopbackServer redirect(answer(
      httpResponse("HTTP/1.1 302 Found", {"Location: " + target.url("/next")}, "moved")));
  SendRequestCaller caller;
  // The same caller follows first and then does not, so the choice must be taken from each call's
  // own options.
  for (bool follow : {true, false}) {
    Outcome outcome = caller.call(
        withNetwork(sendArguments("GET", redirect.url()), {{"followRedirects", follow}}));
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ((*outcome)["status"], follow ? 200 : 302);
    EXPECT_EQ((*outcome)["body"], follow ? "arrived" : "moved");
    // Location belongs to the 302. An answer that was followed shows the fields of the last
    // response alone.
    EXPECT_EQ((*outcome)["headers"].contains("location"), !follow);
  }
  // Two calls but one request at the target: the call that did not follow never went there.
  EXPECT_EQ(target.requests().size(), 1u);
}

TEST(NetworkSettings, RedirectsFollowedNameTheFinalUrlAndTheCookiesSetOnTheWay) {
  // The chain is built from its end, since each redirect needs the URL of the next server: login
  // leads to second, which leads to target.
  LoopbackServer target(answer(httpResponse("HTTP/1.1 200 OK", {"Set-Cookie: theme=dark"}, "home")));
  LoopbackServer second(answer(httpResponse(
      "HTTP/1.1 303 See Other", {"Location: " + target.url("/home"), "Set-Cookie: step=2"}, "")));
  LoopbackServer login(answer(httpResponse("HTTP/1.1 302 Found",
                                           {"Location: " + second.url("/next"),
                                            "Set-Cookie: sid=abc; Path=/", "set-cookie: csrf=x1"},
                                           "")));
  SendRequestCaller caller;
  Outcome outcome = caller.call(sendArguments("POST", login.url("/login")));
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ((*outcome)["body"], "home");
  EXPECT_EQ((*outcome)["final_url"], target.url("/home"));
  // The list holds the final response's fields, beginning with its own cookie; those of the
  // redirects are kept out of it.
  EXPECT_EQ((*outcome)["header_list"][0], Json::parse(R"(["set-cookie", "theme=dark"])"));
  // Each entry pairs the URL that set a cookie with the field's raw value, in order of arrival. A
  // response with two cookies gives two entries, and the final response's own cookie is not among
  // them.
  EXPECT_EQ((*outcome)["redirect_cookies"],
            Json::array({Json::array({login.url("/login"), "sid=abc; Path=/"}),
                         Json::array({login.url("/login"), "csrf=x1"}),
                         Json::array({second.url("/next"), "step=2"})}));

  // Without redirects followed, the answer has neither member.
  Outcome direct = caller.call(sendArguments("GET", target.url("/home")));
  ASSERT_TRUE(direct) << direct.error();
  EXPECT_FALSE(direct->contains("redirect_cookies"));
  EXPECT_FALSE(direct->contains("final_url"));
  // A redirect that is not followed is an answer like any other, so it lacks both members too,
  // although its status is 302 and it sets cookies.
  Outcome stopped =
      caller.call(withNetwork(sendArguments("GET", login.url("/login")), {{"followRedirects", false}}));
  ASSERT_TRUE(stopped) << stopped.error();
  EXPECT_EQ((*stopped)["status"], 302);
  EXPECT_FALSE(stopped->contains("redirect_cookies"));
  EXPECT_FALSE(stopped->contains("final_url"));
}

// windowBits chooses the wrapper as well as the window: 15 gives the zlib format, and adding 16
// gives gzip around the same compressed data.
std::string zlibCompress(const std::string& text, int windowBits) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  // One deflate call with Z_FINISH must be able to write everything, so the buffer starts at the
  // upper bound with some room to spare and is cut to total_out afterwards.
  std::string out(deflateBound(&stream, text.size()) + 32, '\0');
  // The cast drops const for the type of next_in; deflate only reads from it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string brotliCompress(const std::string& text) {
  // Used in both directions: the encoder takes it as the buffer's capacity and leaves the written
  // length in it, to which the buffer is then cut.
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size());
  std::string out(size, '\0');
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                        text.size(), reinterpret_cast<const uint8_t*>(text.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

std::string zstdCompress(const std::string& text) {
  std::string out(ZSTD_compressBound(text.size()), '\0');
  // The compression runs at the buffer's full size, as an argument of resize; the length it
  // returns then shortens the string.
  out.resize(ZSTD_compress(out.data(), out.size(), text.data(), text.size(), 3));
  return out;
}

TEST(NetworkSettings, CompressedBodiesAreUndoneOnlyWhenAsked) {
  std::string text;
  // Lines that differ only in their number compress well, which the size check below depends on.
  for (int line = 0; line < 200; ++line) text += "{\"line\": " + std::to_string(line) + "}\n";
  // The HTTP coding named deflate is the zlib format, not a bare deflate stream, so it uses plain
  // window bits of 15.
  const std::pair<std::string, std::string> codings[] = {
      {"gzip", zlibCompress(text, 15 + 16)},
      {"deflate", zlibCompress(text, 15)},
      {"br", brotliCompress(text)},
      {"zstd", zstdCompress(text)},
  };
  for (const auto& [coding, compressed] : codings) {
    // Makes sure the compressed size is far from the text's size, so that wire_bytes below cannot
    // match by accident.
    ASSERT_LT(compressed.size(), text.size() / 4) << coding;
    for (bool decompress : {true, false}) {
      LoopbackServer server(answer(httpResponse(
          "HTTP/1.1 200 OK", {"Content-Encoding: " + coding, "Content-Type: text/plain"},
          compressed)));
      SendRequestCaller caller;
      Outcome outcome = caller.call(
          withNetwork(sendArguments("GET", server.url()), {{"decompress", decompress}}));
      ASSERT_TRUE(outcome) << coding << ": " << outcome.error();
      // Counts the bytes as they came over the connection, so the number is the same whether or
      // not the body is unpacked.
      EXPECT_EQ((*outcome)["wire_bytes"], compressed.size()) << coding;
      // The request must offer the coding when decompression is on and must carry no
      // Accept-Encoding field when it is off.
      auto offered = server.requests().at(0).header("Accept-Encoding");
      if (decompress) {
        EXPECT_EQ((*outcome)["body"], text) << coding;
        ASSERT_TRUE(offered) << coding;
        EXPECT_NE(offered->find(coding), std::string::npos) << *offered;
      } else {
        // Left as the bytes that came, decoded as UTF-8 text like any other body.
        EXPECT_NE((*outcome)["body"], text) << coding;
        EXPECT_EQ(offered, std::nullopt) << coding;
      }
    }
  }
}

TEST(NetworkSettings, EveryHeaderFieldArrivesInOrder) {
  LoopbackServer server(answer(httpResponse(
      "HTTP/1.1 200 OK",
      {"Set-Cookie: a=1; Path=/", "X-Trace: one", "set-cookie: b=2; Secure", "SET-COOKIE: c=3",
       "X-Raw: caf\xc3\xa9"},
      "")));
  SendRequestCaller caller;
  Outcome outcome = caller.call(sendArguments("GET", server.url()));
  ASSERT_TRUE(outcome) << outcome.error();
  // The list keeps repeated fields, each at its own place and with its name in lower case. X-Raw,
  // whose value holds bytes outside ASCII, is not expected in it. The last two fields are the ones
  // httpResponse adds.
  EXPECT_EQ((*outcome)["header_list"],
            Json::parse(R"([["set-cookie","a=1; Path=/"],["x-trace","one"],
                            ["set-cookie","b=2; Secure"],["set-cookie","c=3"],
                            ["content-length","0"],["connection","close"]])"));
  // The headers object has one member per name, and the last of the three cookies wins; the list
  // above is where all of them can be read.
  EXPECT_EQ((*outcome)["headers"]["set-cookie"], "c=3");
}

// Puts a CA's certificate and a text that is no certificate into a temporary directory and gives
// out their paths. It must outlive the calls that are given those paths.
class PrivateCaFiles {
 public:
  explicit PrivateCaFiles(const testing::PrivateCa& ca) {
    testing::writeBytes(directory_ / "ca.pem", ca.pem());
    testing::writeBytes(directory_ / "not-a-certificate.pem", "hello");
  }
  // Only joins the names and checks nothing, so a test can also ask for the path of a file that
  // does not exist.
  std::string operator/(const std::string& name) const { return directory_ / name; }
  void write(const std::string& name, const std::string& bytes) const {
    testing::writeBytes(directory_ / name, bytes);
  }

 private:
  testing::TempDir directory_;
};

TEST(NetworkSettings, PrivateCaIsTrustedBesideTheStoreItJoins) {
  testing::PrivateCa ca;
  testing::CaSignedTlsServer server(ca);
  PrivateCaFiles files(ca);
  // The engine's own store stands for the system's: a server it trusts must stay trusted
  // when the user adds a CA of their own.
  testing::AlpnTlsServer trustedAnyway(testing::AlpnTlsServer::Protocols::Http11Only);
  EngineSettings engine;
  engine.trustedCertificatesPem = trustedAnyway.certificatePem();
  // One caller serves all the cases; what differs between them is in the options of each call.
  SendRequestCaller caller(engine);

  struct Case {
    std::string name;
    std::string url;
    Json network;
    // The beginning is enough for the missing file, where the expected text stops at the colon
    // before the reason.
    std::string error;  // the start of the failure text, or "" for success
  };
  // The private server is refused by default and accepted once its CA is added or verification is
  // off. The second server checks the other direction: adding a CA must not replace the store. A
  // file that is absent or holds no certificate fails the call with its path in the message.
  const Case cases[] = {
      {"default verification", server.url(), Json::object(),
       "error sending request for url (" + server.url()},
      {"CA added", server.url(), {{"tls", {{"caFiles", {files / "ca.pem"}}}}}, ""},
      {"CA added, the store kept", trustedAnyway.url(),
       {{"tls", {{"caFiles", {files / "ca.pem"}}}}}, ""},
      {"verification off", server.url(), {{"tls", {{"verify", false}}}}, ""},
      {"missing CA file", server.url(), {{"tls", {{"caFiles", {files / "absent.pem"}}}}},
       "builder error for url (" + server.url() + "): cannot read the CA certificate file " +
           files / "absent.pem" + ": "},
      {"CA file without a certificate", server.url(),
       {{"tls", {{"caFiles", {files / "not-a-certificate.pem"}}}}},
       "builder error for url (" + server.url() + "): the CA certificate file " +
           files / "not-a-certificate.pem" + " holds no PEM certificate"},
  };
  for (const auto& c : cases) {
    Outcome outcome = caller.call(withNetwork(sendArguments("GET", c.url), c.network));
    if (c.error.empty()) {
      ASSERT_TRUE(outcome) << c.name << ": " << outcome.error();
      EXPECT_EQ((*outcome)["status"], 200) << c.name;
    } else {
      ASSERT_FALSE(outcome) << c.name;
      EXPECT_TRUE(outcome.error().starts_with(c.error)) << c.name << ": " << outcome.error();
    }
  }
}

TEST(NetworkSettings, ClientCertificateAsPemOrPkcs12) {
  testing::PrivateCa ca;
  // This server also demands a certificate from the client, so both sides are checked in the
  // handshake.
  testing::CaSignedTlsServer server(ca, /*requireClientCertificate=*/true);
  PrivateCaFiles files(ca);
  testing::IssuedCertificate client = ca.issueClient("ann");
  files.write("client.pem", client.certificatePem());
  files.write("client.key", client.keyPem());
  // The PKCS#12 file holds the key along with the certificate, so its case below names one file
  // and a passphrase, where the PEM case names two files.
  files.write("client.p12", client.pkcs12("open sesame"));
  SendRequestCaller caller;

  struct Case {
    std::string name;
    Json clientCert;    // null: none offered
    // Searched for anywhere in the text, because the wrong passphrase case gives a piece from the
    // middle.
    std::string error;  // a part of the failure text, or "" for success
  };
  const Case cases[] = {
      {"PEM with its key", {{"cert", files / "client.pem"}, {"key", files / "client.key"}}, ""},
      {"PKCS#12", {{"pfx", files / "client.p12"}, {"passphrase", "open sesame"}}, ""},
      {"PKCS#12, wrong passphrase",
       {{"pfx", files / "client.p12"}, {"passphrase", "guess"}},
       "): the client certificate " + files / "client.p12" +
           " cannot be opened: wrong passphrase, or not a PKCS#12 file ("},
      {"none offered", nullptr, "error sending request for url (" + server.url() + ")"},
  };
  for (const auto& c : cases) {
    // The CA is given in each case, so the server's own certificate is accepted and the outcome
    // depends on the client's certificate alone.
    Json tls = {{"caFiles", {files / "ca.pem"}}};
    // The null case leaves the member out altogether, so the call offers no certificate.
    if (!c.clientCert.is_null()) tls["clientCert"] = c.clientCert;
    Outcome outcome =
        caller.call(withNetwork(sendArguments("GET", server.url()), {{"tls", tls}}));
    if (c.error.empty()) {
      ASSERT_TRUE(outcome) << c.name << ": " << outcome.error();
      // The body is the name the certificate was issued for, which shows that the server received
      // this very certificate.
      EXPECT_EQ((*outcome)["body"], "ann") << c.name;
    } else {
      ASSERT_FALSE(outcome) << c.name;
      EXPECT_NE(outcome.error().find(c.error), std::string::npos)
          << c.name << ": " << outcome.error();
      // Nothing of a secret finds its way into the text the page may log.
      EXPECT_EQ(outcome.error().find("guess"), std::string::npos) << outcome.error();
    }
  }
}

}  // namespace
}  // namespace korvane
