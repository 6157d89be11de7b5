#pragma once

// GuiSession: the Qt application object the command line needs for fonts and
// printing, on the offscreen platform (no display is needed or opened).

#include <memory>

class QGuiApplication;

namespace lw {

class GuiSession {
 public:
  GuiSession();
  ~GuiSession();
  GuiSession(const GuiSession&) = delete;
  GuiSession& operator=(const GuiSession&) = delete;

 private:
  std::unique_ptr<QGuiApplication> m_app;  // null when one exists already
};

}  // namespace lw
