/*
 * Implements the scene tree: objects, the transforms that place them and the components attached
 * to them. World positions and scales are not stored but worked out by walking up the parents on
 * each call, so moving a parent needs no update below it. Ownership runs down the tree through
 * shared pointers, with plain pointers back up. SetActive and SetParent compare whether the object
 * was active in the hierarchy before and after, and tell the World only when that changed.
 */
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <stdexcept>

#include "engine/scene/type_registry.h"
#include "engine/scene/world.h"

namespace eng {

bool IsAlive(const SceneObject& object) { return !object.Destroyed(); }
bool IsAlive(const Component& component) { return !component.Destroyed(); }
// A transform has no destroyed flag of its own; it shares the fate of its object.
bool IsAlive(const Transform& transform) { return !transform.Object().Destroyed(); }

void ThrowEmptyRef(const char* typeName) {
  throw std::runtime_error(std::string("reference to a missing or destroyed object (") + typeName + ")");
}

// ---- Transform ----

void Transform::SetLocalPosition(Vec3 p) { localPosition_ = p; }
void Transform::SetLocalScale(Vec3 s) { localScale_ = s; }

Vec3 Transform::Position() const {
  const Transform* parent = Parent();
  if (!parent) return localPosition_;
  // A parent at x = 10 with scale 2 puts a child with local x = 3 at 10 + 2 * 3 = 16.
  return parent->Position() + parent->LossyScale() * localPosition_;
}

Vec3 Transform::LossyScale() const {
  const Transform* parent = Parent();
  if (!parent) return localScale_;
  return parent->LossyScale() * localScale_;
}

namespace {
// Under a parent scaled to zero no local value can give the wanted world value, so 0 is used
// instead of infinity or NaN.
float SafeDiv(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
Vec3 Div(Vec3 a, Vec3 b) { return {SafeDiv(a.x, b.x), SafeDiv(a.y, b.y), SafeDiv(a.z, b.z)}; }
}  // namespace

void Transform::SetPosition(Vec3 world) {
  const Transform* parent = Parent();
  if (!parent) {
    localPosition_ = world;
    return;
  }
  // The inverse of Position(): world x = 16 under a parent at 10 with scale 2 gives local (16 -
  // 10) / 2 = 3.
  localPosition_ = Div(world - parent->Position(), parent->LossyScale());
}

Transform* Transform::Parent() const {
  SceneObject* p = owner_->Parent();
  return p ? &p->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorldPosition) {
  SceneObject& self = *owner_;
  if (self.Destroyed()) return;
  SceneObject* newParent = parent ? &parent->Object() : nullptr;
  if (newParent == self.parent_) return;
  // Walks up from the new parent; meeting this object there would close a loop. The check comes
  // before any change, so a throw leaves the tree as it was.
  for (SceneObject* p = newParent; p; p = p->Parent()) {
    if (p == &self) throw std::invalid_argument("cannot parent " + self.Path() + " under its own descendant");
  }
  // Read before the links change, because all three depend on the old chain of parents.
  Vec3 worldPos = Position();
  Vec3 worldScale = LossyScale();
  bool wasActive = self.ActiveInHierarchy();

  // Keeps the object alive between its removal from one list and its insertion into the other.
  std::shared_ptr<SceneObject> keep = self.shared_from_this();
  World& world = self.GetWorld();
  if (self.parent_) {
    auto& siblings = self.parent_->children_;
    std::erase(siblings, keep);
  } else {
    std::erase(world.RootsOf(self.scene_), keep);
  }
  self.parent_ = newParent;
  // Without a new parent the object becomes a root of the scene it is already in; otherwise the
  // whole subtree takes over the parent's scene.
  int scene = newParent ? newParent->Scene() : self.scene_;
  std::function<void(SceneObject&)> setScene = [&](SceneObject& o) {
    o.scene_ = scene;
    for (auto& c : o.children_) setScene(*c);
  };
  setScene(self);
  if (newParent)
    newParent->children_.push_back(keep);
  else
    world.RootsOf(scene).push_back(keep);

  if (keepWorldPosition) {
    SetPosition(worldPos);
    Vec3 parentScale = newParent ? newParent->GetTransform().LossyScale() : Vec3{1, 1, 1};
    // A world scale of 2 under a parent of scale 4 becomes a local scale of 0.5.
    localScale_ = Div(worldScale, parentScale);
  }
  bool nowActive = self.ActiveInHierarchy();
  // Told last, once links, scene and position are final, so hooks see the finished tree.
  if (!wasActive && nowActive) world.OnActivated(self);
  if (wasActive && !nowActive) world.OnDeactivated(self);
}

int Transform::ChildCount() const { return static_cast<int>(owner_->children_.size()); }

Transform& Transform::Child(int index) const {
  return owner_->children_.at(static_cast<std::size_t>(index))->GetTransform();
}

Transform* Transform::Find(std::string_view childName) const {
  for (const auto& c : owner_->children_) {
    if (!c->Destroyed() && c->Name() == childName) return &c->GetTransform();
  }
  return nullptr;
}

int Transform::SiblingIndex() const {
  const auto& list = owner_->parent_ ? owner_->parent_->children_ : owner_->GetWorld().RootsOf(owner_->scene_);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == owner_) return static_cast<int>(i);
  }
  return -1;
}

