#include "platform/date_time.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "support/moment.h"

namespace lw {
namespace {

using testing::Moment;

struct DateCase {
  std::tm when;
  const char* mediumDate;
  const char* mediumTime;
  const char* shortTime;
};

const DateCase kDateCases[] = {
    {Moment(1996, 3, 5, 17, 30), "05-Mar-96", "05:30 PM", "17:30"},
    {Moment(1996, 1, 1, 0, 0), "01-Jan-96", "12:00 AM", "00:00"},
    {Moment(2000, 12, 31, 23, 59), "31-Dec-00", "11:59 PM", "23:59"},
    {Moment(2009, 6, 15, 12, 0), "15-Jun-09", "12:00 PM", "12:00"},
    {Moment(2024, 2, 29, 11, 59), "29-Feb-24", "11:59 AM", "11:59"},
    {Moment(1999, 9, 9, 1, 5), "09-Sep-99", "01:05 AM", "01:05"},
    {Moment(2031, 10, 20, 13, 1), "20-Oct-31", "01:01 PM", "13:01"},
};

void ExpectFormats() {
  for (const DateCase& c : kDateCases) {
    EXPECT_EQ(MediumDate(c.when), c.mediumDate);
    EXPECT_EQ(MediumTime(c.when), c.mediumTime);
    EXPECT_EQ(ShortTime(c.when), c.shortTime);
  }
}

TEST(DateTime, NamedFormats) { ExpectFormats(); }

TEST(DateTime, EnglishInAnyLocale) {
  // Month names and AM/PM never come from the locale.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  bool changed = false;
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      changed = true;
      break;
    }
  }
  ExpectFormats();
  std::setlocale(LC_ALL, old.c_str());
  if (!changed) GTEST_SKIP() << "no other locale installed";
}

TEST(DateTime, LocalNowIsNow) {
  const std::time_t before = std::time(nullptr);
  std::tm now = LocalNow();
  const std::time_t after = std::time(nullptr);
  const std::time_t back = std::mktime(&now);
  EXPECT_GE(back, before);
  EXPECT_LE(back, after);
}

}  // namespace
}  // namespace lw
