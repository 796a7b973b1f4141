/*
 * Drives the widgets through a whole engine: a test builds a few objects in the world, queues
 * input, runs frames and checks rectangles, looks and click counts. Queued input takes effect when
 * a frame runs, while hit tests, world rectangles and path lookups read the world as it stands at
 * the call. Positions are relative to the parent with y pointing up, and later siblings draw over
 * earlier ones, so the order in which a test creates its objects decides what covers what. The ui
 * functions that search take no engine argument; they work on the one the fixture holds.
 */
#include "engine/ui/widgets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/world.h"

namespace eng {
namespace {

// A new fixture, and with it a new engine and an empty world, is made for each test, so objects
// and input left by one test do not reach the next.
class Ui : public ::testing::Test {
 protected:
  Ui() {
    // This runs once per test within one process, so registering the widgets has to bear being
    // repeated.
    ui::RegisterWidgets();
    ui::Install(engine);
  }

  World& world() { return engine.GetWorld(); }

  // An object with a rectangle; with an Image it takes part in hit tests.
  SceneObject& Box(std::string name, SceneObject* parent, Vec2 pos, Vec2 size, bool image = true) {
    // With no parent the object becomes a root, and its position is then its world position. The
    // rectangle keeps the default pivot, its centre, so a box at {100, 0} of size {200, 200} spans
    // x from 0 to 200.
    SceneObject& o = world().CreateObject(std::move(name), parent ? &parent->GetTransform() : nullptr);
    o.GetTransform().SetLocalPosition({pos.x, pos.y, 0});
    o.AddComponent<RectSize>().size = size;
    if (image) o.AddComponent<Image>();
    return o;
  }

  // A button that counts its clicks.
  Button& CountingButton(SceneObject& o, int& clicks) {
    Button& b = o.AddComponent<Button>();
    // The counter is captured by reference, so it must live as long as the button can be clicked.
    // Tests keep it in the same scope as the clicks.
    b.AddClickListener([&clicks] { ++clicks; });
    return b;
  }

  // Nothing reacts to the event here; it waits in the input until the next RunFrame. Several calls
  // before one RunFrame therefore land in the same frame, which is what tells Click from Tap.
  void Queue(InputEvent::Kind kind, Vec2 p, int finger = 0) { engine.GetInput().Queue({kind, Key::Other, p, finger}); }
  // The scenario runner's `click`: press and release in one frame.
  void Click(Vec2 p) {
    Queue(InputEvent::Kind::PointerDown, p);
    Queue(InputEvent::Kind::PointerUp, p);
    engine.RunFrame(1.0f / 60);
  }
  // Its `tap`: touch 0 and mouse button 0 down in one frame, up in the next.
  void Tap(Vec2 down, Vec2 up) {
    // Both a touch and the mouse button report the same press, as a touch screen that also stands
    // in for the mouse would. A button has to take the pair as one press.
    Queue(InputEvent::Kind::TouchBegan, down);
    Queue(InputEvent::Kind::PointerDown, down);
    engine.RunFrame(1.0f / 60);
    Queue(InputEvent::Kind::TouchEnded, up);
    Queue(InputEvent::Kind::PointerUp, up);
    engine.RunFrame(1.0f / 60);
  }

