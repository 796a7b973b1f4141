/*
 * Checks the reading, writing, sorting and comparing of chat assets, the JSON form that holds
 * dialogue lines and level headers. Most tests build a ChatAsset in memory, send it through the
 * writer and the parser and compare the records; the error tests feed broken JSON and compare the
 * message. Messages are mostly matched from their first character, so the file name has to lead
 * them.
 */
#include "tools/content/asset.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "test_util.h"

namespace content {
namespace {

TEST(Asset, WritesOneRecordPerLineInUtf8AndReadsItBack) {
  ChatAsset a;
  // The second line carries a quote and a backslash, which the writer must escape for the text to
  // survive the round trip.
  a.lines = {{101, "小李，你怎么又迟到了？", false, 0, 2, 0, 0}, {102, "引号\"和\\反斜杠", true, 0, 0, 2, 1}};
  a.headers = {{1, "迟到的理由", "王经理", 3, 0}};
  std::string text = WriteChatAsset(a);
  EXPECT_NE(
      text.find(
          R"({"Id":101,"Chat":"小李，你怎么又迟到了？","IsPlayer":false,"IsLast":0,"Num":2,"Index":0,"ChatType":0})"),
      std::string::npos)
      << text;
  EXPECT_EQ(text.find("\\u"), std::string::npos);
  EXPECT_EQ(ParseChatAsset(text, "a.json"), a);
}

// The tool's own compact form is read straight from its bytes, anything else
// member by member: both must give the same records.
TEST(Asset, CompactAndSpacedOutFormsGiveTheSameRecords) {
  ChatAsset a;
  // The records cover what a hand-written fast reader could get wrong: escapes, an empty text,
  // negative and nine-digit numbers, and endings with both extra texts or just the second. Record
  // 106 has an empty first extra text, which is left out of the output while EndText is still
  // written.
  a.lines = {{101, "你好", false, 0, 2, 0, 0},
             {102, "引号\"与\n换行", true, 0, 0, 2, 1},
             {103, "", true, 5, -1, -2147483647, 2},
             {104, "长数", false, 1, 0, 0, 123456789},
             {105, "输了", false, 2, 0, 0, 0, "露馅了", "引号\"也行"},
             {106, "只有一句", false, 2, 0, 0, 0, "", "她早就知道了。"}};
  a.headers = {{1, "标题", "王经理", 3, 0}};
  std::string compact = WriteChatAsset(a);
  // An ending without texts is written as before the texts existed.
  EXPECT_NE(
      compact.find(R"({"Id":104,"Chat":"长数","IsPlayer":false,"IsLast":1,"Num":0,"Index":0,"ChatType":123456789})"),
      std::string::npos)
      << compact;
  EXPECT_NE(compact.find(R"("ChatType":0,"EndText":"她早就知道了。"})"), std::string::npos) << compact;
  std::string spaced = nlohmann::json::parse(compact).dump(2);  // members sorted by name, indented
  EXPECT_EQ(ParseChatAsset(compact, "a.json"), a);
  EXPECT_EQ(ParseChatAsset(spaced, "a.json"), a);
  // The compact form with a byte that is not UTF-8, or a control character, in a text is no JSON either.
  for (const char* odd : {"\xff", "\t"}) {
    std::string broken = compact;
    broken.insert(broken.find("你好"), odd);
    try {
      ParseChatAsset(broken, "a.json");
      // The cast to unsigned char comes first so that \xff prints as 255 and not as a negative
      // number where char is signed.
      ADD_FAILURE() << "took a text with byte " << static_cast<int>(static_cast<unsigned char>(odd[0]));
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).find("a.json: not valid JSON: parse error at line 3"), 0u) << e.what();
    }
  }
}

