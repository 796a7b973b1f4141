#include "wiring/web_page.h"

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "data/PlayerData.h"
#include "engine/audio/sdl/sdl_audio.h"
#include "engine/base/atomic_file.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/java/web/web_backend.h"
#include "engine/ui/widgets.h"
#include "frontend/renderer.h"
#include "frontend/view.h"
#include "frontend/window.h"
#include "host/desktop_host.h"
#include "wiring/scenario/transcript.h"

namespace {

// A frame never covers more game time than this: a tab in the background
// gets no frames, and coming back must not leap.
constexpr float kMaxFrameSeconds = 0.1f;

// clang-format off
EM_JS(void, liechat_page_first_frame, (), { if (Module["liechatFirstFrame"]) Module["liechatFirstFrame"](); });
EM_JS(void, liechat_page_saved, (), { if (Module["liechatSaved"]) Module["liechatSaved"](); });
EM_JS(void, liechat_page_ended, (), { if (Module["liechatEnded"]) Module["liechatEnded"](); });
// clang-format on

class PageRun {
 public:
  explicit PageRun(const AppOptions& options)
      : app_(options, [this](eng::AudioItems items) { return Audio(std::move(items)); }),
        window_(front::Window::Options{.bottomBand = app_.Engine().GetWorld().BottomBand()}),
        web_(java::PagePort(), &app_.Control().Backend()),
        renderer_(window_.Renderer()) {
    previousHost_ = java::SetBackend(&web_);
    eng::SetFileWriteObserver([this](const std::filesystem::path&, std::size_t) { saved_ = true; });
    eng::Engine& engine = app_.Engine();
    // A frame that looks as the last one did is not drawn: the canvas keeps it.
    engine.AddStageHook(eng::Stage::Render, [this, &engine](float) {
      if (!renderer_.DrawIfChanged(engine.GetWorld(), engine.Now(), window_.TakeExposed())) return;
      window_.Present();
      lastDrawn_ = engine.FrameCount();
    });
    eng::Log::Info("liechat: seed " + std::to_string(app_.Seed()));
    app_.Start();
    last_ = emscripten_get_now();
  }
  ~PageRun() {
    eng::SetFileWriteObserver({});
    java::SetBackend(previousHost_);
  }
  PageRun(const PageRun&) = delete;
  PageRun& operator=(const PageRun&) = delete;

  // One frame, as the browser asks for it; false once the game has ended.
  bool Frame() {
    eng::Engine& engine = app_.Engine();
    window_.PumpEvents(engine);
    if (engine.QuitRequested()) return false;
    double now = emscripten_get_now();
    waited_ += std::max(0.0, (now - last_) / 1000.0);
    last_ = now;
    // Nothing due by now: a frame would show the same, so the time is left to
    // the frame that has something to do. Up to a due time nothing changes,
    // so that frame may cover all of it.
    eng::Due due = engine.NextDue();
    if (!due.By(engine.Now() + waited_)) return true;
    double span = due.IsNow() ? kMaxFrameSeconds : std::max<double>(kMaxFrameSeconds, due.Time() - engine.Now());
    auto dt = static_cast<float>(std::min(waited_, span));
    waited_ = 0;
    app_.RunFrame(dt);
    if (engine.FrameCount() == 1) {
      eng::Log::Info("window: first frame shown");
      liechat_page_first_frame();
    }
    if (soundAsked_ && sdlAudio_) {
      try {
        std::exchange(sdlAudio_, nullptr)->OpenDevice();
        audio_ = "open";
        eng::Log::Info("audio: device open");
      } catch (const std::exception& e) {
        audio_ = "failed";
        eng::Log::Info(std::string("audio: ") + e.what() + "; playing without sound");
      }
    }
    if (std::exchange(saved_, false)) liechat_page_saved();
    return !engine.QuitRequested();
  }

  void AskSound() { soundAsked_ = true; }
  void Back() { app_.Engine().GetInput().Queue({eng::InputEvent::Kind::KeyDown, eng::Key::Back, {}, 0}); }
  void StorageFailed() {
    app_.Engine().MainLoop().Post([] { eng::files::ReportSaveFailure("IndexedDB"); });
  }

