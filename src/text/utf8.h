#pragma once

#include <cstddef>
#include <string_view>

namespace quendrix::text {

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF, no truncated sequence.
bool isValidUtf8(std::string_view bytes);

// The longest start of the text of at most `limit` bytes that splits no character: a cut that
// would fall inside one moves back to where it begins.
std::string_view cutUtf8(std::string_view text, std::size_t limit);

}  // namespace quendrix::text
