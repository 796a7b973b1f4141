// The lifecycle rules of the World: hook order, activation, destroy, clone,
// keeping objects across scene loads, scene data errors.
#include "engine/scene/world.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "test_components.h"

using enginetest::Journal;
using enginetest::Linker;
using enginetest::Recorder;

namespace {

// The engine is not started here: a test first names its scenes with `Use`, then calls `Start`,
// which loads from that source.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    enginetest::RegisterTestComponents();
    // The journal is static and shared by all tests in the process, so entries from an earlier
    // test have to go.
    Journal().clear();
  }
  void Use(const std::vector<std::string>& names) { enginetest::UseTestScenes(engine.GetWorld(), names); }
  eng::World& world() { return engine.GetWorld(); }
  // Returns the first object of that name in the walk, inactive ones included, and throws when
  // there is none, so callers need no null check.
  eng::SceneObject& Find(std::string_view name) {
    eng::SceneObject* found = nullptr;
    world().ForEachObject([&](eng::SceneObject& o) {
      if (!found && o.Name() == name) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + std::string(name));
    return *found;
  }
  eng::Engine engine;
};

TEST_F(WorldTest, SceneLoadRunsEveryCreationHookBeforeAnyFirstActivation) {
  Use({"lifecycle"});
  engine.Start(0);
  // Creation hooks run during the load, in hierarchy order; inactive D and E wait.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"A.OnCreate", "B.OnCreate", "C.OnCreate"}));
  // Ticks leave no entries here because `logFrames` is off by default.
  engine.RunFrame(0.1f);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"A.OnCreate", "B.OnCreate", "C.OnCreate", "A.OnFirstActive",
                                                 "B.OnFirstActive", "C.OnFirstActive"}));
}

TEST_F(WorldTest, InactiveObjectGetsItsCreationHookInsideTheActivationCall) {
  Use({"lifecycle"});
  engine.Start(0);
  engine.RunFrame(0.1f);
  Journal().clear();
  auto& d = Find("D");
  Journal().push_back("before SetActive");
  // One call reaches both objects: E is created along with D, before SetActive returns.
  d.SetActive(true);
  Journal().push_back("after SetActive");
  EXPECT_EQ(Journal(), (std::vector<std::string>{"before SetActive", "D.OnCreate", "E.OnCreate", "after SetActive"}));
  // First activation comes before the first tick, in the next frame's pending-hooks stage.
  d.GetComponent<Recorder>()->logFrames = true;
  // Only D has tick logging on, so E's missing OnFrame entry says nothing about whether E ticked.
  engine.RunFrame(0.1f);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"before SetActive", "D.OnCreate", "E.OnCreate", "after SetActive",
                                                 "D.OnFirstActive", "E.OnFirstActive", "D.OnFrame"}));
  // Deactivating and activating again runs no hook a second time.
  Journal().clear();
  d.GetComponent<Recorder>()->logFrames = false;
  d.SetActive(false);
  d.SetActive(true);
  engine.RunFrame(0.1f);
  EXPECT_TRUE(Journal().empty());
}

TEST_F(WorldTest, ComponentAddedAtRunTimeIsCreatedAtOnceOnlyOnAnActiveObject) {
  Use({"lifecycle"});
  engine.Start(0);
  Journal().clear();
  eng::SceneObject& made = eng::CreateObject("Made");
  made.AddComponent<Recorder>();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Made.OnCreate"}));
  eng::SceneObject& asleep = eng::CreateObject("Asleep");
  asleep.SetActive(false);
  // Adding by name goes through the registry. The journal stays at one entry because the creation
  // hook waits for the object to become active.
  asleep.AddComponent("Recorder");
  EXPECT_EQ(Journal().size(), 1u);
  engine.RunFrame(0.1f);
  // Made comes after the scene's own objects, which were waiting for their first activation before
  // it. Asleep gets neither hook.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Made.OnCreate", "A.OnFirstActive", "B.OnFirstActive",
                                                 "C.OnFirstActive", "Made.OnFirstActive"}));
  EXPECT_THROW(asleep.AddComponent("NoSuchType"), std::invalid_argument);
}

