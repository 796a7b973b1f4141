// Truncated, mutated and random inputs: the parsers throw content::Error or
// succeed, nothing else; whatever parses survives the round trip and the checks.
#include <climits>
#include <random>

#include <gtest/gtest.h>

#include "test_util.h"
#include "tools/content/compiler.h"
#include "tools/content/graph.h"
#include "tools/content/lint.h"
#include "tools/content/stats.h"

namespace content {
namespace {

// Runs `parse`; an exception other than Error fails the test.
template <class Parse>
bool ParsesOrThrowsError(Parse parse, const std::string& input) {
  // Handlers are tried in order, so the one for Error has to stand before the general one, or an
  // ordinary rejection could be reported as a failure. Both return false, which keeps callers from
  // using input that did not parse.
  try {
    parse(input);
    return true;
  } catch (const Error&) {
    return false;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "threw " << e.what() << " on input:\n" << input;
    return false;
  }
}

// Returns size + 1 truncations, from the empty string to the full seed, and then one edited copy
// for each round. A seed of 10 bytes with 3000 rounds gives 3011 inputs.
std::vector<std::string> Mutations(const std::string& seed, unsigned rounds) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i <= seed.size(); ++i) out.push_back(seed.substr(0, i));  // every truncation
  // A fixed seed and plain modulo make the same inputs on every run, so a failure can be repeated.
  // The standard distributions may differ between library implementations.
  std::mt19937 rng(1234);
  // Mixes punctuation and keyword letters of both formats. The bytes at the end are picked one at
  // a time, so they tend to produce broken UTF-8.
  const std::string alphabet = "{}[]\",:@ \n\t#-0123456789truefalsnpcwi\xe4\xbd\xa0\xff";
  for (unsigned r = 0; r < rounds; ++r) {
    std::string s = seed;
    unsigned edits = 1 + rng() % 4;
    // An erase can empty the string, and the modulo below would then divide by zero, so the loop
    // stops there.
    for (unsigned e = 0; e < edits && !s.empty(); ++e) {
      std::size_t at = rng() % s.size();
      switch (rng() % 3) {
        case 0:
          s[at] = alphabet[rng() % alphabet.size()];
          break;
        case 1:
          // The length may run past the end; erase cuts it off there, and it throws only for a
          // start beyond the size, which the modulo rules out.
          s.erase(at, 1 + rng() % 8);
          break;
        default:
          s.insert(at, 1, alphabet[rng() % alphabet.size()]);
          break;
      }
    }
    out.push_back(s);
  }
  return out;
}

// Every tool on an asset that parsed: nothing but Error may come out.
void Exercise(const ChatAsset& asset, const std::string& input) {
  try {
    // The lambda builds the expected value, a copy sorted by Id, because Compile returns its lines
    // in that order.
    EXPECT_EQ(Compile(Decompile(asset)), [&] {
      ChatAsset sorted = asset;
      SortById(sorted);
      return sorted;
    }()) << input;
    // Sprite lists are passed so that the range checks run too; without them Lint skips those.
    Lint(asset, SpriteLists{2, 3, 3});
    ComputeStats(asset);
    for (int level = 1; level <= static_cast<int>(asset.headers.size()) && level <= 3; ++level) GraphDot(asset, level);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "threw " << e.what() << " on input:\n" << input;
  }
}

TEST(Fuzz, ChatAssetParser) {
  std::string seed = WriteChatAsset(test::LoadFixture("odd_asset.json"));
  int parsed = 0;
  for (const std::string& input : Mutations(seed, 3000)) {
    if (ParsesOrThrowsError([](const std::string& s) { ParseChatAsset(s, "fuzz.json"); }, input)) {
      ++parsed;
      // Parsed a second time because the guard above reports only success, not the asset.
      Exercise(ParseChatAsset(input, "fuzz.json"), input);
    }
  }
  EXPECT_GT(parsed, 0);  // some mutations keep the JSON valid, so the round trip ran
}

