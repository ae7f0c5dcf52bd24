#include "http/exchange.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "files/file_io.h"
#include "http/body_limit.h"
#include "http/error_text.h"
#include "http/http_syntax.h"
#include "http/http_version.h"
#include "http/media_type.h"
#include "http/reason_phrases.h"
#include "http/redirect_policy.h"
#include "http/transfer_timings.h"

namespace korvane {
namespace {

bool hasHeader(const RequestPlan& plan, std::string_view name) {
  for (const auto& header : plan.headers) {
    if (equalsIgnoringAsciiCase(header.first, name)) return true;
  }
  return false;
}

// Appends lines in constant time each: curl_slist_append walks the whole list every time,
// which made 100,000 headers take most of a minute.
class HeaderListBuilder {
 public:
  explicit HeaderListBuilder(HeaderList& list) : list_(list), tail_(list.get()) {
    while (tail_ && tail_->next) tail_ = tail_->next;
  }

  bool append(const std::string& line) {
    curl_slist* node = curl_slist_append(nullptr, line.c_str());
    if (!node) return false;
    if (tail_) {
      tail_->next = node;
    } else {
      list_.reset(node);
    }
    tail_ = node;
    return true;
  }

 private:
  HeaderList& list_;
  curl_slist* tail_;
};

bool isBlank(std::string_view value) {
  return value.find_first_not_of(" \t") == std::string_view::npos;
}

// The request's header lines in libcurl's terms, which also switch off what it would add of
// its own: a Content-Type for a body and "Expect: 100-continue" for a large one.
bool buildHeaderLines(const RequestPlan& plan, HeaderList& list) {
  HeaderListBuilder lines(list);
  for (const auto& [name, value] : plan.headers) {
    // "Name:" alone would tell libcurl to remove the header; "Name;" sends it empty.
    std::string line = isBlank(value) ? name + ";" : name + ": " + value;
    if (!lines.append(line)) return false;
  }
  if (plan.body && !hasHeader(plan, "Content-Type") && !lines.append("Content-Type:")) {
    return false;
  }
  return hasHeader(plan, "Expect") || lines.append("Expect:");
}

// Bytes announced by Content-Length, or 0 when it is absent or unreadable.
std::size_t announcedLength(const ResponseHead& head) {
  auto value = head.firstValue("content-length");
  if (!value || value->empty()) return 0;
  std::string digits(*value);
  char* end = nullptr;
  unsigned long long length = std::strtoull(digits.c_str(), &end, 10);
  return end && *end == '\0' ? static_cast<std::size_t>(length) : 0;
}

}  // namespace

Exchange::Exchange(RequestPlan plan, ProxySettings proxies, Reply reply, Clock::time_point start,
                   const EngineSettings& settings)
    : plan_(std::move(plan)),
      proxies_(std::move(proxies)),
      reply_(std::move(reply)),
      start_(start),
      settings_(settings) {}

Outcome Exchange::takeOutcome() {
  if (!outcome_) return Failure{errorText(ErrorKind::Send, plan_.url, "the call ended unanswered")};
  Outcome outcome = std::move(*outcome_);
  outcome_.reset();
  return outcome;
}

void Exchange::cancel() { outcome_ = Failure{"cancelled"}; }

CURL* Exchange::startTransfer() {
  easy_.reset();
  headerList_.reset();
  head_ = ResponseHead();
  headComplete_ = false;
  redirectTo_.reset();
  body_ = std::string();
  bodyTooLarge_ = false;
  errorBuffer_.fill('\0');
  ++requestsMade_;

  auto url = parseRequestUrl(plan_.url);
  if (!url) {
    outcome_ = Failure{errorText(ErrorKind::Builder, plan_.url, url.error())};
    return nullptr;
  }
  url_ = std::move(*url);
  easy_.reset(curl_easy_init());
  if (!easy_ || !configureTransfer(easy_.get())) {
    easy_.reset();
    outcome_ =
        Failure{errorText(ErrorKind::Builder, plan_.url, "the transfer could not be set up")};
    return nullptr;
  }
  return easy_.get();
}

bool Exchange::configureTransfer(CURL* easy) {
  if (!buildHeaderLines(plan_, headerList_)) return false;
  const std::string& proxy = proxyForScheme(proxies_, url_->scheme);

  bool configured =
      curl_easy_setopt(easy, CURLOPT_CURLU, url_->handle.get()) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      // HTTP/2 where a TLS server offers it by ALPN, else 1.1; plain http stays 1.1.
      curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_PRIVATE, this) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_.data()) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      // Nothing outlives the call: no reused connection, cached address or TLS session.
      curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_DNS_CACHE_TIMEOUT, 0L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L) == CURLE_OK &&
      // No time-out: libcurl would otherwise give up connecting after 300 s; this is the
      // longest it accepts (about 24 days).
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(INT_MAX)) == CURLE_OK &&
      // A compressed body is returned as the bytes that came.
      curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str()) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_NOPROXY, proxies_.noProxy.c_str()) == CURLE_OK &&
      // A proxy tunnel's own "200 Connection established" is not the server's answer.
      curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList_.get()) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Exchange::onHeaderLine) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_HEADERDATA, this) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Exchange::onBodyData) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, this) == CURLE_OK;
  if (!configured) return false;
  if (!proxies_.user.empty() || !proxies_.password.empty()) {
    if (curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxies_.user.c_str()) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxies_.password.c_str()) != CURLE_OK) {
      return false;
    }
  }
  bool extraCertificates = !plan_.extraCertificatesPem.empty();
  if ((!settings_.trustedCertificatesPem.empty() || extraCertificates) && !trustCertificates(easy)) {
    return false;
  }
  if (plan_.network && !applyNetworkOptions(easy, *plan_.network)) return false;

  // libcurl cannot send a body with HEAD and still expect an answer without one.
  if (plan_.method == "HEAD") return curl_easy_setopt(easy, CURLOPT_NOBODY, 1L) == CURLE_OK;
  if (plan_.body) {
    if (curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(plan_.body->size())) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, plan_.body->data()) != CURLE_OK) {
      return false;
    }
  }
  // With a body libcurl says POST, without one GET; any other method is named outright.
  std::string_view implied = plan_.body ? "POST" : "GET";
  if (plan_.method != implied) {
    return curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, plan_.method.c_str()) == CURLE_OK;
  }
  return true;
}

