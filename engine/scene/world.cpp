/*
 * Builds, copies, runs and tears down trees of scene objects held per scene handle, and drives the
 * hooks and coroutines of their components. Scene JSON passes from sceneSource_ through DoLoad
 * into BuildObjects, which makes the tree while suspendHooks_ is raised, fills component fields in
 * a second pass and then lets RunCreationHooks run OnCreate. That step queues components in
 * pendingFirstActive_, which RunPendingFirstActive drains, and RunFrame and RunLateFrame reach
 * only components marked started there. Component hooks may change the tree under the code that
 * calls them, so those loops walk copies holding shared pointers and recheck state before a call.
 */
#include "engine/scene/world.h"

#include <algorithm>
#include <stdexcept>

#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/type_registry.h"

namespace eng {
namespace {

// Appends the branch parent first, children in list order. A destroyed object, or with activeOnly
// an inactive one, cuts off everything below it: for A > B (inactive) > C it yields A alone, and
// all three without activeOnly. Only ActiveSelf is tested, so a caller starting below a root must
// know that the ancestors are active.
void CollectSubtree(SceneObject& root, std::vector<std::shared_ptr<SceneObject>>& out, bool activeOnly) {
  if (root.Destroyed()) return;
  if (activeOnly && !root.ActiveSelf()) return;
  out.push_back(root.shared_from_this());
  for (const auto& child : root.Children()) CollectSubtree(*child, out, activeOnly);
}

std::string HookWhere(const Component& c, const char* hook) {
  return std::string(c.TypeName()) + "." + hook + " on " + c.Object().Path();
}

// Runs fn, logging any exception at error level with where() appended; where() is asked only on failure, so a
// hook that runs every frame names its place only when it fails.
template <class Where, class Fn>
void Guarded(Where&& where, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    // Only the exception text is cut; the place is appended afterwards, so a long message cannot
    // crowd it out.
    Log::Error(LogText::Cut(e.what(), LogText::kMaxErrorBytes) + " (in " + where() + ")");
  } catch (...) {
    Log::Error("unknown exception (in " + where() + ")");
  }
}

// hook is held by reference and read only if fn throws, so the string needs to live no longer than
// this call.
template <class Fn>
void GuardHook(Component& c, const char* hook, Fn&& fn) {
  Guarded([&] { return HookWhere(c, hook); }, fn);
}

}  // namespace

// Gives the initial active scene an empty root list, so objects can be created before any scene is
// loaded.
World::World() : sceneSource_(&World::DefaultSceneSource) { scenes_[activeScene_] = {}; }

// The objects' destroy hooks run under Guard; what is left can throw only
// when memory runs out, and then ending the process is right.
World::~World() { DestroyAll(); }  // NOLINT(bugprone-exception-escape)

void World::Guard(std::string_view where, const std::function<void()>& fn) {
  Guarded([&] { return std::string(where); }, fn);
}

// ---- scenes ----

nlohmann::json World::DefaultSceneSource(int buildIndex, std::string& fileName) {
  auto list = Resources::LoadJson("scenes/build");
  if (!list) throw std::runtime_error("scenes/build.json is missing from the content roots");
  const auto& scenes = (*list)["scenes"];
  if (!scenes.is_array()) throw std::runtime_error("scenes/build.json: \"scenes\" must be a list of scene paths");
  // With three scenes listed, indices 0 to 2 pass; the range test must come first because the
  // entry is read right after it.
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size()) || !scenes[buildIndex].is_string()) {
    throw std::runtime_error("scenes/build.json has no scene at build index " + std::to_string(buildIndex));
  }
  std::string path = scenes[buildIndex].get<std::string>();
  // Listed paths carry no extension, which is why it is passed here and added again in the error
  // text.
  auto found = Resources::Find(path, {".json"});
  if (!found) throw std::runtime_error("scene file " + path + ".json is missing from the content roots");
  // Set only once the file is found; DoLoad and BuildObjects put this name in front of their own
  // errors.
  fileName = found->Name();
  auto doc = Resources::LoadJson(path);
  return *doc;
}

// Unlike CompletePendingLoad, this lets load errors reach the caller, and it leaves a pending
// request in place.
void World::LoadSceneNow(int buildIndex) { DoLoad(buildIndex); }

