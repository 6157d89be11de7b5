// Where the formatting style comes from: the project style file, the options
// file and the flags, and the search for the project style file.

#include "options/style_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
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

// A key set twice is a mistake the file's reader cannot settle: which of the
// two did the team mean?
TEST(ProjectStyleText, AKeySetTwiceIsAnErrorNamingBothLines) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"[Style]\r\nIndent=4\r\nIndent=9999\r\n", "Indent is set twice, on line 2 and on line 3"},
      {"[Style]\nIndent=4\nIndentCase=1\n  indent = 4\n", "Indent is set twice, on line 2 and on line 4"},
      {"[Style]\r\nCommentColumn=\r\nCommentColumn=40\r\n", "CommentColumn is set twice, on line 2 and on line 3"},
      {"[Style]\r\nIndentCase=1\r\n[Other]\r\nx=1\r\n[style]\r\nIndentCase=0\r\n",
       "IndentCase is set twice, on line 2 and on line 6"},
      // The first error met, in the order of the lines.
      {"[Style]\r\nIndent=4\r\nIndent=4\r\nIndentCase=7\r\n", "Indent is set twice, on line 2 and on line 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = ProjectStyleFromText(c.text, "/repo/.linewright.ini");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().Message(), std::string("/repo/.linewright.ini: ") + c.error);
  }
  // The same key in two other sections is no concern of the style.
  EXPECT_TRUE(ProjectStyleFromText("[A]\r\nIndent=1\r\n[B]\r\nIndent=2\r\n[Style]\r\nIndent=3\r\n", "f"));
}

