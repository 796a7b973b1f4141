// Every shipped line fits where the game shows it: a bubble within its row's
// pitch, a marked reply within its button. A writer who adds a longer line
// finds out here, not on a phone.
#include <gtest/gtest.h>

#include "chat/ChatController.h"
#include "chat/ChatUIpanel.h"
#include "engine/ui/widgets.h"
#include "tests/game/game_run.h"

namespace {

TEST(ShippedLines, FitTheirBubbleRowsAndReplyButtons) {
  GameRun run(1, LIECHAT_SHIPPED_CONTENT);
  ChatUIpanel& chat = run.Chat();
  ASSERT_TRUE(chat.Chat && chat.BtnText1 && chat.Btn_Select1);
  ChatMessage& row = *chat.Chat;
  eng::Vec3 raised;
  ASSERT_TRUE(ChatUIpanel::ContainerPositionFor(6, raised));
  const float pitch = raised.y;  // the rows' spacing: each new row raises the container by it
  const float button = chat.Btn_Select1->GetComponent<eng::RectSize>()->size.y;
  constexpr float kGap = 5;

  const auto& lines = ChatController::Instance().sheet1_DefaultDict;
  ASSERT_GT(lines.size(), 300u);
  for (const auto& [id, line] : lines) {
    eng::Label& label = line.IsPlayer ? *row.TextPlayer : *row.TextNpc;
    label.SetText(line.Chat);
    float bubble = ChatUIpanel::BubbleSize(label.MeasuredSize()).y;
    EXPECT_LE(bubble + kGap, pitch) << "line " << id << " needs a bubble " << bubble << " high: " << line.Chat;
    if (!line.IsPlayer) continue;
    chat.BtnText1->SetText(line.Chat + "(撒谎)");  // the longer of the two markers
    EXPECT_LE(chat.BtnText1->MeasuredSize().y + kGap, button) << "reply " << id << ": " << line.Chat;
  }
}

}  // namespace