// Passing false to LoadChatAsset drops texts from the result, but a malformed escape inside a
// dropped text must still be refused.
TEST(Asset, WithoutTextsTheShapeIsKeptAndTheTextsStillChecked) {
  test::TempDir dir;
  ChatAsset a;
  a.lines = {{101, "你好", false, 0, 1, 0, 0},
             {102, "好", true, 0, 0, 1, 1},
             {103, "好", false, 2, 0, 0, 0, "错了", "为什么"}};
  a.headers = {{1, "标题", "妈妈", 3, 0}};
  auto path = dir.Write("Chat.json", WriteChatAsset(a));
  ChatAsset shape = LoadChatAsset(path, false);
  // The expected shape is the same asset with its chat lines, titles and names emptied. The two
  // ending texts of record 103 are left in place here.
  for (auto& l : a.lines) l.Chat.clear();
  for (auto& h : a.headers) h.Tiltle.clear(), h.NPCName.clear();
  EXPECT_EQ(shape, a);
  // Column 49 is the x: the opening quote of the Chat value is column 47 and the backslash column
  // 48.
  auto bad =
      dir.Write("Bad.json", R"({"Sheet1_DefaultConfigList":[{"Id":101,"Chat":"\x"}],"Sheet2_DefaultConfigList":[]})");
  try {
    LoadChatAsset(bad, false);
    FAIL() << "a bad escape was taken";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("not valid JSON: parse error at line 1, column 49: syntax error while parsing "
                                         "value - invalid string: forbidden character after backslash"),
              std::string::npos)
        << e.what();
  }
}

// A record may be as short as an empty object; whatever it leaves out equals the value of a
// default-constructed record.
TEST(Asset, MissingMembersTakeTheirDefaults) {
  ChatAsset a =
      ParseChatAsset(R"({"Sheet1_DefaultConfigList":[{"Id":105}],"Sheet2_DefaultConfigList":[{}]})", "a.json");
  ASSERT_EQ(a.lines.size(), 1u);
  EXPECT_EQ(a.lines[0], (ChatLine{105, "", false, 0, 0, 0, 0}));
  EXPECT_EQ(a.headers[0], LevelHeader{});
}

// One row of the error table: the input, and the start of the message it must cause. A row may
// stop early, as the "not json" one does after the column number.
struct BadAsset {
  const char* text;
  const char* message;
};

// GoogleTest finds this by argument lookup and prints the message for a row instead of the bytes
// of its two pointers.
void PrintTo(const BadAsset& p, std::ostream* os) { *os << p.message; }

class AssetErrors : public ::testing::TestWithParam<BadAsset> {};

// A result of 0 from find means the message begins with the expected text; text in front of it
// would fail the row.
TEST_P(AssetErrors, NameTheFileTheRecordAndTheField) {
  try {
    ParseChatAsset(GetParam().text, "Chat.json");
    FAIL() << "parsed: " << GetParam().text;
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()).find(GetParam().message), 0u) << e.what();
  }
}

// The rows also pin down the order of the checks. An object in place of the first list is reported
// although the second list is missing too, and "(Id n)" appears only once the Id itself has been
// read, so a row with a bad Id gives just the position. The range rows use 1099511627776 and
// 3000000000, both above 2147483647, the largest signed 32-bit value.
INSTANTIATE_TEST_SUITE_P(
    Table, AssetErrors,
    ::testing::Values(
        BadAsset{"not json", "Chat.json: not valid JSON: parse error at line 1, column 2"},
        BadAsset{"", "Chat.json: not valid JSON"},
        BadAsset{"[]", "Chat.json: expected an object at the top level, got array"},
        BadAsset{R"({"Sheet2_DefaultConfigList":[]})", "Chat.json: has no Sheet1_DefaultConfigList list"},
        BadAsset{R"({"Sheet1_DefaultConfigList":[]})", "Chat.json: has no Sheet2_DefaultConfigList list"},
        BadAsset{R"({"Sheet1_DefaultConfigList":{}})",
                 "Chat.json: expected Sheet1_DefaultConfigList to be a list, got object"},
        BadAsset{
            R"({"Sheet1_DefaultConfigList":[{"Id":101},{"Id":102,"IsLast":"1"}],"Sheet2_DefaultConfigList":[]})",
            R"(Chat.json: Sheet1_DefaultConfigList[1] (Id 102): field IsLast: expected an integer, got string "1")"},
        BadAsset{R"({"Sheet1_DefaultConfigList":[{"Id":"101"}],"Sheet2_DefaultConfigList":[]})",
                 "Chat.json: Sheet1_DefaultConfigList[0]: field Id: expected an integer, got string"},
        BadAsset{R"({"Sheet1_DefaultConfigList":[7],"Sheet2_DefaultConfigList":[]})",
                 "Chat.json: Sheet1_DefaultConfigList[0]: expected a record (an object), got number"},
        BadAsset{R"({"Sheet1_DefaultConfigList":[{"Id":101,"IsPlayer":1}],"Sheet2_DefaultConfigList":[]})",
                 "Chat.json: Sheet1_DefaultConfigList[0] (Id 101): field IsPlayer: expected true or false, got number"},
        BadAsset{R"({"Sheet1_DefaultConfigList":[{"Id":101,"Chat":["a"]}],"Sheet2_DefaultConfigList":[]})",
                 "Chat.json: Sheet1_DefaultConfigList[0] (Id 101): field Chat: expected a text, got array"},
        BadAsset{R"({"Sheet1_DefaultConfigList":[{"Id":101,"Index":1.5}],"Sheet2_DefaultConfigList":[]})",
                 "Chat.json: Sheet1_DefaultConfigList[0] (Id 101): field Index: expected an integer, got number 1.5"},
        BadAsset{
            R"({"Sheet1_DefaultConfigList":[{"Id":101,"Num":1099511627776}],"Sheet2_DefaultConfigList":[]})",
            "Chat.json: Sheet1_DefaultConfigList[0] (Id 101): field Num: 1099511627776 does not fit a 32-bit integer"},
        BadAsset{R"({"Sheet1_DefaultConfigList":[{"Id":3000000000}],"Sheet2_DefaultConfigList":[]})",
                 "Chat.json: Sheet1_DefaultConfigList[0]: field Id: 3000000000 does not fit a 32-bit integer"},
        BadAsset{R"({"Sheet1_DefaultConfigList":[],"Sheet2_DefaultConfigList":[{"Id":1,"NpcIcon":null}]})",
                 "Chat.json: Sheet2_DefaultConfigList[0] (Id 1): field NpcIcon: expected an integer, got null"}));