  Engine engine;
};

// ---- labels ----

TEST_F(Ui, LabelMeasuredSizeGrowsWithTheTextChineseIncluded) {
  SceneObject& o = Box("Label", nullptr, {}, {10, 10}, false);
  Label& label = o.AddComponent<Label>();
  label.fontSize = 30;
  const char* texts[] = {"a", "ab", "ab你", "ab你好", "ab你好，世界"};
  // Starting from 0 makes the first text prove a width above zero; after that each longer text
  // must be strictly wider than the one before, while the height stays that of one line.
  float lastWidth = 0;
  for (const char* t : texts) {
    label.SetText(t);
    Vec2 size = label.MeasuredSize();
    EXPECT_GT(size.x, lastWidth) << t;
    EXPECT_FLOAT_EQ(size.y, FontMetricsAt(30).lineHeight) << t;
    lastWidth = size.x;
  }
  EXPECT_FLOAT_EQ(o.GetComponent<RectSize>()->size.x, 10) << "no fitToText: the rectangle stays";
}

// A label measures again when its fields have changed, not just after SetText: the wrap width is
// set after a first measurement, and the second one must not return the old size.
TEST_F(Ui, LabelWrapsAtItsWrapWidth) {
  Label& label = Box("Label", nullptr, {}, {10, 10}, false).AddComponent<Label>();
  label.fontSize = 32;
  label.SetText("我昨天晚上一直在家，哪儿也没去，真的没有骗你。");
  Vec2 one = label.MeasuredSize();
  label.wrapWidth = 200;  // a field set directly is noticed too
  Vec2 wrapped = label.MeasuredSize();
  EXPECT_LE(wrapped.x, 200 + 1e-3f);
  // At 32 units a character six fit in 200 (192), so the 23 characters need at least four lines.
  // The height must then be that many times the height of the unwrapped line.
  EXPECT_GE(label.Layout().lines.size(), 4u);
  EXPECT_FLOAT_EQ(wrapped.y, static_cast<float>(label.Layout().lines.size()) * one.y);
}

// Code that needs a bubble's size in the same frame has to call RebuildLayout after SetText. Until
// then the rectangle keeps the size fitted to the old text, and anything placed from it would be
// placed wrongly.
TEST_F(Ui, RebuildLayoutWithFitToTextSetsTheRectAtOnce) {
  SceneObject& o = Box("Bubble", nullptr, {}, {1, 1}, false);
  Label& label = o.AddComponent<Label>();
  label.fitToText = true;
  label.wrapWidth = 300;
  label.SetText("短");
  label.RebuildLayout();
  Vec2 small = o.GetComponent<RectSize>()->size;
  EXPECT_FLOAT_EQ(small.x, 32);

  label.SetText("这是一条很长的消息，它会换行，所以气泡会变高。");
  EXPECT_EQ(o.GetComponent<RectSize>()->size, small) << "SetText alone only marks the label dirty";
  label.RebuildLayout();
  Vec2 big = o.GetComponent<RectSize>()->size;
  EXPECT_EQ(big, label.MeasuredSize());
  EXPECT_GT(big.x, small.x);
  EXPECT_LE(big.x, 300 + 1e-3f);
  // Nine characters of 32 fit in 300 (288), so the 23 of this message take three lines, more than
  // twice the height of the single one.
  EXPECT_GT(big.y, 2 * small.y);

  // Without a RebuildLayout, the frame's late stage catches up before the render.
  label.SetText("短");
  engine.RunFrame(1.0f / 60);
  EXPECT_EQ(o.GetComponent<RectSize>()->size, small);
}

// The stack runs down from the content's top edge: the top padding first, then each shown row,
// with the spacing between rows. It sets y and leaves x as it was.
TEST_F(Ui, VerticalStackPlacesRowsByTheirFittedHeights) {
  SceneObject& content = Box("Contect", nullptr, {0, 0}, {600, 1000}, false);
  VerticalStack& stack = content.AddComponent<VerticalStack>();
  stack.spacing = 10;
  stack.paddingTop = 20;
  SceneObject& a = Box("Row1", &content, {50, 0}, {100, 40});
  SceneObject& hidden = Box("Row2", &content, {0, 0}, {100, 999});
  // A hidden row takes neither its height nor a spacing. If it were counted, its 999 units would
  // push Row3 far below the place checked here.
  hidden.SetActive(false);
  SceneObject& b = Box("Row3", &content, {0, 0}, {1, 1}, false);
  Label& label = b.AddComponent<Label>();
  label.fitToText = true;
  label.wrapWidth = 100;
  label.SetText("一二三四五六七八九十");  // 320 wide: four lines at 100
  // One frame has to do both steps in order: fit the label's rectangle to its text, then place the
  // rows. Row3 starts 1 unit high, so a stack that ran before the fit would place it by that
  // height.
  engine.RunFrame(1.0f / 60);

  float lh = FontMetricsAt(32).lineHeight;
  EXPECT_FLOAT_EQ(a.GetTransform().LocalPosition().y, 500 - 20 - 20);
  EXPECT_FLOAT_EQ(a.GetTransform().LocalPosition().x, 50) << "x is left alone";
  EXPECT_FLOAT_EQ(b.GetComponent<RectSize>()->size.y, 4 * lh);
  // From the top edge at 500, go down 20 of padding, 40 of Row1 and one spacing of 10 to reach
  // Row3's top at 430. Its centre lies half of its four lines lower.
  EXPECT_FLOAT_EQ(b.GetTransform().LocalPosition().y, 500 - 20 - 40 - 10 - 2 * lh);
}

// The pivot is a fraction of the rectangle measured from its left and bottom edges, and that point
// sits on the object's position. The parent puts it at (100, 50), so with pivot {0, 1} the left
// edge is at 100 and the bottom at 50 - 40 = 10.
TEST_F(Ui, PivotSetsWhichPointOfTheRectSitsOnThePosition) {
  SceneObject& parent = Box("Parent", nullptr, {100, 50}, {10, 10}, false);
  parent.GetTransform().SetLocalScale({2, 2, 1});
  SceneObject& o = Box("Bubble", &parent, {0, 0}, {40, 20});
  struct Case {
    Vec2 pivot;
    float left, bottom;  // world edges: the rect is 80 x 40 after the scale
  } cases[] = {{{0.5f, 0.5f}, 60, 30}, {{0, 0.5f}, 100, 30}, {{1, 0.5f}, 20, 30}, {{0, 1}, 100, 10}, {{1, 0}, 20, 50}};
  for (const auto& c : cases) {
    o.GetComponent<RectSize>()->pivot = c.pivot;
    ui::Rect r = ui::WorldRect(o);
    EXPECT_FLOAT_EQ(r.x - r.w / 2, c.left) << c.pivot.x << "," << c.pivot.y;
    EXPECT_FLOAT_EQ(r.y - r.h / 2, c.bottom) << c.pivot.x << "," << c.pivot.y;
    // One unit inside the lower left corner hits and one unit to the left of it does not. The
    // parent has no Image, so nothing else can answer there.
    EXPECT_EQ(ui::HitTest({c.left + 1, c.bottom + 1}), &o) << "hit tests follow the pivot";
    EXPECT_EQ(ui::HitTest({c.left - 1, c.bottom + 1}), nullptr);
  }
}

// Rows are lined up by their top edges, not by their positions. Row1 has its pivot in the centre
// and so stands at y -20, Row2 has it on its top edge and stands at -40, yet they meet without a
// gap.
TEST_F(Ui, VerticalStackPutsRowTopsInPlaceWhateverTheirPivots) {
  SceneObject& content = Box("Contect", nullptr, {0, 0}, {600, 100}, false);
  content.GetComponent<RectSize>()->pivot = {0.5f, 1};  // top edge at y 0
  content.AddComponent<VerticalStack>();
  SceneObject& a = Box("Row1", &content, {0, 0}, {100, 40});
  SceneObject& b = Box("Row2", &content, {0, 0}, {100, 60});
  b.GetComponent<RectSize>()->pivot = {0, 1};
  engine.RunFrame(1.0f / 60);
  ui::Rect ra = ui::WorldRect(a), rb = ui::WorldRect(b);
  EXPECT_FLOAT_EQ(ra.y + ra.h / 2, 0);
  EXPECT_FLOAT_EQ(rb.y + rb.h / 2, -40);
}

// The rectangle is centred on (100, 50) and spans x from 0 to 200. A block 64 wide starts at 0, at
// (200 - 64) / 2 = 68 or at 200 - 64 = 136. Its height is centred on y 50 for each alignment.
TEST_F(Ui, TextBlockSitsInTheRectByItsAlignment) {
  SceneObject& o = Box("Label", nullptr, {100, 50}, {200, 100}, false);
  Label& label = o.AddComponent<Label>();
  label.SetText("你好");  // 64 x one line
  float h = label.MeasuredSize().y;
  struct Case {
    TextAlign align;
    float x;
  } cases[] = {{TextAlign::Left, 0}, {TextAlign::Center, 68}, {TextAlign::Right, 136}};
  for (const auto& c : cases) {
    label.align = c.align;
    Vec2 p = ui::TextBlockTopLeft(label);
    EXPECT_FLOAT_EQ(p.x, c.x);
    EXPECT_FLOAT_EQ(p.y, 50 + h / 2);
  }
}

// ---- hit tests ----

TEST_F(Ui, HitTestTakesTheTopmostInDrawOrder) {
  SceneObject& back = Box("Back", nullptr, {0, 0}, {400, 400});
  SceneObject& front = Box("Front", nullptr, {100, 0}, {200, 200});
  SceneObject& child = Box("Child", &back, {-100, 0}, {100, 100});
  SceneObject& noImage = Box("Frame", nullptr, {0, 0}, {720, 1280}, false);
  (void)noImage;
  struct Case {
    Vec2 p;
    SceneObject* expected;
  } cases[] = {
      {{150, 0}, &front},     // later root draws over the earlier one
      {{-100, 0}, &child},    // a child draws over its parent
      {{-180, 150}, &back},   // only the back is there
      {{300, 300}, nullptr},  // a rectangle without an Image takes no hits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::HitTest(c.p), c.expected) << c.p.x << "," << c.p.y;
    EXPECT_EQ(ui::IsPointerOverUI(c.p), c.expected != nullptr);
  }
  // Moving Front to the first place among the roots makes it draw before Back, so the point both
  // of them cover now belongs to Back. No rectangle has changed.
  front.GetTransform().SetSiblingIndex(0);
  EXPECT_EQ(ui::HitTest({150, 0}), &back);
  // Either switch takes an Image out of the hit tests: raycastTarget off, or the component
  // disabled. This holds for that object alone; Child is still hit below although its parent Back
  // is not.
  front.GetComponent<Image>()->raycastTarget = false;
  back.GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(ui::HitTest({150, 0}), nullptr);
  // At half scale Child spans x from -125 to -75, so -130, which was inside it before, now misses
  // and -120 still hits.
  child.GetTransform().SetLocalScale({0.5f, 0.5f, 1});  // the world scale shrinks the rectangle
  EXPECT_EQ(ui::HitTest({-130, 0}), nullptr);
  EXPECT_EQ(ui::HitTest({-120, 0}), &child);
}

TEST_F(Ui, ClipRectHidesChildrenOutsideIt) {
  SceneObject& view = Box("ScrollView", nullptr, {0, 0}, {200, 200}, false);
  view.AddComponent<ClipRect>();
  // The row spans y from 50 to 250 and the view from -100 to 100. The point at 80 lies in both,
  // the one at 150 just in the row, so it is hit only once the clip is disabled.
  SceneObject& row = Box("Row", &view, {0, 150}, {100, 200});  // top half sticks out
  EXPECT_EQ(ui::HitTest({0, 80}), &row);
  EXPECT_EQ(ui::HitTest({0, 150}), nullptr);
  ui::Rect clip;
  ASSERT_TRUE(ui::ClipOf(row, clip));
  EXPECT_FLOAT_EQ(clip.h, 200);
  view.GetComponent<ClipRect>()->SetEnabled(false);
  EXPECT_EQ(ui::HitTest({0, 150}), &row);
  // With no enabled ClipRect above the row, ClipOf returns false; the rectangle passed in is then
  // not to be read as a clip.
  EXPECT_FALSE(ui::ClipOf(row, clip));
}

// An object's alpha is the product of the groups on it and on its ancestors, here 0.5 * 0.5 =
// 0.25. Hit tests ignore alpha and go by blocksRaycasts instead.
TEST_F(Ui, AlphaGroupsMultiplyAndCanLetRaycastsThrough) {
  SceneObject& behind = Box("Behind", nullptr, {0, 0}, {300, 300});
  SceneObject& panel = Box("Panel", nullptr, {0, 0}, {300, 300});
  SceneObject& inner = Box("Inner", &panel, {0, 0}, {100, 100});
  AlphaGroup& outer = panel.AddComponent<AlphaGroup>();
  outer.alpha = 0.5f;
  inner.AddComponent<AlphaGroup>().alpha = 0.5f;
  EXPECT_FLOAT_EQ(ui::EffectiveAlpha(inner), 0.25f);
  EXPECT_FLOAT_EQ(ui::EffectiveAlpha(behind), 1);
  EXPECT_EQ(ui::HitTest({0, 0}), &inner);
  outer.alpha = 0;  // invisible but still blocking
  EXPECT_EQ(ui::HitTest({0, 0}), &inner);
  // Letting raycasts through on the outer group covers the whole subtree, even Inner, whose own
  // group still blocks. The hit falls to the panel drawn behind.
  outer.blocksRaycasts = false;
  EXPECT_EQ(ui::HitTest({0, 0}), &behind);
}

// ---- clicks ----

TEST_F(Ui, PressAndReleaseOnOneButtonClickOnce) {
  int clicks = 0;
  SceneObject& o = Box("Btn", nullptr, {0, 0}, {200, 100});
  CountingButton(o, clicks);
  // The label covers the middle of the button and takes the hit at {0, 0}. The click must then be
  // found by going up to the parent, or a button with a caption would be dead in its centre.
  Box("Label", &o, {0, 0}, {50, 50}, false).AddComponent<Label>().raycastTarget =
      true;  // hits reach the parent's button

  Click({0, 0});
  EXPECT_EQ(clicks, 1);
  Tap({10, 10}, {20, 20});  // touch and mouse together are one press
  EXPECT_EQ(clicks, 2);
  Click({300, 0});  // beside it
  EXPECT_EQ(clicks, 2);

  // Touch only, held across frames; then a touch that begins and ends in one frame.
  Queue(InputEvent::Kind::TouchBegan, {0, 0});
  engine.RunFrame(1.0f / 60);
  engine.RunFrame(1.0f / 60);
  // The touch is still down after two frames, so nothing is clicked yet: the click comes with the
  // release, not with the press or with time.
  EXPECT_EQ(clicks, 2);
  Queue(InputEvent::Kind::TouchEnded, {0, 0});
  engine.RunFrame(1.0f / 60);
  EXPECT_EQ(clicks, 3);
  // A tap quicker than a frame still begins in its frame and ends in the next.
  Queue(InputEvent::Kind::TouchBegan, {0, 0});
  Queue(InputEvent::Kind::TouchEnded, {0, 0});
  engine.RunFrame(1.0f / 60);
  ASSERT_EQ(engine.GetInput().TouchCount(), 1);
  EXPECT_EQ(engine.GetInput().GetTouch(0).phase, TouchPhase::Began);
  // The end of the quick touch was held back for this frame, and the click comes with it. One
  // frame later the touch is gone, and the count must not rise again.
  engine.RunFrame(1.0f / 60);
  EXPECT_EQ(engine.GetInput().GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(clicks, 4);
  engine.RunFrame(1.0f / 60);
  EXPECT_EQ(engine.GetInput().TouchCount(), 0);
  EXPECT_EQ(clicks, 4);
}

// A button looks held from the frame of the press until the release, and
// faded while it cannot be clicked, unless it says its picture shows that.
TEST_F(Ui, AButtonLooksHeldWhilePressedAndFadedWhileOff) {
  // shadeInListener tells three outcomes apart: 0 when the listener never ran, 1 when it saw the
  // button at full shade, 2 when the button still looked held.
  int clicks = 0, shadeInListener = 0;
  SceneObject& o = Box("Btn", nullptr, {0, 0}, {200, 100});
  Button& b = CountingButton(o, clicks);
  b.AddClickListener([&] { shadeInListener = ui::LookOf(o).shade == 1 ? 1 : 2; });
  EXPECT_EQ(ui::LookOf(o).shade, 1.0f);
  Queue(InputEvent::Kind::TouchBegan, {0, 0});
  engine.RunFrame(1.0f / 60);
  EXPECT_EQ(ui::LookOf(o).shade, ui::kHeldShade);
  engine.RunFrame(1.0f / 60);  // still held
  EXPECT_EQ(ui::LookOf(o).shade, ui::kHeldShade);
  Queue(InputEvent::Kind::TouchEnded, {300, 0});  // let go beside it: no click, no longer held
  engine.RunFrame(1.0f / 60);
  EXPECT_EQ(ui::LookOf(o).shade, 1.0f);
  EXPECT_EQ(clicks, 0);
  Tap({0, 0}, {0, 0});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(shadeInListener, 1);  // the listener sees the button let go

  EXPECT_EQ(ui::LookOf(o).alpha, 1.0f);
  b.interactable = false;
  EXPECT_EQ(ui::LookOf(o).alpha, ui::kOffAlpha);
  Tap({0, 0}, {0, 0});  // a press on a button that takes none does not look taken
  b.interactable = true;
  // Disabling the component fades the button just as clearing interactable does. fadeWhenOff then
  // turns the fading off without making the button clickable.
  b.SetEnabled(false);
  EXPECT_EQ(ui::LookOf(o).alpha, ui::kOffAlpha);
  b.fadeWhenOff = false;
  EXPECT_EQ(ui::LookOf(o).alpha, 1.0f);
  EXPECT_EQ(ui::LookOf(o).shade, 1.0f);
}

// A click needs its press and its release on the same button. Both directions are tried, and so is
// a release in the gap between the two.
TEST_F(Ui, PressOnOneButtonAndReleaseOnAnotherIsNoClick) {
  int a = 0, b = 0;
  CountingButton(Box("A", nullptr, {-200, 0}, {100, 100}), a);
  CountingButton(Box("B", nullptr, {200, 0}, {100, 100}), b);
  Tap({-200, 0}, {200, 0});
  Tap({200, 0}, {-200, 0});
  Tap({-200, 0}, {0, 0});
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  // The same button does count a proper tap, so the zeros above come from the mismatched releases
  // and not from buttons that could not be reached.
  Tap({200, 0}, {200, 0});
  EXPECT_EQ(b, 1);
}

TEST_F(Ui, ButtonsThatCannotBeClickedIgnoreClicks) {
  struct Case {
    const char* what;
    void (*spoil)(SceneObject& button);
  } cases[] = {
      {"switched off", [](SceneObject& o) { o.GetComponent<Button>()->SetEnabled(false); }},
      {"not interactable", [](SceneObject& o) { o.GetComponent<Button>()->SetInteractable(false); }},
      {"parent hidden", [](SceneObject& o) { o.Parent()->SetActive(false); }},
      {"raycasts let through", [](SceneObject& o) { o.Parent()->AddComponent<AlphaGroup>().blocksRaycasts = false; }},
  };
  // Every case builds its own panel and button and destroys them at the end, so a button spoiled
  // by one case cannot cover or replace the next one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int clicks = 0;
    SceneObject& panel = Box("Panel", nullptr, {0, 0}, {720, 1280}, false);
    SceneObject& o = Box("Btn", &panel, {0, 0}, {100, 100});
    Button& button = CountingButton(o, clicks);
    // Checked before spoiling, so that the refusal below is known to come from the spoiled state
    // and not from how the button was built.
    EXPECT_TRUE(button.CanClick());
    c.spoil(o);
    EXPECT_FALSE(button.CanClick());
    Click({0, 0});
    button.Click();  // direct calls are refused too
    EXPECT_EQ(clicks, 0);
    world().Destroy(panel);
  }
}

// Whether a button can be clicked counts at the release too: it took the press while interactable,
// and by the release it no longer is.
TEST_F(Ui, AButtonSwitchedOffBetweenPressAndReleaseIsNotClicked) {
  int clicks = 0;
  Button& button = CountingButton(Box("Btn", nullptr, {0, 0}, {100, 100}), clicks);
  Queue(InputEvent::Kind::PointerDown, {0, 0});
  engine.RunFrame(1.0f / 60);
  button.SetInteractable(false);
  Queue(InputEvent::Kind::PointerUp, {0, 0});
  engine.RunFrame(1.0f / 60);
  EXPECT_EQ(clicks, 0);
}

TEST_F(Ui, AThrowingListenerIsLoggedAndTheNextOneStillRuns) {
  // The capture has to exist before the click, since the error is logged while the frame runs.
  LogCapture log;
  int clicks = 0;
  Button& button = Box("Btn", nullptr, {0, 0}, {100, 100}).AddComponent<Button>();
  button.AddClickListener([] { throw std::runtime_error("listener broke"); });
  button.AddClickListener([&] { ++clicks; });
  Click({0, 0});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "listener broke"));
}

