#include "project/project_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/file_system.h"
#include "platform/line_reader.h"
#include "project/entry_file.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::GiveToChild;
using testing::InChildProcess;
using testing::TempDir;
using testing::WriteBytes;
using Entries = std::vector<ProjectEntry>;

TEST(ProjectLines, EntryLineIsASubstringTestInAnyCase) {
  struct Case {
    const char* line;
    bool entry;
  } const cases[] = {
      {"MAINFRM.FRM", true},
      {"Form=frmMain.Frm", true},
      {"Module=Module1; Module1.BAS", true},
      {"x.frmold", true},                 // extension followed by other text
      {"Title=\"Uses util.bas\"", true},  // any line that names such a file
      // The code members of VB5 and VB6 projects, by their key.
      {"Class=Class1; Class1.cls", true},
      {"class = cFoo; cFoo.cls", true},
      {"UserControl=ctlGrid.ctl", true},
      {"PROPERTYPAGE=ppGrid.pag", true},
      {"UserDocument=docMain.dob", true},
      {"Designer=DataEnv.Dsr", true},
      // Lines that only mention such a file, or whose key merely starts so.
      {"HelpFile=\"grid.cls\"", false},
      {"ExeName32=\"Grid.ctl\"", false},
      {"ResFile32=\"grid.pag\"", false},
      {"RelatedDoc=..\\docs\\grid.dob", false},
      {"Reference=*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#stdole2.tlb#OLE Automation", false},
      {"Classic=x.cls", false},
      {"Class", false},
      {"C:\\VB\\GRID.VBX", false},
      {"ProjWinSize=152,402,248,215", false},
      {"Object={F9043C88-F6F2-101A-A3C9-08002B2F49FB}#1.2#0; COMDLG32.OCX", false},
      {"basic.txt", false},
      {"frm", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsProjectEntryLine(c.line), c.entry) << "'" << c.line << "'";
}

TEST(ProjectText, Parse) {
  struct Case {
    const char* name;
    std::string text;
    Entries entries;
  } const cases[] = {
      {"older kind: upper case names, a VBX and a setting",
       "MAINFRM.FRM\r\nC:\\VB\\GRID.VBX\r\nUTIL.BAS\r\nProjWinSize=152,402,248,215\r\n",
       {"mainfrm.frm", "util.bas"}},
      {"older kind with relative paths",
       "..\\COMMON\\ABOUT.FRM\r\nSub\\Dlg.frm\r\n",
       {"..\\common\\about.frm", "sub\\dlg.frm"}},
      {"newer kind: form, module, class and icon-form lines",
       "Type=Exe\r\nForm=frmMain.frm\r\nModule=Module1; Module1.bas\r\nClass=Class1; Class1.cls\r\n"
       "IconForm=\"frmMain\"\r\n",
       {"class=class1; class1.cls", "form=frmmain.frm", "module=module1; module1.bas"}},
      {"every member kind, sorted with the others",
       "UserControl=ctlGrid.ctl\r\nDesigner=DataEnv.Dsr\r\nPropertyPage=ppGrid.pag\r\nUserDocument=docMain.dob\r\n"
       "Form=a.frm\r\nHelpFile=\"x.cls\"\r\n",
       {"designer=dataenv.dsr", "form=a.frm", "propertypage=ppgrid.pag", "usercontrol=ctlgrid.ctl",
        "userdocument=docmain.dob"}},
      {"a reference line that happens to hold .bas is taken",
       "Reference=*\\G{0}#1.0#0#..\\LIB\\MY.BASETYPES.TLB#Types\r\nForm=a.frm\r\n",
       {"form=a.frm", "reference=*\\g{0}#1.0#0#..\\lib\\my.basetypes.tlb#types"}},
      {"a title that names a module is an entry", "Title=\"See Util.BAS\"\r\n", {"title=\"see util.bas\""}},
      {"duplicates stay", "Form=A.frm\r\nForm=a.FRM\r\n", {"form=a.frm", "form=a.frm"}},
      {"leading blanks stay and sort first", "b.frm\r\n  c.frm\r\na.bas  \r\n", {"  c.frm", "a.bas  ", "b.frm"}},
      {"LF, CR and a last line without an end", "b.frm\na.frm\rc.bas\r\nd.bas", {"a.frm", "b.frm", "c.bas", "d.bas"}},
      {"blank lines and CR LF pairs in a row", "\r\n\r\na.frm\r\n\n\r\r", {"a.frm"}},
      {"only ASCII letters are lower-cased",
       "\xC4"
       "BC.FRM\r\n",
       {"\xC4"
        "bc.frm"}},
      {"no members", "Type=Exe\r\nObject={0}#1.0#0; x.ocx\r\n", {}},
      {"empty text", "", {}},
      {"a byte-order mark is not part of the first line",
       "\xEF\xBB\xBF" "Form=A.frm\r\n\xEF\xBB\xBF" "B.frm\r\n",
       {"form=a.frm", "\xEF\xBB\xBF" "b.frm"}},
  };
  // The text, the file and the file read one byte per fill all go through
  // the one parser and must agree.
  TempDir dir;
  for (const Case& c : cases) {
    auto parsed = ParseProjectText(c.text);
    ASSERT_TRUE(parsed.ok()) << c.name;
    EXPECT_EQ(parsed.value(), c.entries) << c.name;
    WriteBytes(dir / "p.vbp", c.text);
    auto read = ReadProject(dir / "p.vbp");
    ASSERT_TRUE(read.ok()) << c.name;
    EXPECT_EQ(read.value(), c.entries) << c.name << " (file)";
    LineReader bytewise(1);
    ASSERT_TRUE(bytewise.Open(dir / "p.vbp").ok());
    auto split = ReadProjectLines(bytewise);
    ASSERT_TRUE(split.ok()) << c.name;
    EXPECT_EQ(split.value(), c.entries) << c.name << " (one byte per fill)";
  }
}

TEST(ProjectText, NulByteIsAnErrorAsInAFile) {
  auto parsed = ParseProjectText(std::string("Form=a.frm\r\n\0", 13));
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().reason, "not a text file");
}

