// The key files of the state folder as anything may find them: whatever stands at their place
// (a FIFO, a folder, a link to either or to a device, a huge file), loading and saving end at
// once, nothing is read from it, a refusal is logged once and a save puts a good file there.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/gio/key_file_frame_store.h"
#include "platform/gio/key_file_zoom_store.h"
#include "tests/support/fake_shell_log.h"

namespace quendrix::platform::gio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs `step` and waits for it a short while. One that blocks (on a FIFO, on a device that
// never ends) fails the test; the FIFO is then opened and closed to let it go, and a step that
// still does not end ends the test program rather than hang it.
template <typename Step>
auto bounded(const std::string& what, const fs::path& fifo, Step step) {
  auto job = std::async(std::launch::async, std::move(step));
  if (job.wait_for(3s) != std::future_status::ready) {
    ADD_FAILURE() << what << " waited on what stands at the file's place";
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) {
      ::close(writer);
    }
    if (job.wait_for(3s) != std::future_status::ready) {
      std::fprintf(stderr, "%s never ended\n", what.c_str());
      std::_Exit(1);
    }
  }
  return job.get();
}

// One store over one file: load, save something, and what a load then gives.
struct Store {
  const char* name;
  std::function<std::shared_ptr<void>(const fs::path&, std::shared_ptr<ShellLog>)> make;
  std::function<bool(void*)> load;  // whether anything was loaded
  std::function<bool(void*)> save;
  std::function<bool(void*)> loadsTheSaved;
};

Store frameStore() {
  return {"window-frames.ini",
          [](const fs::path& file, std::shared_ptr<ShellLog> log) {
            return std::make_shared<KeyFileFrameStore>(file, log);
          },
          [](void* store) {
            return static_cast<KeyFileFrameStore*>(store)->load("QuendrixMain").has_value();
          },
          [](void* store) {
            return static_cast<KeyFileFrameStore*>(store)->save("QuendrixMain",
                                                                StoredFrame{900, 600, {}, {}, {}});
          },
          [](void* store) {
            return static_cast<KeyFileFrameStore*>(store)->load("QuendrixMain") ==
                   StoredFrame{900, 600, {}, {}, {}};
          }};
}

Store zoomStore() {
  return {"zoom.ini",
          [](const fs::path& file, std::shared_ptr<ShellLog> log) {
            return std::make_shared<KeyFileZoomStore>(file, log);
          },
          [](void* store) { return static_cast<KeyFileZoomStore*>(store)->load().has_value(); },
          [](void* store) { return static_cast<KeyFileZoomStore*>(store)->save(125); },
          [](void* store) { return static_cast<KeyFileZoomStore*>(store)->load() == 125; }};
}

// A file a store would take whole, made large.
std::string huge(const std::string& storeName) {
  std::string text =
      storeName == "zoom.ini" ? "[Page]\npercent=150\n" : "[QuendrixMain]\nwidth=800\nheight=500\n";
  text += "# " + std::string(1 << 20, 'x') + "\n";
  return text;
}

struct Place {
  const char* name;
  // Makes it at `file`; `fifo` is a free path beside it for a FIFO.
  std::function<void(const fs::path& file, const fs::path& fifo, const std::string& store)> make;
  bool saveable;  // a save puts a regular file there
  bool save;      // the case saves at all (a link to a device is not saved over in a test)
};

TEST(StateFiles, NothingAtTheirPlaceHoldsTheStoresAndARefusalIsLoggedOnce) {
  const fs::path folder =
      fs::temp_directory_path() / ("quendrix-state-files-test-" + std::to_string(::getpid()));
  const Place places[] = {
      {"a FIFO",
       [](const fs::path& file, const fs::path&, const std::string&) {
         ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
       },
       true, true},
      {"a link to a FIFO",
       [](const fs::path& file, const fs::path& fifo, const std::string&) {
         ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         fs::create_symlink(fifo, file);
       },
       true, true},
      {"a folder",
       [](const fs::path& file, const fs::path&, const std::string&) {
         fs::create_directory(file);
       },
       false, true},
      {"a link to /dev/zero",
       [](const fs::path& file, const fs::path&, const std::string&) {
         fs::create_symlink("/dev/zero", file);
       },
       true, false},
      {"a huge file",
       [](const fs::path& file, const fs::path&, const std::string& store) {
         std::ofstream(file) << huge(store);
       },
       true, true},
  };
  for (const Store& store : {frameStore(), zoomStore()}) {
    for (const Place& place : places) {
      SCOPED_TRACE(std::string(store.name) + " as " + place.name);
      fs::remove_all(folder);
      fs::create_directories(folder);
      const fs::path file = folder / store.name;
      const fs::path fifo = folder / "elsewhere";
      place.make(file, fifo, store.name);
      const auto log = std::make_shared<testing::FakeShellLog>();
      const std::shared_ptr<void> made = store.make(file, log);
      const fs::path held = fs::exists(fifo) ? fifo : file;
      EXPECT_FALSE(bounded("a load", held, [&] { return store.load(made.get()); }));
      EXPECT_FALSE(bounded("a second load", held, [&] { return store.load(made.get()); }));
      ASSERT_EQ(log->lines().size(), 1u);
      EXPECT_TRUE(log->lines()[0].starts_with("shell: the state file " + file.string()))
          << log->lines()[0];
      if (!place.save) {
        continue;
      }
      const bool saved = bounded("a save", held, [&] { return store.save(made.get()); });
      EXPECT_EQ(saved, place.saveable);
      if (place.saveable) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_TRUE(bounded("a load after the save", held,
                            [&] { return store.loadsTheSaved(made.get()); }));
      }
    }
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace quendrix::platform::gio
