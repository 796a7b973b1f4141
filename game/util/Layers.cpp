#include "util/Layers.h"

#include "util/RegisterUtilComponents.h"

int Layers::Of(const eng::SceneObject& object) {
  const ObjectLayer* tag = object.GetComponent<ObjectLayer>();
  return tag ? tag->layer : 0;
}

void Layers::Set(eng::SceneObject& object, int layer) {
  // Registered before the first tag exists, so that tagged objects can be cloned.
  RegisterUtilComponents();
  ObjectLayer* tag = object.GetComponent<ObjectLayer>();
  if (!tag) tag = &object.AddComponent<ObjectLayer>();
  tag->layer = layer;
}

int Layers::NameToLayer(std::string_view name) {
  if (name == "Default") return 0;
  if (name == "UI") return 5;
  if (name == "Mass") return 8;
  return -1;
}