// The user's extra certificates join the store trusted anyway (the system's, or a test's own)
// rather than replace it: libcurl takes one bundle, so both go into it.
bool Exchange::trustCertificates(CURL* easy) {
  if (settings_.trustedCertificatesPem.empty()) {
    char* systemBundle = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CAINFO, &systemBundle);
    if (systemBundle) {
      if (auto text = readWholeFile(systemBundle)) certificateBundle_ = std::move(*text);
    }
    certificateBundle_ += "\n";
  } else {
    certificateBundle_ = settings_.trustedCertificatesPem + "\n";
  }
  certificateBundle_ += plan_.extraCertificatesPem;
  curl_blob certificates{certificateBundle_.data(), certificateBundle_.size(), CURL_BLOB_NOCOPY};
  // An https:// proxy is checked against the same bundle: a company's proxy is usually signed
  // by the company's own CA, the one the user adds.
  if (curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &certificates) != CURLE_OK ||
      curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO_BLOB, &certificates) != CURLE_OK) {
    return false;
  }
  // A test trusts its own certificates alone; the app keeps the system's folder as well.
  return !settings_.trustedCertificatesPem.empty()
             ? curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr) == CURLE_OK &&
                   curl_easy_setopt(easy, CURLOPT_PROXY_CAPATH, nullptr) == CURLE_OK
             : true;
}

