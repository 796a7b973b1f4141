/*
 * Links each component type to the name the registry knows it by, here the same as its C++ name.
 */
#include "util/RegisterUtilComponents.h"

#include "engine/scene/type_registry.h"
#include "util/Animator.h"
#include "util/Layers.h"
#include "util/PoolManager.h"

void RegisterUtilComponents() {
  using eng::Registry;
  Registry::Register<PoolManager>("PoolManager");
  Registry::Register<Animator>("Animator");
  Registry::Register<ObjectLayer>("ObjectLayer");
}
