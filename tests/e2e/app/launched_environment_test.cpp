// What the shell sets for itself and its web processes stays with them: a program it launches
// gets the user's environment as the shell was started with it.

#include <fstream>
#include <map>
#include <sstream>

#include "tests/e2e/app/demo_app_test.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The variables the shell may set for itself and its web processes, on either toolkit.
const std::vector<std::string> shellOwn{"GDK_GL", "GSK_RENDERER", "GDK_DEBUG",
                                        "WEBKIT_DISABLE_DMABUF_RENDERER", "FONTCONFIG_FILE"};

// What leaves GL out on the build's toolkit.
const std::map<std::string, std::string> withoutGl =
    std::string_view(QUENDRIX_E2E_TOOLKIT) == "gtk4"
        ? std::map<std::string, std::string>{{"GSK_RENDERER", "cairo"}, {"GDK_DEBUG", "gl-disable"}}
        : std::map<std::string, std::string>{{"GDK_GL", "disable"}};

std::map<std::string, std::string> parse(const std::string& text, char separator) {
  std::map<std::string, std::string> variables;
  std::istringstream in(text);
  for (std::string entry; std::getline(in, entry, separator);) {
    const auto equals = entry.find('=');
    if (equals != std::string::npos) {
      variables.emplace(entry.substr(0, equals), entry.substr(equals + 1));
    }
  }
  return variables;
}

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The environments of the web processes that run in this session.
std::vector<std::map<std::string, std::string>> webProcessEnvironments(const std::string& runtime) {
  std::vector<std::map<std::string, std::string>> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    if (read(entry.path() / "comm") != "WebKitWebProces\n") {
      continue;
    }
    auto variables = parse(read(entry.path() / "environ"), '\0');
    if (variables["XDG_RUNTIME_DIR"] == runtime) {
      found.push_back(std::move(variables));
    }
  }
  return found;
}

class LaunchedEnvironment : public DemoAppTest {};

TEST_F(LaunchedEnvironment, AnOutsideLinksBrowserGetsTheUsersEnvironment) {
  const Environment user = session().environment();
  const auto web = webProcessEnvironments(user.at("XDG_RUNTIME_DIR"));
  ASSERT_FALSE(web.empty());
  // Without a GPU (the test session has none) the web processes run without GL and with the
  // interface font's file.
  EXPECT_EQ(web.front().count("FONTCONFIG_FILE"), 1u);
  if (!fs::exists("/dev/dri")) {
    for (const auto& [name, value] : withoutGl) {
      EXPECT_EQ(web.front().count(name) ? web.front().at(name) : "", value) << name;
    }
  }

  // The stand-in browser also notes its environment.
  const fs::path noted = root() / "browser-environment";
  std::ofstream(root() / "browser", std::ios::trunc)
      << "#!/bin/sh\nenv -0 > '" << noted.string() << ".part' && mv '" << noted.string()
      << ".part' '" << noted.string() << "'\nprintf '%s\\n' \"$1\" >> '"
      << (root() / "opened.txt").string() << "'\n";
  ASSERT_TRUE(page->show("platforms"));
  ASSERT_TRUE(journal().waitFor("view", {{"view", "platforms"}}));
  ASSERT_TRUE(page->activate("outside-link"));
  ASSERT_TRUE(waitForOpened("https://example.com/", 30s)) << "opened: " << opened();

  const auto browser = parse(read(noted), '\0');
  ASSERT_FALSE(browser.empty());
  for (const std::string& name : shellOwn) {
    const auto expected = user.find(name);
    const auto got = browser.find(name);
    if (expected == user.end()) {
      EXPECT_EQ(got, browser.end()) << name << " reached the browser";
    } else {
      ASSERT_NE(got, browser.end()) << name << " was taken from the browser";
      EXPECT_EQ(got->second, expected->second) << name;
    }
  }
}

}  // namespace
}  // namespace quendrix::e2e
