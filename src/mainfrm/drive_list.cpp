/*
 * Fills a combo box with "/" and the mounted removable volumes, and reports when the user picks
 * another one. Refresh takes volumes from a replaceable source, filters and sorts them, rebuilds
 * the items and restores the previous choice. The root is kept as item data, so lookups do not
 * depend on the text shown. m_drive remembers the volume in use across rebuilds and lets Chosen
 * tell a new choice from a repeated one.
 */
#include "mainfrm/drive_list.h"

#include <QDir>
#include <QStorageInfo>
#include <algorithm>
#include <iterator>

namespace lw {

namespace {

const QString Root = QStringLiteral("/");

// Where desktops and administrators mount removable media.
bool IsMediaRoot(const QString& root) {
  static const QString parents[] = {QStringLiteral("/media"), QStringLiteral("/run/media"), QStringLiteral("/mnt")};
  return std::any_of(std::begin(parents), std::end(parents),
                     [&](const QString& parent) { return DriveList::IsPathPrefix(parent, root); });
}

}  // namespace

DriveList::DriveList(QWidget* parent) : QComboBox(parent), m_source(&DriveList::MountedVolumes), m_drive(Root) {
  // The activated signal comes from user choices only, not from setCurrentIndex, which is how
  // setDrive stays silent.
  connect(this, &QComboBox::activated, this, &DriveList::Chosen);
  Refresh();
}

QList<DriveList::Volume> DriveList::MountedVolumes() {
  QList<Volume> volumes;
  for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
    volumes.append({info.rootPath(), info.displayName(), info.isValid() && info.isReady()});
  }
  return volumes;
}

bool DriveList::IsPathPrefix(const QString& root, const QString& path) {
  // "/" needs its own case because it already ends in the separator: in "/usr" the character after
  // it is "u", not a slash.
  if (root == Root) return path.startsWith(Root);
  if (!path.startsWith(root)) return false;
  // For root "/media/usb" and path "/media/usb2/x" the character at index 10 is "2", so the match
  // is refused.
  return path.size() == root.size() || path.at(root.size()) == QLatin1Char('/');
}

QList<DriveList::Volume> DriveList::FilterVolumes(const QList<Volume>& volumes) {
  Volume root{Root, QString(), true};
  QList<Volume> media;
  for (const Volume& volume : volumes) {
    const QString cleaned = QDir::cleanPath(volume.root);
    // The system root supplies only its name here; its entry is made above and is kept even if the
    // source omits it or reports it as not ready.
    if (cleaned == Root) {
      root.name = volume.name;
      continue;
    }
    if (!volume.ready || !IsMediaRoot(cleaned)) continue;
    const bool listed = std::any_of(media.begin(), media.end(), [&](const Volume& v) { return v.root == cleaned; });
    if (!listed) media.append({cleaned, volume.name, true});
  }
  std::stable_sort(media.begin(), media.end(), [](const Volume& a, const Volume& b) { return a.root < b.root; });
  media.prepend(root);
  return media;
}

QString DriveList::ItemText(const Volume& volume) {
  if (volume.name.isEmpty() || volume.name == volume.root) return volume.root;
  return volume.root + QStringLiteral(" [") + volume.name + QLatin1Char(']');
}

void DriveList::Refresh() {
  const QList<Volume> volumes = FilterVolumes(m_source ? m_source() : QList<Volume>());
  {
    // Blocks the index signals that clear and addItem would send while the list is half built.
    const QSignalBlocker quiet(this);
    clear();
    for (const Volume& volume : volumes) addItem(ItemText(volume), volume.root);
  }
  // When the remembered volume is gone, the second call succeeds because FilterVolumes puts "/" in
  // every result.
  if (!setDrive(m_drive)) setDrive(Root);
}

QString DriveList::drive() const { return m_drive; }

bool DriveList::setDrive(const QString& root) {
  const int index = findData(QDir::cleanPath(root));
  if (index < 0) return false;
  m_drive = itemData(index).toString();
  setCurrentIndex(index);
  return true;
}

QString DriveList::DriveOf(const QString& path) const {
  const QString cleaned = QDir::cleanPath(path);
  QString best = Root;
  for (int i = 0; i < count(); ++i) {
    const QString root = itemData(i).toString();
    // Volumes can be nested, so the longest match wins: with "/mnt" and "/mnt/disk" listed,
    // "/mnt/disk/a" belongs to "/mnt/disk".
    if (root.size() > best.size() && IsPathPrefix(root, cleaned)) best = root;
  }
  return best;
}

void DriveList::setVolumeSource(VolumeSource source) {
  m_source = std::move(source);
  Refresh();
}

void DriveList::showPopup() {
  Refresh();
  QComboBox::showPopup();
}

void DriveList::Chosen(int index) {
  const QString root = itemData(index).toString();
  // Compares with m_drive, because the combo box has already moved its own index when this runs.
  if (root.isEmpty() || root == m_drive) return;
  m_drive = root;
  emit driveChosen(root);
}

}  // namespace lw
