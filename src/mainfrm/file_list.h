#pragma once

// FileList ("filList"): the file box of the file browser.
//
// The list shows the regular files of one directory (symbolic links to
// regular files too, hidden dot files not) whose names match the pattern,
// sorted with letter case ignored; no entry is current after the directory
// or the pattern changes.
//
// It is also a drag source: pressing any mouse button and moving the pointer
// farther than QApplication::startDragDistance() starts a drag, also when
// nothing is selected or the list is empty, since the drop target decides.
// The drag carries DragMimeType() with the selected file's full path in
// UTF-8 (empty when none), no URL list, and offers the copy action; its
// cursor is the "carrying" picture off a target and the "over target"
// picture where a drop is accepted.

#include <QListWidget>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <string_view>

#include "common/result.h"

class QDrag;

namespace lw {

class FileList : public QListWidget {
  Q_OBJECT
 public:
  explicit FileList(QWidget* parent = nullptr);

  // setPattern: DOS patterns ("*", "?") separated by ";", e.g. "*.mak;*.vbp",
  // letter case ignored; an empty pattern matches every file. The list is
  // read again when a directory is shown.
  void setPattern(const QString& pattern);
  QString pattern() const;

  // path: the directory shown (absolute, cleaned); empty before the first
  // setPath.
  QString path() const;
  // setPath lists dir's matching files; pathChanged when the path differs
  // from the one before. A directory that cannot be listed gives the Error
  // ("cannot open directory", path, reason) and changes nothing.
  Status setPath(const QString& dir);
  // Refresh reads the directory again, keeping the current file while it is
  // listed.
  void Refresh();

  // selectedFileName: the text of the current entry; empty when none.
  QString selectedFileName() const;
  // selectFile makes the entry with exactly this name current; false when it
  // is not listed.
  bool selectFile(const QString& name);

  // setDragPictures: the drag cursor off a target (carrying) and over a
  // target that accepts the drop (overTarget).
  void setDragPictures(const QPixmap& carrying, const QPixmap& overTarget);
  // DragMimeType: "application/x-linewright-file-list".
  static QString DragMimeType();

 signals:
  void pathChanged(const QString& path);
  // doubleClicked: any double-click in the list, on an entry or not, and
  // Enter or Space on its current entry (loading by keyboard).
  void doubleClicked();
  // dragStarting: the drag is set up and about to run (QDrag::exec); it is
  // disposed of afterwards.
  void dragStarting(QDrag* drag);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Status Fill(const QString& path, const QString& keep);
  bool Matches(std::string_view name) const;
  void StartDrag();

  QString m_pattern;
  QList<QByteArray> m_patterns;  // the parts of m_pattern, UTF-8
  QString m_path;
  QPixmap m_carrying;
  QPixmap m_overTarget;
  bool m_pressed = false;  // a button went down here and no drag has started
  QPoint m_pressAt;
};

}  // namespace lw
