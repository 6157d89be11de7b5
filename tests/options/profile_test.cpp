#include "platform/profile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::GiveToChild;
using testing::InChildProcess;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(ProfileText, Lookup) {
  const std::string handEdited =
      "; written by hand\r\n"
      "Top=before any section\r\n"
      "[Other]\r\n"
      "Key=other\r\n"
      "\r\n"
      "  [ options ]  \n"
      "; Key=commented out\r\n"
      "odd line without equals\r\n"
      "=no key\r\n"
      "  Key   =   spaced value  \t\r\n"
      "Empty=\r\n"
      "Eq=a=b\n"
      "Key=second\r\n"
      "Tail=no line end";
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  } const cases[] = {
      {"Options", "Key", "spaced value"},  // blanks around key and value and in the header
      {"OPTIONS", "key", "spaced value"},  // letter case ignored
      {" Options ", " Key ", "spaced value"},
      {"Options", "Empty", ""},
      {"Options", "Eq", "a=b"},  // cut at the first "="
      {"Options", "Tail", "no line end"},
      {"Other", "Key", "other"},
      {"Options", "Missing", std::nullopt},
      {"Missing", "Key", std::nullopt},
      {"Options", "; Key", std::nullopt},  // comments are not keys
      {"Options", "odd line without equals", std::nullopt},
      {"Options", "Top", std::nullopt},  // keys before any section belong to none
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileLookup(handEdited, c.section, c.key), c.value) << c.section << "/" << c.key;
  }
}

TEST(ProfileText, FirstOfDuplicateSectionsWins) {
  const std::string text = "[A]\r\nx=1\r\n[B]\r\n[a]\r\nx=2\r\ny=3\r\n";
  EXPECT_EQ(ProfileLookup(text, "a", "x"), "1");
  EXPECT_EQ(ProfileLookup(text, "a", "y"), std::nullopt);
  EXPECT_EQ(ProfileAssign(text, "A", "x", "9"), "[A]\r\nx=9\r\n[B]\r\n[a]\r\nx=2\r\ny=3\r\n");
  EXPECT_EQ(ProfileAssign(text, "A", "y", "4"), "[A]\r\nx=1\r\ny=4\r\n[B]\r\n[a]\r\nx=2\r\ny=3\r\n");
}

