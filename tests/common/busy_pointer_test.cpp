/*
 * Checks that a BusyPointer calls SetBusy on the installed service when it is created and
 * SetNormal when its scope ends, by comparing the calls a recording service logs.
 */
#include "common/busy_pointer.h"

#include <gtest/gtest.h>

#include <string>

namespace lw {
namespace {

class RecordingPointer : public PointerService {
 public:
  void SetBusy() override { calls += "busy "; }
  void SetNormal() override { calls += "normal "; }
  std::string calls;
};

// Installs a service for one test and always removes it again.
class BusyPointerTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPointerService(&pointer); }
  // The service is installed as a raw pointer to a member of this fixture, so it must be removed
  // before the fixture is destroyed.
  void TearDown() override { SetPointerService(nullptr); }
  RecordingPointer pointer;
};

TEST_F(BusyPointerTest, GuardSetsAndRestoresThePointer) {
  {
    BusyPointer busy;
    EXPECT_EQ(pointer.calls, "busy ");
  }
  EXPECT_EQ(pointer.calls, "busy normal ");
}

TEST_F(BusyPointerTest, EarlyReturnRestoresThePointer) {
  auto work = [](bool stop) {
    BusyPointer busy;
    if (stop) return 1;
    return 2;
  };
  EXPECT_EQ(work(true), 1);
  EXPECT_EQ(work(false), 2);
  // The log is not cleared between calls, so each return path adds its own pair.
  EXPECT_EQ(pointer.calls, "busy normal busy normal ");
}

TEST(BusyPointer, WithoutServiceDoesNothing) {
  SetPointerService(nullptr);
  BusyPointer busy;  // must not crash
  SUCCEED();
}

}  // namespace
}  // namespace lw
