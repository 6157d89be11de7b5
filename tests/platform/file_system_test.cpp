#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/fault_point.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(PathText, JoinPath) {
  struct Case {
    const char* dir;
    const char* name;
    const char* joined;
  } const cases[] = {
      {"proj", "main.frm", "proj/main.frm"},
      {"proj/", "main.frm", "proj/main.frm"},
      {"", "main.frm", "main.frm"},
      {"/", "main.frm", "/main.frm"},
      {"proj", "forms\\main.frm", "proj/forms/main.frm"},
      {"proj", "..\\common\\util.bas", "proj/../common/util.bas"},
      {"proj", "a/b\\c", "proj/a/b/c"},
      {"proj", "", "proj/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinPath(c.dir, c.name), c.joined) << "dir '" << c.dir << "' name '" << c.name << "'";
  }
}

TEST(PathText, IsAbsoluteEntryName) {
  struct Case {
    const char* name;
    bool absolute;
  } const cases[] = {
      {"c:\\vb\\main.frm", true}, {"C:main.frm", true},   {"\\vb\\main.frm", true}, {"/vb/main.frm", true},
      {"main.frm", false},        {"forms\\a.frm", false}, {"..\\a.frm", false},     {"", false},
      {"1:a.frm", false},         {" c:\\a.frm", false},   {"c", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAbsoluteEntryName(c.name), c.absolute) << "'" << c.name << "'";
}

TEST(PathText, DirectoryAndFileName) {
  struct Case {
    const char* path;
    const char* dir;
    const char* file;
  } const cases[] = {
      {"proj/main.frm", "proj", "main.frm"},
      {"/a/b/c.bas", "/a/b", "c.bas"},
      {"/c.bas", "/", "c.bas"},
      {"c.bas", "", "c.bas"},
      {"proj/", "proj", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectoryOf(c.path), c.dir) << c.path;
    EXPECT_EQ(FileNameOf(c.path), c.file) << c.path;
    // Joining the parts again gives the path back.
    if (*c.file != '\0') {
      EXPECT_EQ(JoinPath(DirectoryOf(c.path), FileNameOf(c.path)), c.path);
    }
  }
}

TEST(Wildcard, DosWildcardMatch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } const cases[] = {
      {"*.?\?!", "a.fr!", true},
      {"*.?\?!", "A.FR!", true},
      {"*.?\?!", "main.ba!", true},
      {"*.?\?!", "a.frm!", false},  // four characters before the "!"
      {"*.?\?!", "a.bas!", false},
      {"*.?\?!", "a.f!", false},
      {"*.?\?!", "a.frm", false},
      {"*.?\?!", ".fr!", true},
      {"*.?\?!", "x.y.fr!", true},
      {"*.@$@", "main.@$@", true},
      {"*.@$@", "MAIN.@$@", true},
      {"*.@$@", "main.frm", false},
      {"*.@$@", "main.@$@x", false},
      {"*", "", true},
      {"*", "anything", true},
      {"", "", true},
      {"", "a", false},
      {"?", "", false},
      {"?", "a", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "abcabc", true},
      {"a*b*c", "acb", false},
      {"**.frm", "x.FRM", true},
      {"*.frm*", "x.frm", true},
      {"main.frm", "MainFrm.frm", false},
      {"MAINFRM.FRM", "MainFrm.frm", true},
      {"\xe4.bas", "\xc4.bas", false},  // only a-z/A-Z fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.matches) << "pattern '" << c.pattern << "' name '" << c.name << "'";
  }
}

