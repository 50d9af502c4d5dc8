/*
 * Turns a suggested name into save panel settings, and the chosen target into a pair of files that
 * ends in one of two ways. prepareDownload creates the temporary file; once it has returned a
 * pair, the caller finishes with completeDownload or abandonDownload. No state is kept between the
 * calls: the pair carries everything.
 */
#include "webhost/downloads.h"

#include <system_error>

#include "runtime/unique_file.h"
#include "text/utf8.h"

namespace quendrix::webhost {

namespace {

constexpr std::string_view fallbackName = "download";
constexpr std::string_view temporaryMark = ".download-";
// What one name can hold on the file systems the download folder lives on, in bytes.
constexpr std::size_t nameLimit = 255;
// The random part that runtime::createUniqueFile appends.
constexpr std::size_t randomPart = 6;

}  // namespace

std::string downloadFileName(std::string_view suggested) {
  // "a/../b.txt" becomes "b.txt", and "folder/" leaves nothing, which ends as the fallback name.
  if (const auto slash = suggested.find_last_of('/'); slash != std::string_view::npos) {
    suggested.remove_prefix(slash + 1);
  }
  if (!text::isValidUtf8(suggested)) {
    return std::string(fallbackName);
  }
  std::string name;
  for (const char character : suggested) {
    const auto byte = static_cast<unsigned char>(character);
    // Bytes of multi-byte characters are 0x80 or more, so replacing one byte by another here keeps
    // the text valid for the cut below.
    name += byte < 0x20 || byte == 0x7F ? '_' : character;
  }
  name = std::string(text::cutUtf8(name, nameLimit));
  if (name.empty() || name == "." || name == "..") {
    return std::string(fallbackName);
  }
  return name;
}

platform::SavePanelSettings downloadPanelSettings(
    std::string_view suggested, const std::optional<std::filesystem::path>& downloadsFolder,
    const std::filesystem::path& homeFolder) {
  platform::SavePanelSettings settings;
  settings.suggestedName = downloadFileName(suggested);
  std::error_code error;
  // With the error code, a folder that cannot be examined counts as none instead of throwing.
  if (downloadsFolder && std::filesystem::is_directory(*downloadsFolder, error)) {
    settings.startingFolder = *downloadsFolder;
  } else if (!homeFolder.empty()) {
    settings.startingFolder = homeFolder;
  }
  return settings;
}

std::string temporaryPrefix(const std::filesystem::path& target) {
  // 255 - 1 for the dot - 10 for the mark - 6 for the random part leaves 238 bytes of the target's
  // name.
  const std::size_t room = nameLimit - 1 - temporaryMark.size() - randomPart;
  return "." + std::string(text::cutUtf8(target.filename().string(), room)) +
         std::string(temporaryMark);
}

std::optional<DownloadFiles> prepareDownload(const std::filesystem::path& target) {
  if (!target.is_absolute() || target.filename().empty()) {
    return std::nullopt;
  }
  auto temporary = runtime::createUniqueFile(target.parent_path(), temporaryPrefix(target));
  if (!temporary) {
    return std::nullopt;
  }
  return DownloadFiles{target, std::move(*temporary)};
}

bool completeDownload(const DownloadFiles& files) {
  std::error_code error;
  // Both paths share a folder, so the rename normally stays within one file system and needs no
  // copy.
  std::filesystem::rename(files.temporary, files.target, error);
  if (error) {
    abandonDownload(files);
    return false;
  }
  return true;
}

void abandonDownload(const DownloadFiles& files) {
  std::error_code error;
  std::filesystem::remove(files.temporary, error);
}

}  // namespace quendrix::webhost
