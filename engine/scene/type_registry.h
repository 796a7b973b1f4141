/*
 * Turns C++ component classes into runtime descriptions that can create them and load, copy and
 * dump their fields. Register builds a TypeInfo, lets the class's Describe fill it through a
 * TypeBuilder, and stores it for the life of the process. Each field becomes a set of closures,
 * which pass the value to the FieldTraits specialisation for its type. Reference fields need
 * outside help: a LoadContext turns paths into objects while loading, and a CloneMap turns
 * originals into their copies while cloning. Base types must be registered before the types that
 * name them.
 */
#pragma once
// Every component type is registered once, with the fields a scene file may
// set and a clone must copy. The same declarations serve scene loading and
// cloning, so a new field is declared in one place.
//
//   class Label : public Component {
//    public:
//     static void Describe(TypeBuilder<Label>& t) {
//       t.Field("text", &Label::text);
//     }
//   };
//   Registry::Register<Label>("Label");
//
// A field may be a bool, int, float, std::string, Vec2, Vec3, Color, Sprite,
// Ref<SceneObject>, Ref<Transform>, Ref<AnyComponent>, an enum (as a number),
// or a std::vector of those. References are written in scene files as paths.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/sprite.h"

namespace eng {

// Resolves reference paths while a scene (or prefab) is being built.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // The object a path names, relative to `from` when it starts with "./" or
  // "../", else from the root of the scene being built. Throws when absent.
  virtual SceneObject& ResolvePath(const std::string& path, SceneObject& from) = 0;
  virtual const std::string& FileName() const = 0;
};

// Maps originals to copies while a subtree is cloned.
class CloneMap {
 public:
  SceneObject* Copy(SceneObject* original) const;  // nullptr when outside the subtree
  Component* Copy(Component* original) const;      // nullptr when outside the subtree
  // Add the whole subtree before copying fields: an original not yet added looks like one outside
  // the subtree, and references to it would stay on the original.
  void Add(SceneObject* original, SceneObject* copy) { objects_[original] = copy; }
  void Add(Component* original, Component* copy) { components_[original] = copy; }

 private:
  std::unordered_map<SceneObject*, SceneObject*> objects_;
  std::unordered_map<Component*, Component*> components_;
};

// The closures cast the component to the described class without a check, so pass only objects of
// that class or one derived from it.
struct FieldInfo {
  std::string name;
  std::function<void(Component&, const nlohmann::json&, LoadContext&)> load;
  std::function<void(const Component& from, Component& to, const CloneMap&)> copy;
  std::function<nlohmann::json(const Component&)> dump;  // for state prints and tests
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  // Empty for types that cannot be default-constructed, such as abstract bases; test it before
  // calling.
  std::function<std::shared_ptr<Component>()> make;
  std::vector<FieldInfo> fields;  // base fields first
  const TypeInfo* base = nullptr;
  bool IsA(std::string_view typeName) const;
  const FieldInfo* FindField(std::string_view fieldName) const;
};

// Left undefined, so a field of an unsupported type fails to compile.
template <class T>
struct FieldTraits;

