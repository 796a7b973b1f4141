/*
 * Helpers for scene trees, vectors, time stamps, durations and text. The functions that change or
 * visit a tree recurse over a snapshot of the children, while the search by name reads them live.
 * Stamps count from 1970 in UTC but the DateTime values made here are local, so conversions both
 * ways go through LocalEpoch, which carries the zone offset. Three of the duration formatters
 * share Split.
 */
#include "util/Util.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/base/md5.h"
#include "engine/base/platform.h"
#include "engine/base/random.h"
#include "engine/base/std_compat.h"
#include "util/Layers.h"

namespace {

// Steps past the inserted text, so a replacement is not searched again. The searched text must not
// be empty: it would match at every position and the loop would not end.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size()) {
    text.replace(at, what.size(), with);
  }
}

// Changes ASCII letters only, which leaves the bytes of UTF-8 characters intact.
std::string ToLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The children as they are now, so that a callback may change the tree.
std::vector<eng::Ref<eng::Transform>> Children(const eng::Transform& t) {
  std::vector<eng::Ref<eng::Transform>> out;
  for (int i = 0; i < t.ChildCount(); ++i) out.push_back(t.Child(i).ref());
  return out;
}

void AppendTwoDigits(std::string& out, int value) {
  if (value < 10) out += '0';
  out += std::to_string(value);
}

struct Parts {
  int days, hours, minutes, seconds;
};
// Each unit is what remains after the larger ones: 93784 gives 1 day, 2 hours, 3 minutes and 4
// seconds.
Parts Split(int total) { return {total / 86'400, total / 3'600 % 24, total / 60 % 60, total % 60}; }

}  // namespace

// ---- scene tree ----

void Util::ChangeLayer(eng::Transform& T, int layer) {
  Layers::Set(T.Object(), layer);
  for (const auto& child : Children(T)) {
    if (eng::Transform* c = child.get()) ChangeLayer(*c, layer);
  }
}

void Util::ChangeClashObjLayer(eng::Transform& T, int layer) {
  // Judged anew at each level from the direct parent. A child named "Mass" gets the given layer
  // under "ShipHull" but the "Mass" layer under "Body". The object first passed in keeps its own
  // layer.
  const bool hull = ToLower(T.Object().Name()).find("hull") != std::string::npos;
  for (const auto& ref : Children(T)) {
    eng::Transform* child = ref.get();
    if (!child) continue;
    if (child->Object().Name() != "Mass" || hull)
      Layers::Set(child->Object(), layer);
    else
      Layers::Set(child->Object(), Layers::NameToLayer("Mass"));
    ChangeClashObjLayer(*child, layer);
  }
}

void Util::DoForAllChild(eng::Transform* parent, const std::function<void(eng::Transform&)>& callback) {
  if (!parent) {
    eng::Log::Error("Parent Is null!");
    return;
  }
  for (const auto& ref : Children(*parent)) {
    eng::Transform* child = ref.get();
    // A child destroyed by an earlier callback gives null here.
    if (!child) continue;
    if (callback) callback(*child);
    // The child's own children are listed only now, so any that the callback has just added to it
    // are visited too.
    DoForAllChild(child, callback);
  }
}

// Searches depth first, starting with the parent itself. A match deep under the first child
// therefore wins over a second child of that name.
eng::Transform* Util::GetTransform(eng::Transform* parent, const std::string& childName) {
  if (!parent) return nullptr;
  if (parent->Object().Name() == childName) return parent;
  for (int i = 0; i < parent->ChildCount(); ++i) {
    if (eng::Transform* found = GetTransform(&parent->Child(i), childName)) return found;
  }
  return nullptr;
}

// ---- geometry ----

eng::Vec3 Util::BezierCurve(eng::Vec3 P0, eng::Vec3 P1, eng::Vec3 P2, float t) {
  // The three weights add up to 1: t = 0 gives P0, t = 1 gives P2, and t = 0.5 weighs the points
  // 0.25, 0.5 and 0.25. Nothing clamps t.
  const float u = 1 - t;
  return P0 * (u * u) + P1 * (2 * u * t) + P2 * (t * t);
}

std::string Util::Vector3ToString(eng::Vec3 v) {
  // One decimal keeps the "0.0" shortening safe: with two, 10.05 would read 105.
  std::string text = fmt::format("({:.1f}, {:.1f}, {:.1f})", v.x, v.y, v.z);
  // The star is the separator StringToVector3 splits at: (1.5, 0, -2) ends up as "1.5*0*-2.0".
  ReplaceAll(text, ",", "*");
  ReplaceAll(text, "(", "");
  ReplaceAll(text, ")", "");
  ReplaceAll(text, "0.0", "0");
  ReplaceAll(text, " ", "");
  return text;
}

