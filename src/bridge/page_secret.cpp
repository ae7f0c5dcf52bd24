#include "bridge/page_secret.h"

#include <stdexcept>
#include <utility>

#include "bridge/bulk_store.h"

namespace korvane {

// A bulk id is the same thing: 128 bits from the system's random source.
PageSecret PageSecret::fresh() { return PageSecret(newBulkId()); }

PageSecret::PageSecret(std::string value) : value_(std::move(value)) {
  // An empty secret would be matched by a message that forgot it.
  if (value_.empty()) throw std::invalid_argument("a window's secret cannot be empty");
}

bool PageSecret::matches(std::optional<std::string_view> given) const {
  if (!given || given->size() != value_.size()) return false;
  unsigned char difference = 0;
  for (std::size_t index = 0; index < value_.size(); ++index) {
    difference |= static_cast<unsigned char>((*given)[index] ^ value_[index]);
  }
  return difference == 0;
}

bool PageSecret::signs(const Json& message) const {
  if (!message.is_object()) return false;
  auto found = message.find(kSecretMember);
  if (found == message.end() || !found->is_string()) return false;
  return matches(found->get_ref<const std::string&>());
}

PageSecret windowSecret(bool automation, const char* automationValue) {
  if (automation && automationValue && *automationValue) return PageSecret(automationValue);
  return PageSecret::fresh();
}

}  // namespace korvane
