/*
 * Keeps the process-wide tables of registered component types and holds the parts of field loading
 * that need no template. Registration goes through Add and lookups by name or C++ type through
 * Find, and both share the one RegistryState. The loaders throw on malformed JSON, and the field
 * closures add the field's name to the message.
 */
#include "engine/scene/type_registry.h"

#include <cstdio>

#include "engine/base/resources.h"

namespace eng {
namespace {

// types owns the TypeInfo objects and the maps point to them. Each sits on the heap, so growth of
// the vector leaves those pointers, and the references given out, valid.
struct RegistryState {
  std::vector<std::unique_ptr<TypeInfo>> types;
  std::unordered_map<std::string, const TypeInfo*> byName;
  std::unordered_map<std::type_index, const TypeInfo*> byType;
};

// Built on first use, so types can register during static initialisation in any order.
RegistryState& State() {
  static RegistryState state;
  return state;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool TypeInfo::IsA(std::string_view typeName) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    if (t->name == typeName) return true;
  }
  return false;
}

// Base fields come first, so a base field hides a derived one of the same name.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  for (const auto& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

const TypeInfo& Registry::Add(std::unique_ptr<TypeInfo> info) {
  auto& s = State();
  // Registering twice (several test fixtures, one process) keeps the first.
  if (auto it = s.byType.find(info->type); it != s.byType.end()) return *it->second;
  if (s.byName.count(info->name)) throw std::logic_error("two component types named " + info->name);
  const TypeInfo* raw = info.get();
  s.byName[raw->name] = raw;
  s.byType.emplace(raw->type, raw);
  s.types.push_back(std::move(info));
  return *raw;
}

const TypeInfo* Registry::Find(std::string_view name) {
  auto& s = State();
  auto it = s.byName.find(std::string(name));
  return it == s.byName.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) {
  auto& s = State();
  auto it = s.byType.find(type);
  return it == s.byType.end() ? nullptr : it->second;
}

SceneObject* CloneMap::Copy(SceneObject* original) const {
  auto it = objects_.find(original);
  return it == objects_.end() ? nullptr : it->second;
}

Component* CloneMap::Copy(Component* original) const {
  auto it = components_.find(original);
  return it == components_.end() ? nullptr : it->second;
}

void ThrowFieldType(const char* expected, const nlohmann::json& got) {
  std::string shown = got.dump();
  if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
  throw std::runtime_error(std::string("expected ") + expected + ", got " + shown);
}

// Writes out element by element, so a bad later entry leaves the earlier ones changed. Callers
// that must keep the old value pass a temporary.
void LoadVec(float* out, int n, const nlohmann::json& j) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) {
    ThrowFieldType(n == 2 ? "[x, y]" : "[x, y, z]", j);
  }
  for (int i = 0; i < n; ++i) {
    if (!j[static_cast<std::size_t>(i)].is_number()) ThrowFieldType("a number", j[static_cast<std::size_t>(i)]);
    out[i] = j[static_cast<std::size_t>(i)].get<float>();
  }
}

void FieldTraits<Color>::Load(Color& v, const nlohmann::json& j, SceneObject&, LoadContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float parts[4] = {1, 1, 1, 1};
      bool ok = true;
      // For "#FF8000" the pairs give 1, 128/255 and 0, and alpha keeps its preset 1.
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
        if (hi < 0 || lo < 0) ok = false;
        parts[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        v = {parts[0], parts[1], parts[2], parts[3]};
        return;
      }
    }
    ThrowFieldType("a colour \"#RRGGBB\" or \"#RRGGBBAA\"", j);
  }
  float rgba[4] = {1, 1, 1, 1};
  if (j.is_array() && j.size() == 3)
    LoadVec(rgba, 3, j);
  else
    LoadVec(rgba, 4, j);
  v = {rgba[0], rgba[1], rgba[2], rgba[3]};
}

Sprite LoadSprite(const std::string& path) {
  // The lookup result is only tested; the sprite keeps the path as given.
  if (!Resources::Find(path)) throw std::runtime_error("sprite " + path + " is not in any content root");
  return Sprite{path};
}

}  // namespace eng