// Projects hold names in the code page of the Windows machine that saved
// them; the disk holds UTF-8, often in another letter case (a zip made on
// Windows, a checkout).
TEST(ResolveNames, InAnyScriptFromTheProjectsCodePage) {
  TempDir dir;
  for (const char* name : {"M\u00D3DULO1.BAS", "Stra\u00DFe.frm", "\u8868\u793A.frm", "\u00E9t\u00E9.bas",
                           "\u041C\u041E\u0414\u0423\u041B\u042C.BAS", "\u00DCNIT.bas", "\u00FCnit.bas",
                           "Plain.bas"}) {
    WriteBytes(dir / name, "x");
  }
  struct Case {
    int codePage;
    std::string relative;  // bytes of the code page
    std::string found;     // the name on disk; empty: an error
    std::string reason;
  };
  const std::vector<Case> cases = {
      {1252, "m\xF3" "dulo1.bas", "M\u00D3DULO1.BAS", ""},
      {1252, "STRA\xDF" "E.FRM", "Stra\u00DFe.frm", ""},                 // full folding: both are "strasse"
      {932, "\x95\x5C\x8E\xA6.frm", "\u8868\u793A.frm", ""},         // a trail byte that reads as "\\"
      {65001, "e\xCC\x81t\xC3\xA9.BAS", "\u00E9t\u00E9.bas", ""},     // a decomposed accent
      {1251, "\xEC\xEE\xE4\xF3\xEB\xFC.bas", "\u041C\u041E\u0414\u0423\u041B\u042C.BAS", ""},
      {1252, "plain.BAS", "Plain.bas", ""},                          // ASCII letter case, as always
      {1252, "\xDCnit.bas", "", "several files match with letter case ignored: \u00DCNIT.bas, \u00FCnit.bas"},
      // The same bytes in another code page are other letters.
      {1251, "m\xF3" "dulo1.bas", "", std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    FolderNames names(c.codePage);
    auto resolved = ResolveCaseInsensitive(dir.path(), c.relative, &names);
    if (c.found.empty()) {
      ASSERT_FALSE(resolved.ok()) << resolved.value();
      EXPECT_EQ(resolved.error().reason, c.reason);
      // The error shows the name as the code page reads it.
      EXPECT_EQ(resolved.error().path, dir / DecodedText(c.relative, c.codePage));
    } else {
      ASSERT_TRUE(resolved.ok()) << resolved.error().Message();
      EXPECT_EQ(resolved.value(), dir / c.found);
    }
  }
}

class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir((dir / "Forms").c_str(), 0755), 0);
    WriteBytes(dir / "MainFrm.frm", "main");
    WriteBytes(dir / "Forms/About.FRM", "about");
    WriteBytes(dir / "a.frm", "lower");
    WriteBytes(dir / "A.frm", "upper");
    WriteBytes(dir / "Dup.bas", "1");
    WriteBytes(dir / "DUP.bas", "2");
  }
  TempDir dir;
};

TEST_F(ResolveTest, FindsFiles) {
  struct Case {
    const char* relative;
    const char* resolved;
  } const cases[] = {
      {"MainFrm.frm", "MainFrm.frm"},
      {"mainfrm.frm", "MainFrm.frm"},
      {"MAINFRM.FRM", "MainFrm.frm"},
      {"forms/about.frm", "Forms/About.FRM"},
      {"Forms/About.FRM", "Forms/About.FRM"},
      {"forms/../mainfrm.frm", "Forms/../MainFrm.frm"},
      {"./mainfrm.frm", "./MainFrm.frm"},
      {"forms//about.frm", "Forms/About.FRM"},
      // Exact names come first, even when another file differs only in case.
      {"a.frm", "a.frm"},
      {"A.frm", "A.frm"},
      {"Dup.bas", "Dup.bas"},
      {"forms", "Forms"},
  };
  for (const Case& c : cases) {
    auto resolved = ResolveCaseInsensitive(dir.path(), c.relative);
    ASSERT_TRUE(resolved.ok()) << c.relative << ": " << resolved.error().Message();
    EXPECT_EQ(resolved.value(), dir / c.resolved) << c.relative;
  }
}

TEST_F(ResolveTest, RefusesMissingAndAmbiguousNames) {
  const std::string several = "several files match with letter case ignored: ";
  struct Case {
    const char* relative;
    std::string reason;
  } const cases[] = {
      {"a.FRM", several + "A.frm, a.frm"},
      {"dup.bas", several + "DUP.bas, Dup.bas"},
      {"nosuch.frm", std::strerror(ENOENT)},
      {"nosuch/about.frm", std::strerror(ENOENT)},
      {"forms/nosuch.frm", std::strerror(ENOENT)},
      {"mainfrm.frm/x.bas", std::strerror(ENOTDIR)},
  };
  for (const Case& c : cases) {
    auto resolved = ResolveCaseInsensitive(dir.path(), c.relative);
    ASSERT_FALSE(resolved.ok()) << c.relative << " resolved to " << resolved.value();
    EXPECT_EQ(resolved.error().path, JoinPath(dir.path(), c.relative)) << c.relative;
    EXPECT_EQ(resolved.error().reason, c.reason) << c.relative;
    EXPECT_FALSE(resolved.error().what.empty());
  }
}

