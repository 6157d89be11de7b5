// The formatting run on real files: progress lines, backups, leftovers, and
// failures that must never lose the user's text.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <iterator>
#include <string>
#include <vector>

#include "format/format_run.h"
#include "platform/line_writer.h"
#include "support/child_process.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using lw::testing::InChildProcess;
using lw::testing::TempDir;

class RecordingSink : public ProgressSink {
 public:
  void Open(std::string_view caption) override {
    caption_ = caption;
    lines.clear();
  }
  void Append(std::string_view line) override { lines.emplace_back(line); }
  void Finish() override { finished = true; }
  void Beep() override { ++beeps; }

  std::string caption_;
  std::vector<std::string> lines;
  bool finished = false;
  int beeps = 0;
};

using testing::RecordingMessages;

const std::string Balanced = "Sub A()\r\nx = 1\r\nEnd Sub\r\n";
const std::string BalancedFormatted = "Sub A()\r\n  x = 1\r\nEnd Sub\r\n";

struct RunResult {
  RunSummary summary;
  RecordingSink sink;
  RecordingMessages messages;
};

// Ways to run: one file at a time (the window), and in batches of two on
// three threads (the command line's way, with the batches small enough that
// several are open at once).
struct Jobs {
  const char* name;
  int jobs;
  BatchLimits limits;
};
const std::vector<Jobs> OneAndBatches = {{"one file at a time", 1, {}}, {"batches of two", 3, {2, 1u << 20}}};

RunResult FormatAllSelected(const TempDir& dir, const std::vector<ProjectEntry>& entries, int width = 2,
                            const Jobs& jobs = OneAndBatches.front()) {
  RunResult run;
  run.summary = FormatSelected(dir.path(), entries, std::vector<bool>(entries.size(), true), FormatStyle{width}, run.sink,
                               run.messages, jobs.jobs, nullptr, jobs.limits);
  return run;
}

TEST(FormatSelected, RefusesAnEmptyListOrSelection) {
  TempDir dir;
  RunResult empty;
  empty.summary = FormatSelected(dir.path(), {}, {}, FormatStyle{2}, empty.sink, empty.messages);
  EXPECT_FALSE(empty.summary.ran);
  EXPECT_EQ(empty.messages.refusals, std::vector<std::string>{"There are no files to format!"});
  EXPECT_TRUE(empty.sink.caption_.empty());

  RunResult none;
  none.summary = FormatSelected(dir.path(), {"a.bas"}, {false}, FormatStyle{2}, none.sink, none.messages);
  EXPECT_FALSE(none.summary.ran);
  EXPECT_EQ(none.messages.refusals, std::vector<std::string>{"Select files to print!"});
  EXPECT_TRUE(none.sink.caption_.empty());
}

TEST(FormatSelected, FormatsSelectedEntriesInListOrder) {
  TempDir dir;
  dir.Write("a.bas", Balanced);
  dir.Write("b.bas", Balanced);
  dir.Write("module1.bas", Balanced);
  RunResult run;
  run.summary = FormatSelected(dir.path(), {"a.bas", "b.bas", "module=module1; module1.bas"}, {true, false, true}, FormatStyle{2},
                               run.sink, run.messages);
  EXPECT_EQ(run.sink.caption_, "Format Progress");
  const std::vector<std::string> expected = {
      "Processing a.bas",           "Renaming a.bas",           "Renaming a.@$@",
      "Processing module1.bas",     "Renaming module1.bas",     "Renaming module1.@$@",
      "Processing Completed!",
  };
  EXPECT_EQ(run.sink.lines, expected);
  EXPECT_TRUE(run.sink.finished);
  EXPECT_EQ(run.summary.formatted, 2);
  EXPECT_EQ(run.summary.failed, 0);
  EXPECT_EQ(dir.Read("a.bas"), BalancedFormatted);
  EXPECT_EQ(dir.Read("a.ba!"), Balanced);
  EXPECT_EQ(dir.Read("b.bas"), Balanced);
  EXPECT_FALSE(dir.Exists("b.ba!"));
  EXPECT_EQ(dir.Read("module1.ba!"), Balanced);
  EXPECT_FALSE(dir.Exists("module1.@$@"));
}

