#include "project/project_group.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/line_reader.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteBytes;

TEST(GroupText, ProjectLinesInOrderEachOnce) {
  const std::string text =
      "VBGROUP 5.0\r\nProject=Controls\\GridCtl.vbp\r\nStartupProject=App\\Inventory.vbp\r\n"
      "project = ..\\Lib\\Lib.vbp \r\nPROJECT=controls\\gridctl.VBP\r\nProjectX=x.vbp\r\nProject=\r\n";
  const std::vector<std::string> projects{"Controls\\GridCtl.vbp", "App\\Inventory.vbp", "..\\Lib\\Lib.vbp"};
  auto parsed = ParseGroupText(text);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.value(), projects);
  // The file, read one byte per fill, goes through the same parser.
  TempDir dir;
  WriteBytes(dir / "g.vbg", "\xEF\xBB\xBF" + text);
  LineReader bytewise(1);
  ASSERT_TRUE(bytewise.Open(dir / "g.vbg").ok());
  auto read = ReadGroupLines(bytewise);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), projects);
  EXPECT_EQ(ParseGroupText(std::string("Project=a.vbp\r\n\0", 16)).error().reason, "not a text file");
  EXPECT_TRUE(IsProjectGroup("All.VBG"));
  EXPECT_FALSE(IsProjectGroup("All.vbp"));
}

// The group's folder holds App/ (a project with its own subfolder), Lib/
// beside it, and a module both share in Shared/.
class GroupFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"Group", "Group/App", "Group/App/Sub", "Group/Shared", "Lib"}) {
      ASSERT_EQ(::mkdir((dir / folder).c_str(), 0755), 0);
    }
    for (const char* file : {"Group/App/Main.frm", "Group/App/Sub/Util.bas", "Group/Shared/cShared.cls",
                             "Group/App/ctlX.ctl", "Group/Top.frm", "Lib/Lib.bas", "Lib/Old.FRM"}) {
      WriteBytes(dir / file, "x\r\n");
    }
    group = dir / "Group";
  }
  TempDir dir;
  std::string group;
};

// Each entry of a project in another folder, rebased, is found below the
// group's folder as the same file the project finds below its own.
TEST_F(GroupFolderTest, RebasedEntriesFindTheSameFiles) {
  struct Case {
    const char* projectDir;  // below dir
    const char* prefix;
    const char* entry;
    const char* rebased;
  } const cases[] = {
      {"Group/App", "app\\", "form=main.frm", "form=app\\main.frm"},
      {"Group/App", "app\\", "module=util; sub\\util.bas", "module=util; app\\sub\\util.bas"},
      {"Group/App", "app\\", "class=cshared; ..\\shared\\cshared.cls", "class=cshared; app\\..\\shared\\cshared.cls"},
      {"Group/App", "app\\", "usercontrol=ctlx.ctl", "usercontrol=app\\ctlx.ctl"},
      {"Group/App", "app\\", "module=util;xsub\\util.bas", "module=util;xapp\\sub\\util.bas"},  // two after ";"
      {"Group", "", "form=top.frm", "form=top.frm"},
      {"Lib", "..\\lib\\", "module=lib; lib.bas", "module=lib; ..\\lib\\lib.bas"},
      {"Lib", "..\\lib\\", "old.frm", "..\\lib\\old.frm"},  // a VB3 line: the whole entry is the name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const ProjectEntry rebased = RebasedEntry(c.entry, c.prefix);
    EXPECT_EQ(rebased, c.rebased);
    auto own = ProjectEntryPath(dir / c.projectDir, c.entry);
    auto fromGroup = ProjectEntryPath(group, rebased);
    ASSERT_TRUE(own.ok()) << own.error().Message();
    ASSERT_TRUE(fromGroup.ok()) << fromGroup.error().Message();
    EXPECT_EQ(fs::canonical(own.value()), fs::canonical(fromGroup.value()));
  }
  // What cannot be located stays as it is.
  EXPECT_EQ(RebasedEntry("form=c:\\vb\\a.frm", "app\\"), "form=c:\\vb\\a.frm");
  EXPECT_EQ(RebasedEntry("module=nosemicolon.bas", "app\\"), "module=nosemicolon.bas");
}

TEST_F(GroupFolderTest, PrefixesAndProjectPaths) {
  EXPECT_EQ(ProjectPrefix("App\\Inventory.vbp", 1252), "app\\");
  EXPECT_EQ(ProjectPrefix("..\\Lib/Lib.vbp", 1252), "..\\lib\\");
  EXPECT_EQ(ProjectPrefix("Inventory.vbp", 1252), "");
  // A Shift-JIS folder whose second byte reads as "\": kept, not a separator.
  EXPECT_EQ(ProjectPrefix("\x95\x5C\\P.vbp", 932), "\x95\x5C\\");

  WriteBytes(dir / "Group/App/App.VBP", "Form=Main.frm\r\n");
  auto found = GroupProjectPath(group, "app\\app.vbp");
  ASSERT_TRUE(found.ok()) << found.error().Message();
  EXPECT_EQ(found.value(), group + "/App/App.VBP");
  struct Refused {
    const char* listed;
    const char* reason;
  } const refused[] = {
      {"c:\\src\\app.vbp", "absolute path outside the group's folder"},
      {"/src/app.vbp", "absolute path outside the group's folder"},
      {"app\\main.frm", "not a project file (.vbp or .mak)"},
      {"app\\missing.vbp", "No such file or directory"},
  };
  for (const Refused& r : refused) {
    auto path = GroupProjectPath(group, r.listed);
    ASSERT_FALSE(path.ok()) << r.listed;
    EXPECT_EQ(path.error().reason, r.reason) << r.listed;
  }
}

TEST_F(GroupFolderTest, EntriesOfEveryProjectInTheGroupsOrder) {
  WriteBytes(dir / "Group/App/App.vbp", "Form=Main.frm\r\nModule=Util; Sub\\Util.bas\r\n");
  WriteBytes(dir / "Lib/Lib.vbp", "Module=Lib; Lib.bas\r\n");
  WriteBytes(dir / "Group/G.vbg",
             "VBGROUP 5.0\r\nStartupProject=..\\Lib\\Lib.vbp\r\nProject=App\\App.vbp\r\nProject=Gone\\Gone.vbp\r\n");
  FolderNames names;
  std::vector<Error> errors;
  std::vector<std::string> projects = {"left from before"};
  auto entries = GroupEntries(dir / "Group/G.vbg", names, errors, &projects);
  ASSERT_TRUE(entries.ok()) << entries.error().Message();
  EXPECT_EQ(entries.value(), (std::vector<ProjectEntry>{"module=lib; ..\\lib\\lib.bas", "form=app\\main.frm",
                                                        "module=util; app\\sub\\util.bas"}));
  // Each entry's own project, as a listing's header names it.
  EXPECT_EQ(projects, (std::vector<std::string>{"Lib.vbp", "App.vbp", "App.vbp"}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].what, "cannot locate project");
  EXPECT_NE(errors[0].path.find("Gone"), std::string::npos) << errors[0].Message();
}

}  // namespace
}  // namespace lw
