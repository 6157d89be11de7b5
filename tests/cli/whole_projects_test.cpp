// Whole VB5/VB6 projects through the built program: groups of projects, and
// projects whose file names are in another language than English, written in
// the code page of the Windows machine that saved them while the disk holds
// UTF-8 names (as a checkout or an unpacked zip does).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/shell.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutcome;
using testing::ReadBytes;
using testing::ShellQuoted;
using testing::TempDir;
using testing::WriteBytes;

const std::string Messy = "Sub A ()\r\nIf x Then\r\ny = 1\r\nEnd If\r\nEnd Sub\r\n";
const std::string Formatted = "Sub A ()\r\n  If x Then\r\n    y = 1\r\n  End If\r\nEnd Sub\r\n";

bool HavePoppler() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

class WholeProjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = m_dir.path();
    fs::create_directories(m_root / ".git");  // no project style file from above
  }

  CommandOutcome Run(const std::string& args) {
    return testing::RunCommand("cd " + ShellQuoted(m_root.string()) + " && env LINEWRIGHT_INI=" +
                                   ShellQuoted((m_root / "absent.ini").string()) + " " +
                                   ShellQuoted(LW_LINEWRIGHT_BIN) + " " + args,
                               m_root);
  }
  void Write(const std::string& relative, const std::string& bytes) {
    fs::create_directories((m_root / relative).parent_path());
    WriteBytes(m_root / relative, bytes);
  }
  std::string Read(const std::string& relative) const { return ReadBytes(m_root / relative); }

  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
      if (entry.is_regular_file()) files[entry.path().string()] = ReadBytes(entry.path());
    }
    return files;
  }

  TempDir m_dir;
  fs::path m_root;
};

// A group of two projects in two folders, and one that is missing.
TEST_F(WholeProjectsTest, AGroupWorksOnEachOfItsProjects) {
  Write("App/App.vbp", "Type=Exe\r\nForm=Main.frm\r\nClass=cItem; cItem.cls\r\n");
  Write("App/Main.frm", "VERSION 5.00\r\nBegin VB.Form Main\r\nCaption = \"x\"\r\nEnd\r\n" + Messy);
  Write("App/cItem.cls", "VERSION 1.0 CLASS\r\nBEGIN\r\nMultiUse = -1\r\nEND\r\n" + Messy);
  Write("Lib/Lib.vbp", "Type=OleDll\r\nModule=Util; Util.bas\r\n");
  Write("Lib/Util.bas", Messy);
  Write("All.vbg", "VBGROUP 5.0\r\nStartupProject=App\\App.vbp\r\nProject=Lib\\Lib.vbp\r\n");

  const CommandOutcome listed = Run("list All.vbg");
  EXPECT_EQ(listed.code, 0) << listed.err;
  // As the window lists a group: each entry a path below the group's folder.
  EXPECT_EQ(listed.out, "class=citem; app\\cItem.cls\nform=app\\Main.frm\nmodule=util; lib\\Util.bas\n");

  const CommandOutcome check = Run("format --check All.vbg");
  EXPECT_EQ(check.code, 1) << check.err;
  EXPECT_EQ(check.out, "App/cItem.cls\nApp/Main.frm\nLib/Util.bas\n");

  // FILEs of a group: each may be in any of its projects.
  const auto before = Snapshot();
  const CommandOutcome unknown = Run("format All.vbg util.bas nosuch.bas");
  EXPECT_EQ(unknown.code, 2);
  EXPECT_EQ(unknown.err, "linewright: nosuch.bas: not a file of the project All.vbg\n");
  EXPECT_EQ(Snapshot(), before);
  const CommandOutcome some = Run("format All.vbg util.bas citem.cls");
  EXPECT_EQ(some.code, 0) << some.err;
  EXPECT_EQ(some.out,
            "Processing cItem.cls\nRenaming cItem.cls\nRenaming cItem.@$@\nProcessing Completed!\n"
            "Processing Util.bas\nRenaming Util.bas\nRenaming Util.@$@\nProcessing Completed!\n");
  EXPECT_EQ(Read("Lib/Util.bas"), Formatted);
  EXPECT_EQ(Read("App/Main.frm").find(Formatted), std::string::npos);  // not asked for

  // A project the group names that is missing fails alone.
  Write("All.vbg", Read("All.vbg") + "Project=Gone\\Gone.vbp\r\n");
  const CommandOutcome missing = Run("format All.vbg");
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.err, "linewright: Gone/Gone.vbp: cannot locate project: No such file or directory\n");
  EXPECT_NE(Read("App/Main.frm").find(Formatted), std::string::npos);
  EXPECT_EQ(Run("list All.vbg").code, 2);

  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  const CommandOutcome printed = Run("print -o out/all.pdf All.vbg");
  EXPECT_EQ(printed.code, 2);  // the missing project
  EXPECT_EQ(printed.out,
            "cItem.cls: 1 page to out/all.pdf\nMain.frm: 1 page to out/all.pdf\nUtil.bas: 1 page to out/all.pdf\n");
  const CommandOutcome pages = testing::RunCommand("pdfinfo " + ShellQuoted((m_root / "out/all.pdf").string()), m_root);
  EXPECT_NE(pages.out.find("Pages:           3"), std::string::npos) << pages.out;
  const CommandOutcome text =
      testing::RunCommand("pdftotext " + ShellQuoted((m_root / "out/all.pdf").string()) + " -", m_root);
  EXPECT_NE(text.out.find("cItem.cls (App.vbp)"), std::string::npos);
  EXPECT_NE(text.out.find("Util.bas (Lib.vbp)"), std::string::npos);
}

