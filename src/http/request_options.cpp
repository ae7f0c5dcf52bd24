/*
 * Reads the opts argument of a command into a RequestOptions, checking JSON types but not whether
 * the method, URL or headers make sense. One pass over the members fills the fields and notes
 * which required ones were seen; their absence is reported only after that pass. The network
 * member is left to readNetworkOptions.
 */
#include "http/request_options.h"

namespace korvane {
namespace {

constexpr const char* kKey = "opts";

}  // namespace

Expected<RequestOptions> readRequestOptions(const CommandArguments& args) {
  auto opts = args.value(kKey);
  if (!opts) return opts.failure();
  if (!opts->is_object()) {
    return args.invalid(kKey, describeTypeMismatch(*opts, "struct RequestOptions"));
  }

  RequestOptions options;
  bool hasMethod = false, hasUrl = false, hasHeaders = false;
  // Fields are judged in the order they were written, as a streaming reader meets them.
  for (const auto& [key, value] : opts->items()) {
    // Null is not a string, so it fails here as a wrong type and is not treated as a missing
    // field.
    if (key == "method" || key == "url") {
      if (!value.is_string()) return args.invalid(kKey, describeTypeMismatch(value, "a string"));
      (key == "method" ? options.method : options.url) = value.get<std::string>();
      (key == "method" ? hasMethod : hasUrl) = true;
    } else if (key == "headers") {
      if (!value.is_object()) return args.invalid(kKey, describeTypeMismatch(value, "a map"));
      options.headers.clear();
      for (const auto& [name, headerValue] : value.items()) {
        if (!headerValue.is_string()) {
          return args.invalid(kKey, describeTypeMismatch(headerValue, "a string"));
        }
        options.headers.emplace_back(name, headerValue.get<std::string>());
      }
      // Presence is tracked apart from the value, since an empty map of headers is valid and must
      // not be reported as missing. The same holds for an empty method or url.
      hasHeaders = true;
    } else if (key == "network") {
      auto network = readNetworkOptions(value);
      if (!network) return args.invalid(kKey, network.error());
      options.network = std::move(*network);
    } else if (key == "streamEvents") {
      if (!value.is_boolean()) return args.invalid(kKey, describeTypeMismatch(value, "a boolean"));
      options.streamEvents = value.get<bool>();
    } else if (key == "body" || key == "requestId") {
      // Null clears the field, while "" sets it: an empty body is still a body to the code that
      // follows.
      auto& field = key == "body" ? options.body : options.requestId;
      if (value.is_null()) {
        field.reset();
      } else if (value.is_string()) {
        field = value.get<std::string>();
      } else {
        return args.invalid(kKey, describeTypeMismatch(value, "a string"));
      }
    }
  }
  // A wrong type anywhere in opts is reported before a missing field. Where several are missing,
  // the first in this order is named, so an empty object gives "missing field `method`".
  if (!hasMethod) return args.invalid(kKey, "missing field `method`");
  if (!hasUrl) return args.invalid(kKey, "missing field `url`");
  if (!hasHeaders) return args.invalid(kKey, "missing field `headers`");
  return options;
}

}  // namespace korvane
