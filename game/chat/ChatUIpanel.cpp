/*
 * Plays one level's conversation from the tip card to its ending. OpenPanel resets the state and
 * slides the card in, a tap caught in OnFrame slides it out, and CheckChatBegin then shows an NPC
 * line or an opening choice. Each reply goes through TakeReply into the WaitNpc coroutine, which
 * adds the player's row and the answer's row, then offers new replies or calls CheckLast. Time,
 * Player and Npc carry the position between these steps, so their order matters. Broken content
 * throws ChatContentError, which ends in Abandon.
 */
#include "chat/ChatUIpanel.h"

#include <algorithm>
#include <climits>

#include "chat/ChatController.h"
#include "chat/LevelConfigData.h"
#include "data/PlayerData.h"
#include "frame/GameController.h"
#include "frame/TransformEx.h"
#include "frame/UIManager.h"
#include "platform/BuildSetting.h"
#include "platform/PlatformSetting.h"
#include "platform/SendEventService.h"
#include "util/sound/AudioManager.h"

using EventType = CollectInfoEvent::EventType;

namespace {

// A component the scene must have put beside another one.
template <class T, class C>
eng::Ref<T> Beside(const eng::Ref<C>& owner, const char* what) {
  // A missing component stops creation here with its type and scene path, not later at the first
  // use of the cached reference.
  T* found = owner->template GetComponent<T>();
  if (!found)
    throw std::runtime_error(std::string(what) + " needs a " + eng::Registry::Of<T>().name + " on " +
                             owner->Object().Path());
  return found->template ref<T>();
}

void Show(eng::SceneObject* object, bool shown) { TransformEx::SetActiveEx(object, shown); }
template <class C>
void Show(const eng::Ref<C>& widget, bool shown) {
  // An unset reference is skipped, so callers need no check of their own.
  if (C* c = widget.get()) TransformEx::SetActiveEx(&c->Object(), shown);
}

}  // namespace

void ChatUIpanel::Describe(eng::TypeBuilder<ChatUIpanel>& t) {
  t.Base<BasePanel>()
      .Field("Btn_Select1", &ChatUIpanel::Btn_Select1)
      .Field("Btn_Select2", &ChatUIpanel::Btn_Select2)
      .Field("BtnText1", &ChatUIpanel::BtnText1)
      .Field("BtnText2", &ChatUIpanel::BtnText2)
      .Field("Btn1_1", &ChatUIpanel::Btn1_1)
      .Field("Btn1_2", &ChatUIpanel::Btn1_2)
      .Field("Btn2_1", &ChatUIpanel::Btn2_1)
      .Field("Btn2_2", &ChatUIpanel::Btn2_2)
      .Field("Chat", &ChatUIpanel::Chat)
      .Field("Contect", &ChatUIpanel::Contect)
      .Field("ChatView", &ChatUIpanel::ChatView)
      .Field("Tip", &ChatUIpanel::Tip)
      .Field("TipText", &ChatUIpanel::TipText)
      .Field("TiptoBegin", &ChatUIpanel::TiptoBegin)
      .Field("Level", &ChatUIpanel::Level)
      .Field("NpcName", &ChatUIpanel::NpcName)
      .Field("NpcIcon", &ChatUIpanel::NpcIcon)
      .Field("LoadingText", &ChatUIpanel::LoadingText)
      .Field("btn_MoreGame", &ChatUIpanel::btn_MoreGame);
}

// ---- content access ----

const Sheet1_DefaultConfig& ChatUIpanel::Line(int key) const {
  // The result refers into the controller's map, not to a copy; it stays valid until that entry is
  // erased.
  const auto& table = ChatController::Instance().sheet1_DefaultDict;
  auto it = table.find(key);
  if (it == table.end())
    throw ChatContentError("level " + std::to_string(LevelIndex) + ": chat key " + std::to_string(key) + " is missing");
  return it->second;
}

int ChatUIpanel::Key(long long step) const {
  // Widened before multiplying, so the range check sees the true value and not an overflowed one.
  // Level 3, step 7 gives key 307.
  const long long key = static_cast<long long>(LevelIndex) * 100 + step;
  if (key < INT_MIN || key > INT_MAX)
    throw ChatContentError("level " + std::to_string(LevelIndex) + ": step " + std::to_string(step) +
                           " has no chat key");
  return static_cast<int>(key);
}