// ---- the back key ----

// What the game's own back handling sees: the key in its frame tick.
class BackWatcher : public Component {
 public:
  int seen = 0;
  void OnFrame(float) override {
    if (Engine::Current().GetInput().KeyDown(Key::Back)) ++seen;
  }
};

// Two windows over a game, each closed by its back button: the back key
// closes the upper one, then the lower one, and only then reaches the game.
TEST_F(Ui, TheBackKeyClosesTheTopmostWindowBeforeTheGameSeesIt) {
  BackWatcher& game = world().CreateObject("Game").AddComponent<BackWatcher>();
  std::vector<std::string> closed;
  // Each window is 600 x 800 at the origin, so Upper covers all of Lower with its close button.
  // Hiding the window in its listener is what uncovers the next one for the following key press.
  auto window = [&](const char* name, Vec2 closeAt) -> SceneObject& {
    SceneObject& w = Box(name, nullptr, {0, 0}, {600, 800});
    Button& close = Box("Btn_Close", &w, closeAt, {100, 60}).AddComponent<Button>();
    close.backKey = true;
    close.AddClickListener([&closed, &w] {
      closed.push_back(w.Name());
      w.SetActive(false);
    });
    return w;
  };
  window("Lower", {0, 300});
  window("Upper", {0, -300});
  auto back = [&] {
    // No KeyUp is ever queued, yet each KeyDown has to count as a new press: the third one still
    // reaches the game.
    engine.GetInput().Queue({InputEvent::Kind::KeyDown, Key::Back, {}, 0});
    engine.RunFrame(1.0f / 60);
  };
  back();
  EXPECT_EQ(closed, (std::vector<std::string>{"Upper"}));
  EXPECT_EQ(game.seen, 0) << "the key was taken by the window";
  back();
  EXPECT_EQ(closed, (std::vector<std::string>{"Upper", "Lower"}));
  EXPECT_EQ(game.seen, 0);
  back();
  EXPECT_EQ(closed.size(), 2u);
  EXPECT_EQ(game.seen, 1) << "nothing open: the game has the key";
}