bool Exchange::applyNetworkOptions(CURL* easy, const NetworkOptions& network) {
  if (!network.tls.verify) {
    if (curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L) != CURLE_OK) {
      return false;
    }
  }
  if (const auto& client = network.tls.clientCert) {
    bool pkcs12 = !client->pfx.empty();
    const std::string& certificate = pkcs12 ? client->pfx : client->cert;
    if (curl_easy_setopt(easy, CURLOPT_SSLCERT, certificate.c_str()) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_SSLCERTTYPE, pkcs12 ? "P12" : "PEM") != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_KEYPASSWD, client->passphrase.c_str()) != CURLE_OK) {
      return false;
    }
    if (!pkcs12 && !client->key.empty() &&
        curl_easy_setopt(easy, CURLOPT_SSLKEY, client->key.c_str()) != CURLE_OK) {
      return false;
    }
  }
  if (network.timeoutMs) {
    // One time-out for the whole chain: each redirect gets what the earlier requests left.
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_);
    long left = std::max(1L, *network.timeoutMs - static_cast<long>(spent.count()));
    if (curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, left) != CURLE_OK) return false;
  }
  if (network.decompress) {
    // "" offers every coding this libcurl undoes: gzip, deflate, br and zstd on Debian's.
    if (curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "") != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 1L) != CURLE_OK) {
      return false;
    }
  }
  return true;
}

