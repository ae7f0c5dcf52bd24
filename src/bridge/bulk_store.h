#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// Large texts in transit between host and page, each kept under a one-time id until the other
// side takes it. An id is 128 random bits, so only the page that was told it can name it; it
// is gone once taken, and every id goes when the page that could know it is replaced. The
// texts are moved in and out, never copied. Safe to use from any thread.
class BulkStore {
 public:
  using Page = std::uint64_t;

  // The page now shown replaces the one before: everything kept for that one is dropped.
  // Returns the new page's number.
  Page beginPage();
  Page currentPage() const;

  // Keeps text for page and returns its id; or, when that page is no longer shown, returns
  // nothing and leaves text as it was.
  std::optional<std::string> put(Page page, std::string&& text);
  // The text under id, removed from the store; nothing when the id is unknown or was taken.
  std::optional<std::string> take(std::string_view id);

  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  Page page_ = 0;
  std::map<std::string, std::string, std::less<>> texts_;
};

// A fresh id: 32 lower-case hex digits from the system's random source.
std::string newBulkId();

// True for text shaped like an id newBulkId makes.
bool isBulkIdShape(std::string_view text);

}  // namespace korvane