// A back button that a press could not reach now is passed over for one
// drawn below it that a press could, or for the game when there is none.
TEST_F(Ui, TheBackKeyPassesOverABackButtonThatCannotBeClicked) {
  struct Case {
    const char* what;
    void (*spoil)(World& world, SceneObject& button);
  } cases[] = {
      {"not interactable", [](World&, SceneObject& o) { o.GetComponent<Button>()->SetInteractable(false); }},
      {"switched off", [](World&, SceneObject& o) { o.GetComponent<Button>()->SetEnabled(false); }},
      {"its window hidden", [](World&, SceneObject& o) { o.Parent()->SetActive(false); }},
      {"not a back button", [](World&, SceneObject& o) { o.GetComponent<Button>()->backKey = false; }},
      {"covered",
       [](World& world, SceneObject& o) {
         // The mask becomes the last root, drawn over both windows, and at 120 x 80 it hides the
         // whole 100 x 60 button. The button itself can still be clicked; it is just out of reach
         // of a press.
         SceneObject& mask = world.CreateObject("Mask");
         mask.GetTransform().SetLocalPosition(o.GetTransform().Position());
         mask.AddComponent<RectSize>().size = {120, 80};
         mask.AddComponent<Image>();
       }},
  };
  for (const auto& c : cases) {
    // Each obstacle is tried twice. With the lower window shown, its button takes the key and the
    // game sees nothing; with it hidden, no button qualifies and the key goes on to the game.
    for (bool lowerToo : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (lowerToo ? ", another window shown" : ", alone"));
      int lowerClicks = 0, upperClicks = 0;
      BackWatcher& game = world().CreateObject("Game").AddComponent<BackWatcher>();
      // Drawn earlier, but not under the upper window: a press could reach its button.
      SceneObject& lower = Box("Lower", nullptr, {0, 500}, {600, 200});
      CountingButton(Box("Btn_Close", &lower, {0, 0}, {100, 60}), lowerClicks).backKey = true;
      // Lower spans y from 400 to 600 and Upper from -400 to 400, so Lower's button at 500 is free
      // however Upper is drawn.
      lower.SetActive(lowerToo);
      SceneObject& upper = Box("Upper", nullptr, {0, 0}, {600, 800});
      SceneObject& close = Box("Btn_Close", &upper, {0, -300}, {100, 60});
      CountingButton(close, upperClicks).backKey = true;
      c.spoil(world(), close);
      engine.GetInput().Queue({InputEvent::Kind::KeyDown, Key::Back, {}, 0});
      engine.RunFrame(1.0f / 60);
      EXPECT_EQ(upperClicks, 0);
      EXPECT_EQ(lowerClicks, lowerToo ? 1 : 0);
      EXPECT_EQ(game.seen, lowerToo ? 0 : 1);
      for (SceneObject* root : world().Roots()) world().Destroy(*root);
    }
  }
}

