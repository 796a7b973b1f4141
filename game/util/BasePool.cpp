/*
 * Keeps idle scene objects on a stack and builds new ones from a JSON template when the stack
 * cannot supply one. The constructor fills the stack, Spawn takes from it and Recycle parks
 * objects back on it. A spawned object is still under the folder at its parked position, so the
 * caller has to place it.
 */
#include "util/BasePool.h"

#include <stdexcept>

#include "engine/base/resources.h"

BasePool::BasePool(std::string name, int initCount, int maxCount, eng::Transform* poolRoot, std::string path)
    : m_name(std::move(name)), m_initCount(initCount), m_maxCount(maxCount), m_path(std::move(path)) {
  if (poolRoot) PoolRoot = poolRoot->ref();
  Init();
}

void BasePool::Init() {
  // Starting with 20 objects and a limit of 10 makes 10.
  int count = std::min(m_initCount, m_maxCount);
  for (int i = 0; i < count; ++i) m_goStack.push(CreateNewObject().ref());
}

eng::SceneObject& BasePool::CreateNewObject() {
  if (!m_template) {
    auto doc = eng::Resources::LoadJson(m_path);
    if (!doc) throw std::runtime_error("pool " + m_name + ": no object template " + m_path + ".json");
    if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array() ||
        (*doc)["objects"].size() != 1) {
      throw std::runtime_error("pool " + m_name + ": " + m_path + ".json must hold {\"objects\": [one object]}");
    }
    m_template = (*doc)["objects"];
  }
  if (!BasePoolRoot) BasePoolRoot = eng::CreateObject(m_name, PoolRoot.get()).GetTransform().ref();
  auto made = eng::CurrentWorld().BuildObjects(*m_template, m_path, BasePoolRoot.get());
  eng::SceneObject& go = *made.front();
  // The stack size is read before this object is pushed, so the third idle object gets x = 5010.
  go.GetTransform().SetLocalPosition({5000.0f + 5.0f * static_cast<float>(m_goStack.size()), 5000.0f, 5000.0f});
  return go;
}

eng::SceneObject* BasePool::Spawn() {
  if (m_callBack_Spawn) m_callBack_Spawn();
  if (!m_goStack.empty()) {
    eng::Ref<eng::SceneObject> top = m_goStack.top();
    m_goStack.pop();
    // A destroyed top entry is dropped and a new object is built, without trying the entries
    // below.
    if (eng::SceneObject* go = top.get()) return go;
  }
  return &CreateNewObject();
}

void BasePool::Recycle(eng::SceneObject& go) {
  if (m_callBack_Recycle) m_callBack_Recycle();
  // The limit counts idle objects only, not those handed out.
  if (static_cast<int>(m_goStack.size()) >= m_maxCount) {
    eng::Destroy(go);
    return;
  }
  Park(go);
  m_goStack.push(go.ref());
}

void BasePool::Park(eng::SceneObject& go) {
  if (!BasePoolRoot) BasePoolRoot = eng::CreateObject(m_name, PoolRoot.get()).GetTransform().ref();
  go.GetTransform().SetParent(BasePoolRoot.get(), false);
  go.GetTransform().SetLocalPosition({5000.0f + 5.0f * static_cast<float>(m_goStack.size()), 5000.0f, 5000.0f});
}
