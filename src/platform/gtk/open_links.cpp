/*
 * Turns command-line arguments into link texts, and link texts into GFile objects and back,
 * keeping their order.
 */
#include "platform/gtk/open_links.h"

namespace quendrix::platform::gtk {

std::vector<std::string> linksFromArguments(std::span<const std::string> arguments) {
  std::vector<std::string> links;
  // Starting at 1 skips the program's name and also copes with an empty span.
  for (std::size_t index = 1; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    // With the length given, a text containing a NUL fails as well.
    if (g_utf8_validate(argument.data(), static_cast<gssize>(argument.size()), nullptr)) {
      links.push_back(argument);
    }
  }
  return links;
}

std::vector<glib::GRefPtr<GFile>> filesForLinks(const std::vector<std::string>& links) {
  std::vector<glib::GRefPtr<GFile>> files;
  files.reserve(links.size());
  for (const std::string& link : links) {
    // Not g_file_new_for_commandline_arg: that turns a text without a scheme into a path
    // under the current folder.
    files.push_back(glib::adoptGRef(g_file_new_for_uri(link.c_str())));
  }
  return files;
}

std::vector<std::string> linksFromFiles(GFile** files, int count) {
  std::vector<std::string> links;
  for (int index = 0; index < count; ++index) {
    glib::GUniquePtr<gchar> uri(g_file_get_uri(files[index]));
    // A null URI becomes an empty text, so the result keeps one entry per file.
    links.emplace_back(uri ? uri.get() : "");
  }
  return links;
}

}  // namespace quendrix::platform::gtk