// Lookups of a run read each folder once and keep its names: what changes
// afterwards is seen only after Forget.
TEST_F(ResolveTest, FolderNamesReadEachFolderOnce) {
  FolderNames names;
  auto first = ResolveCaseInsensitive(dir.path(), "forms/about.frm", &names);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value(), dir / "Forms/About.FRM");
  WriteBytes(dir / "Forms/Later.frm", "");
  EXPECT_FALSE(ResolveCaseInsensitive(dir.path(), "forms/later.frm", &names).ok());
  auto matches = names.Matching(dir / "Forms", "LATER.FRM");
  ASSERT_TRUE(matches.ok());
  EXPECT_TRUE(matches.value().empty());
  names.Forget(dir / "Forms/");  // "dir/" and "dir" are one folder
  auto later = ResolveCaseInsensitive(dir.path(), "forms/later.frm", &names);
  ASSERT_TRUE(later.ok());
  EXPECT_EQ(later.value(), dir / "Forms/Later.frm");
  EXPECT_FALSE(names.Matching(dir / "nosuch", "x").ok());
}

TEST(FileQueries, FinalTargetFollowsLinksToTheFileRewritten) {
  TempDir dir;
  ::mkdir((dir / "shared").c_str(), 0755);
  WriteBytes(dir / "shared/Real.bas", "x");
  ASSERT_EQ(::symlink("shared/Real.bas", (dir / "one.bas").c_str()), 0);
  ASSERT_EQ(::symlink("one.bas", (dir / "two.bas").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "shared/Gone.bas").c_str(), (dir / "dangling.bas").c_str()), 0);
  ASSERT_EQ(::symlink("loop.bas", (dir / "loop.bas").c_str()), 0);
  struct Case {
    std::string path;
    std::string target;  // empty: an error
  };
  const std::vector<Case> cases = {
      {dir / "shared/Real.bas", dir / "shared/Real.bas"},
      {dir / "one.bas", dir / "shared/Real.bas"},
      {dir / "two.bas", dir / "shared/Real.bas"},
      {dir / "dangling.bas", dir / "shared/Gone.bas"},  // where a missing file would be put back
      {dir / "missing.bas", dir / "missing.bas"},
      {dir / "loop.bas", ""},
  };
  for (const Case& c : cases) {
    auto target = FinalTarget(c.path);
    if (c.target.empty()) {
      ASSERT_FALSE(target.ok()) << c.path;
      EXPECT_EQ(target.error().reason, std::strerror(ELOOP));
    } else {
      ASSERT_TRUE(target.ok()) << c.path;
      EXPECT_EQ(target.value(), c.target);
    }
  }
}

TEST(FileQueries, LinksAndLocks) {
  TempDir dir;
  WriteBytes(dir / "a.bas", "text");
  ASSERT_TRUE(LinkFile(dir / "a.bas", dir / "a.ba!").status.ok());
  EXPECT_EQ(ReadBytes(dir / "a.ba!"), "text");
  const LinkOutcome taken = LinkFile(dir / "a.bas", dir / "a.ba!");
  EXPECT_FALSE(taken.status.ok());
  EXPECT_FALSE(taken.unsupported);
  // The switch tests use to stand for a file system without hard links.
  RefuseHardLinks(true);
  const LinkOutcome refused = LinkFile(dir / "a.bas", dir / "b.ba!");
  EXPECT_TRUE(refused.unsupported);
  EXPECT_FALSE(PathExists(dir / "b.ba!"));
  EXPECT_TRUE(RenameNoReplace(dir / "a.ba!", dir / "b.ba!").ok());
  RefuseHardLinks(false);

  // ReplaceFile replaces; the lock of an open writer is seen by others.
  WriteBytes(dir / "new", "new");
  ASSERT_TRUE(ReplaceFile(dir / "new", dir / "a.bas").ok());
  EXPECT_EQ(ReadBytes(dir / "a.bas"), "new");
  EXPECT_FALSE(IsLockedByAnother(dir / "a.bas"));
  {
    const int fd = ::open((dir / "a.bas").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(IsLockedByAnother(dir / "a.bas"));
    ::close(fd);
  }
  EXPECT_FALSE(IsLockedByAnother(dir / "a.bas"));
  EXPECT_FALSE(IsLockedByAnother(dir / "nosuch"));
  EXPECT_TRUE(SyncDirectory(dir.path()).ok());
}

class DirectoryListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"b.fr!", "A.BA!", "c.frm!", "d.fr", "main.@$@", "MOD.@$@", "keep.frm"}) {
      WriteBytes(dir / name, name);
    }
    ASSERT_EQ(::mkdir((dir / "e.fr!").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "sub.@$@").c_str(), 0755), 0);
    WriteBytes(dir / "sub.@$@/inner.@$@", "inner");
    WriteBytes(dir / "e.fr!/inner.fr!", "inner");
    // Links are not regular files: neither a link to a directory nor one to a file.
    ASSERT_EQ(::symlink("e.fr!", (dir / "f.fr!").c_str()), 0);
    ASSERT_EQ(::symlink("keep.frm", (dir / "g.@$@").c_str()), 0);
  }
  TempDir dir;
};

