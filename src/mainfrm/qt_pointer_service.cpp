#include "mainfrm/qt_pointer_service.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>

namespace lw {
namespace {

template <typename F>
void OnUiThread(F f) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (QThread::currentThread() == app->thread()) {
    f();
  } else {
    QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
  }
}

}  // namespace

void QtPointerService::SetBusy() {
  OnUiThread([] { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); });
}

void QtPointerService::SetNormal() {
  OnUiThread([] {
    if (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
  });
}

}  // namespace lw
