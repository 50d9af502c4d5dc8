#pragma once

#include <glib.h>

#include <filesystem>
#include <memory>

#include "platform/glib/glib_ptr.h"
#include "platform/shell_log.h"

namespace quendrix::platform::gtk {

// A key file of the user's state folder. It is read only when it is a small regular file
// (runtime::readStateFile), so that nothing at its place can hold the main loop; anything else
// counts as missing and is logged the first time. Written whole, atomically: a new file is
// renamed over whatever the place holds.
class StateKeyFile {
 public:
  StateKeyFile(std::filesystem::path file, std::shared_ptr<ShellLog> log)
      : file_(std::move(file)), log_(std::move(log)) {}

  // The file's groups; nothing when it is missing, refused or no key file.
  glib::GUniquePtr<GKeyFile> load(GKeyFileFlags flags);
  bool save(GKeyFile* file) const;

 private:
  std::filesystem::path file_;
  std::shared_ptr<ShellLog> log_;
  bool refusalLogged_ = false;
};

}  // namespace quendrix::platform::gtk
