/*
 * Checks how SDL events become engine input and app notifications. Small builders make SDL events,
 * which the fixture hands to an EventTranslator together with an engine and a fixed window size.
 * Pointer, touch, wheel and key results are read after a frame has run, while focus and quit are
 * checked straight after sending. The last test goes through a real Window and SDL's own queue
 * instead. Expected positions are world units with the origin at the window's centre and y
 * pointing up.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/frame_loop.h"
#include "engine/ui/widgets.h"
#include "frontend/window.h"
#include "tests/support/sdl_env.h"

namespace front {
namespace {

// Hears the app notifications.
class AppProbe : public eng::Component {
 public:
  void OnAppFocus(bool focused) override { heard.push_back(focused ? "focus" : "blur"); }
  void OnAppQuit() override { heard.push_back("quit"); }
  std::vector<std::string> heard;
};

SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse events
// above, which are in window points.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Key(SDL_Scancode code, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat;
  return e;
}

SDL_Event WindowEvent(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

class Events : public ::testing::Test {
 protected:
  Events() {
    eng::ui::RegisterWidgets();
    eng::ui::Install(engine);
    probe = &engine.GetWorld().CreateObject("Probe").AddComponent<AppProbe>();
  }
  // The default window: 450 x 800 points.
  bool Send(const SDL_Event& e) { return events.Handle(e, engine, 450, 800); }
  // Events have to be sent before this call to show up in its result. The reference is to the
  // engine's own input, so a caller that keeps it sees the state of later frames too.
  const eng::Input& Frame() {
    engine.RunFrame(1.0f / 60);
    return engine.GetInput();
  }

  eng::Engine engine;
  EventTranslator events;
  AppProbe* probe = nullptr;
};

TEST_F(Events, LeftMouseButtonIsThePointerAtItsWorldPosition) {
  // 450 x 800 points show 720 x 1280 units, 1.6 units a point. So (225, 400) is the origin, and
  // (0, 0) below is the top-left corner, (-360, 640).
  EXPECT_TRUE(Send(MouseButton(SDL_MOUSEBUTTONDOWN, 225, 400)));
  const eng::Input& in = Frame();
  EXPECT_TRUE(in.MouseButtonDown(0));
  EXPECT_EQ(in.PointerPosition(), (eng::Vec2{0, 0}));
  Send(MouseButton(SDL_MOUSEBUTTONUP, 0, 0));
  EXPECT_TRUE(Frame().MouseButtonUp(0));
  EXPECT_EQ(engine.GetInput().PointerPosition(), (eng::Vec2{-360, 640}));
}

TEST_F(Events, OtherButtonsAndMouseEventsMadeUpFromTouchesAreDropped) {
  EXPECT_FALSE(Send(MouseButton(SDL_MOUSEBUTTONDOWN, 225, 400, SDL_BUTTON_RIGHT)));
  // SDL marks a mouse event made from a touch with this id, and a touch made from the mouse with
  // SDL_MOUSE_TOUCHID. Taking both the original and its copy would count one press twice.
  EXPECT_FALSE(Send(MouseButton(SDL_MOUSEBUTTONDOWN, 225, 400, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
  EXPECT_FALSE(Send(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)));
  const eng::Input& in = Frame();
  EXPECT_FALSE(in.MouseButtonDown(0));
  EXPECT_EQ(in.TouchCount(), 0);
}

TEST_F(Events, FingersAreTouchesNumberedFromZeroAtTheirWorldPositions) {
  Send(Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f));  // SDL's own finger ids are arbitrary
  Send(Finger(SDL_FINGERDOWN, 42, 1.0f, 1.0f));
  const eng::Input& in = Frame();
  ASSERT_EQ(in.TouchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).fingerId, 0);
  EXPECT_EQ(in.GetTouch(0).phase, eng::TouchPhase::Began);
  // A quarter of the way down: 640 - 0.25 * 1280 = 320.
  EXPECT_EQ(in.GetTouch(0).position, (eng::Vec2{0, 320}));
  EXPECT_EQ(in.GetTouch(1).fingerId, 1);
  EXPECT_EQ(in.GetTouch(1).position, (eng::Vec2{360, -640}));

  // The first finger lifts; a new one takes the free id 0, the second keeps 1.
  Send(Finger(SDL_FINGERUP, 9001, 0.5f, 0.25f));
  // The lift gets a frame of its own, so the two touches counted further down are the new finger
  // and the one still held.
  Frame();
  Send(Finger(SDL_FINGERDOWN, 7, 0.0f, 0.0f));
  Send(Finger(SDL_FINGERMOTION, 42, 0.5f, 0.5f));
  Frame();
  ASSERT_EQ(in.TouchCount(), 2);
  // Looks touches up by id, so the test doesn't depend on their order in the list.
  for (const auto& t : in.Touches()) {
    if (t.fingerId == 0) {
      EXPECT_EQ(t.phase, eng::TouchPhase::Began);
      EXPECT_EQ(t.position, (eng::Vec2{-360, 640}));
    } else {
      EXPECT_EQ(t.fingerId, 1);
      EXPECT_EQ(t.phase, eng::TouchPhase::Moved);
      EXPECT_EQ(t.position, (eng::Vec2{0, 0}));
    }
  }
  // A finger we never saw go down is not invented.
  EXPECT_FALSE(Send(Finger(SDL_FINGERUP, 555, 0.5f, 0.5f)));
}

TEST_F(Events, WheelNotchesAddUpPerFrameAwayFromTheUserPositive) {
  auto wheel = [](int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = direction;
    e.wheel.which = which;
    return e;
  };
  EXPECT_TRUE(Send(wheel(1)));
  EXPECT_TRUE(Send(wheel(2)));
  EXPECT_FLOAT_EQ(Frame().WheelDelta(), 3);
  EXPECT_FLOAT_EQ(Frame().WheelDelta(), 0) << "a frame without turns";
  // The same y of 1 now has to count as -1.
  EXPECT_TRUE(Send(wheel(1, SDL_MOUSEWHEEL_FLIPPED)));  // reported flipped: a turn towards the user
  EXPECT_FLOAT_EQ(Frame().WheelDelta(), -1);
  EXPECT_FALSE(Send(wheel(0)));  // sideways only
  EXPECT_FALSE(Send(wheel(1, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID)));
  EXPECT_FLOAT_EQ(Frame().WheelDelta(), 0);
}

TEST_F(Events, EscapeAndTheAndroidBackKeyAreBack) {
  struct Case {
    SDL_Event event;
    bool back;
  } cases[] = {
      {Key(SDL_SCANCODE_ESCAPE), true},     {Key(SDL_SCANCODE_AC_BACK), true},
      {Key(SDL_SCANCODE_ESCAPE, 1), false},  // held down: not a new press
      {Key(SDL_SCANCODE_A), false},         {Key(SDL_SCANCODE_BACKSPACE), false},
  };
  // Each case runs its own frame, so the false cases also show that an earlier Back press does not
  // linger.
  for (const auto& c : cases) {
    EXPECT_EQ(Send(c.event), c.back) << SDL_GetScancodeName(c.event.key.keysym.scancode);
    EXPECT_EQ(Frame().KeyDown(eng::Key::Back), c.back) << SDL_GetScancodeName(c.event.key.keysym.scancode);
  }
}

TEST_F(Events, FocusChangesReachTheGameAtOnceAndOnlyWhenTheyChange) {
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  // Four events, three notifications: the repeated loss is swallowed, but the first gain is
  // reported. No frame runs in between.
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"focus", "blur", "focus"}));
}

TEST_F(Events, ClosingTheWindowQuitsWithTheQuitHooks) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  EXPECT_TRUE(Send(e));
  EXPECT_TRUE(engine.QuitRequested());
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"quit"}));
}

// A press and release in window points reaches the button drawn there, and
// only that one.
TEST_F(Events, AClickInTheWindowReachesTheButtonUnderIt) {
  int clicks = 0;
  eng::SceneObject& b = engine.GetWorld().CreateObject("Btn");
  // The rectangle is centred here, so it covers x from -100 to 100 and y from -350 to -250.
  b.GetTransform().SetLocalPosition({0, -300, 0});
  b.AddComponent<eng::RectSize>().size = {200, 100};
  b.AddComponent<eng::Image>();
  b.AddComponent<eng::Button>().AddClickListener([&] { ++clicks; });
  struct Case {
    int x, y, clicks;
  } cases[] = {
      {225, 587, 1},  // the button's centre: 400 + 300 * 0.625
      {225, 400, 0},  // the screen's centre, above it
      {160, 587, 0},  // 104 units left of the centre: just outside its left edge
      {165, 587, 1},  // 96 units left: just inside
  };
  for (const auto& c : cases) {
    // The listener holds this counter by reference, so resetting it makes each case count its own
    // clicks only.
    clicks = 0;
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, c.x, c.y));
    // Press and release both arrive before the frame runs, and must still make one click.
    Send(MouseButton(SDL_MOUSEBUTTONUP, c.x, c.y));
    Frame();
    EXPECT_EQ(clicks, c.clicks) << c.x << "," << c.y;
  }
}

// The real window on SDL's dummy video driver: whatever size the desktop
// gives it, its centre is the world's origin.
TEST(WindowEvents, PumpedEventsArriveInWorldUnits) {
  fronttest::UseHeadlessSdl();
  eng::Engine engine;
  Window window({});
  eng::Vec2 size = window.Size();
  ASSERT_GT(size.x, 0);
  // The cast drops the half point of an odd size, hence the tolerance of 2 units in the position
  // checks.
  SDL_Event down = MouseButton(SDL_MOUSEBUTTONDOWN, static_cast<int>(size.x / 2), static_cast<int>(size.y / 2));
  // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a negative
  // number on error.
  ASSERT_EQ(SDL_PushEvent(&down), 1);
  // Must come before the frame, which is what makes the queued press visible as input.
  window.PumpEvents(engine);
  engine.RunFrame(1.0f / 60);
  EXPECT_TRUE(engine.GetInput().MouseButtonDown(0));
  EXPECT_NEAR(engine.GetInput().PointerPosition().x, 0, 2);
  EXPECT_NEAR(engine.GetInput().PointerPosition().y, 0, 2);
}

}  // namespace
}  // namespace front
