#pragma once

// QtMessageService: the message boxes of the desktop program, each with the
// application title as caption (a question has its own caption) over a parent
// window.

#include "common/message_service.h"

class QWidget;

namespace lw {

class QtMessageService : public MessageService {
 public:
  // parent: the window the boxes centre on (may be null; not owned).
  explicit QtMessageService(QWidget* parent = nullptr) : m_parent(parent) {}
  void SetParent(QWidget* parent) { m_parent = parent; }

  void Refuse(std::string_view text) override;
  void Fail(std::string_view text) override;
  Answer Ask(std::string_view text, std::string_view caption, Answer preferred) override;
  using MessageService::Inform;
  void Inform(std::string_view text, std::string_view details) override;

 private:
  QWidget* m_parent;
};

}  // namespace lw