template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class B>
  TypeBuilder& Base();

  // Captures the member pointer, so the same closures serve all instances. Errors gain the field
  // name: [1, "x"] for a list of floats named speeds gives: field speeds: [1] expected a number,
  // got "x".
  template <class V>
  TypeBuilder& Field(const std::string& name, V C::*member) {
    FieldInfo f;
    f.name = name;
    f.load = [member, name](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      auto& self = static_cast<C&>(c);
      try {
        FieldTraits<V>::Load(self.*member, j, c.Object(), ctx);
      } catch (const std::exception& e) {
        throw std::runtime_error("field " + name + ": " + e.what());
      }
    };
    f.copy = [member](const Component& from, Component& to, const CloneMap& map) {
      FieldTraits<V>::Copy(static_cast<const C&>(from).*member, static_cast<C&>(to).*member, map);
    };
    f.dump = [member](const Component& c) { return FieldTraits<V>::Dump(static_cast<const C&>(c).*member); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A field read and written through accessors (for values with side effects).
  template <class V>
  TypeBuilder& Property(const std::string& name, V (C::*getter)() const, void (C::*setter)(V)) {
    FieldInfo f;
    f.name = name;
    f.load = [getter, setter, name](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      auto& self = static_cast<C&>(c);
      // Starts from the current value because some loads are partial: with (1, 2, 5) in a Vec3
      // property, the input [3, 4] gives (3, 4, 5). The setter runs only after the load has
      // succeeded.
      std::remove_cvref_t<V> value = (self.*getter)();
      try {
        FieldTraits<std::remove_cvref_t<V>>::Load(value, j, c.Object(), ctx);
      } catch (const std::exception& e) {
        throw std::runtime_error("field " + name + ": " + e.what());
      }
      (self.*setter)(value);
    };
    // Writes through the setter, so its side effects happen on the copy too. References are
    // remapped in the temporary first.
    f.copy = [getter, setter](const Component& from, Component& to, const CloneMap& map) {
      std::remove_cvref_t<V> value = (static_cast<const C&>(to).*getter)();
      FieldTraits<std::remove_cvref_t<V>>::Copy((static_cast<const C&>(from).*getter)(), value, map);
      (static_cast<C&>(to).*setter)(value);
    };
    f.dump = [getter](const Component& c) {
      return FieldTraits<std::remove_cvref_t<V>>::Dump((static_cast<const C&>(c).*getter)());
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

 private:
  TypeInfo& info_;
};

class Registry {
 public:
  template <class T>
  static const TypeInfo& Register(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    if constexpr (std::is_default_constructible_v<T>) info->make = [] { return std::make_shared<T>(); };
    TypeBuilder<T> builder(*info);
    // A class without a Describe gets no fields. An inherited one that takes the base's
    // TypeBuilder does not match, so a derived class needs its own, which calls Base.
    if constexpr (requires { T::Describe(builder); }) T::Describe(builder);
    return Add(std::move(info));
  }
  static const TypeInfo* Find(std::string_view name);
  static const TypeInfo* Find(std::type_index type);
  template <class T>
  static const TypeInfo& Of() {
    const TypeInfo* info = Find(std::type_index(typeid(T)));
    if (!info) throw std::logic_error(std::string("component type not registered: ") + typeid(T).name());
    return *info;
  }
  // typeid on a reference gives the dynamic type, so a derived object yields its own description,
  // or nullptr if that type is not registered.
  static const TypeInfo* Of(const Component& component) { return Find(std::type_index(typeid(component))); }

 private:
  static const TypeInfo& Add(std::unique_ptr<TypeInfo> info);
};

// Defined after Registry because it calls Of, which throws if the base is not registered yet.
// Inserting at the front keeps base fields first even when Describe calls Base after Field. The
// base's list already holds the fields of its own base, so one call brings in the whole chain.
template <class C>
template <class B>
TypeBuilder<C>& TypeBuilder<C>::Base() {
  const TypeInfo& base = Registry::Of<B>();
  info_.base = &base;
  info_.fields.insert(info_.fields.begin(), base.fields.begin(), base.fields.end());
  return *this;
}

// ---- field traits ----

[[noreturn]] void ThrowFieldType(const char* expected, const nlohmann::json& got);

// bool is tested before the other integral types, as it is one itself and would otherwise demand a
// whole number. The JSON library parses 3.0 as floating point, so an int field rejects it, while a
// float field accepts 3.
template <class T>
requires(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string>) struct FieldTraits<T> {
  static void Load(T& v, const nlohmann::json& j, SceneObject&, LoadContext&) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) ThrowFieldType("a boolean", j);
      v = j.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!j.is_string()) ThrowFieldType("a string", j);
      v = j.get<std::string>();
    } else if constexpr (std::is_enum_v<T>) {
      if (!j.is_number_integer()) ThrowFieldType("a whole number", j);
      v = static_cast<T>(j.get<std::underlying_type_t<T>>());
    } else if constexpr (std::is_integral_v<T>) {
      if (!j.is_number_integer()) ThrowFieldType("a whole number", j);
      v = j.get<T>();
    } else {
      if (!j.is_number()) ThrowFieldType("a number", j);
      v = j.get<T>();
    }
  }
  static void Copy(const T& from, T& to, const CloneMap&) { to = from; }
  static nlohmann::json Dump(const T& v) {
    if constexpr (std::is_enum_v<T>)
      return static_cast<std::underlying_type_t<T>>(v);
    else
      return v;
  }
};

void LoadVec(float* out, int n, const nlohmann::json& j);

