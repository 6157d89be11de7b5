#include "help/help_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// FakeViewer records every request; answer is what it returns.
class FakeViewer : public HelpViewer {
 public:
  Status ShowTopic(const std::string& file, const std::string& anchor) override {
    calls.push_back("topic " + file + "#" + anchor);
    return answer;
  }
  Status ShowContents(const std::string& file) override {
    calls.push_back("contents " + file);
    return answer;
  }
  void Close() override { calls.push_back("close"); }

  std::vector<std::string> calls;
  Status answer;
};

TEST(HelpModel, TopicNumbersAndAnchors) {
  struct Case {
    int topic;
    int number;
    const char* anchor;
  } const cases[] = {
      {HelpTopicMainWindow, 40, "topic-40"},         {HelpTopicHelpMenu, 220, "topic-220"},
      {HelpTopicExitMenu, 230, "topic-230"},         {HelpTopicPreviewWindow, 4333, "topic-4333"},
      {HelpTopicProgressWindow, 4343, "topic-4343"}, {HelpTopicFontPicker, 4353, "topic-4353"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.topic, c.number);
    EXPECT_EQ(TopicAnchor(c.topic), c.anchor);
  }
}

TEST(HelpModel, HelpFilePathHasOneSeparator) {
  EXPECT_EQ(HelpFilePath("/opt/linewright"), "/opt/linewright/kavro.html");
  EXPECT_EQ(HelpFilePath("/opt/linewright/"), "/opt/linewright/kavro.html");
  EXPECT_EQ(HelpFilePath("/"), "/kavro.html");  // installed in the root directory
}

TEST(HelpModel, HelpFileIsLookedForBesideTheProgramThenInItsDataDirectory) {
  EXPECT_EQ(HelpFileCandidates("/opt/lw/bin"),
            (std::vector<std::string>{"/opt/lw/bin/kavro.html", "/opt/lw/bin/../share/linewright/kavro.html"}));
  EXPECT_EQ(HelpFileCandidates("/usr/bin/"),
            (std::vector<std::string>{"/usr/bin/kavro.html", "/usr/bin/../share/linewright/kavro.html"}));

  const std::string beside = "/usr/bin/kavro.html";
  const std::string installed = "/usr/bin/../share/linewright/kavro.html";
  struct Case {
    const char* name;
    std::vector<std::string> existing;
    std::string chosen;
  } const cases[] = {
      {"only beside the program", {beside}, beside},
      {"only installed", {installed}, installed},
      {"both: the program's own copy wins", {beside, installed}, beside},
      {"neither: the program directory, for the message", {}, beside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto exists = [&c](const std::string& path) {
      return std::find(c.existing.begin(), c.existing.end(), path) != c.existing.end();
    };
    EXPECT_EQ(ChooseHelpFile(HelpFileCandidates("/usr/bin"), exists), c.chosen);
  }
  EXPECT_EQ(ChooseHelpFile({}, [](const std::string&) { return true; }), "");
}

class Help : public ::testing::Test {
 protected:
  TempDir dir;
  FakeViewer viewer;
  HelpAccess help;
};

TEST_F(Help, RequestsGoToTheViewerWithFileAndAnchor) {
  WriteBytes(dir / "kavro.html", "<html></html>");
  help.HelpInit(&viewer, dir.path());
  const std::string file = dir / "kavro.html";
  EXPECT_EQ(help.helpFile(), file);
  EXPECT_TRUE(help.HelpContents().ok());
  EXPECT_TRUE(help.HelpContext(HelpTopicFontPicker).ok());
  help.HelpQuit();
  EXPECT_EQ(viewer.calls, (std::vector<std::string>{"contents " + file, "topic " + file + "#topic-4353", "close"}));
}

TEST_F(Help, MissingHelpFileIsAClearErrorAndNothingElseBreaks) {
  help.HelpInit(&viewer, dir.path());
  const Status contents = help.HelpContents();
  ASSERT_FALSE(contents.ok());
  EXPECT_EQ(contents.error().path, dir / "kavro.html");
  EXPECT_NE(contents.error().Message().find("help file is missing"), std::string::npos);
  EXPECT_FALSE(help.HelpContext(HelpTopicMainWindow).ok());
  EXPECT_TRUE(viewer.calls.empty());
  EXPECT_TRUE(help.initialised());

  // The file appears later: the next request is served.
  WriteBytes(dir / "kavro.html", "<html></html>");
  EXPECT_TRUE(help.HelpContext(HelpTopicMainWindow).ok());
  help.HelpQuit();
  EXPECT_EQ(viewer.calls.size(), 2u);
}

TEST_F(Help, InstalledHelpFileIsFoundFromTheProgramsBinDirectory) {
  dir.Write("share/linewright/kavro.html", "<html></html>");
  ::mkdir((dir / "bin").c_str(), 0755);
  help.HelpInit(&viewer, dir / "bin");
  EXPECT_EQ(help.helpFile(), dir / "bin/../share/linewright/kavro.html");
  EXPECT_TRUE(help.HelpContext(HelpTopicMainWindow).ok());

  // A copy beside the program (a build tree, a portable copy) comes first.
  dir.Write("bin/kavro.html", "<html></html>");
  help.HelpInit(&viewer, dir / "bin");
  EXPECT_EQ(help.helpFile(), dir / "bin/kavro.html");
}

TEST_F(Help, HelpFileThatIsADirectoryIsRefused) {
  ::mkdir((dir / "kavro.html").c_str(), 0755);
  help.HelpInit(&viewer, dir.path());
  EXPECT_FALSE(help.HelpContents().ok());
  EXPECT_TRUE(viewer.calls.empty());
}

TEST_F(Help, ViewerFailureIsPassedOn) {
  WriteBytes(dir / "kavro.html", "<html></html>");
  viewer.answer = Error{"cannot start the help viewer", "", "no display"};
  help.HelpInit(&viewer, dir.path());
  const Status shown = help.HelpContext(HelpTopicProgressWindow);
  ASSERT_FALSE(shown.ok());
  EXPECT_EQ(shown.error().reason, "no display");
}

TEST_F(Help, RequestsBeforeInitAreRefused) {
  EXPECT_FALSE(help.initialised());
  EXPECT_FALSE(help.HelpContents().ok());
  EXPECT_FALSE(help.HelpContext(HelpTopicMainWindow).ok());
  help.HelpQuit();  // nothing to close, nothing happens
  EXPECT_TRUE(viewer.calls.empty());
}

}  // namespace
}  // namespace lw
