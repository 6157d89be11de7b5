#pragma once

// FontPicker ("font_form"): the modal dialog in which the user picks the font
// of the listing's header or code lines from the fonts installed for the
// screen, with a sample of the font under the selection.
//
// The hidden name holder ("tempname") is the whole interface. The caller
// writes the current name with SetTempName, shows the dialog with exec() and
// reads TempName() afterwards:
//
//   FontPicker picker(this);
//   picker.SetTempName(current);
//   PlaceOver(&picker, this);
//   picker.exec();
//   const QString chosen = picker.TempName();
//
// "&Select" puts the selected name into the holder; "&Cancel", Esc and the
// window's close leave the holder as the caller wrote it. A name that is not
// an installed family but that the system prints in one (an alias such as
// "Courier New" for Liberation Mono, or its fallback for a name it does not
// know) is listed as it is and selected, with the sample in the font it
// prints in, so "&Select" without a change keeps the user's font.
//
// The list names each family once, as the plain family name that the
// options file stores (the system's "C059 [urw]" and "C059 [UKWN]" are one
// "C059"), and marks the fixed-pitch families ("fixed pitch" at the right of
// the entry; FixedPitchRole is true). The check box "&Fixed pitch only"
// ("fixed_pitch_chk") keeps only those in the list, with the held name
// listed all the same; it starts unchecked, and SetFixedPitchOnly(true)
// checks it (the code font). The sample ("Label1") shows the sample text at
// 24 points, wrapped onto lines as wide as the box; the box and the window
// grow to hold every line of it.

#include <QDialog>
#include <QLabel>
#include <QStringList>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace lw {

// FamilyName: the family of a font database entry, without the foundry that
// QFontDatabase::families() adds in brackets when two foundries make a
// family of one name: "Nimbus Sans [URW ]" gives "Nimbus Sans". Pure.
QString FamilyName(const QString& entry);

// PreferredEntry: of entries (one family from several foundries), the one
// the list's marks are read from: the one the system resolves the plain
// family name to (resolved), when it is one of them; else the one with the
// most styles (styleCount), then one whose foundry is named (not "UKWN" nor
// blank), then the first. Empty entries give an empty string. Pure.
QString PreferredEntry(const QStringList& entries, const QString& resolved,
                       const std::function<int(const QString&)>& styleCount);

// FontFamily: one entry of the picker's list.
struct FontFamily {
  QString name;        // the plain family name
  QString entry;       // the database entry chosen for it
  bool fixedPitch = false;
};

// InstalledFontFamilies: the screen's public font families, one per family
// name, in alphabetical order with letter case ignored. A family is fixed
// pitch when the database says so, or when its letters (i, m, W, 0 and the
// space) all advance alike (the database misses some: Noto Sans Mono).
std::vector<FontFamily> InstalledFontFamilies();

// FixedPitchRole: the list entries' item data that tells a fixed-pitch
// family (bool).
inline constexpr int FixedPitchRole = Qt::UserRole + 1;

// FontSample: the sample box, a QLabel whose text is the whole sample and
// whose lines (SetLines) are drawn one under the other, each wrapped
// anywhere to the box's width. sizeHint is the box at its width, as high as
// every line needs in its font.
class FontSample : public QLabel {
 public:
  explicit FontSample(QWidget* parent);
  void SetLines(const QStringList& lines);
  const QStringList& lines() const { return m_lines; }
  // HeightFor: the box's height that holds every line at width.
  int HeightFor(int width) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // Padding: the blank between the frame and the text, each side.
  static constexpr int Padding = 4;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList m_lines;
};

class FontPicker : public QDialog {
 public:
  explicit FontPicker(QWidget* parent = nullptr);

  // SetTempName writes name into the holder. A text other than the one it
  // holds (and the first write) fills the font list, each installed family
  // once in alphabetical order with letter case ignored, with the trimmed
  // name and the options' defaults (Arial, Courier New, when the system
  // serves them through aliases) among them as above, and selects the first
  // entry equal to the trimmed name: exactly equal first, then equal with
  // letter case ignored; none equal (an empty name): the first entry.
  void SetTempName(const QString& name);
  // TempName: the holder's text; the chosen name after "&Select".
  QString TempName() const;

  // SetFixedPitchOnly checks or clears "&Fixed pitch only", which fills the
  // list again, the entry under the selection kept when it is still listed
  // (else the held name's). The main window calls it with true for the code
  // font, false (the start state) for the header font; before or after
  // SetTempName alike.
  void SetFixedPitchOnly(bool only);
  bool fixedPitchOnly() const;

 private:
  // FillList lists the families and selects keepSelection's entry under
  // the selection (when it is still listed) or the held name's.
  void FillList(bool keepSelection = false);
  void SelectionChanged();
  void SelectPressed();
  void LayOut();

  QComboBox* m_names = nullptr;
  QCheckBox* m_fixedOnly = nullptr;
  FontSample* m_sample = nullptr;
  QPushButton* m_select = nullptr;
  QPushButton* m_cancel = nullptr;
  QLabel* m_holder = nullptr;
  bool m_filled = false;
  std::vector<FontFamily> m_families;  // read once, on the first fill
  int m_sampleWidth = 0;
  int m_sampleHeight = 0;  // grows to the highest sample shown, never shrinks while open
};

}  // namespace lw
