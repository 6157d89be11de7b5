#include "windows/font_picker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyledItemDelegate>

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/busy_pointer.h"
#include "help/help_access.h"
#include "windows/window_geometry.h"

namespace lw {
namespace {

// Margins and the buttons as the original window had them, in twips: 120
// round the controls, the buttons 840 and 855 by 375 side by side.
constexpr int Margin = 120;
constexpr int Gap = 105;
constexpr int SelectWidth = 840;
constexpr int CancelWidth = 855;
constexpr int ButtonHeight = 375;
constexpr int LeastSampleWidth = 2895;
constexpr int LeastSampleHeight = 855;
constexpr int SamplePoints = 24;
const char* const SampleText = "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz1234567890";
// The sample's lines: the two halves of the alphabet and the digits.
const char* const SampleLines[] = {"AaBbCcDdEeFfGgHhIiJjKkLlMm", "NnOoPpQqRrSsTtUuVvWwXxYyZz", "1234567890"};
constexpr int SampleFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;

bool FamilyOrder(const QString& a, const QString& b) {
  const int byLetters = QString::compare(a, b, Qt::CaseInsensitive);
  return byLetters != 0 ? byLetters < 0 : a < b;
}

// SameAdvances: i, m, W, 0 and the space advance alike in font.
bool SameAdvances(const QFont& font) {
  const QFontMetricsF metrics(font);
  const qreal first = metrics.horizontalAdvance(QLatin1Char('i'));
  if (first <= 0) return false;
  for (const QChar c : QStringLiteral("mW0 ")) {
    if (std::abs(metrics.horizontalAdvance(c) - first) > first / 100) return false;
  }
  return true;
}

// ResolvedFamily: the plain family the system prints name in.
QString ResolvedFamily(const QString& name) { return FamilyName(QFontInfo(QFont(name)).family()); }

bool IsFixedPitch(const QString& name) {
  const QString resolved = QFontInfo(QFont(name)).family();
  return QFontDatabase::isFixedPitch(resolved) || SameAdvances(QFont(name));
}

// ListDelegate draws the entries of the list with "fixed pitch" at the right
// of the fixed-pitch families.
class ListDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static QString Mark() { return QStringLiteral("fixed pitch"); }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(FixedPitchRole).toBool()) return;
    painter->save();
    QFont small = option.font;
    small.setItalic(true);
    painter->setFont(small);
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    QColor color = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    color.setAlphaF(0.6f);
    painter->setPen(color);
    painter->drawText(option.rect.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, Mark());
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    QFont small = option.font;
    small.setItalic(true);
    size.rwidth() += QFontMetrics(small).horizontalAdvance(Mark()) + 24;
    return size;
  }
};

}  // namespace

QString FamilyName(const QString& entry) {
  static const QRegularExpression foundry(QStringLiteral("^(.*\\S) \\[[^\\[\\]]*\\]$"));
  const QRegularExpressionMatch match = foundry.match(entry);
  return match.hasMatch() ? match.captured(1) : entry;
}

QString PreferredEntry(const QStringList& entries, const QString& resolved,
                       const std::function<int(const QString&)>& styleCount) {
  if (entries.isEmpty()) return QString();
  if (entries.contains(resolved)) return resolved;
  const auto named = [](const QString& entry) {
    const QString family = FamilyName(entry);
    if (family == entry) return true;
    const QString foundry = entry.mid(family.size() + 2).chopped(1).trimmed();
    return !foundry.isEmpty() && foundry.compare(QLatin1String("UKWN"), Qt::CaseInsensitive) != 0;
  };
  QString best = entries.front();
  for (const QString& entry : entries) {
    const int more = styleCount(entry) - styleCount(best);
    if (more > 0 || (more == 0 && named(entry) && !named(best))) best = entry;
  }
  return best;
}

std::vector<FontFamily> InstalledFontFamilies() {
  QHash<QString, QStringList> entries;  // plain name: the database entries
  QStringList names;
  for (const QString& entry : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(entry)) continue;
    const QString name = FamilyName(entry);
    if (!entries.contains(name)) names.append(name);
    entries[name].append(entry);
  }
  std::sort(names.begin(), names.end(), FamilyOrder);
  std::vector<FontFamily> families;
  families.reserve(names.size());
  const auto styleCount = [](const QString& entry) { return static_cast<int>(QFontDatabase::styles(entry).size()); };
  for (const QString& name : names) {
    FontFamily family;
    family.name = name;
    family.entry = PreferredEntry(entries[name], QFontInfo(QFont(name)).family(), styleCount);
    family.fixedPitch = QFontDatabase::isFixedPitch(family.entry) || SameAdvances(QFont(name));
    families.push_back(std::move(family));
  }
  return families;
}

FontSample::FontSample(QWidget* parent) : QLabel(parent) {}

