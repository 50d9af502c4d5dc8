#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace quendrix::e2e {

// A system user of the test's own (useradd --system) whose home is `home`, with a group of the
// same name; removed with everything it owns in the password database when destroyed. Only
// root can make one.
class SystemUser {
 public:
  explicit SystemUser(const std::filesystem::path& home);
  ~SystemUser();
  SystemUser(const SystemUser&) = delete;
  SystemUser& operator=(const SystemUser&) = delete;

  // Nothing once the user exists; else what failed.
  const std::optional<std::string>& problem() const { return problem_; }
  const std::string& name() const { return name_; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }

 private:
  std::string name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool created_ = false;
  std::optional<std::string> problem_;
};

}  // namespace quendrix::e2e
