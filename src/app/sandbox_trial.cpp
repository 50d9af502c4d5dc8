/*
 * Remembers a passed sandbox trial so that a later check can skip it. checkSandbox() builds a key
 * from the boot, the programs' files, the namespace switches and this process's confinement. When
 * the record holds the same key, it reports no failure without a probe. Otherwise it probes, then
 * keeps the key on success or removes the record on failure. A change in any part of the key thus
 * leads to a new trial.
 */
#include "app/sandbox_trial.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/sandbox_probe.h"
#include "runtime/unique_file.h"

namespace quendrix::app {

namespace fs = std::filesystem;

namespace {

// Long enough for any key; a longer record is not one of ours.
constexpr std::size_t longestRecord = 4096;

// The dash keeps a missing switch apart from one that reads 0, so the two give different keys.
std::string setting(const std::optional<long>& value) {
  return value ? std::to_string(*value) : "-";
}

std::optional<ProgramIdentity> identity(const fs::path& path) {
  struct stat status {};
  // stat() follows links, so the size and time are those of the file a link leads to.
  if (::stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  // The time is in nanoseconds: 2 s and 5 ns give 2000000005.
  return ProgramIdentity{
      path, static_cast<std::uintmax_t>(status.st_size),
      static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000LL + status.st_mtim.tv_nsec};
}

std::optional<std::string> firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line) || line.empty()) {
    return std::nullopt;
  }
  return line;
}

// The seccomp mode from the status file and the security label, "-" for each that is missing.
std::string confinement(const fs::path& self) {
  std::string seccomp = "-";
  std::ifstream status(self / "status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Seccomp:")) {
      // 8 is the length of "Seccomp:", so the search starts right behind the colon and skips the
      // blanks before the value.
      const std::size_t value = line.find_first_not_of(" \t", 8);
      seccomp = value == std::string::npos ? "-" : line.substr(value);
      break;
    }
  }
  std::string label = firstLine(self / "attr" / "current").value_or("-");
  return seccomp + " " + label;
}

bool recorded(const fs::path& record, const std::string& key) {
  std::ifstream in(record, std::ios::binary);
  // One byte more than longestRecord, so a longer file fills all 4097 bytes and cannot equal a key
  // of 4096 or fewer.
  std::string text(longestRecord + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // gcount() holds even after a short read. A missing file gives 0 and so an empty text, which
  // matches no key, since each begins with "boot ".
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text == key;
}

// Written beside the record and renamed over it, so that a reader sees a whole key or none.
void keep(const fs::path& record, const std::string& key) {
  const fs::path folder = record.parent_path();
  std::error_code error;
  // Makes only the parents; the folder itself comes from mkdir(), so that it is open to this user
  // alone from the start.
  fs::create_directories(folder.parent_path(), error);
  ::mkdir(folder.c_str(), 0700);
  // In the record's own folder, so that the rename stays within one file system.
  const std::optional<fs::path> written = runtime::createUniqueFile(folder, ".sandbox-trial-");
  if (!written) {
    return;
  }
  {
    std::ofstream out(*written, std::ios::binary | std::ios::trunc);
    out << key;
    // Brings out a write error while the new file can still be dropped and the old record is
    // untouched.
    out.flush();
    if (!out) {
      ::unlink(written->c_str());
      return;
    }
  }
  if (std::rename(written->c_str(), record.c_str()) != 0) {
    ::unlink(written->c_str());
  }
}

}  // namespace

std::string sandboxTrialKey(const std::string& bootId, const std::vector<ProgramIdentity>& programs,
                            const UserNamespaceSettings& settings, const std::string& confinement) {
  std::ostringstream key;
  key << "boot " << bootId << "\n";
  for (const ProgramIdentity& program : programs) {
    // The path comes after the two numbers, so blanks in it do not blur them.
    key << "program " << program.size << " " << program.modified << " " << program.path.string()
        << "\n";
  }
  key << "userns " << setting(settings.unprivilegedClone) << " "
      << setting(settings.maxUserNamespaces) << " " << setting(settings.appArmorRestriction)
      << "\n";
  key << "confinement " << confinement << "\n";
  return key.str();
}

fs::path sandboxTrialRecord(const fs::path& runtimeFolder) {
  return runtimeFolder / "quendrix" / "sandbox-trial";
}

std::optional<std::string> currentSandboxTrialKey(const platform::WebSandbox& sandbox,
                                                  const fs::path& bootIdFile,
                                                  const fs::path& sysctls, const fs::path& self) {
  // Without a boot id there is no key, so checkSandbox() probes and keeps nothing.
  const std::optional<std::string> bootId = firstLine(bootIdFile);
  if (!bootId) {
    return std::nullopt;
  }
  std::vector<ProgramIdentity> programs;
  // A sandbox without a relay puts a null pointer here, which the loop skips.
  for (const platform::SandboxProgram* program :
       {&sandbox.launcher, sandbox.busRelay ? &*sandbox.busRelay : nullptr}) {
    if (!program) {
      continue;
    }
    // A program that cannot be examined also means no key, which leaves the verdict to the probe.
    const std::optional<ProgramIdentity> found = identity(program->path);
    if (!found) {
      return std::nullopt;
    }
    programs.push_back(*found);
  }
  return sandboxTrialKey(*bootId, programs, readUserNamespaceSettings(sysctls), confinement(self));
}

std::optional<SandboxFailure> checkSandbox(const platform::WebSandbox& sandbox,
                                           const std::optional<fs::path>& record) {
  // Read before the trial, so that what is kept is what the trial met.
  const std::optional<std::string> key = record ? currentSandboxTrialKey(sandbox) : std::nullopt;
  if (key && recorded(*record, *key)) {
    return std::nullopt;
  }
  // Can take as long as the probe's limit, 5 s by default; a matching record saves that wait.
  std::optional<SandboxFailure> failure = sandboxFailure(sandbox, probeSandbox(sandbox));
  if (record) {
    // The record goes after a failure, or a later check whose key matches it would skip the trial.
    // Without a key, a success leaves the record as it is.
    if (failure) {
      ::unlink(record->c_str());
    } else if (key) {
      keep(*record, *key);
    }
  }
  return failure;
}

}  // namespace quendrix::app