TEST(FormatSelected, FindsFilesWhateverTheirCaseAndKeepsTheirMode) {
  TempDir dir;
  dir.Write("MainFrm.frm", Balanced);
  ASSERT_EQ(::chmod((dir / "MainFrm.frm").c_str(), 0600), 0);
  const RunResult run = FormatAllSelected(dir, {"form=mainfrm.frm"});
  EXPECT_EQ(run.sink.lines.front(), "Processing MainFrm.frm");
  EXPECT_EQ(dir.Read("MainFrm.frm"), BalancedFormatted);
  EXPECT_EQ(dir.Read("MainFrm.fr!"), Balanced);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "MainFrm.frm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A run deletes what earlier runs left under the names of the files it
// formats, and nothing else: the backups of entries not formatted, of other
// projects in the folder, and files that only look like leftovers stay.
TEST(FormatSelected, ClearsOnlyTheLeftoversOfTheFilesItFormats) {
  TempDir dir;
  dir.Write("a.bas", Balanced);
  dir.Write("a.ba!", "old backup");
  dir.Write("A.@$@", "stale temporary");
  dir.Write("b.bas", Balanced);
  const std::vector<std::pair<std::string, std::string>> others = {
      {"b.ba!", "the backup of an entry not selected"},
      {"mainfrm.fr!", "another project's backup"},
      {"STRAY.@$@", "another project's temporary file"},
      {"notes.tx!", "any three-character extension ending in !"},
      {"report.do!", "a document"},
      {"sub/deep.fr!", "another folder"},
  };
  for (const auto& [name, text] : others) dir.Write(name, text);
  RunResult run;
  run.summary = FormatSelected(dir.path(), {"a.bas", "b.bas"}, {true, false}, FormatStyle{2}, run.sink, run.messages);
  EXPECT_EQ(run.summary.formatted, 1) << ::testing::PrintToString(run.sink.lines);
  EXPECT_EQ(dir.Read("a.ba!"), Balanced);
  EXPECT_FALSE(dir.Exists("a.@$@"));
  EXPECT_TRUE(dir.Exists("A.@$@"));  // not a's: its letter case differs from the temporary's
  for (const auto& [name, text] : others) EXPECT_EQ(dir.Read(name), text) << name;
}

// A FIFO, socket or link that once took a file's backup or temporary name
// must not keep the file from being formatted for good: such a name is
// deleted without being opened, and what a link points to is not touched.
TEST(FormatSelected, LeftoversThatAreNoFilesAreDeletedUnopened) {
  struct Case {
    const char* name;
    const char* leftover;
    std::function<int(const std::string&)> make;
  };
  const std::vector<Case> cases = {
      {"FIFO as backup", "a.ba!", [](const std::string& at) { return ::mkfifo(at.c_str(), 0600); }},
      {"FIFO as temporary", "a.@$@", [](const std::string& at) { return ::mkfifo(at.c_str(), 0600); }},
      {"link as backup", "a.ba!", [](const std::string& at) { return ::symlink("../outside/secret", at.c_str()); }},
      {"link as temporary", "a.@$@", [](const std::string& at) { return ::symlink("../outside/secret", at.c_str()); }},
      {"dangling link", "a.@$@", [](const std::string& at) { return ::symlink("../outside/none", at.c_str()); }},
  };
  for (const Jobs& jobs : OneAndBatches) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(jobs.name) + ", " + c.name);
      TempDir dir;
      dir.Write("proj/a.bas", Balanced);
      dir.Write("proj/b.bas", Balanced);
      dir.Write("outside/secret", "secret\n");
      ASSERT_EQ(c.make(dir / ("proj/" + std::string(c.leftover))), 0);
      RunResult run;
      run.summary = FormatSelected(dir / "proj", {"a.bas", "b.bas"}, {true, true}, FormatStyle{2}, run.sink,
                                   run.messages, jobs.jobs, nullptr, jobs.limits);
      EXPECT_EQ(run.summary.formatted, 2) << ::testing::PrintToString(run.sink.lines);
      EXPECT_EQ(dir.Read("proj/a.bas"), BalancedFormatted);
      EXPECT_EQ(dir.Read("proj/a.ba!"), Balanced);
      EXPECT_FALSE(std::filesystem::is_symlink(dir / "proj/a.ba!"));
      EXPECT_FALSE(dir.Exists("proj/a.@$@"));
      EXPECT_EQ(dir.Read("outside/secret"), "secret\n");
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "outside"), {}), 1);
    }
  }
}