int ChatUIpanel::StepAfter(int from, int by, const std::string& what) const {
  const long long step = static_cast<long long>(from) + by;
  if (step < INT_MIN || step > INT_MAX)
    throw ChatContentError("level " + std::to_string(LevelIndex) + ": " + what + " leads past every chat key");
  // Called only for its throw: a step that fits an int can still give a key that does not.
  Key(step);
  return static_cast<int>(step);
}

const eng::Sprite& ChatUIpanel::SpriteAt(const std::vector<eng::Sprite>& list, int index, const char* listName) const {
  if (index < 0 || index >= static_cast<int>(list.size()))
    throw ChatContentError("level " + std::to_string(LevelIndex) + ": " + listName + " index " + std::to_string(index) +
                           " is out of range (" + std::to_string(list.size()) + " sprites)");
  return list[static_cast<std::size_t>(index)];
}

template <class Fn>
void ChatUIpanel::Safely(Fn&& step) {
  // Only content errors are caught; other exceptions go on to the caller. Code that runs later,
  // such as a tween callback or a resumed coroutine, is outside this try and needs its own guard.
  try {
    step();
  } catch (const ChatContentError& e) {
    Abandon(e);
  }
}

void ChatUIpanel::Abandon(const std::exception& e) {
  eng::Log::Error(std::string(e.what()) + "; leaving the level");
  // Closing also removes the bubble rows, so the level list opens with nothing left of the broken
  // conversation.
  if (m_IsShowing) ClosePanel();
  if (UIManager::HasInstance()) {
    if (BasePanel* levels = UIManager::Instance().LevelPanel.get()) levels->OpenPanel();
  }
}

// ---- creation and opening ----

void ChatUIpanel::OnCreate() {
  Btn_Select1->AddClickListener([this] { BtnOnClick_Select1(); });
  Btn_Select2->AddClickListener([this] { BtnOnClick_Select2(); });
  Btn1Image = Beside<eng::Image>(Btn_Select1, "Btn_Select1");
  Btn2Image = Beside<eng::Image>(Btn_Select2, "Btn_Select2");
  LevelGroup = Beside<eng::AlphaGroup>(Level, "Level");
  btn_MoreGame->AddClickListener([this] { BtnOnClick_MoreGame(); });
  // Rows are parented to Contect but scrolled through ChatView, so both must name the same
  // transform or new rows would not be brought into view.
  eng::Transform* scrolled = ChatView ? ChatView->content.get() : nullptr;
  if (!scrolled || scrolled != Contect.get())
    throw std::runtime_error("ChatView on " + Object().Path() + " must be a scroll view of Contect");
}

void ChatUIpanel::OpenPanel() {
  BasePanel::OpenPanel();
  Safely([&] {
    // Comes first because GetMesBegin finds the header by LevelIndex. Time restarts at 0, one step
    // before the first record, and IsBegin holds taps off until the card has arrived.
    UpdateLevelIndex();
    FristInit = true;
    IsEnd = false;
    IsBegin = true;
    tipLeaving_ = false;
    Time = 0;
    Show(Btn_Select1, false);
    Show(Btn_Select2, false);
    LevelGroup->SetAlpha(0);
    // A long conversation leaves the container raised; each level starts with its first rows in view.
    ChatView->ScrollTo(0);
    GetMesBegin();
    Show(TiptoBegin.get(), false);
    TipMove(true);
    ShowTyping(false);
    Show(btn_MoreGame, BuildSetting::Instance().showMoreGame);
    auto& record = PlayerData::Instance().playerData;
    // Sent once per player record: the flag is cleared right after the event.
    if (record._isFirstPlayGameAndLoadChatPanel) {
      SendEventService::Instance().TriggerEvent(EventType::FirstPlayGameAndLoadChatPanel, EventHelperData{});
      record._isFirstPlayGameAndLoadChatPanel = false;
    }
  });
}

