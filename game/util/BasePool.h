#pragma once
// Nothing in the shipped scenes or the game code uses this yet; it is ready for what comes later.
// One pool of scene objects made from a template. Idle objects stay active:
// they are parked under the pool's folder object at local positions
// (5000 + 5 n, 5000, 5000), n the number of idle objects before them.
//
// Templates: `path` is a resource path naming a scene-objects file
// (path + ".json", {"objects": [ONE OBJECT]}, written as in scene files).
// The file is read once, on first need; every new pooled object is built from
// it under the folder object (so its creation hooks run like a scene's).
#include <functional>
#include <optional>
#include <stack>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

class BasePool {
 public:
  BasePool(std::string name, int initCount, int maxCount, eng::Transform* poolRoot, std::string path);

  // Runs the spawn callback, then hands out the last idle object, or a new
  // one when there is none (or the last one was destroyed meanwhile).
  eng::SceneObject* Spawn();
  // Runs the recycle callback, then parks `go`, or destroys it when the pool
  // already holds m_maxCount idle objects.
  void Recycle(eng::SceneObject& go);

  eng::Ref<eng::Transform> PoolRoot;      // the manager's root
  eng::Ref<eng::Transform> BasePoolRoot;  // this pool's folder, made with the first object
  std::string m_name;
  int m_initCount = 0;                               // objects made at creation (at most m_maxCount)
  int m_maxCount = 10;                               // the most idle objects kept
  std::string m_path;                                // resource path of the template
  std::function<void()> m_callBack_Spawn;            // optional; at the start of every take
  std::function<void()> m_callBack_Recycle;          // optional; at the start of every give-back
  std::stack<eng::Ref<eng::SceneObject>> m_goStack;  // idle objects, last in first out

 private:
  void Init();
  // Throws when the template is missing or is not one object.
  eng::SceneObject& CreateNewObject();
  void Park(eng::SceneObject& go);

  std::optional<nlohmann::json> m_template;  // the template's "objects" list
};
