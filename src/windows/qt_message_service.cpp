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

Answer QtMessageService::Ask(std::string_view text, std::string_view caption, Answer preferred) {
  const QMessageBox::StandardButton defaultButton = preferred == Answer::Yes  ? QMessageBox::Yes
                                                    : preferred == Answer::No ? QMessageBox::No
                                                                              : QMessageBox::Cancel;
  const auto answer = QMessageBox::question(m_parent, DisplayText(caption), DisplayText(text),
                                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, defaultButton);
  if (answer == QMessageBox::Yes) return Answer::Yes;
  if (answer == QMessageBox::No) return Answer::No;
  return Answer::Cancel;
}

void QtMessageService::Inform(std::string_view text, std::string_view details) {
  if (details.empty()) {
    QMessageBox::information(m_parent, DisplayText(ApplicationTitle), DisplayText(text));
    return;
  }
  QMessageBox box(QMessageBox::Information, DisplayText(ApplicationTitle), DisplayText(text), QMessageBox::Ok,
                  m_parent);
  box.setDetailedText(DisplayText(details));
  box.exec();
}

}  // namespace lw
