// AddPdfStructure on PDF files that QPdfWriter wrote, read back with the
// qpdf tool (its JSON objects, walked here so that the outline's links are
// checked too) and pdftotext: the outline and links must be where the twips
// say, the pages' text as it was, and a failure must leave the file as it was.

#include "components/pdf_structure.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "components/qt_outputs.h"
#include "support/child_process.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::CaptureOutput;
using testing::InChildProcess;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ShellQuoted;
using testing::TempDir;
using testing::WriteBytes;

// The pages of the listing PDF, A4 as Qt sizes it (595 x 842 points); the
// third is landscape.
struct InputPage {
  bool landscape;
  const char* text;
};
const std::vector<InputPage>& InputPages() {
  static const std::vector<InputPage> pages = {{false, "Orders.bas page 1"},
                                               {false, "Orders.bas page 2"},
                                               {true, "Report.bas caf\u00E9"},
                                               {false, "Totals.bas"}};
  return pages;
}

// ListingPdf: the bytes of a PDF as the print engine writes them, made once.
const std::string& ListingPdf() {
  static const std::string bytes = [] {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
      QPdfWriter writer(&buffer);
      writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
      PaintInTwips(writer);
      QPainter painter(&writer);
      bool first = true;
      for (const InputPage& page : InputPages()) {
        if (!first) {
          writer.setPageOrientation(page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
          writer.newPage();
        }
        first = false;
        painter.drawText(1440, 1440, QString::fromUtf8(page.text));
      }
    }
    return buffer.data().toStdString();
  }();
  return bytes;
}

std::string Number(double value) { return QString::number(value, 'g', 10).toStdString(); }

// PdfReading: what the qpdf tool reads in a file, in words the cases compare.
struct PdfReading {
  std::string checkErrors;           // qpdf --check's complaints; empty when none
  std::string pageMode;              // the catalog's /PageMode; empty when none
  std::vector<std::string> outline;  // "title -> page N at LEFT TOP", two blanks more a level
  std::vector<std::string> links;    // "page P [X1 Y1 X2 Y2] -> page N at LEFT TOP, border B"
  std::vector<std::string> faults;   // broken /Parent, /Prev, /Last or /Count of the outline
};

// PdfObjects: the objects of qpdf's JSON, references followed.
class PdfObjects {
 public:
  explicit PdfObjects(const QJsonObject& objects) : m_objects(objects) {}

  static bool IsReference(const QJsonValue& value) {
    static const QRegularExpression reference(QStringLiteral("^\\d+ \\d+ R$"));
    return value.isString() && reference.match(value.toString()).hasMatch();
  }
  QJsonValue Resolve(const QJsonValue& value) const {
    if (!IsReference(value)) return value;
    return m_objects.value(QStringLiteral("obj:") + value.toString()).toObject().value(QStringLiteral("value"));
  }
  QJsonObject Dictionary(const QJsonValue& value) const { return Resolve(value).toObject(); }
  QJsonObject Trailer() const {
    return m_objects.value(QStringLiteral("trailer")).toObject().value("value").toObject();
  }

 private:
  QJsonObject m_objects;
};

