/*
 * Turns engine events into timed text lines. The constructor hooks the log, host, audio, file,
 * effect and world observers, and the destructor unhooks them. Events whose text is already known
 * go through Write straight to the stream. Cloned chat rows and reply offers wait in pending_
 * until Flush, which runs before each such line and in the stage hooks, so that labels filled in
 * after the event are read with their final text. Everything ends in WriteLine, which stamps the
 * current engine time.
 */
#include "wiring/scenario/transcript.h"

#include <cstdio>

#include "chat/ChatMessage.h"
#include "chat/ChatUIpanel.h"
#include "data/PlayerData.h"
#include "engine/audio/audio_toolkit.h"
#include "engine/base/atomic_file.h"
#include "engine/ui/widgets.h"
#include "wiring/host_control.h"

namespace scenario {
namespace {

// One event, one line: line breaks inside a text are written as \n.
std::string OneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// Goes by the registered types of the components, not by the object's name; a component without
// type info is passed over.
bool IsPanel(const eng::SceneObject& object) {
  for (const auto& c : object.Components()) {
    const eng::TypeInfo* info = eng::Registry::Of(*c);
    if (info && info->IsA("BasePanel")) return true;
  }
  return false;
}

}  // namespace

Transcript::Transcript(std::ostream& out, eng::Engine& engine, HostControl& host, eng::AudioToolkit& audio,
                       std::filesystem::path dataDir)
    : out_(out), engine_(engine), host_(host), audio_(audio), dataDir_(std::move(dataDir)) {
  logSink_ = eng::Log::AddSink([this](eng::LogLevel level, std::string_view text) {
    Write("log", std::string(eng::LogLevelName(level)) + " " + std::string(text));
  });
  hostObserver_ = host_.AddObserver([this](std::string_view line) { Write("host", line); });
  audioObserver_ = audio_.AddObserver([this](std::string_view kind, std::string_view rest) { Write(kind, rest); });
  eng::SetFileWriteObserver([this](const std::filesystem::path& file, std::size_t bytes) {
    std::error_code ec;
    auto rel = std::filesystem::relative(file, dataDir_, ec);
    // The full path is kept when no relative one can be made or when it would leave dataDir_: with
    // /d as the folder, /d/a/b gives "a/b", but /x/b gives "../x/b" and so stays /x/b.
    std::string name = (ec || rel.empty() || rel.native().starts_with("..")) ? file.string() : rel.string();
    Write("save", name + " " + std::to_string(bytes));
  });
  eng::ParticleEffect::SetPlayObserver([this](eng::ParticleEffect& effect) {
    Write("effect", (effect.Object().ActiveInHierarchy() ? "play " : "play hidden ") + effect.Object().Name());
  });
  engine_.GetWorld().AddObserver(this);
  // Leftovers of the frame before go out first. The queued lines are then moved out and written
  // here, so they carry the new frame's time.
  stageHooks_.push_back(engine_.AddStageHook(eng::Stage::HostMessages, [this](float) {
    Flush();
    auto lines = std::move(nextFrameLines_);
    nextFrameLines_.clear();
    for (const auto& [kind, rest] : lines) WriteLine(kind, rest);
  }));
  for (auto stage : {eng::Stage::Input, eng::Stage::PendingHooks, eng::Stage::Frame, eng::Stage::Routines,
                     eng::Stage::Tweens, eng::Stage::LateFrame, eng::Stage::SceneLoad}) {
    stageHooks_.push_back(engine_.AddStageHook(stage, [this](float) { Flush(); }));
  }
}

// What is still queued is written while the engine can give the time. The hooks must then go,
// since their lambdas hold this object's address.
Transcript::~Transcript() {
  Flush();
  for (const auto& [kind, rest] : nextFrameLines_) WriteLine(kind, rest);
  for (int id : stageHooks_) engine_.RemoveStageHook(id);
  engine_.GetWorld().RemoveObserver(this);
  eng::SetFileWriteObserver({});
  eng::ParticleEffect::SetPlayObserver({});
  audio_.RemoveObserver(audioObserver_);
  host_.RemoveObserver(hostObserver_);
  eng::Log::RemoveSink(logSink_);
}

void Transcript::WriteLine(std::string_view kind, std::string_view rest) {
  char time[32];
  std::snprintf(time, sizeof time, "%.3f", engine_.Now());
  out_ << time << ' ' << kind;
  // An empty rest leaves just time and kind, with no trailing space.
  if (!rest.empty()) out_ << ' ' << OneLine(rest);
  out_ << '\n';
  out_.flush();
}

void Transcript::Write(std::string_view kind, std::string_view rest) {
  Flush();
  WriteLine(kind, rest);
}

void Transcript::WriteWithNextFrame(std::string_view kind, std::string_view rest) {
  nextFrameLines_.emplace_back(std::string(kind), std::string(rest));
}

void Transcript::Flush() {
  // An event raised while a flush runs calls back in here through Write; it returns at once, and
  // its line is written in between.
  if (flushing_) return;
  flushing_ = true;
  // Taken out before the loop, so that entries added meanwhile wait for the next flush and don't
  // disturb the iteration.
  auto pending = std::move(pending_);
  pending_.clear();
  // As the screen shows them: the rows in the chat, then the reply buttons below it.
  const bool offer = offerPending_;
  offerPending_ = false;
  for (auto& entry : pending) {
    if (entry.offer) continue;
    // The row may be gone by now; it then gives no line.
    eng::SceneObject* row = entry.row.get();
    if (!row) continue;
    auto* message = row->GetComponent<ChatMessage>();
    if (!message) continue;
    // The speaker is told by whether the row's Player object is switched on, which also picks the
    // label to read.
    bool player = message->Player && message->Player->ActiveSelf();
    eng::Label* label = player ? message->TextPlayer.get() : message->TextNpc.get();
    WriteLine("chat", std::string(player ? "player " : "npc ") + (label ? label->Text() : ""));
  }
  if (offer) WriteOffer();
  flushing_ = false;
}

void Transcript::WriteOffer() {
  auto* panel = eng::FindFirst<ChatUIpanel>();
  if (!panel) return;
  std::string offer;
  // Visibility is read now, not when the offer was queued: "Yes" and "No" both shown give "Yes |
  // No", the second alone gives "No", and neither gives no line.
  bool first = panel->Btn_Select1 && panel->Btn_Select1->Object().ActiveInHierarchy();
  bool second = panel->Btn_Select2 && panel->Btn_Select2->Object().ActiveInHierarchy();
  if (first && panel->BtnText1) offer = panel->BtnText1->Text();
  if (second && panel->BtnText2) offer += (offer.empty() ? "" : " | ") + panel->BtnText2->Text();
  if (first || second) WriteLine("offer", offer);
}

void Transcript::ActiveChanged(eng::SceneObject& object, bool activeSelf) {
  if (IsPanel(object)) {
    Write("panel", std::string(activeSelf ? "open " : "close ") + object.Name());
    return;
  }
  // Btn_Select1 stands for the whole offer. Switching it on again before the flush adds nothing,
  // as offerPending_ is already set.
  if (activeSelf && object.Name() == "Btn_Select1" && !offerPending_) {
    offerPending_ = true;
    pending_.push_back({{}, true});
  }
}

void Transcript::Cloned(eng::SceneObject&, eng::SceneObject& copy) {
  // The copy's texts may not be set yet, so only a reference is queued.
  if (copy.GetComponent<ChatMessage>()) pending_.push_back({copy.ref(), false});
}

void Transcript::SceneLoadRequested(int buildIndex) { Write("scene", "load " + std::to_string(buildIndex)); }
void Transcript::SceneLoaded(int buildIndex) { Write("scene", "loaded " + std::to_string(buildIndex)); }

std::vector<std::string> ShownPanels(eng::Engine& engine) {
  std::vector<std::string> shown;
  engine.GetWorld().ForEachObject(
      [&](eng::SceneObject& o) {
        if (IsPanel(o)) shown.push_back(o.Name());
      },
      false);
  return shown;
}

void Transcript::WriteState() {
  // Waiting chat rows belong before the state, and WriteLine doesn't flush by itself.
  Flush();
  WriteLine("state", PlayerData::ToJson(PlayerData::Instance().playerData));
  std::string panels;
  for (const auto& name : ShownPanels(engine_)) panels += (panels.empty() ? "" : " ") + name;
  WriteLine("panels", panels);
}

}  // namespace scenario