void FontSample::SetLines(const QStringList& lines) {
  m_lines = lines;
  updateGeometry();
  update();
}

int FontSample::HeightFor(int width) const {
  const int inner = std::max(1, width - 2 * (frameWidth() + Padding));
  const QFontMetrics metrics(font());
  int height = 0;
  for (const QString& line : m_lines) height += metrics.boundingRect(QRect(0, 0, inner, INT_MAX / 2), SampleFlags, line).height();
  return height + 2 * (frameWidth() + Padding);
}

QSize FontSample::sizeHint() const { return {width(), HeightFor(width())}; }

void FontSample::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);  // the frame; the lines are drawn here
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  const QRect inner = contentsRect().adjusted(Padding, Padding, -Padding, -Padding);
  const QFontMetrics metrics(font());
  int top = inner.top();
  for (const QString& line : m_lines) {
    const QRect room(inner.left(), top, inner.width(), INT_MAX / 2);
    const QRect used = metrics.boundingRect(room, SampleFlags, line);
    painter.drawText(QRect(inner.left(), top, inner.width(), used.height()), SampleFlags, line);
    top += used.height();
  }
}

FontPicker::FontPicker(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("font_form"));
  setWindowTitle(QStringLiteral("Select Font"));
  setProperty("helpTopic", HelpTopicFontPicker);

  m_names = new QComboBox(this);
  m_names->setObjectName(QStringLiteral("name_list"));
  m_names->setEditable(false);
  m_names->setItemDelegate(new ListDelegate(m_names));
  connect(m_names, &QComboBox::currentIndexChanged, this, &FontPicker::SelectionChanged);

  m_fixedOnly = new QCheckBox(QStringLiteral("&Fixed pitch only"), this);
  m_fixedOnly->setObjectName(QStringLiteral("fixed_pitch_chk"));
  m_fixedOnly->setChecked(false);
  connect(m_fixedOnly, &QCheckBox::toggled, this, [this] {
    if (m_filled) FillList(true);
  });

  m_sample = new FontSample(this);
  m_sample->setText(QString::fromLatin1(SampleText));
  QStringList lines;
  for (const char* line : SampleLines) lines.append(QString::fromLatin1(line));
  m_sample->SetLines(lines);
  m_sample->setObjectName(QStringLiteral("Label1"));
  m_sample->setFrameStyle(QFrame::Box | QFrame::Plain);
  m_sample->setLineWidth(1);
  m_sample->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_sample->setAutoFillBackground(true);
  QPalette white = m_sample->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  m_sample->setPalette(white);

  m_select = new QPushButton(QStringLiteral("&Select"), this);
  m_select->setObjectName(QStringLiteral("btn_0"));
  connect(m_select, &QPushButton::clicked, this, &FontPicker::SelectPressed);

  m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("btn_1"));
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  m_holder = new QLabel(this);
  m_holder->setObjectName(QStringLiteral("tempname"));
  m_holder->hide();

  // The sample box is as wide as the widest sample line in the system's
  // font at 24 points (other fonts wrap their lines to it), within 80% of
  // the screen.
  {
    QFont reference = QApplication::font();
    reference.setPointSize(SamplePoints);
    const QFontMetrics metrics(reference);
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    m_sampleWidth = std::max(Twips(this, LeastSampleWidth), widest + 2 * (FontSample::Padding + 1) + 8);
    if (const QScreen* screen = this->screen(); screen != nullptr) {
      m_sampleWidth = std::min(m_sampleWidth, screen->availableGeometry().width() * 4 / 5);
    }
  }
  m_sampleHeight = Twips(this, LeastSampleHeight);

  setTabOrder(m_names, m_fixedOnly);
  setTabOrder(m_fixedOnly, m_select);
  setTabOrder(m_select, m_cancel);
  m_names->setFocus();
  LayOut();
}

void FontPicker::LayOut() {
  const int margin = Twips(this, Margin);
  const int gap = Twips(this, Gap);
  const int width = m_sampleWidth;
  int top = margin;
  m_names->setGeometry(margin, top, width, m_names->sizeHint().height());  // as high as its style makes it
  top += m_names->height() + gap;
  const QSize check = m_fixedOnly->sizeHint();
  m_fixedOnly->setGeometry(margin, top, std::min(width, check.width()), check.height());
  top += check.height() + gap;
  m_sample->setGeometry(margin, top, width, m_sampleHeight);
  m_sampleHeight = std::max(m_sampleHeight, m_sample->HeightFor(width));
  m_sample->setGeometry(margin, top, width, m_sampleHeight);
  top += m_sampleHeight + gap;
  const auto button = [this](QPushButton* b, int twips) {
    return QSize(std::max(Twips(this, twips), b->sizeHint().width()),
                 std::max(Twips(this, ButtonHeight), b->sizeHint().height()));
  };
  const QSize select = button(m_select, SelectWidth);
  const QSize cancel = button(m_cancel, CancelWidth);
  const int rowHeight = std::max(select.height(), cancel.height());
  const int left = margin + (width - select.width() - cancel.width()) / 2;
  m_select->setGeometry(left, top, select.width(), rowHeight);
  m_cancel->setGeometry(left + select.width(), top, cancel.width(), rowHeight);
  top += rowHeight + margin;
  setFixedSize(width + 2 * margin, top);
}

