#pragma once
// Nothing in the shipped scenes or the game code uses this yet; it is ready for what comes later.
// Object layers. The engine draws and hit-tests without layers, so a layer is
// only a number the game keeps on an object (0, "Default", until set).
#include <string_view>

#include "engine/engine.h"

class ObjectLayer : public eng::Component {
 public:
  int layer = 0;
  static void Describe(eng::TypeBuilder<ObjectLayer>& t) { t.Field("layer", &ObjectLayer::layer); }
};

namespace Layers {
int Of(const eng::SceneObject& object);
void Set(eng::SceneObject& object, int layer);
// The game's layers: "Default" 0, "UI" 5, "Mass" 8; -1 for any other name.
int NameToLayer(std::string_view name);
}  // namespace Layers
