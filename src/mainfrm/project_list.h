#pragma once

// ProjectList ("List1"): the "Forms and Modules" list, and the drop target of
// the file browser.
//
// A drag from the file list may always be dropped here (the drop loads the
// project selected in the file list, whatever the drag carried); the view
// accepts it with the copy action, which turns the drag cursor into the hand
// laying down a sheet. From a file manager, a drop of one local project or
// group file (".mak", ".vbp", ".vbg", letter case ignored), one Visual Basic
// source file or one directory is accepted too.
//
// Entries show whole: an entry wider than the list gives the list a
// horizontal scroll bar, and each entry's full text is its tool tip
// (Qt::ToolTipRole, kept to the text as entries come and change), shown by
// Qt's item view for the entry under the pointer. The list's own tip (the
// "tip" property that HelpTips shows, see windows/help_tips.h) is for the
// rest of the list: while the pointer is over an entry, the list's viewport
// carries an empty tip of its own, so that HelpTips takes the entry for a
// control without a tip and shows nothing there, hiding the list's tip when
// the pointer moves onto an entry and showing it again after its delay when
// the pointer moves off the entries. The list follows the pointer through an
// application-wide event filter, before HelpTips sees the move when the
// list is made after HelpTips and on the move's second delivery (to the
// viewport, which tracks the mouse) otherwise.
//
// An entry whose file cannot be used (MarkProblem) is greyed, and its tip
// says why ("file not found: PATH") instead of repeating its text.
//
// While it has the keyboard focus the list shows it by its focus ring (see
// PaintFocusFrame in directory_list.h), also when it is empty.

#include <QListWidget>
#include <functional>

class QMimeData;

namespace lw {

class ProjectList : public QListWidget {
 public:
  explicit ProjectList(QWidget* parent = nullptr);

  // OnDrop: called with the dropped local path (empty for a drag from the
  // file list).
  void OnDrop(std::function<void(const QString& localPath)> handler) { m_onDrop = std::move(handler); }

  // DroppedPath: what a drop of data would mean: true with the local path
  // (empty for the file list's drag), false when it is refused.
  static bool DroppedPath(const QMimeData* data, QString* localPath);

  // MarkProblem greys the entry at row and makes why its tip. The mark goes
  // with the entry (a list filled again has none).
  void MarkProblem(int row, const QString& why);
  // Problem: the mark of the entry at row; empty when it has none.
  QString Problem(int row) const;

  // PointerAt: the pointer is at globalPos (screen pixels); the viewport's
  // empty tip is there while that is over an entry. The event filter calls
  // this for every pointer move and enter in the list's window.
  void PointerAt(const QPoint& globalPos);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class PointerWatch;

  void TipsOfRows(int first, int last);

  std::function<void(const QString&)> m_onDrop;
};

}  // namespace lw