void Transform::SetSiblingIndex(int index) {
  auto& list = owner_->parent_ ? owner_->parent_->children_ : owner_->GetWorld().RootsOf(owner_->scene_);
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == owner_; });
  if (it == list.end()) return;
  auto keep = *it;
  list.erase(it);
  // Clamped after the removal: in a list of 4, index 9 becomes 3, which puts the object last.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, keep);
}

Ref<Transform> Transform::ref() const {
  auto owner = owner_->shared_from_this();
  // The transform is a member of its object, so this pointer shares the object's ownership count
  // while pointing at the transform.
  return Ref<Transform>(std::shared_ptr<Transform>(owner, &owner->GetTransform()));
}

// ---- Component ----

Component::Component() = default;
Component::~Component() = default;

Due Component::NextDue(double /*now*/) const {
  // The base OnFrame and OnLateFrame each set their flag when called. Until both have run, the
  // component counts as ticking and is due at once.
  return untickedHooks_ == (kNoFrameTick | kNoLateTick) ? Due::Never() : Due::Now();
}

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

std::string_view Component::TypeName() const {
  const TypeInfo* info = Registry::Of(*this);
  return info ? std::string_view(info->name) : std::string_view("Component");
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // A component not yet attached has no owner and only keeps the flag.
  if (enabled && owner_) owner_->GetWorld().OnComponentEnabled(*this);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && !destroyed_ && owner_ && owner_->ActiveInHierarchy(); }

void Component::OnMessage(std::string message, MessageHandler handler) {
  // A second handler for the same message replaces the first.
  messageHandlers_[std::move(message)] = std::move(handler);
}

const Component::MessageHandler* Component::FindMessageHandler(std::string_view message) const {
  auto it = messageHandlers_.find(message);
  return it == messageHandlers_.end() ? nullptr : &it->second;
}

// ---- SceneObject ----

SceneObject::SceneObject(std::string name, World& world, int scene)
    : name_(std::move(name)), world_(&world), scene_(scene), id_(world.NextObjectId()) {
  transform_.owner_ = this;
}

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
  if (destroyed_) return false;
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (!o->activeSelf_) return false;
  }
  return true;
}

void SceneObject::SetActive(bool active) {
  if (destroyed_ || activeSelf_ == active) return;
  bool wasActive = ActiveInHierarchy();
  activeSelf_ = active;
  // Sent whenever the object's own flag changes, even under an inactive parent, where neither call
  // below is made.
  world_->NotifyActiveChanged(*this, active);
  bool nowActive = ActiveInHierarchy();
  if (!wasActive && nowActive) world_->OnActivated(*this);
  if (wasActive && !nowActive) world_->OnDeactivated(*this);
}

std::string SceneObject::Path() const {
  std::string path = name_;
  for (const SceneObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
  return path;
}

Component& SceneObject::Attach(const std::shared_ptr<Component>& component) {
  if (destroyed_) throw std::logic_error("cannot add a component to destroyed object " + name_);
  // Owner and list entry are set before the World is told, so it receives a component that can
  // already reach its object.
  component->owner_ = this;
  components_.push_back(component);
  world_->OnComponentAdded(*component);
  return *component;
}

Component& SceneObject::AddComponent(std::string_view typeName) {
  const TypeInfo* info = Registry::Find(typeName);
  // A type registered without a factory is refused like an unknown one.
  if (!info || !info->make) throw std::invalid_argument("unknown component type " + std::string(typeName));
  return Attach(info->make());
}

}  // namespace eng
