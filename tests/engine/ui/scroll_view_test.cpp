#include "engine/ui/scroll_view.h"

#include <gtest/gtest.h>

#include "engine/scene/frame_loop.h"
#include "engine/ui/widgets.h"

namespace eng {
namespace {

// A 400 x 300 view at the origin onto ten rows of 100: 700 units to scroll.
// A button covers the view's bottom strip, as reply buttons cover a chat.
class Scrolling : public ::testing::Test {
 protected:
  Scrolling() {
    ui::RegisterWidgets();
    ui::Install(engine);
    World& world = engine.GetWorld();
    SceneObject& viewObject = world.CreateObject("View");
    viewObject.AddComponent<RectSize>().size = {400, 300};
    viewObject.AddComponent<ClipRect>();
    SceneObject& content = world.CreateObject("Content", &viewObject.GetTransform());
    content.GetTransform().SetLocalPosition({0, 150, 0});
    RectSize& contentRect = content.AddComponent<RectSize>();
    contentRect.size = {400, 0};
    contentRect.pivot = {0.5f, 1};
    stack = &content.AddComponent<VerticalStack>();
    for (int i = 0; i < 10; ++i) {
      SceneObject& row = world.CreateObject("Row" + std::to_string(i), &content.GetTransform());
      row.AddComponent<RectSize>().size = {400, 100};
      row.AddComponent<Image>();
    }
    SceneObject& cover = world.CreateObject("Cover");
    cover.GetTransform().SetLocalPosition({0, -125, 0});
    cover.AddComponent<RectSize>().size = {400, 50};
    cover.AddComponent<Image>();
    cover.AddComponent<Button>().AddClickListener([this] { ++coverClicks; });
    view = &viewObject.AddComponent<ScrollView>();
    view->content = content.GetTransform().ref();
    view->OnCreate();
    engine.RunFrame(dt);
  }

  void Queue(InputEvent::Kind kind, Vec2 p) { engine.GetInput().Queue({kind, Key::Other, p, 0}); }
  // A finger (with the mouse button it stands for) pressed at `from`, moved to `to` in steps, lifted.
  void Drag(Vec2 from, Vec2 to, int steps = 5) {
    Queue(InputEvent::Kind::TouchBegan, from);
    Queue(InputEvent::Kind::PointerDown, from);
    engine.RunFrame(dt);
    for (int k = 1; k <= steps; ++k) {
      Vec2 at = from + (to - from) * (static_cast<float>(k) / steps);
      Queue(InputEvent::Kind::TouchMoved, at);
      Queue(InputEvent::Kind::PointerMove, at);
      engine.RunFrame(dt);
    }
    Queue(InputEvent::Kind::TouchEnded, to);
    Queue(InputEvent::Kind::PointerUp, to);
    engine.RunFrame(dt);
  }
  void Wheel(Vec2 at, float notches) {
    Queue(InputEvent::Kind::PointerMove, at);
    InputEvent e{InputEvent::Kind::Wheel};
    e.wheel = notches;
    engine.GetInput().Queue(e);
    engine.RunFrame(dt);
  }
  float ContentY() const { return view->content->LocalPosition().y; }

  const float dt = 1.0f / 60;
  Engine engine;
  ScrollView* view = nullptr;
  VerticalStack* stack = nullptr;
  int coverClicks = 0;
};

TEST_F(Scrolling, TheEndShowsTheLastRowAtTheBottomOfTheView) {
  EXPECT_FLOAT_EQ(view->MaxOffset(), 700);
  EXPECT_FLOAT_EQ(view->Offset(), 0);
  view->ScrollToEnd();
  EXPECT_FLOAT_EQ(view->Offset(), 700);
  EXPECT_FLOAT_EQ(ContentY(), 850);
  ui::Rect last = ui::WorldRect(*engine.GetWorld().FindObject("Row9"));
  EXPECT_FLOAT_EQ(last.y - last.h / 2, -150) << "the last row's bottom on the view's bottom edge";
  stack->paddingBottom = 20;
  view->ScrollToEnd();
  EXPECT_FLOAT_EQ(view->Offset(), 720);
}

TEST_F(Scrolling, ADragMovesTheContentWithTheFingerWithinItsEnds) {
  view->ScrollToEnd();
  Drag({0, 0}, {0, -200});  // down: back towards the first rows
  EXPECT_FLOAT_EQ(view->Offset(), 500);
  EXPECT_FALSE(view->Dragging());
  Drag({0, 50}, {0, -1000});
  EXPECT_FLOAT_EQ(view->Offset(), 0) << "never past the first row";
  EXPECT_FLOAT_EQ(ContentY(), 150);
  Drag({0, -50}, {0, 1000});
  EXPECT_FLOAT_EQ(view->Offset(), 700) << "never past the last row";
}

TEST_F(Scrolling, ThePressMustBeOnTheViewAndNotOnWhatCoversIt) {
  view->ScrollToEnd();
  Drag({0, -125}, {0, 100}, 1);  // on the covering button
  EXPECT_FLOAT_EQ(view->Offset(), 700);
  Drag({0, 200}, {0, -100});  // above the view
  EXPECT_FLOAT_EQ(view->Offset(), 700);
  // A press on the button that is released there still clicks it.
  Drag({0, -125}, {0, -125}, 1);
  EXPECT_EQ(coverClicks, 1);
}

TEST_F(Scrolling, TheWheelOverTheViewScrollsByItsStep) {
  view->ScrollToEnd();
  Wheel({0, 0}, 1);  // away from the user: earlier rows
  EXPECT_FLOAT_EQ(view->Offset(), 700 - view->wheelStep);
  Wheel({0, 0}, -3);
  EXPECT_FLOAT_EQ(view->Offset(), 700);
  Wheel({300, 0}, 2);  // beside the view
  EXPECT_FLOAT_EQ(view->Offset(), 700);
  Wheel({0, -125}, 2);  // over the button on top of it
  EXPECT_FLOAT_EQ(view->Offset(), 700);
}

TEST_F(Scrolling, ContentThatShrinksDoesNotStayScrolledPastItsEnd) {
  view->ScrollToEnd();
  for (int i = 9; i >= 5; --i) engine.GetWorld().Destroy(*engine.GetWorld().FindObject("Row" + std::to_string(i)));
  engine.RunFrame(dt);
  EXPECT_FLOAT_EQ(view->MaxOffset(), 200);
  EXPECT_FLOAT_EQ(view->Offset(), 200);
}

}  // namespace
}  // namespace eng
