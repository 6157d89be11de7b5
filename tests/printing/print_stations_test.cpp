// PDF files written in batches on workers: the same bytes for any number of
// workers, a file per listing with its own links, failures one by one.

#include "printing/print_stations.h"

#include <gtest/gtest.h>

#include <QHashFunctions>
#include <filesystem>
#include <string_view>

#include "support/moment.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using testing::Moment;
using testing::ReadBytes;
using testing::TempDir;

class Lines : public PrintObserver {
 public:
  void Done(std::size_t k, const ListingOutcome& outcome) override {
    lines.push_back(std::to_string(k) + ": " +
                    (outcome.status ? std::to_string(outcome.pages) : outcome.status.error().Message()));
  }
  std::vector<std::string> lines;
};

// PagesOf: the page objects of a PDF that qpdf wrote ("/Type /Page", not
// "/Type /Pages").
int PagesOf(const std::string& pdf) {
  const std::string bytes = ReadBytes(pdf);
  const std::string_view page = "/Type /Page";
  int count = 0;
  for (std::size_t at = bytes.find(page); at != std::string::npos; at = bytes.find(page, at + 1)) {
    if (at + page.size() < bytes.size() && bytes[at + page.size()] != 's') ++count;
  }
  return count;
}

class PdfFilesTest : public ::testing::Test {
 protected:
  PdfFilesTest() {
    QHashSeed::setDeterministicGlobalSeed();
    job.projectDir = dir.path();
    job.projectFileName = "demo.vbp";
    job.printTime = Moment(1996, 3, 6, 9, 5);
    job.options.index = true;
  }

  // Items: modules of growing length, each to its PDF in out; number 5 has
  // no source.
  std::vector<PrintItem> Items(const std::string& out, std::size_t count) {
    fs::create_directories(out);
    std::vector<PrintItem> items;
    for (std::size_t k = 0; k < count; ++k) {
      const std::string name = "m" + std::to_string(k) + ".bas";
      std::string text;
      for (std::size_t i = 0; i <= k * 12; ++i) text += "Sub P" + std::to_string(i) + " ()\r\n  x = " + std::to_string(i) + "\r\nEnd Sub\r\n";
      if (k != 5) dir.Write(name, text);
      items.push_back(PrintItem{&job, "module=m; " + name, out + "/" + name + ".pdf", name, {}});
    }
    return items;
  }

  std::vector<std::string> Run(const std::vector<PrintItem>& items, int jobs) {
    const PrintRunSettings settings = PdfFilesRun(QPageSize(QPageSize::A4), 0, job.printTime, jobs);
    Lines observer;
    RunPrints(items, settings, observer);
    return observer.lines;
  }

  TempDir dir;
  PrintJob job;
};

TEST_F(PdfFilesTest, EveryNumberOfWorkersWritesTheSameFilesAndSaysTheSame) {
  const std::vector<PrintItem> one = Items(dir / "one", 24);
  const std::vector<PrintItem> four = Items(dir / "four", 24);
  const std::vector<std::string> lines = Run(one, 1);
  EXPECT_EQ(Run(four, 4), lines);
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_NE(lines[5].find("m5.bas"), std::string::npos) << lines[5];
  for (std::size_t k = 0; k < one.size(); ++k) {
    SCOPED_TRACE(one[k].file);
    if (k == 5) {
      EXPECT_FALSE(fs::exists(one[k].file));
      continue;
    }
    const std::string bytes = ReadBytes(one[k].file);
    EXPECT_EQ(bytes, ReadBytes(four[k].file));
    // Its own pages only, its name as title, and its index's links.
    EXPECT_EQ(lines[k], std::to_string(k) + ": " + std::to_string(PagesOf(one[k].file)));
    EXPECT_NE(bytes.find("/Subtype /Link"), std::string::npos);
    EXPECT_NE(bytes.find("/CreationDate (D:19960306090500)"), std::string::npos);
  }
  // The batches' own files are gone.
  for (const std::string& folder : {dir / "one", dir / "four"}) {
    for (const auto& entry : fs::directory_iterator(folder)) EXPECT_EQ(entry.path().extension(), ".pdf") << entry.path();
  }
}

TEST_F(PdfFilesTest, AFolderThatCannotBeWrittenFailsEachListingAlone) {
  dir.Write("blocked", "a file, not a folder");
  std::vector<PrintItem> items = Items(dir / "out", 3);
  items[1].file = dir / "blocked/m1.bas.pdf";
  const std::vector<std::string> lines = Run(items, 2);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("0: ")) << lines[0];
  EXPECT_NE(lines[1].find("cannot write"), std::string::npos) << lines[1];
  EXPECT_TRUE(fs::exists(items[0].file));
  EXPECT_TRUE(fs::exists(items[2].file));
}

}  // namespace
}  // namespace lw
