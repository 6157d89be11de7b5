#include "mainfrm/help_key.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWidget>

#include "common/message_service.h"
#include "help/help_access.h"
#include "windows/help_window.h"

namespace lw {
namespace {

int TopicOf(const QObject* object) {
  if (object == nullptr) return 0;
  const QVariant topic = object->property("helpTopic");
  return topic.isValid() ? topic.toInt() : 0;
}

}  // namespace

HelpKey::HelpKey(HelpAccess& help, MessageService& messages, HelpWindow* window, QObject* parent)
    : QObject(parent), m_help(help), m_messages(messages), m_window(window) {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->installEventFilter(this);
}

HelpKey::~HelpKey() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
}

int HelpKey::TopicFor(const QWidget* widget) {
  if (widget == nullptr) return 0;
  // A highlighted menu item with a topic of its own.
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (const auto* bar = qobject_cast<const QMenuBar*>(w); bar != nullptr) {
      if (const int topic = TopicOf(bar->activeAction()); topic != 0) return topic;
      break;
    }
  }
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (const int topic = TopicOf(w); topic != 0) return topic;
  }
  return 0;
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  const int topic = TopicFor(widget);
  if (topic == 0) return false;
  // The help window opens beside the window the key was pressed in.
  if (m_window != nullptr) m_window->SetAsker(AskingWindow(widget));
  const Status shown = m_help.HelpContext(topic);
  if (m_window != nullptr) m_window->SetAsker(nullptr);  // a request that failed leaves no asker behind
  if (!shown) m_messages.Fail(shown.error().Message());
  return true;
}

}  // namespace lw
