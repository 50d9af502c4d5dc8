#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/app/screen.h"

namespace quendrix::e2e {

// The colour of the fixture engine's page, which fills the view.
inline constexpr Rgb fixturePageColour{20, 160, 110};

// "1100 720", as the fixture page reports its view.
inline std::string viewportOf(const Rect& rect) {
  return std::to_string(rect.width) + " " + std::to_string(rect.height);
}

// What the fixture engine notes in log.txt beside its bin folder, and its release file.
class FixtureLog {
 public:
  explicit FixtureLog(std::filesystem::path engine) : engine_(std::move(engine)) {}

  // Lets the engine print its address.
  void release() const { std::ofstream(engine_ / "release") << "go\n"; }
  std::string text() const { return read(engine_ / "log.txt"); }
  // The last line that starts with one of the prefixes, without its prefix.
  std::optional<std::string> last(const std::string& prefix, const std::string& other = {}) const {
    std::istringstream lines(text());
    std::optional<std::string> found;
    for (std::string line; std::getline(lines, line);) {
      for (const std::string& wanted : {prefix, other}) {
        if (!wanted.empty() && line.starts_with(wanted)) {
          found = line.substr(wanted.size());
        }
      }
    }
    return found;
  }
  std::optional<std::string> waitFor(const std::string& prefix,
                                     std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
      if (auto found = last(prefix)) {
        return found;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // The view's size as the page measured it last.
  std::optional<std::string> latestSize() const { return last("ready ", "size "); }
  void clear() const { std::filesystem::remove(engine_ / "log.txt"); }

  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

 private:
  std::filesystem::path engine_;
};

}  // namespace quendrix::e2e
