/*
 * Checks how an Error is built and worded, and how Result and Status carry either success or that
 * Error. A Result converts implicitly from a value or an Error, and its status() keeps the outcome
 * without the value.
 */
#include "common/result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace lw {
namespace {

// The order is path, what, reason, joined by ": "; an empty part takes its separator with it.
TEST(Error, MessageLeavesOutEmptyParts) {
  struct Case {
    Error error;
    const char* message;
  } const cases[] = {
      {{"cannot open", "proj/main.frm", "No such file or directory"}, "proj/main.frm: cannot open: No such file or directory"},
      {{"cannot open", "", "No such file or directory"}, "cannot open: No such file or directory"},
      {{"cannot open", "proj/main.frm", ""}, "proj/main.frm: cannot open"},
      {{"", "proj/main.frm", "not a text file"}, "proj/main.frm: not a text file"},
      {{"", "", ""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.Message(), c.message);
}

TEST(Error, SystemErrorUsesTheSystemsReason) {
  const Error error = SystemError("cannot rename", "a -> b", EEXIST);
  EXPECT_EQ(error.what, "cannot rename");
  EXPECT_EQ(error.path, "a -> b");
  // Compared with strerror rather than a fixed text, since the wording differs between platforms.
  EXPECT_EQ(error.reason, std::strerror(EEXIST));
}

TEST(Result, HoldsValueOrError) {
  const Result<int> good = 7;
  // ASSERT ends the test here on failure, so value() is not reached without a value.
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.value(), 7);
  EXPECT_TRUE(good.status().ok());

  const Result<int> bad = Error{"cannot read", "x", "broken"};
  ASSERT_FALSE(bad.ok());
  EXPECT_FALSE(static_cast<bool>(bad));
  EXPECT_EQ(bad.error().reason, "broken");
  EXPECT_FALSE(bad.status().ok());
  EXPECT_EQ(bad.status().error().path, "x");

  Result<std::string> text = std::string("moved");
  // The text may be moved out here, so only taken is read afterwards.
  const std::string taken = std::move(text).value();
  EXPECT_EQ(taken, "moved");

  const Status fine;
  EXPECT_TRUE(fine.ok());
}

}  // namespace
}  // namespace lw
