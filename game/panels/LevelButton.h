#pragma once
#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/ui/widgets.h"

// One tile of the level select: shows a level number and, by its state,
// starts that level (current), offers it as a challenge (passed) or does
// nothing (locked) but tell the panel it was tapped. A passed level also
// names who that chat is with.
class LevelButton : public eng::Component {
 public:
  enum State { Current = 0, Passed = 1, Locked = 2 };

  int index = 0;             // the level number the button shows now; set by UpdateMes only
  eng::Ref<eng::Label> Who;  // who the chat is with; shown on passed levels only
  // A press on the button while it is locked (its button component is off).
  std::function<void()> onLockedTap;

  // data: the level number; index: the state (any value other than 0 or 1 locks).
  void UpdateMes(int data, int index);

  void OnCreate() override;
  void OnFrame(float dt) override;
  eng::Due NextDue(double /*now*/) const override { return eng::Due::Never(); }  // taps only
  static void Describe(eng::TypeBuilder<LevelButton>& t) { t.Field("Who", &LevelButton::Who); }
  // The NPC's name of the content level a player level plays (levels fold onto the content).
  static std::string NpcNameOf(int level);
  // A name as short as the tile's line: without a bracketed tail, at most kNameChars characters.
  static std::string ShortName(const std::string& name);
  static constexpr int kNameChars = 7;

  // For tests and the panel: what the button shows.
  eng::Label* NumberLabel() const { return Text.get(); }
  eng::Button* ButtonComponent() const { return Button.get(); }
  eng::Image* ImageComponent() const { return Image.get(); }

 private:
  void Button_OnClick();

  eng::Ref<eng::Label> Text;     // the first label on the object or below it
  eng::Ref<eng::Image> Image;    // on the object itself
  eng::Ref<eng::Button> Button;  // on the object itself
  bool locked_ = false;
};
