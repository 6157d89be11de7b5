// The reports of format for CI (--output-format) and --lines, on a project
// of unformatted files, nesting errors, folders and a name with a blank and
// an accent, run through the built program from the project's folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "cli/report.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutcome;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ShellQuoted;
using testing::TempDir;
using testing::WriteBytes;

const std::string Good = "Sub A()\r\n  x = 1\r\nEnd Sub\r\n";
const std::string Messy = "Sub B()\r\nx = 1\r\nEnd Sub\r\n";
const std::string Menu = "Sub C()\r\n  If x Then\r\n    y = 1\r\nEnd Sub\r\n";  // no End If
const std::string Broken = "x = 1\r\nEnd If\r\n";                              // formatted, and a stray End If
const std::string MenuPath = "src/Sub Folder/Caf\xc3\xa9 Menu.cls";

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_dir.path().empty());
    m_root = m_dir.path();
    fs::create_directories(m_root / "src/Sub Folder");
    WriteBytes(m_root / "Shop.vbp",
               "Module=Good; Good.bas\r\nModule=Messy; src\\Messy.bas\r\nClass=Menu; src\\Sub Folder\\Caf\xc3\xa9 "
               "Menu.cls\r\nModule=Broken; Broken.bas\r\n");
    WriteBytes(m_root / "Good.bas", Good);
    WriteBytes(m_root / "src/Messy.bas", Messy);
    WriteBytes(m_root / MenuPath, Menu);
    WriteBytes(m_root / "Broken.bas", Broken);
  }

  // Run: linewright with args from the project's folder, in UTF-8 names,
  // without an options file.
  CommandOutcome Run(const std::string& args) {
    const bool filter = args.starts_with("--stdin");
    const std::string command = "cd " + ShellQuoted(m_root.string()) + " && LINEWRIGHT_INI=" +
                                ShellQuoted((m_root / "absent.ini").string()) + " " + ShellQuoted(LW_LINEWRIGHT_BIN) +
                                (filter ? " format " : " format --codepage 65001 ") + args;
    return RunCommand(command, m_scratch.path());
  }

  TempDir m_dir;
  TempDir m_scratch;
  fs::path m_root;
};

const char* const ExpectedJson = R"j({
  "version": 1,
  "written": false,
  "files": [
    {
      "path": "src/Sub Folder/Café Menu.cls",
      "changed": true,
      "firstChange": 4,
      "nestingErrors": [
        4
      ],
      "nestingMessages": [
        "`Sub` on line 1 has no `End Sub`; `End Sub` on line 4 closed `If` on line 2"
      ]
    },
    {
      "path": "Broken.bas",
      "changed": false,
      "firstChange": null,
      "nestingErrors": [
        2
      ],
      "nestingMessages": [
        "`End If` on line 2 has no `If`"
      ]
    },
    {
      "path": "Good.bas",
      "changed": false,
      "firstChange": null,
      "nestingErrors": [],
      "nestingMessages": []
    },
    {
      "path": "src/Messy.bas",
      "changed": true,
      "firstChange": 2,
      "nestingErrors": [],
      "nestingMessages": []
    }
  ]
}
)j";

// The project lists its members sorted: Menu, Broken, Good, Messy.
const char* const ExpectedGithub =
    "::error file=src/Sub Folder/Café Menu.cls,line=4,title=Not formatted::Not formatted as linewright formats it; "
    "line 4 is the first to change (run linewright format)\n"
    "::warning file=src/Sub Folder/Café Menu.cls,line=4,title=Nesting error::`Sub` on line 1 has no `End Sub`; "
    "`End Sub` on line 4 closed `If` on line 2\n"
    "::warning file=Broken.bas,line=2,title=Nesting error::`End If` on line 2 has no `If`\n"
    "::error file=src/Messy.bas,line=2,title=Not formatted::Not formatted as linewright formats it; line 2 is the "
    "first to change (run linewright format)\n";

const char* const ExpectedGitlab = R"j([
  {
    "description": "Not formatted as linewright formats it; line 4 is the first to change (run linewright format)",
    "check_name": "not-formatted",
    "fingerprint": "FP0",
    "severity": "major",
    "location": {
      "path": "src/Sub Folder/Café Menu.cls",
      "lines": {
        "begin": 4
      }
    }
  },
  {
    "description": "`Sub` on line 1 has no `End Sub`; `End Sub` on line 4 closed `If` on line 2",
    "check_name": "nesting-error",
    "fingerprint": "FP1",
    "severity": "minor",
    "location": {
      "path": "src/Sub Folder/Café Menu.cls",
      "lines": {
        "begin": 4
      }
    }
  },
  {
    "description": "`End If` on line 2 has no `If`",
    "check_name": "nesting-error",
    "fingerprint": "FP2",
    "severity": "minor",
    "location": {
      "path": "Broken.bas",
      "lines": {
        "begin": 2
      }
    }
  },
  {
    "description": "Not formatted as linewright formats it; line 2 is the first to change (run linewright format)",
    "check_name": "not-formatted",
    "fingerprint": "FP3",
    "severity": "major",
    "location": {
      "path": "src/Messy.bas",
      "lines": {
        "begin": 2
      }
    }
  }
]
)j";