eng::Vec3 Util::StringToVector3(const std::string& text) {
  float xyz[3] = {0, 0, 0};
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    std::size_t end = text.find('*', start);
    if (end == std::string::npos) {
      // Only the last number may lack a star after it. If a third star is present, the text behind
      // it is ignored.
      if (i < 2) throw std::invalid_argument("not a vector text: \"" + text + "\"");
      end = text.size();
    }
    std::string_view piece(text.data() + start, end - start);
    if (piece.starts_with('+')) piece.remove_prefix(1);
    auto [ptr, ec] = compat::from_chars(piece.data(), piece.data() + piece.size(), xyz[i]);
    // The whole piece must be a number, so "1.5x" and an empty piece both throw.
    if (piece.empty() || ec != std::errc() || ptr != piece.data() + piece.size()) {
      throw std::invalid_argument("not a vector text: \"" + text + "\"");
    }
    start = end + 1;
  }
  return {xyz[0], xyz[1], xyz[2]};
}

float Util::GetScreenNotch() {
  const auto& device = eng::Platform::Device();
  if (device.screenHeight <= 0) return 0;
  const float ratio = static_cast<float>(device.screenWidth) / static_cast<float>(device.screenHeight);
  // The comparison is strict: 1920 x 1080 gives 0, while 2340 x 1080 gives 50.
  return ratio > 1.7777778f && device.screenWidth > 720 ? 50.0f : 0.0f;
}

// ---- time ----

DateTime Util::LocalEpoch() {
  std::time_t zero = 0;
  std::tm local{};
  // Takes the offset in force at the 1970 instant itself, not today's. A zone then 8 hours ahead
  // of UTC gives 1970-01-01 08:00.
  localtime_r(&zero, &local);
  return DateTime::FromParts(1970, 1, 1)
      .AddTicks(static_cast<std::int64_t>(local.tm_gmtoff) * DateTime::TicksPerSecond);
}

DateTime Util::MilliSecTimeStampToDateTime(std::int64_t milliseconds) {
  // Past 9999-12-31 is no date at all (and the tick count would overflow).
  constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999LL;
  std::int64_t ticks = 0;
  const DateTime epoch = LocalEpoch();
  // The product is checked first, as the later tests need a valid tick count. Subtracting the
  // epoch from the limit, rather than adding it to the ticks, keeps the test itself from
  // overflowing. The last test refuses dates before year 1.
  if (__builtin_mul_overflow(milliseconds, std::int64_t{10'000}, &ticks) || ticks > kMaxTicks - epoch.Ticks() ||
      ticks < -epoch.Ticks()) {
    throw std::out_of_range("millisecond time stamp out of range: " + std::to_string(milliseconds));
  }
  return epoch.AddTicks(ticks);
}

DateTime Util::MilliSecTimeStampToDateTime(const std::string& milliseconds) {
  std::int64_t value = 0;
  std::string_view text = milliseconds;
  if (text.starts_with('+')) text.remove_prefix(1);
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters fail as well: "12ab" stops the parser before the end of the text.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) {
    throw std::invalid_argument("not a millisecond time stamp: \"" + milliseconds + "\"");
  }
  return MilliSecTimeStampToDateTime(value);
}

std::int64_t Util::Tick2TimeStamp(std::int64_t ticks) {
  // Expects local ticks. The division drops any part of a second.
  return (ticks - LocalEpoch().Ticks()) / DateTime::TicksPerSecond;
}

std::int64_t Util::DateTime2TimeStamp(DateTime dateTime) { return Tick2TimeStamp(dateTime.Ticks()); }

DateTime Util::TimeStamp2DateTimeWhole(std::int64_t seconds) {
  std::string text = std::to_string(seconds);
  if (text.size() > 10) {
    // Keeps the first ten digits, which turns a present-day millisecond stamp into seconds:
    // 1700000000123 becomes 1700000000.
    seconds = std::stoll(text.substr(0, 10));
    eng::Log::Info("<color=#FF0000>Error Num! </color>");
  }
  return LocalEpoch().AddTicks(seconds * DateTime::TicksPerSecond);
}

DateTime Util::TimeStamp2DateTime(double seconds) {
  // Beyond what a 64-bit stamp can hold the whole-number text is meaningless.
  if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.2e18) {
    throw std::invalid_argument("not a time stamp: " + std::to_string(seconds));
  }
  // The range test above has to come first, because casting a double that does not fit in 64 bits
  // is undefined.
  std::string text = std::to_string(static_cast<std::int64_t>(seconds));
  if (text.size() > 10) {
    // Cutting also loses the fraction, which a shorter stamp keeps.
    seconds = static_cast<double>(std::stoll(text.substr(0, 10)));
    eng::Log::Info("<c=#FF0000>Error Num! </c>");
  }
  return LocalEpoch().AddSeconds(seconds);
}

