#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace korvane {

struct SchemeAnswer {
  int status = 200;
  const char* reason = "OK";
  std::string_view mediaType = "text/plain";
  bool noStore = false;  // for one-time content, which a cache must not hand out again
};

// Finishes request with body as the whole answer. The bytes are handed to WebKit, not copied.
void respond(WebKitURISchemeRequest* request, const SchemeAnswer& answer, std::string body);

}  // namespace korvane