// WithFingerprints: the GitLab report's text with each fingerprint put in
// place of FP0, FP1, ...
std::string WithFingerprints(std::string text, const std::vector<std::string>& prints) {
  for (std::size_t i = 0; i < prints.size(); ++i) {
    const std::string mark = "FP" + std::to_string(i);
    text.replace(text.find(mark), mark.size(), prints[i]);
  }
  return text;
}

std::vector<std::string> FingerprintsOf(const std::string& report) {
  std::vector<std::string> prints;
  for (const auto& issue : nlohmann::json::parse(report)) prints.push_back(issue["fingerprint"]);
  return prints;
}

TEST_F(ReportTest, CheckReportsEachFormatAsHeldHere) {
  const CommandOutcome json = Run("--check --output-format json Shop.vbp");
  EXPECT_EQ(json.code, 1);  // files would change, as with the text output
  EXPECT_EQ(json.out, ExpectedJson);
  EXPECT_EQ(json.err, "");

  const CommandOutcome github = Run("--check --output-format github Shop.vbp");
  EXPECT_EQ(github.code, 1);
  EXPECT_EQ(github.out, ExpectedGithub);

  const CommandOutcome gitlab = Run("--check --output-format gitlab Shop.vbp");
  EXPECT_EQ(gitlab.code, 1);
  const std::vector<std::string> prints = FingerprintsOf(gitlab.out);
  ASSERT_EQ(prints.size(), 4u);
  EXPECT_EQ(gitlab.out, WithFingerprints(ExpectedGitlab, prints));
  EXPECT_EQ(std::set<std::string>(prints.begin(), prints.end()).size(), prints.size()) << "fingerprints not unique";
  for (const std::string& print : prints) EXPECT_EQ(print.size(), 32u) << print;

  // Nothing was written.
  EXPECT_EQ(ReadBytes(m_root / "src/Messy.bas"), Messy);
  EXPECT_FALSE(fs::exists(m_root / "src/Messy.ba!"));
}

TEST_F(ReportTest, TextOutputStaysAsItWas) {
  const CommandOutcome text = Run("--check Shop.vbp");
  EXPECT_EQ(text.code, 1);
  EXPECT_EQ(text.out, MenuPath + "\nsrc/Messy.bas\n");
  EXPECT_EQ(text.err,
            "linewright: " + MenuPath + ":4: nesting error detected\nlinewright: Broken.bas:2: nesting error detected\n");
  EXPECT_EQ(Run("--check --output-format text Shop.vbp").out, text.out);
}

// The fingerprints stay while the findings do, when lines above them come
// and go; a finding that goes takes its fingerprint with it.
TEST_F(ReportTest, FingerprintsStayAcrossRuns) {
  const std::vector<std::string> first = FingerprintsOf(Run("--check --output-format gitlab Shop.vbp").out);
  EXPECT_EQ(FingerprintsOf(Run("--check --output-format gitlab Shop.vbp").out), first);

  WriteBytes(m_root / "Broken.bas", "' a new first line\r\n" + Broken);
  WriteBytes(m_root / "src/Messy.bas", Good);
  const std::string moved = Run("--check --output-format gitlab Shop.vbp").out;
  EXPECT_NE(moved.find("\"begin\": 3"), std::string::npos) << moved;
  EXPECT_EQ(FingerprintsOf(moved), (std::vector<std::string>{first[0], first[1], first[2]}));
}

TEST_F(ReportTest, SarifPassesTheMultitoolsValidation) {
  const fs::path tool = fs::path(LW_SOURCE_DIR) / ".cache/sarif-multitool/node_modules/.bin/sarif-multitool";
  if (!fs::exists(tool)) GTEST_SKIP() << "the SARIF Multitool is not installed: run test.sh (install_sarif_validator)";
  for (const char* mode : {"--check", ""}) {
    SCOPED_TRACE(mode);
    const CommandOutcome sarif = Run(std::string(mode) + " --output-format sarif Shop.vbp");
    ASSERT_EQ(sarif.code, *mode != '\0' ? 1 : 0) << sarif.err;
    const nlohmann::json document = nlohmann::json::parse(sarif.out);
    const auto& run = document["runs"][0];
    EXPECT_EQ(run["tool"]["driver"]["rules"].size(), 2u);
    ASSERT_EQ(run["results"].size(), 4u);
    EXPECT_EQ(run["results"][1]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
              "src/Sub%20Folder/Caf%C3%A9%20Menu.cls");
    EXPECT_EQ(run["results"][1]["ruleId"], "nesting-error");
    EXPECT_EQ(run["results"][1]["locations"][0]["physicalLocation"]["region"]["startLine"], 4);

    const fs::path file = fs::path(m_scratch.path()) / "report.sarif";
    WriteBytes(file, sarif.out);
    const CommandOutcome checked = RunCommand(ShellQuoted(tool.string()) + " validate " + ShellQuoted(file.string()),
                                              m_scratch.path());
    EXPECT_EQ(checked.code, 0) << checked.out << checked.err;
    // The Multitool exits 0 whatever it finds: its findings are in its output.
    EXPECT_EQ(checked.out.find(": error "), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("Analysis completed successfully"), std::string::npos) << checked.out;
  }
}

