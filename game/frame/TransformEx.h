#pragma once
#include "engine/engine.h"

struct TransformEx {
  // Switches the object's own active flag only when it differs, so that no
  // activation hook runs for an object that is already in that state.
  static void SetActiveEx(eng::Transform& transform, bool active) {
    if (transform.Object().ActiveSelf() != active) transform.Object().SetActive(active);
  }
  static void SetActiveEx(eng::SceneObject* go, bool active) {
    if (go && !go->Destroyed() && go->ActiveSelf() != active) go->SetActive(active);
  }
};
