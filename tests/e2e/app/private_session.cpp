/*
 * Brings up an isolated desktop session for a test and takes it down again. Construction makes the
 * folders, builds the environment, then starts the display server, the bus and the keyring in that
 * order; the first two add to environment_ what later programs need to reach them. A step that
 * fails leaves its reason in problem_, so a caller checks that before using the session. Teardown
 * goes the other way and finds processes it holds no handle for by the marker they inherited in
 * their environment.
 */
#include "tests/e2e/app/private_session.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "tests/support/process_table.h"
#include "tests/support/virtual_display.h"

namespace quendrix::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::findProgram;
using testing::processGone;
using testing::runTool;
using testing::ToolRun;

namespace {

constexpr const char* markerName = "QUENDRIX_E2E_SESSION";

// Scans /proc/<pid>/environ, whose entries end in NUL rather than a newline. Whole entries are
// compared, so the marker /tmp/a does not match a session marked /tmp/ab. A process that has gone
// or whose file cannot be read yields no entries and is passed over.
std::vector<pid_t> markedProcesses(const std::string& marker) {
  const std::string wanted = std::string(markerName) + "=" + marker;
  std::vector<pid_t> found;
  for (const pid_t pid : testing::allProcesses()) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    for (std::string variable; std::getline(in, variable, '\0');) {
      if (variable == wanted) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

// Four draws of eight hex digits each give 32 characters. The 9 passed to snprintf counts the
// terminating NUL, which the next draw overwrites; the last one lands in text[32], hence the 33
// bytes.
std::string randomPassword() {
  std::random_device device;
  char text[33];
  for (int index = 0; index < 32; index += 8) {
    std::snprintf(text + index, 9, "%08x", device());
  }
  return std::string(text, 32);
}

}  // namespace

PrivateSession::PrivateSession(const fs::path& folder, const Environment& base,
                               DisplayServer server, const SystemUser* user)
    : marker_(folder.string()),
      home_(folder / "home"),
      config_(folder / "config"),
      data_(folder / "data"),
      cache_(folder / "cache"),
      state_(folder / "state"),
      runtime_(folder / "runtime"),
      environment_(base),
      server_(server),
      user_(user) {
  std::error_code error;
  for (const fs::path& path : {home_, config_, data_, cache_, state_, runtime_}) {
    fs::create_directories(path, error);
    // Ownership changes only when a user is given; the bus and the keyring run as that user and
    // could not write to these folders otherwise.
    if (user_ && ::chown(path.c_str(), user_->uid(), user_->gid()) != 0) {
      problem_ = "could not give " + path.string() + " to " + user_->name();
    }
  }
  // The XDG specification wants the runtime folder open to its owner alone.
  fs::permissions(runtime_, fs::perms::owner_all, error);

  // As the session script does: its own folders, no accessibility bus, settings in memory, and
  // nothing of an outer session.
  for (const char* name :
       {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL",
        "SSH_AUTH_SOCK", "SESSION_MANAGER", "XAUTHORITY"}) {
    // Erased before anything starts: a value left over from the base environment would lead
    // programs to the outer session. The display and bus variables come back with this session's
    // values as each server answers.
    environment_.erase(name);
  }
  environment_[markerName] = marker_;
  environment_["HOME"] = home_.string();
  environment_["XDG_CONFIG_HOME"] = config_.string();
  environment_["XDG_DATA_HOME"] = data_.string();
  environment_["XDG_CACHE_HOME"] = cache_.string();
  environment_["XDG_STATE_HOME"] = state_.string();
  environment_["XDG_RUNTIME_DIR"] = runtime_.string();
  environment_["NO_AT_BRIDGE"] = "1";
  environment_["GSETTINGS_BACKEND"] = "memory";
  if (problem_) {
    return;
  }
  // The general text only fills in where start() gave no reason of its own.
  if (!start() && !problem_) {
    problem_ = "the session did not start";
  }
}

PrivateSession::~PrivateSession() {
  // Newest first: the keyring leaves before its bus, the display server last.
  keyring_.reset();
  bus_.reset();
  std::vector<pid_t> strays = markedProcesses(marker_);
  if (displayServer_ && displayServer_->pid()) {
    // The display server inherited the marker too. It is left out here so that the strays can
    // still close their windows in order while it runs.
    std::erase(strays, *displayServer_->pid());
  }
  for (const pid_t pid : strays) {
    ::kill(pid, SIGTERM);
  }
  // At most 30 waits of 100 ms, so 3 s for a clean exit; with no strays all_of is true at once and
  // nothing is waited for.
  for (int tries = 0; tries < 30 && !std::all_of(strays.begin(), strays.end(), processGone);
       ++tries) {
    std::this_thread::sleep_for(100ms);
  }
  for (const pid_t pid : strays) {
    ::kill(pid, SIGKILL);
  }
  displayServer_.reset();
  // Looks through /proc afresh, as a process started after the first scan is not among the strays.
  killMarked(marker_);
}

void PrivateSession::killMarked(const std::string& marker) {
  for (const pid_t pid : markedProcesses(marker)) {
    ::kill(pid, SIGKILL);
  }
}

std::vector<std::string> PrivateSession::asUser(std::vector<std::string> command) const {
  if (!user_) {
    return command;
  }
  // For uid and gid 1001, {"/bin/x", "-a"} becomes setpriv --reuid=1001 --regid=1001 --init-groups
  // -- /bin/x -a. The "--" keeps setpriv from taking the command's own options, and --init-groups
  // replaces the caller's supplementary groups with the user's.
  std::vector<std::string> line{"/usr/bin/setpriv", "--reuid=" + std::to_string(user_->uid()),
                                "--regid=" + std::to_string(user_->gid()), "--init-groups", "--"};
  line.insert(line.end(), command.begin(), command.end());
  return line;
}

// Passes environment_ as it stands at the call, so whatever the program must inherit has to be set
// before.
std::unique_ptr<ChildProcess> PrivateSession::startAsUser(const fs::path& program,
                                                          const std::vector<std::string>& arguments,
                                                          const std::string& input) {
  std::vector<std::string> line{program.string()};
  line.insert(line.end(), arguments.begin(), arguments.end());
  line = asUser(std::move(line));
  return std::make_unique<ChildProcess>(line.front(),
                                        std::vector<std::string>(line.begin() + 1, line.end()),
                                        environment_, testing::ChildOptions{.input = input});
}

bool PrivateSession::start() {
  const auto daemon = findProgram("dbus-daemon", environment_);
  const auto keyring = findProgram("gnome-keyring-daemon", environment_);
  // Both are looked up before anything is launched, so a missing one fails without waiting for a
  // display server.
  if (!daemon || !keyring) {
    problem_ = "dbus-daemon and gnome-keyring-daemon are needed (tools/install-deps)";
    return false;
  }
  if (!(server_ == DisplayServer::x11 ? startXServer() : startCompositor())) {
    return false;
  }

  // The bus runs with the session's environment, so that what it activates stays inside.
  bus_ = startAsUser(*daemon,
                     {"--session", "--nofork", "--nopidfile",
                      "--address=unix:path=" + (runtime_ / "bus").string(), "--print-address=1"});
  const auto address = bus_->nextLine(20s);
  if (!address || address->empty()) {
    problem_ = "dbus-daemon gave no address: " + bus_->errors();
    return false;
  }
  // Must come before the keyring starts: the daemon and the dbus-send calls that wait for it find
  // the bus through this variable.
  environment_["DBUS_SESSION_BUS_ADDRESS"] = *address;

  // With the password on its standard input the daemon makes the login keyring and unlocks
  // it without a prompt.
  keyring_ =
      startAsUser(*keyring, {"--foreground", "--unlock", "--components=secrets"}, randomPassword());
  if (!waitForSecretService()) {
    problem_ = "gnome-keyring-daemon did not take org.freedesktop.secrets: " + keyring_->errors();
    return false;
  }
  return true;
}

bool PrivateSession::startCompositor() {
  const auto weston = findProgram("weston", environment_);
  if (!weston) {
    problem_ = "weston is needed (tools/install-deps)";
    return false;
  }
  // No panel, so that the whole output is the work area, and a plain background to tell the
  // window from. --debug lets the screenshooter in.
  const fs::path config = runtime_.parent_path() / "weston.ini";
  // The file lies beside the runtime folder, in the session's own folder. An idle time of 0 keeps
  // weston from blanking the output during a long test.
  std::ofstream(config) << "[core]\nidle-time=0\n[shell]\npanel-position=none\n"
                           "background-color=0xff203040\n";
  // A fixed name does not clash between sessions, as the socket is made in each one's own runtime
  // folder.
  display_ = "quendrix-wayland";
  displayServer_ = std::make_unique<ChildProcess>(
      *weston,
      std::vector<std::string>{"--backend=headless-backend.so", "--use-pixman", "--debug",
                               "--socket=" + display_, "--width=1280", "--height=1024",
                               "--config=" + config.string()},
      environment_);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!fs::exists(runtime_ / display_)) {
    // A weston that has died ends the wait at once instead of after the full 20 s.
    if (!displayServer_->running() || std::chrono::steady_clock::now() >= deadline) {
      problem_ = "weston did not open its socket: " + displayServer_->errors();
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  environment_["WAYLAND_DISPLAY"] = display_;
  environment_["GDK_BACKEND"] = "wayland";
  return true;
}

// Old screenshots are removed first, so that the file found afterwards is the new one whatever the
// rest of its name. The folder reaches the shell as $0 rather than inside the script, so spaces or
// quotes in it do no harm.
std::optional<fs::path> PrivateSession::screenshot(const fs::path& folder) const {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().filename().string().starts_with("wayland-screenshot-")) {
      fs::remove(entry.path(), error);
    }
  }
  // It writes into the folder it runs in.
  const ToolRun shot = runTool("sh", {"-c", "cd \"$0\" && exec weston-screenshooter", folder},
                               environment_, {}, 10s);
  if (shot.exitStatus != 0) {
    return std::nullopt;
  }
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().filename().string().starts_with("wayland-screenshot-")) {
      return entry.path();
    }
  }
  return std::nullopt;
}

