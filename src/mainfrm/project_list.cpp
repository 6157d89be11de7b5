#include "mainfrm/project_list.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWindow>

#include "windows/help_tips.h"
#include "mainfrm/directory_list.h"
#include "mainfrm/file_list.h"
#include "project/project_reader.h"

namespace lw {

// PointerWatch: the application-wide filter that tells the list where the
// pointer is in the list's window.
class ProjectList::PointerWatch : public QObject {
 public:
  explicit PointerWatch(ProjectList* list) : QObject(list), m_list(list) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~PointerWatch() override {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    QPointF global;
    if (event->type() == QEvent::MouseMove) {
      global = static_cast<QMouseEvent*>(event)->globalPosition();
    } else if (event->type() == QEvent::Enter) {
      global = static_cast<QEnterEvent*>(event)->globalPosition();
    } else {
      return false;
    }
    const QWidget* home = m_list->window();
    const auto* widget = qobject_cast<const QWidget*>(watched);
    const bool inHome = widget != nullptr ? widget->window() == home
                                          : watched->isWindowType() && watched == home->windowHandle();
    if (inHome) m_list->PointerAt(global.toPoint());
    return false;
  }

 private:
  ProjectList* m_list;
};

ProjectList::ProjectList(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("List1"));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  // A long entry scrolls sideways; none is cut short.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setTextElideMode(Qt::ElideNone);

  // Each entry's tip is its text.
  connect(model(), &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { TipsOfRows(first, last); });
  connect(model(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
            if (roles.isEmpty() || roles.contains(Qt::DisplayRole)) TipsOfRows(topLeft.row(), bottomRight.row());
          });

  // Every move reaches the viewport too, the second time HelpTips sees it.
  viewport()->setMouseTracking(true);
  if (QCoreApplication::instance() != nullptr) new PointerWatch(this);
}

namespace {
constexpr int ProblemRole = Qt::UserRole + 1;  // why an entry's file cannot be used
}  // namespace

void ProjectList::TipsOfRows(int first, int last) {
  for (int row = first; row <= last; ++row) {
    QListWidgetItem* entry = item(row);
    if (entry == nullptr) continue;
    const QString problem = entry->data(ProblemRole).toString();
    const QString tip = problem.isEmpty() ? entry->text() : problem;
    if (entry->data(Qt::ToolTipRole).toString() != tip) entry->setData(Qt::ToolTipRole, tip);
  }
}

void ProjectList::MarkProblem(int row, const QString& why) {
  QListWidgetItem* entry = item(row);
  if (entry == nullptr) return;
  entry->setData(ProblemRole, why);
  entry->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
  TipsOfRows(row, row);
}

QString ProjectList::Problem(int row) const {
  const QListWidgetItem* entry = item(row);
  return entry != nullptr ? entry->data(ProblemRole).toString() : QString();
}

void ProjectList::PointerAt(const QPoint& globalPos) {
  const QPoint at = viewport()->mapFromGlobal(globalPos);
  const bool overEntry = viewport()->isVisible() && viewport()->rect().contains(at) && indexAt(at).isValid();
  if (overEntry == viewport()->property(TipProperty).isValid()) return;
  // An empty tip: the entry shows its own tip, HelpTips none. No property:
  // the list's tip.
  viewport()->setProperty(TipProperty, overEntry ? QVariant(QString()) : QVariant());
}

bool ProjectList::event(QEvent* event) {
  const bool handled = QListWidget::event(event);
  if (event->type() == QEvent::Paint) PaintFocusFrame(this);
  return handled;
}

void ProjectList::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  PaintFocusEdge(this);
}

void ProjectList::focusInEvent(QFocusEvent* event) {
  QListWidget::focusInEvent(event);
  RepaintFocusRing(this);
}

void ProjectList::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  RepaintFocusRing(this);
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
  const bool project =
      suffix == QLatin1String("mak") || suffix == QLatin1String("vbp") || suffix == QLatin1String("vbg");
  if (info.isDir() || (info.isFile() && (project || IsVisualBasicSource(info.fileName().toStdString())))) {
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
