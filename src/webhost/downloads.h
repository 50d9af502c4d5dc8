#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/panels.h"

namespace quendrix::webhost {

// The name a download is offered under: the last part of what the response suggests, so that
// a server can name a file but never a folder, with control characters replaced and cut to
// what a file name can hold. "download" when nothing usable is left.
std::string downloadFileName(std::string_view suggested);

// Every download asks where it goes: the save panel offers the cleaned name in the user's
// download folder, or the home folder when there is none. The panel asks before the chosen
// name replaces a file.
platform::SavePanelSettings downloadPanelSettings(
    std::string_view suggested, const std::optional<std::filesystem::path>& downloadsFolder,
    const std::filesystem::path& homeFolder);

// What a temporary file for the target is called, before its random part: hidden, beside the
// target, named after it.
std::string temporaryPrefix(const std::filesystem::path& target);

// One download's files: the data goes into `temporary` beside `target`, which is not touched
// until the data is all there.
struct DownloadFiles {
  std::filesystem::path target;
  std::filesystem::path temporary;
};

// Makes the temporary file beside the chosen target; nothing when its folder cannot take one,
// and then nothing is written at all.
std::optional<DownloadFiles> prepareDownload(const std::filesystem::path& target);

// The data is all there: the temporary file takes the target's place in one step (the panel
// asked before a file was replaced). False when it could not; the temporary file is gone
// either way.
bool completeDownload(const DownloadFiles& files);

// Failed, stopped or interrupted: the temporary file goes and the target stays as it was.
void abandonDownload(const DownloadFiles& files);

}  // namespace quendrix::webhost
