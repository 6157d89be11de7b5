#include "windows/size_box.h"

#include <QComboBox>
#include <QLineEdit>

namespace lw {

QComboBox* SizeBox(QWidget* parent, const char* name, int first, int last) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->lineEdit()->setReadOnly(true);
  for (int i = first; i <= last; ++i) box->addItem(QString::number(i));
  return box;
}

void ShowBoxValue(QComboBox* box, const QString& text) {
  box->setCurrentIndex(box->findText(text));
  box->setEditText(text);
}

}  // namespace lw
