/*
 * Checks the rules that shape a request before it is sent and between redirects: method, URL,
 * headers, origin and proxy choice. The tests are mostly tables of literal inputs with the exact
 * result expected, and they call the rule functions directly, without a server. Even the
 * environment is a map handed in through a lookup function, so the machine's own proxy variables
 * have no influence.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "http/method.h"
#include "http/proxy_settings.h"
#include "http/redirect_policy.h"
#include "http/request_plan.h"
#include "http/request_url.h"

namespace korvane {
namespace {

TEST(Method, UpperCasesByUnicodeRulesThenRequiresAToken) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"get", "GET"},
      {"patch", "PATCH"},
      {"Delete", "DELETE"},
      {"purge", "PURGE"},
      {"propfind", "PROPFIND"},
      {"m-search", "M-SEARCH"},
      // Full case mapping, not ASCII-only: long s upper-cases to S, sharp s to SS.
      {"po\u017Ft", "POST"},
      {"stra\u00DFe", "STRASSE"},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"GET ", std::nullopt},
      {"GET\n", std::nullopt},
      {"g\u00E9t", std::nullopt},
      {"GET/1", std::nullopt},
  };
  for (const auto& [method, expected] : cases) {
    EXPECT_EQ(normalizeMethod(method), expected) << method;
  }
}

// Returns either the normalized URL or the error behind "failure: ", so that one table can hold
// accepted and refused URLs.
std::string encodedUrl(const std::string& url) {
  auto parsed = parseRequestUrl(url);
  if (!parsed) return "failure: " + parsed.error();
  char* text = nullptr;
  curl_url_get(parsed->handle.get(), CURLUPART_URL, &text, 0);
  // curl allocates the text and leaves it to the caller to free. The returned string is copied
  // from it before this owner is destroyed.
  CurlString owned(text);
  return text;
}

TEST(RequestUrl, AcceptsAbsoluteHttpUrlsAndEncodesWhatBrowsersEncode) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
      {"https://api.example/users/1?active=true&x=%41",
       "https://api.example/users/1?active=true&x=%41"},
      {"HTTP://api.example/a", "http://api.example/a"},
      {"http://h/a b?q=c d", "http://h/a%20b?q=c%20d"},
      {"http://h/caf\u00E9?name=J\u00FCrgen", "http://h/caf%C3%A9?name=J%C3%BCrgen"},
      {"http://h/{id}?q=\"x\"", "http://h/%7Bid%7D?q=%22x%22"},
      {"http://h/{{nope}}?v={{nope}}", "http://h/%7B%7Bnope%7D%7D?v={{nope}}"},
      // Escapes already written keep their letter case; only what is encoded here is upper case.
      {"http://h/%7bkept%7D/\u00E9?x=%7b&y=%C3%a9 \u00E9",
       "http://h/%7bkept%7D/%C3%A9?x=%7b&y=%C3%a9%20%C3%A9"},
      {"http://user:pass@h:81/a b?c d#frag", "http://user:pass@h:81/a%20b?c%20d#frag"},
      {"http://[::1]:8080/a b", "http://[::1]:8080/a%20b"},
      {"http://h/a?", "http://h/a"},
      {"http://h/a/../b/./c?x", "http://h/b/c?x"},
      {"/users/1", "failure: relative URL without a base"},
      {"127.0.0.1:8080/users", "failure: relative URL without a base"},
      {"", "failure: relative URL without a base"},
      {"localhost:8080/users", "failure: URL scheme is not allowed"},
      {"ftp://files.example/a", "failure: URL scheme is not allowed"},
      {"file:///etc/passwd", "failure: URL scheme is not allowed"},
      {"http://", "failure: No host part in the URL"},
      {"http://exa mple.com/", "failure: Bad hostname"},
      {"http://h:99999/", "failure: Port number was not a decimal number between 0 and 65535"},
      {std::string("http://h/a\0b", 12), "failure: Malformed input to a URL function"},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(encodedUrl(url), expected) << url;
}

TEST(RequestUrl, ResolvesLocationsAgainstTheAnsweringUrl) {
  // Relative to /a/b?x, "d" replaces the last segment and gives /a/d, while "?y" keeps the path
  // and swaps only the query. The ftp row resolves although parseRequestUrl refuses that scheme,
  // so a resolved location still has to be parsed before use.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/c", "http://127.0.0.1:80/c"},
      {"d", "http://127.0.0.1:80/a/d"},
      {"?y", "http://127.0.0.1:80/a/b?y"},
      {"//localhost:81/e", "http://localhost:81/e"},
      {"https://other.example/f", "https://other.example/f"},
      {"ftp://files.example/f", "ftp://files.example/f"},
      {"mailto:someone@example.com", std::nullopt},
      {"http://bad host/", std::nullopt},
  };
  for (const auto& [location, expected] : cases) {
    EXPECT_EQ(resolveLocation("http://127.0.0.1:80/a/b?x", location), expected) << location;
  }
}

TEST(PlanRequest, ReportsTheFirstProblemInTheOrderMethodUrlHeaders) {
  struct Case {
    RequestOptions options;
    std::string failure;
  };
  // The first three rows share the same bad header name and repair one earlier fault at a time,
  // which exposes the order. A method error comes bare, whereas URL and header errors are wrapped
  // with the URL. Line feeds, bell and DEL are refused in header values.
  const Case cases[] = {
      {{"", "/users/1", {{"Bad Name", "x"}}, std::nullopt}, "invalid HTTP method"},
      {{"get", "/users/1", {{"Bad Name", "x"}}, std::nullopt},
       "builder error for url (/users/1): relative URL without a base"},
      {{"get", "http://h/", {{"Bad Name", "x"}}, std::nullopt},
       "builder error for url (http://h/): invalid HTTP header name"},
      {{"get", "http://h/", {{"", "x"}}, std::nullopt},
       "builder error for url (http://h/): invalid HTTP header name"},
      {{"get", "http://h/", {{"X-Note", "one\ntwo"}}, std::nullopt},
       "builder error for url (http://h/): failed to parse header value"},
      {{"get", "http://h/", {{"X-Note", "bell\x07"}}, std::nullopt},
       "builder error for url (http://h/): failed to parse header value"},
      {{"get", "http://h/", {{"X-Note", "del\x7F"}}, std::nullopt},
       "builder error for url (http://h/): failed to parse header value"},
  };
  for (const auto& testCase : cases) {
    auto plan = planRequest(testCase.options);
    ASSERT_FALSE(plan) << testCase.failure;
    EXPECT_EQ(plan.error(), testCase.failure);
  }

  // The accepted counterpart: a tab, non-ASCII letters and an empty value are all allowed in
  // headers.
  auto plan =
      planRequest({"patch", "http://h/", {{"X-Name", "J\u00FCrgen\tM."}, {"X-Empty", ""}}, ""});
  ASSERT_TRUE(plan) << plan.error();
  EXPECT_EQ(plan->method, "PATCH");
  // An empty body is still a body; this comparison would fail if the plan had turned it into
  // nullopt.
  EXPECT_EQ(plan->body, "");
}

TEST(RedirectPolicy, ChangesMethodBodyAndHeadersByStatusAndOrigin) {
  struct Case {
    int status;
    std::string method;
    bool sameOrigin;
    std::string nextMethod;
    bool keepsBody;
    bool keepsCredentials;
  };
  // 301 and 302 turn POST into GET and leave the other methods here alone. 303 turns everything
  // but HEAD into GET and drops the body, even when the method was GET already. 307 and 308 keep
  // both. Losing credentials depends on the origin alone: the 307 row across origins still sends
  // its body.
  const Case cases[] = {
      {301, "POST", true, "GET", false, true},   {302, "POST", true, "GET", false, true},
      {301, "PUT", true, "PUT", true, true},     {302, "DELETE", true, "DELETE", true, true},
      {303, "POST", true, "GET", false, true},   {303, "PUT", true, "GET", false, true},
      {303, "GET", true, "GET", false, true},    {303, "HEAD", true, "HEAD", true, true},
      {307, "POST", true, "POST", true, true},   {308, "PUT", true, "PUT", true, true},
      {307, "POST", false, "POST", true, false}, {302, "GET", false, "GET", true, false},
  };
  for (const auto& c : cases) {
    // Every row starts with a body, GET and HEAD included, so that keeping and dropping it can be
    // told apart.
    RequestPlan plan{c.method,
                     "http://a.example/from",
                     {{"content-type", "text/plain"},
                      {"Authorization", "Bearer t"},
                      {"Cookie", "s=1"},
                      {"Proxy-Authorization", "Basic x"},
                      {"X-Trace", "7"}},
                     "payload"};
    // The origin verdict is an argument, so rows marked same-origin keep their credentials even
    // though the two URLs name different hosts.
    RequestPlan next = followRedirect(plan, c.status, "http://b.example/to", c.sameOrigin);
    std::string label = std::to_string(c.status) + " " + c.method;
    EXPECT_EQ(next.url, "http://b.example/to");
    EXPECT_EQ(next.method, c.nextMethod) << label;
    EXPECT_EQ(next.body.has_value(), c.keepsBody) << label;
    // Matches names exactly, so a header that survives must also keep its original spelling.
    auto has = [&](std::string_view name) {
      return std::any_of(next.headers.begin(), next.headers.end(),
                         [&](const auto& header) { return header.first == name; });
    };
    // The content type describes the body and must go when the body goes.
    EXPECT_EQ(has("content-type"), c.keepsBody) << label;
    EXPECT_EQ(has("Authorization"), c.keepsCredentials) << label;
    EXPECT_EQ(has("Cookie"), c.keepsCredentials) << label;
    EXPECT_EQ(has("Proxy-Authorization"), c.keepsCredentials) << label;
    EXPECT_TRUE(has("X-Trace")) << label;
  }
}

TEST(RedirectPolicy, TheOriginIsSchemeHostAndPort) {
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"http://a.example/x", "http://a.example/y?q", true},
      {"http://a.example/x", "http://A.EXAMPLE:80/y", true},
      {"https://a.example/x", "https://a.example:443/y", true},
      {"https://a.example:8443/x", "http://a.example:8443/y", false},  // TLS given up
      {"https://a.example/x", "http://a.example/y", false},
      {"http://a.example/x", "https://a.example/y", false},
      {"http://a.example:8080/x", "http://a.example:8081/x", false},
      {"http://a.example/x", "http://b.example/x", false},
      {"http://127.0.0.1/x", "http://localhost/x", false},
  };
  for (const auto& [from, to, same] : cases) {
    auto fromUrl = parseRequestUrl(from);
    auto toUrl = parseRequestUrl(to);
    // Both URLs must parse before they are dereferenced below.
    ASSERT_TRUE(fromUrl && toUrl) << from << " " << to;
    EXPECT_EQ(isSameOrigin(*fromUrl, *toUrl), same) << from << " -> " << to;
  }
}

TEST(ProxySettings, LowerCaseBeforeUpperCaseThenAllProxy) {
  struct Case {
    std::map<std::string, std::string> environment;
    ProxySettings expected;
  };
  const Case cases[] = {
      {{}, {"", "", ""}},
      {{{"HTTP_PROXY", "http://upper:1"}}, {"http://upper:1", "", ""}},
      {{{"HTTP_PROXY", "http://upper:1"}, {"http_proxy", "http://lower:2"}},
       {"http://lower:2", "", ""}},
      {{{"http_proxy", ""}, {"HTTP_PROXY", "http://upper:1"}}, {"http://upper:1", "", ""}},
      {{{"HTTPS_PROXY", "http://secure:3"}, {"ALL_PROXY", "socks5://all:4"}},
       {"socks5://all:4", "http://secure:3", ""}},
      {{{"all_proxy", "http://all:5"}, {"NO_PROXY", "localhost,.internal"}},
       {"http://all:5", "http://all:5", "localhost,.internal"}},
  };
  for (const auto& c : cases) {
    // Behaves like getenv, with null for an unset name. The returned pointer refers into the
    // case's map, which outlives the call.
    ProxySettings settings = readProxySettings([&](const char* name) -> const char* {
      auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(settings.http, c.expected.http);
    EXPECT_EQ(settings.https, c.expected.https);
    EXPECT_EQ(settings.noProxy, c.expected.noProxy);
    // Compares addresses because some rows hold the same text for http and https, where equal
    // values would not show which one was chosen.
    EXPECT_EQ(&proxyForScheme(settings, "https"), &settings.https);
  }
}

}  // namespace
}  // namespace korvane