template <>
struct FieldTraits<Vec2> {
  // Needs x and y to lie next to each other as floats in Vec2.
  static void Load(Vec2& v, const nlohmann::json& j, SceneObject&, LoadContext&) { LoadVec(&v.x, 2, j); }
  static void Copy(const Vec2& from, Vec2& to, const CloneMap&) { to = from; }
  static nlohmann::json Dump(const Vec2& v) { return {v.x, v.y}; }
};
template <>
struct FieldTraits<Vec3> {
  // Two numbers set x and y and keep the current z. Loading into a temporary leaves v untouched on
  // failure.
  static void Load(Vec3& v, const nlohmann::json& j, SceneObject&, LoadContext&) {
    float xyz[3] = {v.x, v.y, v.z};
    if (j.is_array() && j.size() == 2) {
      LoadVec(xyz, 2, j);
    } else {
      LoadVec(xyz, 3, j);
    }
    v = {xyz[0], xyz[1], xyz[2]};
  }
  static void Copy(const Vec3& from, Vec3& to, const CloneMap&) { to = from; }
  static nlohmann::json Dump(const Vec3& v) { return {v.x, v.y, v.z}; }
};
template <>
struct FieldTraits<Color> {
  // "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] in 0..1.
  static void Load(Color& v, const nlohmann::json& j, SceneObject&, LoadContext&);
  static void Copy(const Color& from, Color& to, const CloneMap&) { to = from; }
  static nlohmann::json Dump(const Color& v) { return {v.r, v.g, v.b, v.a}; }
};
template <>
struct FieldTraits<Sprite> {
  // null clears the sprite; a path that no content root holds throws here, at load time.
  static void Load(Sprite& v, const nlohmann::json& j, SceneObject&, LoadContext&) {
    if (j.is_null()) {
      v = {};
      return;
    }
    if (!j.is_string()) ThrowFieldType("a sprite path", j);
    v = LoadSprite(j.get<std::string>());
  }
  static void Copy(const Sprite& from, Sprite& to, const CloneMap&) { to = from; }
  static nlohmann::json Dump(const Sprite& v) { return v.path; }
};

template <class T>
struct FieldTraits<Ref<T>> {
  // Resolves at once, so the target object, and for a component reference its component, must
  // exist before fields are loaded. null clears the reference.
  static void Load(Ref<T>& v, const nlohmann::json& j, SceneObject& owner, LoadContext& ctx) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) ThrowFieldType("a reference path", j);
    SceneObject& target = ctx.ResolvePath(j.get<std::string>(), owner);
    if constexpr (std::is_same_v<T, SceneObject>) {
      v = target.ref();
    } else if constexpr (std::is_same_v<T, Transform>) {
      v = target.GetTransform().ref();
    } else {
      T* c = target.GetComponent<T>();
      if (!c) {
        throw std::runtime_error("object " + target.Path() + " has no " + Registry::Of<T>().name + " component");
      }
      v = c->template ref<T>();
    }
  }
  // References inside the cloned subtree move to the copies, and those pointing outside keep the
  // original. If a panel's field names its own label, the cloned panel names the cloned label. An
  // empty or dead reference becomes null.
  static void Copy(const Ref<T>& from, Ref<T>& to, const CloneMap& map) {
    T* target = from.get();
    if (!target) {
      to = nullptr;
      return;
    }
    if constexpr (std::is_same_v<T, SceneObject>) {
      SceneObject* c = map.Copy(target);
      to = c ? c->ref() : from;
    } else if constexpr (std::is_same_v<T, Transform>) {
      // Goes through the object, so a transform does not need its own entry in the map.
      SceneObject* c = map.Copy(&target->Object());
      to = c ? c->GetTransform().ref() : from;
    } else {
      Component* c = map.Copy(static_cast<Component*>(target));
      to = c ? Ref<T>(std::dynamic_pointer_cast<T>(c->shared_from_this())) : from;
    }
  }
  static nlohmann::json Dump(const Ref<T>& v) {
    T* t = v.get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>)
      return t->Path();
    else
      return t->Object().Path();  // a transform or a component: its object's path
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void Load(std::vector<T>& v, const nlohmann::json& j, SceneObject& owner, LoadContext& ctx) {
    if (!j.is_array()) ThrowFieldType("a list", j);
    // Clearing first gives each element a fresh default, so a partial load cannot pick up values
    // from the old list. If an element fails, the list keeps its new size and the elements read so
    // far.
    v.clear();
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        FieldTraits<T>::Load(v[i], j[i], owner, ctx);
      } catch (const std::exception& e) {
        throw std::runtime_error("[" + std::to_string(i) + "] " + e.what());
      }
    }
  }
  // Copies element by element rather than assigning the vector, so that references in a list are
  // remapped too.
  static void Copy(const std::vector<T>& from, std::vector<T>& to, const CloneMap& map) {
    to.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) FieldTraits<T>::Copy(from[i], to[i], map);
  }
  static nlohmann::json Dump(const std::vector<T>& v) {
    // Created as an array so that an empty list dumps as [] and not as null.
    nlohmann::json out = nlohmann::json::array();
    for (const auto& e : v) out.push_back(FieldTraits<T>::Dump(e));
    return out;
  }
};

}  // namespace eng
