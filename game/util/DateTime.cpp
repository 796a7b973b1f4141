/*
 * Converts between calendar parts and a single tick count. FromParts counts days from kDayZero and
 * adds the time of day; the getters go back by splitting the ticks into whole days and a
 * remainder. Both directions must use the same day zero.
 */
#include "util/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

namespace chr = std::chrono;

constexpr chr::sys_days kDayZero = chr::sys_days{chr::year{1} / chr::January / 1};

// Rounds down where plain division rounds toward zero. Tick -1 thus falls on day -1, the day
// before day zero, and FloorMod stays within 0..b-1 for a positive b.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t FloorMod(std::int64_t a, std::int64_t b) { return a - FloorDiv(a, b) * b; }

}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  chr::year_month_day ymd{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                          chr::day{static_cast<unsigned>(day)}};
  std::int64_t days = (chr::sys_days{ymd} - kDayZero).count();
  // The 64-bit factors keep large hour or minute values from overflowing int. Parts simply add up,
  // so minute 90 means an hour and a half.
  std::int64_t seconds = days * 86'400 + hour * 3'600LL + minute * 60LL + second;
  return DateTime(seconds * TicksPerSecond + millisecond * 10'000LL);
}

DateTime DateTime::Now() {
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const std::int64_t unixEpoch = FromParts(1970, 1, 1).Ticks();
  // Adding the zone's current offset turns UTC seconds into local ones; 100 ns make one tick.
  return DateTime(unixEpoch + (static_cast<std::int64_t>(now.tv_sec) + local.tm_gmtoff) * TicksPerSecond +
                  now.tv_nsec / 100);
}

DateTime::Civil DateTime::CivilDate() const {
  chr::year_month_day ymd{kDayZero + chr::days{FloorDiv(ticks_, TicksPerDay)}};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int DateTime::Year() const { return CivilDate().year; }
int DateTime::Month() const { return CivilDate().month; }
int DateTime::Day() const { return CivilDate().day; }
int DateTime::Hour() const { return static_cast<int>(FloorMod(ticks_, TicksPerDay) / (TicksPerSecond * 3'600)); }
int DateTime::Minute() const {
  return static_cast<int>(FloorMod(ticks_, TicksPerSecond * 3'600) / (TicksPerSecond * 60));
}
int DateTime::Second() const { return static_cast<int>(FloorMod(ticks_, TicksPerSecond * 60) / TicksPerSecond); }

int DateTime::DayOfYear() const {
  Civil c = CivilDate();
  chr::sys_days first{chr::year{c.year} / chr::January / 1};
  // The difference counts from zero, so 1 February gives 31 + 1 = 32.
  return static_cast<int>((kDayZero + chr::days{FloorDiv(ticks_, TicksPerDay)} - first).count()) + 1;
}

int DateTime::DayOfWeek() const {
  // 0001-01-01 was a Monday.
  return static_cast<int>(FloorMod(FloorDiv(ticks_, TicksPerDay) + 1, 7));
}

DateTime DateTime::AddSeconds(double seconds) const {
  // Rounding keeps a product just below a whole tick from losing that tick.
  return AddTicks(static_cast<std::int64_t>(std::llround(seconds * static_cast<double>(TicksPerSecond))));
}

DateTime DateTime::AddMilliseconds(double milliseconds) const {
  return AddTicks(static_cast<std::int64_t>(std::llround(milliseconds * 10'000.0)));
}

double DateTime::TotalDays(DateTime start, DateTime end) {
  return static_cast<double>(end.ticks_ - start.ticks_) / static_cast<double>(TicksPerDay);
}
