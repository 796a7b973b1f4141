// Enum values named by a table: every named value reads back, and a number
// without a name is written as its decimal text (or nothing, for sounds).
#include "util/ValueNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ADSpot.h"
#include "platform/ADType.h"
#include "platform/CollectInfoEvent.h"
#include "util/sound/SoundName.h"

namespace {

// The values run from 0 without gaps because each one is used as an index into the tables below.
enum class Colour : int { red, green, blue };
constexpr const char* kColours[] = {"red", "green", "blue"};
// The second kind of table: rows that carry more than a name, looked up by their name field.
struct Entry {
  const char* name;
  int weight;
};
constexpr Entry kWeighted[] = {{"red", 3}, {"green", 5}, {"blue", 7}};

TEST(ValueNames, PlainNamesAndRecordsReadBothWays) {
  for (int v = 0; v < 3; ++v) {
    auto colour = static_cast<Colour>(v);
    EXPECT_EQ(value_names::NameOrNumber(kColours, colour), kColours[v]);
    EXPECT_EQ(value_names::NameOrNumber(kWeighted, colour), kColours[v]);
    EXPECT_EQ(value_names::Parse<Colour>(kColours, kColours[v]), colour);
    EXPECT_EQ(value_names::Parse<Colour>(kWeighted, kColours[v]), colour);
  }
  // EntryOf returns a pointer to the row itself, so its other fields can be read: blue is row 2,
  // with weight 7.
  EXPECT_EQ(value_names::EntryOf(kWeighted, Colour::blue)->weight, 7);
}

TEST(ValueNames, NumbersWithoutANameAndNamesWithoutAValue) {
  struct Case {
    int value;
    std::string written;
  };
  // The first value past the end, one below the start and the largest int: all must be refused as
  // an index, not read out of bounds.
  for (const Case& c : {Case{3, "3"}, Case{-1, "-1"}, Case{2147483647, "2147483647"}}) {
    auto colour = static_cast<Colour>(c.value);
    EXPECT_EQ(value_names::EntryOf(kColours, colour), nullptr) << c.value;
    EXPECT_EQ(value_names::NameOrNumber(kColours, colour), c.written);
  }
  // Names match whole and exactly: wrong case, empty text, a trailing space and a mere prefix all
  // give nullopt.
  for (const char* name : {"Red", "", "red ", "re"})
    EXPECT_EQ(value_names::Parse<Colour>(kColours, name), std::nullopt);
}

TEST(ValueNames, TheGamesTablesEndWhereTheirEnumsEnd) {
  EXPECT_EQ(Name(ADType::NativeAD_S_End), "NativeAD_S_End");
  // 15 has no row, so Name falls back to the digits but Label to an empty text.
  EXPECT_EQ(Name(static_cast<ADType>(15)), "15");
  EXPECT_EQ(Label(static_cast<ADType>(15)), "");
  EXPECT_EQ(Label(ADType::RewardVideoAD), "激励视频");
  EXPECT_EQ(Name(ADSpot::LoopNativeL), "LoopNativeL");
  EXPECT_EQ(Name(static_cast<ADSpot>(-2)), "-2");
  EXPECT_EQ(ParseADSpot("Banner"), ADSpot::Banner);
  EXPECT_EQ(ParseADType("nativead_s"), std::nullopt);
  EXPECT_EQ(CollectInfoEvent::Name(CollectInfoEvent::EventType::ADEvent), "ADEvent");
  EXPECT_EQ(CollectInfoEvent::Name(static_cast<CollectInfoEvent::EventType>(21)), "21");
  EXPECT_EQ(CollectInfoEvent::ParseEventType("HardwarInfo"), CollectInfoEvent::EventType::HardwarInfo);
  // Sounds differ from the enums above: a number without a name gives an empty text, not its
  // digits.
  EXPECT_EQ(Name(static_cast<SoundName>(7)), "");
}

}  // namespace
