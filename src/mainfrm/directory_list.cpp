/*
 * Lists directories for the file browser and shows the current one as an indented path with its
 * subdirectories below. Moving the highlight changes nothing by itself; Enter, a double-click or
 * losing the focus goes through applyHighlighted to setPath, which reads the new directory before
 * touching the list, so a failure leaves the old contents. Each item carries its full path and
 * level as item data, which the highlight search and the indenting delegate read back. The listing
 * and focus-ring functions stand apart from the class so that other lists can use them.
 */
#include "mainfrm/directory_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/file_system.h"

namespace lw {

namespace {

// The type of one entry, through a symbolic link; DT_UNKNOWN when it cannot
// be told (a dangling link) or is something else.
unsigned char EntryType(int dirFd, const dirent& entry) {
  // Some file systems report DT_UNKNOWN for every entry, so that case needs a stat just as a link
  // does; other types are answered without one.
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return entry.d_type;
  struct stat info {};
  // The flags of 0 make fstatat follow the link, and the name is looked up relative to dirFd, so
  // no full path has to be built.
  if (::fstatat(dirFd, entry.d_name, &info, 0) != 0) return DT_UNKNOWN;
  if (S_ISDIR(info.st_mode)) return DT_DIR;
  if (S_ISREG(info.st_mode)) return DT_REG;
  return DT_UNKNOWN;
}

// IndentDelegate draws each entry shifted right by its level, so that the
// highlight starts at the entry's own indentation like in a tree.
class IndentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem shifted = option;
    shifted.rect.setLeft(option.rect.left() + Indent(option, index));
    QStyledItemDelegate::paint(painter, shifted, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(option, index), 0);
  }

 private:
  // The step per level is one average character but at least 6 pixels: level 3 gives 24 pixels at
  // a width of 8, and 18 at a width of 5.
  static int Indent(const QStyleOptionViewItem& option, const QModelIndex& index) {
    return index.data(DirectoryList::LevelRole).toInt() * std::max(6, option.fontMetrics.averageCharWidth());
  }
};

// Only "/" among cleaned paths ends in a slash, so "/" and "usr" give "/usr", while "/usr" and
// "lib" give "/usr/lib".
QString ChildPath(const QString& parent, const QString& name) {
  return parent.endsWith(QLatin1Char('/')) ? parent + name : parent + QLatin1Char('/') + name;
}

}  // namespace

Result<QStringList> ListDirectory(const QString& dir, EntryKind kind,
                                  const std::function<bool(std::string_view name)>& accept) {
  const unsigned char wanted = kind == EntryKind::Directory ? DT_DIR : DT_REG;
  QStringList names;
  const Status listed = ForEachEntry(
      QFile::encodeName(dir).toStdString(),
      [&](int dirFd, const dirent& entry) {
        const std::string_view name = entry.d_name;
        if (name.empty() || name.front() == '.') return;  // hidden
        // The name filter runs before EntryType because the type may cost a stat.
        if (accept && !accept(name)) return;
        if (EntryType(dirFd, entry) != wanted) return;
        names.append(QFile::decodeName(entry.d_name));
      },
      "cannot open directory", "cannot read directory");
  // An error part way through the reading drops the names already collected; callers get a full
  // list or none.
  if (!listed) return listed.error();
  // The second comparison settles names that differ only in case, so "Makefile" comes before
  // "makefile" whatever order the directory returned them in.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
  });
  return names;
}

void PaintFocusFrame(QAbstractScrollArea* list) {
  if (!list->hasFocus()) return;
  QPainter painter(list);
  painter.setPen(list->palette().color(QPalette::Active, QPalette::Highlight));
  const QRect outer = list->rect();
  // A one-pixel pen draws drawRect one pixel past the given width and height, hence the extra -1:
  // in a 100 by 50 list the first rectangle is 99 by 49 and covers the outermost pixels. Each
  // further pass moves in by one, and a frame width of 0 still gets one line.
  for (int i = 0; i < std::max(1, list->frameWidth()); ++i) painter.drawRect(outer.adjusted(i, i, -1 - i, -1 - i));
}

void PaintFocusEdge(QAbstractScrollArea* list) {
  if (!list->hasFocus()) return;
  QWidget* viewport = list->viewport();
  QPainter painter(viewport);
  painter.setPen(list->palette().color(QPalette::Active, QPalette::Highlight));
  painter.drawRect(viewport->rect().adjusted(0, 0, -1, -1));
}

// The frame and the viewport are separate widgets with separate paint events, so both need an
// update.
void RepaintFocusRing(QAbstractScrollArea* list) {
  list->update();
  list->viewport()->update();
}

QString BrowserPath(const QString& dir) { return QDir::cleanPath(QDir::current().absoluteFilePath(dir)); }