  // The record and the shown panels, as a scenario's `state` gives them.
  std::string State() {
    nlohmann::json state;
    state["record"] = nlohmann::json::parse(PlayerData::ToJson(PlayerData::Instance().playerData));
    state["panels"] = scenario::ShownPanels(app_.Engine());
    state["frames"] = app_.Engine().FrameCount();
    state["sinceDrawn"] = app_.Engine().FrameCount() - lastDrawn_;
    state["audio"] = audio_;
    return state.dump();
  }

  // Where a player would press the button PATH, as shares of the canvas
  // (0..1 from its top left), whether a press there would reach it, and
  // what it says.
  std::string Where(const std::string& path) {
    nlohmann::json where;
    eng::SceneObject* found = eng::ui::FindByPath(path);
    where["found"] = found != nullptr;
    if (found) {
      eng::Vec2 size = window_.Size();
      front::View view = front::Letterbox(size.x, size.y, app_.Engine().GetWorld().BottomBand());
      eng::Vec2 pixel = view.WorldToPixel(eng::ui::ClickPoint(*found));
      where["x"] = pixel.x / size.x;
      where["y"] = pixel.y / size.y;
      where["clickable"] = eng::ui::WhyClickIgnored(*found) == eng::ui::ClickRefusal::None;
      if (auto* label = found->GetComponentInChildren<eng::Label>()) where["text"] = label->Text();
    }
    return where.dump();
  }

 private:
  AudioBackend Audio(eng::AudioItems items) {
    try {
      auto sdl = std::make_unique<eng::SdlAudio>(items, eng::SdlAudio::Deferred{});
      eng::SdlAudio* raw = sdl.get();
      sdlAudio_ = raw;
      audio_ = "waiting";
      return {std::move(sdl), [raw](float dt) { raw->Advance(dt); }, [raw](double now) { return raw->NextDue(now); }};
    } catch (const std::exception& e) {
      eng::Log::Info(std::string("audio: ") + e.what() + "; playing without sound");
      return SilentAudioBackend(std::move(items));
    }
  }

  eng::SdlAudio* sdlAudio_ = nullptr;  // until its device is opened, at the first tap
  // The sound device: "waiting" for the first tap, then "open" or "failed";
  // "none" when there was never one to wait for.
  const char* audio_ = "none";
  GameApp app_;
  front::Window window_;
  java::WebBackend web_;
  front::SceneRenderer renderer_;
  java::Backend* previousHost_ = nullptr;
  double last_ = 0;    // emscripten_get_now() at the browser's last frame, ms
  double waited_ = 0;  // seconds since the game's last frame
  bool soundAsked_ = false;
  bool saved_ = false;           // a store file was written since the last frame
  std::uint64_t lastDrawn_ = 0;  // the last frame that was drawn
};

std::unique_ptr<PageRun> g_run;
std::string g_reply;  // what the last query gave the page; valid until the next

void PageFrame() {
  bool going = false;
  try {
    going = g_run->Frame();
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("liechat: ") + e.what());
  }
  if (going) return;
  emscripten_cancel_main_loop();
  g_run.reset();  // the quit hooks have saved; the page syncs what they wrote
  liechat_page_ended();
}

template <class F>
const char* Query(F&& f) {
  try {
    g_reply = g_run ? f(*g_run) : std::string("null");
  } catch (const std::exception& e) {
    g_reply = nlohmann::json({{"error", e.what()}}).dump();
  }
  return g_reply.c_str();
}

}  // namespace

void RunPage(AppOptions options) {
  options.host = "desktop";
  try {
    g_run = std::make_unique<PageRun>(options);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("liechat: ") + e.what());
    liechat_page_ended();
    return;
  }
  emscripten_set_main_loop(PageFrame, 0, 0);
}

// The page's calls (web/page.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void liechat_web_back() {
  if (g_run) g_run->Back();
}

EMSCRIPTEN_KEEPALIVE void liechat_web_sound() {
  if (g_run) g_run->AskSound();
}

EMSCRIPTEN_KEEPALIVE void liechat_web_storage_failed() {
  if (g_run) g_run->StorageFailed();
}

EMSCRIPTEN_KEEPALIVE const char* liechat_web_state() {
  return Query([](PageRun& run) { return run.State(); });
}

EMSCRIPTEN_KEEPALIVE const char* liechat_web_where(const char* path) {
  return Query([path](PageRun& run) { return run.Where(path); });
}

}  // extern "C"
