#pragma once

// DirectoryList ("dirList"): the directory box of the file browser.
//
// The list shows the ancestors of the current directory from "/" down to it,
// each one step deeper than the one before and with an open folder, then the
// current directory's subdirectories one step deeper still, with a closed
// folder, sorted with letter case ignored. Hidden (dot) directories are left
// out; symbolic links to directories are listed like directories.
//
// A single click or the arrow keys only highlight an entry; it becomes the
// current directory when the user moves on: Enter, a double-click, or the
// focus going to another control of the window (not to another window or a
// popup). A directory that cannot be listed leaves everything as it was.
//
// Paths are absolute and cleaned ("." and ".." taken out as text), never
// resolved through symbolic links.
//
// While it has the keyboard focus the list shows it by its focus ring (see
// PaintFocusFrame).

#include <QIcon>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <string_view>

#include "common/result.h"

namespace lw {

// EntryKind: what ListDirectory keeps.
enum class EntryKind { Directory, RegularFile };

// ListDirectory: the names of the entries of dir of that kind, symbolic links
// followed, hidden (dot) entries left out, sorted with letter case ignored
// (names equal but for case in code order). accept, when given, sees each
// name's bytes first, so that only accepted names cost a stat. Errors:
// "cannot open directory" / "cannot read directory" with dir and the
// system's reason.
Result<QStringList> ListDirectory(const QString& dir, EntryKind kind,
                                  const std::function<bool(std::string_view name)>& accept = {});

// BrowserPath: dir made absolute (against the process's current directory)
// and cleaned.
QString BrowserPath(const QString& dir);

// The focus ring of the main window's lists. The style may show nothing of
// a list's focus (Fusion draws nothing for the list, and no focus rectangle
// on the current item until a key has moved the focus, and an empty list
// has no current item at all); so while the list has the keyboard focus its
// frame is drawn in the palette's highlight colour, with a second line of
// it just inside, along the edge of the list's contents.
// PaintFocusFrame paints the frame: the list calls it from event() after it
// has painted itself for a Paint event of its own. PaintFocusEdge paints the
// inner line: the list calls it at the end of paintEvent (its viewport's
// painting). Either does nothing while the list lacks the focus; the list
// repaints itself and its viewport when the focus comes and goes.
void PaintFocusFrame(QAbstractScrollArea* list);
void PaintFocusEdge(QAbstractScrollArea* list);
// RepaintFocusRing: what a list calls when it gains or loses the focus.
void RepaintFocusRing(QAbstractScrollArea* list);

class DirectoryList : public QListWidget {
  Q_OBJECT
 public:
  // Item data: the entry's full path, and its depth (0 for "/").
  static constexpr int PathRole = Qt::UserRole;
  static constexpr int LevelRole = Qt::UserRole + 1;

  explicit DirectoryList(QWidget* parent = nullptr);

  // path: the current directory; empty before the first setPath.
  QString path() const;
  // setPath lists dir and makes it current and highlighted; pathChanged when
  // the path differs from the one before. A directory that cannot be listed
  // gives the Error ("cannot open directory", path, reason) and changes
  // nothing.
  Status setPath(const QString& dir);
  // highlightedPath: the directory of the highlighted entry; path() when
  // none is highlighted.
  QString highlightedPath() const;
  // applyHighlighted makes the highlighted directory current when it is
  // another one; when it cannot be listed, the current directory is
  // highlighted again and failed tells why.
  void applyHighlighted();
  // Refresh reads the current directory again, keeping the highlight on the
  // same directory while it is listed.
  void Refresh();

 signals:
  void pathChanged(const QString& path);
  void failed(const lw::Status& why);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Fill(const QString& path, const QStringList& children);
  void Highlight(const QString& path);

  QString m_path;
  QIcon m_open;
  QIcon m_closed;
};

}  // namespace lw
