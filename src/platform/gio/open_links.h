#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::gio {

// Files whose URI is each link unchanged. An unknown scheme gives a file that keeps its text
// byte for byte, on this side and on the receiving one, which rebuilds the file from that text.
std::vector<glib::GRefPtr<GFile>> filesForLinks(const std::vector<std::string>& links);

std::vector<std::string> linksFromFiles(GFile** files, int count);

// Opens the links in the application (locally, or in the instance it is remote for); nothing
// when there are none.
void openLinks(GApplication* application, const std::vector<std::string>& links);

}  // namespace quendrix::platform::gio