// Projects that share a folder keep each other's backups; the projects of
// one command (a group) that share a file keep the backup of the text it
// had before the command, however often it is formatted.
TEST(FormatSelected, ProjectsSharingAFolderOrAFileKeepTheirBackups) {
  const std::string Deep = "Sub A()\r\n    x = 1\r\nEnd Sub\r\n";
  const auto formatWith = [](const std::string& dir, const std::vector<ProjectEntry>& entries, int width,
                             CommandBackups* written) {
    RunResult run;
    run.summary = FormatSelected(dir, entries, std::vector<bool>(entries.size(), true), FormatStyle{width}, run.sink,
                                 run.messages, 1, nullptr, {}, written);
    EXPECT_EQ(run.summary.failed, 0) << ::testing::PrintToString(run.sink.lines);
  };
  for (const bool oneCommand : {true, false}) {
    SCOPED_TRACE(oneCommand ? "one command" : "two commands");
    TempDir dir;
    dir.Write("calczaf.bas", Balanced);
    dir.Write("calmac.bas", Balanced);
    dir.Write("shared.bas", Balanced);
    CommandBackups first;
    CommandBackups second;
    formatWith(dir.path(), {"calczaf.bas", "shared.bas"}, 2, &first);
    formatWith(dir.path(), {"calmac.bas", "shared.bas"}, 4, oneCommand ? &first : &second);
    EXPECT_EQ(dir.Read("calczaf.ba!"), Balanced);
    EXPECT_EQ(dir.Read("calmac.ba!"), Balanced);
    EXPECT_EQ(dir.Read("shared.bas"), Deep);
    // Another command's run makes its own backup: the text before it.
    EXPECT_EQ(dir.Read("shared.ba!"), oneCommand ? Balanced : BalancedFormatted);
  }
}

TEST(FormatSelected, ReportsNestingErrorsAndStillWritesTheFile) {
  TempDir dir;
  dir.Write("open.bas", "Sub A()\r\nIf x Then\r\nEnd Sub\r\n");
  dir.Write("stray.bas", "End If\r\nSub B()\r\nx = 1\r\nEnd Sub\r\n");
  const RunResult run = FormatAllSelected(dir, {"open.bas", "stray.bas"});
  const std::vector<std::string> expected = {
      "Processing open.bas",  "'<<<<< Nesting error detected! (open.bas:3)",  "Renaming open.bas",  "Renaming open.@$@",
      "Processing stray.bas", "'<<<<< Nesting error detected! (stray.bas:1)", "Renaming stray.bas", "Renaming stray.@$@",
      "Processing Completed!",
  };
  EXPECT_EQ(run.sink.lines, expected);
  EXPECT_EQ(run.sink.beeps, 2);
  EXPECT_EQ(run.summary.nestingErrors, 2);
  EXPECT_EQ(run.summary.failed, 0);
  EXPECT_EQ(dir.Read("open.bas"), "Sub A()\r\n  If x Then\r\n  End Sub\r\n");
  EXPECT_EQ(dir.Read("stray.bas"), "End If\r\nSub B()\r\n  x = 1\r\nEnd Sub\r\n");
}

TEST(FormatSelected, LineEndsAndEmptyFiles) {
  TempDir dir;
  dir.Write("empty.bas", "");
  dir.Write("lf.bas", "Sub A()\nx = 1\rEnd Sub");
  FormatAllSelected(dir, {"empty.bas", "lf.bas"});
  EXPECT_EQ(dir.Read("empty.bas"), "");
  EXPECT_EQ(dir.Read("lf.bas"), BalancedFormatted);
}

TEST(FormatSelected, FormatsAFileOnceWhenTheProjectNamesItTwice) {
  TempDir dir;
  dir.Write("Dlg.frm", Balanced);
  const RunResult run = FormatAllSelected(dir, {"dlg.frm", "form=dlg.frm", "form=dlg.frm"});
  EXPECT_EQ(run.summary.formatted, 1);
  EXPECT_EQ(run.sink.lines.size(), 4u);
  EXPECT_EQ(dir.Read("Dlg.fr!"), Balanced);
}

