#pragma once

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bridge/command_table.h"
#include "http/curl_handles.h"
#include "http/engine_settings.h"
#include "http/event_stream.h"
#include "http/proxy_settings.h"
#include "http/request_plan.h"
#include "http/request_url.h"
#include "http/response_head.h"
#include "text/encoding_labels.h"

namespace korvane {

// One call from its first request to its answer: the transfer under way and what a redirect
// carries over to the next one. Touched only by the engine's thread once handed over.
class Exchange {
 public:
  using Clock = std::chrono::steady_clock;
  using StreamOpener = std::function<std::shared_ptr<EventStream>()>;

  Exchange(RequestPlan plan, ProxySettings proxies, Reply reply, Clock::time_point start,
           const EngineSettings& settings);
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // A fresh transfer for the current request, or null when none can be made (the outcome is
  // then set).
  CURL* startTransfer();
  // Takes the end of the current transfer; true when a redirect is to be followed with
  // another startTransfer, false when the outcome is settled.
  bool finishTransfer(CURLcode result);

  CURL* transfer() const { return easy_.get(); }
  void setRequestId(std::optional<std::string> requestId) { requestId_ = std::move(requestId); }
  const std::optional<std::string>& requestId() const { return requestId_; }
  // Lets an answer of type text/event-stream be read live: the reply gets the head at once
  // (body "", event_stream true) and the body goes to the stream open returns.
  void allowEventStream(StreamOpener open) { openStream_ = std::move(open); }
  // The stream the body goes to, once the head said to read it live.
  const std::shared_ptr<EventStream>& stream() const { return stream_; }
  // Settles the call as cancelled; the engine has taken its transfer off the network.
  void cancel();
  Outcome takeOutcome();
  // The encoding an answer's body is still in, once: the body is left as the bytes that came,
  // for the caller to decode off the network thread. Nothing for a failure.
  std::optional<Encoding> takeBodyEncoding() { return std::exchange(bodyEncoding_, std::nullopt); }
  Reply takeReply() { return std::move(reply_); }

 private:
  static std::size_t onHeaderLine(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t onBodyData(char* data, std::size_t size, std::size_t count, void* self);
  // Called when a final head is complete; false stops the transfer there.
  bool headArrived();
  bool configureTransfer(CURL* easy);
  bool trustCertificates(CURL* easy);
  bool applyNetworkOptions(CURL* easy, const NetworkOptions& network);
  std::string headTooLargeCause() const;
  Json answer();
  void keepRedirectCookies();

  RequestPlan plan_;
  ProxySettings proxies_;
  Reply reply_;
  std::optional<std::string> requestId_;
  Clock::time_point start_;
  const EngineSettings& settings_;  // the engine's, which outlives its calls
  int requestsMade_ = 0;
  std::int64_t redirectMicroseconds_ = 0;  // the transfers of the redirects followed
  std::optional<Outcome> outcome_;
  // The Set-Cookie fields of the redirects followed, with the URL each answered: the page's
  // cookie jar keeps them as a browser would, though only the last answer is shown.
  Json redirectCookies_ = Json::array();
  bool followedRedirect_ = false;
  StreamOpener openStream_;
  std::shared_ptr<EventStream> stream_;

  // The current transfer; each request of a redirect chain starts them afresh.
  ResponseHead head_;
  bool headComplete_ = false;
  std::optional<std::string> redirectTo_;
  bool redirectKeepsOrigin_ = true;
  long long elapsedMs_ = 0;
  std::string body_;
  std::optional<Encoding> bodyEncoding_;
  bool bodyTooLarge_ = false;
  std::array<char, CURL_ERROR_SIZE> errorBuffer_{};
  std::optional<RequestUrl> url_;
  std::string certificateBundle_;  // handed to libcurl without a copy
  HeaderList headerList_;
  EasyHandle easy_;  // last, so it is cleaned up before the URL and header list it points to
};

}  // namespace korvane
