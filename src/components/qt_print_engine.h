#pragma once

// QtPrintEngine: the program's print engine, LayoutEngine measured with Qt's
// fonts, printing through ApplicationPrinter() (or another output set with
// SetOutput) and copying pages to the clipboard. Needs a QGuiApplication.

#include "components/layout_engine.h"
#include "components/qt_outputs.h"
#include "components/qt_text_measurer.h"

namespace lw {

namespace detail {
// The parts are a base of their own so that they exist before LayoutEngine.
struct QtEngineParts {
  QtEngineParts() : printer(ApplicationPrinter()) {}
  QtTextMeasurer measurer;
  PrinterOutput printer;
  ClipboardCopier clipboard;
};
}  // namespace detail

class QtPrintEngine : private detail::QtEngineParts, public LayoutEngine {
 public:
  QtPrintEngine() : LayoutEngine(measurer, printer, &clipboard) {}
};

}  // namespace lw
