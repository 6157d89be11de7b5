// PdfUpdate: updates appended to PDF files. What they add is read back
// through AddPdfStructure's tests (pdf_structure_test.cpp); here: the
// document information that a batch's file gets, updates upon updates, and
// damaged or hostile files, which must give an error and never a crash, a
// hang or a wrong file.

#include "components/pdf_update.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <string>
#include <vector>

#include "components/qt_outputs.h"
#include "support/moment.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::CaptureOutput;
using testing::ReadBytes;
using testing::ShellQuoted;
using testing::TempDir;
using testing::WriteBytes;

// QtPdf: two pages as the print engine's writer makes them.
std::string QtPdf() {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    PaintInTwips(writer);
    writer.setCreator(QStringLiteral("Linewright"));
    QPainter painter(&writer);
    painter.drawText(1440, 1440, QStringLiteral("first page"));
    writer.newPage();
    painter.drawText(1440, 1440, QStringLiteral("second page"));
  }
  return buffer.data().toStdString();
}

// MinimalPdf: a PDF of the objects given ("1 0 obj" is objects[0]), with a
// correct cross-reference table and trailer unless told otherwise.
std::string MinimalPdf(const std::vector<std::string>& objects, const std::string& trailerExtra = "",
                       const std::string& xrefHead = "") {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n" + (xrefHead.empty() ? "0 " + std::to_string(objects.size() + 1) : xrefHead) + "\n";
  pdf += "0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" + trailerExtra + " >>\n";
  pdf += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

const std::vector<std::string> OnePage = {"<< /Type /Catalog /Pages 2 0 R >>",
                                          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"};

Result<PdfUpdate> ReadBytesAsPdf(const TempDir& dir, const std::string& bytes, int& fd) {
  WriteBytes(dir / "in.pdf", bytes);
  fd = ::open((dir / "in.pdf").c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  return PdfUpdate::Read(fd, dir / "in.pdf");
}

TEST(PdfUpdate, DamagedAndHostileFilesAreRefusedWithTheReason) {
  std::vector<std::string> loopingTree = OnePage;
  loopingTree[1] = "<< /Type /Pages /Kids [2 0 R] /Count 1 >>";
  std::vector<std::string> deep = OnePage;
  deep[0] = "<< /Type /Catalog /Pages 2 0 R /Deep " + std::string(5000, '[') + std::string(5000, ']') + " >>";
  std::vector<std::string> notAPage = OnePage;
  notAPage[2] = "<< /Type /Font >>";
  std::vector<std::string> openString = OnePage;
  openString[0] = "<< /Type /Catalog /Pages 2 0 R /Title (never closed >>";
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;  // a part of it
  };
  const std::string good = MinimalPdf(OnePage);
  const std::vector<Case> cases = {
      {"no PDF at all", "Attribute VB_Name = \"Orders\"\r\n", "startxref"},
      {"nearly nothing", "%PDF-1.4\n", "too short"},
      {"cut short", good.substr(0, good.size() / 2), "can't find startxref"},
      {"a table offset past the end", good.substr(0, good.rfind("startxref")) + "startxref\n999999\n%%EOF\n",
       "past the end"},
      {"a section that is its own predecessor",
       MinimalPdf(OnePage, " /Prev " + std::to_string(good.find("xref\n"))), "loop"},
      {"more objects than bytes", MinimalPdf(OnePage, "", "0 999999999"), "objects at offset"},
      {"a page tree that holds itself", MinimalPdf(loopingTree), "the page tree loops"},
      {"arrays nested without end", MinimalPdf(deep), "nested too deep"},
      {"a kid that is no page", MinimalPdf(notAPage), "is no page"},
      {"a string that never ends", MinimalPdf(openString), "does not end"},
      {"a catalog that is missing", MinimalPdf({OnePage[1], OnePage[2]}), "no page tree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    int fd = -1;
    auto read = ReadBytesAsPdf(dir, c.bytes, fd);
    ::close(fd);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().what, "cannot read");
    EXPECT_NE(read.error().reason.find("not a readable PDF file: "), std::string::npos) << read.error().reason;
    EXPECT_NE(read.error().reason.find(c.reason), std::string::npos) << read.error().reason;
  }
  TempDir dir;
  int fd = -1;
  auto read = ReadBytesAsPdf(dir, good, fd);
  ::close(fd);
  ASSERT_TRUE(read) << read.error().Message();
  EXPECT_EQ(read.value().PageCount(), 1);
}

// A batch of one listing: Qt's file becomes the listing's, with its own
// information and no trace of the time Qt wrote it.
// HasDateOf21stCentury: text holds "D:20" and twelve more digits, a PDF date
// of this century (std::regex makes the sanitizer build warn).
bool HasDateOf21stCentury(const std::string& text, std::string_view before = "") {
  const std::string mark = std::string(before) + "D:20";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    const std::size_t digits = at + mark.size();
    if (digits + 12 <= text.size() &&
        std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits),
                    text.begin() + static_cast<std::ptrdiff_t>(digits + 12), [](char c) { return c >= '0' && c <= '9'; })) {
      return true;
    }
  }
  return false;
}

