#include "webhost/page_messages.h"

#include <cstdint>

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

namespace quendrix::webhost {

namespace {

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t needed = 0;
    std::uint8_t lower = 0x80;
    std::uint8_t upper = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      lower = lead == 0xE0 ? 0xA0 : 0x80;
      upper = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      lower = lead == 0xF0 ? 0x90 : 0x80;
      upper = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= needed; ++k) {
      if (i + k >= text.size()) {
        return false;
      }
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if (next < lower || next > upper) {
        return false;
      }
      lower = 0x80;
      upper = 0xBF;
    }
    i += needed + 1;
  }
  return true;
}

// JSON lets U+2028 and U+2029 stand raw in a string, which script engines before ES2019 read as
// line ends; escaped they are the same string everywhere.
std::string escapeLineSeparators(std::string json) {
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json.compare(i, 3, "\xE2\x80\xA8") == 0) {
      out += "\\u2028";
      i += 2;
    } else if (json.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += "\\u2029";
      i += 2;
    } else {
      out += json[i];
    }
  }
  return out;
}

}  // namespace

PageMessage classifyMessage(std::optional<std::string_view> body) {
  if (!body) {
    return IgnoredMessage{};
  }
  if (body->starts_with(themePrefix)) {
    return SetTheme{std::string(body->substr(themePrefix.size()))};
  }
  if (*body == "pickFolder") {
    return FolderRequest::pickFolder;
  }
  if (*body == "pickProjectFolder") {
    return FolderRequest::pickProjectFolder;
  }
  return IgnoredMessage{};
}

FolderPanelSettings folderPanelSettings(FolderRequest request) {
  if (request == FolderRequest::pickProjectFolder) {
    return {true, false, false, "Choose", true, "Choose where to create the new project"};
  }
  return {true, false, false, "Choose", false, "Choose the folder that holds your projects"};
}

std::string_view answerFunction(FolderRequest request) {
  return request == FolderRequest::pickProjectFolder ? "quendrixPickedProjectFolder"
                                                     : "quendrixPickedFolder";
}

std::optional<std::string> folderAnswerScript(FolderRequest request, std::string_view path) {
  if (!isValidUtf8(path)) {
    return std::nullopt;
  }
  boost::json::array paths;
  paths.emplace_back(path);
  const std::string json = escapeLineSeparators(boost::json::serialize(paths));
  const std::string_view function = answerFunction(request);
  std::string script = "window.";
  script += function;
  script += " && window.";
  script += function;
  script += "(";
  script += json;
  script += "[0])";
  return script;
}

std::optional<std::string> folderPanelAnswer(FolderRequest request, bool accepted,
                                             std::optional<std::string_view> chosenPath) {
  if (!accepted || !chosenPath) {
    return std::nullopt;
  }
  return folderAnswerScript(request, *chosenPath);
}

}  // namespace quendrix::webhost