class ProjectFile : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(ProjectFile, ReadsEntriesSorted) {
  WriteBytes(dir / "p.vbp", "Form=MainFrm.frm\r\nModule=Orders; Orders.bas\r\nStartup=\"MainFrm\"\r\nForm=About.frm");
  auto entries = ReadProject(dir / "p.vbp");
  ASSERT_TRUE(entries.ok()) << entries.error().Message();
  EXPECT_EQ(entries.value(), (Entries{"form=about.frm", "form=mainfrm.frm", "module=orders; orders.bas"}));
}

// The project's own spelling of each entry is kept for naming its file;
// entries written in lower case keep none, a project that fails keeps none.
TEST_F(ProjectFile, KeepsHowTheProjectSpellsItsEntries) {
  WriteBytes(dir / "p.vbp", "\xEF\xBB\xBF" "Form=MainFrm.frm\r\nmodule=low; low.bas\r\nClass=cGone; Sub\\cGone.cls\r\n");
  FolderNames names;
  auto entries = ReadProject(dir / "p.vbp", DefaultCodePage, &names);
  ASSERT_TRUE(entries.ok()) << entries.error().Message();
  EXPECT_EQ(names.Spelled("form=mainfrm.frm"), "Form=MainFrm.frm");  // without the byte-order mark
  EXPECT_EQ(names.Spelled("class=cgone; sub\\cgone.cls"), "Class=cGone; Sub\\cGone.cls");
  EXPECT_EQ(names.Spellings().size(), 2u);
  EXPECT_EQ(names.Spelled("module=low; low.bas"), "module=low; low.bas");
  EXPECT_EQ(names.Spelled("form=other.frm"), "form=other.frm");

  // The first spelling of an entry stays; one that is not the entry's is none.
  names.KeepSpelling("form=mainfrm.frm", "FORM=MAINFRM.FRM");
  names.KeepSpelling("form=other.frm", "Form=Another.frm");
  EXPECT_EQ(names.Spelled("form=mainfrm.frm"), "Form=MainFrm.frm");
  EXPECT_EQ(names.Spelled("form=other.frm"), "form=other.frm");

  WriteBytes(dir / "binary.vbp", std::string("Form=Bin.frm\r\n\0\x01", 16));
  FolderNames failed;
  EXPECT_FALSE(ReadProject(dir / "binary.vbp", DefaultCodePage, &failed).ok());
  EXPECT_TRUE(failed.Spellings().empty());
}

TEST_F(ProjectFile, EmptyFileGivesNoEntries) {
  WriteBytes(dir / "p.mak", "");
  auto entries = ReadProject(dir / "p.mak");
  ASSERT_TRUE(entries.ok());
  EXPECT_TRUE(entries.value().empty());
}

TEST_F(ProjectFile, FailuresNameThePathAndReason) {
  WriteBytes(dir / "binary.vbp", std::string("Form=a.frm\r\n\0\x01", 14));
  ::mkdir((dir / "folder.vbp").c_str(), 0755);
  struct Case {
    std::string path;
    std::string reason;
  } const cases[] = {
      {dir / "missing.vbp", std::strerror(ENOENT)},
      {dir / "folder.vbp", std::strerror(EISDIR)},
      {dir / "binary.vbp", "not a text file"},
  };
  for (const Case& c : cases) {
    auto entries = ReadProject(c.path);
    ASSERT_FALSE(entries.ok()) << c.path;
    EXPECT_EQ(entries.error().path, c.path);
    EXPECT_EQ(entries.error().reason, c.reason) << c.path;
  }
}