// Only the last request before completion counts: asking for 2 and then 5 loads 5, though
// observers hear of both.
void World::RequestLoadScene(int buildIndex) {
  pendingLoad_ = buildIndex;
  for (auto* o : observers_) o->SceneLoadRequested(buildIndex);
}

void World::CompletePendingLoad() {
  if (!pendingLoad_) return;
  int index = *pendingLoad_;
  // Cleared before loading, so a request made by a hook or listener during the load survives for
  // the next completion, and a load that throws is not tried again.
  pendingLoad_.reset();
  Guard("scene load " + std::to_string(index), [&] { DoLoad(index); });
}

void World::DoLoad(int buildIndex) {
  std::string fileName;
  // Read and checked for its outer shape before any old scene is touched, so an unreadable file or
  // a missing list leaves the running scene as it was.
  nlohmann::json doc = sceneSource_(buildIndex, fileName);
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    throw std::runtime_error(fileName + ": a scene needs an \"objects\" list");
  }
  // The handles are gathered first because the loop below erases entries of scenes_, which would
  // invalidate an iterator on them.
  std::vector<int> old;
  for (auto& [handle, roots] : scenes_) {
    if (handle != kKeptScene) old.push_back(handle);
  }
  for (int handle : old) {
    // A copy, since Destroy takes each root out of the stored list while this loop runs.
    auto roots = scenes_[handle];
    for (auto& r : roots) Destroy(*r);
    scenes_.erase(handle);
  }
  // Each load takes a fresh handle, so the first one moves the active scene from 1 to 2.
  activeScene_ = nextScene_++;
  scenes_[activeScene_] = {};
  loadedBuildIndex_ = buildIndex;
  // OnCreate hooks run inside this call, so observers and listeners below meet a scene whose
  // active objects are already created.
  BuildObjects(doc["objects"], fileName, nullptr);
  for (auto* o : observers_) o->SceneLoaded(buildIndex);
  // Listeners may add or remove entries while being called. Working on a copy means one removed
  // during the pass is still called this time, and one added waits for the next load.
  auto listeners = loadedListeners_;
  for (auto& entry : listeners) {
    Guard("scene-loaded listener", [&] { entry.second(buildIndex); });
  }
}

int World::AddSceneLoadedListener(std::function<void(int)> listener) {
  int id = nextListenerId_++;
  loadedListeners_.emplace_back(id, std::move(listener));
  return id;
}

void World::RemoveSceneLoadedListener(int id) {
  std::erase_if(loadedListeners_, [id](const auto& p) { return p.first == id; });
}

// The kept scene has the lowest handle and would come first in the map, so it is skipped and
// appended last. The other scenes follow in ascending handle order, which is load order. The
// pointers do not own their objects.
std::vector<SceneObject*> World::Roots() const {
  std::vector<SceneObject*> out;
  for (const auto& [handle, roots] : scenes_) {
    if (handle == kKeptScene) continue;
    for (const auto& r : roots) out.push_back(r.get());
  }
  if (auto it = scenes_.find(kKeptScene); it != scenes_.end()) {
    for (const auto& r : it->second) out.push_back(r.get());
  }
  return out;
}

// An unknown handle gets an empty list added to the map by this call.
std::vector<std::shared_ptr<SceneObject>>& World::RootsOf(int scene) { return scenes_[scene]; }

// ---- building from scene data ----

namespace {

// One component whose fields are still to be filled. The pointers lead into the new tree and the
// caller's JSON, so they are good only during BuildObjects.
struct PendingFields {
  Component* component;
  const TypeInfo* type;
  const nlohmann::json* data;
};

// Gives field loaders the file name and path lookup. It refers to the caller's root list and must
// not outlive it.
class BuildContext : public LoadContext {
 public:
  BuildContext(std::string file, std::vector<SceneObject*>& roots) : file_(std::move(file)), roots_(roots) {}

