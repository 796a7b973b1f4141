#pragma once
// The World owns the loaded scenes, their objects and the hook rules:
//
// - Loading a scene builds all its objects first; then the creation hook
//   (OnCreate) runs for every component of every active object, in hierarchy
//   order; only then is anything queued for its first-activation hook.
// - An object activated later gets OnCreate inside the activation call, and
//   OnFirstActive in the next pending-hooks stage, before its first OnFrame.
// - OnFirstActive runs once, only while the component is active and enabled.
// - Deactivating an object stops the routines of its components; destroying it
//   also runs OnDestroyed (for created components) and kills its tweens.
// - Every hook, callback and message handler runs inside Guard(): an exception
//   is logged at error level and the loop goes on with the next event.
//
// The frame loop (frame_loop.h) decides when each stage runs.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/routine.h"
#include "engine/scene/scene_object.h"

namespace eng {

struct RoutineState {
  Routine::Handle handle;
  std::weak_ptr<Component> owner;
  bool running = false;  // inside resume()
  bool stopped = false;
  bool done = false;
  // Ends the routine now, or, when it is inside resume(), as soon as it suspends.
  void Stop();
};

// Watches what happens to objects; the transcript and tools attach here.
class WorldObserver {
 public:
  virtual ~WorldObserver() = default;
  virtual void ActiveChanged(SceneObject& /*object*/, bool /*activeSelf*/) {}
  virtual void Cloned(SceneObject& /*original*/, SceneObject& /*copy*/) {}
  virtual void Destroying(SceneObject& /*object*/) {}
  virtual void SceneLoadRequested(int /*buildIndex*/) {}
  virtual void SceneLoaded(int /*buildIndex*/) {}
};

class World {
 public:
  static constexpr int kKeptScene = 0;  // scene handle of objects kept across loads

  World();
  ~World();  // NOLINT(bugprone-exception-escape): see world.cpp
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- scenes ----
  // Reads the scene of a build index (the default source loads
  // "scenes/build.json" and the scene file it names from the content roots).
  using SceneSource = std::function<nlohmann::json(int buildIndex, std::string& fileName)>;
  void SetSceneSource(SceneSource source) { sceneSource_ = std::move(source); }
  static nlohmann::json DefaultSceneSource(int buildIndex, std::string& fileName);

  // Replaces every loaded scene (kept objects stay) right now.
  void LoadSceneNow(int buildIndex);
  // Replaces them at the end of the current frame (the deferred-load stage).
  void RequestLoadScene(int buildIndex);
  bool HasPendingLoad() const { return pendingLoad_.has_value(); }
  void CompletePendingLoad();
  int AddSceneLoadedListener(std::function<void(int buildIndex)> listener);
  void RemoveSceneLoadedListener(int id);
  // The build index of the loaded scene (-1 before any load).
  int LoadedBuildIndex() const { return loadedBuildIndex_; }
  int ActiveScene() const { return activeScene_; }
  // Root objects of the loaded scene and then of the kept scene, in order.
  std::vector<SceneObject*> Roots() const;
  std::vector<std::shared_ptr<SceneObject>>& RootsOf(int scene);

  // Builds objects from scene data under `parent` (or as roots of the active
  // scene) and runs their creation hooks. Throws naming the file on bad data.
  // Not used under a parent by a shipped scene yet; kept for the object pools.
  std::vector<SceneObject*> BuildObjects(const nlohmann::json& objects, const std::string& fileName,
                                         Transform* parent = nullptr);

  // ---- the screen ----
  // World units below the 720 x 1280 reference screen that are drawn and take
  // input too: a band a host keeps for itself (its ads), under the game's
  // screen and never over it. 0: none. Tap pixels run on into it (y > 1280).
  float BottomBand() const { return bottomBand_; }
  void SetBottomBand(float units) { bottomBand_ = units > 0 ? units : 0; }

  // ---- objects ----
  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
  void Destroy(SceneObject& object);
  // Copies the subtree; references inside it point at the copies, the rest
  // keep their targets. Without a parent the copy is a root at the original's
  // world position; with one it keeps the original's local values.
  SceneObject& Clone(SceneObject& original, Transform* parent = nullptr);
  void KeepAcrossLoads(SceneObject& object);
  // First object with that name, active in hierarchy, in hierarchy order.
  SceneObject* FindObject(std::string_view name) const;
  // Visits every object of the loaded scenes (kept ones last) depth first;
  // the walk is over a snapshot, so the visitor may change the tree.
  void ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive = true) const;
  template <class T>
  T* FindFirst() const;  // first component of type T on an active object

  // ---- messages ----
  // Delivers to every handler of that message on the first active object of that name.
  void SendMessage(std::string_view objectName, std::string_view message, std::string_view text);

  // ---- hooks, run by the frame loop ----
  void RunPendingFirstActive();
  void RunFrame(float dt);
  void RunLateFrame(float dt);
  void RunRoutines(double now);
  // What the world's next frame has to do, as of game time `now`: at once
  // with a scene load or a first-activation hook pending; else the earliest of
  // its routines' waits and its components' own reports (Component::NextDue).
  Due NextDue(double now) const;
  void NotifyFocus(bool focused);
  void NotifyQuit();
  void DestroyAll();  // process end

  // ---- routines ----
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutinesOf(const Component& owner);
  std::size_t RoutineCount() const { return routines_.size(); }

  // Runs fn, logging any exception at error level with `where` appended.
  static void Guard(std::string_view where, const std::function<void()>& fn);

  void AddObserver(WorldObserver* observer) { observers_.push_back(observer); }
  void RemoveObserver(WorldObserver* observer);

  // ---- used by SceneObject / Component ----
  std::uint64_t NextObjectId() { return nextObjectId_++; }
  void OnActivated(SceneObject& object);    // object became active in hierarchy
  void OnDeactivated(SceneObject& object);  // object became inactive in hierarchy
  void OnComponentAdded(Component& component);
  void OnComponentEnabled(Component& component);
  void NotifyActiveChanged(SceneObject& object, bool activeSelf);
  bool HooksSuspended() const { return suspendHooks_ > 0; }

 private:
  void RunCreationHooks(SceneObject& root);
  void QueueFirstActive(Component& c);
  void StopInactiveRoutines();
  void ResumeRoutine(const std::shared_ptr<RoutineState>& state);
  std::vector<std::shared_ptr<Component>> SnapshotComponents(bool activeOnly) const;
  void DoLoad(int buildIndex);
  void DetachFromParent(SceneObject& object);

  SceneSource sceneSource_;
  std::map<int, std::vector<std::shared_ptr<SceneObject>>> scenes_;  // handle -> roots
  int activeScene_ = 1;
  int nextScene_ = 2;
  int loadedBuildIndex_ = -1;
  float bottomBand_ = 0;
  std::optional<int> pendingLoad_;
  std::vector<std::pair<int, std::function<void(int)>>> loadedListeners_;
  int nextListenerId_ = 1;
  std::uint64_t nextObjectId_ = 1;
  int suspendHooks_ = 0;
  std::vector<std::weak_ptr<Component>> pendingFirstActive_;
  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::vector<WorldObserver*> observers_;
};

template <class T>
T* World::FindFirst() const {
  T* found = nullptr;
  for (SceneObject* root : Roots()) {
    if (found) break;
    if (T* c = root->GetComponentInChildren<T>(false)) found = c;
  }
  return found;
}

}  // namespace eng
