#pragma once

#include <gio/gio.h>

#include <span>
#include <string>
#include <vector>

#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::gtk {

// Every argument after the program's own name is a link, never an option. A text that is not
// UTF-8 cannot travel to a running instance over D-Bus, so it is dropped here for every start
// alike; no such text is a valid URL.
std::vector<std::string> linksFromArguments(std::span<const std::string> arguments);

// Files whose URI is each link unchanged. An unknown scheme gives a file that keeps its text
// byte for byte, on this side and on the receiving one, which rebuilds the file from that text.
std::vector<glib::GRefPtr<GFile>> filesForLinks(const std::vector<std::string>& links);

std::vector<std::string> linksFromFiles(GFile** files, int count);

}  // namespace quendrix::platform::gtk
