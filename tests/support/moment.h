#pragma once

// Moment: a local calendar time for tests, month and day counted from 1.

#include <ctime>

namespace lw::testing {

inline std::tm Moment(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;  // for mktime: whatever the zone says on that day
  return t;
}

}  // namespace lw::testing