// ---- clicking by path ----

TEST_F(Ui, FindByPathMatchesAncestorsInOrderAmongShownObjects) {
  // The same button name stands in three places: under a hidden panel, under a shown panel with
  // two objects in between, and directly under the canvas. They are created in that order, so each
  // lookup shows which rule picked its result.
  SceneObject& canvas = Box("Canvas", nullptr, {}, {720, 1280}, false);
  SceneObject& hiddenPanel = Box("LevelPanel", &canvas, {}, {720, 1280}, false);
  SceneObject& hiddenButton = Box("LevelButton3", &Box("Page", &hiddenPanel, {}, {1, 1}, false), {}, {1, 1});
  hiddenPanel.SetActive(false);
  SceneObject& panel = Box("LevelPanel", &canvas, {}, {720, 1280}, false);
  SceneObject& page = Box("Page1", &Box("Scroll", &panel, {}, {1, 1}, false), {}, {1, 1}, false);
  SceneObject& button = Box("LevelButton3", &page, {}, {1, 1});
  SceneObject& other = Box("LevelButton3", &canvas, {}, {1, 1});

  struct Case {
    const char* pattern;
    SceneObject* expected;
  } cases[] = {
      {"LevelPanel/LevelButton3", &button},  // not adjacent; the hidden panel's button is skipped
      {"Canvas/LevelPanel/LevelButton3", &button},
      {"Scroll/LevelButton3", &button},
      {"LevelButton3", &button},  // first in hierarchy order
      {"Canvas/LevelButton3", &button},
      {"LevelPanel/Canvas/LevelButton3", nullptr},  // ancestors out of order
      {"Page1/Scroll/LevelButton3", nullptr},
      {"LevelPanel", &panel},
      {"Nothing/LevelButton3", nullptr},
      {"LevelButton4", nullptr},
      {"", nullptr},
  };
  // The last name in a pattern must be the object's own, and the names before it must appear among
  // its ancestors in that order, with gaps allowed. That is why "Canvas/LevelButton3" gives the
  // deep button, which comes first, and not the canvas's direct child.
  for (const auto& c : cases) EXPECT_EQ(ui::FindByPath(c.pattern), c.expected) << c.pattern;
  // With hidden objects included the order of search is the same, so the button in the hidden
  // panel now comes first.
  EXPECT_EQ(ui::FindByPath("LevelPanel/LevelButton3", true), &hiddenButton);
  world().Destroy(button);
  EXPECT_EQ(ui::FindByPath("LevelButton3"), &other);
}