class PdfReader {
 public:
  explicit PdfReader(const std::string& path) : m_objects(Load(path)) {
    const QJsonObject catalog = m_objects.Dictionary(m_objects.Trailer().value("/Root"));
    m_reading.pageMode = catalog.value("/PageMode").toString().toStdString();
    AddPages(catalog.value("/Pages"));
    if (catalog.contains("/Outlines")) {
      const QJsonValue root = catalog.value("/Outlines");
      const int shown = AddOutline(root, 0);
      if (m_objects.Dictionary(root).value("/Count").toInt() != shown) {
        m_reading.faults.push_back("the outline's /Count is not " + std::to_string(shown));
      }
    }
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
      const QJsonArray annotations = m_objects.Resolve(m_objects.Dictionary(m_pages[i]).value("/Annots")).toArray();
      for (const QJsonValue& annotation : annotations) AddLink(static_cast<int>(i), m_objects.Dictionary(annotation));
    }
    const testing::CommandOutcome check = RunCommand("qpdf --check " + ShellQuoted(path), m_scratch.path());
    if (check.code != 0 || !check.err.empty()) m_reading.checkErrors = check.out + check.err;
  }

  const PdfReading& reading() const { return m_reading; }

 private:
  static QJsonObject Load(const std::string& path) {
    const std::string json = CaptureOutput("qpdf --json=2 --json-key=qpdf " + ShellQuoted(path) + " 2>/dev/null");
    const QJsonArray qpdf = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object().value("qpdf").toArray();
    return qpdf.at(1).toObject();
  }

  void AddPages(const QJsonValue& node) {
    const QJsonObject dictionary = m_objects.Dictionary(node);
    if (dictionary.value("/Type").toString() == "/Page") {
      m_pages.push_back(node.toString());
      return;
    }
    for (const QJsonValue& kid : dictionary.value("/Kids").toArray()) AddPages(kid);
  }

  std::string Destination(const QJsonValue& value) const {
    const QJsonArray dest = m_objects.Resolve(value).toArray();
    const auto page = std::find(m_pages.begin(), m_pages.end(), dest.at(0).toString());
    std::string text = page == m_pages.end() ? "no page" : "page " + std::to_string(page - m_pages.begin());
    if (dest.at(1).toString() == "/XYZ") {
      return text + " at " + Number(dest.at(2).toDouble()) + " " + Number(dest.at(3).toDouble());
    }
    return text + " " + dest.at(1).toString().toStdString();
  }

  // AddOutline adds the items below node and returns how many of them an
  // open outline shows, checking each item's links to its neighbours.
  int AddOutline(const QJsonValue& node, int depth) {
    const QJsonObject parent = m_objects.Dictionary(node);
    QJsonValue item = parent.value("/First");
    QJsonValue previous(QJsonValue::Undefined);  // what a missing key gives
    int shown = 0;
    for (int guard = 0; !item.isUndefined() && guard < 1000; ++guard) {
      const QJsonObject dictionary = m_objects.Dictionary(item);
      // qpdf shows a text string as "u:" and its characters.
      std::string title = dictionary.value("/Title").toString().toStdString();
      if (title.rfind("u:", 0) == 0) title.erase(0, 2);
      if (dictionary.value("/Parent") != node) m_reading.faults.push_back(title + ": wrong /Parent");
      if (dictionary.value("/Prev") != previous) m_reading.faults.push_back(title + ": wrong /Prev");
      m_reading.outline.push_back(std::string(2 * depth, ' ') + title + " -> " +
                                  Destination(dictionary.value("/Dest")));
      const int below = AddOutline(item, depth + 1);
      if (below > 0 && dictionary.value("/Count").toInt() != below) {
        m_reading.faults.push_back(title + ": /Count is not " + std::to_string(below) + " (open)");
      }
      shown += 1 + below;
      previous = item;
      item = dictionary.value("/Next");
    }
    if (parent.value("/Last") != previous) {
      m_reading.faults.push_back("wrong /Last below " + node.toString().toStdString());
    }
    return shown;
  }

  void AddLink(int page, const QJsonObject& annotation) {
    std::string text =
        "page " + std::to_string(page) + " " + annotation.value("/Subtype").toString().toStdString() + " [";
    for (const QJsonValue& number : m_objects.Resolve(annotation.value("/Rect")).toArray()) {
      text += (text.back() == '[' ? "" : " ") + Number(number.toDouble());
    }
    text += "] -> " + Destination(annotation.value("/Dest")) + ", border";
    for (const QJsonValue& number : m_objects.Resolve(annotation.value("/Border")).toArray()) {
      text += " " + Number(number.toDouble());
    }
    m_reading.links.push_back(text);
  }

  TempDir m_scratch;
  PdfObjects m_objects;
  std::vector<QString> m_pages;  // references, in page order
  PdfReading m_reading;
};

// PageTexts: what pdftotext reads on each page of the file at path.
std::vector<std::string> PageTexts(const std::string& path) {
  std::vector<std::string> texts;
  for (std::size_t page = 1; page <= InputPages().size(); ++page) {
    const std::string n = std::to_string(page);
    texts.push_back(CaptureOutput("pdftotext -f " + n + " -l " + n + " " + ShellQuoted(path) + " - 2>&1"));
  }
  return texts;
}

const std::vector<std::string>& ListingTexts() {
  static const std::vector<std::string> texts = [] {
    TempDir dir;
    WriteBytes(dir / "listing.pdf", ListingPdf());
    return PageTexts(dir / "listing.pdf");
  }();
  return texts;
}

std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What the print command will add: files, their procedures, and links from
// the procedure index to them.
PdfStructure ProjectStructure() {
  PdfStructure structure;
  structure.outline = {{"Orders.bas", 0, {{"Sub Main", 0, {}}, {"Function Total", 1, {}}}}, {"Report.bas", 2, {}}};
  structure.links = {{0, 1440, 2880, 4320, 240, 1}, {2, 1440, 2880, 4320, 240, 3}};
  return structure;
}

TEST(PdfTestInput, HasTheTextOfEveryPage) {
  ASSERT_EQ(ListingTexts().size(), InputPages().size());
  for (std::size_t i = 0; i < InputPages().size(); ++i) {
    EXPECT_NE(ListingTexts()[i].find(InputPages()[i].text), std::string::npos) << ListingTexts()[i];
  }
}