  // A path starting with "." or ".." is relative to from; any other starts with the name of a root
  // of this build, the first one winning on duplicates. From Room/Switch, "../Door/Handle" climbs
  // to Room, then goes down through Door to Handle. The result is never null; a failed step
  // throws.
  SceneObject& ResolvePath(const std::string& path, SceneObject& from) override {
    SceneObject* cur = nullptr;
    std::size_t pos = 0;
    std::vector<std::string> parts;
    // Running up to and including size() makes an empty path give one empty part, so parts[0]
    // exists. "a/b" gives "a" and "b"; "a/" gives "a" and an empty part, which the walk below
    // skips.
    while (pos <= path.size()) {
      std::size_t slash = path.find('/', pos);
      if (slash == std::string::npos) slash = path.size();
      parts.push_back(path.substr(pos, slash - pos));
      pos = slash + 1;
    }
    std::size_t i = 0;
    if (!parts.empty() && (parts[0] == "." || parts[0] == "..")) {
      cur = &from;
    } else {
      for (SceneObject* r : roots_) {
        if (r->Name() == parts[0]) {
          cur = r;
          break;
        }
      }
      if (!cur) throw std::runtime_error("no root object named \"" + parts[0] + "\" (path \"" + path + "\")");
      i = 1;
    }
    for (; i < parts.size(); ++i) {
      const std::string& part = parts[i];
      if (part == "." || part.empty()) continue;
      if (part == "..") {
        if (!cur->Parent()) throw std::runtime_error("path \"" + path + "\" climbs above a root");
        cur = cur->Parent();
        continue;
      }
      Transform* child = cur->GetTransform().Find(part);
      if (!child) throw std::runtime_error("path \"" + path + "\": " + cur->Path() + " has no child \"" + part + "\"");
      cur = &child->Object();
    }
    return *cur;
  }
  const std::string& FileName() const override { return file_; }

 private:
  std::string file_;
  std::vector<SceneObject*>& roots_;
};

}  // namespace

