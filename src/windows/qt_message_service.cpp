#include "windows/qt_message_service.h"

#include <QMessageBox>

#include "windows/display_text.h"

namespace lw {

void QtMessageService::Refuse(std::string_view text) {
  QMessageBox::warning(m_parent, DisplayText(ApplicationTitle), DisplayText(text));
}

void QtMessageService::Fail(std::string_view text) {
  QMessageBox::critical(m_parent, DisplayText(ApplicationTitle), DisplayText(text));
}

Answer QtMessageService::Ask(std::string_view text, std::string_view caption) {
  const auto answer =
      QMessageBox::question(m_parent, DisplayText(caption), DisplayText(text),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Yes) return Answer::Yes;
  if (answer == QMessageBox::No) return Answer::No;
  return Answer::Cancel;
}

void QtMessageService::Inform(std::string_view text) {
  QMessageBox::information(m_parent, DisplayText(ApplicationTitle), DisplayText(text));
}

}  // namespace lw
