/*
 * Turns what a page posts into a request the shell can act on, and the end of a folder panel into
 * the script that tells the page. classifyMessage sorts a body and fromEngine compares addresses;
 * neither calls the other, so a caller that needs both checks makes both. The same FolderRequest
 * then picks the panel's settings and, through folderPanelAnswer and folderAnswerScript, the page
 * function that gets the path. No state is kept between calls.
 */
#include "webhost/page_messages.h"

#include <cstdint>

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

#include "text/url.h"
#include "text/utf8.h"

namespace quendrix::webhost {

namespace {

// JSON lets U+2028 and U+2029 stand raw in a string, which script engines before ES2019 read as
// line ends; escaped they are the same string everywhere.
std::string escapeLineSeparators(std::string json) {
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    // Each separator is three bytes in UTF-8: a match skips two here and the loop's own step skips
    // the third. Near the end compare takes fewer bytes, which cannot match.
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
  if (!body || body->size() > maximumMessageSize) {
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

bool fromEngine(std::optional<std::string_view> pageURL, std::string_view engineURL) {
  if (!pageURL) {
    return false;
  }
  const auto page = text::parseUri(*pageURL);
  const auto engine = text::parseUri(engineURL);
  // An address such as about:blank has no authority, so it is refused before hosts and ports are
  // compared.
  if (!page || !engine || !page->has_authority() || !engine->has_authority()) {
    return false;
  }
  // The port as written, its absence included: the engine always names its port.
  return page->scheme() == engine->scheme() && page->encoded_host() == engine->encoded_host() &&
         page->has_port() == engine->has_port() && page->port() == engine->port();
}

platform::OpenPanelSettings folderPanelSettings(FolderRequest request,
                                                const std::filesystem::path& home) {
  const bool project = request == FolderRequest::pickProjectFolder;
  platform::OpenPanelSettings settings;
  settings.chooses = platform::PanelChoice::folders;
  settings.allowsMultipleSelection = false;
  settings.prompt = "Choose";
  settings.canCreateDirectories = project;
  settings.message = project ? "Choose where to create the new project"
                             : "Choose the folder that holds your projects";
  settings.startingFolder = home;
  return settings;
}

std::string_view answerFunction(FolderRequest request) {
  return request == FolderRequest::pickProjectFolder ? "quendrixPickedProjectFolder"
                                                     : "quendrixPickedFolder";
}

std::optional<std::string> folderAnswerScript(FolderRequest request, std::string_view path) {
  if (!text::isValidUtf8(path)) {
    return std::nullopt;
  }
  // The serializer quotes and escapes the path, so a quote or backslash in it cannot end the
  // script's string: a"b becomes ["a\"b"][0].
  boost::json::array paths;
  paths.emplace_back(path);
  const std::string json = escapeLineSeparators(boost::json::serialize(paths));
  const std::string_view function = answerFunction(request);
  std::string script = "window.";
  script += function;
  // A page that does not define the function is left alone, where a bare call would throw.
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
