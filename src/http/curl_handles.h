#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

namespace korvane {

// Owners of libcurl's handles, so that every path out of a function releases them.
struct EasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlCleanup {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct ListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlFree {
  void operator()(char* text) const { curl_free(text); }
};

using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;
using HeaderList = std::unique_ptr<curl_slist, ListCleanup>;
using CurlString = std::unique_ptr<char, CurlFree>;

// libcurl's process-wide set-up, made before any other thread starts and undone last. When it
// fails no transfer may start: failure() names why.
class CurlGlobal {
 public:
  CurlGlobal() : status_(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
  ~CurlGlobal() {
    if (status_ == CURLE_OK) curl_global_cleanup();
  }
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;

  // libcurl's message for the failed set-up, or nothing when it succeeded.
  std::optional<std::string> failure() const {
    if (status_ == CURLE_OK) return std::nullopt;
    return curl_easy_strerror(status_);
  }

 private:
  CURLcode status_;
};

}  // namespace korvane
