#pragma once

// QtPointerService: the busy pointer of the desktop program, the hourglass
// over every window of the application while an operation runs. Busy and
// normal may come from the formatting worker; they are carried out on the UI
// thread, nested calls counted.

#include "common/busy_pointer.h"

namespace lw {

class QtPointerService : public PointerService {
 public:
  void SetBusy() override;
  void SetNormal() override;
};

}  // namespace lw