std::size_t Exchange::onHeaderLine(char* data, std::size_t size, std::size_t count, void* self) {
  auto* exchange = static_cast<Exchange*>(self);
  std::size_t length = size * count;
  // After the final head only a chunked body's trailer fields come, and they are not kept.
  if (exchange->headComplete_) return length;
  try {
    if (exchange->head_.addLine(std::string_view(data, length)) && !exchange->head_.isInterim()) {
      exchange->headComplete_ = true;
      if (!exchange->headArrived()) return 0;
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

std::size_t Exchange::onBodyData(char* data, std::size_t size, std::size_t count, void* self) {
  auto* exchange = static_cast<Exchange*>(self);
  std::size_t length = size * count;
  if (exchange->stream_) {
    try {
      return exchange->stream_->append(std::string_view(data, length)) ? length
                                                                       : CURL_WRITEFUNC_PAUSE;
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  if (length > exchange->settings_.maxBodyBytes - exchange->body_.size()) {
    exchange->bodyTooLarge_ = true;
    return 0;
  }
  try {
    exchange->body_.append(data, length);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

bool Exchange::headArrived() {
  int status = head_.status();
  auto location = head_.firstValue("location");
  bool follows = !plan_.network || plan_.network->followRedirects;
  if (follows && isRedirectStatus(status) && location && !isBlank(*location)) {
    // A Location that cannot be resolved leaves the redirect answer as the response.
    if (auto next = resolveLocation(plan_.url, *location)) {
      if (requestsMade_ >= kMaxRequestsPerChain) {
        outcome_ = Failure{errorText(ErrorKind::Redirect, plan_.url, "too many redirects")};
        return false;
      }
      auto nextUrl = parseRequestUrl(*next);
      if (!nextUrl) {
        outcome_ = Failure{errorText(ErrorKind::Redirect, *next, nextUrl.error())};
        return false;
      }
      redirectKeepsOrigin_ = isSameOrigin(*url_, *nextUrl);
      redirectTo_ = std::move(*next);
      // The redirect's own body is of no use: stop reading here.
      return false;
    }
  }

  elapsedMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
  std::size_t length = announcedLength(head_);
  // A body announced past the limit fails now rather than after a gigabyte has come; an
  // answer that carries no body may announce any length.
  bool carriesBody = plan_.method != "HEAD" && status != 204 && status != 304;
  if (openStream_ && carriesBody && isEventStreamType(head_.firstValue("content-type"))) {
    // The stream is opened last: until the head is answered, a failure is the call's own.
    Json head = answer();
    head["event_stream"] = true;
    stream_ = openStream_();
    takeReply()(std::move(head));
    return true;
  }
  if (carriesBody && length > settings_.maxBodyBytes) {
    outcome_ =
        Failure{errorText(ErrorKind::Body, plan_.url, bodyTooLargeCause(settings_.maxBodyBytes))};
    return false;
  }
  // One allocation for the whole body when its size is announced; a refusal only means
  // the buffer grows as the bytes come.
  if (carriesBody && length > 0) {
    try {
      body_.reserve(length);
    } catch (const std::exception&) {
    }
  }
  return true;
}

// Before the answer's head is complete our own buffers hold next to nothing, so libcurl's
// out-of-memory there is one of its size limits: on the request's head when nothing was
// sent yet, else on one line of the answer's head.
std::string Exchange::headTooLargeCause() const {
  long requestBytes = 0;
  curl_easy_getinfo(easy_.get(), CURLINFO_REQUEST_SIZE, &requestBytes);
  return requestBytes == 0 ? requestHeadTooLargeCause() : headLineTooLongCause();
}

bool Exchange::finishTransfer(CURLcode result) {
  if (outcome_) return false;
  if (redirectTo_) {
    redirectMicroseconds_ += totalMicroseconds(easy_.get());
    keepRedirectCookies();
    followedRedirect_ = true;
    plan_ = followRedirect(std::move(plan_), head_.status(), std::move(*redirectTo_),
                           redirectKeepsOrigin_);
    return true;
  }
  if (stream_ && result == CURLE_OK) {
    outcome_ = Json(nullptr);
    return false;
  }
  if (bodyTooLarge_) {
    outcome_ =
        Failure{errorText(ErrorKind::Body, plan_.url, bodyTooLargeCause(settings_.maxBodyBytes))};
    return false;
  }
  if (result != CURLE_OK || !headComplete_) {
    long osError = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_OS_ERRNO, &osError);
    CURLcode code = result == CURLE_OK ? CURLE_GOT_NOTHING : result;
    std::string cause = code == CURLE_OUT_OF_MEMORY && !headComplete_
                            ? headTooLargeCause()
                            : transferCause(code, errorBuffer_.data(), osError);
    if (code == CURLE_OPERATION_TIMEDOUT && plan_.network && plan_.network->timeoutMs) {
      cause = timedOutCause(*plan_.network->timeoutMs);
    } else if (code == CURLE_SSL_CERTPROBLEM && plan_.network && plan_.network->tls.clientCert) {
      cause = clientCertificateCause(*plan_.network->tls.clientCert, cause);
    }
    outcome_ =
        Failure{errorText(headComplete_ ? ErrorKind::Body : ErrorKind::Send, plan_.url, cause)};
    return false;
  }
  outcome_ = answer();
  return false;
}

void Exchange::keepRedirectCookies() {
  for (const auto& field : head_.fields()) {
    if (asciiLowercase(field.name) == "set-cookie" && isVisibleAsciiHeaderValue(field.value)) {
      redirectCookies_.push_back(Json::array({plan_.url, field.value}));
    }
  }
}

Json Exchange::answer() {
  int status = head_.status();
  bodyEncoding_ = encodingForContentType(head_.firstValue("content-type"));
  Json response = Json::object();
  response["status"] = status;
  response["status_text"] = std::string(reasonPhrase(status));
  response["headers"] = headersObject(head_.fields());
  response["body"] = nullptr;
  response["elapsed_ms"] = elapsedMs_;
  response["timings"] =
      timingsObject(readPhaseMarks(easy_.get()), requestsMade_ - 1, redirectMicroseconds_);
  response["http_version"] = httpVersionOf(easy_.get());
  response["header_list"] = headerListArray(head_.fields());
  curl_off_t wireBytes = 0;
  curl_easy_getinfo(easy_.get(), CURLINFO_SIZE_DOWNLOAD_T, &wireBytes);
  response["wire_bytes"] = static_cast<std::int64_t>(wireBytes);
  // Where the answer came from when redirects led elsewhere, for what depends on its origin.
  if (followedRedirect_) response["final_url"] = plan_.url;
  if (!redirectCookies_.empty()) response["redirect_cookies"] = std::move(redirectCookies_);
  // The body is put in last, into a member that already exists: adding a member may move
  // the others, and they are copied when moved, a large body included.
  response["body"] = std::move(body_);
  return response;
}

}  // namespace korvane
