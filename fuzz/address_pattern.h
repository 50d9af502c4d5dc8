#pragma once

// A small backtracking matcher for the engine's address pattern, written apart from the
// scanner's own search so that the two can be compared. It knows literal characters, "\."
// and bracket classes with ranges, each optionally followed by "+", repeated greedily.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendrix::fuzz {

inline constexpr std::string_view addressPattern = R"(http://127\.0\.0\.1:[0-9]+/#[0-9a-f]+)";

class PatternMatcher {
 public:
  explicit PatternMatcher(std::string_view pattern) {
    std::size_t i = 0;
    while (i < pattern.size()) {
      Atom atom;
      if (pattern[i] == '\\') {
        atom.members.push_back(pattern[i + 1]);
        i += 2;
      } else if (pattern[i] == '[') {
        ++i;
        while (pattern[i] != ']') {
          if (pattern[i + 1] == '-') {
            for (char c = pattern[i]; c <= pattern[i + 2]; ++c) {
              atom.members.push_back(c);
            }
            i += 3;
          } else {
            atom.members.push_back(pattern[i++]);
          }
        }
        ++i;
      } else {
        atom.members.push_back(pattern[i++]);
      }
      if (i < pattern.size() && pattern[i] == '+') {
        atom.repeated = true;
        ++i;
      }
      atoms_.push_back(std::move(atom));
    }
  }

  // The leftmost match, with greedy repetition.
  std::optional<std::string_view> search(std::string_view text) const {
    for (std::size_t start = 0; start < text.size(); ++start) {
      if (auto end = matchFrom(0, text, start)) {
        return text.substr(start, *end - start);
      }
    }
    return std::nullopt;
  }

  bool matchesWhole(std::string_view text) const { return matchAll(0, text, 0); }

 private:
  struct Atom {
    std::string members;
    bool repeated = false;
  };

  bool accepts(const Atom& atom, std::string_view text, std::size_t at) const {
    return at < text.size() && atom.members.find(text[at]) != std::string::npos;
  }

  // Where a match of atoms k.. that starts at `at` ends, trying the longest repetitions first.
  std::optional<std::size_t> matchFrom(std::size_t k, std::string_view text, std::size_t at) const {
    if (k == atoms_.size()) {
      return at;
    }
    const Atom& atom = atoms_[k];
    if (!atom.repeated) {
      if (!accepts(atom, text, at)) {
        return std::nullopt;
      }
      return matchFrom(k + 1, text, at + 1);
    }
    std::size_t longest = at;
    while (accepts(atom, text, longest)) {
      ++longest;
    }
    for (std::size_t end = longest; end > at; --end) {
      if (auto found = matchFrom(k + 1, text, end)) {
        return found;
      }
    }
    return std::nullopt;
  }

  bool matchAll(std::size_t k, std::string_view text, std::size_t at) const {
    if (k == atoms_.size()) {
      return at == text.size();
    }
    const Atom& atom = atoms_[k];
    if (!atom.repeated) {
      return accepts(atom, text, at) && matchAll(k + 1, text, at + 1);
    }
    for (std::size_t end = at + 1; end <= text.size() && accepts(atom, text, end - 1); ++end) {
      if (matchAll(k + 1, text, end)) {
        return true;
      }
    }
    return false;
  }

  std::vector<Atom> atoms_;
};

}  // namespace quendrix::fuzz
