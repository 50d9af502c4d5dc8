#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quendrix::platform {

class Window;

enum class ModalResponse { cancel = 0, ok = 1 };

// What an open panel lets the user choose.
enum class PanelChoice { files, folders };

// An open panel's settings. Unset optionals keep the panel's own.
struct OpenPanelSettings {
  PanelChoice chooses = PanelChoice::files;
  bool allowsMultipleSelection = false;
  std::optional<std::string> prompt;  // the title of the default button
  bool canCreateDirectories = false;
  std::optional<std::string> message;  // the text at the top of the panel
  std::optional<std::filesystem::path> startingFolder;
  bool operator==(const OpenPanelSettings&) const = default;
};

// A save panel's settings: it asks before the chosen name replaces a file.
struct SavePanelSettings {
  std::string suggestedName;  // the name the panel offers
  std::optional<std::filesystem::path> startingFolder;
  bool operator==(const SavePanelSettings&) const = default;
};

// A leave-page question is a confirmation whose buttons say Stay and Leave.
enum class PageDialogKind { alert, confirm, prompt, leavePage };

// A dialog for a page's script, with the application's name as its title.
struct PageDialogSettings {
  PageDialogKind kind = PageDialogKind::alert;
  std::string title;
  std::string messageText;  // plain text, never markup
  std::string defaultText;  // the prompt's text field
  // Offers a choice that ends the dialog and asks for no more from this page.
  bool offersSuppression = false;
  bool operator==(const PageDialogSettings&) const = default;
};

struct PageDialogResponse {
  ModalResponse response = ModalResponse::cancel;
  std::string text;       // the prompt's text field after OK
  bool suppress = false;  // the user chose to see no more dialogs of the page
  bool operator==(const PageDialogResponse&) const = default;
};

class Panels {
 public:
  using OpenPanelCompletion =
      std::function<void(ModalResponse response, std::vector<std::filesystem::path> chosen)>;

  // The path chosen after OK; nothing after cancel.
  using SavePanelCompletion =
      std::function<void(ModalResponse response, std::optional<std::filesystem::path> chosen)>;

  using PageDialogCompletion = std::function<void(const PageDialogResponse& response)>;

  virtual ~Panels() = default;
  // Begins an open panel modal to the window and returns at once; the completion runs later on
  // the main thread, exactly once.
  virtual void beginOpenPanel(Window& window, const OpenPanelSettings& settings,
                              OpenPanelCompletion completion) = 0;
  // Begins a save panel modal to the window and returns at once; the completion runs later on
  // the main thread, exactly once.
  virtual void beginSavePanel(Window& window, const SavePanelSettings& settings,
                              SavePanelCompletion completion) = 0;
  // Begins a page's dialog modal to the window and returns at once; the completion runs later
  // on the main thread, exactly once.
  virtual void beginPageDialog(Window& window, const PageDialogSettings& settings,
                               PageDialogCompletion completion) = 0;
  // Ends every panel and dialog still open as its cancel would; each completion has run when
  // this returns.
  virtual void cancelAll() = 0;
};

}  // namespace quendrix::platform
