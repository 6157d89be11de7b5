#include "mainfrm/project_list.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "mainfrm/file_list.h"

namespace lw {

ProjectList::ProjectList(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("List1"));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
}

bool ProjectList::DroppedPath(const QMimeData* data, QString* localPath) {
  if (data == nullptr) return false;
  localPath->clear();
  if (data->hasFormat(FileList::DragMimeType())) return true;
  if (!data->hasUrls() || data->urls().size() != 1) return false;
  const QUrl url = data->urls().front();
  if (!url.isLocalFile()) return false;
  const QFileInfo info(url.toLocalFile());
  const QString suffix = info.suffix().toLower();
  if (info.isDir() || (info.isFile() && (suffix == QLatin1String("mak") || suffix == QLatin1String("vbp")))) {
    *localPath = info.absoluteFilePath();
    return true;
  }
  return false;
}

namespace {

// AcceptWhereDroppable takes the drag with the copy action (the hand laying
// down a sheet) when its data may be dropped here, else refuses it.
void AcceptWhereDroppable(QDragMoveEvent* event) {
  QString path;
  if (ProjectList::DroppedPath(event->mimeData(), &path)) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace

void ProjectList::dragEnterEvent(QDragEnterEvent* event) { AcceptWhereDroppable(event); }

void ProjectList::dragMoveEvent(QDragMoveEvent* event) { AcceptWhereDroppable(event); }

void ProjectList::dropEvent(QDropEvent* event) {
  QString path;
  if (!DroppedPath(event->mimeData(), &path)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  if (m_onDrop) m_onDrop(path);
}

}  // namespace lw
