#pragma once
#include "engine/engine.h"
#include "engine/ui/widgets.h"

// One tile of the level select: shows a level number and, by its state,
// starts that level (current), offers it as a challenge (passed) or does
// nothing (locked).
class LevelButton : public eng::Component {
 public:
  enum State { Current = 0, Passed = 1, Locked = 2 };

  int index = 0;  // the level number the button shows now; set by UpdateMes only

  // data: the level number; index: the state (any value other than 0 or 1 locks).
  void UpdateMes(int data, int index);

  void OnCreate() override;
  static void Describe(eng::TypeBuilder<LevelButton>&) {}

  // For tests and the panel: what the button shows.
  eng::Label* NumberLabel() const { return Text.get(); }
  eng::Button* ButtonComponent() const { return Button.get(); }
  eng::Image* ImageComponent() const { return Image.get(); }

 private:
  void Button_OnClick();

  eng::Ref<eng::Label> Text;     // the first label on the object or below it
  eng::Ref<eng::Image> Image;    // on the object itself
  eng::Ref<eng::Button> Button;  // on the object itself
};
