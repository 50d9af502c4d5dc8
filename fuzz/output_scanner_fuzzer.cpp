// The engine's standard output as the scanner sees it: a stream cut into reads at chosen points,
// then its end. However the stream is cut, exactly one address leaves the scanner when the
// whole stream holds the pattern with a port of 1 to 65535 written without a leading zero (no
// line here is longer than what the scanner carries), and it is the stream's leftmost greedy
// such match; before the end only once a byte follows the match.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/address_pattern.h"
#include "fuzz/fuzz_input.h"
#include "supervisor/output_scanner.h"

namespace {

using quendrix::fuzz::require;

const quendrix::fuzz::PatternMatcher& matcher() {
  static const quendrix::fuzz::PatternMatcher instance(quendrix::fuzz::addressPattern);
  return instance;
}

// The port of a match, as the number it spells printed back: the same text, and in range.
bool portIsTaken(std::string_view match) {
  const std::size_t colon = match.find(':', match.find("//") + 2);
  const std::string_view digits = match.substr(colon + 1, match.find('/', colon) - colon - 1);
  std::uint32_t port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  return error == std::errc() && end == digits.data() + digits.size() && port >= 1 &&
         port <= 65535 && std::to_string(port) == digits;
}

// The leftmost greedy match of the pattern whose port is taken.
std::optional<std::string_view> leftmostAddress(std::string_view text) {
  for (std::size_t from = 0; from <= text.size();) {
    const auto match = matcher().search(text.substr(from));
    if (!match) {
      return std::nullopt;
    }
    if (portIsTaken(*match)) {
      return match;
    }
    from = static_cast<std::size_t>(match->data() - text.data()) + 1;
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = quendrix::fuzz::splitIntoChunks(data, size);

  // The search alone, on the whole stream as text.
  const std::string_view whole = quendrix::fuzz::text(input.stream);
  const auto found = quendrix::supervisor::findEngineAddress(whole);
  const auto expected = leftmostAddress(whole);
  require(found == expected,
          "the search finds the leftmost greedy match of the pattern with a port taken");

  quendrix::supervisor::OutputScanner scanner;
  std::optional<std::string> address;
  std::size_t read = 0;
  auto reads = input.chunks;
  reads.push_back({});  // the end of the output
  for (const auto chunk : reads) {
    const bool before = scanner.found();
    read += chunk.size();
    const auto given = scanner.scan(chunk);
    if (given) {
      require(!address, "at most one address ever leaves the scanner");
      require(!before, "nothing leaves the scanner once an address was taken");
      require(matcher().matchesWhole(given->buffer()) && portIsTaken(given->buffer()),
              "the address matches the pattern and its port is taken");
      address = std::string(given->buffer());
      require(expected.has_value(), "an address leaves only when the stream holds one");
      if (!chunk.empty()) {
        const auto end =
            static_cast<std::size_t>(expected->data() - whole.data()) + expected->size();
        require(end < read, "an address leaves only once a byte follows it");
      }
    }
    require(scanner.found() == (before || given.has_value()),
            "the scanner is done exactly once it has given an address");
  }
  require(address.has_value() == expected.has_value(),
          "the stream gives an address exactly when the pattern matches in it");
  if (expected) {
    require(*address == *expected, "the address is the stream's first match");
  }
  return 0;
}
