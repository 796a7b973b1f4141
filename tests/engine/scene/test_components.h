#pragma once
// Small components that record what the engine does to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace enginetest {

// Every hook appends "Name.Hook" to one shared journal.
std::vector<std::string>& Journal();

class Recorder : public eng::Component {
 public:
  void OnCreate() override { Journal().push_back(Object().Name() + ".OnCreate"); }
  void OnFirstActive() override { Journal().push_back(Object().Name() + ".OnFirstActive"); }
  void OnFrame(float) override {
    if (logFrames) Journal().push_back(Object().Name() + ".OnFrame");
  }
  void OnAppFocus(bool f) override { Journal().push_back(Object().Name() + (f ? ".Focus" : ".Blur")); }
  void OnAppQuit() override { Journal().push_back(Object().Name() + ".Quit"); }
  void OnDestroyed() override { Journal().push_back(Object().Name() + ".OnDestroyed"); }
  static void Describe(eng::TypeBuilder<Recorder>& t) {
    t.Field("logFrames", &Recorder::logFrames).Field("label", &Recorder::label);
  }
  bool logFrames = false;
  std::string label;
};

// Holds references of every kind, for scene loading and clone tests.
class Linker : public eng::Component {
 public:
  static void Describe(eng::TypeBuilder<Linker>& t) {
    t.Field("object", &Linker::object)
        .Field("transform", &Linker::transform)
        .Field("recorder", &Linker::recorder)
        .Field("many", &Linker::many)
        .Field("count", &Linker::count)
        .Field("position", &Linker::position);
  }
  eng::Ref<eng::SceneObject> object;
  eng::Ref<eng::Transform> transform;
  eng::Ref<Recorder> recorder;
  std::vector<eng::Ref<eng::SceneObject>> many;
  int count = 0;
  eng::Vec3 position;
};

void RegisterTestComponents();
// Makes the engine read scene N from tests/engine/scene/scenes/<names[N]>.json.
void UseTestScenes(eng::World& world, const std::vector<std::string>& names);

// An engine started on an empty scene, for tests that make their own objects.
class EmptySceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestComponents();
    UseTestScenes(engine.GetWorld(), {"empty"});
    engine.Start(0);
  }
  eng::Engine engine;
};

}  // namespace enginetest
