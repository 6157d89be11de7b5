#include "platform/fault_point.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace lw {
namespace {

std::atomic<int> armedAt{0};
std::atomic<int> passed{0};
std::atomic<bool> refuseLinks{false};
std::atomic<bool> refuseNoReplace{false};
std::atomic<bool> refuseWholeSyncs{false};
std::atomic<void (*)(const char*)> stepRecorder{nullptr};
std::atomic<void (*)()> faultAction{nullptr};
std::atomic<void (*)(const char*)> raceAction{nullptr};

}  // namespace

void FaultPoint(const char* step) {
  if (void (*record)(const char*) = stepRecorder.load(std::memory_order_relaxed)) record(step);
  if (armedAt.load(std::memory_order_relaxed) == 0) return;
  if (passed.fetch_add(1) + 1 != armedAt.load()) return;
  if (void (*action)() = faultAction.load()) action();
  ::kill(::getpid(), SIGKILL);
}

void ArmFaultPoint(int step) {
  passed = 0;
  armedAt = step;
}

void SetFaultAction(void (*action)()) { faultAction = action; }

int FaultPointsPassed() { return passed.load(); }

void SetStepRecorder(void (*record)(const char* step)) { stepRecorder = record; }

void RacePoint(const char* step) {
  if (void (*action)(const char*) = raceAction.load(std::memory_order_relaxed)) action(step);
}

void SetRaceAction(void (*action)(const char* step)) { raceAction = action; }

void RefuseHardLinks(bool refuse) { refuseLinks = refuse; }

bool HardLinksRefused() { return refuseLinks.load(); }

void RefuseNoReplaceRenames(bool refuse) { refuseNoReplace = refuse; }

bool NoReplaceRenamesRefused() { return refuseNoReplace.load(); }

void RefuseWholeFileSystemSyncs(bool refuse) { refuseWholeSyncs = refuse; }

bool WholeFileSystemSyncsRefused() { return refuseWholeSyncs.load(); }

}  // namespace lw