// format without --check writes the files and reports what changed: the
// report alone on standard output, the exit status as without it.
TEST_F(ReportTest, FormatReportsWhatItChanged) {
  const CommandOutcome json = Run("--output-format json --jobs 2 Shop.vbp");
  EXPECT_EQ(json.code, 0) << json.err;
  const nlohmann::json report = nlohmann::json::parse(json.out);
  EXPECT_EQ(report["written"], true);
  ASSERT_EQ(report["files"].size(), 4u);
  EXPECT_EQ(report["files"][3]["changed"], true);
  EXPECT_EQ(report["files"][3]["firstChange"], 2);
  EXPECT_EQ(report["files"][1]["nestingErrors"], nlohmann::json::array({2}));
  EXPECT_EQ(ReadBytes(m_root / "src/Messy.bas"), "Sub B()\r\n  x = 1\r\nEnd Sub\r\n");

  const CommandOutcome github = Run("--output-format github Shop.vbp");
  EXPECT_EQ(github.code, 0);
  EXPECT_EQ(github.out,
            "::warning file=src/Sub Folder/Café Menu.cls,line=4,title=Nesting error::`Sub` on line 1 has no `End Sub`; "
            "`End Sub` on line 4 closed `If` on line 2\n"
            "::warning file=Broken.bas,line=2,title=Nesting error::`End If` on line 2 has no `If`\n");
}

// A group's projects that share a module report it once, by its path from
// the current folder, whether the projects run one after the other or
// together.
TEST_F(ReportTest, AGroupReportsASharedFileOnce) {
  fs::create_directories(m_root / "two");
  WriteBytes(m_root / "two/Two.vbp", "Module=Messy; ..\\src\\Messy.bas\r\nModule=Own; Own.bas\r\n");
  WriteBytes(m_root / "two/Own.bas", Messy);
  WriteBytes(m_root / "All.vbg", "VBGROUP 5.0\r\nStartupProject=Shop.vbp\r\nProject=two\\Two.vbp\r\n");
  for (const char* args : {"--check --output-format json All.vbg", "--output-format json --jobs 4 All.vbg"}) {
    SCOPED_TRACE(args);
    const CommandOutcome o = Run(args);
    const nlohmann::json report = nlohmann::json::parse(o.out);
    std::vector<std::string> paths;
    for (const auto& file : report["files"]) paths.push_back(file["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{MenuPath, "Broken.bas", "Good.bas", "src/Messy.bas", "two/Own.bas"}));
  }
}

TEST_F(ReportTest, AFileThatCannotBeReadIsListedWithItsError) {
  WriteBytes(m_root / "Broken.bas", std::string("x\0y\r\n", 5));
  const CommandOutcome json = Run("--check --output-format json Shop.vbp");
  EXPECT_EQ(json.code, 2);
  const nlohmann::json report = nlohmann::json::parse(json.out);
  EXPECT_EQ(report["files"][1]["path"], "Broken.bas");
  EXPECT_EQ(report["files"][1]["changed"], false);
  EXPECT_FALSE(report["files"][1]["error"].get<std::string>().empty());
  EXPECT_NE(json.err.find("Broken.bas"), std::string::npos) << json.err;
}

// With --stdin the report replaces the text, under the name of
// --assume-filename; a failure leaves the output empty.
TEST_F(ReportTest, StdinReportsTheTextUnderItsAssumedName) {
  WriteBytes(m_root / "in.bas", Menu);
  const CommandOutcome github = Run("--stdin --check --output-format github --assume-filename " +
                                    ShellQuoted("./" + MenuPath) + " <in.bas");
  EXPECT_EQ(github.code, 1);
  EXPECT_EQ(github.out,
            "::error file=src/Sub Folder/Café Menu.cls,line=4,title=Not formatted::Not formatted as linewright formats "
            "it; line 4 is the first to change (run linewright format)\n"
            "::warning file=src/Sub Folder/Café Menu.cls,line=4,title=Nesting error::`Sub` on line 1 has no `End Sub`; "
            "`End Sub` on line 4 closed `If` on line 2\n");
  EXPECT_EQ(github.err, "");

  WriteBytes(m_root / "in.bas", std::string("x\0\r\n", 4));
  const CommandOutcome refused = Run("--stdin --output-format json <in.bas");
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err, "");
}

TEST_F(ReportTest, OutputFormatTakesKnownNamesWithCheckOrWritingOnly) {
  for (const char* args : {"--output-format xml Shop.vbp", "--output-format Shop.vbp", "--diff --output-format json Shop.vbp",
                           "--print-style --output-format json Shop.vbp"}) {
    SCOPED_TRACE(args);
    const CommandOutcome o = Run(args);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("--output-format"), std::string::npos) << o.err;
  }
}

