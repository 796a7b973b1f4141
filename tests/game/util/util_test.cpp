// The small helpers: durations, time stamps, calendar, geometry, text width,
// digests, scene-tree walks, animation events and the log wrappers.
#include "util/Util.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/platform.h"
#include "util/AnimatorEx.h"
#include "util/DebugEx.h"
#include "util/Layers.h"
#include "util/RegisterUtilComponents.h"
#include "util/Vector2Extension.h"

namespace {

using eng::LogLevel;

// Runs a test in a fixed time zone and puts the process's zone back after.
class ZoneGuard {
 public:
  // The old TZ value is copied into a string before setenv, because setenv may change or free the
  // text getenv pointed at.
  explicit ZoneGuard(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", tz, 1);
    // The C library may keep using the zone it read earlier, so tzset makes it read TZ again; the
    // destructor does the same after restoring.
    tzset();
  }
  ~ZoneGuard() {
    // A TZ that was not set differs from an empty one, so with nothing saved the variable is
    // removed rather than set to "".
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// ---- durations ----

TEST(UtilDuration, ClockTexts) {
  struct Case {
    int seconds;
    const char* timeStr;
    const char* minutes;
  };
  // Hours run on past 24 and past two digits: 90061 s is 25 h 1 min 1 s. SecondsToMinutes drops
  // whole hours, so 3725 s gives "02:05" and 3600 s gives "00:00".
  const Case cases[] = {
      {0, "00:00:00", "00:00"},     {59, "00:00:59", "00:59"},      {61, "00:01:01", "01:01"},
      {3725, "01:02:05", "02:05"},  {3600, "01:00:00", "00:00"},    {35999, "09:59:59", "59:59"},
      {36000, "10:00:00", "00:00"}, {360000, "100:00:00", "00:00"}, {90061, "25:01:01", "01:01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Util::SecondsToTimeStr(c.seconds), c.timeStr) << c.seconds;
    EXPECT_EQ(Util::SecondsToMinutes(c.seconds), c.minutes) << c.seconds;
  }
}

TEST(UtilDuration, ChineseTextsWithAndWithoutUnits) {
  struct Case {
    int seconds;
    const char* longBare;
    const char* dayBare;
    const char* longUnits;
    const char* dayUnits;
  };
  // Leading zero units are left out, except minutes: 5 s is "0分5秒". The long text goes down to
  // seconds, while the day text keeps the two largest units: 200000 s is 2 days 7 h 33 min 20 s,
  // cut to "2天7时". Bare texts are the same numbers run together, so 65 s reads "15".
  const Case cases[] = {
      {5, "05", "05", "0分5秒", "0分5秒"},
      {65, "15", "15", "1分5秒", "1分5秒"},
      {3725, "125", "12", "1时2分5秒", "1时2分"},
      {86400, "1000", "10", "1天0时0分0秒", "1天0时"},
      {90061, "1111", "11", "1天1时1分1秒", "1天1时"},
      {200000, "273320", "27", "2天7时33分20秒", "2天7时"},
  };
  // The bare texts come first because they need the four unit strings in Util to be still empty.
  for (const auto& c : cases) {
    EXPECT_EQ(Util::SecondsToTimeChineseLong(c.seconds), c.longBare) << c.seconds;
    EXPECT_EQ(Util::SecondsToTimeChineseDay(c.seconds), c.dayBare) << c.seconds;
  }
  Util::d = "天";
  Util::h = "时";
  Util::m = "分";
  Util::s = "秒";
  for (const auto& c : cases) {
    EXPECT_EQ(Util::SecondsToTimeChineseLong(c.seconds), c.longUnits) << c.seconds;
    EXPECT_EQ(Util::SecondsToTimeChineseDay(c.seconds), c.dayUnits) << c.seconds;
  }
  // The unit strings are static and shared by the whole process, so they are emptied again for the
  // tests that follow.
  Util::d = Util::h = Util::m = Util::s = "";
}

// A tick is 100 ns, so a second has 10,000,000 of them and a day 864,000,000,000.
TEST(UtilDuration, TickConversions) {
  EXPECT_DOUBLE_EQ(Util::SystemTicksToSecond(25'000'000), 2.5);
  EXPECT_DOUBLE_EQ(Util::SystemTicksToDay(864'000'000'000LL * 3 / 2), 1.5);
  // Fractions of a tick are cut toward zero: 12,345,678.9 becomes 12,345,678, and -1.9 becomes -1,
  // not -2.
  EXPECT_EQ(Util::SystemSecondToTicks(1.23456789), 12'345'678);
  EXPECT_EQ(Util::SystemSecondToTicks(-0.00000019), -1);
  // The border lies between 13 and 14 digits: a present-day millisecond stamp has 13 and is no
  // tick count, while 10,000,000,000,000 already is one.
  const std::pair<long long, bool> stamps[] = {
      {9999999999999LL, false}, {10000000000000LL, true}, {1700000000123LL, false}, {638'000'000'000'000'000LL, true}};
  for (auto [stamp, tick] : stamps) EXPECT_EQ(Util::isTick(stamp), tick) << stamp;
}

// ---- calendar and time stamps ----

TEST(UtilTime, CalendarOfTheDateTime) {
  struct Case {
    int y, mo, d, h, mi, s;
    int dayOfYear, dayOfWeek;
  };
  // Days of the year count from 1 and days of the week from 0 for Sunday. 1 March 2024 is day 31 +
  // 29 + 1 = 61 and a Friday, 5; the leap year also makes 31 December day 366.
  const Case cases[] = {
      {1, 1, 1, 0, 0, 0, 1, 1},           {1970, 1, 1, 0, 0, 0, 1, 4},     {2000, 2, 29, 12, 30, 15, 60, 2},
      {2023, 12, 31, 23, 59, 59, 365, 0}, {2024, 12, 31, 1, 2, 3, 366, 2}, {2024, 3, 1, 0, 0, 0, 61, 5},
  };
  for (const auto& c : cases) {
    DateTime t = DateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(t.Year(), c.y);
    EXPECT_EQ(t.Month(), c.mo);
    EXPECT_EQ(t.Day(), c.d);
    EXPECT_EQ(t.Hour(), c.h);
    EXPECT_EQ(t.Minute(), c.mi);
    EXPECT_EQ(t.Second(), c.s);
    EXPECT_EQ(t.DayOfYear(), c.dayOfYear) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(t.DayOfWeek(), c.dayOfWeek) << c.y << "-" << c.mo << "-" << c.d;
  }
  // Ticks count from 1 January of year 1; 1970 starts 719,162 days later, times 864,000,000,000
  // ticks a day.
  EXPECT_EQ(DateTime::FromParts(1970, 1, 1).Ticks(), 621'355'968'000'000'000LL);
}

TEST(UtilTime, LocalEpochIsTheUnixEpochInTheDevicesZone) {
  struct Case {
    const char* tz;
    DateTime epoch;
  };
  // In a POSIX TZ text the sign is the offset west of UTC, so "CST-8" is UTC+8 and its epoch reads
  // 08:00, while "EST5" is UTC-5 and still shows 19:00 of the day before.
  const Case cases[] = {
      {"UTC0", DateTime::FromParts(1970, 1, 1)},
      {"CST-8", DateTime::FromParts(1970, 1, 1, 8)},
      {"EST5", DateTime::FromParts(1969, 12, 31, 19)},
  };
  for (const auto& c : cases) {
    ZoneGuard zone(c.tz);
    EXPECT_EQ(Util::LocalEpoch(), c.epoch) << c.tz;
  }
}

TEST(UtilTime, TimeStampsBothWays) {
  ZoneGuard zone("CST-8");
  const DateTime local = DateTime::FromParts(2023, 11, 15, 6, 13, 20);  // 1700000000 in UTC+8
  // Captures the log so that the last check can show that none of these stamps was reported as a
  // wrong number.
  eng::LogCapture log;
  // The same stamp as long long, int and double picks a different argument type each time; all
  // must agree.
  EXPECT_EQ(Util::TimeStamp2DateTime(1700000000LL), local);
  EXPECT_EQ(Util::TimeStamp2DateTime(1700000000), local);
  EXPECT_EQ(Util::TimeStamp2DateTime(1700000000.0), local);
  // The double form keeps the fraction: half a second is 5,000,000 ticks.
  EXPECT_EQ(Util::TimeStamp2DateTime(1.5), Util::LocalEpoch().AddTicks(15'000'000));
  EXPECT_EQ(Util::DateTime2TimeStamp(local), 1700000000);
  // The last tick before the next second still belongs to this one, so the result is cut, not
  // rounded.
  EXPECT_EQ(Util::Tick2TimeStamp(local.Ticks() + 9'999'999), 1700000000);
  // The 123 ms left over are 123 * 10,000 = 1,230,000 ticks.
  EXPECT_EQ(Util::MilliSecTimeStampToDateTime(1700000000123LL), local.AddTicks(1'230'000));
  EXPECT_EQ(Util::MilliSecTimeStampToDateTime(std::string("1700000000123")), local.AddTicks(1'230'000));
  // The whole text must be a number; reading just the leading 17 would give a wrong date without
  // any error.
  EXPECT_THROW(Util::MilliSecTimeStampToDateTime(std::string("17e11")), std::invalid_argument);
  // A tick count passed for milliseconds is far past the year 9999.
  EXPECT_THROW(Util::MilliSecTimeStampToDateTime(638'000'000'000'000'000LL), std::out_of_range);
  // Year 1 begins at about -62,135,596,800,000 ms, so this stamp falls some two years before the
  // first date there is.
  EXPECT_THROW(Util::MilliSecTimeStampToDateTime(-62'200'000'000'000LL), std::out_of_range);
  // In UTC+8 the year 9999 ends at 253,402,271,999,999 ms; eight hours less is 15:59:59.999 local
  // time on its last day, still in range.
  EXPECT_EQ(Util::MilliSecTimeStampToDateTime(253'402'271'999'999LL - 8 * 3'600'000LL).Year(), 9999);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(UtilTime, MillisecondStampGivenForSecondsIsCutToTenDigitsAndLogged) {
  ZoneGuard zone("CST-8");
  const DateTime local = DateTime::FromParts(2023, 11, 15, 6, 13, 20);
  {
    // Each block has a capture of its own, so the line count is that of a single call.
    eng::LogCapture log;
    EXPECT_EQ(Util::TimeStamp2DateTime(1700000000123LL), local);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
    EXPECT_EQ(log.Lines()[0].text, "<color=#FF0000>Error Num! </color>");
  }
  {
    eng::LogCapture log;
    // The double form also drops the .75 along with the three extra digits. Its message uses a "c"
    // tag where the integer form uses "color", so the two texts are checked separately.
    EXPECT_EQ(Util::TimeStamp2DateTime(1700000000123.75), local);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
    EXPECT_EQ(log.Lines()[0].text, "<c=#FF0000>Error Num! </c>");
  }
  {
    eng::LogCapture log;
    // The largest ten-digit number: one more would have eleven digits.
    EXPECT_EQ(Util::TimeStamp2DateTime(9999999999LL), Util::LocalEpoch().AddSeconds(9999999999.0));
    EXPECT_TRUE(log.Lines().empty()) << "ten digits are seconds";
  }
}

TEST(UtilTime, SameDayAndSameWeek) {
  auto at = [](int y, int mo, int d, int h = 0) { return DateTime::FromParts(y, mo, d, h); };
  struct DayCase {
    DateTime last, now;
    bool same;
  };
  // Only the day of the year counts. 5 March 2023 is 31 + 28 + 5 = 64 and 4 March 2024 is 31 + 29
  // + 4 = 64, so they match, while 5 March 2024 is day 65.
  const DayCase days[] = {
      {at(2024, 5, 6, 1), at(2024, 5, 6, 23), true}, {at(2024, 5, 6), at(2024, 5, 7), false},
      {at(2023, 1, 10), at(2024, 1, 10), true},  // the year is not compared
      {at(2023, 3, 5), at(2024, 3, 4), true},    // day 64 of both years
      {at(2023, 3, 5), at(2024, 3, 5), false},
  };
  for (const auto& c : days) EXPECT_EQ(Util::IsSameDay(c.last, c.now), c.same);

  struct WeekCase {
    DateTime start, end;
    bool same;
  };
  // Weeks run from Monday to Sunday. Being less than seven days apart is not enough: Tuesday 2
  // January to Monday 8 January, 23:00, is 6 days 23 hours but crosses into a new week.
  const WeekCase weeks[] = {
      {at(2024, 1, 1), at(2024, 1, 7, 23), true},         // Monday .. Sunday
      {at(2023, 12, 31, 12), at(2024, 1, 1, 13), false},  // Sunday .. next Monday
      {at(2024, 1, 3, 10), at(2024, 1, 5, 9), true},      // Wednesday .. Friday
      {at(2024, 1, 1), at(2024, 1, 8), false},            // seven days apart
      {at(2024, 1, 2), at(2024, 1, 8, 23), false},        // Tuesday .. next Monday
  };
  for (const auto& c : weeks) EXPECT_EQ(Util::IsInSameWeek(c.start, c.end), c.same);
}

// ---- geometry ----

TEST(UtilGeometry, BezierAndRotation) {
  const eng::Vec3 p0{0, 0, 0}, p1{2, 4, 0}, p2{4, 0, 8};
  EXPECT_EQ(Util::BezierCurve(p0, p1, p2, 0), p0);
  EXPECT_EQ(Util::BezierCurve(p0, p1, p2, 1), p2);
  // Halfway, the weights are 1/4, 1/2 and 1/4: x = 0 + 1 + 1, y = 0 + 2 + 0, z = 0 + 0 + 2.
  EXPECT_EQ(Util::BezierCurve(p0, p1, p2, 0.5f), (eng::Vec3{2, 2, 2}));

  struct Case {
    eng::Vec2 v;
    float degrees;
    eng::Vec2 expected;
  };
  // Positive degrees turn counterclockwise, with y pointing up. Results are compared with a small
  // tolerance because sine and cosine leave rounding errors.
  const Case cases[] = {
      {{1, 0}, 90, {0, 1}},   {{0, 1}, 90, {-1, 0}},          {{1, 0}, -90, {0, -1}},
      {{2, 0}, 180, {-2, 0}}, {{1, 1}, 45, {0, 1.41421356f}}, {{3, 4}, 360, {3, 4}},
  };
  for (const auto& c : cases) {
    eng::Vec2 r = Vector2Extension::Rotate(c.v, c.degrees);
    EXPECT_NEAR(r.x, c.expected.x, 1e-5) << c.degrees;
    EXPECT_NEAR(r.y, c.expected.y, 1e-5) << c.degrees;
  }
}

TEST(UtilGeometry, VectorTextRoundTrip) {
  struct Case {
    eng::Vec3 v;
    const char* text;
  };
  // Numbers are rounded to one decimal, and in these cases ".0" goes only after a digit 0: 10
  // gives "10" but -2 gives "-2.0". -0.04 rounds to "-0", keeping its sign.
  const Case cases[] = {
      {{0, 0, 0}, "0*0*0"},
      {{1.5f, -2, 10}, "1.5*-2.0*10"},
      {{100, 0.3f, -0.04f}, "100*0.3*-0"},
      {{-10.05f, 20.5f, 1000}, "-10.1*20.5*1000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Util::Vector3ToString(c.v), c.text);
    eng::Vec3 back = Util::StringToVector3(c.text);
    // Rounding to one decimal moves a value by up to 0.05; the extra 0.001 leaves room for float
    // error.
    EXPECT_NEAR(back.x, c.v.x, 0.051f) << c.text;
    EXPECT_NEAR(back.y, c.v.y, 0.051f) << c.text;
    EXPECT_NEAR(back.z, c.v.z, 0.051f) << c.text;
  }
  // Rejected are an empty text, too few parts, parts that are not numbers, an empty middle part
  // and the wrong separator.
  for (const char* bad : {"", "1*2", "a*b*c", "1**3", "1,2,3"}) {
    EXPECT_THROW(Util::StringToVector3(bad), std::invalid_argument) << bad;
  }
}

TEST(UtilGeometry, NotchOnlyOnWideScreens) {
  auto& device = eng::Platform::MutableDevice();
  const eng::DeviceInfo saved = device;
  struct Case {
    int w, h;
    float notch;
  };
  // Both conditions must hold: a width above 720 and a wide enough shape. 1280x720 (1.78) gives
  // none and 721x400 (1.80) gives 50, yet 720x300 (2.4) gives none for its width. A height of 0
  // also gives none.
  const Case cases[] = {{720, 1280, 0}, {1280, 720, 0}, {2340, 1080, 50}, {721, 400, 50}, {720, 300, 0}, {800, 0, 0}};
  for (const auto& c : cases) {
    device.screenWidth = c.w;
    device.screenHeight = c.h;
    EXPECT_EQ(Util::GetScreenNotch(), c.notch) << c.w << "x" << c.h;
  }
  // The device record is shared by the process, so the copy taken at the start is put back; EXPECT
  // failures do not leave the function early.
  device = saved;
}

// ---- text and identifiers ----

TEST(UtilText, DisplayWidth) {
  // ASCII counts 1 and other characters 2, however many bytes they take: "中文字ab" is 3 * 2 + 2 = 8.
  // "?" counts 2 as well. Each byte of broken UTF-8 here counts as a character of its own, so the
  // two-byte stub gives 4.
  const std::pair<const char*, int> cases[] = {
      {"", 0},  {"abc", 3}, {"中文字ab", 8}, {"?", 2},    {"a?b", 4},
      {"é", 2}, {"😀", 2},   {" ", 1},        {"\xFF", 2}, {"\xE4\xB8", 4},
  };
  for (auto [text, width] : cases) EXPECT_EQ(Util::GetStrLength(text), width) << text;
}

TEST(UtilText, Md5OfUtf8Bytes) {
  // The 80-character text does not fit in one 64-byte MD5 block, so it also checks that state
  // carries over between blocks; the empty text hashes padding alone.
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
  };
  for (auto [text, digest] : cases) EXPECT_EQ(Util::Md5Func(text), digest) << text;
}

TEST(UtilText, UniqueIdentifierIsADigestThatDiffersPerCall) {
  std::string a = Util::GetUniqueIdentifier();
  std::string b = Util::GetUniqueIdentifier();
  ASSERT_EQ(a.size(), 32u);
  // isdigit is undefined for negative values other than EOF, hence the cast. Uppercase hex digits
  // would fail here.
  for (char c : a) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << a;
  EXPECT_NE(a, b);
}

TEST(UtilLog, WrappersWriteAtTheirLevel) {
  eng::LogCapture log;
  DebugEx::Log("one <color=#00FF00>x</color>");
  DebugEx::LogWarning("two");
  DebugEx::LogError("three");
  // Must stop the test on a mismatch, since the loop below indexes three lines.
  ASSERT_EQ(log.Lines().size(), 3u);
  const std::pair<LogLevel, const char*> expected[] = {
      {LogLevel::Info, "one <color=#00FF00>x</color>"}, {LogLevel::Warning, "two"}, {LogLevel::Error, "three"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(log.Lines()[i].level, expected[i].first);
    EXPECT_EQ(log.Lines()[i].text, expected[i].second);
  }
}

// ---- scene tree ----

class UtilTree : public ::testing::Test {
 protected:
  // Builds Ship with Mass, Deck and Hull_A; Deck holds a Mass, Hull_A a Mass and a Gun. The order
  // of creation is the order of children that the walk and search tests expect, and three objects
  // share the name Mass on purpose.
  void SetUp() override {
    RegisterUtilComponents();
    ship = &Make("Ship", nullptr);
    shipMass = &Make("Mass", ship);
    deck = &Make("Deck", ship);
    deckMass = &Make("Mass", deck);
    hull = &Make("Hull_A", ship);
    hullMass = &Make("Mass", hull);
    gun = &Make("Gun", hull);
  }
  eng::SceneObject& Make(const char* name, eng::SceneObject* parent) {
    return eng::CreateObject(name, parent ? &parent->GetTransform() : nullptr);
  }
  // GoogleTest makes a new fixture for each test, so every test gets its own engine, which exists
  // before SetUp creates objects.
  eng::Engine engine;
  eng::SceneObject *ship, *shipMass, *deck, *deckMass, *hull, *hullMass, *gun;
};

TEST_F(UtilTree, ClashLayerSparesMassUnlessUnderAHull) {
  Util::ChangeClashObjLayer(ship->GetTransform(), 3);
  const int mass = Layers::NameToLayer("Mass");
  ASSERT_GE(mass, 0);
  // The object passed in keeps layer 0; only its descendants change. A Mass goes to the Mass layer
  // under Ship or Deck, but takes the given layer 3 under Hull_A.
  const std::pair<eng::SceneObject*, int> expected[] = {{ship, 0}, {shipMass, mass}, {deck, 3}, {deckMass, mass},
                                                        {hull, 3}, {hullMass, 3},    {gun, 3}};
  for (auto [object, layer] : expected) EXPECT_EQ(Layers::Of(*object), layer) << object->Path();

  // Unlike the call above, ChangeLayer includes the starting object and makes no exception for
  // Mass; the Mass outside Deck stays as it was.
  Util::ChangeLayer(deck->GetTransform(), 5);
  EXPECT_EQ(Layers::Of(*deck), 5);
  EXPECT_EQ(Layers::Of(*deckMass), 5);
  EXPECT_EQ(Layers::Of(*shipMass), mass);

  eng::SceneObject& copy = eng::Clone(*ship);
  eng::Transform* copiedDeck = copy.GetTransform().Find("Deck");
  ASSERT_NE(copiedDeck, nullptr);
  EXPECT_EQ(Layers::Of(copiedDeck->Object()), 5) << "a clone keeps the layers";
  EXPECT_EQ(Layers::Of(copiedDeck->Find("Mass")->Object()), 5);
  EXPECT_EQ(Layers::Of(copy.GetTransform().Find("Mass")->Object()), mass);
}

TEST_F(UtilTree, WalksVisitEachChildBeforeItsChildren) {
  std::vector<eng::SceneObject*> visited;
  Util::DoForAllChild(&ship->GetTransform(), [&](eng::Transform& t) { visited.push_back(&t.Object()); });
  // The starting object is not visited itself, and a child's whole subtree comes before its next
  // sibling.
  EXPECT_EQ(visited, (std::vector<eng::SceneObject*>{shipMass, deck, deckMass, hull, hullMass, gun}));
  // An empty callback is accepted; calling an empty std::function would throw
  // std::bad_function_call.
  EXPECT_NO_THROW(Util::DoForAllChild(&ship->GetTransform(), nullptr));

  eng::LogCapture log;
  // A null parent is logged as one error and the callback never runs.
  Util::DoForAllChild(nullptr, [&](eng::Transform&) { FAIL(); });
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
  EXPECT_EQ(log.Lines()[0].text, "Parent Is null!");
}

TEST_F(UtilTree, FindsTheFirstMatchDepthFirst) {
  // The search includes the starting object, so "Ship" finds itself. Of the three objects named
  // Mass, the one directly under Ship is met first.
  const std::pair<const char*, eng::SceneObject*> cases[] = {
      {"Ship", ship}, {"Mass", shipMass}, {"Gun", gun}, {"Hull_A", hull}, {"None", nullptr}};
  for (auto [name, object] : cases) {
    eng::Transform* found = Util::GetTransform(&ship->GetTransform(), name);
    EXPECT_EQ(found ? &found->Object() : nullptr, object) << name;
  }
  // Starting lower confines the search to that subtree, so the same name now gives the hull's own
  // Mass.
  EXPECT_EQ(&Util::GetTransform(&hull->GetTransform(), "Mass")->Object(), hullMass);
  EXPECT_EQ(Util::GetTransform(nullptr, "Ship"), nullptr);
}

// ---- animation events ----

class Listener : public eng::Component {
 public:
  void OnCreate() override {
    for (const char* name : {"OnHit", "OnClosed"}) {
      // Capturing name by value is enough: it points at a string literal, which outlives the loop.
      // The play time is read when the message arrives, and to_string writes it with six decimals.
      OnMessage(name, [this, name](std::string_view) {
        calls.push_back(std::string(name) + "@" + std::to_string(GetComponent<Animator>()->PlayTime()));
      });
    }
  }
  std::vector<std::string> calls;
};

TEST(UtilAnimation, EventsAreAddedOncePerFunctionAndFireAtTheirTime) {
  eng::Engine engine;
  RegisterUtilComponents();
  eng::Registry::Register<Listener>("UtilTestListener");
  // Two clips share the name "Open" but differ in length, to show that an event set by name
  // reaches both.
  auto open1 = std::make_shared<AnimationClip>(AnimationClip{"Open", 1.0f, {}});
  auto open2 = std::make_shared<AnimationClip>(AnimationClip{"Open", 3.0f, {}});
  auto close = std::make_shared<AnimationClip>(AnimationClip{"Close", 2.0f, {}});
  auto controller = std::make_shared<AnimatorController>();
  controller->animationClips = {open1, close, open2};

  eng::SceneObject& door = eng::CreateObject("Door");
  Animator& animator = door.AddComponent<Animator>();
  animator.runtimeAnimatorController = controller;
  Listener& listener = door.AddComponent<Listener>();

  AnimatorEx::SetAnimEventByTime(animator, "Open", 0.5f, "OnHit");
  AnimatorEx::SetAnimEventByTime(animator, "Open", 0.9f, "OnHit");  // already there: ignored
  // The share is taken of the clip's length: 0.25 * 2 s = 0.5 s.
  AnimatorEx::SetAnimEventByPercentage(animator, "Close", 0.25f, "OnClosed");
  // A clip name that is not there is ignored here, whereas Play throws for one.
  AnimatorEx::SetAnimEventByPercentage(animator, "Missing", 0.5f, "OnClosed");
  ASSERT_EQ(open1->events.size(), 1u);
  ASSERT_EQ(open2->events.size(), 1u);
  EXPECT_EQ(open1->events[0].time, 0.5f);
  EXPECT_EQ(open2->events[0].time, 0.5f);
  ASSERT_EQ(close->events.size(), 1u);
  EXPECT_EQ(close->events[0].functionName, "OnClosed");
  EXPECT_EQ(close->events[0].time, 0.5f);

  // An event is a duplicate by function name alone: OnClosed at 1 s is dropped although its time
  // differs, and OnHit is added, making two.
  AnimatorEx::AddEvent(*close, {"OnClosed", 1.0f});
  AnimatorEx::AddEvent(*close, {"OnHit", 2.0f});
  EXPECT_EQ(close->events.size(), 2u);

  animator.Play("Close");
  // Ten steps of 0.25 s run 2.5 s, past the 2 s clip. The step is exact in binary, so the times
  // come out as exactly 0.5 and 2; the event at the very end must still fire, and each fires once.
  for (int i = 0; i < 10; ++i) engine.RunFrame(0.25f);
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"OnClosed@0.500000", "OnHit@2.000000"}));
  EXPECT_FALSE(animator.IsPlaying());
  EXPECT_THROW(animator.Play("Fly"), std::invalid_argument);

  // A clone shares the clips, events included.
  eng::SceneObject& copy = eng::Clone(door);
  EXPECT_EQ(copy.GetComponent<Animator>()->runtimeAnimatorController, controller);
}

}  // namespace
