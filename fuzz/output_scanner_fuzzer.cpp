// The engine's standard output as the scanner sees it: a stream cut into reads at chosen points,
// then its end. However the stream is cut, exactly one address leaves the scanner when the
// whole stream holds the pattern (no line here is longer than what the scanner carries), and it
// is the stream's leftmost greedy match; before the end only once a byte follows the match.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = quendrix::fuzz::splitIntoChunks(data, size);

  // The search alone, on the whole stream as text.
  const std::string_view whole = quendrix::fuzz::text(input.stream);
  const auto found = quendrix::supervisor::findEngineAddress(whole);
  const auto expected = matcher().search(whole);
  require(found == expected, "the search finds the leftmost greedy match of the pattern");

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
      require(matcher().matchesWhole(given->buffer()), "the address matches the pattern");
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
  if (expected)
    require(*address == *expected, "the address is the stream's first match");
  return 0;
}