std::vector<SceneObject*> World::BuildObjects(const nlohmann::json& objects, const std::string& fileName,
                                              Transform* parent) {
  // Works in two passes: make creates every object and component, then the pending list fills the
  // fields. A field can thus name an object that appears later in the file.
  if (!objects.is_array()) throw std::runtime_error(fileName + ": \"objects\" must be a list");
  std::vector<SceneObject*> roots;
  std::vector<PendingFields> pending;
  // While this count is above zero, OnActivated and OnComponentAdded do nothing, so no OnCreate
  // sees a half-built tree or unfilled fields.
  ++suspendHooks_;
  try {
    // A std::function, because the lambda calls itself for children. Its where argument locates a
    // node by position, such as objects[2], for errors raised before the name is known; from then
    // on errors use the path in here.
    std::function<SceneObject&(const nlohmann::json&, Transform*, const std::string&)> make =
        [&](const nlohmann::json& node, Transform* under, const std::string& where) -> SceneObject& {
      if (!node.is_object()) throw std::runtime_error(where + ": an object must be a JSON object");
      std::string name = node.value("name", "");
      if (name.empty()) throw std::runtime_error(where + ": an object needs a \"name\"");
      std::string here = under ? under->Object().Path() + "/" + name : name;
      SceneObject& obj = CreateObject(name, under);
      try {
        if (node.contains("active")) {
          if (!node["active"].is_boolean()) throw std::runtime_error("\"active\" must be true or false");
          // Written directly, so neither activation hooks nor observers fire; RunCreationHooks
          // looks at the flag after the build.
          obj.activeSelf_ = node["active"].get<bool>();
        }
        if (node.contains("position")) {
          Vec3 p{};
          float xyz[3] = {0, 0, 0};
          const auto& j = node["position"];
          // A list of two leaves the third value at its default: [10, 20] becomes (10, 20, 0).
          // Every other shape is passed on as three values.
          LoadVec(xyz, j.is_array() && j.size() == 2 ? 2 : 3, j);
          p = {xyz[0], xyz[1], xyz[2]};
          obj.GetTransform().SetLocalPosition(p);
        }
        if (node.contains("scale")) {
          float xyz[3] = {1, 1, 1};
          const auto& j = node["scale"];
          // A single number scales all axes, so 2 gives (2, 2, 2), while the list [2, 3] gives (2,
          // 3, 1) because the defaults here are 1.
          if (j.is_number())
            xyz[0] = xyz[1] = xyz[2] = j.get<float>();
          else
            LoadVec(xyz, j.is_array() && j.size() == 2 ? 2 : 3, j);
          obj.GetTransform().SetLocalScale({xyz[0], xyz[1], xyz[2]});
        }
        // A misspelled key stops the build instead of being silently ignored. A new object key
        // must be added to this list as well as read above.
        for (const auto& [key, value] : node.items()) {
          if (key != "name" && key != "active" && key != "position" && key != "scale" && key != "components" &&
              key != "children") {
            throw std::runtime_error("unknown object key \"" + key + "\"");
          }
        }
      } catch (const std::exception& e) {
        throw std::runtime_error("object " + here + ": " + e.what());
      }
      if (node.contains("components")) {
        const auto& comps = node["components"];
        if (!comps.is_array()) throw std::runtime_error("object " + here + ": \"components\" must be a list");
        for (const auto& cj : comps) {
          if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            throw std::runtime_error("object " + here + ": each component needs a \"type\"");
          }
          std::string type = cj["type"].get<std::string>();
          const TypeInfo* info = Registry::Find(type);
          if (!info || !info->make) throw std::runtime_error("object " + here + ": unknown component type " + type);
          Component& c = obj.Attach(info->make());
          if (cj.contains("enabled")) {
            if (!cj["enabled"].is_boolean())
              throw std::runtime_error("object " + here + ": " + type + ".enabled must be true or false");
            // Set directly, without OnComponentEnabled; QueueFirstActive reads the flag once the
            // build is over.
            c.enabled_ = cj["enabled"].get<bool>();
          }
          pending.push_back({&c, info, &cj});
        }
      }
      if (node.contains("children")) {
        const auto& kids = node["children"];
        if (!kids.is_array()) throw std::runtime_error("object " + here + ": \"children\" must be a list");
        for (std::size_t i = 0; i < kids.size(); ++i)
          make(kids[i], &obj.GetTransform(), here + "/[" + std::to_string(i) + "]");
      }
      return obj;
    };
    for (std::size_t i = 0; i < objects.size(); ++i) {
      roots.push_back(&make(objects[i], parent, "objects[" + std::to_string(i) + "]"));
    }
    BuildContext ctx(fileName, roots);
    for (const auto& p : pending) {
      for (const auto& [key, value] : p.data->items()) {
        // These two were already used when the component was made and are not fields of the type.
        if (key == "type" || key == "enabled") continue;
        const FieldInfo* field = p.type->FindField(key);
        std::string where = "object " + p.component->Object().Path() + ": " + p.type->name;
        if (!field) throw std::runtime_error(where + " has no field \"" + key + "\"");
        try {
          field->load(*p.component, value, ctx);
        } catch (const std::exception& e) {
          throw std::runtime_error(where + "." + e.what());
        }
      }
    }
  } catch (const std::exception& e) {
    // Lowered before the clean-up. None of these components has had OnCreate yet, so Destroy runs
    // no OnDestroyed for them.
    --suspendHooks_;
    for (SceneObject* r : roots) Destroy(*r);
    throw std::runtime_error(fileName + ": " + e.what());
  }
  --suspendHooks_;
  for (SceneObject* r : roots) {
    if (!r->Destroyed() && r->ActiveInHierarchy()) RunCreationHooks(*r);
  }
  return roots;
}

// ---- objects ----

SceneObject& World::CreateObject(std::string name, Transform* parent) {
  // A child takes its parent's scene, so anything made under a kept object is kept too; without a
  // parent the object becomes a root of the active scene.
  int scene = parent ? parent->Object().Scene() : activeScene_;
  auto obj = std::make_shared<SceneObject>(std::move(name), *this, scene);
  if (parent) {
    obj->parent_ = &parent->Object();
    // This list, or the scene's root list below, holds the owning pointer, and the returned
    // reference relies on it.
    parent->Object().children_.push_back(obj);
  } else {
    scenes_[scene].push_back(obj);
  }
  return *obj;
}

void World::DetachFromParent(SceneObject& object) {
  // Both the value to search for and a hold on the object, whose last owning pointer may be the
  // one erased here.
  auto keep = object.shared_from_this();
  if (object.parent_) {
    std::erase(object.parent_->children_, keep);
  } else if (auto it = scenes_.find(object.scene_); it != scenes_.end()) {
    std::erase(it->second, keep);
  }
}

