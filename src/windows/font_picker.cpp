#include "windows/font_picker.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "common/busy_pointer.h"
#include "help/help_access.h"
#include "windows/window_geometry.h"

namespace lw {
namespace {

// The client area holds the controls with the same 120-twip margin on every
// side (the controls reach 3015 across and 1815 down).
constexpr int ClientWidth = 3135;
constexpr int ClientHeight = 1935;
constexpr int SamplePoints = 24;
const char* const SampleText = "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz1234567890";

// InstalledFamilies: the screen's font families without the system's private
// ones, each once, in alphabetical order with letter case ignored; names that
// differ only in letter case keep their plain order.
bool FamilyOrder(const QString& a, const QString& b) {
  const int byLetters = QString::compare(a, b, Qt::CaseInsensitive);
  return byLetters != 0 ? byLetters < 0 : a < b;
}

QStringList InstalledFamilies() {
  QStringList families;
  for (const QString& family : QFontDatabase::families()) {
    if (!QFontDatabase::isPrivateFamily(family)) families.append(family);
  }
  std::sort(families.begin(), families.end(), FamilyOrder);
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

// PrintsInListedFamily: the family the system prints name in is one of
// families (every name resolves to one under fontconfig: the family itself,
// one it stands for, or the fallback).
bool PrintsInListedFamily(const QString& name, const QStringList& families) {
  return !name.isEmpty() && families.contains(QFontInfo(QFont(name)).family());
}

// IsAliasOfInstalledFont: the system serves name through an alias of its
// own (fontconfig maps "Courier New" to the metric-compatible Liberation
// Mono), not through its fallback for names it does not know.
bool IsAliasOfInstalledFont(const QString& name, const QStringList& families) {
  if (!PrintsInListedFamily(name, families)) return false;
  const QString fallback = QFontInfo(QFont(QStringLiteral("lw no such font family"))).family();
  return QFontInfo(QFont(name)).family() != fallback;
}

}  // namespace

FontPicker::FontPicker(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("font_form"));
  setWindowTitle(QStringLiteral("Select Font"));
  setProperty("helpTopic", HelpTopicFontPicker);
  setFixedSize(Twips(this, ClientWidth), Twips(this, ClientHeight));

  m_names = new QComboBox(this);
  m_names->setObjectName(QStringLiteral("name_list"));
  m_names->setEditable(false);
  QRect listRect = PixelRect(this, 120, 120, 2895, 0);
  listRect.setHeight(m_names->sizeHint().height());  // a drop-down list is as high as its style makes it
  m_names->setGeometry(listRect);
  connect(m_names, &QComboBox::currentIndexChanged, this, &FontPicker::SelectionChanged);

  m_sample = new QLabel(QString::fromLatin1(SampleText), this);
  m_sample->setObjectName(QStringLiteral("Label1"));
  m_sample->setFrameStyle(QFrame::Box | QFrame::Plain);
  m_sample->setLineWidth(1);
  m_sample->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_sample->setAutoFillBackground(true);
  QPalette white = m_sample->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  m_sample->setPalette(white);
  m_sample->setGeometry(PixelRect(this, 120, 480, 2895, 855));

  m_select = new QPushButton(QStringLiteral("&Select"), this);
  m_select->setObjectName(QStringLiteral("btn_0"));
  m_select->setGeometry(PixelRect(this, 720, 1440, 840, 375));
  connect(m_select, &QPushButton::clicked, this, &FontPicker::SelectPressed);

  m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("btn_1"));
  m_cancel->setGeometry(PixelRect(this, 1560, 1440, 855, 375));
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  m_holder = new QLabel(this);
  m_holder->setObjectName(QStringLiteral("tempname"));
  m_holder->hide();

  setTabOrder(m_names, m_select);
  setTabOrder(m_select, m_cancel);
  m_names->setFocus();
}

void FontPicker::SetTempName(const QString& name) {
  const bool changed = name != m_holder->text();
  m_holder->setText(name);
  if (changed || !m_filled) FillList();
}

QString FontPicker::TempName() const { return m_holder->text(); }

void FontPicker::FillList() {
  BusyPointer busy;
  QStringList families = InstalledFamilies();
  const QString wanted = m_holder->text().trimmed();
  // The held name is listed whenever the system prints it in a listed
  // family, so opening and selecting never swaps the user's font for another.
  // The options' defaults Arial and Courier New (served by the
  // metric-compatible Liberation fonts on Linux) are listed when the system
  // has such aliases for them.
  const auto list = [&families](const QString& name) {
    families.insert(std::lower_bound(families.begin(), families.end(), name, FamilyOrder) - families.begin(), name);
  };
  for (const QString& alias : {QStringLiteral("Arial"), QStringLiteral("Courier New")}) {
    if (!families.contains(alias, Qt::CaseInsensitive) && IsAliasOfInstalledFont(alias, families)) list(alias);
  }
  if (!families.contains(wanted, Qt::CaseInsensitive) && PrintsInListedFamily(wanted, families)) list(wanted);
  int found = static_cast<int>(families.indexOf(wanted));
  for (int i = 0; found < 0 && i < families.size(); ++i) {
    if (QString::compare(families[i], wanted, Qt::CaseInsensitive) == 0) found = i;
  }
  {
    // One selection change once the list is complete, not one per entry.
    const QSignalBlocker quiet(m_names);
    m_names->setUpdatesEnabled(false);
    m_names->clear();
    m_names->addItems(families);
    m_names->setCurrentIndex(families.isEmpty() ? -1 : std::max(found, 0));
    m_names->setUpdatesEnabled(true);
  }
  m_filled = true;
  SelectionChanged();
}

void FontPicker::SelectionChanged() {
  if (m_names->currentIndex() < 0 && m_names->count() > 0) {
    m_names->setCurrentIndex(0);  // comes back here
    return;
  }
  m_sample->setFont(QFont(m_names->currentText(), SamplePoints));
  m_sample->repaint();
}

void FontPicker::SelectPressed() {
  if (m_names->currentIndex() < 0 && m_names->count() > 0) m_names->setCurrentIndex(0);
  m_holder->setText(m_names->currentText());
  accept();
}

}  // namespace lw