// Projects that share a folder, and a module, keep every backup: formatted
// one after the other, or all at once as a group, each backup holds the text
// its file had before the command that made it; and files that only look
// like backups stay.
TEST_F(WholeProjectsTest, ProjectsSharingAFolderKeepEveryBackup) {
  const auto project = [this](const std::string& name, const std::string& own) {
    Write("Src/" + name + ".vbp", "Type=Exe\r\nModule=" + own + "; " + own + ".bas\r\nModule=Shared; ..\\Common\\Shared.bas\r\n");
    Write("Src/" + own + ".bas", Messy);
  };
  for (const bool asGroup : {false, true}) {
    SCOPED_TRACE(asGroup ? "a group" : "one project after the other");
    fs::remove_all(m_root / "Src");
    fs::remove_all(m_root / "Common");
    project("calczaf", "Zaf");
    project("calmac", "Mac");
    project("calwds", "Wds");
    Write("Common/Shared.bas", Messy);
    Write("Src/notes.tx!", "notes");
    Write("Src/report.do!", "report");
    Write("Src/All.vbg", "VBGROUP 5.0\r\nStartupProject=calczaf.vbp\r\nProject=calmac.vbp\r\nProject=calwds.vbp\r\n");
    if (asGroup) {
      const CommandOutcome group = Run("format Src/All.vbg");
      EXPECT_EQ(group.code, 0) << group.err;
    } else {
      for (const char* one : {"calczaf", "calmac", "calwds"}) {
        const CommandOutcome single = Run("format Src/" + std::string(one) + ".vbp");
        EXPECT_EQ(single.code, 0) << single.err;
      }
    }
    for (const char* own : {"Zaf", "Mac", "Wds"}) {
      EXPECT_EQ(Read("Src/" + std::string(own) + ".bas"), Formatted) << own;
      EXPECT_EQ(Read("Src/" + std::string(own) + ".ba!"), Messy) << own;
    }
    EXPECT_EQ(Read("Common/Shared.bas"), Formatted);
    // Three commands each back up the text before them; one group keeps the first.
    EXPECT_EQ(Read("Common/Shared.ba!"), asGroup ? Messy : Formatted);
    EXPECT_EQ(Read("Src/notes.tx!"), "notes");
    EXPECT_EQ(Read("Src/report.do!"), "report");
  }
}

