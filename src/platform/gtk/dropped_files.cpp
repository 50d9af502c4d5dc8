#include "platform/gtk/dropped_files.h"

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::gtk {

namespace {

// What one drop brings into the page at most; files past it are left out of the drop.
constexpr std::uintmax_t maximumDropBytes = 64 * 1024 * 1024;

// The page's end, in the page's own world before its scripts, so that its listeners see the
// files: each drag, drop and leave event of a drag that carries files lists "Files" among its
// types, and the drop's transfer holds them. Everything the shell sends is base64 text.
constexpr const char* receiverScript = R"((() => {
  let carries = false;
  let files = null;
  const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const words = (text) => new TextDecoder().decode(bytes(text));
  Object.defineProperty(window, Symbol.for('quendrix.drop'), {value: (message) => {
    carries = message.carries;
    files = message.files && message.files.map((file) => new File(
        [bytes(file.data)], words(file.name), {type: words(file.type), lastModified: file.modified}));
  }});
  const define = (target, name, value) =>
      Object.defineProperty(target, name, {value, configurable: true, enumerable: true});
  const patch = (event) => {
    const transfer = event.dataTransfer;
    if (!carries || !transfer) return;
    define(transfer, 'types', Object.freeze(['Files', ...Array.from(transfer.types).filter(
        (type) => type !== 'Files' && type !== 'text/uri-list')]));
    if (event.type !== 'drop' || !files) return;
    const carrier = new DataTransfer();
    for (const file of files) carrier.items.add(file);
    define(transfer, 'files', carrier.files);
    define(transfer, 'items', carrier.items);
    carries = false;
    files = null;
  };
  for (const type of ['dragenter', 'dragover', 'dragleave', 'drop']) {
    addEventListener(type, patch, true);
  }
})();
)";

std::string base64(std::string_view data) {
  glib::GUniquePtr<gchar> encoded(
      g_base64_encode(reinterpret_cast<const guchar*>(data.data()), data.size()));
  return encoded.get();
}

// A MIME type from the name and the first bytes, or none, as the page's File has it.
std::string mimeType(const std::filesystem::path& path, std::string_view head) {
  gboolean uncertain = FALSE;
  glib::GUniquePtr<gchar> guess(g_content_type_guess(
      path.c_str(), reinterpret_cast<const guchar*>(head.data()), head.size(), &uncertain));
  glib::GUniquePtr<gchar> type(guess ? g_content_type_get_mime_type(guess.get()) : nullptr);
  if (!type || (uncertain && std::string_view(type.get()) == "application/octet-stream")) {
    return "";
  }
  return type.get();
}

// One file of the drop as the page's script takes it; nothing for what cannot be read or no
// longer fits the drop.
std::optional<std::string> fileEntry(const std::filesystem::path& path, std::uintmax_t& budget) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uintmax_t>(status.st_size) > budget) {
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string contents(static_cast<std::size_t>(status.st_size), '\0');
  in.read(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!in || in.peek() != std::char_traits<char>::eof()) {
    return std::nullopt;  // unreadable, or it changed under the drop
  }
  budget -= contents.size();
  const long long modified =
      static_cast<long long>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
  glib::GUniquePtr<gchar> name(g_filename_display_basename(path.c_str()));
  return "{\"name\":\"" + base64(name.get()) + "\",\"type\":\"" +
         base64(mimeType(path, std::string_view(contents).substr(0, 4096))) +
         "\",\"modified\":" + std::to_string(modified) + ",\"data\":\"" + base64(contents) + "\"}";
}

void tellPage(WebKitWebView* view, bool carries, const std::string& files) {
  const std::string script = std::string(
                                 "window[Symbol.for('quendrix.drop')] && window[Symbol.for("
                                 "'quendrix.drop')]({carries: ") +
                             (carries ? "true" : "false") + ", files: " + files + "});";
  // In the page's world, without waiting: the view sends its drag event after this.
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

void addDropReceiver(WebKitUserContentManager* content) {
  WebKitUserScript* script =
      webkit_user_script_new(receiverScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

void tellPageOfDrag(WebKitWebView* view, bool carriesFiles) {
  tellPage(view, carriesFiles, "null");
}

void tellPageOfDrop(WebKitWebView* view, const std::vector<std::filesystem::path>& files) {
  std::uintmax_t budget = maximumDropBytes;
  std::string entries = "[";
  for (const auto& path : files) {
    if (auto entry = fileEntry(path, budget)) {
      entries += (entries.size() > 1 ? "," : "") + *entry;
    }
  }
  entries += "]";
  tellPage(view, true, entries);
}

}  // namespace quendrix::platform::gtk
