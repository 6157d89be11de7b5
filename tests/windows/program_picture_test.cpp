// The program's pictures come out of the built-in SVG files at the size asked
// for, with something drawn on a transparent background.

#include "windows/program_picture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>

namespace lw {
namespace {

struct Coverage {
  int opaque = 0;       // pixels drawn fully
  int transparent = 0;  // pixels left clear
};

Coverage Measure(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  Coverage c;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const int alpha = qAlpha(image.pixel(x, y));
      c.opaque += alpha == 255 ? 1 : 0;
      c.transparent += alpha == 0 ? 1 : 0;
    }
  }
  return c;
}

TEST(ProgramPicture, BothPicturesAreDrawnAtEverySize) {
  struct Picture {
    const char* name;
    std::function<QPixmap(int)> draw;
  } const pictures[] = {{"program", ProgramPicture}, {"drop sheet", DropSheetPicture}};
  for (const Picture& picture : pictures) {
    for (int size : {16, 32, 48, 256}) {
      SCOPED_TRACE(std::string(picture.name) + " at " + std::to_string(size));
      const QPixmap pixmap = picture.draw(size);
      ASSERT_FALSE(pixmap.isNull());
      EXPECT_EQ(pixmap.size(), QSize(size, size));
      const Coverage c = Measure(pixmap);
      const int all = size * size;
      // Neither blank nor a filled square: a shape on a clear background.
      EXPECT_GT(c.opaque, all / 5);
      EXPECT_GT(c.transparent, all / 20);
    }
  }
}

TEST(ProgramPicture, ProgramPageIsWhiteWithDarkLettersOnIt) {
  const QImage image = ProgramPicture(256).toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(image.pixel(128, 30), qRgb(255, 255, 255));  // the sheet above the code lines
  EXPECT_LT(qGray(image.pixel(70, 160)), 80);            // inside the V's left arm
  EXPECT_EQ(qAlpha(image.pixel(8, 128)), 0);             // beside the sheet
}

TEST(ProgramPicture, IconHoldsTheUsualSizes) {
  const QIcon icon = ProgramIcon();
  ASSERT_FALSE(icon.isNull());
  for (int size : {16, 32, 48, 256}) {
    EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size)) << size;
  }
}

TEST(ProgramPicture, DropHotSpotIsNearTheSheetsBottomLeft) {
  for (int size : {32, 64}) {
    const QPoint hot = DropSheetHotSpot(size);
    EXPECT_LT(hot.x(), size / 4);
    EXPECT_GT(hot.y(), size * 3 / 4);
    EXPECT_LT(hot.y(), size);
    // The hot spot lies on the sheet: a drawn pixel.
    const QImage image = DropSheetPicture(size).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(image.pixel(hot)), 255) << size;
  }
}

}  // namespace
}  // namespace lw
