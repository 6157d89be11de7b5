#include "common/busy_pointer.h"

namespace lw {

namespace {
PointerService* g_pointerService = nullptr;
}

void SetPointerService(PointerService* service) { g_pointerService = service; }

BusyPointer::BusyPointer() {
  if (g_pointerService) g_pointerService->SetBusy();
}

BusyPointer::~BusyPointer() {
  if (g_pointerService) g_pointerService->SetNormal();
}

}  // namespace lw