void World::Destroy(SceneObject& object) {
  // A repeated call on a destroyed object does nothing.
  if (object.Destroyed()) return;
  auto keep = object.shared_from_this();
  for (auto* o : observers_) o->Destroying(object);
  std::vector<std::shared_ptr<SceneObject>> subtree;
  // Inactive objects are included, since they may have been created earlier and still need
  // OnDestroyed.
  CollectSubtree(object, subtree, false);
  for (auto& o : subtree) {
    for (auto& c : std::vector<std::shared_ptr<Component>>(o->components_)) {
      // Runs for the whole subtree, parents first, before anything is marked destroyed, so a hook
      // can still use its relatives. Components that never had OnCreate get no OnDestroyed.
      if (c->created_ && !c->destroyed_) GuardHook(*c, "OnDestroyed", [&] { c->OnDestroyed(); });
    }
  }
  for (auto& o : subtree) {
    o->destroyed_ = true;
    for (auto& c : o->components_) c->destroyed_ = true;
  }
  // A World can exist with no current Engine, and then there are no tweens to stop.
  if (Engine::HasCurrent()) {
    for (auto& o : subtree) Engine::Current().Tweens().KillTargeting(*o);
  }
  // Must follow the marking above: it recognises the routines to stop by their destroyed or
  // inactive owners.
  StopInactiveRoutines();
  DetachFromParent(object);
}

SceneObject& World::Clone(SceneObject& original, Transform* parent) {
  if (original.Destroyed()) throw std::logic_error("cannot clone destroyed object " + original.Name());
  // Collects original-to-copy pairs. Fields are copied only after the whole subtree is in it, so a
  // reference to an object copied later still finds its copy.
  CloneMap map;
  std::vector<std::pair<Component*, Component*>> pairs;
  SceneObject* copyRoot = nullptr;
  ++suspendHooks_;
  try {
    std::function<SceneObject&(SceneObject&, Transform*)> copy = [&](SceneObject& from,
                                                                     Transform* under) -> SceneObject& {
      SceneObject& to = CreateObject(from.Name(), under);
      to.activeSelf_ = from.activeSelf_;
      to.GetTransform().SetLocalPosition(from.GetTransform().LocalPosition());
      to.GetTransform().SetLocalScale(from.GetTransform().LocalScale());
      map.Add(&from, &to);
      for (const auto& c : from.components_) {
        if (c->destroyed_) continue;
        const TypeInfo* info = Registry::Of(*c);
        if (!info || !info->make) throw std::logic_error("cannot clone unregistered component on " + from.Path());
        Component& made = to.Attach(info->make());
        made.enabled_ = c->enabled_;
        map.Add(c.get(), &made);
        pairs.emplace_back(c.get(), &made);
      }
      for (const auto& child : std::vector<std::shared_ptr<SceneObject>>(from.children_)) {
        if (!child->destroyed_) copy(*child, &to.GetTransform());
      }
      return to;
    };
    copyRoot = &copy(original, parent);
    // A copy without a parent loses the ancestors' transforms, so world values replace the local
    // ones: a child at x 5 under an unscaled parent at x 100 lands at 105. It joins the active
    // scene even if the original is a kept object.
    if (!parent) {
      copyRoot->GetTransform().SetLocalPosition(original.GetTransform().Position());
      copyRoot->GetTransform().SetLocalScale(original.GetTransform().LossyScale());
    }
    for (auto& [from, to] : pairs) {
      // Not null here, because the first pass threw for any component without a registered type.
      const TypeInfo* info = Registry::Of(*from);
      for (const auto& field : info->fields) field.copy(*from, *to, map);
    }
  } catch (...) {
    --suspendHooks_;
    if (copyRoot) Destroy(*copyRoot);
    throw;
  }
  --suspendHooks_;
  // Runs after the fields are copied, so OnCreate sees the copied values, and before observers
  // hear of the clone.
  if (copyRoot->ActiveInHierarchy()) RunCreationHooks(*copyRoot);
  for (auto* o : observers_) o->Cloned(original, *copyRoot);
  return *copyRoot;
}

void World::KeepAcrossLoads(SceneObject& object) {
  // The whole tree moves, not just the given object, because scene lists hold roots only.
  SceneObject* root = &object;
  while (root->Parent()) root = root->Parent();
  if (root->scene_ == kKeptScene) return;
  // Keeps the root alive between leaving one list and joining the other.
  auto keep = root->shared_from_this();
  std::erase(scenes_[root->scene_], keep);
  scenes_[kKeptScene].push_back(keep);
  // Descendants need the new handle too, since CreateObject takes a child's scene from its parent.
  std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
    o.scene_ = kKeptScene;
    for (auto& c : o.children_) mark(*c);
  };
  mark(*root);
}

