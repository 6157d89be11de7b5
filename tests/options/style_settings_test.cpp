// Where the formatting style comes from: the project style file, the options
// file and the flags, and the search for the project style file.

#include "options/style_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteBytes;

StyleValues Values(std::initializer_list<std::pair<StyleKey, int>> set) {
  StyleValues values;
  for (const auto& [key, value] : set) At(values, key) = value;
  return values;
}

TEST(ProjectStyleText, ValuesAndErrors) {
  struct Case {
    const char* lines;   // lines of section Style
    StyleValues values;  // when valid
    const char* error;   // else the message
  };
  const std::vector<Case> cases = {
      {"", {}, nullptr},
      {"Indent=4\r\nIndentCase=1\r\nContinuationIndent=2\r\nDirectivesColumn1=0\r\nCommentColumn=40",
       Values({{StyleKey::Indent, 4},
               {StyleKey::IndentCase, 1},
               {StyleKey::ContinuationIndent, 2},
               {StyleKey::DirectivesColumn1, 0},
               {StyleKey::CommentColumn, 40}}),
       nullptr},
      {"indent = 0 \r\ncommentcolumn=Keep", Values({{StyleKey::Indent, 0}, {StyleKey::CommentColumn, -1}}), nullptr},
      {"CommentColumn=-1\r\nIndentCase=", Values({{StyleKey::CommentColumn, -1}}), nullptr},
      {"CommentColumn=0\r\nIndentWidth=9\r\nTabs=1", Values({{StyleKey::CommentColumn, 0}}), nullptr},
      {"Indent=21", {}, "Indent=21 is not a whole number from 0 to 20"},
      {"Indent=4.5", {}, "Indent=4.5 is not a whole number from 0 to 20"},
      {"Indent=4 spaces", {}, "Indent=4 spaces is not a whole number from 0 to 20"},
      {"Indent=99999999999", {}, "Indent=99999999999 is not a whole number from 0 to 20"},
      {"IndentCase=yes", {}, "IndentCase=yes is not 0 or 1"},
      {"DirectivesColumn1=2", {}, "DirectivesColumn1=2 is not 0 or 1"},
      {"ContinuationIndent=-1", {}, "ContinuationIndent=-1 is not a whole number from 0 to 4"},
      {"CommentColumn=19", {}, "CommentColumn=19 is not 0, -1 (keep) or a column from 20 to 120"},
      {"CommentColumn=after", {}, "CommentColumn=after is not 0, -1 (keep) or a column from 20 to 120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const std::string text = std::string("; team style\r\n[Style]\r\n") + c.lines + "\r\n[Other]\r\nIndent=9\r\n";
    const auto read = ProjectStyleFromText(text, "/repo/.linewright.ini");
    if (c.error == nullptr) {
      ASSERT_TRUE(read) << read.error().Message();
      EXPECT_EQ(read.value(), c.values);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().Message(), std::string("/repo/.linewright.ini: ") + c.error);
    }
  }
  // Keys outside section Style set nothing.
  EXPECT_EQ(ProjectStyleFromText("[Options]\r\nIndent=4\r\n", "f").value(), StyleValues());
}

TEST(StyleSources, EachKeyFromTheHighestSourceThatSetsIt) {
  const StyleValues flags = Values({{StyleKey::Indent, 3}});
  const StyleValues project = Values({{StyleKey::Indent, 4}, {StyleKey::IndentCase, 1}});
  const StyleValues user = Values({{StyleKey::Indent, 8}, {StyleKey::IndentCase, 0}, {StyleKey::CommentColumn, 40}});
  StyleInForce inForce = CombineStyle(flags, project, user);
  inForce.projectFile = "/repo/.linewright.ini";
  inForce.optionsFile = "/home/u/kavro.ini";
  EXPECT_EQ(inForce.style, (FormatStyle{3, true, 0, false, 40}));
  const std::vector<StyleOrigin> origins(inForce.origins.begin(), inForce.origins.end());
  EXPECT_EQ(origins, (std::vector<StyleOrigin>{StyleOrigin::CommandLine, StyleOrigin::ProjectFile, StyleOrigin::Default,
                                               StyleOrigin::Default, StyleOrigin::OptionsFile}));
  EXPECT_EQ(inForce.FileOf(StyleKey::IndentCase), "/repo/.linewright.ini");
  EXPECT_EQ(inForce.FileOf(StyleKey::CommentColumn), "/home/u/kavro.ini");
  EXPECT_EQ(inForce.FileOf(StyleKey::Indent), "");
  EXPECT_EQ(CombineStyle({}, {}, {}).style, FormatStyle());
}

TEST(StyleSources, OptionsFileValuesAreThoseItHolds) {
  EXPECT_EQ(UserStyleValues("[Options]\r\nIndent=\r\nProjectTitle=x\r\n"), StyleValues());
  EXPECT_EQ(UserStyleValues("[Options]\r\nIndent=-3\r\nIndentCase=2\r\nCommentColumn=keep\r\n"),
            Values({{StyleKey::Indent, 0}, {StyleKey::IndentCase, 1}, {StyleKey::CommentColumn, -1}}));
  // Out of range stays so, for the command to report.
  EXPECT_EQ(UserStyleValues("[Options]\r\nContinuationIndent=9\r\n"), Values({{StyleKey::ContinuationIndent, 9}}));
}

class ProjectStyleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_dir.path().empty());
    // The temporary folder itself may lie in a repository or below a style
    // file of its own: resolve it first.
    m_root = fs::canonical(m_dir.path()).string();
    fs::create_directories(m_root + "/repo/.git");
    fs::create_directories(m_root + "/repo/app/forms");
  }
  std::string Root() const { return m_root; }

  TempDir m_dir;
  std::string m_root;
};

TEST_F(ProjectStyleFileTest, NearestFileUpToTheRepositoryRoot) {
  const std::string forms = m_root + "/repo/app/forms";
  EXPECT_EQ(FindProjectStyleFile(forms), "");

  // Above the repository root: not looked at.
  WriteBytes(m_root + "/.linewright.ini", "[Style]\r\nIndent=8\r\n");
  EXPECT_EQ(FindProjectStyleFile(forms), "");

  WriteBytes(m_root + "/repo/.linewright.ini", "[Style]\r\nIndent=4\r\n");
  EXPECT_EQ(FindProjectStyleFile(forms), m_root + "/repo/.linewright.ini");
  EXPECT_EQ(FindProjectStyleFile(m_root + "/repo"), m_root + "/repo/.linewright.ini");
  // A folder that does not exist yet (an editor's unsaved file) searches from
  // the nearest one that does.
  EXPECT_EQ(FindProjectStyleFile(forms + "/new/deeper"), m_root + "/repo/.linewright.ini");

  WriteBytes(m_root + "/repo/app/.linewright.ini", "[Style]\r\nIndent=3\r\n");
  EXPECT_EQ(FindProjectStyleFile(forms), m_root + "/repo/app/.linewright.ini");

  // A relative folder, and one reached through a symbolic link, give the
  // file's real path.
  fs::create_directory_symlink(m_root + "/repo/app", m_root + "/link");
  EXPECT_EQ(FindProjectStyleFile(m_root + "/link/forms"), m_root + "/repo/app/.linewright.ini");
  const std::string here = fs::current_path().string();
  ASSERT_EQ(::chdir(forms.c_str()), 0);
  EXPECT_EQ(FindProjectStyleFile("."), m_root + "/repo/app/.linewright.ini");
  EXPECT_EQ(FindProjectStyleFile("sub"), m_root + "/repo/app/.linewright.ini");
  ASSERT_EQ(::chdir(here.c_str()), 0);

  // A worktree's .git is a file: it ends the search all the same.
  fs::remove_all(m_root + "/repo/.git");
  fs::remove(m_root + "/repo/.linewright.ini");
  fs::remove(m_root + "/repo/app/.linewright.ini");
  WriteBytes(m_root + "/repo/.git", "gitdir: elsewhere\n");
  EXPECT_EQ(FindProjectStyleFile(forms), "");
}

TEST_F(ProjectStyleFileTest, ResolveReadsWhatItNeeds) {
  const std::string forms = m_root + "/repo/app/forms";
  const std::string ini = m_root + "/kavro.ini";
  WriteBytes(ini, "[Options]\r\nIndent=8\r\nIndentCase=1\r\n");
  WriteBytes(m_root + "/repo/.linewright.ini", "[Style]\r\nIndent=4\r\n");

  auto inForce = ResolveStyle(forms, {}, ini);
  ASSERT_TRUE(inForce) << inForce.error().Message();
  EXPECT_EQ(inForce.value().style, (FormatStyle{4, true}));
  EXPECT_EQ(inForce.value().projectFile, m_root + "/repo/.linewright.ini");
  EXPECT_EQ(inForce.value().optionsFile, ini);

  // No folder: no project style file.
  EXPECT_EQ(ResolveStyle("", {}, ini).value().style, (FormatStyle{8, true}));

  // A project style file that cannot be used is an error, whatever else is set.
  WriteBytes(m_root + "/repo/.linewright.ini", "[Style]\r\nIndent=four\r\n");
  const auto bad = ResolveStyle(forms, {}, ini);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), m_root + "/repo/.linewright.ini: Indent=four is not a whole number from 0 to 20");
  fs::remove(m_root + "/repo/.linewright.ini");
  fs::create_directory(m_root + "/repo/.linewright.ini");
  EXPECT_FALSE(ResolveStyle(forms, {}, ini));
  fs::remove(m_root + "/repo/.linewright.ini");

  // An options file that cannot be read is an error, unless nothing is left
  // to it.
  const std::string unreadable = m_root + "/repo";  // a folder
  EXPECT_FALSE(ResolveStyle(forms, Values({{StyleKey::Indent, 2}}), unreadable));
  const auto all = ResolveStyle(forms, AllValues(FormatStyle{3}), unreadable);
  ASSERT_TRUE(all) << all.error().Message();
  EXPECT_EQ(all.value().optionsFile, "");
  // A missing options file sets nothing.
  EXPECT_EQ(ResolveStyle(forms, {}, m_root + "/absent.ini").value().style, FormatStyle());
}

TEST(StyleSources, ValueErrorNamesItsFile) {
  StyleInForce inForce = CombineStyle({}, {}, Values({{StyleKey::ContinuationIndent, 9}}));
  inForce.optionsFile = "/home/u/kavro.ini";
  ASSERT_EQ(InvalidStyleKey(inForce.style), StyleKey::ContinuationIndent);
  EXPECT_EQ(StyleValueError(inForce, StyleKey::ContinuationIndent).Message(),
            "/home/u/kavro.ini: ContinuationIndent=9 is outside 0 to 4");
}

}  // namespace
}  // namespace lw