// --lines formats only the lines asked for, of the one FILE; a bad or
// out-of-range value touches nothing.
TEST_F(ReportTest, LinesFormatOnlyTheirLines) {
  WriteBytes(m_root / "src/Messy.bas", "Sub B()\r\nx = 1\r\ny = 2\r\nz = 3\r\nEnd Sub\r\n");
  struct Case {
    const char* ranges;
    int code;
    const char* expected;  // null: the file as it was, and no backup
  };
  const Case cases[] = {
      {"--lines 3:3", 0, "Sub B()\r\nx = 1\r\n  y = 2\r\nz = 3\r\nEnd Sub\r\n"},
      {"--lines 2:2 --lines 4:5", 0, "Sub B()\r\n  x = 1\r\ny = 2\r\n  z = 3\r\nEnd Sub\r\n"},
      {"--lines 3:2", 2, nullptr},
      {"--lines=", 2, nullptr},
      {"--lines 0:1", 2, nullptr},
      {"--lines 2:6", 2, nullptr},
      {"--lines 2", 2, nullptr},
  };
  const std::string original = ReadBytes(m_root / "src/Messy.bas");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ranges);
    WriteBytes(m_root / "src/Messy.bas", original);
    fs::remove(m_root / "src/Messy.ba!");
    const CommandOutcome o = Run(std::string(c.ranges) + " Shop.vbp Messy.bas");
    EXPECT_EQ(o.code, c.code) << o.err;
    if (c.expected == nullptr) {
      EXPECT_NE(o.err.find("--lines"), std::string::npos) << o.err;
      EXPECT_EQ(ReadBytes(m_root / "src/Messy.bas"), original);
      EXPECT_FALSE(fs::exists(m_root / "src/Messy.ba!"));
    } else {
      EXPECT_EQ(ReadBytes(m_root / "src/Messy.bas"), c.expected);
    }
  }
  // --check with lines: only the range counts.
  WriteBytes(m_root / "src/Messy.bas", original);
  EXPECT_EQ(Run("--check --lines 1:1 Shop.vbp Messy.bas").code, 0);
  EXPECT_EQ(Run("--check --lines 1:2 Shop.vbp Messy.bas").code, 1);
  // One FILE only.
  EXPECT_EQ(Run("--lines 1:1 Shop.vbp").code, 2);
  EXPECT_EQ(Run("--lines 1:1 Shop.vbp Messy.bas Good.bas").code, 2);
}

struct Escape {
  const char* text;
  bool property;
  const char* expected;
};

TEST(GithubEscaped, EscapesWhatWorkflowCommandsAsk) {
  const Escape cases[] = {
      {"100% done", false, "100%25 done"},
      {"a\r\nb", false, "a%0D%0Ab"},
      {"a: b, c", false, "a: b, c"},
      {"dir,x/a:b.bas", true, "dir%2Cx/a%3Ab.bas"},
      {"50%\n", true, "50%25%0A"},
  };
  for (const Escape& c : cases) EXPECT_EQ(GithubEscaped(c.text, c.property), c.expected) << c.text;
}

TEST(ReportPaths, AreRelativeWithSlashesAndPercentEncodedInUris) {
  EXPECT_EQ(ReportPath("./a/./b.bas", 65001), "a/b.bas");
  EXPECT_EQ(ReportPath("src/../x.bas", 65001), "x.bas");
  EXPECT_EQ(ReportPath((fs::current_path() / "sub/y.bas").string(), 65001), "sub/y.bas");
  EXPECT_EQ(ReportPath("Caf\xe9.bas", 1252), "Caf\xc3\xa9.bas");
  EXPECT_EQ(UriPathEscaped("a b/Caf\xc3\xa9~_-.bas"), "a%20b/Caf%C3%A9~_-.bas");
  EXPECT_EQ(UriPathEscaped("100%#?.bas"), "100%25%23%3F.bas");
}

}  // namespace
}  // namespace lw
