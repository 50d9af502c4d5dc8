/*
 * Keeps the zoom as the only group of its file: a save drops whatever else the file held, and a
 * missing or non-integer value loads as nothing.
 */
#include "platform/gio/key_file_zoom_store.h"

namespace quendrix::platform::gio {

namespace {

constexpr const char* group = "Page";
constexpr const char* key = "percent";

}  // namespace

std::optional<std::int64_t> KeyFileZoomStore::load() {
  const std::optional<KeyFileGroup> values = store_.readGroup(group);
  return values ? values->integer(key) : std::nullopt;
}

bool KeyFileZoomStore::save(std::int64_t percent) {
  return store_.writeGroup(group, {{key, percent}}, OtherGroups::dropped);
}

}  // namespace quendrix::platform::gio
