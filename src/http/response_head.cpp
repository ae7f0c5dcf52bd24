/*
 * Turns raw header lines into a status and a list of fields, and that list into two JSON shapes.
 * addLine takes the lines in arrival order: a status line resets the state, a usable field line is
 * appended, and a blank line reports the end but leaves what was collected readable. The two JSON
 * functions then read such a list with the same value filter and the same lowercasing.
 */
#include "http/response_head.h"

#include "http/http_syntax.h"

#include <unordered_map>

namespace korvane {
namespace {

std::string_view trimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::string_view trimWhitespace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "HTTP/1.1 404 Not Found" or "HTTP/2 404": the three digits after the first space.
int parseStatus(std::string_view line) {
  auto space = line.find(' ');
  // Three characters must follow the space: in "HTTP/2 404" the space is at 6 and the size is 10,
  // which just suffices. A shorter or non-numeric code gives 0.
  if (space == std::string_view::npos || line.size() < space + 4) return 0;
  int status = 0;
  for (std::size_t index = space + 1; index < space + 4; ++index) {
    char digit = line[index];
    if (digit < '0' || digit > '9') return 0;
    status = status * 10 + (digit - '0');
  }
  return status;
}

}  // namespace

bool ResponseHead::addLine(std::string_view rawLine) {
  std::string_view line = trimLineEnd(rawLine);
  if (line.empty()) return true;
  if (line.starts_with("HTTP/")) {
    status_ = parseStatus(line);
    fields_.clear();
    return false;
  }
  // Folded continuation lines and lines without a proper name carry no field of their own.
  if (line.front() == ' ' || line.front() == '\t') return false;
  // The split is at the first colon, so "Host: a:80" gives the value "a:80".
  auto colon = line.find(':');
  if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return false;
  fields_.push_back(
      {std::string(line.substr(0, colon)), std::string(trimWhitespace(line.substr(colon + 1)))});
  return false;
}

// The view points into fields_, so it must not be kept across another addLine, which may move or
// clear the fields. A field with an empty value yields an empty view, not nullopt.
std::optional<std::string_view> ResponseHead::firstValue(std::string_view name) const {
  for (const auto& field : fields_) {
    if (equalsIgnoringAsciiCase(field.name, name)) return std::string_view(field.value);
  }
  return std::nullopt;
}

Json headersObject(const std::vector<HeaderField>& fields) {
  Json headers = Json::object();
  auto& members = membersOf(headers);
  // Our own index of names: a server may send thousands of fields.
  std::unordered_map<std::string, std::size_t> positions;
  for (const auto& field : fields) {
    // Filtering comes before the index, so an unfit later duplicate does not displace a fit
    // earlier value.
    if (!isVisibleAsciiHeaderValue(field.value)) continue;
    // members.size() is the slot a new name is about to take. For A=1, B=2, a=3 the third field
    // finds slot 0 and overwrites it, giving a=3, b=2 in that order.
    auto [found, added] = positions.try_emplace(asciiLowercase(field.name), members.size());
    if (added) {
      members.emplace_back(found->first, field.value);
    } else {
      members[found->second].second = field.value;
    }
  }
  return headers;
}

Json headerListArray(const std::vector<HeaderField>& fields) {
  Json list = Json::array();
  for (const auto& field : fields) {
    if (!isVisibleAsciiHeaderValue(field.value)) continue;
    list.push_back(Json::array({asciiLowercase(field.name), field.value}));
  }
  return list;
}

}  // namespace korvane