// A Spanish project saved on Windows: its lines hold Windows-1252 bytes,
// the disk UTF-8 names in capitals.
TEST_F(WholeProjectsTest, Windows1252NamesFindTheirUtf8Files) {
  Write("Es/Ventas.vbp", "Form=Pedido.frm\r\nModule=M\xF3" "dulo1; M\xF3" "dulo1.bas\r\nClass=Se\xF1" "al; Se\xF1" "al.cls\r\n");
  Write("Es/PEDIDO.FRM", Messy);
  Write("Es/M\u00D3DULO1.BAS", Messy);
  const CommandOutcome listed = Run("list Es/Ventas.vbp");
  EXPECT_EQ(listed.code, 0) << listed.err;
  // The missing Se\u00F1al.cls as the project spells it.
  EXPECT_EQ(listed.out, "class=se\u00F1al; Se\u00F1al.cls\nform=PEDIDO.FRM\nmodule=m\u00F3dulo1; M\u00D3DULO1.BAS\n");

  const CommandOutcome o = Run("format Es/Ventas.vbp");
  EXPECT_EQ(o.code, 2);  // Señal.cls is missing
  EXPECT_NE(o.out.find("Processing M\u00D3DULO1.BAS\nRenaming M\u00D3DULO1.BAS\nRenaming M\u00D3DULO1.@$@\n"),
            std::string::npos)
      << o.out;
  // A missing file is named as the project spells it.
  EXPECT_NE(o.out.find("Skipped Se\u00F1al.cls: cannot locate source file: No such file or directory"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.err.find("Es/Se\u00F1al.cls: cannot locate source file"), std::string::npos) << o.err;
  EXPECT_EQ(Read("Es/M\u00D3DULO1.BAS"), Formatted);
  EXPECT_EQ(Read("Es/M\u00D3DULO1.BA!"), Messy);

  // A FILE typed in UTF-8, in any letter case.
  Write("Es/M\u00D3DULO1.BAS", Messy);
  EXPECT_EQ(Run("format --check Es/Ventas.vbp M\u00D3DULO1.bas").code, 1);

  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  const CommandOutcome printed = Run("print -o out Es/Ventas.vbp m\u00F3dulo1.bas");
  EXPECT_EQ(printed.code, 0) << printed.err;
  EXPECT_EQ(printed.out, "M\u00D3DULO1.BAS: 1 page to out/M\u00D3DULO1.BAS.pdf\n");
  EXPECT_TRUE(fs::exists(m_root / "out/M\u00D3DULO1.BAS.pdf"));
}

// A Japanese project in Shift-JIS: "ア" (83 41) has an "A" as its second
// byte, "表" (95 5C) and "ソ" (83 5C) a "\".
TEST_F(WholeProjectsTest, ShiftJisNamesKeepTheirSecondBytes) {
  const std::string app = "\x83\x41\x83\x76\x83\x8A";             // アプリ
  const std::string folder = "\x95\x5C\x8E\xA6";                  // 表示
  const std::string source = "\x83\x5C\x81\x5B\x83\x58";          // ソース
  Write("Jp/Jp.vbp", "Form=" + app + ".frm\r\nModule=Main; " + folder + "\\" + source + ".bas\r\n");
  Write("Jp/\u30A2\u30D7\u30EA.frm", Messy);
  Write("Jp/\u8868\u793A/\u30BD\u30FC\u30B9.BAS", Messy);

  const CommandOutcome listed = Run("list --codepage 932 Jp/Jp.vbp");
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.out, "form=\u30A2\u30D7\u30EA.frm\nmodule=main; \u8868\u793A\\\u30BD\u30FC\u30B9.BAS\n");

  const CommandOutcome o = Run("format --codepage shift-jis Jp/Jp.vbp");
  EXPECT_EQ(o.code, 0) << o.err << o.out;
  EXPECT_EQ(Read("Jp/\u30A2\u30D7\u30EA.frm"), Formatted);
  EXPECT_EQ(Read("Jp/\u8868\u793A/\u30BD\u30FC\u30B9.BAS"), Formatted);
  EXPECT_NE(o.out.find("Processing \u8868\u793A\\\u30BD\u30FC\u30B9.BAS\n"), std::string::npos) << o.out;
  // The project file keeps its bytes.
  EXPECT_EQ(Read("Jp/Jp.vbp"), "Form=" + app + ".frm\r\nModule=Main; " + folder + "\\" + source + ".bas\r\n");

  // Listings: their files and headers name the files as they read.
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  const CommandOutcome printed = Run("print --codepage 932 -o out Jp/Jp.vbp");
  EXPECT_EQ(printed.code, 0) << printed.err;
  const std::string pdf = (m_root / "out/\u30BD\u30FC\u30B9.BAS.pdf").string();
  ASSERT_TRUE(fs::exists(pdf)) << printed.out;
  EXPECT_TRUE(fs::exists(m_root / "out/\u30A2\u30D7\u30EA.frm.pdf")) << printed.out;
  const CommandOutcome text = testing::RunCommand("pdftotext " + ShellQuoted(pdf) + " -", m_root);
  EXPECT_NE(text.out.find("\u8868\u793A\\\u30BD\u30FC\u30B9.BAS (Jp.vbp)"), std::string::npos) << text.out;
}

