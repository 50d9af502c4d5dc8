#include "platform/gtk/state_key_file.h"

#include <glib/gstdio.h>

#include "runtime/state_file.h"

namespace quendrix::platform::gtk {

glib::GUniquePtr<GKeyFile> StateKeyFile::load(GKeyFileFlags flags) {
  const runtime::StateFileRead read = runtime::readStateFile(file_);
  if (read.refusal && log_ && !refusalLogged_) {
    refusalLogged_ = true;
    log_->shellFailure("the state file " + file_.string() + " is left alone: " + *read.refusal);
  }
  if (!read.text) {
    return nullptr;
  }
  glib::GUniquePtr<GKeyFile> file(g_key_file_new());
  if (!g_key_file_load_from_data(file.get(), read.text->data(), read.text->size(), flags,
                                 nullptr)) {
    return nullptr;
  }
  return file;
}

bool StateKeyFile::save(GKeyFile* file) const {
  if (g_mkdir_with_parents(file_.parent_path().c_str(), 0700) != 0) {
    return false;
  }
  // g_file_set_contents writes a new file beside it and renames it over the old one: never
  // opened, a FIFO or device at the place cannot hold the write.
  return g_key_file_save_to_file(file, file_.c_str(), nullptr);
}

}  // namespace quendrix::platform::gtk