void World::ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive) const {
  std::vector<std::shared_ptr<SceneObject>> all;
  // Starting at the roots means every ancestor's own flag is tested on the way down, so the flags
  // together give activity in the hierarchy.
  for (SceneObject* r : Roots()) CollectSubtree(*r, all, !includeInactive);
  for (auto& o : all) {
    // Objects destroyed by an earlier visit are skipped; ones merely deactivated since the
    // snapshot are still visited, and new ones are not.
    if (!o->Destroyed()) visit(*o);
  }
}

SceneObject* World::FindObject(std::string_view name) const {
  // Goes fully down one branch before the next: with roots A and X, where A has a child also named
  // X, the child is found. An inactive object hides its whole branch.
  std::function<SceneObject*(SceneObject&)> find = [&](SceneObject& o) -> SceneObject* {
    if (o.Destroyed() || !o.ActiveSelf()) return nullptr;
    if (o.Name() == name) return &o;
    for (auto& c : o.Children()) {
      if (SceneObject* f = find(*c)) return f;
    }
    return nullptr;
  };
  for (SceneObject* r : Roots()) {
    if (SceneObject* f = find(*r)) return f;
  }
  return nullptr;
}

void World::SendMessage(std::string_view objectName, std::string_view message, std::string_view text) {
  SceneObject* target = FindObject(objectName);
  if (!target) {
    Log::Warning("message " + LogText::Cut(message) + ": no active object named " + LogText::Cut(objectName));
    return;
  }
  bool delivered = false;
  for (auto& c : std::vector<std::shared_ptr<Component>>(target->Components())) {
    // Disabled components still receive messages; only destroyed ones are passed over.
    if (c->Destroyed()) continue;
    if (const auto* handler = c->FindMessageHandler(message)) {
      delivered = true;
      // Copied because a handler may replace or drop its own registration while it runs.
      auto fn = *handler;
      GuardHook(*c, ("message " + LogText::Cut(message)).c_str(), [&] { fn(text); });
    }
  }
  if (!delivered) {
    Log::Warning("message " + LogText::Cut(message) + " has no receiver on " + LogText::Cut(objectName));
  }
}

// ---- lifecycle ----

void World::NotifyActiveChanged(SceneObject& object, bool activeSelf) {
  for (auto* o : observers_) o->ActiveChanged(object, activeSelf);
}

void World::OnActivated(SceneObject& object) {
  if (suspendHooks_ > 0) return;
  RunCreationHooks(object);
}

// Scans all routines, so those of components further down the branch are stopped as well.
void World::OnDeactivated(SceneObject&) { StopInactiveRoutines(); }

void World::OnComponentAdded(Component& component) {
  // On an inactive object the component stays uncreated until an activation brings it to
  // RunCreationHooks. A disabled component on an active object does get OnCreate.
  if (suspendHooks_ > 0 || !component.Object().ActiveInHierarchy()) return;
  // Set before the hook, so activity changes made inside OnCreate cannot run it twice; it stays
  // set even if the hook throws.
  component.created_ = true;
  GuardHook(component, "OnCreate", [&] { component.OnCreate(); });
  QueueFirstActive(component);
}

void World::OnComponentEnabled(Component& component) {
  // An uncreated component needs nothing here, as its creation step queues it.
  if (component.created_) QueueFirstActive(component);
}

void World::RunCreationHooks(SceneObject& root) {
  std::vector<std::shared_ptr<SceneObject>> objects;
  CollectSubtree(root, objects, true);
  for (auto& o : objects) {
    // An earlier OnCreate in this loop may have destroyed or deactivated this object since it was
    // collected.
    if (o->Destroyed() || !o->ActiveInHierarchy()) continue;
    for (auto& c : std::vector<std::shared_ptr<Component>>(o->components_)) {
      if (c->created_ || c->destroyed_) continue;
      c->created_ = true;
      GuardHook(*c, "OnCreate", [&] { c->OnCreate(); });
    }
  }
  // A separate pass, so queueing starts only after every OnCreate of this tree. It reads the live
  // lists and so also meets components attached by those hooks.
  for (auto& o : objects) {
    for (auto& c : o->components_) QueueFirstActive(*c);
  }
}