bool PrivateSession::startXServer() {
  const auto xvfb = findProgram("Xvfb", environment_);
  if (!xvfb) {
    problem_ = "Xvfb is needed (tools/install-deps)";
    return false;
  }
  // The server picks a free display and names it on its standard output.
  displayServer_ =
      std::make_unique<ChildProcess>(*xvfb, testing::virtualDisplayArguments(), environment_);
  const auto number = displayServer_->nextLine(20s);
  if (!number || number->empty()) {
    problem_ = "Xvfb named no display: " + displayServer_->errors();
    return false;
  }
  // A printed 99 becomes ":99", the form X clients expect in DISPLAY.
  display_ = ":" + *number;
  environment_["DISPLAY"] = display_;
  return true;
}

// A running daemon may not have claimed its name yet, so the bus itself is asked, about every 50
// ms, whether org.freedesktop.secrets has an owner. A query may take up to 5 s, so the last one
// can run past the 20 s deadline.
bool PrivateSession::waitForSecretService() {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    // The bus takes only its own user's connections.
    const std::vector<std::string> line =
        asUser({"dbus-send", "--session", "--dest=org.freedesktop.DBus", "--print-reply=literal",
                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                "string:org.freedesktop.secrets"});
    const ToolRun reply = runTool(
        line.front(), std::vector<std::string>(line.begin() + 1, line.end()), environment_, {}, 5s);
    if (reply.output.find("true") != std::string::npos) {
      return true;
    }
    // Checked after the query, so a keyring that has ended stops the wait early and its error
    // output goes into problem_.
    if (!keyring_->running()) {
      return false;
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

}  // namespace quendrix::e2e
