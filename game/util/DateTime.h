#pragma once
// Nothing in the shipped scenes or the game code uses this yet; it is ready for what comes later.
// A wall-clock date-time counted in ticks of 100 ns from 0001-01-01 00:00,
// with no time zone of its own: whoever makes one decides whether it is local
// time or UTC. The time-stamp helpers of Util make local ones.
#include <compare>
#include <cstdint>

class DateTime {
 public:
  static constexpr std::int64_t TicksPerSecond = 10'000'000;
  static constexpr std::int64_t TicksPerDay = TicksPerSecond * 86'400;

  constexpr DateTime() = default;
  constexpr explicit DateTime(std::int64_t ticks) : ticks_(ticks) {}
  // Month 1..12, day 1..31; no range check beyond what the calendar maths needs.
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0);
  // The current local date-time of the device.
  static DateTime Now();

  constexpr std::int64_t Ticks() const { return ticks_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int DayOfYear() const;  // 1..366
  int DayOfWeek() const;  // 0 Sunday .. 6 Saturday

  DateTime AddTicks(std::int64_t ticks) const { return DateTime(ticks_ + ticks); }
  DateTime AddSeconds(double seconds) const;
  DateTime AddMilliseconds(double milliseconds) const;
  // end - start in days, with the fraction.
  static double TotalDays(DateTime start, DateTime end);

  friend constexpr bool operator==(DateTime, DateTime) = default;
  friend constexpr auto operator<=>(DateTime, DateTime) = default;

 private:
  struct Civil {
    int year, month, day;
  };
  Civil CivilDate() const;
  std::int64_t ticks_ = 0;
};
