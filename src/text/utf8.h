#pragma once

#include <cstddef>
#include <string_view>

namespace quendrix::text {

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF, no truncated sequence.
bool isValidUtf8(std::string_view bytes);

// The length in bytes of the well-formed character that starts the text, by the same rules as
// isValidUtf8; 0 when none does (an empty text, a stray byte, a truncated or malformed sequence).
std::size_t characterLength(std::string_view text);

// The longest start of the text of at most `limit` bytes that splits no character: a cut that
// would fall inside one moves back to where it begins.
std::string_view cutUtf8(std::string_view text, std::size_t limit);

}  // namespace quendrix::text
