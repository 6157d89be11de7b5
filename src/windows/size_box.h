#pragma once

// SizeBox: a drop-down combo whose text changes only by choosing from its
// list. It can show a value the list does not hold (a size of 72 from the
// options file); typed characters are discarded.

class QComboBox;
class QString;
class QWidget;

namespace lw {

// SizeBox makes the box on parent, named name (UTF-8), listing the numbers
// first to last.
QComboBox* SizeBox(QWidget* parent, const char* name, int first, int last);

// ShowBoxValue shows text in box, with the item of that text current or none
// when the list lacks it. Showing changes no option: no activated signal.
void ShowBoxValue(QComboBox* box, const QString& text);

}  // namespace lw
