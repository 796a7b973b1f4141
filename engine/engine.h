/*
 * Shorthands through which game code reaches the running engine without being handed a reference
 * to it. Each looks up Engine::Current() at the moment of the call and forwards to that engine's
 * world or input. Nothing is cached here, so after a change of engine the same call reaches the
 * new one.
 */
#pragma once
// What game code includes: the scene core and the calls it makes on the
// current engine.
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/base/random.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/sprite.h"
#include "engine/scene/tween.h"
#include "engine/scene/type_registry.h"
#include "engine/scene/world.h"

namespace eng {

inline World& CurrentWorld() { return Engine::Current().GetWorld(); }
inline Input& CurrentInput() { return Engine::Current().GetInput(); }

// The name is taken by value and moved on, so a temporary string is not copied at this step.
inline SceneObject& CreateObject(std::string name, Transform* parent = nullptr) {
  return CurrentWorld().CreateObject(std::move(name), parent);
}
inline void Destroy(SceneObject& object) { CurrentWorld().Destroy(object); }
inline SceneObject& Clone(SceneObject& original, Transform* parent = nullptr) {
  return CurrentWorld().Clone(original, parent);
}
inline void KeepAcrossLoads(SceneObject& object) { CurrentWorld().KeepAcrossLoads(object); }
template <class T>
T* FindFirst() {
  return CurrentWorld().FindFirst<T>();
}
inline void LoadScene(int buildIndex) { CurrentWorld().RequestLoadScene(buildIndex); }
inline void SendMessage(std::string_view objectName, std::string_view message, std::string_view text) {
  CurrentWorld().SendMessage(objectName, message, text);
}
// The routine is moved into the world's call; the caller keeps just the handle.
inline RoutineHandle StartRoutine(Component& owner, Routine routine) {
  return CurrentWorld().StartRoutine(owner, std::move(routine));
}

}  // namespace eng