// Run as root, the child drops its rights, so that the missing read
// permission binds it as it binds the owner.
TEST_F(ProjectFile, UnreadableFileIsAnError) {
  const std::string path = dir / "locked.mak";
  WriteBytes(path, "a.frm\r\n");
  ASSERT_TRUE(GiveToChild(dir.path()) && GiveToChild(path));
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  const int code = InChildProcess(
      [&] {
        auto entries = ReadProject(path);
        if (entries.ok()) return 10;
        if (entries.error().path != path) return 11;
        if (entries.error().reason != std::strerror(EACCES)) return 12;
        return 0;
      },
      true);
  EXPECT_EQ(code, 0) << "10: read, 11: another path named, 12: another reason";
}

TEST(EntryName, ListedFileName) {
  struct Case {
    const char* entry;
    const char* name;  // nullptr: an error
  } const cases[] = {
      {"module=module1; module1.bas", "module1.bas"},
      {"module=module1; sub\\module1.bas", "sub\\module1.bas"},
      {"module=m; m.bas ' trailing text", "m.bas ' trailing text"},  // runs to the end
      {"module=m;xm.bas", "m.bas"},                                  // always two characters after ";"
      {"module=a; b; c.bas", "b; c.bas"},                            // the first ";"
      {"form=mainfrm.frm", "mainfrm.frm"},
      {"form=sub\\dlg.frm", "sub\\dlg.frm"},
      {"form=a=b.frm", "a=b.frm"},  // after the first "="
      {"about.frm", "about.frm"},
      {"..\\common\\about.frm", "..\\common\\about.frm"},
      {"  lead.frm", "  lead.frm"},
      {"mdiform=mdi.frm", "mdi.frm"},  // contains "form="
      {"title=\"see util.bas\"", "title=\"see util.bas\""},
      // A class names its file as a module does, the other members as a form.
      {"class=cfoo; cfoo.cls", "cfoo.cls"},
      {"class=cfoo; ..\\shared\\cfoo.cls", "..\\shared\\cfoo.cls"},
      {"usercontrol=ctlgrid.ctl", "ctlgrid.ctl"},
      {"propertypage=pages\\ppgrid.pag", "pages\\ppgrid.pag"},
      {"userdocument=docmain.dob", "docmain.dob"},
      {"designer=dataenv.dsr", "dataenv.dsr"},
      {"class=cmodule=x; y.cls", "y.cls"},  // by its key, whatever the rest holds
      {"class=cfoo.cls", nullptr},          // no ";"
      {"usercontrol=", nullptr},
      {"module=module1.bas", nullptr},  // no ";"
      {"module=m;", nullptr},           // nothing after it
      {"module=m; ", nullptr},
      {"form=", nullptr},
      {"form=.", nullptr},
      {"form=sub\\", nullptr},
      {"form=sub\\..", nullptr},
      {"module=m; sub/.", nullptr},
      {"c:\\vb\\lib\\util.bas", nullptr},
      {"\\vb\\util.bas", nullptr},
      {"/usr/src/util.bas", nullptr},
      {"form=c:\\forms\\a.frm", nullptr},
      {"module=m; \\lib\\m.bas", nullptr},
  };
  for (const Case& c : cases) {
    auto name = ListedFileName(c.entry);
    if (c.name == nullptr) {
      ASSERT_FALSE(name.ok()) << c.entry << " gave " << name.value();
      EXPECT_EQ(name.error().what, "cannot locate source file");
      EXPECT_EQ(name.error().path, c.entry);
      EXPECT_FALSE(name.error().reason.empty());
    } else {
      ASSERT_TRUE(name.ok()) << c.entry << ": " << name.error().Message();
      EXPECT_EQ(name.value(), c.name) << c.entry;
    }
  }
}

class EntryPath : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir((dir / "Proj").c_str(), 0755);
    ::mkdir((dir / "Proj/Sub").c_str(), 0755);
    ::mkdir((dir / "Common").c_str(), 0755);
    for (const char* name : {"Proj/MainFrm.frm", "Proj/Module1.BAS", "Proj/Sub/Dlg.frm", "Common/About.FRM",
                             "Proj/exact.frm", "Proj/EXACT.FRM", "Proj/Twin.frm", "Proj/TWIN.frm"}) {
      WriteBytes(dir / name, "x\r\n");
    }
    proj = dir / "Proj";
  }
  TempDir dir;
  std::string proj;
};