TEST(ProfileText, Assign) {
  struct Case {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
  } const cases[] = {
      {"a new file", "", "Options", "Indent", "2", "[Options]\r\nIndent=2\r\n"},
      {"replace in place, other bytes kept", "; c\r\n[Options]\r\n  indent = 4  \r\nX=1\n", "Options", "Indent", "2",
       "; c\r\n[Options]\r\n  indent = 2  \r\nX=1\n"},
      {"replace an empty value", "[O]\r\nK=\r\n", "O", "K", "v", "[O]\r\nK=v\r\n"},
      {"replace with an empty value", "[O]\r\nK=old\r\n", "O", "K", "", "[O]\r\nK=\r\n"},
      {"only the first of duplicate keys", "[O]\r\nK=1\r\nK=2\r\n", "O", "K", "3", "[O]\r\nK=3\r\nK=2\r\n"},
      {"append after the last non-blank line of the section", "[O]\r\nA=1\r\n; note\r\n\r\n[P]\r\nB=2\r\n", "O", "K",
       "v", "[O]\r\nA=1\r\n; note\r\nK=v\r\n\r\n[P]\r\nB=2\r\n"},
      {"append to an empty section", "[O]\r\n\r\n[P]\r\n", "O", "K", "v", "[O]\r\nK=v\r\n\r\n[P]\r\n"},
      {"append keeps the section's LF style", "[O]\nA=1\n", "o", "K", "v", "[O]\nA=1\nK=v\n"},
      {"append to a last line without an end", "[O]\r\nA=1", "O", "K", "v", "[O]\r\nA=1\r\nK=v\r\n"},
      {"append to a header without an end", "[O]", "O", "K", "v", "[O]\r\nK=v\r\n"},
      {"new section at the end", "[P]\r\nB=2\r\n", "Options", "K", "v", "[P]\r\nB=2\r\n[Options]\r\nK=v\r\n"},
      {"new section after a text without a final end", "[P]\nB=2", "O", "K", "v", "[P]\nB=2\n[O]\nK=v\n"},
      {"value cut at its first CR or LF", "", "O", "K", "one\r\nEvil=1", "[O]\r\nK=one\r\n"},
      {"blanks around a value are not written", "[O]\r\nK = old\r\n", "O", "K", "  new \t", "[O]\r\nK = new\r\n"},
      {"value cut at a lone LF", "[O]\r\nK=old\r\n", "O", "K", "a\nb", "[O]\r\nK=a\r\n"},
      {"unusable key leaves the text alone", "[O]\r\n", "O", "a=b", "v", "[O]\r\n"},
      {"unusable section leaves the text alone", "[O]\r\n", "O]", "K", "v", "[O]\r\n"},
      {"mixed line ends kept", "[O]\r\nA=1\nB=2\rC=3\r\n", "O", "B", "9", "[O]\r\nA=1\nB=9\rC=3\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileAssign(c.text, c.section, c.key, c.value), c.expected) << c.name;
  }
}

TEST(ProfileText, AssignedValueReadsBack) {
  const std::string texts[] = {"", "[O]\r\nA=1\r\n", "x\r\n[P]\nK=1\n[O]\r", "[O]\r\nK = old ; not a comment\r\n"};
  const char* values[] = {"", "plain", "with = sign", "trailing ;", "[bracket]", "  blanks around \t"};
  for (const std::string& text : texts) {
    for (const char* value : values) {
      const std::string assigned = ProfileAssign(text, "O", "K", value);
      EXPECT_EQ(ProfileLookup(assigned, "o", "k"), Trim(value)) << "'" << text << "' '" << value << "'";
      EXPECT_EQ(ProfileAssign(assigned, "O", "K", value), assigned) << "assigning twice changes nothing";
    }
  }
}

class ProfileFile : public ::testing::Test {
 protected:
  // Names in dir, or in its folder sub: more than expected are leftover
  // temporary files.
  std::vector<std::string> Names(const std::string& sub = "") const {
    std::vector<std::string> names;
    if (DIR* handle = ::opendir((sub.empty() ? dir.path() : dir / sub).c_str())) {
      while (const dirent* entry = ::readdir(handle)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      ::closedir(handle);
    }
    return names;
  }
  TempDir dir;
};

TEST_F(ProfileFile, MissingFileReadsEmptyAndIsCreated) {
  const std::string path = dir / "kavro.ini";
  auto text = ReadProfileFile(path);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), "");
  EXPECT_EQ(GetPrivateProfileString("Options", "Indent", "fallback", path), "fallback");
  ASSERT_TRUE(WritePrivateProfileString("Options", "Indent", "4", path).ok());
  EXPECT_EQ(ReadBytes(path), "[Options]\r\nIndent=4\r\n");
  EXPECT_EQ(GetPrivateProfileString("options", "INDENT", "fallback", path), "4");
  EXPECT_EQ(GetPrivateProfileString("Options", "Missing", "fallback", path), "fallback");
  EXPECT_EQ(Names(), std::vector<std::string>{"kavro.ini"});
}

