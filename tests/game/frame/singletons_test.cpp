// The two singleton bases: found or made once, a destroyed one made again
// without Init, a plain one constructed on first use only.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "frame/MonoSingletonBase.h"
#include "frame/SingletonBase.h"

namespace {

class Probe : public MonoSingletonBase<Probe> {
 public:
  bool initialised = false;
  void Init() override { initialised = true; }
  static void Describe(eng::TypeBuilder<Probe>&) {}
};

int CountNamed(eng::World& world, const std::string& name) {
  int n = 0;
  world.ForEachObject([&](eng::SceneObject& o) { n += o.Name() == name; }, true);
  return n;
}

class SceneSingleton : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test but the registry is reached through static calls, so the name is
    // registered only when no earlier test has done it.
    if (!eng::Registry::Find("Probe")) eng::Registry::Register<Probe>("Probe");
  }
  // gtest builds a new fixture for each test, so each one starts with its own engine and world.
  eng::Engine engine;
};

TEST_F(SceneSingleton, MadeOnceUnderItsNameWhenNoneExists) {
  Probe& first = Probe::Instance();
  Probe& second = Probe::Instance();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first.Object().Name(), "(Singleton)Probe");
  EXPECT_EQ(CountNamed(engine.GetWorld(), "(Singleton)Probe"), 1);
  EXPECT_FALSE(first.initialised);  // the owner calls Init, never the base
}

TEST_F(SceneSingleton, FoundInTheSceneBeforeAnyIsMade) {
  auto& placed = eng::CreateObject("Placed").AddComponent<Probe>();
  EXPECT_EQ(&Probe::Instance(), &placed);
  // The placed object bears another name, so a count of 0 shows that Instance found it and made
  // nothing.
  EXPECT_EQ(CountNamed(engine.GetWorld(), "(Singleton)Probe"), 0);
}

TEST_F(SceneSingleton, ADestroyedOneIsMadeAgainWithoutInit) {
  Probe& first = Probe::Instance();
  first.Init();
  eng::Destroy(first.Object());
  Probe& again = Probe::Instance();
  // The first Probe had its flag set, so false means a new component. No frame runs after Destroy,
  // so the lookup must pass over a destroyed object at once.
  EXPECT_FALSE(again.initialised);
  EXPECT_EQ(CountNamed(engine.GetWorld(), "(Singleton)Probe"), 1);
}

struct Counted : SingletonBase<Counted> {
  static inline int constructed = 0;
  Counted() { ++constructed; }
};

TEST(PlainSingleton, ConstructedOnFirstUseOnly) {
  // The count is static, so this holds only while nothing earlier in the process has used Counted.
  EXPECT_EQ(Counted::constructed, 0);
  Counted& a = Counted::Instance();
  Counted& b = Counted::Instance();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(Counted::constructed, 1);
}

}  // namespace
