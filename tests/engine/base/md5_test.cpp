/*
 * Checks eng::Md5 against known digests, then checks that Update may be fed a text in pieces of
 * any tested size before Finish.
 */
#include "engine/base/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Digests from md5sum (GNU coreutils): lengths around the 56- and 64-byte
// edges, where the padding takes one block or two.
TEST(Md5, PaddingEdges) {
  // Padding adds one byte and an eight-byte length: 55 + 9 = 64 fills one block, while 56 + 9 = 65
  // needs a second.
  const std::pair<std::size_t, const char*> cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"},      {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"},      {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"},      {128, "e510683b3f5ffe4093d021808bc6ff70"},
      {1000000, "7707d6ae4e027c70eea2a935c2296f21"},
  };
  for (auto [length, digest] : cases) EXPECT_EQ(eng::Md5::Hex(std::string(length, 'a')), digest) << length;
}

TEST(Md5, PiecesGiveTheDigestOfTheWhole) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "中";
  ASSERT_EQ(eng::Md5::Hex(text), "8f200869aa2a220c0ef84e4576e04973");
  for (std::size_t piece : {1u, 3u, 55u, 64u, 100u}) {
    eng::Md5 md5;
    // The text is 3000 bytes, so pieces of 64 leave a last one of 56; substr shortens it to what
    // remains.
    for (std::size_t at = 0; at < text.size(); at += piece) md5.Update(std::string_view(text).substr(at, piece));
    auto digest = md5.Finish();
    eng::Md5 whole;
    whole.Update(text);
    EXPECT_EQ(digest, whole.Finish()) << "pieces of " << piece;
  }
}

}  // namespace