void ChatUIpanel::UpdateLevelIndex() {
  int level = PlayerData::Instance().CurLevel();
  int n = static_cast<int>(ChatController::Instance().sheet2_DefaultDict.size());
  // Same as subtracting n while the level is above n, without looping for huge levels.
  if (n > 0 && level > n) level = (level - 1) % n + 1;
  // With 20 headers, level 45 plays content level 5 and level 40 plays 20, not 0. With no headers
  // the level stays as it is and GetMesBegin throws.
  LevelIndex = level;
}

void ChatUIpanel::GetMesBegin() {
  const auto& headers = ChatController::Instance().sheet2_DefaultDict;
  auto it = headers.find(LevelIndex);
  if (it == headers.end()) throw ChatContentError("level " + std::to_string(LevelIndex) + " has no header");
  const LevelConfigData* sprites = LevelConfigData::Instance();
  if (!sprites) throw ChatContentError("level " + std::to_string(LevelIndex) + ": the sprite lists are missing");
  // Kept in members because each later row takes its avatar from them.
  _NpcSprite = SpriteAt(sprites->IconList, it->second.NpcIcon, "IconList");
  _PlayerSprite = SpriteAt(sprites->IconList, it->second.PlayerIcon, "IconList");
  NpcIcon->SetSprite(_NpcSprite);
  NpcName->SetText(it->second.NPCName);
  TipText->SetText(it->second.Tiltle);
  // Shows the player's own level number, not the wrapped LevelIndex: level 45 over 20 headers
  // reads 45 here while content level 5 plays.
  Level->SetText("第" + std::to_string(PlayerData::Instance().CurLevel()) + "关");
}

void ChatUIpanel::TipMove(bool IsBeginNow) {
  if (IsBeginNow) {
    // Taps stay ignored for the whole second of the slide; IsBegin drops only once the card is in
    // place.
    eng::tween::MoveLocalX(Tip->GetTransform(), 0, 1.0f)->SetEase(eng::Ease::Linear).OnComplete([this] {
      Show(TiptoBegin.get(), true);
      IsBegin = false;
      LevelGroup->SetAlpha(1);
    });
  } else {
    tipLeaving_ = true;
    LevelGroup->SetAlpha(0);
    Show(TiptoBegin.get(), false);
    // The conversation begins only after the card has left. The callback runs after the call that
    // started the tween has returned, so it brings its own Safely.
    eng::tween::MoveLocalX(Tip->GetTransform(), -1400, 0.3f)->OnComplete([this] { Safely([&] { CheckChatBegin(); }); });
  }
}

void ChatUIpanel::OnFrame(float) {
  auto& input = eng::CurrentInput();
  bool touchBegan = input.TouchCount() > 0 && input.GetTouch(0).phase == eng::TouchPhase::Began;
  if (!input.MouseButtonDown(0) && !touchBegan) return;
  // Without any touch, the mouse pointer stands in for the first touch.
  eng::Vec2 at = input.TouchCount() > 0 ? input.GetTouch(0).position : input.PointerPosition();
  // A tap counts only over the UI, and only between the card's arrival and its leaving. During the
  // conversation IsBegin is true again, so taps there reach just the buttons.
  if (!eng::ui::IsPointerOverUI(at) || IsBegin || tipLeaving_) return;
  int level = PlayerData::Instance().CurLevel();
  EventHelperData data = EventHelperData::Level(level);
  auto& once = PlayerData::Instance().playerData.LevelStartOnceDict;
  // LevelStartOnce goes out at the first start of a level number, LevelStart at every start. The
  // key is the unwrapped level, so content repeated at a higher number counts anew.
  if (!once.count(level)) {
    SendEventService::Instance().TriggerEvent(EventType::LevelStartOnce, data);
    once[level] = level;
  }
  SendEventService::Instance().TriggerEvent(EventType::LevelStart, data);
  TipMove(false);
}

// ---- the conversation ----

