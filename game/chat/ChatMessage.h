#pragma once
#include "engine/engine.h"
#include "engine/ui/widgets.h"

// One bubble row: the template and every clone hold a player half and an NPC
// half, of which one is shown.
class ChatMessage : public eng::Component {
 public:
  eng::Ref<eng::Label> TextPlayer;
  eng::Ref<eng::Label> TextNpc;
  eng::Ref<eng::Image> IconPlayer;
  eng::Ref<eng::Image> IconNpc;
  eng::Ref<eng::SceneObject> Player;
  eng::Ref<eng::SceneObject> Npc;
  eng::Ref<eng::RectSize> PlayerChatBg;
  eng::Ref<eng::RectSize> NpcChatBg;
  // Space between a bubble's edge and its text, each side; the text sits in
  // the corner of the bubble that the bubble's pivot names.
  eng::Vec2 padding{15, 5};

  static void Describe(eng::TypeBuilder<ChatMessage>& t) {
    t.Field("TextPlayer", &ChatMessage::TextPlayer)
        .Field("TextNpc", &ChatMessage::TextNpc)
        .Field("IconPlayer", &ChatMessage::IconPlayer)
        .Field("IconNpc", &ChatMessage::IconNpc)
        .Field("Player", &ChatMessage::Player)
        .Field("Npc", &ChatMessage::Npc)
        .Field("PlayerChatBg", &ChatMessage::PlayerChatBg)
        .Field("NpcChatBg", &ChatMessage::NpcChatBg)
        .Field("padding", &ChatMessage::padding);
  }
};
