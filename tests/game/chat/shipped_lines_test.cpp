// Every shipped line fits where the game shows it: a bubble within the chat
// view, a marked reply within its button's text area, a last line within
// the end card that quotes it. A writer who adds a
// longer line finds out here, not on a phone. And a reply's marker never
// stands on a line with a single word of the reply ("谋。(撒谎)").
#include <gtest/gtest.h>

#include <cctype>
#include <string_view>

#include "chat/ChatController.h"
#include "chat/ChatUIpanel.h"
#include "engine/ui/widgets.h"
#include "frame/UIManager.h"
#include "tests/support/game_run.h"

namespace {

// The line of a layout that opens a speaker's name in 【】 and ends before
// closing it; "" when every such name stays on one line.
std::string SplitName(const eng::TextLayout& layout) {
  for (const auto& line : layout.lines) {
    std::size_t open = line.text.rfind("【");
    if (open != std::string::npos && line.text.find("】", open) == std::string::npos) return line.text;
  }
  return "";
}

// Ideographs, Latin letters and digits in a text: what reads as words.
int Letters(std::string_view text) {
  int n = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = eng::DecodeUtf8(text, i);
    if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp < 0x80 && std::isalnum(static_cast<int>(cp)))) ++n;
  }
  return n;
}

TEST(ShippedLines, FitTheChatViewAndTheReplyButtons) {
  GameRun run(1, LIECHAT_SHIPPED_CONTENT);
  ChatUIpanel& chat = run.Chat();
  ASSERT_TRUE(chat.Chat && chat.BtnText1 && chat.ChatView);
  ChatMessage& row = *chat.Chat;
  const auto& stack = *chat.Contect->Object().GetComponent<eng::VerticalStack>();
  const float view = chat.ChatView->GetComponent<eng::RectSize>()->size.y - stack.paddingTop - stack.paddingBottom;
  const float textArea = chat.BtnText1->GetComponent<eng::RectSize>()->size.y;
  eng::Label& quote = *UIManager::Instance().FailPanel->Quote;
  const float quoteArea = quote.GetComponent<eng::RectSize>()->size.y;
  const auto& headers = ChatController::Instance().sheet2_DefaultDict;

  const auto& lines = ChatController::Instance().sheet1_DefaultDict;
  ASSERT_GT(lines.size(), 300u);
  for (const auto& [id, line] : lines) {
    eng::Label& label = line.IsPlayer ? *row.TextPlayer : *row.TextNpc;
    label.SetText(line.Chat);
    float bubble = ChatUIpanel::BubbleSize(label.MeasuredSize(), row.padding).y;
    EXPECT_LE(bubble, view) << "line " << id << " needs a bubble " << bubble << " high: " << line.Chat;
    EXPECT_EQ(SplitName(label.Layout()), "") << "line " << id << " breaks inside a name: " << line.Chat;
    if (!line.IsPlayer && (line.IsLast == 1 || line.IsLast == 2)) {
      // The end card quotes it with the NPC's name, as EndingQuote writes it.
      std::string name = line.Chat.starts_with("【") ? "" : headers.at(id / 100).NPCName + "：";
      quote.SetText(name + "“" + line.Chat + "”");
      EXPECT_LE(quote.MeasuredSize().y, quoteArea) << "ending " << id << " does not fit the card: " << line.Chat;
      EXPECT_EQ(SplitName(quote.Layout()), "") << "ending " << id << " breaks inside a name: " << line.Chat;
    }
    if (!line.IsPlayer) continue;
    for (int type : {0, 1}) {  // lie, truth
      Sheet1_DefaultConfig marked = line;
      marked.ChatType = type;
      ChatUIpanel::ShowMarked(*chat.BtnText1, marked);
      EXPECT_LE(chat.BtnText1->MeasuredSize().y, textArea) << "reply " << id << ": " << line.Chat;
      const std::string& last = chat.BtnText1->Layout().lines.back().text;
      std::string_view marker = ChatUIpanel::Marker(marked);
      ASSERT_TRUE(last.ends_with(marker)) << "reply " << id << " splits its marker: " << last;
      EXPECT_GE(Letters(std::string_view(last).substr(0, last.size() - marker.size())), std::min(2, Letters(line.Chat)))
          << "reply " << id << " leaves its marker with one word: " << last;
    }
  }
}

}  // namespace