TEST(FormatSelected, FormDefinitionStateDoesNotLeakIntoTheNextFile) {
  TempDir dir;
  const std::string module = "Sub Quit()\r\nEnd\r\nEnd Sub\r\n";
  dir.Write("a.frm", "Begin VB.Form A\r\nBegin VB.Label L\r\n");  // broken definition block
  dir.Write("b.bas", module);
  FormatAllSelected(dir, {"a.frm", "b.bas"});
  EXPECT_EQ(dir.Read("b.bas"), "Sub Quit()\r\n  End\r\nEnd Sub\r\n");
}

// Each failure leaves one "Skipped" line, the file as it was, no temporary
// file, and the run goes on with the next entry.
TEST(FormatSelected, SkipsFilesThatCannotBeFormatted) {
  for (const Jobs& jobs : OneAndBatches) {
    SCOPED_TRACE(jobs.name);
    TempDir dir;
    const std::string binary("Sub A()\r\n\0\x01\x02\r\nEnd Sub\r\n", 19);
    dir.Write("bin.bas", binary);
    dir.Write("good.bas", Balanced);
    dir.Write("other/taken.bas", Balanced);
    dir.Write("other/taken.ba!/x", "a folder where the backup would go");
    dir.Write("other/busy.bas", Balanced);
    dir.Write("other/busy.@$@/x", "a folder where the temporary file would go");
    dir.Write("folder.bas/x", "");
    dir.Write("passwd", "root:x:0:0::/root:/bin/sh\n");
    dir.Write("notes.txt", "x = 1\n");
    dir.Write("locked.bas", Balanced);
    dir.Write("ro.bas", Balanced);
    ASSERT_EQ(::chmod((dir / "ro.bas").c_str(), 0444), 0);
    // A run that is still writing holds its temporary file locked.
    LineWriter other;
    ASSERT_TRUE(other.Create(dir / "locked.@$@").ok());
    const RunResult run = FormatAllSelected(
        dir, {"bin.bas", "c:\\abs.bas", "folder.bas", "good.bas", "locked.bas", "missing.bas", "module=m.bas",
              "module=x.bas; passwd", "notes.txt", "other\\busy.bas", "other\\taken.bas", "ro.bas"},
        2, jobs);
    const std::vector<std::string> expected = {
        "Processing bin.bas",
        "Skipped bin.bas: not a text file",
        "Processing c:\\abs.bas",
        "Skipped c:\\abs.bas: cannot locate source file: absolute path outside the project directory",
        "Processing folder.bas",
        "Skipped folder.bas: not a regular file",
        "Processing good.bas",
        "Renaming good.bas",
        "Renaming good.@$@",
        "Processing locked.bas",
        "Skipped locked.bas: temporary name locked.@$@ is in use by another run",
        "Processing missing.bas",
        "Skipped missing.bas: cannot locate source file: No such file or directory",
        "Processing module=m.bas",
        "Skipped module=m.bas: cannot locate source file: module line without \";\"",
        "Processing passwd",
        "Skipped passwd: not a Visual Basic source file",
        "Processing notes.txt",
        "Skipped notes.txt: not a Visual Basic source file",
        "Processing other\\busy.bas",
        "Skipped other\\busy.bas: temporary name busy.@$@ is already taken",
        "Processing other\\taken.bas",
        "Skipped other\\taken.bas: backup name taken.ba! is already taken",
        "Processing ro.bas",
        "Skipped ro.bas: the file is read-only",
        "Processing Completed!",
    };
    EXPECT_EQ(run.sink.lines, expected);
    EXPECT_EQ(run.summary.failed, 11);
    EXPECT_EQ(run.summary.errors.size(), 11u);
    EXPECT_EQ(run.summary.formatted, 1);
    EXPECT_EQ(dir.Read("bin.bas"), binary);
    EXPECT_FALSE(dir.Exists("bin.@$@"));
    EXPECT_FALSE(dir.Exists("bin.ba!"));
    for (const char* same : {"other/taken.bas", "other/busy.bas", "locked.bas", "ro.bas"}) {
      EXPECT_EQ(dir.Read(same), Balanced) << same;
    }
    EXPECT_EQ(dir.Read("passwd"), "root:x:0:0::/root:/bin/sh\n");
    EXPECT_EQ(dir.Read("notes.txt"), "x = 1\n");
    EXPECT_TRUE(dir.Exists("locked.@$@"));
    EXPECT_FALSE(dir.Exists("other/taken.@$@"));
    EXPECT_FALSE(dir.Exists("other/busy.ba!"));
    EXPECT_FALSE(dir.Exists("ro.ba!"));
  }
}

