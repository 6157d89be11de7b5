#pragma once

// DriveList ("drvList"): the volumes the file browser can start from, the
// drive list of the browser.
//
// Linux has no drive letters; the volumes are "/" and the mounted removable
// media: mount points at or under /media, /run/media and /mnt that are valid
// and ready. The list is read again each time it is opened and by Refresh.
// Each item shows the volume's root, plus " [name]" when the volume has a
// display name of its own ("/media/ann/USB [USB]"); "/" always comes first,
// the others follow sorted by root.
//
// driveChosen tells that the user picked another volume; choosing the one
// already shown, and every change made through setDrive, stay silent.

#include <QComboBox>
#include <QList>
#include <QString>
#include <functional>

namespace lw {

class DriveList : public QComboBox {
  Q_OBJECT
 public:
  // Volume: one mounted file system as the list sees it.
  struct Volume {
    QString root;        // mount point, e.g. "/media/ann/USB"
    QString name;        // display name; empty or equal to root when it has none
    bool ready = true;   // valid, mounted and readable
  };
  using VolumeSource = std::function<QList<Volume>()>;

  explicit DriveList(QWidget* parent = nullptr);

  // Refresh reads the volumes again; the volume shown stays chosen while it
  // is listed, else "/" is shown (without driveChosen).
  void Refresh();
  // drive: the root of the volume shown.
  QString drive() const;
  // setDrive shows the listed volume with this root, without driveChosen;
  // false (and nothing changed) when it is not listed.
  bool setDrive(const QString& root);
  // DriveOf: the listed root that is the longest prefix of path, compared
  // component by component ("/media/usb" is not a prefix of
  // "/media/usb2/x"); "/" at least.
  QString DriveOf(const QString& path) const;

  // setVolumeSource replaces where the volumes come from (MountedVolumes by
  // default) and refreshes the list; for tests.
  void setVolumeSource(VolumeSource source);

  // MountedVolumes: every mounted volume of the system, unfiltered.
  static QList<Volume> MountedVolumes();
  // FilterVolumes keeps the volumes the list shows, in its order: "/" first
  // (added when missing), then the ready volumes at or under /media,
  // /run/media and /mnt, sorted by root; a root listed twice is kept once.
  static QList<Volume> FilterVolumes(const QList<Volume>& volumes);
  // ItemText: the root, plus " [name]" when the name is not empty and
  // differs from the root.
  static QString ItemText(const Volume& volume);
  // IsPathPrefix: root equals path or is one of its leading components.
  static bool IsPathPrefix(const QString& root, const QString& path);

  void showPopup() override;

 signals:
  // driveChosen: the user picked a volume other than the one shown.
  void driveChosen(const QString& root);

 private:
  void Chosen(int index);

  VolumeSource m_source;
  QString m_drive;  // root shown, as last chosen or set
};

}  // namespace lw