std::string Util::SecondsToTimeStr(int seconds) {
  std::string out;
  // Below ten hours the hour needs a leading zero. Hours are not wrapped into days: 3661 gives
  // "01:01:01" and 90061 gives "25:01:01".
  if (seconds < 36'000) out += '0';
  out += std::to_string(seconds / 3'600);
  out += ':';
  AppendTwoDigits(out, seconds % 3'600 / 60);
  out += ':';
  AppendTwoDigits(out, seconds % 60);
  return out;
}

std::string Util::SecondsToMinutes(int seconds) {
  Parts p = Split(seconds);
  sb.clear();
  AppendTwoDigits(sb, p.minutes);
  sb += ':';
  AppendTwoDigits(sb, p.seconds);
  return sb;
}

std::string Util::SecondsToTimeChineseLong(int seconds) {
  Parts p = Split(seconds);
  sb.clear();
  // With days present the hours are written even when they are 0; minutes and seconds always
  // follow.
  if (p.days > 0) {
    sb.append(std::to_string(p.days)).append(d).append(std::to_string(p.hours)).append(h);
  } else if (p.hours > 0) {
    sb.append(std::to_string(p.hours)).append(h);
  }
  sb.append(std::to_string(p.minutes)).append(m).append(std::to_string(p.seconds)).append(s);
  return sb;
}

std::string Util::SecondsToTimeChineseDay(int seconds) {
  Parts p = Split(seconds);
  strBuilder.clear();
  // Writes just two neighbouring units, starting at the largest that is not zero: 93784 shows days
  // and hours, 3661 hours and minutes. Under an hour it is minutes and seconds, even at 0.
  if (p.days > 0) {
    strBuilder.append(std::to_string(p.days)).append(d).append(std::to_string(p.hours)).append(h);
  } else if (p.hours > 0) {
    strBuilder.append(std::to_string(p.hours)).append(h).append(std::to_string(p.minutes)).append(m);
  } else {
    strBuilder.append(std::to_string(p.minutes)).append(m).append(std::to_string(p.seconds)).append(s);
  }
  return strBuilder;
}

double Util::SystemTicksToSecond(std::int64_t ticks) {
  return static_cast<double>(ticks) / static_cast<double>(DateTime::TicksPerSecond);
}

double Util::SystemTicksToDay(std::int64_t ticks) { return SystemTicksToSecond(ticks) / 60 / 60 / 24; }

std::int64_t Util::SystemSecondToTicks(double seconds) {
  // The cast cuts off a partial tick, unlike DateTime::AddSeconds, which rounds.
  return static_cast<std::int64_t>(seconds * static_cast<double>(DateTime::TicksPerSecond));
}

bool Util::IsInSameWeek(DateTime start, DateTime end) {
  const double days = DateTime::TotalDays(start, end);
  const int weekday = end.DayOfWeek() == 0 ? 7 : end.DayOfWeek();  // Monday 1 .. Sunday 7
  if (days >= 7) return false;
  return days < weekday;
}

bool Util::IsSameDay(DateTime last, DateTime now) { return last.DayOfYear() == now.DayOfYear(); }

// ---- text ----

int Util::GetStrLength(const std::string& text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      // A real question mark counts 2, the same as a character that would be replaced by one, so
      // "a?" has width 3.
      width += b == '?' ? 2 : 1;
      ++i;
      continue;
    }
    // One non-ASCII character (or one stray byte of broken UTF-8) becomes one "?".
    std::size_t len = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // The length test comes first so that the loop cannot read past the end. A broken sequence
    // advances by one byte, and its remaining bytes are judged on their own.
    bool whole = i + len <= text.size();
    for (std::size_t k = 1; whole && k < len; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    i += whole ? len : 1;
    width += 2;
  }
  return width;
}

std::string Util::Md5Func(const std::string& text) { return eng::Md5::Hex(text); }

std::string Util::GetUniqueIdentifier() {
  const auto& device = eng::Platform::Device();
  // The current ticks and a random number go into the hash, so the result is made afresh on each
  // call and does not identify the device.
  return Md5Func(std::to_string(device.graphicsDeviceId) + device.deviceName + device.uniqueIdentifier +
                 std::to_string(DateTime::Now().Ticks()) + std::to_string(eng::Random::Range(1, 1'000'000)));
}
