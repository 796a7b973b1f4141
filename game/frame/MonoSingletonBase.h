#pragma once
// Base of components that must be unique: found in the loaded scenes, or made
// on a new object "(Singleton)<Type>" on first use. A destroyed instance counts
// as none, so the next access finds or makes another (without calling Init).
#include <string>

#include "engine/engine.h"

template <class T>
class MonoSingletonBase : public eng::Component {
 public:
  static T& Instance() {
    if (T* held = instance.get()) return *held;
    if (T* found = eng::FindFirst<T>()) {
      instance = found->template ref<T>();
      return *found;
    }
    eng::SceneObject& object = eng::CreateObject("(Singleton)" + eng::Registry::Of<T>().name);
    T& made = object.AddComponent<T>();
    instance = made.template ref<T>();
    return made;
  }
  // One-time set-up; the owner calls it, never the base.
  virtual void Init() {}

 protected:
  MonoSingletonBase() = default;
  static inline eng::Ref<T> instance;
};
