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

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace lw {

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

 private:
  void FillList();
  void SelectionChanged();
  void SelectPressed();

  QComboBox* m_names = nullptr;
  QLabel* m_sample = nullptr;
  QPushButton* m_select = nullptr;
  QPushButton* m_cancel = nullptr;
  QLabel* m_holder = nullptr;
  bool m_filled = false;
};

}  // namespace lw