void ChatUIpanel::CheckChatBegin() {
  // IsBegin takes over from tipLeaving_ here, which keeps taps ignored without a gap until the
  // panel is opened again.
  tipLeaving_ = false;
  IsBegin = true;
  // Time is still 0, so this looks at step 1 without moving there; NPCChatInit or TakeReply does
  // the moving.
  const auto& first = Line(Key(Time + 1LL));
  if (!first.IsPlayer) {
    NPCChatInit();
    // Cleared only afterwards, because NPCChatInit picks its branch by this flag.
    FristInit = false;
    return;
  }
  // The level opens with a choice.
  const auto& second = Line(Key(Time + 2LL));
  // The player speaks first here, so the next NPC line is an answer and NPCChatInit must reach it
  // through the reply's Index.
  FristInit = false;
  Btn_Select1->SetInteractable(true);
  Btn_Select2->SetInteractable(true);
  Show(Btn_Select1, true);
  LayOutReplies(first, second.IsPlayer ? &second : nullptr);
}

// Callers show the first button themselves; this shows or hides only the second. ChatType picks
// both the box sprite from RecallList and the marker added to the text.
void ChatUIpanel::LayOutReplies(const Sheet1_DefaultConfig& first, const Sheet1_DefaultConfig* second) {
  const LevelConfigData* sprites = LevelConfigData::Instance();
  if (!sprites) throw ChatContentError("level " + std::to_string(LevelIndex) + ": the sprite lists are missing");
  ShowMarked(*BtnText1, first);
  Btn1Image->SetSprite(SpriteAt(sprites->RecallList, first.ChatType, "RecallList"));
  if (!second) {
    Btn_Select1->GetTransform().SetLocalPosition({0, 15, 0});
    Show(Btn_Select2, false);
    return;
  }
  Btn_Select1->GetTransform().SetLocalPosition({0, 150, 0});
  Show(Btn_Select2, true);
  ShowMarked(*BtnText2, *second);
  Btn2Image->SetSprite(SpriteAt(sprites->RecallList, second->ChatType, "RecallList"));
}

void ChatUIpanel::NPCChatInit() {
  // The opening line is one step on from Time and gets its replies at once. Later lines are
  // reached from the chosen reply, and WaitNpc offers their replies after a pause.
  if (FristInit) {
    Time = StepAfter(Time, 1, "the first line");
    Npc = Line(Key(Time));
    if (Npc.IsPlayer)
      throw ChatContentError("level " + std::to_string(LevelIndex) + ": key " + std::to_string(Key(Time)) +
                             " is not an NPC line");
    // Needs Npc and Time already set, since it reads Npc.Num and the steps after Time.
    PlayerChoose();
    InitChatModule(false);
  } else {
    // Time stands on the chosen reply: from step 2 with Index 3 the answer is step 5, which in
    // level 4 is key 405.
    Time = StepAfter(Time, Player.Index,
                     "reply " + std::to_string(Player.Id) + " with Index " + std::to_string(Player.Index));
    Npc = Line(Key(Time));
    if (Npc.IsPlayer)
      throw ChatContentError("level " + std::to_string(LevelIndex) + ": answer " + std::to_string(Key(Time)) +
                             " is not an NPC line");
    InitChatModule(false);
    // Tested for answers only, so an opening line cannot end the level.
    if (Npc.IsLast == 1 || Npc.IsLast == 2) IsEnd = true;
  }
  AudioManager::Instance().PlaySound(SoundName::notice, true);
}

void ChatUIpanel::PlayerChoose() {
  Btn_Select1->SetInteractable(true);
  Btn_Select2->SetInteractable(true);
  const auto& first = Line(Key(Time + 1LL));
  Show(Btn_Select1, true);
  // Replies sit right after their NPC line. Num 1 means one reply; with any other value the record
  // two steps on must exist, or Line throws.
  LayOutReplies(first, Npc.Num == 1 ? nullptr : &Line(Key(Time + 2LL)));
}

std::string_view ChatUIpanel::Marker(const Sheet1_DefaultConfig& option) {
  if (option.ChatType == 0) return "(撒谎)";
  if (option.ChatType == 1) return "(实话)";
  return "";
}

std::string ChatUIpanel::MarkedText(const Sheet1_DefaultConfig& option) {
  return option.Chat + std::string(Marker(option));
}