TEST_F(ProfileFile, RewriteKeepsOtherBytesAndModeAndLeavesNoTemporary) {
  const std::string path = dir / "kavro.ini";
  WriteBytes(path, "; mine\n[Other]\r\nA = 1\n[Options]\r\nIndent=4\r\n");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(WritePrivateProfileString("Options", "Indent", "8", path).ok());
  EXPECT_EQ(ReadBytes(path), "; mine\n[Other]\r\nA = 1\n[Options]\r\nIndent=8\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"kavro.ini"});
}

TEST_F(ProfileFile, WriteThroughSymbolicLinkKeepsTheLink) {
  WriteBytes(dir / "real.ini", "[O]\r\nK=1\r\n");
  ASSERT_EQ(::symlink("real.ini", (dir / "link.ini").c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileString("O", "K", "2", dir / "link.ini").ok());
  struct stat info {};
  ASSERT_EQ(::lstat((dir / "link.ini").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadBytes(dir / "real.ini"), "[O]\r\nK=2\r\n");
}

TEST_F(ProfileFile, FailuresAreReportedAndLoseNothing) {
  ::mkdir((dir / "folder.ini").c_str(), 0755);
  EXPECT_FALSE(ReadProfileFile(dir / "folder.ini").ok());
  // Opening a FIFO would wait for a writer: refused without a wait.
  ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
  auto fifo = ReadProfileFile(dir / "pipe.ini");
  ASSERT_FALSE(fifo.ok());
  EXPECT_EQ(fifo.error().reason, "not a regular file");
  ::unlink((dir / "pipe.ini").c_str());
  EXPECT_EQ(GetPrivateProfileString("O", "K", "fb", dir / "folder.ini"), "fb");
  const Status wrote = WritePrivateProfileString("O", "K", "v", dir / "folder.ini");
  ASSERT_FALSE(wrote.ok());
  EXPECT_EQ(wrote.error().path, dir / "folder.ini");
  EXPECT_FALSE(WritePrivateProfileString("O", "K", "v", dir / "no/such/dir/kavro.ini").ok());
  EXPECT_FALSE(WritePrivateProfileString("O", "", "v", dir / "kavro.ini").ok());
  EXPECT_EQ(Names(), std::vector<std::string>{"folder.ini"});
}

TEST_F(ProfileFile, FailedWriteKeepsTheFileAndLeavesNoTemporary) {
  // A file size limit makes the write fail for root too.
  const std::string path = dir / "kavro.ini";
  const std::string original = "[Options]\r\nIndent=4\r\n";
  WriteBytes(path, original);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 64;
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Status wrote = WritePrivateProfileString("Options", "ProjectTitle", std::string(200, 'x'), path);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  ASSERT_FALSE(wrote.ok());
  EXPECT_EQ(wrote.error().path, path);
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(Names(), std::vector<std::string>{"kavro.ini"});
}

// The permission cases run in a child that owns the folder and the file but
// lacks one right on them; run as root, the child drops its rights so that
// the missing right binds it too. Returns 0 when the write was refused.
class ProfilePermissions : public ProfileFile {
 protected:
  int RefusedInChild(const std::string& path) {
    return InChildProcess([&] { return WritePrivateProfileString("Options", "Indent", "8", path).ok() ? 1 : 0; },
                          true);
  }
};

TEST_F(ProfilePermissions, ReadOnlyDirectoryIsAnErrorAndKeepsTheFile) {
  const std::string ro = dir / "ro";
  const std::string path = dir / "ro/kavro.ini";
  const std::string original = "[Options]\r\nIndent=4\r\n";
  ASSERT_EQ(::mkdir(ro.c_str(), 0755), 0);
  WriteBytes(path, original);
  ASSERT_TRUE(GiveToChild(dir.path()) && GiveToChild(ro) && GiveToChild(path));
  ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
  EXPECT_EQ(RefusedInChild(path), 0);
  ASSERT_EQ(::chmod(ro.c_str(), 0755), 0);
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(Names("ro"), std::vector<std::string>{"kavro.ini"});
}

TEST_F(ProfilePermissions, UnreadableFileIsNeverReplaced) {
  const std::string path = dir / "kavro.ini";
  const std::string original = "[Keep]\r\nA=1\r\n";
  WriteBytes(path, original);
  ASSERT_TRUE(GiveToChild(dir.path()) && GiveToChild(path));
  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
  EXPECT_EQ(RefusedInChild(path), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(Names(), std::vector<std::string>{"kavro.ini"});
}

}  // namespace
}  // namespace lw