DirectoryList::DirectoryList(QWidget* parent)
    : QListWidget(parent),
      m_open(style()->standardIcon(QStyle::SP_DirOpenIcon)),
      m_closed(style()->standardIcon(QStyle::SP_DirClosedIcon)) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setItemDelegate(new IndentDelegate(this));
}

QString DirectoryList::path() const { return m_path; }

// Lists first and changes members only on success. An empty dir is refused up front because
// BrowserPath would turn it into the process's current directory. Setting the same path again
// rereads it without a signal; otherwise pathChanged comes last, when path() and the items already
// agree.
Status DirectoryList::setPath(const QString& dir) {
  if (dir.isEmpty()) return SystemError("cannot open directory", "", ENOENT);
  const QString path = BrowserPath(dir);
  Result<QStringList> children = ListDirectory(path, EntryKind::Directory);
  if (!children) return children.status();
  const bool changed = path != m_path;
  m_path = path;
  Fill(path, children.value());
  Highlight(path);
  if (changed) emit pathChanged(path);
  return {};
}

// For "/usr/lib" this adds "/" at level 0, "usr" at 1, "lib" at 2 and the children at 3; for "/"
// there are no parts and the children are at 1. Existing items are deleted, so callers must copy
// what they need from them beforehand.
void DirectoryList::Fill(const QString& path, const QStringList& children) {
  setUpdatesEnabled(false);
  clear();
  const auto add = [this](const QIcon& icon, const QString& text, const QString& full, int level) {
    auto* item = new QListWidgetItem(icon, text);
    item->setData(PathRole, full);
    item->setData(LevelRole, level);
    addItem(item);
  };
  // The ancestors, "/" first.
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString ancestor = QStringLiteral("/");
  add(m_open, ancestor, ancestor, 0);
  for (int i = 0; i < parts.size(); ++i) {
    ancestor = ChildPath(ancestor, parts[i]);
    add(m_open, parts[i], ancestor, i + 1);
  }
  const int level = static_cast<int>(parts.size()) + 1;
  for (const QString& child : children) add(m_closed, child, ChildPath(path, child), level);
  setUpdatesEnabled(true);
}

// Compares full paths rather than texts, since "/a/a" shows the same text twice. A path that is
// not listed leaves the highlight where it is, which Refresh relies on.
void DirectoryList::Highlight(const QString& path) {
  for (int i = 0; i < count(); ++i) {
    if (item(i)->data(PathRole).toString() == path) {
      setCurrentRow(i);
      scrollToItem(item(i));
      return;
    }
  }
}

QString DirectoryList::highlightedPath() const {
  const QListWidgetItem* highlighted = currentItem();
  return highlighted != nullptr ? highlighted->data(PathRole).toString() : m_path;
}

void DirectoryList::applyHighlighted() {
  const QString target = highlightedPath();
  // Leaving the list without having moved the highlight stops here, so the directory is not read
  // again on each loss of focus.
  if (target.isEmpty() || target == m_path) return;
  if (const Status opened = setPath(target); !opened) {
    Highlight(m_path);
    emit failed(opened);
  }
}

void DirectoryList::Refresh() {
  if (m_path.isEmpty()) return;
  // Read before Fill, which deletes the item it comes from.
  const QString highlighted = highlightedPath();
  Result<QStringList> children = ListDirectory(m_path, EntryKind::Directory);
  if (!children) return;
  Fill(m_path, children.value());
  // The current directory is highlighted first as the fallback; the second call moves the
  // highlight back only if the old entry is still listed.
  Highlight(m_path);
  Highlight(highlighted);
}

// QAbstractScrollArea sends the viewport's painting to paintEvent, so the frame's own Paint event
// has to be caught here, after the base class has drawn the frame that the ring covers.
bool DirectoryList::event(QEvent* event) {
  const bool handled = QListWidget::event(event);
  if (event->type() == QEvent::Paint) PaintFocusFrame(this);
  return handled;
}

void DirectoryList::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  PaintFocusEdge(this);
}

void DirectoryList::focusInEvent(QFocusEvent* event) {
  QListWidget::focusInEvent(event);
  RepaintFocusRing(this);
}

void DirectoryList::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  RepaintFocusRing(this);
  // Another window or a popup taking the focus is not the user moving on.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  applyHighlighted();
}

void DirectoryList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    applyHighlighted();
    // Accepting the key without calling the base class keeps it from travelling on to the parent
    // widget.
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void DirectoryList::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  QListWidgetItem* clicked = itemAt(event->position().toPoint());
  // A double-click on the empty area below the entries opens nothing.
  if (clicked == nullptr) return;
  setCurrentItem(clicked);
  applyHighlighted();
}

}  // namespace lw