void World::QueueFirstActive(Component& c) {
  // startQueued_ prevents a second entry while one waits, and started_ limits the hook to once in
  // a component's life.
  if (c.started_ || c.startQueued_ || !c.created_ || !c.IsActiveAndEnabled()) return;
  c.startQueued_ = true;
  pendingFirstActive_.push_back(c.weak_from_this());
}

void World::RunPendingFirstActive() {
  // Hooks may queue more components while a batch runs; these form the next batch, and the call
  // returns only when none are left.
  while (!pendingFirstActive_.empty()) {
    auto batch = std::move(pendingFirstActive_);
    pendingFirstActive_.clear();
    for (auto& weak : batch) {
      auto c = weak.lock();
      if (!c) continue;
      // Cleared before the activity test, so a component switched off while waiting can be queued
      // again when it comes back.
      c->startQueued_ = false;
      if (c->started_ || !c->IsActiveAndEnabled()) continue;
      c->started_ = true;
      GuardHook(*c, "OnFirstActive", [&] { c->OnFirstActive(); });
    }
  }
}

std::vector<std::shared_ptr<Component>> World::SnapshotComponents(bool activeOnly) const {
  std::vector<std::shared_ptr<Component>> out;
  ForEachObject(
      [&](SceneObject& o) {
        for (auto& c : o.Components()) {
          if (!c->Destroyed()) out.push_back(c);
        }
      },
      !activeOnly);
  return out;
}

void World::RunFrame(float dt) {
  for (auto& c : SnapshotComponents(true)) {
    // Rechecked because a component earlier in the snapshot may have switched this one off.
    // Components added during the loop are not in the snapshot.
    if (c->started_ && c->IsActiveAndEnabled()) GuardHook(*c, "OnFrame", [&] { c->OnFrame(dt); });
  }
}

void World::RunLateFrame(float dt) {
  for (auto& c : SnapshotComponents(true)) {
    if (c->started_ && c->IsActiveAndEnabled()) GuardHook(*c, "OnLateFrame", [&] { c->OnLateFrame(dt); });
  }
}

namespace {

// Stops at the first component due at once.
void CollectDue(const SceneObject& object, double now, Due& due) {
  // Ancestors are tested on the way down, so testing Enabled() on the component is enough below.
  if (object.Destroyed() || !object.ActiveSelf()) return;
  for (const auto& c : object.Components()) {
    if (!c->Started() || c->Destroyed() || !c->Enabled()) continue;
    due = Earliest(due, c->NextDue(now));
    if (due.IsNow()) return;
  }
  for (const auto& child : object.Children()) {
    CollectDue(*child, now, due);
    if (due.IsNow()) return;
  }
}

}  // namespace

Due World::NextDue(double now) const {
  if (pendingLoad_ || !pendingFirstActive_.empty()) return Due::Now();
  Due due = Due::Never();
  for (const auto& state : routines_) {
    // A finished, stopped or currently running routine has no wait to report.
    if (state->done || state->stopped || state->running || !state->handle) continue;
    auto owner = state->owner.lock();
    if (!owner || owner->Destroyed() || !owner->Object().ActiveInHierarchy()) continue;
    const auto& promise = state->handle.promise();
    // A routine waiting for the next frame needs that frame at once, whatever its wake time.
    if (promise.waitFrame) return Due::Now();
    due = Earliest(due, Due::At(promise.wakeAt));
  }
  for (SceneObject* root : Roots()) {
    CollectDue(*root, now, due);
    if (due.IsNow()) break;
  }
  return due;
}

void World::NotifyFocus(bool focused) {
  for (auto& c : SnapshotComponents(false)) {
    // Inactive and disabled components are told too, as long as they have had OnCreate.
    if (c->created_ && !c->Destroyed()) GuardHook(*c, "OnAppFocus", [&] { c->OnAppFocus(focused); });
  }
}

void World::NotifyQuit() {
  for (auto& c : SnapshotComponents(false)) {
    if (c->created_ && !c->Destroyed()) GuardHook(*c, "OnAppQuit", [&] { c->OnAppQuit(); });
  }
}

