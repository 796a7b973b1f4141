/*
 * Turns scenario text into commands that are checked before they are handed out. Parse takes a
 * line at a time, SplitWords cuts it into words, and Check tests the name and arguments and fills
 * in the numbers. The first mistake throws a ParseError with its line, so a bad last line means no
 * command is returned at all. Runner::Execute indexes args and numbers without testing their size
 * and relies on these checks.
 */
#include "wiring/scenario/scenario.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "data/LogText.h"

#include "engine/base/std_compat.h"
#include "engine/java/recording/recording_backend.h"

namespace scenario {
namespace {

// A decimal number, as the float it is run as. nan, inf and values beyond a
// float would stop the virtual clock or never let a wait end.
float Number(const Command& c, std::size_t i) {
  const std::string& arg = c.args[i];
  std::string_view text = arg;
  // from_chars takes no leading plus, so one is dropped; "+-5" keeps its plus and is refused.
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = compat::from_chars(text.data(), text.data() + text.size(), value);
  const std::string quoted = "\"" + LogText::Cut(arg, 40) + "\"";
  // The whole argument has to be used up, so "12x" fails here. An infinity counts as no number
  // only when it was spelled out; an overflow is left to the next test.
  if (text.empty() || end != text.data() + text.size() || ec == std::errc::invalid_argument || std::isnan(value) ||
      (ec == std::errc() && std::isinf(value)))
    throw ParseError(c.line, c.name + ": " + quoted + " is not a number");
  // 1e39 fits a double but not a float, whose largest value is about 3.4e38.
  if (ec == std::errc::result_out_of_range || std::fabs(value) > std::numeric_limits<float>::max())
    throw ParseError(c.line, c.name + ": " + quoted + " is out of range");
  return static_cast<float>(value);
}

struct Shape {
  std::size_t minArgs, maxArgs;
};

// Execute ends without a fallback branch, so a name added only here would pass the check and then
// do nothing.
const std::map<std::string, Shape>& Shapes() {
  static const std::map<std::string, Shape> shapes = {
      {"step", {1, 1}},  {"wait", {1, 1}},   {"frame", {0, 1}},      {"tap", {0, 2}},      {"click", {1, 1}},
      {"key", {1, 1}},   {"host", {2, 3}},   {"proxy", {3, 3}},      {"hostcfg", {2, 99}}, {"focus", {1, 1}},
      {"state", {0, 0}}, {"quit", {0, 0}},   {"screenshot", {1, 1}}, {"drag", {4, 5}},     {"wheel", {3, 3}},
      {"text", {1, 1}},  {"scroll", {1, 1}}, {"where", {1, 1}},      {"kill", {0, 0}},
  };
  return shapes;
}

void Check(Command& c) {
  auto it = Shapes().find(c.name);
  if (it == Shapes().end()) throw ParseError(c.line, "unknown command \"" + LogText::Cut(c.name, 40) + "\"");
  if (c.args.size() < it->second.minArgs || c.args.size() > it->second.maxArgs)
    throw ParseError(c.line, "wrong number of arguments for " + c.name);
  if (c.name == "step" || c.name == "wait" || (c.name == "frame" && !c.args.empty())) {
    float seconds = Number(c, 0);
    if (seconds < 0) throw ParseError(c.line, c.name + " needs a time of 0 or more");
    if (seconds > kMaxClock)
      throw ParseError(c.line, fmt::format("{}: {} s goes past the virtual clock's end ({:g} s)", c.name,
                                           LogText::Cut(c.args[0], 40), kMaxClock));
    // With a step of 0 the loop that runs `wait` would never reach its target; `wait 0` and `frame
    // 0` stay allowed.
    if (c.name == "step" && seconds < kMinStep)
      throw ParseError(c.line, fmt::format("step needs a frame duration above 0, of {:g} s at least (the least the "
                                           "virtual clock advances by)",
                                           kMinStep));
    c.numbers = {seconds};
  }
  if (c.name == "tap") {
    // The table's range of 0 to 2 lets a lone X through. With no position, numbers stays empty and
    // the runner taps at 360, 640.
    if (c.args.size() == 1) throw ParseError(c.line, "tap takes no position or both X and Y");
    for (std::size_t i = 0; i < c.args.size(); ++i) c.numbers.push_back(Number(c, i));
  }
  if (c.name == "drag" || c.name == "wheel") {
    for (std::size_t i = 0; i < c.args.size(); ++i) c.numbers.push_back(Number(c, i));
    // The fifth number is the duration; without it the runner takes 0.25 s.
    if (c.name == "drag" && c.numbers.size() == 5 && (c.numbers[4] < 0 || c.numbers[4] > 60))
      throw ParseError(c.line, "drag takes 0 to 60 seconds");
  }
  if (c.name == "key" && c.args[0] != "back") throw ParseError(c.line, "key knows only \"back\"");
  if (c.name == "focus" && c.args[0] != "true" && c.args[0] != "false")
    throw ParseError(c.line, "focus takes true or false");
  if (c.name == "hostcfg") {
    try {
      // Parsed only for its exception, so that a bad configuration fails with its line number; the
      // runner passes on the raw text.
      java::ParseHostcfg(c.rest);
    } catch (const std::exception& e) {
      throw ParseError(c.line, std::string("hostcfg: ") + e.what());
    }
  }
}

}  // namespace

std::vector<std::string> SplitWords(const std::string& text, int line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    // A quote opens a quoted word only at the word's start: a"b stays one plain word, quote
    // included.
    if (text[i] == '"') {
      std::size_t j = i + 1;
      bool closed = false;
      while (j < text.size()) {
        if (text[j] == '\\') {
          // Steps over the escaped character, so \" does not close the word. A backslash at the
          // very end moves j past the text and leaves the word unterminated.
          j += 2;
          continue;
        }
        if (text[j] == '"') {
          closed = true;
          break;
        }
        ++j;
      }
      if (!closed) throw ParseError(line, "unterminated quoted argument");
      try {
        words.push_back(nlohmann::json::parse(text.substr(i, j - i + 1)).get<std::string>());
      } catch (const std::exception& e) {
        throw ParseError(line, std::string("bad quoted argument: ") + e.what());
      }
      i = j + 1;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

std::vector<Command> Parse(std::istream& in) {
  std::vector<Command> commands;
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::size_t start = raw.find_first_not_of(" \t");
    // Skipped lines have already been counted, so reported numbers match the file. A '#' further
    // along a line is ordinary text.
    if (start == std::string::npos || raw[start] == '#') continue;
    std::string text = raw.substr(start);
    Command c;
    c.line = line;
    std::size_t space = text.find_first_of(" \t");
    c.name = text.substr(0, space);
    if (space != std::string::npos) {
      std::size_t restStart = text.find_first_not_of(" \t", space);
      if (restStart != std::string::npos) c.rest = text.substr(restStart);
    }
    auto words = SplitWords(text, line);
    // The text starts with a non-blank character, so there is at least one word, the name, to
    // leave out.
    c.args.assign(words.begin() + 1, words.end());
    Check(c);
    commands.push_back(std::move(c));
  }
  return commands;
}

}  // namespace scenario