// Several jobs give the log, the summary and the files of a run with one.
TEST(FormatSelected, ParallelRunReadsAsASequentialOne) {
  auto fill = [](const TempDir& dir) {
    for (int i = 0; i < 12; ++i) {
      const std::string n = std::to_string(i);
      std::string text;
      for (int k = 0; k <= i * 500; ++k) text += "Sub S" + std::to_string(k) + "()\r\nx = 1\r\nEnd Sub\r\n";
      if (i % 4 == 1) text += "If x Then\r\n";  // open at the end
      if (i % 4 == 2) text = "Next\r\n" + text;  // nothing to close
      dir.Write("m" + n + ".bas", i == 7 ? std::string("Sub\0", 4) : text);
    }
  };
  std::vector<ProjectEntry> entries;
  for (int i = 0; i < 12; ++i) entries.push_back("module=m" + std::to_string(i) + "; m" + std::to_string(i) + ".bas");
  entries.push_back("missing.bas");
  entries.push_back("m3.bas");  // the same file again
  // A form and a module of one name share the temporary name (m11.@$@):
  // the later one must wait for the earlier, even when it comes right after.
  entries.insert(entries.begin() + 12, "m11.frm");
  entries.push_back("m2.frm");
  const std::vector<bool> selected(entries.size(), true);

  const auto fresh = [&](const TempDir& dir) {
    fill(dir);
    for (const char* other : {"m11.frm", "m2.frm"}) dir.Write(other, Balanced);
  };
  TempDir one;
  fresh(one);
  RecordingSink oneSink;
  RecordingMessages messages;
  const RunSummary a = FormatSelected(one.path(), entries, selected, FormatStyle{2}, oneSink, messages, 1);
  EXPECT_EQ(a.failed, 2);  // m7.bas is binary, missing.bas is missing
  EXPECT_EQ(a.nestingErrors, 6);
  // In one batch, and in batches of three (also cut by the bytes of source)
  // of which the next is written while the one before is made durable.
  for (const BatchLimits limits : {BatchLimits{}, BatchLimits{3, 64u << 10}}) {
    SCOPED_TRACE("batches of " + std::to_string(limits.files));
    TempDir many;
    fresh(many);
    RecordingSink manySink;
    const RunSummary b =
        FormatSelected(many.path(), entries, selected, FormatStyle{2}, manySink, messages, 4, nullptr, limits);
    EXPECT_EQ(manySink.lines, oneSink.lines);
    EXPECT_EQ(manySink.beeps, oneSink.beeps);
    EXPECT_TRUE(manySink.finished);
    EXPECT_EQ(b.formatted, a.formatted);
    EXPECT_EQ(b.failed, a.failed);
    EXPECT_EQ(b.nestingErrors, a.nestingErrors);
    EXPECT_EQ(many.Read("m11.frm"), BalancedFormatted);
    EXPECT_EQ(many.Read("m2.frm"), BalancedFormatted);
    for (int i = 0; i < 12; ++i) {
      const std::string n = std::to_string(i);
      EXPECT_EQ(many.Read("m" + n + ".bas"), one.Read("m" + n + ".bas")) << n;
      EXPECT_EQ(many.Exists("m" + n + ".ba!"), one.Exists("m" + n + ".ba!")) << n;
    }
  }
}

// TreeOf: every file below dir (temporary and backup files too) and its text.
std::map<std::string, std::string> TreeOf(const TempDir& dir) {
  std::map<std::string, std::string> tree;
  for (const auto& file : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (file.is_regular_file()) {
      const std::string name = std::filesystem::relative(file.path(), dir.path()).string();
      tree[name] = dir.Read(name);
    }
  }
  return tree;
}

