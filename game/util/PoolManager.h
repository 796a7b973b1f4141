#pragma once
// Nothing in the shipped scenes or the game code uses this yet; it is ready for what comes later.
// Named pools of scene objects, optionally also reachable by a component type.
// Misuse (an unknown pool or type, a duplicate pool, giving back an object
// that was never taken or to the wrong pool) is logged at error level and
// leaves the pools as they were.
//
// An object taken by name must be given back by that name, one taken by type
// by that type, even when both lead to the same pool.
#include <cxxabi.h>
#include <cstdint>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/engine.h"
#include "util/BasePool.h"

class PoolManager : public eng::Component {
 public:
  static inline eng::Ref<PoolManager> Instance;  // set when the manager is created

  eng::Ref<eng::Transform> PoolRoot;  // parent of every pool's folder; made as "PoolRoot" when not set
  std::map<std::string, std::shared_ptr<BasePool>> allPoolDict;  // by pool name
  std::map<std::string, std::shared_ptr<BasePool>> tPoolDict;    // by the component type's full name
  // Instance id of every object ever handed out -> the pool or type name it was
  // taken under. Entries are never removed.
  std::map<std::uint64_t, std::string> objIDFromPoolDict;

  void OnCreate() override;
  static void Describe(eng::TypeBuilder<PoolManager>& t) { t.Field("PoolRoot", &PoolManager::PoolRoot); }

  // T is eng::SceneObject for a pool reached by name only, or a component type
  // to register the pool under that type as well (one pool per type).
  template <class T>
  void InitPool(const std::string& poolName, int initCount, int maxCount, const std::string& path,
                std::function<void()> callBack_Spawn = nullptr, std::function<void()> callBack_Recycle = nullptr);

  eng::SceneObject* Spawn(const std::string& poolName);
  template <class T>
  T* Spawn();
  void Recycle(const std::string& poolName, eng::SceneObject& go);
  template <class T>
  void Recycle(eng::SceneObject& go);

  // The type's full name, namespace included ("eng::Label", "ChatMessage").
  template <class T>
  static std::string TypeFullName() {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(T).name();
    std::free(name);
    return out;
  }

 private:
  static constexpr const char* kSceneObjectPoolMessage = "场景物体类型的池不支持此操作，请使用非泛型的方法";
  bool CheckRecycleIsLegal(eng::SceneObject& go, const std::string& poolName);
  void Record(eng::SceneObject& go, const std::string& name) { objIDFromPoolDict.try_emplace(go.InstanceId(), name); }
};

template <class T>
void PoolManager::InitPool(const std::string& poolName, int initCount, int maxCount, const std::string& path,
                           std::function<void()> callBack_Spawn, std::function<void()> callBack_Recycle) {
  constexpr bool plain = std::is_same_v<T, eng::SceneObject>;
  static_assert(plain || std::is_base_of_v<eng::Component, T>, "a pool's type is SceneObject or a component");
  if (allPoolDict.count(poolName)) {
    eng::Log::Error("已存在这个池 ====== " + poolName);
    return;
  }
  if constexpr (!plain) {
    if (tPoolDict.count(TypeFullName<T>())) {
      eng::Log::Error("已存在这个类型的池 ====== " + TypeFullName<T>());
      return;
    }
  }
  auto pool = std::make_shared<BasePool>(poolName, initCount, maxCount, PoolRoot.get(), path);
  pool->m_callBack_Spawn = std::move(callBack_Spawn);
  pool->m_callBack_Recycle = std::move(callBack_Recycle);
  allPoolDict[poolName] = pool;
  if constexpr (plain) {
    eng::Log::Info("创建池：  " + poolName);
  } else {
    eng::Log::Info("创建池：  " + TypeFullName<T>() + "    " + poolName);
    tPoolDict[TypeFullName<T>()] = pool;
  }
}

template <class T>
T* PoolManager::Spawn() {
  if constexpr (std::is_same_v<T, eng::SceneObject>) {
    eng::Log::Error(kSceneObjectPoolMessage);
    return nullptr;
  } else {
    const std::string type = TypeFullName<T>();
    auto it = tPoolDict.find(type);
    if (it == tPoolDict.end()) {
      eng::Log::Error("不存在这个类型的池 ===== " + type);
      return nullptr;
    }
    eng::SceneObject* go = it->second->Spawn();
    T* component = go->GetComponent<T>();
    Record(*go, type);
    return component;
  }
}

template <class T>
void PoolManager::Recycle(eng::SceneObject& go) {
  if constexpr (std::is_same_v<T, eng::SceneObject>) {
    eng::Log::Error(kSceneObjectPoolMessage);
  } else {
    const std::string type = TypeFullName<T>();
    if (!CheckRecycleIsLegal(go, type)) return;
    if (auto it = tPoolDict.find(type); it != tPoolDict.end()) {
      it->second->Recycle(go);
    } else {
      eng::Log::Error("不存在这个类型的池 ===== " + type);
    }
  }
}
