#pragma once
// Nothing in the shipped scenes or the game code uses this yet; it is ready for what comes later.
// Small static helpers: scene-tree walking, geometry, time stamps and
// durations, display width of text, MD5 digests.
//
// Time stamps count from the local epoch: 1970-01-01 00:00:00 UTC expressed in
// the device's current time zone (Util::LocalEpoch()). Ticks are 100 ns.
//
// The shared text buffers (sb, strBuilder) make the duration formatters
// main-thread only.
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/engine.h"
#include "util/DateTime.h"

class Util {
 public:
  static inline std::string sb;  // scratch of SecondsToMinutes and SecondsToTimeChineseLong
  // Unit texts written after the day, hour, minute and second counts of the
  // two duration formatters; the game gives them none, so the counts stand bare.
  static inline std::string d, h, m, s;
  static inline std::string strBuilder;  // scratch of SecondsToTimeChineseDay

  // ---- scene tree ----
  // T's object and every descendant get `layer`.
  static void ChangeLayer(eng::Transform& T, int layer);
  // Every descendant of T (not T) gets `layer`, except a child named exactly
  // "Mass" under a parent whose name has no "hull" (any case): that child gets
  // the layer "Mass". Each child's own children are judged with the child as parent.
  static void ChangeClashObjLayer(eng::Transform& T, int layer);
  // Every descendant, each before its own children. Absent parent: logs
  // "Parent Is null!" at error level.
  static void DoForAllChild(eng::Transform* parent, const std::function<void(eng::Transform&)>& callback);
  // `parent` itself when it has that name, else the first match depth first.
  static eng::Transform* GetTransform(eng::Transform* parent, const std::string& childName);

  // ---- geometry ----
  static eng::Vec3 BezierCurve(eng::Vec3 P0, eng::Vec3 P1, eng::Vec3 P2, float t);
  // One decimal per component, "*" between them, "0.0" shortened to "0":
  // (1.5, 0, -2) gives "1.5*0*-2.0".
  static std::string Vector3ToString(eng::Vec3 v);
  // Reads Vector3ToString's form; throws std::invalid_argument on anything else.
  static eng::Vec3 StringToVector3(const std::string& text);
  // 50 on a wide screen (width / height above 16:9 and wider than 720 px), else 0.
  static float GetScreenNotch();

  // ---- time ----
  static DateTime LocalEpoch();
  // Throws std::out_of_range for a date outside the years 1 to 9999.
  static DateTime MilliSecTimeStampToDateTime(std::int64_t milliseconds);
  // Decimal text; throws std::invalid_argument when it is not a whole number.
  static DateTime MilliSecTimeStampToDateTime(const std::string& milliseconds);
  // A tick count rather than a millisecond time stamp.
  static bool isTick(std::int64_t stamp) { return stamp > 9999999999999LL; }
  static std::int64_t Tick2TimeStamp(std::int64_t ticks);
  static std::int64_t DateTime2TimeStamp(DateTime dateTime);
  // Seconds from the local epoch. A value of more than 10 digits is taken for a
  // millisecond stamp: only its first 10 characters are used, with an info log.
  template <std::integral I>
  static DateTime TimeStamp2DateTime(I seconds) {
    return TimeStamp2DateTimeWhole(static_cast<std::int64_t>(seconds));
  }
  static DateTime TimeStamp2DateTime(double seconds);
  static std::string SecondsToTimeStr(int seconds);          // "01:02:05"
  static std::string SecondsToMinutes(int seconds);          // "02:05" (hours dropped)
  static std::string SecondsToTimeChineseLong(int seconds);  // [days d hours h | hours h] minutes m seconds s
  static std::string SecondsToTimeChineseDay(int seconds);   // the two largest parts
  static double SystemTicksToSecond(std::int64_t ticks);
  static double SystemTicksToDay(std::int64_t ticks);
  static std::int64_t SystemSecondToTicks(double seconds);  // truncated
  // Whether `end` can lie in the same Monday-to-Sunday week as `start`.
  static bool IsInSameWeek(DateTime start, DateTime end);
  // Same day of the year; the year is not compared.
  static bool IsSameDay(DateTime last, DateTime now);

  // ---- text ----
  // Display width: 1 per ASCII character, 2 per other character and per "?".
  static int GetStrLength(const std::string& text);
  // MD5 of the UTF-8 bytes, 32 lower-case hexadecimal digits.
  static std::string Md5Func(const std::string& text);
  // A fresh identifier per call, from the device and the moment.
  static std::string GetUniqueIdentifier();

 private:
  static DateTime TimeStamp2DateTimeWhole(std::int64_t seconds);
};