void FontPicker::SetTempName(const QString& name) {
  const bool changed = name != m_holder->text();
  m_holder->setText(name);
  if (changed || !m_filled) FillList();
}

QString FontPicker::TempName() const { return m_holder->text(); }

void FontPicker::SetFixedPitchOnly(bool only) {
  if (m_fixedOnly->isChecked() == only) return;
  m_fixedOnly->setChecked(only);  // fills the list again once it is filled
}

bool FontPicker::fixedPitchOnly() const { return m_fixedOnly->isChecked(); }

void FontPicker::FillList(bool keepSelection) {
  BusyPointer busy;
  if (m_families.empty()) m_families = InstalledFontFamilies();
  QStringList names;
  for (const FontFamily& family : m_families) names.append(family.name);
  const bool fixedOnly = m_fixedOnly->isChecked();
  const QString wanted = m_holder->text().trimmed();
  const QString current = keepSelection ? m_names->currentText() : QString();
  struct Entry {
    QString name;
    bool fixed;
  };
  std::vector<Entry> entries;
  for (const FontFamily& family : m_families) {
    if (!fixedOnly || family.fixedPitch || family.name.compare(wanted, Qt::CaseInsensitive) == 0) {
      entries.push_back({family.name, family.fixedPitch});
    }
  }
  const auto listed = [&entries](const QString& name) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return QString::compare(e.name, name, Qt::CaseInsensitive) == 0; });
  };
  const auto list = [&entries](const QString& name, bool fixed) {
    const auto at = std::lower_bound(entries.begin(), entries.end(), name,
                                     [](const Entry& e, const QString& n) { return FamilyOrder(e.name, n); });
    entries.insert(at, Entry{name, fixed});
  };
  // The held name is listed whenever the system prints it in an installed
  // family, so opening and selecting never swaps the user's font for another.
  // The options' defaults Arial and Courier New (served by the
  // metric-compatible Liberation fonts on Linux) are listed when the system
  // has such aliases for them.
  const QString fallback = ResolvedFamily(QStringLiteral("lw no such font family"));
  const auto printsInInstalled = [&names](const QString& name) {
    return !name.isEmpty() && names.contains(ResolvedFamily(name));
  };
  for (const QString& alias : {QStringLiteral("Arial"), QStringLiteral("Courier New")}) {
    if (names.contains(alias, Qt::CaseInsensitive) || listed(alias)) continue;
    if (!printsInInstalled(alias) || ResolvedFamily(alias) == fallback) continue;
    const bool fixed = IsFixedPitch(alias);
    if (!fixedOnly || fixed) list(alias, fixed);
  }
  if (!listed(wanted) && printsInInstalled(wanted)) list(wanted, IsFixedPitch(wanted));
  int found = -1;
  for (int pass = 0; pass < 3 && found < 0; ++pass) {
    // The entry under the selection when the filter changed, else the held
    // name: exactly, then with letter case ignored.
    const QString& target = pass == 0 ? current : wanted;
    if (target.isEmpty()) continue;
    for (int i = 0; found < 0 && i < static_cast<int>(entries.size()); ++i) {
      if (pass < 2 ? entries[i].name == target : QString::compare(entries[i].name, target, Qt::CaseInsensitive) == 0) {
        found = i;
      }
    }
  }
  {
    // One selection change once the list is complete, not one per entry.
    const QSignalBlocker quiet(m_names);
    m_names->setUpdatesEnabled(false);
    m_names->clear();
    for (const Entry& entry : entries) {
      m_names->addItem(entry.name);
      const int row = m_names->count() - 1;
      m_names->setItemData(row, entry.fixed, FixedPitchRole);
      if (entry.fixed) m_names->setItemData(row, QStringLiteral("Fixed pitch"), Qt::ToolTipRole);
    }
    m_names->setCurrentIndex(entries.empty() ? -1 : std::max(found, 0));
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
  // The box grows for a font whose lines need more room; the window with it.
  if (m_sample->HeightFor(m_sampleWidth) > m_sampleHeight) LayOut();
  m_sample->repaint();
}

void FontPicker::SelectPressed() {
  if (m_names->currentIndex() < 0 && m_names->count() > 0) m_names->setCurrentIndex(0);
  m_holder->setText(m_names->currentText());
  accept();
}

}  // namespace lw
