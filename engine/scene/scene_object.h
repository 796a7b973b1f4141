#pragma once
// Scene objects, their transforms and their components. Objects form trees
// owned by a scene; components are the behaviours attached to them. Hooks are
// run by the World (world.h), which owns the lifecycle rules.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/due.h"
#include "engine/scene/ref.h"

namespace eng {

class SceneObject;
class World;
struct RoutineState;

// Position and scale of an object relative to its parent. No rotation: the
// game's screens are flat. World position = parent's world position +
// parent's world scale * local position.
class Transform {
 public:
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);
  Vec3 Position() const;  // world
  void SetPosition(Vec3 world);
  Vec3 LossyScale() const;  // world scale

  Transform* Parent() const;
  // Re-parents the object (nullptr: to the root of its scene). With
  // keepWorldPosition the world position and scale stay where they were.
  void SetParent(Transform* parent, bool keepWorldPosition = true);
  // Not used by a shipped scene yet; kept for the game's scene-tree helpers, which walk children by index.
  int ChildCount() const;
  Transform& Child(int index) const;
  Transform* Find(std::string_view childName) const;  // direct child by name
  int SiblingIndex() const;
  void SetSiblingIndex(int index);

  SceneObject& Object() const { return *owner_; }
  Ref<Transform> ref() const;

 private:
  friend class SceneObject;
  SceneObject* owner_ = nullptr;
  Vec3 localPosition_{};
  Vec3 localScale_{1, 1, 1};
};

class Component : public std::enable_shared_from_this<Component> {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& Object() const { return *owner_; }
  Transform& GetTransform() const;
  // Registered type name ("Label", "ChatUIpanel"); see type_registry.h.
  std::string_view TypeName() const;

  // A switched-off component gets no ticks and, for widgets, does not react;
  // its object stays as it is.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool Destroyed() const { return destroyed_; }

  // Hooks. OnCreate: when the object is created active, or inside the call that
  // first activates it. OnFirstActive: once, before the first OnFrame.
  virtual void OnCreate() {}
  virtual void OnFirstActive() {}
  // An override must not call these: they mark the component as not ticking.
  virtual void OnFrame(float /*dt*/) { untickedHooks_ |= kNoFrameTick; }
  virtual void OnLateFrame(float /*dt*/) { untickedHooks_ |= kNoLateTick; }
  virtual void OnAppFocus(bool /*focused*/) {}
  virtual void OnAppQuit() {}
  virtual void OnDestroyed() {}

  // When this component's ticks next do something visible or timed, as of
  // game time `now` (the frame loop asks started, enabled components of
  // active objects). A component that ticks and says nothing here is due
  // every frame; one without ticks never is. A component that only acts on
  // input, on calls or at a time overrides this: Due::Never() when only an
  // event can move it, Due::At(t) when a time of its own comes.
  virtual Due NextDue(double now) const;

  // Named messages (SendMessage / host messages) reach these handlers.
  using MessageHandler = std::function<void(std::string_view text)>;
  void OnMessage(std::string message, MessageHandler handler);
  const MessageHandler* FindMessageHandler(std::string_view message) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  Ref<T> ref() {
    return Ref<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
  }

  bool Created() const { return created_; }
  bool Started() const { return started_; }

 private:
  friend class SceneObject;
  friend class World;
  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;  // OnCreate has run
  bool started_ = false;  // OnFirstActive has run
  bool startQueued_ = false;
  bool destroyed_ = false;
  static constexpr unsigned char kNoFrameTick = 1, kNoLateTick = 2;
  unsigned char untickedHooks_ = 0;  // the hooks seen to be the do-nothing ones
  std::map<std::string, MessageHandler, std::less<>> messageHandlers_;
};

class SceneObject : public std::enable_shared_from_this<SceneObject> {
 public:
  SceneObject(std::string name, World& world, int scene);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Not used by a shipped scene yet; kept for the object pools, which know their objects by it.
  std::uint64_t InstanceId() const { return id_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  // Activation runs the creation hooks of newly active components inside this
  // call and queues their first-activation hooks; deactivation stops their
  // routines. Nothing happens when the flag already has that value.
  void SetActive(bool active);
  bool Destroyed() const { return destroyed_; }

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  SceneObject* Parent() const { return parent_; }
  const std::vector<std::shared_ptr<SceneObject>>& Children() const { return children_; }
  // "Root/Child/Grandchild".
  std::string Path() const;
  int Scene() const { return scene_; }  // scene handle, see World
  World& GetWorld() const { return *world_; }

  const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;  // self first, then depth first
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T& AddComponent();
  // By registered type name; throws std::invalid_argument for an unknown name.
  Component& AddComponent(std::string_view typeName);

  Ref<SceneObject> ref() { return Ref<SceneObject>(shared_from_this()); }

 private:
  friend class World;
  friend class Transform;
  Component& Attach(const std::shared_ptr<Component>& component);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

  std::string name_;
  World* world_;
  int scene_;
  std::uint64_t id_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<std::shared_ptr<SceneObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  Transform transform_;
};

// ---- templates ----

template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_) {
    if (c->Destroyed()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !ActiveInHierarchy()) return;
  for (const auto& c : components_) {
    if (c->Destroyed()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  for (const auto& child : children_) child->CollectInChildren(out, includeInactive);
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive);
  return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  auto all = GetComponentsInChildren<T>(includeInactive);
  return all.empty() ? nullptr : all.front();
}

template <class T>
T& SceneObject::AddComponent() {
  return static_cast<T&>(Attach(std::make_shared<T>()));
}

}  // namespace eng
