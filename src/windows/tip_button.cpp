#include "windows/tip_button.h"

#include <QPushButton>

#include "windows/help_tips.h"

namespace lw {

QPushButton* TipButton(QWidget* parent, const char* name, const char* caption, const char* tip) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setAutoDefault(false);
  SetTip(button, tip);
  return button;
}

}  // namespace lw
