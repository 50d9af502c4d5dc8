/*
 * Records each URL it is asked to open, as a bare string in a list and as a journal line, and
 * opens nothing.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/workspace.h"
#include "tests/support/journal.h"

namespace quendrix::testing {

class FakeWorkspace final : public platform::Workspace {
 public:
  explicit FakeWorkspace(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}

  void openURL(const std::string& url) override {
    opened.push_back(url);
    journal_->record("workspace.openURL " + url);
  }

  // In call order, repeats included.
  std::vector<std::string> opened;

 private:
  std::shared_ptr<Journal> journal_;
};

}  // namespace quendrix::testing
