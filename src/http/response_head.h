#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace korvane {

struct HeaderField {
  std::string name;
  std::string value;  // without the surrounding white space, bytes as received
};

// Collects one response head from the lines libcurl hands over: a status line, header
// fields, then a blank line. An interim 1xx head is forgotten when the next one starts.
class ResponseHead {
 public:
  // Takes one line with its line ending; true when it was the blank line that ends a head.
  bool addLine(std::string_view line);

  int status() const { return status_; }
  bool isInterim() const { return status_ >= 100 && status_ < 200; }
  const std::vector<HeaderField>& fields() const { return fields_; }
  // The first field of that name, as the server sent it.
  std::optional<std::string_view> firstValue(std::string_view name) const;

 private:
  int status_ = 0;
  std::vector<HeaderField> fields_;
};

// The fields as the page receives them: lower-case names, only values of tab and visible
// ASCII, and of several fields with one name the last one.
Json headersObject(const std::vector<HeaderField>& fields);

// Every field as [name, value] in arrival order, names in lower case; the values kept are
// those headersObject keeps, so one field never shows in one and not the other.
Json headerListArray(const std::vector<HeaderField>& fields);

}  // namespace korvane
