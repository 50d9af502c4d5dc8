/*
 * Reads the journal afresh from disk on every call, so a test sees what another process has
 * appended since. find filters what entries parses, and waitFor repeats find until something
 * matches or time is up. Indexes count parsed objects, not lines of the file, so size() taken
 * before an action can serve as `from` after it.
 */
#include "tests/e2e/app/activity_journal.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace quendrix::e2e {

namespace json = boost::json;
using namespace std::chrono_literals;

std::vector<json::object> ActivityJournal::entries() const {
  std::vector<json::object> entries;
  // A file that does not exist yet simply gives no entries.
  std::ifstream in(file_);
  for (std::string line; std::getline(in, line);) {
    boost::system::error_code error;
    json::value value = json::parse(line, error);
    // A line still being written is not whole yet: it is read again next time.
    if (!error && value.is_object()) {
      entries.push_back(std::move(value.as_object()));
    }
  }
  return entries;
}

std::vector<json::object> ActivityJournal::find(const std::string& event,
                                                const json::object& fields,
                                                std::size_t from) const {
  std::vector<json::object> found;
  const auto all = entries();
  for (std::size_t index = from; index < all.size(); ++index) {
    const json::object& entry = all[index];
    const auto* name = entry.if_contains("event");
    if (!name || !name->is_string() || name->as_string() != event) {
      continue;
    }
    bool matches = true;
    // Values must be equal, but the entry may hold further fields; with no fields given the
    // event's name alone decides.
    for (const auto& field : fields) {
      const auto* value = entry.if_contains(field.key());
      matches = matches && value && *value == field.value();
    }
    if (matches) {
      found.push_back(entry);
    }
  }
  return found;
}

std::optional<json::object> ActivityJournal::waitFor(const std::string& event,
                                                     const json::object& fields, std::size_t from,
                                                     std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    auto found = find(event, fields, from);
    if (!found.empty()) {
      return found.front();
    }
    // Checked after the search, so even a limit of zero looks once.
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(50ms);
  }
}

std::string ActivityJournal::text() const {
  std::ifstream in(file_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace quendrix::e2e
