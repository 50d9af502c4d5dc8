/*
 * Converts between link texts and the GFile objects that GApplication's open call works with, in
 * both directions and in the same order.
 */
#include "platform/gio/open_links.h"

namespace quendrix::platform::gio {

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
    // A file without a URI still gets an entry, so the result has one text per file.
    links.emplace_back(uri ? uri.get() : "");
  }
  return links;
}

void openLinks(GApplication* application, const std::vector<std::string>& links) {
  if (links.empty()) {
    return;
  }
  std::vector<glib::GRefPtr<GFile>> files = filesForLinks(links);
  // The call takes plain pointers; `files` holds the references and has to live until it returns.
  std::vector<GFile*> pointers;
  for (const auto& file : files) {
    pointers.push_back(file.get());
  }
  g_application_open(application, pointers.data(), static_cast<gint>(pointers.size()), "");
}

}  // namespace quendrix::platform::gio
