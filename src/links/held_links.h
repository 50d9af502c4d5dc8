#pragma once

#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace quendrix::links {

// The links that arrive before the engine's page has first loaded: kept in order, the last 16
// at most, handed out once when the page has loaded, and dropped when the engine stops first.
class HeldLinks {
 public:
  static constexpr std::size_t limit = 16;

  // Whether links are still held rather than handled: until the page has loaded or the engine
  // has stopped.
  bool holding() const { return !released_; }
  // Keeps the links of one delivery, after those kept before; the oldest go beyond the limit.
  void hold(std::span<const std::string> links);
  // The engine's page has loaded: every kept link, in order, once; nothing is held from now.
  std::vector<std::string> release();
  // The engine stopped before its page loaded: the kept links go, and nothing is held from now.
  void drop();

 private:
  std::deque<std::string> links_;
  bool released_ = false;
};

}  // namespace quendrix::links