TEST_F(DirectoryListingTest, FindMatchingListsRegularFilesOfTheDirectory) {
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  } const cases[] = {
      {"*.?\?!", {"A.BA!", "b.fr!"}},
      {"*.@$@", {"MOD.@$@", "main.@$@"}},
      {"*.FRM", {"keep.frm"}},
      {"*.xyz", {}},
  };
  for (const Case& c : cases) {
    auto found = FindMatching(dir.path(), c.pattern);
    ASSERT_TRUE(found.ok()) << found.error().Message();
    EXPECT_EQ(found.value(), c.names) << c.pattern;
  }
}

TEST_F(DirectoryListingTest, FindMatchingInMissingDirectoryIsAnError) {
  auto found = FindMatching(dir / "nosuch", "*");
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().path, dir / "nosuch");
  EXPECT_EQ(found.error().reason, std::strerror(ENOENT));
}

TEST_F(DirectoryListingTest, DeleteMatchingDeletesOnlyMatchingRegularFiles) {
  ASSERT_TRUE(DeleteMatching(dir.path(), "*.@$@").ok());
  EXPECT_FALSE(PathExists(dir / "main.@$@"));
  EXPECT_FALSE(PathExists(dir / "MOD.@$@"));
  EXPECT_TRUE(IsDirectory(dir / "sub.@$@"));
  EXPECT_EQ(ReadBytes(dir / "sub.@$@/inner.@$@"), "inner");
  EXPECT_TRUE(PathExists(dir / "g.@$@"));
  EXPECT_EQ(ReadBytes(dir / "keep.frm"), "keep.frm");
  EXPECT_EQ(ReadBytes(dir / "b.fr!"), "b.fr!");

  ASSERT_TRUE(DeleteMatching(dir.path(), "*.?\?!").ok());
  EXPECT_FALSE(PathExists(dir / "b.fr!"));
  EXPECT_FALSE(PathExists(dir / "A.BA!"));
  EXPECT_TRUE(PathExists(dir / "c.frm!"));
  EXPECT_EQ(ReadBytes(dir / "e.fr!/inner.fr!"), "inner");
}

TEST_F(DirectoryListingTest, DeleteMatchingInMissingDirectoryIsAnError) {
  EXPECT_FALSE(DeleteMatching(dir / "nosuch", "*.@$@").ok());
}

// Both the public rename and its link fallback must keep the same promises.
struct RenameFunction {
  const char* name;
  std::function<Status(const std::string&, const std::string&)> rename;
};

void PrintTo(const RenameFunction& function, std::ostream* out) { *out << function.name; }

class RenameTest : public ::testing::TestWithParam<RenameFunction> {
 protected:
  TempDir dir;
};

TEST_P(RenameTest, MovesTheFile) {
  WriteBytes(dir / "main.frm", "text");
  ASSERT_TRUE(GetParam().rename(dir / "main.frm", dir / "main.fr!").ok());
  EXPECT_FALSE(PathExists(dir / "main.frm"));
  EXPECT_EQ(ReadBytes(dir / "main.fr!"), "text");
}

