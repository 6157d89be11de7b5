#include "windows/program_picture.h"

#include <QPainter>
#include <QString>
#include <QSvgRenderer>

// The pictures are resources of the static library lw_pictures; registering
// them by hand keeps them when the linker would drop the library's
// initialiser (it must be called outside any namespace).
static void RegisterPictures() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(lw_pictures);
    return true;
  }();
  (void)registered;
}

namespace lw {
namespace {

constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128, 256};

QPixmap Render(const char* resource, int size) {
  RegisterPictures();
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(QString::fromUtf8(resource));
  if (!renderer.isValid()) return pixmap;
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, size, size));
  return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : IconSizes) icon.addPixmap(ProgramPicture(size));
  return icon;
}

QPixmap ProgramPicture(int size) { return Render(":/linewright/linewright.svg", size); }

QPixmap DropSheetPicture(int size) { return Render(":/linewright/drop_sheet.svg", size); }

QPoint DropSheetHotSpot(int size) { return {3 * size / 32, 28 * size / 32}; }

}  // namespace lw
