/*
 * Keeps texts in a map under random ids, with one mutex guarding both the map and the page number.
 * A put counts only if its page number is still the current one, and a take removes what it
 * returns.
 */
#include "bridge/bulk_store.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace korvane {

BulkStore::Page BulkStore::beginPage() {
  std::lock_guard lock(mutex_);
  texts_.clear();
  return ++page_;
}

BulkStore::Page BulkStore::currentPage() const {
  std::lock_guard lock(mutex_);
  return page_;
}

std::optional<std::string> BulkStore::put(Page page, std::string&& text) {
  // Made before locking, so the system call for random bytes does not hold up other threads.
  std::string id = newBulkId();
  std::lock_guard lock(mutex_);
  // Compared under the same lock that beginPage clears under, so a late put cannot leave an old
  // page's text in the new page's store.
  if (page != page_) return std::nullopt;
  texts_.emplace(id, std::move(text));
  return id;
}

std::optional<std::string> BulkStore::take(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto found = texts_.find(id);
  if (found == texts_.end()) return std::nullopt;
  std::string text = std::move(found->second);
  texts_.erase(found);
  return text;
}

std::size_t BulkStore::size() const {
  std::lock_guard lock(mutex_);
  return texts_.size();
}

std::string newBulkId() {
  std::array<unsigned char, 16> random{};
  std::size_t filled = 0;
  while (filled < random.size()) {
    ssize_t got = getrandom(random.data() + filled, random.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    // An id that could be guessed must never be handed out.
    if (got < 0) throw std::runtime_error("no random bytes for a bulk id");
    // getrandom may return fewer bytes than asked, so the loop goes on from where it stopped.
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  id.reserve(random.size() * 2);
  for (unsigned char byte : random) {
    // High half first: byte 0xa7 becomes "a7", and 16 bytes give the 32 digits isBulkIdShape
    // expects.
    id.push_back(kDigits[byte >> 4]);
    id.push_back(kDigits[byte & 0xf]);
  }
  return id;
}

bool isBulkIdShape(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace korvane
