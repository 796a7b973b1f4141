#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "chat/ChatMessage.h"
#include "chat/Sheet1_DefaultConfig.h"
#include "engine/engine.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/widgets.h"
#include "frame/BasePanel.h"

// Content that breaks the walk's rules, met while a level is played.
class ChatContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Plays one level: the header and tip card, the tap to begin, then the
// conversation as bubble rows with one or two reply buttons after each NPC
// line, until an NPC line ends the level.
class ChatUIpanel : public BasePanel {
 public:
  // ---- set in the scene ----
  eng::Ref<eng::Button> Btn_Select1, Btn_Select2;
  eng::Ref<eng::Label> BtnText1, BtnText2;
  eng::Ref<eng::ParticleEffect> Btn1_1, Btn1_2;  // on the first button: _1 fatal reply, _2 otherwise
  eng::Ref<eng::ParticleEffect> Btn2_1, Btn2_2;
  eng::Ref<ChatMessage> Chat;          // the bubble row template
  eng::Ref<eng::Transform> Contect;    // the rows' container, raised to scroll
  eng::Ref<eng::ScrollView> ChatView;  // scrolls Contect: the newest row in view, older ones by drag or wheel
  eng::Ref<eng::SceneObject> Tip;
  eng::Ref<eng::Label> TipText;
  eng::Ref<eng::SceneObject> TiptoBegin;
  eng::Ref<eng::Label> Level;
  eng::Ref<eng::Label> NpcName;
  eng::Ref<eng::Image> NpcIcon;
  eng::Ref<eng::SceneObject> LoadingText;  // the typing indicator: under Contect, it takes the next row's place
  eng::Ref<eng::Button> btn_MoreGame;

  // ---- cached when created ----
  eng::Ref<eng::Image> Btn1Image, Btn2Image;
  eng::Ref<eng::AlphaGroup> LevelGroup;

  // ---- conversation state ----
  int LevelIndex = 0;           // content level being played, 1..N
  int Time = 0;                 // step of the record reached last: the last NPC line or the chosen reply
  Sheet1_DefaultConfig Npc;     // the NPC line shown last
  Sheet1_DefaultConfig Player;  // the reply chosen last
  eng::Sprite _NpcSprite, _PlayerSprite;
  bool FristInit = true;                             // no NPC line shown yet in this conversation
  bool IsEnd = false;                                // the NPC line shown last ends the level
  bool IsBegin = true;                               // taps are ignored
  std::vector<eng::Ref<ChatMessage>> _chatMessages;  // oldest first

  void OpenPanel() override;
  void ClosePanel() override;
  bool RunsBannerLoop() const override { return true; }
  void BtnOnClick_Select1();
  void BtnOnClick_Select2();

  void OnCreate() override;
  void OnFrame(float dt) override;
  eng::Due NextDue(double /*now*/) const override { return eng::Due::Never(); }  // taps only
  static void Describe(eng::TypeBuilder<ChatUIpanel>& t);

  // The marked text of a reply button.
  static std::string MarkedText(const Sheet1_DefaultConfig& option);
  // What MarkedText appends: "(撒谎)", "(实话)" or nothing.
  static std::string_view Marker(const Sheet1_DefaultConfig& option);
  // The marked text, its marker kept on one line with the reply's last word.
  static void ShowMarked(eng::Label& label, const Sheet1_DefaultConfig& option);
  // A bubble's background for a label of that size: the padding on every side.
  static eng::Vec2 BubbleSize(eng::Vec2 labelSize, eng::Vec2 padding) {
    return {labelSize.x + 2 * padding.x, labelSize.y + 2 * padding.y};
  }

 private:
  void BtnOnClick_MoreGame();
  void UpdateLevelIndex();
  void GetMesBegin();
  void TipMove(bool IsBeginNow);
  void CheckChatBegin();
  void NPCChatInit();
  void PlayerChoose();
  // One button placed low, or two with the first placed high; texts marked.
  void LayOutReplies(const Sheet1_DefaultConfig& first, const Sheet1_DefaultConfig* second);
  // The typing indicator; one placed among the rows shows below the last of them.
  void ShowTyping(bool shown);
  void InitPlayerChat(int index);
  void CheckLast(bool IsWin);
  void InitChatModule(bool IsPlayer);
  void UpdateChat(ChatMessage& chat, bool IsPlayer);
  void ClearGarbage();
  void TakeReply(int k, eng::ParticleEffect* fatal, eng::ParticleEffect* ordinary);
  eng::Routine WaitNpc(int Data);

  const Sheet1_DefaultConfig& Line(int key) const;
  // The chat key of `step` in the level played (level * 100 + step). A key or
  // step beyond 32 bits is in no asset: a content error, as for a missing key.
  int Key(long long step) const;
  // `from` moved on by `by` (a reply's Index, the button taken); `what` names it in the error.
  int StepAfter(int from, int by, const std::string& what) const;
  const eng::Sprite& SpriteAt(const std::vector<eng::Sprite>& list, int index, const char* listName) const;
  // Runs a step of the level; broken content ends the level instead of freezing the chat.
  template <class Fn>
  void Safely(Fn&& step);
  void Abandon(const std::exception& e);

  // The tip card is sliding out: a second tap then would begin the
  // conversation twice and walk the level from the wrong step.
  bool tipLeaving_ = false;
};