enum class Input { Listing, ReadOnlyListing, Text, Truncated, Missing };

TEST(AddPdfStructure, AddsTheOutlineAndLinksWhereThePagesSay) {
  struct Case {
    const char* name;
    Input input;
    PdfStructure structure;
    std::string error;  // a part of the message; empty when it succeeds
    std::vector<std::string> outline;
    std::vector<std::string> links;
  };
  const std::vector<Case> cases = {
      {"an outline only",
       Input::Listing,
       {{{"Orders.bas", 0, {}}, {"Report.bas", 2, {}}, {"Totals.bas", 3, {}}}, {}},
       "",
       {"Orders.bas -> page 0 at 0 842", "Report.bas -> page 2 at 0 595", "Totals.bas -> page 3 at 0 842"},
       {}},
      {"links only",
       Input::Listing,
       {{}, {{0, 1440, 1440, 2880, 240, 1}, {0, 1440, 1680, 2880, 240, 3}, {1, 0, 0, 20, 20, 0}}},
       "",
       {},
       {"page 0 /Link [72 758 216 770] -> page 1 at 0 842, border 0 0 0",
        "page 0 /Link [72 746 216 758] -> page 3 at 0 842, border 0 0 0",
        "page 1 /Link [0 841 1 842] -> page 0 at 0 842, border 0 0 0"}},
      // Three levels: each parent's /Count counts all that is open below it.
      {"nested bookmarks",
       Input::Listing,
       {{{"Orders.bas", 0, {{"Sub Main", 0, {}}, {"Function Total", 1, {{"Static Sum", 1, {}}}}}},
         {"Report.bas", 2, {{"Sub PrintAll", 2, {}}}},
         {"Totals.bas", 3, {}}},
        {}},
       "",
       {"Orders.bas -> page 0 at 0 842", "  Sub Main -> page 0 at 0 842", "  Function Total -> page 1 at 0 842",
        "    Static Sum -> page 1 at 0 842", "Report.bas -> page 2 at 0 595", "  Sub PrintAll -> page 2 at 0 595",
        "Totals.bas -> page 3 at 0 842"},
       {}},
      {"titles in UTF-8 and with PDF's delimiters",
       Input::Listing,
       {{{"\u53D7\u6CE8.bas", 0, {{"Sub Caf\u00E9_Click()", 1, {}}}}, {"Sub A(x) \\ (", 2, {}}, {"", 3, {}}}, {}},
       "",
       {"\u53D7\u6CE8.bas -> page 0 at 0 842", "  Sub Caf\u00E9_Click() -> page 1 at 0 842",
        "Sub A(x) \\ ( -> page 2 at 0 595", " -> page 3 at 0 842"},
       {}},
      // Landscape: the y axis flips against the page's own height, 595 points.
      {"links on a landscape page and at twentieths of a point",
       Input::Listing,
       {{}, {{2, 1440, 1440, 2880, 240, 0}, {2, 10, 30, 2001, 250, 3}}},
       "",
       {},
       {"page 2 /Link [72 511 216 523] -> page 0 at 0 842, border 0 0 0",
        "page 2 /Link [0.5 581 100.55 593.5] -> page 3 at 0 842, border 0 0 0"}},
      // Bookmarks and links that lead to a line of their page: its top in
      // twips below the page's top edge (landscape: below 595 points).
      {"destinations at a line of the page",
       Input::Listing,
       {{{"Orders.bas", 0, {{"Sub Main", 0, {}, 2000}}, 0}, {"Report.bas", 2, {{"Sub PrintAll", 2, {}, 1010}}}},
        {{0, 1440, 1440, 2880, 240, 2, 4000}}},
       "",
       {"Orders.bas -> page 0 at 0 842", "  Sub Main -> page 0 at 0 742", "Report.bas -> page 2 at 0 595",
        "  Sub PrintAll -> page 2 at 0 544.5"},
       {"page 0 /Link [72 758 216 770] -> page 2 at 0 395, border 0 0 0"}},
      {"an empty structure", Input::Listing, {}, "", {}, {}},
      {"a bookmark past the last page",
       Input::Listing,
       {{{"Orders.bas", 0, {{"Sub Main", 4, {}}}}}, {}},
       "cannot add the outline and links: bookmark \"Sub Main\" names page 4, but the file has 4 pages, 0 to 3",
       {},
       {}},
      {"a link to a page before the first",
       Input::Listing,
       {{{"Orders.bas", 0, {}}}, {{0, 0, 0, 100, 100, -1}}},
       "cannot add the outline and links: a link names page -1",
       {},
       {}},
      {"a link on a page past the last",
       Input::Listing,
       {{}, {{4, 0, 0, 100, 100, 0}}},
       "cannot add the outline and links: a link names page 4",
       {},
       {}},
      {"a text file", Input::Text, ProjectStructure(), "cannot read: not a readable PDF file", {}, {}},
      {"a PDF cut short", Input::Truncated, ProjectStructure(), "cannot read: not a readable PDF file", {}, {}},
      {"a text file with an empty structure", Input::Text, {}, "cannot read: not a readable PDF file", {}, {}},
      {"no file", Input::Missing, ProjectStructure(), "cannot read: No such file or directory", {}, {}},
      {"a read-only file", Input::ReadOnlyListing, ProjectStructure(), "cannot write: Permission denied", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "project.pdf";
    std::string before;
    switch (c.input) {
      case Input::Listing:
      case Input::ReadOnlyListing:
        before = ListingPdf();
        break;
      case Input::Text:
        before = "Attribute VB_Name = \"Orders\"\r\nSub Main()\r\nEnd Sub\r\n";
        break;
      case Input::Truncated:
        before = ListingPdf().substr(0, ListingPdf().size() / 2);
        break;
      case Input::Missing:
        break;
    }
    if (c.input != Input::Missing) WriteBytes(path, before);
    if (c.input == Input::ReadOnlyListing) ::chmod(path.c_str(), 0444);

    const Status status = AddPdfStructure(path, c.structure);
    // Nothing but the file itself is left in its folder, whatever happened.
    EXPECT_EQ(NamesIn(dir.path()),
              c.input == Input::Missing ? std::vector<std::string>{} : std::vector<std::string>{"project.pdf"});
    if (!c.error.empty()) {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().path, path);
      EXPECT_NE(status.error().Message().find(c.error), std::string::npos) << status.error().Message();
      if (c.input != Input::Missing) {
        EXPECT_EQ(ReadBytes(path), before);
      }
      continue;
    }
    ASSERT_TRUE(status.ok()) << status.error().Message();
    if (c.structure.outline.empty() && c.structure.links.empty()) {
      EXPECT_EQ(ReadBytes(path), before);
      continue;
    }
    PdfReader reader(path);
    const PdfReading& read = reader.reading();
    EXPECT_EQ(read.checkErrors, "");
    EXPECT_EQ(read.faults, std::vector<std::string>{});
    EXPECT_EQ(read.outline, c.outline);
    EXPECT_EQ(read.links, c.links);
    EXPECT_EQ(read.pageMode, c.outline.empty() ? "" : "/UseOutlines");
    EXPECT_EQ(PageTexts(path), ListingTexts());
  }
}