void ChatUIpanel::ShowMarked(eng::Label& label, const Sheet1_DefaultConfig& option) {
  // For ChatType 0 the marker is 8 bytes but 4 code points, so keepTail becomes 4; without a
  // marker it is 0.
  std::string_view marker = Marker(option);
  // Code points, not bytes: UTF-8 continuation bytes are 10xxxxxx.
  label.keepTail = static_cast<int>(std::count_if(
      marker.begin(), marker.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  label.SetText(MarkedText(option));
}

void ChatUIpanel::BtnOnClick_Select1() {
  Safely([&] { TakeReply(1, Btn1_1.get(), Btn1_2.get()); });
}

void ChatUIpanel::BtnOnClick_Select2() {
  Safely([&] { TakeReply(2, Btn2_1.get(), Btn2_2.get()); });
}

void ChatUIpanel::TakeReply(int k, eng::ParticleEffect* fatal, eng::ParticleEffect* ordinary) {
  Time = StepAfter(Time, k, "reply button " + std::to_string(k));
  int r = Key(Time);
  const auto& reply = Line(r);
  // Looks ahead to the answer without moving Time, because the effect depends on whether that
  // answer has IsLast 2. A broken Index also throws here, before any effect or row appears.
  const auto& answer = Line(
      Key(StepAfter(Time, reply.Index, "reply " + std::to_string(r) + " with Index " + std::to_string(reply.Index))));
  eng::ParticleEffect* play = answer.IsLast == 2 ? fatal : ordinary;
  eng::ParticleEffect* hide = answer.IsLast == 2 ? ordinary : fatal;
  if (play) {
    Show(&play->Object(), true);
    play->Play();
  }
  if (hide) Show(&hide->Object(), false);
  AudioManager::Instance().PlaySound(SoundName::click0, true);
  // Passes the key of the reply; Time stays on that reply until NPCChatInit adds its Index.
  eng::StartRoutine(*this, WaitNpc(r));
}

eng::Routine ChatUIpanel::WaitNpc(int Data) {
  // After the first wait this resumes outside the button handler's Safely, so it catches content
  // errors itself.
  try {
    // Disabled before the first wait, since a second press during it would move Time again and
    // start another routine.
    Btn_Select1->SetInteractable(false);
    Btn_Select2->SetInteractable(false);
    co_await eng::Wait(0.3);
    // Must come before the row is built, as UpdateChat takes the text from Player, and before
    // NPCChatInit, which reads Player.Index.
    InitPlayerChat(Data);
    InitChatModule(true);
    Show(Btn_Select1, false);
    Show(Btn_Select2, false);
    for (auto* effect : {&Btn1_1, &Btn1_2, &Btn2_1, &Btn2_2}) Show(*effect, false);
    ShowTyping(true);
    co_await eng::Wait(2.0);
    ShowTyping(false);
    // Moves Time to the answer, adds its row and sets IsEnd. Counted from the press, the reply
    // shows after 0.3 s, the answer after 2.3 s and the next buttons after 3.3 s.
    NPCChatInit();
    if (IsEnd) {
      // Leaves the closing line on screen for two seconds before the result panel replaces the
      // chat.
      co_await eng::Wait(2.0);
      if (Npc.IsLast == 2)
        CheckLast(false);
      else if (Npc.IsLast == 1)
        CheckLast(true);
    } else {
      co_await eng::Wait(1.0);
      PlayerChoose();
    }
  } catch (const ChatContentError& e) {
    Abandon(e);
  }
}

void ChatUIpanel::ShowTyping(bool shown) {
  eng::SceneObject* typing = LoadingText.get();
  if (!typing) return;
  Show(typing, shown);
  // An indicator placed outside the rows' container is only switched on or off.
  if (!shown || typing->Parent() != &Contect->Object()) return;
  // Where the answer's row will come: after every row, then in view like a row.
  typing->GetTransform().SetSiblingIndex(static_cast<int>(typing->Parent()->Children().size()));
  ChatView->ScrollToEnd();
}

void ChatUIpanel::InitPlayerChat(int index) { Player = Line(index); }

void ChatUIpanel::CheckLast(bool IsWin) {
  // Built before AddLevel is called, so the event carries the level just played.
  EventHelperData data = EventHelperData::Level(PlayerData::Instance().CurLevel());
  if (IsWin) {
    SendEventService::Instance().TriggerEvent(EventType::LevelSuccess, data);
    ClosePanel();
    UIManager::Instance().WinPanel->OpenPanel();
    GameController::Instance()->AddLevel();
  } else {
    SendEventService::Instance().TriggerEvent(EventType::LevelFail, data);
    ClosePanel();
    UIManager::Instance().FailPanel->OpenPanel();
  }
  // A process killed now (a crash, a phone short of memory) keeps the level.
  PlayerData::Instance().SavePlayerData();
}

void ChatUIpanel::ClosePanel() {
  BasePanel::ClosePanel();
  // Rows go with every close, so the next opening starts with an empty conversation.
  ClearGarbage();
}

void ChatUIpanel::BtnOnClick_MoreGame() { PlatformSetting::Instance().MoreGame(); }

// ---- bubble rows ----

namespace {

// Height of a row's shown half from its top (the row's pivot is its top
// edge): down to the lowest bottom of its avatar and bubble.
float HalfHeight(const eng::SceneObject& half) {
  float height = 0;
  for (const auto& part : half.Children()) {
    // Hidden parts take no room, and a half without visible parts keeps height 0.
    if (part->Destroyed() || !part->ActiveSelf()) continue;
    const eng::RectSize* rect = part->GetComponent<eng::RectSize>();
    if (!rect) continue;
    // Local y grows upwards from the row's top edge, so bottoms are negative. A part at y -40, 60
    // high with pivot 0.5, has its bottom at -70 and needs a height of 70.
    float bottom = part->GetTransform().LocalPosition().y - rect->size.y * rect->pivot.y;
    height = std::max(height, -bottom);
  }
  return height;
}

}  // namespace

void ChatUIpanel::InitChatModule(bool IsPlayer) {
  // Player or Npc must already hold the record to show, as UpdateChat reads it from there.
  eng::SceneObject& row = eng::Clone(Chat->Object());
  row.GetTransform().SetParent(Contect.get());
  // Set after the parent, because position and scale here are relative to the container.
  row.GetTransform().SetLocalPosition({0, 0, 0});
  row.GetTransform().SetLocalScale({1, 1, 1});
  ChatMessage* message = row.GetComponent<ChatMessage>();
  _chatMessages.push_back(message->ref<ChatMessage>());
  UpdateChat(*message, IsPlayer);
  // Every new row brings the view back to the end, even after the player scrolled back.
  ChatView->ScrollToEnd();
}

void ChatUIpanel::UpdateChat(ChatMessage& chat, bool IsPlayer) {
  Show(chat.Player.get(), IsPlayer);
  Show(chat.Npc.get(), !IsPlayer);
  eng::Label& label = IsPlayer ? *chat.TextPlayer : *chat.TextNpc;
  label.SetText(IsPlayer ? Player.Chat : Npc.Chat);
  // The layout has to be rebuilt before MeasuredSize is read, or the bubble would be sized for the
  // label's earlier text.
  label.RebuildLayout();
  eng::RectSize& bg = IsPlayer ? *chat.PlayerChatBg : *chat.NpcChatBg;
  // A 200 by 40 label with padding 15 and 5 gets a 230 by 50 bubble. The text offset below then
  // follows the pivot: (0, 1) gives (15, -5), and (1, 1) gives (-15, -5).
  bg.SetSize(BubbleSize(label.MeasuredSize(), chat.padding));
  // The text keeps the padding from the bubble's corner that both are pinned by.
  label.GetTransform().SetLocalPosition(
      {chat.padding.x * (1 - 2 * bg.pivot.x), chat.padding.y * (1 - 2 * bg.pivot.y), 0});
  (IsPlayer ? *chat.IconPlayer : *chat.IconNpc).SetSprite(IsPlayer ? _PlayerSprite : _NpcSprite);
  // Measured last, since HalfHeight reads the bubble size set above; InitChatModule scrolls to the
  // end only after this.
  if (eng::RectSize* rowRect = chat.GetComponent<eng::RectSize>())
    rowRect->size.y = HalfHeight(IsPlayer ? *chat.Player : *chat.Npc);
}

void ChatUIpanel::ClearGarbage() {
  for (auto& row : _chatMessages) {
    // A row that is already gone yields null and is skipped.
    if (ChatMessage* m = row.get()) eng::Destroy(m->Object());
  }
  _chatMessages.clear();
}
