#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appearance.h"
#include "platform/application.h"
#include "platform/frame_store.h"
#include "platform/http.h"
#include "platform/linux/web_processes.h"
#include "platform/linux/web_sandbox.h"
#include "platform/notifications.h"
#include "platform/panels.h"
#include "platform/question.h"
#include "platform/shell_log.h"
#include "platform/storage_places.h"
#include "platform/workspace.h"
#include "platform/zoom_store.h"
#include "runtime/main_queue.h"

namespace quendrix::platform {

// What a desktop offers app mode once this process is the session's instance.
struct DesktopServices {
  std::shared_ptr<Application> application;
  std::shared_ptr<runtime::MainQueue> mainQueue;
  std::shared_ptr<Panels> panels;
  std::shared_ptr<Workspace> workspace;
  std::shared_ptr<HttpSession> http;
  std::shared_ptr<SystemAppearance> systemAppearance;
  std::shared_ptr<FrameStore> frameStore;
  std::shared_ptr<ZoomStore> zoomStore;
  std::shared_ptr<Notifier> notifier;
  std::shared_ptr<Questions> questions;
  bool gpuRenderNode = false;                            // a GPU that web content can render on
  std::optional<std::filesystem::path> downloadsFolder;  // the user's, when the desktop names one
};

// How the attempt to become the session's one instance of the application went.
enum class Registration {
  primary,  // this process is the instance
  remote,   // another process is
  failed,
};

// The desktop platform of app mode: one instance per session, found on the session bus.
class Desktop {
 public:
  virtual ~Desktop() = default;
  // Whether the session names a display to show windows on; it may still refuse.
  virtual bool displayConfigured() = 0;
  // Connects to the display; false when there is none to show windows on.
  virtual bool openDisplay() = 0;
  // Claims the application's name on the session. A launcher never becomes the instance and
  // only hands over to one.
  virtual Registration registerInstance(bool launcher) = 0;
  virtual bool hasSessionBus() = 0;
  // Whether a process other than this one holds the application's name.
  virtual bool instanceRunning() = 0;
  // Children started from now on see no session bus.
  virtual void forgetSessionBus() = 0;
  // Hands the links to the running instance (an activation when there are none) and waits
  // until they have left this process.
  virtual void forward(const std::vector<std::string>& links) = 0;
  // The sandbox the web view starts its content processes in; nothing when it uses none.
  virtual std::optional<WebSandbox> webSandbox() = 0;
  // What the web processes start with; set up before the first of them.
  virtual WebProcessSetup& webProcessSetup() = 0;
  // The toolkit the desktop draws with, and whether a GPU render node is there for it; known
  // before the display is opened.
  virtual Toolkit toolkit() const = 0;
  virtual bool gpuRenderNode() const = 0;
  // Shows the error in a dialog of its own, outside any window, and returns once the user has
  // dismissed it or the session has asked the process to end (SIGTERM, SIGHUP, SIGINT).
  virtual void runErrorAlert(const ErrorAlert& alert) = 0;
  // The instance's services; only once registered as the primary instance. Nothing of the
  // toolkit is set up yet. The stores note what they refuse in the shell's one log.
  // What lasts between runs is kept at `places`.
  virtual DesktopServices services(const std::optional<std::filesystem::path>& resources,
                                   const StoragePlaces& places,
                                   const std::shared_ptr<ShellLog>& log) = 0;
  // Once the display is open: sets up the toolkit and runs the instance's event loop with the
  // delegate until the application ends, the links of this start arriving first. Returns the
  // exit status.
  virtual int run(std::shared_ptr<ApplicationDelegate> delegate,
                  const std::vector<std::string>& links) = 0;
};

// The desktop this build has; nothing for a build without one.
std::unique_ptr<Desktop> makeDesktop();

}  // namespace quendrix::platform