// A refusal names what stands in the way: no such object, hidden, unable to take clicks, or
// covered by something else. Hidden and missing are told apart, so the search has to look at
// hidden objects too.
TEST_F(Ui, WhyClickIgnoredNamesTheReason) {
  int clicks = 0;
  SceneObject& panel = Box("WinPanel", nullptr, {0, 0}, {720, 1280}, false);
  CountingButton(Box("Btn_Continue", &panel, {0, -200}, {200, 80}), clicks);
  CountingButton(Box("Btn_Ad", &panel, {0, 0}, {200, 80}), clicks).SetInteractable(false);
  Box("Tip", &panel, {0, 200}, {200, 80});  // no button
  SceneObject& hidden = Box("Btn_Back", &panel, {0, 400}, {200, 80});
  CountingButton(hidden, clicks);
  hidden.SetActive(false);
  SceneObject& covered = Box("Btn", &panel, {200, 0}, {100, 80});
  CountingButton(covered, clicks);
  // The mask spans x from 50 to 350 and y from -150 to 150. That covers all of Btn, while the
  // centres of Btn_Ad at x 0 and Btn_Continue at y -200 stay free.
  Box("Mask", nullptr, {200, 0}, {300, 300});  // a later root over Btn

  struct Case {
    const char* pattern;
    ui::ClickRefusal expected;
  } cases[] = {
      {"WinPanel/Btn_Continue", ui::ClickRefusal::None}, {"WinPanel/Btn_Ad", ui::ClickRefusal::NotClickable},
      {"WinPanel/Tip", ui::ClickRefusal::NotClickable},  {"WinPanel/Btn_Back", ui::ClickRefusal::Hidden},
      {"WinPanel/Btn", ui::ClickRefusal::Covered},       {"FailPanel/Btn", ui::ClickRefusal::NotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::WhyClickIgnored(c.pattern), c.expected) << c.pattern;
  EXPECT_EQ(ui::ClickRefusalText(ui::ClickRefusal::Covered), "covered");

  // Clicking where the runner would press reaches only the clickable one.
  for (const char* path : {"WinPanel/Btn_Continue", "WinPanel/Btn_Ad", "WinPanel/Btn"}) {
    Click(ui::ClickPoint(*ui::FindByPath(path)));
  }
  // One click in all: Btn_Continue took its press, Btn_Ad refused it and the mask kept it from
  // Btn.
  EXPECT_EQ(clicks, 1);
}

// ---- clone, particles ----

TEST_F(Ui, CloneCopiesEveryWidgetField) {
  SceneObject& root = Box("Row", nullptr, {0, 0}, {321, 123});
  root.GetComponent<RectSize>()->pivot = {0, 1};
  Image& image = *root.GetComponent<Image>();
  image.color = {0.1f, 0.2f, 0.3f, 0.4f};
  image.raycastTarget = false;
  image.sprite = Sprite{"Sprites/row.png"};
  image.border = 12;
  Label& label = root.AddComponent<Label>();
  label.SetText("<color=#00FF00>克隆</color>");
  label.fontSize = 21;
  label.color = {1, 0, 0, 1};
  label.wrapWidth = 250;
  label.keepTail = 4;
  label.align = TextAlign::Right;
  label.shadowColor = {0, 0, 0, 0.25f};
  label.shadowOffset = {1, -3};
  label.fitToText = true;
  label.raycastTarget = true;
  Button& button = root.AddComponent<Button>();
  button.interactable = false;
  button.backKey = true;
  button.fadeWhenOff = false;
  AlphaGroup& group = root.AddComponent<AlphaGroup>();
  group.alpha = 0.3f;
  group.blocksRaycasts = false;
  SceneObject& child = Box("Child", &root, {5, 6}, {7, 8}, false);
  child.GetComponent<RectSize>()->pivot = {1, 0};
  ParticleEffect& fx = child.AddComponent<ParticleEffect>();
  fx.duration = 2.5f;
  fx.color = {0, 1, 0, 1};
  VerticalStack& stack = child.AddComponent<VerticalStack>();
  stack.spacing = 3;
  stack.paddingTop = 4;
  stack.paddingBottom = 5;
  // ClipRect has no fields of its own, so switching it off is what gives the copy something to
  // carry over.
  child.AddComponent<ClipRect>().SetEnabled(false);

  // The names scene files use.
  const std::map<std::string, std::vector<std::string>> fieldNames = {
      {"RectSize", {"size", "pivot"}},
      {"Image", {"sprite", "color", "raycastTarget", "border"}},
      {"Label",
       {"text", "fontSize", "color", "wrapWidth", "keepTail", "align", "shadowColor", "shadowOffset", "fitToText",
        "raycastTarget"}},
      {"Button", {"interactable", "backKey", "fadeWhenOff"}},
      {"AlphaGroup", {"alpha", "blocksRaycasts"}},
      {"ParticleEffect", {"duration", "color"}},
      {"VerticalStack", {"spacing", "paddingTop", "paddingBottom"}},
      {"ClipRect", {}},
      {"ScrollView", {"content", "wheelStep"}},
  };
  // The names must match in number and order. A field added to a widget fails here until it is
  // listed, a reminder to give it a value above as well; renaming one would break the scene files
  // that use it.
  for (const auto& [type, names] : fieldNames) {
    const TypeInfo* info = Registry::Find(type);
    ASSERT_NE(info, nullptr) << type;
    std::vector<std::string> got;
    for (const auto& f : info->fields) got.push_back(f.name);
    EXPECT_EQ(got, names) << type;
  }

  SceneObject& copy = world().Clone(root);
  ASSERT_EQ(copy.Children().size(), 1u);
  auto compare = [](SceneObject& from, SceneObject& to) {
    ASSERT_EQ(from.Components().size(), to.Components().size()) << from.Name();
    // Components are paired by their index, so a copy must keep their order. The size check before
    // this keeps the index within both lists, and it ends just this call of the lambda, not the
    // whole test.
    for (std::size_t i = 0; i < from.Components().size(); ++i) {
      const Component& a = *from.Components()[i];
      const Component& b = *to.Components()[i];
      const TypeInfo* info = Registry::Of(a);
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info, Registry::Of(b));
      EXPECT_EQ(a.Enabled(), b.Enabled()) << info->name;
      for (const auto& field : info->fields) {
        // Values are compared in their dumped form, so one loop serves fields of every type
        // without knowing what they are.
        EXPECT_EQ(field.dump(a), field.dump(b)) << info->name << "." << field.name;
        // Every field was set away from its default, so a missed copy shows.
        auto fresh = info->make();
        EXPECT_NE(field.dump(*fresh), field.dump(a)) << info->name << "." << field.name;
      }
    }
  };
  compare(root, copy);
  compare(child, *copy.Children()[0]);
  EXPECT_EQ(copy.GetComponent<Label>()->Text(), "<color=#00FF00>克隆</color>");
  EXPECT_EQ(copy.GetComponent<Label>()->MeasuredSize(), label.MeasuredSize());
}