TEST_F(WorldTest, WeakReferenceReadsEmptyAfterDestroy) {
  Use({"links"});
  engine.Start(0);
  auto& inner = Find("Inner");
  // This component's references point at Inner, its recorder and its transform, so destroying
  // Inner must empty all three.
  Linker* linker = Find("Template").GetComponent<Linker>();
  ASSERT_TRUE(linker->object);
  ASSERT_TRUE(linker->recorder);
  eng::Ref<eng::SceneObject> kept = inner.ref();
  // Takes effect inside the call: the checks below run without a frame in between.
  eng::Destroy(inner);
  EXPECT_FALSE(kept);
  EXPECT_EQ(kept.get(), nullptr);
  EXPECT_FALSE(linker->object);
  EXPECT_FALSE(linker->transform);
  EXPECT_FALSE(linker->recorder);
  // Using an empty reference through the arrow throws instead of following a null pointer.
  EXPECT_THROW(linker->object->Name(), std::runtime_error);
  EXPECT_EQ(Journal().back(), "Inner.OnDestroyed");
  EXPECT_EQ(Find("Template").GetTransform().ChildCount(), 0);
}

TEST_F(WorldTest, CloneRemapsInnerReferencesAndKeepsOuterOnes) {
  Use({"links"});
  engine.Start(0);
  auto& original = Find("Template");
  auto& outer = Find("Outer");
  Journal().clear();
  eng::SceneObject& copy = eng::Clone(original);
  Linker* c = copy.GetComponent<Linker>();
  ASSERT_NE(c, nullptr);
  // Child 0 is the copy's own Inner; references inside the copied tree must lead here and not to
  // the original's child.
  eng::SceneObject& copiedInner = copy.GetTransform().Child(0).Object();
  EXPECT_NE(&copiedInner, &original.GetTransform().Child(0).Object());
  EXPECT_EQ(c->object.get(), &copiedInner);
  EXPECT_EQ(&c->transform->Object(), &copiedInner);
  EXPECT_EQ(c->recorder.get(), copiedInner.GetComponent<Recorder>());
  ASSERT_EQ(c->many.size(), 2u);
  EXPECT_EQ(c->many[0].get(), &copiedInner);
  EXPECT_EQ(c->many[1].get(), &outer);  // outside the cloned tree: same target
  EXPECT_EQ(c->count, 7);
  EXPECT_EQ(copiedInner.GetComponent<Recorder>()->label, "inner");
  // Without a parent the copy is a root at the original's world position.
  EXPECT_EQ(copy.Parent(), nullptr);
  EXPECT_EQ(copy.GetTransform().Position(), (eng::Vec3{10, 20, 0}));
  // Inner sits 5 to the right of its parent, so its copy lands at 10 + 5 = 15.
  EXPECT_EQ(copiedInner.GetTransform().Position(), (eng::Vec3{15, 20, 0}));
  // The copy's creation hooks ran inside Clone.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Inner.OnCreate"}));
  // Under a parent the copy keeps the original's local values.
  eng::SceneObject& nested = eng::Clone(original, &outer.GetTransform());
  EXPECT_EQ(nested.Parent(), &outer);
  // Local values are copied unchanged, so the world position of this copy depends on Outer.
  EXPECT_EQ(nested.GetTransform().LocalPosition(), (eng::Vec3{10, 20, 0}));
}