TEST(Fuzz, DeepJsonNesting) {
  // Both inputs must end in an Error and not in an exhausted stack, whether the brackets are
  // closed or not.
  std::string deep(100000, '[');
  EXPECT_THROW(ParseChatAsset(deep, "deep.json"), Error);
  EXPECT_THROW(ParseChatAsset(std::string(50000, '[') + std::string(50000, ']'), "deep.json"), Error);
  // Deep inside a field, the message that names the wrong type must not recurse as deep.
  for (const char* field : {"\"Index\"", "\"Chat\"", "\"Tiltle\""}) {
    // Tiltle is a header field, so its record goes into the second sheet; the other two belong to
    // lines in the first.
    bool header = std::string(field) == "\"Tiltle\"";
    std::string value = std::string(100000, '[') + std::string(100000, ']');
    std::string record = std::string("{") + field + ":" + value + "}";
    std::string asset = header ? R"({"Sheet1_DefaultConfigList":[],"Sheet2_DefaultConfigList":[)" + record + "]}"
                               : R"({"Sheet1_DefaultConfigList":[)" + record + R"(],"Sheet2_DefaultConfigList":[]})";
    try {
      ParseChatAsset(asset, "deep-field.json");
      ADD_FAILURE() << field << ": accepted";
    } catch (const Error& e) {
      // The outermost array holds a single element, the next array. The message gives the kind and
      // size of the value and does not print its contents.
      EXPECT_NE(std::string(e.what()).find("array of 1"), std::string::npos) << e.what();
    }
  }
}

TEST(Fuzz, LevelParserAndCompiler) {
  std::string seed = std::string(test::kLateLevel) +
                     "orphans:\n  npc 旧 @{step=40, Chat=\"x\\n\", Num=1}\n  header @{id=3, Tiltle=\"t\"}\n";
  for (const std::string& input : Mutations(seed, 3000)) {
    // The same text serves as two levels, so step=40 gives 140 and 240, while the header with id=3
    // appears twice.
    ParsesOrThrowsError([](const std::string& s) { Compile({{"fuzz.chat", s}, {"two.chat", s}}); }, input);
  }
}

TEST(Fuzz, SpriteListParser) {
  for (const std::string& input :
       Mutations(R"({"IconList":["a","b"],"RecallList":["x","y","z"],"Buttonsprites":["p"]})", 500))
    ParsesOrThrowsError([](const std::string& s) { ParseSpriteLists(s, "fuzz.json"); }, input);
}

// Random assets built from the values that make walks and files awkward.
TEST(Fuzz, RandomAssetsRoundTrip) {
  std::mt19937 rng(99);
  // Picks one of its arguments evenly, so repeating a value raises its odds.
  auto pick = [&](auto... values) {
    std::vector<std::common_type_t<decltype(values)...>> v{values...};
    return v[rng() % v.size()];
  };
  const std::vector<std::string> texts{"",      "好", " 前", "后 ", "两\n行", "a @{b}", "@{",
                                       "\"q\"", "#c", "win", "\t",  "}",      "前 | 后"};
  for (int round = 0; round < 400; ++round) {
    ChatAsset a;
    int headers = static_cast<int>(rng() % 4);
    for (int h = 0; h < headers; ++h)
      a.headers.push_back({pick(1, 2, 3, 1, 2, 0, -4, 7), texts[rng() % texts.size()], texts[rng() % texts.size()],
                           pick(0, 1, -1), pick(0, 1, 5)});
    int lines = static_cast<int>(rng() % 30);
    for (int l = 0; l < lines; ++l) {
      // Levels 1 and 2 and the low steps are favoured so that Ids collide and walks connect. Steps
      // -1 and 100 cross a level's edge: 200 - 1 is 199 and 100 + 100 is 200.
      int id = pick(0, 1, 1, 2, 2, 3, 12) * 100 + pick(1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, -1, 99, 100);
      if (rng() % 50 == 0) id = pick(INT_MIN, INT_MAX);
      // Values in braces are evaluated from left to right, so the fields draw from the generator
      // in a fixed order.
      a.lines.push_back({id, texts[rng() % texts.size()], rng() % 2 == 0, pick(0, 0, 1, 2, 5, -1), pick(0, 1, 2, 3),
                         pick(1, 1, 2, 2, 3, 0, -1, -3, 100, INT_MAX, INT_MIN), pick(0, 1, 2, 5, -1, INT_MIN),
                         rng() % 3 ? "" : texts[rng() % texts.size()], rng() % 3 ? "" : texts[rng() % texts.size()]});
    }
    // The asset goes in directly, without the parser; the JSON only serves the failure message.
    Exercise(a, WriteChatAsset(a));
  }
}

}  // namespace
}  // namespace content
