#pragma once

// TipButton: the command buttons of the windows: named for tests and help,
// with a tip, and never the default button (Enter stays with the control
// that has the focus).

class QPushButton;
class QWidget;

namespace lw {

// TipButton makes a button on parent; caption and tip are UTF-8.
QPushButton* TipButton(QWidget* parent, const char* name, const char* caption, const char* tip);

}  // namespace lw
