/*
 * Turns an element's id into the number of Tab presses that reach it. order() lists the ids for
 * the current view, focus() presses the difference between the target's index and the remembered
 * one, and show() changes view_, which changes the list that the next call sees. The page is never
 * asked where its focus is, so loaded() has to follow each page load.
 */
#include "tests/e2e/app/demo_page.h"

#include <algorithm>
#include <map>

namespace quendrix::e2e {

namespace {

const std::vector<std::string> views = {"overview", "alerts", "platforms", "providers", "projects"};

// What each view holds that takes the focus, in document order, while signed out.
const std::map<std::string, std::vector<std::string>> viewElements = {
    {"overview", {}},
    {"alerts", {"show-alert"}},
    {"platforms", {"outside-link", "outside-open"}},
    {"providers",
     {"signin-open", "secret-account", "secret-value", "secret-store", "secret-read",
      "secret-delete"}},
    {"projects", {"pick-folder", "pick-project-folder", "file-input"}},
};

}  // namespace

std::vector<std::string> DemoPage::order() const {
  std::vector<std::string> order;
  for (const std::string& view : views) {
    order.push_back("nav-" + view);
  }
  for (const char* theme : {"theme-light", "theme-dark", "theme-auto"}) {
    order.push_back(theme);
  }
  const auto& elements = viewElements.at(view_);
  order.insert(order.end(), elements.begin(), elements.end());
  return order;
}

void DemoPage::loaded() {
  view_ = "overview";
  focused_.reset();
}

bool DemoPage::focus(const std::string& id) {
  const auto all = order();
  const auto target = std::find(all.begin(), all.end(), id);
  // An id that the current view does not hold fails here, before any key is pressed.
  if (target == all.end() || !keyboard_.focus(window_)) {
    return false;
  }
  const auto index = static_cast<std::size_t>(target - all.begin());
  bool pressed = true;
  // In the alerts view show-alert has index 8: nine Tabs from nothing, seven from nav-alerts at
  // index 1. A target that already has the focus needs no key.
  if (!focused_) {
    // From nothing, the first Tab reaches the first element.
    pressed = keyboard_.press("Tab", static_cast<int>(index) + 1);
  } else if (index > *focused_) {
    pressed = keyboard_.press("Tab", static_cast<int>(index - *focused_));
  } else if (index < *focused_) {
    pressed = keyboard_.press("shift+Tab", static_cast<int>(*focused_ - index));
  }
  focused_ = index;
  return pressed;
}

bool DemoPage::activate(const std::string& id) {
  return focus(id) && keyboard_.press("Return");
}

bool DemoPage::show(const std::string& view) {
  if (!viewElements.contains(view) || !activate("nav-" + view)) {
    return false;
  }
  // focused_ stays right across the change, since the tabs come first in every view's order.
  view_ = view;
  return true;
}

}  // namespace quendrix::e2e