void World::DestroyAll() {
  for (auto& [handle, roots] : scenes_) {
    for (auto& r : std::vector<std::shared_ptr<SceneObject>>(roots)) Destroy(*r);
  }
  scenes_.clear();
  // Leaves an empty active scene behind, as the constructor does.
  scenes_[activeScene_] = {};
  for (auto& r : routines_) {
    // A coroutine may be destroyed only while suspended, so a running one is left alone.
    if (!r->done && r->handle && !r->running) {
      r->handle.destroy();
      r->handle = {};
      r->done = true;
    }
  }
  routines_.clear();
}

void World::RemoveObserver(WorldObserver* observer) { std::erase(observers_, observer); }

// ---- routines ----

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
  // Release hands the coroutine frame over to this code, which must destroy it on the refusal path
  // below.
  Routine::Handle h = routine.Release();
  if (!h) return {};
  if (owner.Destroyed() || !owner.Object().ActiveInHierarchy()) {
    h.destroy();
    Log::Error("routine not started: " + owner.Object().Path() + " is inactive");
    return {};
  }
  auto state = std::make_shared<RoutineState>();
  state->handle = h;
  state->owner = owner.weak_from_this();
  // Listed before the first resume, so the body can already be found and stopped if it deactivates
  // its owner. ResumeRoutine runs it up to its first wait before this call returns.
  routines_.push_back(state);
  ResumeRoutine(state);
  return RoutineHandle(state);
}

void World::ResumeRoutine(const std::shared_ptr<RoutineState>& state) {
  auto owner = state->owner.lock();
  auto& promise = state->handle.promise();
  promise.waitFrame = false;
  // Noted so that RunRoutines leaves the routine alone until a later frame.
  promise.suspendedFrame = Engine::HasCurrent() ? Engine::Current().FrameCount() : 0;
  state->running = true;
  state->handle.resume();
  state->running = false;
  // An exception from the body is kept in the promise and rethrown only to read its text; the
  // routine then ends. The promise lives in the coroutine frame, so this must come before
  // destroy().
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& e) {
      Log::Error(std::string(e.what()) + " (in a routine of " + (owner ? owner->Object().Path() : "?") + ")");
    } catch (...) {
      Log::Error("unknown exception (in a routine of " + (owner ? owner->Object().Path() : "?") + ")");
    }
    state->stopped = true;
  }
  // Also catches a Stop() made while the body was running, which could not destroy the frame at
  // that moment.
  if (state->handle.done() || state->stopped) {
    state->handle.destroy();
    state->handle = {};
    state->done = true;
  }
}

void World::RunRoutines(double now) {
  std::uint64_t frame = Engine::HasCurrent() ? Engine::Current().FrameCount() : 0;
  // A resumed routine may start others and grow routines_. The new ones have already run their
  // first step and are not part of this pass.
  for (auto& state : std::vector<std::shared_ptr<RoutineState>>(routines_)) {
    if (state->done || state->stopped || state->running) continue;
    auto owner = state->owner.lock();
    if (!owner || owner->Destroyed() || !owner->Object().ActiveInHierarchy()) {
      state->Stop();
      continue;
    }
    auto& promise = state->handle.promise();
    if (promise.suspendedFrame >= frame) continue;  // never twice in the frame that suspended it
    // The small margin absorbs rounding in the time sum: with a wake time of 2.0, a now of
    // 1.9999995 already resumes.
    if (promise.waitFrame || now >= promise.wakeAt - 1e-6) ResumeRoutine(state);
  }
  // Finished entries are dropped here, after the pass, so stopping a routine elsewhere need not
  // change the list.
  std::erase_if(routines_, [](const auto& s) { return s->done; });
}

void World::StopInactiveRoutines() {
  for (auto& state : routines_) {
    if (state->done) continue;
    auto owner = state->owner.lock();
    // An owner that no longer exists counts as inactive, so its routine is stopped too.
    if (owner && !owner->Destroyed() && owner->Object().ActiveInHierarchy()) continue;
    state->Stop();
  }
}

void World::StopRoutinesOf(const Component& owner) {
  for (auto& state : routines_) {
    // An expired owner locks to null, which never equals the address of a live component.
    if (state->done || state->owner.lock().get() != &owner) continue;
    state->Stop();
  }
}

}  // namespace eng
