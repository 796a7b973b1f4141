#include "wiring/scenario/runner.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <iostream>
#include <stdexcept>

#include "engine/ui/scroll_view.h"
#include "engine/ui/widgets.h"
#include "wiring/game_app.h"

namespace scenario {

void Runner::QueuePress(eng::Vec2 world, bool touch) {
  auto& input = app_.Engine().GetInput();
  if (touch) input.Queue({eng::InputEvent::Kind::TouchBegan, eng::Key::Other, world, 0});
  input.Queue({eng::InputEvent::Kind::PointerDown, eng::Key::Other, world, 0});
}

void Runner::QueueRelease(eng::Vec2 world, bool touch) {
  auto& input = app_.Engine().GetInput();
  if (touch) input.Queue({eng::InputEvent::Kind::TouchEnded, eng::Key::Other, world, 0});
  input.Queue({eng::InputEvent::Kind::PointerUp, eng::Key::Other, world, 0});
}

void Runner::Drag(eng::Vec2 from, eng::Vec2 to, float seconds) {
  auto& input = app_.Engine().GetInput();
  // A tap just before lifts first, or its release would end this drag's finger halfway.
  FlushRelease();
  QueuePress(from, true);
  Frame(step_);
  int moves = std::max(1, static_cast<int>(std::lround(seconds / step_)));
  for (int k = 1; k <= moves; ++k) {
    eng::Vec2 at = from + (to - from) * (static_cast<float>(k) / static_cast<float>(moves));
    input.Queue({eng::InputEvent::Kind::TouchMoved, eng::Key::Other, at, 0});
    input.Queue({eng::InputEvent::Kind::PointerMove, eng::Key::Other, at, 0});
    Frame(step_);
  }
  QueueRelease(to, true);
  Frame(step_);
}

// What is drawn at a point as a press arrives: the button it reaches, else the element it hits.
std::string Runner::TapTarget(eng::Vec2 world) {
  if (eng::Button* button = eng::ui::ButtonAt(world))
    return button->Object().Path() + (button->CanClick() ? "" : " (not interactable)");
  eng::SceneObject* hit = eng::ui::HitTest(world);
  if (!hit) return "nothing";
  for (eng::SceneObject* o = hit; o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      if (!c->Destroyed() && dynamic_cast<eng::Button*>(c.get())) return o->Path() + " (switched off)";
    }
  }
  return hit->Path() + " (no button)";
}

// The object's rectangle in tap pixels (edges rounded as a picture's are), or why there is none.
std::string Runner::Where(const std::string& path) {
  eng::SceneObject* shown = eng::ui::FindByPath(path);
  if (!shown) return eng::ui::FindByPath(path, true) ? "hidden" : "missing";
  eng::ui::Rect r = eng::ui::WorldRect(*shown);
  auto x = [](float world) { return std::lround(world + 360.0f); };
  auto y = [](float world) { return std::lround(640.0f - world); };
  long left = x(r.x - r.w / 2), top = y(r.y + r.h / 2);
  return fmt::format("{} {} {} {}", left, top, x(r.x + r.w / 2) - left, y(r.y - r.h / 2) - top);
}

void Runner::Frame(float dt) {
  // The parser keeps times within the clock's reach; a frame of 0 s is one the scenario asked for.
  double now = app_.Engine().Now();
  if (now + dt > kMaxClock)
    throw std::runtime_error(fmt::format("the virtual clock would go past its end ({:g} s)", kMaxClock));
  if (dt > 0 && now + dt <= now)
    throw std::runtime_error(fmt::format("the virtual clock cannot advance by {:g} s", dt));
  FlushRelease();
  app_.RunFrame(dt);
}

void Runner::FlushRelease() {
  if (!releasePending_) return;
  releasePending_ = false;
  QueueRelease(releaseAt_, releaseTouch_);
}