TEST(PdfUpdate, NewInformationLeavesNoTraceOfTheTimeTheFileWasWritten) {
  if (std::system("command -v qpdf >/dev/null") != 0) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  const std::string qt = QtPdf();
  ASSERT_TRUE(HasDateOf21stCentury(qt, "/CreationDate ("));
  int fd = -1;
  auto read = ReadBytesAsPdf(dir, qt, fd);
  ASSERT_TRUE(read) << read.error().Message();
  const std::tm created = testing::Moment(1996, 3, 6, 9, 5);
  const PdfDocumentInfo info{"orders.bas \u00E9", "Linewright", created};
  auto bytes = read.value().Bytes(PdfStructure{{}, {{1, 1440, 1440, 2880, 240, 0}}}, &info);
  ASSERT_TRUE(bytes) << bytes.error().Message();
  auto patch = read.value().CreationDatePatch(created);
  ASSERT_TRUE(patch);
  ASSERT_TRUE(WritePdfBytes(fd, patch->offset, patch->bytes, "in.pdf"));
  ASSERT_TRUE(WritePdfBytes(fd, read.value().FileBytes(), bytes.value(), "in.pdf"));
  ::close(fd);

  const std::string pdf = ReadBytes(dir / "in.pdf");
  EXPECT_FALSE(HasDateOf21stCentury(pdf)) << "Qt's own date is left";
  EXPECT_NE(pdf.find("/CreationDate (D:19960306090500)"), std::string::npos);
  EXPECT_EQ(CaptureOutput("qpdf --check " + ShellQuoted(dir / "in.pdf") + " >/dev/null 2>&1; echo $?"), "0\n");
  const std::string json = CaptureOutput("qpdf --json=2 --json-key=qpdf " + ShellQuoted(dir / "in.pdf"));
  EXPECT_NE(json.find("\"/Title\": \"u:orders.bas \u00E9\""), std::string::npos) << json.substr(0, 2000);
  EXPECT_NE(json.find("\"/Producer\": \"u:Qt "), std::string::npos);
  EXPECT_NE(json.find("\"/Subtype\": \"/Link\""), std::string::npos);

  // The same input gives the same bytes.
  TempDir again;
  int second = -1;
  auto reread = ReadBytesAsPdf(again, qt, second);
  ASSERT_TRUE(reread);
  EXPECT_EQ(reread.value().Bytes(PdfStructure{{}, {{1, 1440, 1440, 2880, 240, 0}}}, &info).value(), bytes.value());
  ::close(second);
}

// Files that are odd but readable get an update that reads back: one whose
// last line has no line end (the update starts on a line of its own, and its
// offsets count that line end), one whose /Size names far more objects than
// it has (new objects follow the last one there is).
TEST(PdfUpdate, OddButReadableFilesGetAnUpdateThatReadsBack) {
  std::string unended = MinimalPdf(OnePage);
  unended.pop_back();
  std::string oversized = MinimalPdf(OnePage);
  oversized.replace(oversized.find("/Size 4"), 7, "/Size 1153425773");
  for (const std::string& pdf : {unended, oversized}) {
    TempDir dir;
    int fd = -1;
    auto read = ReadBytesAsPdf(dir, pdf, fd);
    ASSERT_TRUE(read) << read.error().Message();
    const PdfStructure structure{{{"Main.bas", 0, {}}}, {{0, 0, 0, 100, 100, 0}}};
    ASSERT_TRUE(WritePdfBytes(fd, read.value().FileBytes(), read.value().Bytes(structure, nullptr).value(), "in.pdf"));
    auto again = PdfUpdate::Read(fd, "in.pdf");
    ::close(fd);
    ASSERT_TRUE(again) << again.error().Message();
    EXPECT_EQ(again.value().PageCount(), 1);
  }
}

// An update upon an update: the newest objects stand, earlier ones are
// followed through /Prev.
TEST(PdfUpdate, AFileThatWasUpdatedBeforeIsUpdatedAgain) {
  if (std::system("command -v qpdf >/dev/null") != 0) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  int fd = -1;
  auto read = ReadBytesAsPdf(dir, QtPdf(), fd);
  ASSERT_TRUE(read);
  const PdfStructure first{{{"First.bas", 0, {}}}, {{0, 0, 0, 100, 100, 1}}};
  ASSERT_TRUE(WritePdfBytes(fd, read.value().FileBytes(), read.value().Bytes(first, nullptr).value(), "in.pdf"));
  auto again = PdfUpdate::Read(fd, "in.pdf");
  ASSERT_TRUE(again) << again.error().Message();
  EXPECT_EQ(again.value().PageCount(), 2);
  const PdfStructure second{{{"Second.bas", 1, {}}}, {{0, 0, 200, 100, 100, 1}}};
  ASSERT_TRUE(WritePdfBytes(fd, again.value().FileBytes(), again.value().Bytes(second, nullptr).value(), "in.pdf"));
  ::close(fd);
  const std::string path = ShellQuoted(dir / "in.pdf");
  EXPECT_EQ(CaptureOutput("qpdf --check " + path + " >/dev/null 2>&1; echo $?"), "0\n");
  const std::string outline = CaptureOutput("qpdf --json=2 --json-key=outlines " + path);
  EXPECT_NE(outline.find("Second.bas"), std::string::npos) << outline;
  EXPECT_EQ(outline.find("First.bas"), std::string::npos) << outline;
  // Both links are on the first page: the second update added to the first's.
  const std::string json = CaptureOutput("qpdf --json=2 --json-key=qpdf " + path);
  std::size_t links = 0;
  for (std::size_t at = json.find("\"/Link\""); at != std::string::npos; at = json.find("\"/Link\"", at + 1)) ++links;
  EXPECT_EQ(links, 2u);
}

}  // namespace
}  // namespace lw