TEST_P(RenameTest, NeverReplacesAnExistingFile) {
  WriteBytes(dir / "main.@$@", "new");
  WriteBytes(dir / "main.frm", "old");
  const Status moved = GetParam().rename(dir / "main.@$@", dir / "main.frm");
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.error().reason, std::strerror(EEXIST));
  EXPECT_NE(moved.error().path.find("main.@$@"), std::string::npos);
  EXPECT_NE(moved.error().path.find("main.frm"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir / "main.@$@"), "new");
  EXPECT_EQ(ReadBytes(dir / "main.frm"), "old");
}

TEST_P(RenameTest, MissingSourceIsAnError) {
  const Status moved = GetParam().rename(dir / "nosuch", dir / "target");
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.error().reason, std::strerror(ENOENT));
  EXPECT_FALSE(PathExists(dir / "target"));
}

// RenameNoReplace where the file system lacks renameat2's RENAME_NOREPLACE
// (links: true) or that and hard links too (FAT: a look, then a rename).
Status RenameWithout(const std::string& from, const std::string& to, bool links) {
  RefuseNoReplaceRenames(true);
  RefuseHardLinks(!links);
  Status moved = RenameNoReplace(from, to);
  RefuseNoReplaceRenames(false);
  RefuseHardLinks(false);
  return moved;
}

INSTANTIATE_TEST_SUITE_P(
    Platform, RenameTest,
    ::testing::Values(RenameFunction{"RenameNoReplace", RenameNoReplace}, RenameFunction{"RenameByLink", RenameByLink},
                      RenameFunction{"WithoutRenameat2",
                                     [](const std::string& from, const std::string& to) {
                                       return RenameWithout(from, to, true);
                                     }},
                      RenameFunction{"WithoutRenameat2OrLinks",
                                     [](const std::string& from, const std::string& to) {
                                       return RenameWithout(from, to, false);
                                     }}),
                         [](const ::testing::TestParamInfo<RenameFunction>& info) { return info.param.name; });

TEST(FileQueries, RemoveFileAndKinds) {
  TempDir dir;
  WriteBytes(dir / "f", "x");
  ASSERT_EQ(::mkdir((dir / "d").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("nosuch", (dir / "dangling").c_str()), 0);

  EXPECT_TRUE(PathExists(dir / "f"));
  EXPECT_TRUE(IsRegularFile(dir / "f"));
  EXPECT_FALSE(IsDirectory(dir / "f"));
  EXPECT_TRUE(IsDirectory(dir / "d"));
  EXPECT_FALSE(IsRegularFile(dir / "d"));
  EXPECT_TRUE(PathExists(dir / "dangling"));  // the name is taken
  EXPECT_FALSE(IsRegularFile(dir / "dangling"));
  EXPECT_FALSE(PathExists(dir / "nosuch"));

  EXPECT_TRUE(RemoveFile(dir / "f").ok());
  EXPECT_FALSE(PathExists(dir / "f"));
  EXPECT_TRUE(RemoveFile(dir / "f").ok()) << "a file already gone is not an error";
  const Status removed = RemoveFile(dir / "d");
  EXPECT_FALSE(removed.ok());
  EXPECT_TRUE(IsDirectory(dir / "d"));
}

TEST(FileQueries, LastModifiedIsLocalTime) {
  TempDir dir;
  WriteBytes(dir / "f", "x");
  const std::time_t when = 825528600;  // 1996-02-28, a fixed moment
  const timeval times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimes((dir / "f").c_str(), times), 0);
  std::tm expected{};
  ASSERT_NE(::localtime_r(&when, &expected), nullptr);

  auto modified = LastModified(dir / "f");
  ASSERT_TRUE(modified.ok()) << modified.error().Message();
  EXPECT_EQ(modified.value().tm_year, expected.tm_year);
  EXPECT_EQ(modified.value().tm_mon, expected.tm_mon);
  EXPECT_EQ(modified.value().tm_mday, expected.tm_mday);
  EXPECT_EQ(modified.value().tm_hour, expected.tm_hour);
  EXPECT_EQ(modified.value().tm_min, expected.tm_min);

  auto missing = LastModified(dir / "nosuch");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().path, dir / "nosuch");
  EXPECT_EQ(missing.error().reason, std::strerror(ENOENT));
}

}  // namespace
}  // namespace lw
