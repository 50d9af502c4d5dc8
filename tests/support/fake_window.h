#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/window.h"
#include "tests/support/journal.h"

namespace quendrix::testing {

// A window that only records what is done to it.
class FakeWindow final : public platform::Window {
 public:
  FakeWindow(std::shared_ptr<Journal> journal, platform::WindowDescription description)
      : description(std::move(description)), journal_(std::move(journal)) {}

  void setAppearance(platform::Appearance value) override;
  void setBackgroundColor(const platform::Color& color) override;
  void setContentView(platform::WebView& view) override;
  void center() override;
  void setFrameAutosaveName(const std::string& name) override;
  void makeKeyAndOrderFront() override;
  void miniaturize() override;
  void performClose() override;

  const platform::WindowDescription description;
  std::optional<platform::Appearance> appearance;
  std::optional<platform::Color> backgroundColor;
  platform::WebView* contentView = nullptr;
  std::optional<std::string> frameAutosaveName;
  int timesMadeKey = 0;
  int miniaturizations = 0;
  int closes = 0;

 private:
  std::shared_ptr<Journal> journal_;
};

std::string describe(platform::Appearance appearance);
std::string describe(const platform::Color& color);

}  // namespace quendrix::testing
