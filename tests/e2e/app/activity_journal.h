#pragma once

#include <boost/json.hpp>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quendrix::e2e {

// The demo engine's activity journal: one JSON object a line, each with "event" and "time".
class ActivityJournal {
 public:
  explicit ActivityJournal(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& file() const { return file_; }
  std::vector<boost::json::object> entries() const;
  std::size_t size() const { return entries().size(); }

  // Entries of this event from index `from` on whose fields hold the given values.
  std::vector<boost::json::object> find(const std::string& event,
                                        const boost::json::object& fields = {},
                                        std::size_t from = 0) const;
  // The first such entry, once it has been written within `limit`.
  std::optional<boost::json::object> waitFor(
      const std::string& event, const boost::json::object& fields = {}, std::size_t from = 0,
      std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

  // The whole journal, for failure messages.
  std::string text() const;

 private:
  std::filesystem::path file_;
};

}  // namespace quendrix::e2e