TEST_F(EntryPath, ResolvesWithLetterCaseIgnored) {
  struct Case {
    const char* entry;
    const char* path;  // below proj
  } const cases[] = {
      {"module=module1; module1.bas", "/Module1.BAS"},
      {"form=sub\\dlg.frm", "/Sub/Dlg.frm"},
      {"mainfrm.frm", "/MainFrm.frm"},
      {"..\\common\\about.frm", "/../Common/About.FRM"},
      {"exact.frm", "/exact.frm"},  // an exact name wins over other-case twins
  };
  for (const Case& c : cases) {
    auto path = ProjectEntryPath(proj, c.entry);
    ASSERT_TRUE(path.ok()) << c.entry << ": " << path.error().Message();
    EXPECT_EQ(path.value(), proj + c.path) << c.entry;
  }
  auto slashed = ProjectEntryPath(proj + "/", "mainfrm.frm");
  ASSERT_TRUE(slashed.ok());
  EXPECT_EQ(slashed.value(), proj + "/MainFrm.frm");
}

TEST_F(EntryPath, EntriesThatCannotBeLocatedAreErrors) {
  for (const char* entry : {"missing.frm", "module=m; missing.bas", "module=module1.bas", "c:\\proj\\mainfrm.frm",
                            "\\mainfrm.frm", "twin.frm", "sub\\missing\\x.frm"}) {
    auto path = ProjectEntryPath(proj, entry);
    ASSERT_FALSE(path.ok()) << entry << " gave " << path.value();
    EXPECT_EQ(path.error().what, "cannot locate source file") << entry;
    EXPECT_FALSE(path.error().Message().empty());
  }
}

// Entries are lower-cased when read; what is shown of them names the file
// as the disk spells it, the rest as the entry reads. A Shift-JIS name's
// second byte "\\" (表 is 95 5C) is no separator.
TEST_F(EntryPath, ShownAsTheFilesOnDiskSpellThem) {
  ::mkdir((dir / "Proj/\u8868").c_str(), 0755);
  WriteBytes(dir / "Proj/\u8868/\u30BD.BAS", "x\r\n");
  ASSERT_EQ(::symlink("MainFrm.frm", (dir / "Proj/LinkFrm.frm").c_str()), 0);
  struct Case {
    std::string entry;
    int codePage;
    const char* whole;
    const char* listed;
  } const cases[] = {
      {"module=module1; module1.bas", 1252, "module=module1; Module1.BAS", "Module1.BAS"},
      {"form=sub\\dlg.frm", 1252, "form=sub\\Dlg.frm", "sub\\Dlg.frm"},
      {"mainfrm.frm", 1252, "MainFrm.frm", "MainFrm.frm"},
      {"..\\common\\about.frm", 1252, "..\\common\\About.FRM", "..\\common\\About.FRM"},
      {"class=dlg; sub/dlg.frm", 1252, "class=dlg; sub/Dlg.frm", "sub/Dlg.frm"},
      {"linkfrm.frm", 1252, "LinkFrm.frm", "LinkFrm.frm"},  // the link's own name, not its target's
      {"module=m; \x95\x5C\\\x83\x5C.bas", 932, "module=m; \u8868\\\u30BD.BAS", "\u8868\\\u30BD.BAS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    FolderNames names(c.codePage);
    ProjectFolders folders(proj, names);
    auto file = FindEntryFile(folders, c.entry);
    ASSERT_TRUE(file.ok()) << file.error().Message();
    EXPECT_EQ(ShownAsOnDisk(c.entry, file.value(), c.codePage), c.whole);
    EXPECT_EQ(ShownAsOnDisk(c.entry, file.value(), c.codePage, true), c.listed);
  }
}

// What messages, logs and file names show of an entry: the project's
// spelling, the file's name as the disk spells it where it is found.
TEST_F(EntryPath, ShownListedAsTheProjectAndTheDiskSpellThem) {
  struct Case {
    std::string written;  // the project's line
    const char* shown;
  } const cases[] = {
      {"Module=Module1; module1.bas", "Module1.BAS"},
      {"Form=SUB\\dlg.frm", "SUB\\Dlg.frm"},  // the folder as the project spells it
      {"Form=Missing\\GoneForm.frm", "Missing\\GoneForm.frm"},
      {"Class=cGone; cGone.cls", "cGone.cls"},
      {"mainfrm.frm", "MainFrm.frm"},
      {"Class=NoFile", "Class=NoFile"},  // lists no name: the whole line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    const std::string entry = ToLowerAscii(c.written);
    FolderNames names;
    names.KeepSpelling(entry, c.written);
    ProjectFolders folders(proj, names);
    EXPECT_EQ(ShownListed(folders, entry), c.shown);
  }
  // A missing file's error names it as its project does.
  FolderNames names;
  names.KeepSpelling("form=missing\\goneform.frm", "Form=Missing\\GoneForm.frm");
  ProjectFolders folders(proj, names);
  auto missing = FindEntryFile(folders, "form=missing\\goneform.frm");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().path, proj + "/Missing/GoneForm.frm");
}

}  // namespace
}  // namespace lw
