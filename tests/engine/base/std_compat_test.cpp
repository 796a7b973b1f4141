#include "engine/base/std_compat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// The strtod-based reading that stands in for float from_chars where the
// library has none: what it reads, where it stops and what it says must be
// what the standard one does, so that a web build parses content and
// scenarios as the native one.
template <class T>
void ExpectAsStandard(std::string_view text, T (*parse)(const char*, char**)) {
  const T kUntouched = static_cast<T>(-7.25);
  T want = kUntouched;
  T got = kUntouched;
  auto expected = std::from_chars(text.data(), text.data() + text.size(), want);
  auto actual = compat::detail::FromCharsFloat(text.data(), text.data() + text.size(), got, parse);
  EXPECT_EQ(actual.ec, expected.ec) << '"' << text << '"';
  EXPECT_EQ(actual.ptr - text.data(), expected.ptr - text.data()) << '"' << text << '"';
  if (std::isnan(want))
    EXPECT_TRUE(std::isnan(got)) << '"' << text << '"';
  else
    EXPECT_EQ(got, want) << '"' << text << '"';
}

constexpr std::string_view kTexts[] = {
    "0",
    "-0",
    "1",
    "1.5",
    "-2.25",
    ".5",
    "5.",
    "1e3",
    "1E-3",
    "-1.25e+2",
    "12abc",
    "3.14*2",
    "1e",
    "1e+",
    "0x1p3",
    "-0x10",
    "0x",
    "inf",
    "-infinity",
    "nan",
    "NaN(1)",
    "",
    "-",
    "+1",
    " 1",
    "\t2",
    "--1",
    ".",
    "e5",
    "1e40",
    "-1e40",
    "1e-40",
    "1e-50",
    "1e309",
    "1e-400",
    "340282346638528859811704183484516925440",
    "0.1000000000000000055511151231257827",
    "123456789012345678901234567890",
};

TEST(StdCompat, FloatReadingIsTheStandardOne) {
  for (std::string_view text : kTexts) ExpectAsStandard<float>(text, compat::detail::ParseFloat);
}

TEST(StdCompat, DoubleReadingIsTheStandardOne) {
  for (std::string_view text : kTexts) ExpectAsStandard<double>(text, compat::detail::ParseDouble);
}

// The reading stops at the end it is given, not at the string's.
TEST(StdCompat, ReadsOnlyUpToLast) {
  std::string_view text = "1.2345";
  for (std::size_t n = 1; n <= text.size(); ++n)
    ExpectAsStandard<double>(text.substr(0, n), compat::detail::ParseDouble);
}

}  // namespace