void Runner::Execute(const Command& c) {
  auto& engine = app_.Engine();
  if (c.name == "step") {
    step_ = c.numbers[0];
  } else if (c.name == "wait") {
    double target = engine.Now() + c.numbers[0];
    if (target > kMaxClock)
      throw std::runtime_error(fmt::format("the virtual clock would go past its end ({:g} s)", kMaxClock));
    while (engine.Now() < target - 1e-6 && !engine.QuitRequested()) Frame(step_);
  } else if (c.name == "frame") {
    Frame(c.numbers.empty() ? step_ : c.numbers[0]);
  } else if (c.name == "tap") {
    eng::Vec2 screen = c.numbers.empty() ? eng::Vec2{360, 640} : eng::Vec2{c.numbers[0], c.numbers[1]};
    eng::Vec2 world = eng::Input::ScreenToWorld(screen);
    transcript_.WriteWithNextFrame("input", fmt::format("tap {:g} {:g} {}", screen.x, screen.y, TapTarget(world)));
    FlushRelease();  // an earlier tap's release comes first, in the same frame
    QueuePress(world, true);
    Frame(step_);
    releasePending_ = true;  // released in the next frame that runs
    releaseAt_ = world;
    releaseTouch_ = true;
  } else if (c.name == "drag") {
    Drag(eng::Input::ScreenToWorld({c.numbers[0], c.numbers[1]}),
         eng::Input::ScreenToWorld({c.numbers[2], c.numbers[3]}), c.numbers.size() > 4 ? c.numbers[4] : 0.25f);
  } else if (c.name == "wheel") {
    auto& input = engine.GetInput();
    FlushRelease();
    input.Queue({eng::InputEvent::Kind::PointerMove, eng::Key::Other,
                 eng::Input::ScreenToWorld({c.numbers[0], c.numbers[1]}), 0});
    eng::InputEvent turn{eng::InputEvent::Kind::Wheel};
    turn.wheel = c.numbers[2];
    input.Queue(turn);
    Frame(step_);
  } else if (c.name == "text") {
    eng::SceneObject* found = eng::ui::FindByPath(c.args[0]);
    eng::Label* label = found ? found->GetComponent<eng::Label>() : nullptr;
    if (!label) throw std::runtime_error("no shown label " + c.args[0]);
    transcript_.Write("text", c.args[0] + " " + label->Text());
  } else if (c.name == "where") {
    transcript_.Write("where", c.args[0] + " " + Where(c.args[0]));
  } else if (c.name == "scroll") {
    eng::SceneObject* found = eng::ui::FindByPath(c.args[0]);
    eng::ScrollView* view = found ? found->GetComponent<eng::ScrollView>() : nullptr;
    if (!view) throw std::runtime_error("no shown scroll view " + c.args[0]);
    transcript_.Write("scroll", fmt::format("{} {:.0f} of {:.0f}", c.args[0], view->Offset(), view->MaxOffset()));
  } else if (c.name == "click") {
    const std::string& path = c.args[0];
    auto refusal = eng::ui::WhyClickIgnored(path);
    // The tap's finger lifts in this frame, and one frame holds one press of
    // the primary pointer: the click would be taken for the tap's release.
    std::string why = releasePending_ ? "the tap before it is released in this frame; put a frame between them"
                                      : std::string(eng::ui::ClickRefusalText(refusal));
    if (refusal == eng::ui::ClickRefusal::None && !releasePending_) {
      eng::Vec2 at = eng::ui::ClickPoint(*eng::ui::FindByPath(path));
      transcript_.WriteWithNextFrame("input", "click " + path);
      FlushRelease();
      QueuePress(at, false);
      QueueRelease(at, false);
    } else {
      // The transcript line keeps its fixed form; why it was ignored is for the reader of the run.
      transcript_.WriteWithNextFrame("input", "click " + path + " ignored");
      std::cerr << "liechat: scenario line " << c.line << ": click " << path << " ignored (" << why << ")\n";
    }
    Frame(step_);
  } else if (c.name == "key") {
    // Like a tap's line: what the key reaches, a window's back button or the game.
    eng::Button* closes = eng::ui::BackKeyButton();
    transcript_.WriteWithNextFrame("input", closes ? "key back " + closes->Object().Path() : std::string("key back"));
    FlushRelease();
    engine.GetInput().Queue({eng::InputEvent::Kind::KeyDown, eng::Key::Back, {}, 0});
    Frame(step_);
  } else if (c.name == "host") {
    app_.Control().SendMessage(c.args[0], c.args[1], c.args.size() > 2 ? c.args[2] : "");
  } else if (c.name == "proxy") {
    app_.Control().CallProxy(c.args[0], {c.args[1], c.args[2]});
  } else if (c.name == "hostcfg") {
    app_.Control().Hostcfg(c.rest);
  } else if (c.name == "focus") {
    engine.SetFocus(c.args[0] == "true");
  } else if (c.name == "state") {
    transcript_.WriteState();
  } else if (c.name == "screenshot") {
    if (!screenshot_) throw std::runtime_error("this run cannot draw pictures");
    screenshot_(c.args[0]);
  } else if (c.name == "kill") {
    // As a phone's low-memory killer or a crash ends it: no quit hooks, no
    // save, nothing flushed but what was already written.
    transcript_.Flush();
    std::raise(SIGKILL);
  } else if (c.name == "quit") {
    engine.Quit();
    quit_ = true;
  }
}

bool Runner::Run(const std::vector<Command>& commands) {
  for (const auto& c : commands) {
    try {
      Execute(c);
    } catch (const std::exception& e) {
      eng::Log::Error("scenario line " + std::to_string(c.line) + " (" + c.name + "): " + e.what());
      return false;
    }
    if (quit_ || app_.Engine().QuitRequested()) break;
  }
  transcript_.Flush();
  return true;
}

}  // namespace scenario
