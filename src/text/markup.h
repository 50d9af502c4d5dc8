#pragma once

#include <string>
#include <string_view>

namespace quendrix::text {

// The text as markup shows it, as it stands: & < > " and ' written as character references,
// which XML, HTML and the desktop's notification markup all read the same way.
std::string escapeMarkup(std::string_view text);

}  // namespace quendrix::text
