// The plan of a Print or Preview command: which station the destination and
// the mode come to, the files it names, and what its run gathers.

#include "printing/print_plan.h"

#include <gtest/gtest.h>

#include <QHashFunctions>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "components/layout_engine.h"
#include "support/fake_print_parts.h"
#include "support/moment.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::Moment;
using testing::TempDir;

class Names : public PrintObserver {
 public:
  void Done(std::size_t k, const ListingOutcome& outcome) override {
    done.push_back(std::to_string(k) + (outcome.status ? " printed" : " failed"));
  }
  std::vector<std::string> done;
};

class PrintPlanTest : public ::testing::Test {
 protected:
  PrintPlanTest() : engine(measurer, output) {
    QHashSeed::setDeterministicGlobalSeed();
    job.projectDir = dir.path();
    job.projectFileName = "demo.vbp";
    job.printTime = Moment(1996, 3, 6, 9, 5);
    dir.Write("a.bas", "x = 1\r\n");
    dir.Write("sub/b.bas", "y = \"\xE9t\xE9\"\r\n");  // Windows-1252: beyond ASCII
  }

  // Plan: a.bas and sub/b.bas of the job, named as read.
  std::unique_ptr<PrintPlan> Plan(PrintMode mode, PrintDestination destination) {
    auto plan = std::make_unique<PrintPlan>(engine, mode, std::move(destination), std::vector<PrintJob>{job});
    plan->Add(0, "a.bas", "a.bas");
    plan->Add(0, "sub\\b.bas", "sub\\b.bas");
    return plan;
  }

  TempDir dir;
  test::FakeMeasurer measurer;
  test::RecordingOutput output;
  LayoutEngine engine;
  PrintJob job;
};

TEST_F(PrintPlanTest, TheDestinationAndTheModeChooseTheStationAndTheFiles) {
  const std::string folder = dir.path() + "/out";
  const std::string book = dir.path() + "/all.pdf";
  struct Case {
    const char* name;
    PrintMode mode;
    std::string folder;
    std::string book;
    PrintTarget target;
    std::vector<std::string> files;
    bool heldPdf;
  };
  const std::vector<Case> cases = {
      {"the printer", PrintMode::Print, "", "", PrintTarget::Engine, {}, false},
      {"a preview", PrintMode::Preview, "", "", PrintTarget::Engine, {}, false},
      {"PDF files", PrintMode::Print, folder, "", PrintTarget::PdfFiles, {folder + "/a.bas.pdf", folder + "/b.bas.pdf"}, false},
      {"the folder wins over a book", PrintMode::Print, folder, book, PrintTarget::PdfFiles,
       {folder + "/a.bas.pdf", folder + "/b.bas.pdf"}, false},
      {"a preview into the folder", PrintMode::Preview, folder, "", PrintTarget::Engine, {}, true},
      {"a book", PrintMode::Print, "", book, PrintTarget::PdfBook, {book}, false},
      {"a preview of a book's listing", PrintMode::Preview, "", book, PrintTarget::Engine, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintDestination destination;
    destination.pdfFolder = c.folder;
    destination.pdfBook = c.book;
    const auto owned = Plan(c.mode, destination);
    PrintPlan& plan = *owned;
    EXPECT_EQ(plan.Target(), c.target);
    ASSERT_TRUE(plan.NameFiles());
    EXPECT_EQ(plan.Files(), c.files);
    EXPECT_EQ(plan.HeldPdf() != nullptr, c.heldPdf);
    ASSERT_EQ(plan.Items().size(), 2u);
    // A book's listings are laid out once first, so that none stops halfway in it.
    EXPECT_EQ(plan.Items()[0].job->checkFirst, c.target == PrintTarget::PdfBook);
    EXPECT_EQ(plan.Items()[1].file, c.target == PrintTarget::PdfFiles ? folder + "/b.bas.pdf" : "");
  }
}

TEST_F(PrintPlanTest, RunsGatherTheListingsPrintedInAFallbackFont) {
  measurer.coversOnlyAscii = true;
  const auto owned = Plan(PrintMode::Print, {});
  PrintPlan& plan = *owned;
  plan.Add(0, "missing.bas", "missing.bas");
  ASSERT_TRUE(plan.NameFiles());
  Names observer;
  const PrintPlanOutcome outcome = plan.Run(observer);
  EXPECT_EQ(observer.done, (std::vector<std::string>{"0 printed", "1 printed", "2 failed"}));
  EXPECT_EQ(outcome.summary.printed, 2);
  EXPECT_EQ(outcome.summary.failed, 1);
  EXPECT_EQ(outcome.lacking, std::vector<std::string>{"sub\\b.bas"});
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(output.events.front(), "begin a.bas");
}

TEST_F(PrintPlanTest, PdfTargetsWriteTheirFilesAndGiveTheEngineBackItsOutput) {
  struct Case {
    const char* name;
    PrintDestination destination;
  };
  const std::vector<Case> cases = {
      {"a book", PrintDestination{"", dir.path() + "/all.pdf", QPageSize(QPageSize::A4), 2, {}, {}}},
      {"PDF files", PrintDestination{dir.path() + "/out", "", QPageSize(QPageSize::A4), 2, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto owned = Plan(PrintMode::Print, c.destination);
    PrintPlan& plan = *owned;
    ASSERT_TRUE(plan.NameFiles());
    Names observer;
    const PrintPlanOutcome outcome = plan.Run(observer);
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.summary.printed, 2);
    for (const std::string& file : plan.Files()) EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    EXPECT_EQ(&engine.Output(), &output);
    EXPECT_TRUE(output.events.empty());  // nothing went to the engine's own output
  }
}

}  // namespace
}  // namespace lw