TEST(Asset, SortByIdKeepsEqualIdsInListOrder) {
  ChatAsset a;
  // Two records share Id 101, and a1 is listed before a2. An unstable sort could swap them.
  a.lines = {{103, "c"}, {101, "a1"}, {102, "b"}, {101, "a2"}};
  a.headers = {{2, "two"}, {1, "one"}};
  SortById(a);
  std::vector<std::string> chats;
  for (const auto& l : a.lines) chats.push_back(l.Chat);
  EXPECT_EQ(chats, (std::vector<std::string>{"a1", "a2", "b", "c"}));
  EXPECT_EQ(a.headers[0].Tiltle, "one");
}

TEST(Asset, DiffNamesRecordsFieldsAndOrder) {
  ChatAsset a;
  a.lines = {{101, "hi", false, 0, 1, 0, 0}, {102, "x", true, 0, 0, 1, 1}};
  a.headers = {{1, "t", "n", 0, 0}};
  // An asset compared with itself must give an empty list, since an entry stands for a difference.
  EXPECT_TRUE(DiffAssets(a, a, "levels", "Chat.json").empty());

  ChatAsset b = a;
  // Record 102 is changed and record 103 added, so one field line and one "only in" line are
  // expected, with the values in argument order: 1 from a, 2 from b.
  b.lines[1].Index = 2;
  b.lines.push_back({103, "y", false, 1, 0, 0, 0});
  EXPECT_EQ(
      DiffAssets(a, b, "levels", "Chat.json"),
      (std::vector<std::string>{"record 102: Index 1 vs 2 (levels vs Chat.json)", "record 103: only in Chat.json"}));

  ChatAsset c = a;
  // Swapping leaves the fields of both records alone, so the result is a single line about order
  // rather than one per record.
  std::swap(c.lines[0], c.lines[1]);
  EXPECT_EQ(DiffAssets(a, c, "levels", "Chat.json"),
            (std::vector<std::string>{"the same records, listed in a different order"}));
}

TEST(Asset, SpriteListsGiveTheirSizes) {
  // The sizes are what counts here, not the sprite names: two icons and three recalls. An empty
  // Buttonsprites list is accepted.
  SpriteLists s = ParseSpriteLists(R"({"IconList":["a","b"],"RecallList":["x","y","z"],"Buttonsprites":[]})", "L.json");
  EXPECT_EQ(s.icons, 2u);
  EXPECT_EQ(s.recalls, 3u);
  // Lists that are absent, unlike an empty one, are an error.
  EXPECT_THROW(ParseSpriteLists(R"({"IconList":[]})", "L.json"), Error);
}

TEST(Asset, ReadingAMissingFileNamesIt) {
  try {
    ReadFile("/nonexistent/Chat.json");
    FAIL();
  } catch (const Error& e) {
    // The whole message is compared here, so nothing may follow the reason.
    EXPECT_STREQ(e.what(), "/nonexistent/Chat.json: no such file");
  }
}

}  // namespace
}  // namespace content
