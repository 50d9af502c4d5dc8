#include "webhost/page_messages.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

namespace quendrix::webhost {
namespace {

TEST(PageMessages, Classification) {
  struct Case {
    std::optional<std::string_view> body;
    PageMessage message;
  };
  const Case cases[] = {
      {"theme:dark", SetTheme{"dark"}},
      {"theme:", SetTheme{""}},
      {"theme: dark", SetTheme{" dark"}},
      {"theme:pickFolder", SetTheme{"pickFolder"}},
      {"theme:auto\n", SetTheme{"auto\n"}},
      {"pickFolder", FolderRequest::pickFolder},
      {"pickProjectFolder", FolderRequest::pickProjectFolder},
      {std::nullopt, IgnoredMessage{}},
      {"", IgnoredMessage{}},
      {"theme", IgnoredMessage{}},
      {" theme:dark", IgnoredMessage{}},
      {"Theme:dark", IgnoredMessage{}},
      {"THEME:dark", IgnoredMessage{}},
      {"pickfolder", IgnoredMessage{}},
      {"PickFolder", IgnoredMessage{}},
      {" pickFolder", IgnoredMessage{}},
      {"pickFolder ", IgnoredMessage{}},
      {"pickProjectFolder\n", IgnoredMessage{}},
      {"[\"pickFolder\"]", IgnoredMessage{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classifyMessage(c.body), c.message) << c.body.value_or("<not a string>");
  }
}

TEST(PageMessages, BodiesOverTheLimitAreIgnored) {
  const std::string theme = "theme:" + std::string(maximumMessageSize - 10, ' ') + "dark";
  ASSERT_EQ(theme.size(), maximumMessageSize);
  EXPECT_EQ(classifyMessage(theme), (PageMessage{SetTheme{theme.substr(6)}}));
  EXPECT_EQ(classifyMessage(theme + " "), PageMessage{IgnoredMessage{}});
  EXPECT_EQ(classifyMessage(std::string(200'000'000, 'x')), PageMessage{IgnoredMessage{}});
}

TEST(PageMessages, OnlyTheEnginesOriginIsTheEngine) {
  const std::string engine = "http://127.0.0.1:4567/#5eed0fe2e";
  struct Case {
    std::optional<std::string_view> page;
    bool fromEngine;
  };
  const Case cases[] = {
      {"http://127.0.0.1:4567/", true},
      {"http://127.0.0.1:4567/#5eed0fe2e", true},
      {"http://127.0.0.1:4567/projects?x=1", true},
      {"http://127.0.0.1:4568/", false},
      {"http://127.0.0.1/", false},
      {"https://127.0.0.1:4567/", false},
      {"http://localhost:4567/", false},
      {"http://127.0.0.1:4567@example.com/", false},
      {"about:blank", false},
      {"data:text/html,x", false},
      {"file:///home/me/page.html", false},
      {"", false},
      {"not a url", false},
      {std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fromEngine(c.page, engine), c.fromEngine) << c.page.value_or("<none>");
  }
}

TEST(PageMessages, FolderPanels) {
  using platform::PanelChoice;
  const auto expected = [](bool create, std::string message) {
    return platform::OpenPanelSettings{PanelChoice::folders, false,      "Choose", create,
                                       std::move(message),   "/home/ann"};
  };
  EXPECT_EQ(folderPanelSettings(FolderRequest::pickFolder, "/home/ann"),
            expected(false, "Choose the folder that holds your projects"));
  EXPECT_EQ(folderPanelSettings(FolderRequest::pickProjectFolder, "/home/ann"),
            expected(true, "Choose where to create the new project"));
}

TEST(PageMessages, AnswerScriptForm) {
  EXPECT_EQ(
      folderAnswerScript(FolderRequest::pickFolder, "/home/ann/Projects"),
      "window.quendrixPickedFolder && window.quendrixPickedFolder([\"/home/ann/Projects\"][0])");
  EXPECT_EQ(folderAnswerScript(FolderRequest::pickProjectFolder, "/tmp"),
            "window.quendrixPickedProjectFolder && "
            "window.quendrixPickedProjectFolder([\"/tmp\"][0])");
}

// The array text sits between "(" and "[0])"; parsed back it must hold the path unchanged.
TEST(PageMessages, PathsTravelAsJsonStrings) {
  const std::string_view prefix = "window.quendrixPickedFolder && window.quendrixPickedFolder(";
  const std::string_view suffix = "[0])";
  const std::string_view paths[] = {
      "/home/ann/My \"quoted\" folder",
      "C:\\odd\\back\\slashes\\",
      "/home/ann/Proj\xC3\xA9ts/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x93\x81",
      "/tmp/')]; alert(1); //",
      "/tmp/line\nbreak\ttab\x01",
      "/tmp/sep\xE2\x80\xA8para\xE2\x80\xA9",
      "/tmp/</script>",
  };
  for (auto path : paths) {
    const auto script = folderAnswerScript(FolderRequest::pickFolder, path);
    ASSERT_TRUE(script) << path;
    ASSERT_TRUE(script->starts_with(prefix)) << *script;
    ASSERT_TRUE(script->ends_with(suffix)) << *script;
    const std::string_view json(script->data() + prefix.size(),
                                script->size() - prefix.size() - suffix.size());
    EXPECT_EQ(json.find('\n'), std::string_view::npos);
    EXPECT_EQ(json.find("\xE2\x80\xA8"), std::string_view::npos);
    EXPECT_EQ(json.find("\xE2\x80\xA9"), std::string_view::npos);
    boost::system::error_code error;
    const auto value = boost::json::parse(json, error);
    ASSERT_FALSE(error) << json;
    ASSERT_TRUE(value.is_array());
    ASSERT_EQ(value.as_array().size(), 1u);
    EXPECT_EQ(value.as_array()[0].as_string(), path);
  }
}

TEST(PageMessages, PathThatIsNotUtf8IsNotAnswered) {
  EXPECT_EQ(folderAnswerScript(FolderRequest::pickFolder, "/tmp/\xFF\xFE"), std::nullopt);
  EXPECT_EQ(folderAnswerScript(FolderRequest::pickFolder, "/tmp/\xC3"), std::nullopt);
  EXPECT_EQ(folderAnswerScript(FolderRequest::pickFolder, "/tmp/\xED\xA0\x80"), std::nullopt);
}

TEST(PageMessages, OnlyAnAcceptedPanelWithAFolderAnswers) {
  EXPECT_EQ(folderPanelAnswer(FolderRequest::pickProjectFolder, true, "/srv/new"),
            folderAnswerScript(FolderRequest::pickProjectFolder, "/srv/new"));
  EXPECT_EQ(folderPanelAnswer(FolderRequest::pickFolder, false, "/srv"), std::nullopt);
  EXPECT_EQ(folderPanelAnswer(FolderRequest::pickFolder, true, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace quendrix::webhost
