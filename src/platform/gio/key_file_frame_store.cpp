/*
 * Converts a window frame to and from one key-file group, value by value, so that an unreadable
 * value costs only itself and not the whole frame.
 */
#include "platform/gio/key_file_frame_store.h"

#include <vector>

namespace quendrix::platform::gio {

KeyFileFrameStore::KeyFileFrameStore(std::filesystem::path file, std::shared_ptr<ShellLog> log)
    : store_(std::move(file), std::move(log)) {}

std::optional<StoredFrame> KeyFileFrameStore::load(const std::string& name) {
  const std::optional<KeyFileGroup> group = store_.readGroup(name);
  if (!group) {
    return std::nullopt;
  }
  StoredFrame frame;
  frame.width = group->integer("width");
  frame.height = group->integer("height");
  frame.x = group->integer("x");
  frame.y = group->integer("y");
  frame.maximized = group->boolean("maximized");
  return frame;
}

bool KeyFileFrameStore::save(const std::string& name, const StoredFrame& frame) {
  std::vector<KeyFileEntry> entries;
  // The test is for presence, not for the value: width 800, height 600 and maximized false without
  // a position give three entries, and an x stored earlier disappears with the replaced group.
  for (const auto& [key, value] :
       {std::pair{"width", frame.width}, std::pair{"height", frame.height}, std::pair{"x", frame.x},
        std::pair{"y", frame.y}}) {
    if (value) {
      entries.push_back({key, *value});
    }
  }
  if (frame.maximized) {
    entries.push_back({"maximized", *frame.maximized});
  }
  return store_.writeGroup(name, entries, OtherGroups::kept);
}

}  // namespace quendrix::platform::gio
