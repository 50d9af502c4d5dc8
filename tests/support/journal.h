#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendrix::testing {

// The calls the fakes saw, in the order they were made, as "object.call detail" lines, so that
// a test can assert the order across several fakes.
class Journal {
 public:
  void record(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }

  std::vector<std::string> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

  // The entries that begin with the prefix, in order.
  std::vector<std::string> matching(std::string_view prefix) const {
    std::vector<std::string> found;
    for (auto& entry : entries()) {
      if (entry.starts_with(prefix)) {
        found.push_back(entry);
      }
    }
    return found;
  }

  // The position of the first entry at or after `from` that begins with the prefix.
  std::optional<std::size_t> find(std::string_view prefix, std::size_t from = 0) const {
    const auto all = entries();
    for (std::size_t i = from; i < all.size(); ++i) {
      if (all[i].starts_with(prefix)) {
        return i;
      }
    }
    return std::nullopt;
  }

  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

}  // namespace quendrix::testing
