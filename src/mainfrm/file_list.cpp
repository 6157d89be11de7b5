/*
 * Shows the files of one directory that match a pattern, and starts drags that carry the selected
 * file's path. Changing the directory or pattern and refreshing all go through Fill, which
 * replaces the items only after a successful listing. For dragging, a press arms m_pressed, and
 * enough movement disarms it and runs StartDrag; a release or double-click disarms it too.
 * Double-clicks and the choosing keys share one signal, so a receiver handles both alike.
 */
#include "mainfrm/file_list.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QKeyEvent>
#include <QPixmap>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>

#include "mainfrm/directory_list.h"
#include "platform/file_system.h"

namespace lw {

FileList::FileList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
}

void FileList::setPattern(const QString& pattern) {
  m_pattern = pattern;
  m_patterns.clear();
  // Empty parts and surrounding blanks are dropped, so "*.mak; *.vbp;" gives two patterns. If no
  // part is left, m_patterns is empty and Matches accepts every name.
  for (const QString& part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString trimmed = part.trimmed();
    if (!trimmed.isEmpty()) m_patterns.append(trimmed.toUtf8());
  }
  if (!m_path.isEmpty()) Fill(m_path, QString());
}

QString FileList::pattern() const { return m_pattern; }

QString FileList::path() const { return m_path; }

bool FileList::Matches(std::string_view name) const {
  if (m_patterns.isEmpty()) return true;
  return std::any_of(m_patterns.begin(), m_patterns.end(), [&](const QByteArray& pattern) {
    return DosWildcardMatch(std::string_view(pattern.constData(), static_cast<std::size_t>(pattern.size())), name);
  });
}

Status FileList::setPath(const QString& dir) {
  if (dir.isEmpty()) return SystemError("cannot open directory", "", ENOENT);
  const QString path = BrowserPath(dir);
  const bool changed = path != m_path;
  // m_path is stored only after Fill succeeds, so on failure the path and the items still belong
  // together.
  if (const Status listed = Fill(path, QString()); !listed) return listed;
  m_path = path;
  if (changed) emit pathChanged(path);
  return {};
}

Status FileList::Fill(const QString& path, const QString& keep) {
  Result<QStringList> names =
      ListDirectory(path, EntryKind::RegularFile, [this](std::string_view name) { return Matches(name); });
  if (!names) return names.status();
  setUpdatesEnabled(false);
  clear();
  addItems(names.value());
  setCurrentRow(-1);
  if (!keep.isEmpty()) selectFile(keep);
  setUpdatesEnabled(true);
  return {};
}

void FileList::Refresh() {
  // The selected name is copied out before Fill clears the items. If the directory cannot be read,
  // the old entries stay.
  if (!m_path.isEmpty()) Fill(m_path, selectedFileName());
}

QString FileList::selectedFileName() const {
  const QListWidgetItem* current = currentItem();
  return current != nullptr ? current->text() : QString();
}

bool FileList::selectFile(const QString& name) {
  for (int i = 0; i < count(); ++i) {
    if (item(i)->text() == name) {
      setCurrentRow(i);
      scrollToItem(item(i));
      return true;
    }
  }
  return false;
}

void FileList::setDragPictures(const QPixmap& carrying, const QPixmap& overTarget) {
  m_carrying = carrying;
  m_overTarget = overTarget;
}

QString FileList::DragMimeType() { return QStringLiteral("application/x-linewright-file-list"); }

void FileList::mousePressEvent(QMouseEvent* event) {
  // The base class goes first so that the entry under the pointer is already current when
  // StartDrag asks for the selected name.
  QListWidget::mousePressEvent(event);
  m_pressed = true;
  m_pressAt = event->position().toPoint();
}

void FileList::mouseMoveEvent(QMouseEvent* event) {
  // Movement with no button down means the release was not seen here, so the drag is disarmed
  // instead of starting later by mistake.
  if (!m_pressed || event->buttons() == Qt::NoButton) {
    m_pressed = false;
    QListWidget::mouseMoveEvent(event);
    return;
  }
  // Held still on the pressed entry until the drag starts.
  if ((event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) return;
  // Cleared before StartDrag, because the drag runs its own event loop and the button's release
  // may not come back to this list.
  m_pressed = false;
  StartDrag();
}

void FileList::mouseReleaseEvent(QMouseEvent* event) {
  m_pressed = false;
  QListWidget::mouseReleaseEvent(event);
}

void FileList::mouseDoubleClickEvent(QMouseEvent* event) {
  m_pressed = false;
  QListWidget::mouseDoubleClickEvent(event);
  emit doubleClicked();
}

void FileList::keyPressEvent(QKeyEvent* event) {
  const bool choose = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
  // Without a current entry, or with a modifier held, the key goes to the base class as usual.
  if (choose && event->modifiers() == Qt::NoModifier && currentItem() != nullptr) {
    emit doubleClicked();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void FileList::StartDrag() {
  const QString name = selectedFileName();
  const QString full = name.isEmpty() ? QString() : QDir(m_path).filePath(name);
  auto* data = new QMimeData;
  data->setData(DragMimeType(), full.toUtf8());
  // A slot of dragStarting may delete the drag; the QPointer then becomes null and exec is
  // skipped.
  QPointer<QDrag> drag = new QDrag(this);
  drag->setMimeData(data);
  // The cursors carry the picture; an empty drag picture of its own, or the
  // platform draws a dot beside the pointer.
  QPixmap nothing(1, 1);
  nothing.fill(Qt::transparent);
  drag->setPixmap(nothing);
  // Pictures that were not set leave the platform's own cursors in place.
  if (!m_carrying.isNull()) drag->setDragCursor(m_carrying, Qt::IgnoreAction);
  if (!m_overTarget.isNull()) {
    drag->setDragCursor(m_overTarget, Qt::CopyAction);
    drag->setDragCursor(m_overTarget, Qt::MoveAction);
  }
  emit dragStarting(drag);
  if (drag) drag->exec(Qt::CopyAction);
}

}  // namespace lw