TEST(FormatProjects, GroupRunTogetherReadsAsOneProjectAfterTheOther) {
  // Four projects, each in its own style: p1 and p2 share a module through
  // ..\shared (p2 must find it as p1 left it and keep p1's backup, the text
  // before the command), p3 is p1's folder and its form shares p1's module's
  // temporary name (a.@$@), p4 lists nothing (refused); files that are
  // missing, binary or hold nesting errors among them.
  const auto fill = [](const TempDir& dir) {
    dir.Write("p1/a.bas", Balanced);
    dir.Write("p1/b.bas", "Next\r\n" + Balanced);
    dir.Write("p1/a.frm", "Begin VB.Form F\r\nCaption = 1\r\nEnd\r\n" + Balanced);
    dir.Write("p2/c.bas", Balanced + "If x Then\r\n");
    dir.Write("p2/bin.bas", std::string("Sub\0", 4));
    dir.Write("p2/r.ba!", Balanced);  // a stopped run left r.bas missing: restored first
    dir.Write("shared/s.bas", Balanced);
  };
  struct Project {
    std::string dir;
    std::vector<ProjectEntry> entries;
    int width;
  };
  const std::vector<Project> projects = {
      {"p1", {"a.bas", "module=s; ..\\shared\\s.bas", "b.bas"}, 2},
      {"p2", {"c.bas", "bin.bas", "..\\shared\\s.bas", "gone.bas", "r.bas"}, 4},
      {"p1", {"form=a.frm", "b.bas"}, 3},
      {"p2", {}, 2},
  };
  struct Outcome {
    std::vector<RecordingSink> sinks;
    std::vector<RecordingMessages> messages;
    std::vector<RunSummary> summaries;
  };
  const auto check = [](const Outcome& a, const Outcome& b) {
    for (std::size_t k = 0; k < a.sinks.size(); ++k) {
      SCOPED_TRACE("project " + std::to_string(k + 1));
      EXPECT_EQ(b.sinks[k].lines, a.sinks[k].lines);
      EXPECT_EQ(b.sinks[k].beeps, a.sinks[k].beeps);
      EXPECT_EQ(b.sinks[k].finished, a.sinks[k].finished);
      EXPECT_EQ(b.messages[k].refusals, a.messages[k].refusals);
      EXPECT_EQ(b.summaries[k].ran, a.summaries[k].ran);
      EXPECT_EQ(b.summaries[k].formatted, a.summaries[k].formatted);
      EXPECT_EQ(b.summaries[k].failed, a.summaries[k].failed);
      EXPECT_EQ(b.summaries[k].nestingErrors, a.summaries[k].nestingErrors);
      EXPECT_EQ(b.summaries[k].filesWithNestingErrors, a.summaries[k].filesWithNestingErrors);
      EXPECT_EQ(b.summaries[k].errors.size(), a.summaries[k].errors.size());
    }
  };

  TempDir one;
  fill(one);
  Outcome sequential{std::vector<RecordingSink>(projects.size()), std::vector<RecordingMessages>(projects.size()), {}};
  {
    FolderNames names;
    CommandBackups written;
    for (std::size_t k = 0; k < projects.size(); ++k) {
      const Project& project = projects[k];
      sequential.summaries.push_back(FormatSelected(
          one.path() + "/" + project.dir, project.entries, std::vector<bool>(project.entries.size(), true),
          FormatStyle{project.width}, sequential.sinks[k], sequential.messages[k], 1, &names, {}, &written));
    }
  }
  EXPECT_EQ(one.Read("shared/s.ba!"), Balanced);
  EXPECT_EQ(one.Read("shared/s.bas"), "Sub A()\r\n    x = 1\r\nEnd Sub\r\n");
  EXPECT_EQ(sequential.summaries[1].failed, 2);  // bin.bas and gone.bas
  EXPECT_EQ(sequential.sinks[1].lines.front(), "Restored r.bas from r.ba!");

  for (const Jobs& jobs : {Jobs{"one batch", 4, {}}, Jobs{"batches of two", 3, {2, 1u << 20}}}) {
    SCOPED_TRACE(jobs.name);
    TempDir many;
    fill(many);
    Outcome together{std::vector<RecordingSink>(projects.size()), std::vector<RecordingMessages>(projects.size()), {}};
    std::vector<std::vector<bool>> selected;
    for (const Project& project : projects) selected.emplace_back(project.entries.size(), true);
    std::vector<ProjectRun> runs;
    for (std::size_t k = 0; k < projects.size(); ++k) {
      runs.push_back(ProjectRun{many.path() + "/" + projects[k].dir, &projects[k].entries, &selected[k],
                                FormatStyle{projects[k].width}, &together.sinks[k], &together.messages[k], {}});
    }
    FolderNames names;
    CommandBackups written;
    std::vector<std::size_t> done;
    FormatProjects(
        runs, jobs.jobs, names, written,
        [&](std::size_t k) {
          // Complete when passed on: its log finished, or refused.
          EXPECT_TRUE(together.sinks[k].finished || !runs[k].summary.ran);
          done.push_back(k);
        },
        jobs.limits);
    for (const ProjectRun& run : runs) together.summaries.push_back(run.summary);
    EXPECT_EQ(done, (std::vector<std::size_t>{0, 1, 2, 3}));
    check(sequential, together);
    EXPECT_EQ(TreeOf(many), TreeOf(one));
  }
}

