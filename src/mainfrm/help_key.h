#pragma once

// HelpKey: F1 anywhere in the program shows the help topic of where the user
// is. Each window carries its topic as the property "helpTopic"; a menu
// item's own topic (property "helpTopic" of its QAction) wins while the item
// is highlighted. A topic that cannot be shown gives a message with the
// reason; nothing else changes. The help window, when given, is told the
// window the key was pressed in, and opens beside it.

#include <QObject>

class QAction;
class QWidget;

namespace lw {

class HelpAccess;
class HelpWindow;
class MessageService;

class HelpKey : public QObject {
 public:
  // Installs itself on the application; nothing is owned. window: the help
  // window that help shows its topics in (null when it shows them elsewhere).
  HelpKey(HelpAccess& help, MessageService& messages, HelpWindow* window = nullptr, QObject* parent = nullptr);
  ~HelpKey() override;

  // TopicFor: the topic F1 shows with focus in widget (0: none).
  static int TopicFor(const QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HelpAccess& m_help;
  MessageService& m_messages;
  HelpWindow* m_window;
};

}  // namespace lw