// Values are given as in a scene file: align is the number of the enumerator, and the color's last
// two hex digits are its alpha, 80 being 128 of 255.
TEST_F(Ui, SceneDataSetsWidgetFieldsByName) {
  auto doc = nlohmann::json::parse(R"([{"name": "Tip", "components": [
      {"type": "RectSize", "size": [300, 40]},
      {"type": "Label", "text": "你好", "fontSize": 24, "align": 2, "fitToText": true, "color": "#FF000080"},
      {"type": "AlphaGroup", "alpha": 0.5, "blocksRaycasts": false}]}])");
  SceneObject& tip = *world().BuildObjects(doc, "test.json").at(0);
  Label& label = *tip.GetComponent<Label>();
  EXPECT_EQ(label.Text(), "你好");
  EXPECT_EQ(label.align, TextAlign::Right);
  EXPECT_FLOAT_EQ(label.color.a, 128.0f / 255);
  EXPECT_FLOAT_EQ(tip.GetComponent<AlphaGroup>()->alpha, 0.5f);
  label.RebuildLayout();
  // The 300 x 40 from the data is just a start: fitToText replaces it at the rebuild with two
  // characters of 24, 48 wide, and one line high.
  EXPECT_EQ(tip.GetComponent<RectSize>()->size, (Vec2{48, FontMetricsAt(24).lineHeight}));
}

// The effect has no timer for the caller to watch; running frames is what ends it. Play notes the
// engine's time, and a frame that finds the duration used up stops the effect.
TEST_F(Ui, ParticleEffectStopsItselfAfterItsDuration) {
  SceneObject& o = world().CreateObject("Fx");
  ParticleEffect& fx = o.AddComponent<ParticleEffect>();
  fx.duration = 0.5f;
  engine.RunFrame(0.1f);
  fx.Play();
  EXPECT_TRUE(fx.IsPlaying());
  EXPECT_DOUBLE_EQ(fx.PlayStartedAt(), engine.Now());
  // Four frames of 0.1 make 0.4 of the 0.5, so it still plays; the fifth reaches the end.
  // Afterwards Play works again, and Stop ends it at once without waiting for a frame.
  for (int i = 0; i < 4; ++i) engine.RunFrame(0.1f);
  EXPECT_TRUE(fx.IsPlaying());
  engine.RunFrame(0.1f);
  EXPECT_FALSE(fx.IsPlaying());
  fx.Play();
  fx.Stop();
  EXPECT_FALSE(fx.IsPlaying());
}

}  // namespace
}  // namespace eng