// With --codepage auto the names are read in the code page detected in the
// project file; a few short names are too little to tell, and are read in
// Windows-1252 with a note.
TEST_F(WholeProjectsTest, AutoReadsTheNamesInTheCodePageOfTheProjectFile) {
  const std::string app = "\x83\x41\x83\x76\x83\x8A";                                  // アプリ
  const std::string folder = "\x95\x5C\x8E\xA6";                                       // 表示
  const std::string source = "\x83\x5C\x81\x5B\x83\x58";                               // ソース
  const std::string title = "\x94\xCC\x94\x84\x8A\xC7\x97\x9D\x83\x56\x83\x58\x83\x65\x83\x80";  // 販売管理システム
  const std::string members = "Form=" + app + ".frm\r\nModule=Main; " + folder + "\\" + source + ".bas\r\n";
  Write("Jp/Jp.vbp", members + "Title=\"" + title + "\"\r\n");
  Write("Jp/Few.vbp", members);
  Write("Jp/\u30A2\u30D7\u30EA.frm", Messy);
  Write("Jp/\u8868\u793A/\u30BD\u30FC\u30B9.BAS", Messy);
  Write("Jp.vbg", "VBGROUP 5.0\r\nStartupProject=Jp\\Jp.vbp\r\n");

  const std::string names = "form=\u30A2\u30D7\u30EA.frm\nmodule=main; \u8868\u793A\\\u30BD\u30FC\u30B9.BAS\n";
  for (const char* project : {"Jp/Jp.vbp", "Jp.vbg"}) {
    SCOPED_TRACE(project);
    const CommandOutcome listed = Run(std::string("list --codepage auto ") + project);
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(listed.out, std::string(project) == "Jp.vbg"
                              ? "form=jp\\\u30A2\u30D7\u30EA.frm\nmodule=main; jp\\\u8868\u793A\\\u30BD\u30FC\u30B9.BAS\n"
                              : names);
  }
  const CommandOutcome o = Run("format --codepage auto Jp/Jp.vbp");
  EXPECT_EQ(o.code, 0) << o.err << o.out;
  EXPECT_EQ(Read("Jp/\u8868\u793A/\u30BD\u30FC\u30B9.BAS"), Formatted);

  const CommandOutcome few = Run("list --codepage auto Jp/Few.vbp");
  EXPECT_EQ(few.err,
            "linewright: the code page of the names in Few.vbp could not be told from its text; they are read in "
            "Windows-1252 (choose one with --codepage)\n");
  EXPECT_EQ(few.out.find("\u30A2"), std::string::npos) << few.out;

  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  const CommandOutcome printed = Run("print --codepage auto -o out Jp/Jp.vbp");
  EXPECT_EQ(printed.code, 0) << printed.err;
  const std::string pdf = (m_root / "out/\u30BD\u30FC\u30B9.BAS.pdf").string();  // as the disk spells it
  ASSERT_TRUE(fs::exists(pdf)) << printed.out;
  const CommandOutcome text = testing::RunCommand("pdftotext " + ShellQuoted(pdf) + " -", m_root);
  EXPECT_NE(text.out.find("\u8868\u793A\\\u30BD\u30FC\u30B9.BAS (Jp.vbp)"), std::string::npos) << text.out;
}

TEST_F(WholeProjectsTest, NamesThatMatchTwoFilesAreAnError) {
  Write("Am/Am.vbp", "Form=\xDCnit.frm\r\n");
  Write("Am/\u00DCNIT.frm", Messy);
  Write("Am/\u00FCnit.frm", Messy);
  const auto before = Snapshot();
  const CommandOutcome o = Run("format Am/Am.vbp");
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("several files match with letter case ignored: \u00DCNIT.frm, \u00FCnit.frm"), std::string::npos)
      << o.err;
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace lw
