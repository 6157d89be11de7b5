#include "platform/date_time.h"

#include <array>
#include <string_view>

namespace lw {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Wrap keeps a field within [0, limit) whatever a caller put into the tm.
int Wrap(int value, int limit) { return ((value % limit) + limit) % limit; }

// AppendTwoDigits appends value (0-99) with a leading zero.
void AppendTwoDigits(std::string& out, int value) {
  out.push_back(static_cast<char>('0' + value / 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

// Built by hand rather than with strftime: the texts are English in every locale.

std::string MediumDate(const std::tm& t) {
  std::string out;
  AppendTwoDigits(out, Wrap(t.tm_mday, 100));
  out.push_back('-');
  out.append(kMonths[static_cast<std::size_t>(Wrap(t.tm_mon, 12))]);
  out.push_back('-');
  AppendTwoDigits(out, Wrap(t.tm_year + 1900, 100));
  return out;
}

std::string MediumTime(const std::tm& t) {
  const int hour = Wrap(t.tm_hour, 24);
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  std::string out;
  AppendTwoDigits(out, hour12);
  out.push_back(':');
  AppendTwoDigits(out, Wrap(t.tm_min, 60));
  out.append(hour < 12 ? " AM" : " PM");
  return out;
}

std::string ShortTime(const std::tm& t) {
  std::string out;
  AppendTwoDigits(out, Wrap(t.tm_hour, 24));
  out.push_back(':');
  AppendTwoDigits(out, Wrap(t.tm_min, 60));
  return out;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local;
}

}  // namespace lw