TEST(AddPdfStructure, TheSameInputGivesTheSameBytesWhereverItIs) {
  TempDir dir;
  const std::string first = dir / "first.pdf";
  const std::string second = dir / "copies/second name.pdf";
  dir.Write("first.pdf", ListingPdf());
  dir.Write("copies/second name.pdf", ListingPdf());
  ASSERT_TRUE(AddPdfStructure(first, ProjectStructure()).ok());
  ASSERT_TRUE(AddPdfStructure(second, ProjectStructure()).ok());
  EXPECT_NE(ReadBytes(first), ListingPdf());
  EXPECT_EQ(ReadBytes(first), ReadBytes(second));
}

TEST(AddPdfStructure, ASymbolicLinkStaysOneAndTheFileKeepsItsMode) {
  TempDir dir;
  const std::string file = dir / "listing.pdf";
  const std::string link = dir / "latest.pdf";
  WriteBytes(file, ListingPdf());
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("listing.pdf", link.c_str()), 0);

  const Status status = AddPdfStructure(link, ProjectStructure());
  ASSERT_TRUE(status.ok()) << status.error().Message();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"latest.pdf", "listing.pdf"}));
  PdfReader reader(file);
  ASSERT_FALSE(reader.reading().outline.empty());
  EXPECT_EQ(reader.reading().outline.front(), "Orders.bas -> page 0 at 0 842");
}

// A folder the user may not write in: no temporary file can be made beside
// the target. As root the check runs as an unprivileged user, who owns the
// file but not the folder.
TEST(AddPdfStructure, AFolderItCannotWriteInLeavesTheFileAsItWas) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string folder = dir / "listings";
  const std::string path = folder + "/project.pdf";
  dir.Write("listings/project.pdf", ListingPdf());
  ASSERT_TRUE(testing::GiveToChild(path));
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

  const int code = InChildProcess(
      [&] {
        const Status status = AddPdfStructure(path, ProjectStructure());
        if (status.ok()) return 1;
        if (status.error().Message().find("cannot write: Permission denied") != std::string::npos) return 0;
        std::fprintf(stderr, "%s\n", status.error().Message().c_str());
        return 2;
      },
      true);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(path), ListingPdf());
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"project.pdf"});
}

}  // namespace
}  // namespace lw
