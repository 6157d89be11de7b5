#pragma once

// The named date and time formats of listings, in English whatever the locale.
//
//   MediumDate  05-Mar-96   (day, three-letter month, two-digit year)
//   MediumTime  05:30 PM    (hour 01-12, minutes, AM/PM)
//   ShortTime   17:30       (hour 00-23, minutes)

#include <ctime>
#include <string>

namespace lw {

std::string MediumDate(const std::tm& t);
std::string MediumTime(const std::tm& t);
std::string ShortTime(const std::tm& t);

// LocalNow returns the current local time.
std::tm LocalNow();

}  // namespace lw
