#pragma once

// The busy pointer: long operations show the hourglass while they run.
//
// The core does not know the window system; the desktop program installs a
// PointerService that changes the pointer, the command line leaves none. A
// BusyPointer guard sets the hourglass for its lifetime, so every path out of an
// operation restores the normal pointer.

namespace lw {

class PointerService {
 public:
  virtual ~PointerService() = default;
  virtual void SetBusy() = 0;
  virtual void SetNormal() = 0;
};

// SetPointerService installs the service used by BusyPointer (nullptr: none).
void SetPointerService(PointerService* service);

class BusyPointer {
 public:
  BusyPointer();
  ~BusyPointer();
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace lw
