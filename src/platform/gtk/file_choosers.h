#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/script_dialogs.h"

namespace quendrix::platform::gtk {

// The open and save panels on screen, each a GtkFileChooserNative (the desktop portal's chooser
// where there is one) modal to its window, none with a loop of its own.
class FileChoosers final : public std::enable_shared_from_this<FileChoosers> {
 public:
  using Answer = std::function<void(bool accepted, GtkFileChooser* chooser)>;

  explicit FileChoosers(DialogKeys keys);
  FileChoosers(const FileChoosers&) = delete;
  FileChoosers& operator=(const FileChoosers&) = delete;

  // Shows the chooser and keeps it until it answers, exactly once.
  void show(glib::GRefPtr<GtkFileChooserNative> chooser, Answer answer);
  // Ends every chooser still open as its cancel would; each answer has run when this returns.
  void cancelAll();

 private:
  void finished(unsigned identifier);

  DialogKeys keys_;
  std::map<unsigned, glib::GRefPtr<GtkFileChooserNative>> open_;
  unsigned nextIdentifier_ = 1;
};

}  // namespace quendrix::platform::gtk
