// The engine's standard output as the scanner sees it: a stream cut into reads at chosen points.
// At most one address ever leaves the scanner, in the read where the pattern first matches,
// and it is exactly the leftmost greedy match of that read's raw bytes.

#include <cstddef>
#include <cstdint>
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
  int addresses = 0;
  for (const auto chunk : input.chunks) {
    const bool before = scanner.found();
    const auto address = scanner.scan(chunk);
    if (address) {
      ++addresses;
      require(addresses == 1, "at most one address ever leaves the scanner");
      require(!before, "nothing leaves the scanner once an address was taken");
      require(matcher().matchesWhole(address->buffer()), "the address matches the pattern");
    }
    require(scanner.found() == (before || address.has_value()),
            "the scanner is done exactly once it has given an address");
    if (!before) {
      const auto match = matcher().search(quendrix::fuzz::text(chunk));
      require(match.has_value() == address.has_value(),
              "a read gives an address exactly when the pattern matches in it");
      if (match)
        require(address->buffer() == *match, "the address is the read's first match");
    }
  }
  return 0;
}
