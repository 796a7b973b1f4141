/*
 * Routes takes and returns to the pool registered under a name. Spawn records the object's id with
 * that name, and Recycle consults the record before the pool sees the object.
 */
#include "util/PoolManager.h"

void PoolManager::OnCreate() {
  Instance = ref<PoolManager>();
  // A root set beforehand is kept. This must run before InitPool, which hands the root to each new
  // pool.
  if (!PoolRoot) PoolRoot = eng::CreateObject("PoolRoot").GetTransform().ref();
}

eng::SceneObject* PoolManager::Spawn(const std::string& poolName) {
  auto it = allPoolDict.find(poolName);
  if (it == allPoolDict.end()) {
    eng::Log::Error("没有这个池 ===== " + poolName);
    return nullptr;
  }
  eng::SceneObject* go = it->second->Spawn();
  Record(*go, poolName);
  return go;
}

void PoolManager::Recycle(const std::string& poolName, eng::SceneObject& go) {
  if (!CheckRecycleIsLegal(go, poolName)) return;
  if (auto it = allPoolDict.find(poolName); it != allPoolDict.end()) {
    it->second->Recycle(go);
  } else {
    // Reached, for example, when an object taken by type is returned with the type's name as text.
    eng::Log::Error("没有这个池 ===== " + poolName);
  }
}

bool PoolManager::CheckRecycleIsLegal(eng::SceneObject& go, const std::string& poolName) {
  auto it = objIDFromPoolDict.find(go.InstanceId());
  if (it == objIDFromPoolDict.end()) {
    eng::Log::Error("没有这个ID对象，确定这个对象是从池中取出的吗？？？    " + std::to_string(go.InstanceId()));
    return false;
  }
  if (it->second != poolName) {
    eng::Log::Error("对象放错池了！！   该对象的池是" + it->second + "  而你想放入" + poolName);
    return false;
  }
  return true;
}