// What is not taken is said, line by line, and sets nothing.
TEST(ProjectStyleText, UnknownKeysAndSectionsAreNoted) {
  struct Case {
    std::string text;
    StyleValues values;
    std::vector<std::string> notes;
  };
  const std::vector<Case> cases = {
      {"; the team's style\r\n[Style]\r\nIndent=4\r\n\r\n", Values({{StyleKey::Indent, 4}}), {}},
      {"[Style]\r\nIndnet=4\r\nTabs=1\r\n", {}, {"f:2: unknown key Indnet in [Style] (ignored)", "f:3: unknown key Tabs in [Style] (ignored)"}},
      {"[Style]\r\nIndent=3\r\n[Options]\r\nIndent=4\r\nCodeFont=x\r\n", Values({{StyleKey::Indent, 3}}),
       {"f:3: unknown section [Options] (ignored)"}},
      {"Indent=4\r\n[Style]\r\n", {}, {"f:1: key Indent before any section (ignored)"}},
      {"[Style]\r\nIndent 4\r\n=4\r\n[Style\r\n", {},
       {"f:2: a line that is neither a [section] nor a key=value (ignored)",
        "f:3: a line that is neither a [section] nor a key=value (ignored)",
        "f:4: a line that is neither a [section] nor a key=value (ignored)"}},
      // A byte-order mark (a Windows editor's) does not hide the first section.
      {"\xEF\xBB\xBF[Style]\r\nIndent=6\r\n", Values({{StyleKey::Indent, 6}}), {}},
      // Names are quoted as values are: at most 80 bytes.
      {"[Style]\r\n" + std::string(200, 'k') + "=1\r\n[" + std::string(100, 's') + "]\r\n", {},
       {"f:2: unknown key " + std::string(80, 'k') + "... in [Style] (ignored)",
        "f:3: unknown section [" + std::string(80, 's') + "...] (ignored)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> notes;
    const auto read = ProjectStyleFromText(c.text, "f", &notes);
    ASSERT_TRUE(read) << read.error().Message();
    EXPECT_EQ(read.value(), c.values);
    EXPECT_EQ(notes, c.notes);
  }
}

TEST(ProjectStyleText, ABadValueIsQuotedAtMostEightyBytes) {
  const auto read = ProjectStyleFromText("[Style]\r\nIndent=" + std::string(100000, '7') + "\r\n", "f");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().Message(), "f: Indent=" + std::string(80, '7') + "... is not a whole number from 0 to 20");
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

// Style files a stranger could have planted, or that lead out of the tree,
// are passed over with a note; the search goes on above them.
TEST_F(ProjectStyleFileTest, FilesOthersCouldHavePutArePassedOver) {
  // Below a shared sticky folder such as /tmp, in a repository of its own.
  const std::string shared = m_root + "/shared";
  const std::string project = shared + "/proj";
  fs::create_directories(project + "/forms");
  fs::create_directory(m_root + "/.git");
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const std::string outside = m_root + "/outside.ini";
  WriteBytes(outside, "[Style]\r\nIndent=20\r\n");
  ASSERT_EQ(::chmod(outside.c_str(), 0600), 0);

  struct Case {
    const char* name;
    std::function<void()> plant;     // puts the doubtful file in place
    std::string file;                // the file passed over
    std::string why;                 // the note's reason
    bool needsRoot;
  };
  const std::string inShared = shared + "/.linewright.ini";
  const std::string inProject = project + "/.linewright.ini";
  const std::vector<Case> cases = {
      {"in a sticky folder writable by all", [&] { WriteBytes(inShared, "[Style]\r\nIndent=20\r\n"); }, inShared,
       "its folder is writable by others", false},
      {"writable by others", [&] {
         WriteBytes(inProject, "[Style]\r\nIndent=20\r\n");
         ASSERT_EQ(::chmod(inProject.c_str(), 0646), 0);
       },
       inProject, "it is writable by others", false},
      {"a link to a file outside", [&] { fs::create_symlink(outside, inProject); }, inProject,
       "a symbolic link, which is never followed", false},
      {"a link to a file within", [&] { fs::create_symlink("forms/real.ini", inProject); }, inProject,
       "a symbolic link, which is never followed", false},
      {"owned by another user", [&] {
         WriteBytes(inProject, "[Style]\r\nIndent=20\r\n");
         ASSERT_EQ(::chown(inProject.c_str(), 4242, 4242), 0);
       },
       inProject, "it is owned by user 4242", true},
      {"in a folder of another user", [&] {
         WriteBytes(inProject, "[Style]\r\nIndent=20\r\n");
         ASSERT_EQ(::chown(project.c_str(), 4242, 4242), 0);
       },
       inProject, "its folder is owned by user 4242", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && ::geteuid() != 0) continue;
    c.plant();
    auto search = SearchProjectStyle(project + "/forms");
    ASSERT_TRUE(search) << search.error().Message();
    EXPECT_EQ(search.value().path, "");
    EXPECT_EQ(search.value().text, "");
    EXPECT_EQ(search.value().notes, std::vector<std::string>{c.file + ": not used: " + c.why});
    // Nor can the window read it.
    const auto read = ReadProjectStyle(c.file);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().Message(), c.file + ": not used: " + c.why);

    // A trusted file above it applies, the note still said.
    if (c.file == inProject) {
      WriteBytes(m_root + "/.linewright.ini", "[Style]\r\nIndent=3\r\n");
      auto inForce = ResolveStyle(project + "/forms", {}, m_root + "/absent.ini");
      ASSERT_TRUE(inForce) << inForce.error().Message();
      EXPECT_EQ(inForce.value().style.indent, 3);
      EXPECT_EQ(inForce.value().projectFile, m_root + "/.linewright.ini");
      EXPECT_EQ(inForce.value().notes, std::vector<std::string>{c.file + ": not used: " + c.why});
      fs::remove(m_root + "/.linewright.ini");
    }
    ASSERT_EQ(::chown(project.c_str(), ::geteuid(), ::getegid()), 0);
    fs::remove(inShared);
    fs::remove(inProject);
  }
}

// Without a repository, the search ends at the user's home folder.
TEST_F(ProjectStyleFileTest, SearchEndsAtTheHomeFolder) {
  const std::string home = m_root + "/home";
  const std::string forms = home + "/proj/forms";
  fs::create_directories(forms);
  WriteBytes(m_root + "/.linewright.ini", "[Style]\r\nIndent=8\r\n");
  const char* saved = ::getenv("HOME");
  const std::string before = saved != nullptr ? saved : "";
  ASSERT_EQ(::setenv("HOME", home.c_str(), 1), 0);
  EXPECT_EQ(FindProjectStyleFile(forms), "");
  WriteBytes(home + "/.linewright.ini", "[Style]\r\nIndent=4\r\n");
  EXPECT_EQ(FindProjectStyleFile(forms), home + "/.linewright.ini");
  fs::remove(home + "/.linewright.ini");
  // A home elsewhere does not stop it.
  ASSERT_EQ(::setenv("HOME", (m_root + "/repo").c_str(), 1), 0);
  EXPECT_EQ(FindProjectStyleFile(forms), m_root + "/.linewright.ini");
  if (saved != nullptr) {
    ::setenv("HOME", before.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

// The notes of the style file come with the style in force.
TEST_F(ProjectStyleFileTest, NotesComeWithTheStyle) {
  WriteBytes(m_root + "/repo/.linewright.ini", "[Style]\r\nIndent=4\r\nIndnet=5\r\n");
  auto inForce = ResolveStyle(m_root + "/repo/app", {}, m_root + "/absent.ini");
  ASSERT_TRUE(inForce) << inForce.error().Message();
  EXPECT_EQ(inForce.value().style.indent, 4);
  EXPECT_EQ(inForce.value().notes,
            std::vector<std::string>{m_root + "/repo/.linewright.ini:3: unknown key Indnet in [Style] (ignored)"});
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