TEST_F(WorldTest, KeptObjectSurvivesALoadAndTheLoadedNotificationComesAfter) {
  Use({"first", "second"});
  engine.Start(0);
  auto& keeper = Find("Keeper");
  // Weak references, unlike plain ones, can still be asked after the load whether their objects
  // exist.
  eng::Ref<eng::SceneObject> other = Find("Other").ref();
  eng::Ref<eng::SceneObject> otherChild = Find("OtherChild").ref();
  eng::KeepAcrossLoads(keeper);
  std::vector<std::string> seen;
  // Records what exists at the moment of the notification, which a check after the frame could not
  // tell.
  world().AddSceneLoadedListener([&](int index) {
    seen.push_back("loaded " + std::to_string(index));
    seen.push_back(std::string("New exists: ") + (world().FindObject("New") ? "yes" : "no"));
    seen.push_back(std::string("Other exists: ") + (other ? "yes" : "no"));
  });
  // Runs the first scene's pending first-activation hooks now, so that after the clear the journal
  // holds only what the load causes.
  engine.RunFrame(0.1f);
  Journal().clear();
  eng::LoadScene(1);
  EXPECT_TRUE(world().HasPendingLoad());
  EXPECT_TRUE(other);  // nothing happens until the end of the frame
  engine.RunFrame(0.1f);
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded 1", "New exists: yes", "Other exists: no"}));
  EXPECT_FALSE(other);
  EXPECT_FALSE(otherChild);
  // The same address: the object was carried over, not built again.
  EXPECT_EQ(world().FindObject("Keeper"), &keeper);
  EXPECT_EQ(world().LoadedBuildIndex(), 1);
  // The old scene is torn down before the new one is created. New's first activation is still
  // pending and belongs to the next frame.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Other.OnDestroyed", "New.OnCreate"}));
}

TEST_F(WorldTest, FocusAndQuitReachEveryCreatedComponent) {
  Use({"lifecycle"});
  engine.Start(0);
  Journal().clear();
  // No frame has run, so being created is enough to be told. D and E are inactive, were never
  // created and hear nothing.
  engine.SetFocus(false);
  engine.Quit();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"A.Blur", "B.Blur", "C.Blur", "A.Quit", "B.Quit", "C.Quit"}));
}

TEST_F(WorldTest, ReparentingKeepsTheWorldPosition) {
  Use({"links"});
  engine.Start(0);
  auto& inner = Find("Inner");
  auto& outer = Find("Outer");
  outer.GetTransform().SetLocalPosition({-100, 50, 0});
  outer.GetTransform().SetLocalScale({2, 2, 1});
  inner.GetTransform().SetParent(&outer.GetTransform());
  EXPECT_EQ(inner.GetTransform().Position(), (eng::Vec3{15, 20, 0}));
  // Local values are solved from the unchanged world position: (15 + 100) / 2 = 57.5 and (20 - 50)
  // / 2 = -15. The local scale becomes 0.5 to cancel the parent's 2.
  EXPECT_EQ(inner.GetTransform().LocalPosition(), (eng::Vec3{57.5f, -15, 0}));
  EXPECT_EQ(inner.GetTransform().LossyScale(), (eng::Vec3{1, 1, 1}));
}

// A scene that must fail to load, named without its extension, and a piece of text the error has
// to contain.
struct BadScene {
  const char* scene;
  const char* fragment;
};

// GoogleTest finds this by argument-dependent lookup and shows the scene's name for a parameter
// instead of its raw bytes.
void PrintTo(const BadScene& s, std::ostream* os) { *os << s.scene; }

// WorldTest already derives from `::testing::Test`, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BadSceneTest : public WorldTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(BadSceneTest, NamesTheFileAndWhatIsWrong) {
  Use({GetParam().scene});
  try {
    engine.Start(0);
    // FAIL records the failure and returns from the test, so a load that wrongly succeeds does not
    // end up in the catch block.
    FAIL() << "loading should have failed";
  } catch (const std::exception& e) {
    std::string message = e.what();
    EXPECT_NE(message.find(std::string(GetParam().scene) + ".json"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().fragment), std::string::npos) << message;
  }
}

// One scene has a value of the wrong type in a field, the other a path whose root object does not
// exist.
INSTANTIATE_TEST_SUITE_P(Scenes, BadSceneTest,
                         ::testing::Values(BadScene{"bad_field", "Linker.field count: expected a whole number"},
                                           BadScene{"bad_path", "no root object named \"Nowhere\""}));

}  // namespace
