#pragma once

// ProjectList ("List1"): the "Forms and Modules" list, and the drop target of
// the file browser.
//
// A drag from the file list may always be dropped here (the drop loads the
// project selected in the file list, whatever the drag carried); the view
// accepts it with the copy action, which turns the drag cursor into the hand
// laying down a sheet. From a file manager, a drop of one local project file
// (".mak"/".vbp", letter case ignored) or one directory is accepted too.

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

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  std::function<void(const QString&)> m_onDrop;
};

}  // namespace lw