TEST(FormatSelected, SourceRemovedAfterTheProjectWasRead) {
  TempDir dir;
  dir.Write("gone.bas", Balanced);
  const std::vector<ProjectEntry> entries = {"gone.bas"};
  ASSERT_EQ(::unlink((dir / "gone.bas").c_str()), 0);
  const RunResult run = FormatAllSelected(dir, entries);
  EXPECT_EQ(run.summary.failed, 1);
  EXPECT_EQ(run.sink.lines.at(1), "Skipped gone.bas: cannot locate source file: No such file or directory");
  EXPECT_FALSE(dir.Exists("gone.@$@"));
}

// A folder the user may not change: its file is skipped, the others go on.
TEST(FormatSelected, ReadOnlyDirectoryKeepsTheSource) {
  for (const Jobs& jobs : OneAndBatches) {
    SCOPED_TRACE(jobs.name);
    TempDir dir;
    dir.Write("ro/a.bas", Balanced);
    dir.Write("b.bas", Balanced);
    ASSERT_TRUE(testing::GiveToChild(dir / "ro/a.bas"));  // the child's own file, in a folder it may not change
    ASSERT_TRUE(testing::GiveToChild(dir / "b.bas"));
    ASSERT_TRUE(testing::GiveToChild(dir.path()));
    ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);
    const int code = InChildProcess(
        [&] {
          RecordingSink sink;
          RecordingMessages messages;
          const RunSummary summary = FormatSelected(dir.path(), {"ro\\a.bas", "b.bas"}, {true, true}, FormatStyle{2},
                                                    sink, messages, jobs.jobs, nullptr, jobs.limits);
          const std::vector<std::string> expected = {"Processing ro\\a.bas", "Skipped ro\\a.bas: Permission denied",
                                                     "Processing b.bas",     "Renaming b.bas",
                                                     "Renaming b.@$@",       "Processing Completed!"};
          return summary.failed == 1 && summary.formatted == 1 && sink.lines == expected ? 0 : 1;
        },
        true);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(dir.Read("ro/a.bas"), Balanced);
    EXPECT_FALSE(dir.Exists("ro/a.@$@"));
    EXPECT_EQ(dir.Read("b.bas"), BalancedFormatted);
    ::chmod((dir / "ro").c_str(), 0755);
  }
}

// A full disk while the temporary file is written: the write fails, the
// temporary file goes, the source stays as it was; the other files go on.
TEST(FormatSelected, FullDiskKeepsTheSource) {
  for (const Jobs& jobs : OneAndBatches) {
    SCOPED_TRACE(jobs.name);
    TempDir dir;
    std::string big;
    for (int i = 0; i < 2000; ++i) big += "x = " + std::to_string(i) + "\r\n";
    dir.Write("big.bas", big);
    dir.Write("small.bas", Balanced);
    const int code = InChildProcess(
        [&] {
          ::signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{4096, 4096};
          ::setrlimit(RLIMIT_FSIZE, &limit);
          RecordingSink sink;
          RecordingMessages messages;
          const RunSummary summary = FormatSelected(dir.path(), {"big.bas", "small.bas"}, {true, true}, FormatStyle{2},
                                                    sink, messages, jobs.jobs, nullptr, jobs.limits);
          const std::vector<std::string> expected = {"Processing big.bas",  "Skipped big.bas: File too large",
                                                     "Processing small.bas", "Renaming small.bas",
                                                     "Renaming small.@$@",   "Processing Completed!"};
          return summary.failed == 1 && summary.formatted == 1 && sink.lines == expected ? 0 : 1;
        },
        false);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(dir.Read("big.bas"), big);
    EXPECT_FALSE(dir.Exists("big.@$@"));
    EXPECT_FALSE(dir.Exists("big.ba!"));
    EXPECT_EQ(dir.Read("small.bas"), BalancedFormatted);
  }
}

}  // namespace
}  // namespace lw
