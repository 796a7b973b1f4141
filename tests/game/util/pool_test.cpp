// Object pools: filling, parking, taking and giving back, and every misuse
// with its log line.
#include "util/PoolManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "tests/support/data_env.h"
#include "util/RegisterUtilComponents.h"

namespace pooltest {

// Notes that its creation hook ran, so a test can tell a fully created object from one that was
// merely allocated.
class Bullet : public eng::Component {
 public:
  void OnCreate() override { created = true; }
  bool created = false;
};

// A second component type, so that one typed pool can exist while a request for Bullet by type
// still finds none.
class Shell : public eng::Component {};

}  // namespace pooltest

namespace {

using datatest::WriteBytes;
using eng::LogLevel;
using pooltest::Bullet;
using pooltest::Shell;

class PoolTest : public datatest::DataEnv {
 protected:
  void SetUp() override {
    DataEnv::SetUp();
    RegisterUtilComponents();
    // The type names must be registered before a pool is made, because the templates written below
    // refer to their components by these names.
    eng::Registry::Register<Bullet>("PoolTestBullet");
    eng::Registry::Register<Shell>("PoolTestShell");
    // InitPool is given "Pools/Bullet", without the ending; this file is what that path has to
    // find.
    WriteBytes(Content() / "Pools/Bullet.json",
               R"({"objects": [{"name": "Bullet", "components": [{"type": "PoolTestBullet"}]}]})");
    WriteBytes(Content() / "Pools/Shell.json",
               R"({"objects": [{"name": "Shell", "components": [{"type": "PoolTestShell"}]}]})");
    engine = std::make_unique<eng::Engine>();
    // The manager belongs to the engine's world, so this plain pointer is valid only until
    // TearDown resets the engine.
    manager = &eng::CreateObject("Manager").AddComponent<PoolManager>();
  }
  void TearDown() override {
    engine.reset();
    DataEnv::TearDown();
  }

  // A name with no pool throws from at(), which fails the test instead of creating an empty entry.
  BasePool& Pool(const std::string& name) { return *manager->allPoolDict.at(name); }
  // The idle objects from the top of the stack down.
  std::vector<eng::SceneObject*> Idle(const std::string& name) {
    // A stack can be read only by popping it, so a copy is emptied and the pool keeps its objects.
    // The result runs from the top down: index 0 is the object that the next Spawn takes.
    auto copy = Pool(name).m_goStack;
    std::vector<eng::SceneObject*> out;
    for (; !copy.empty(); copy.pop()) out.push_back(copy.top().get());
    return out;
  }
  static float X(eng::SceneObject* o) { return o->GetTransform().LocalPosition().x; }

  std::unique_ptr<eng::Engine> engine;
  PoolManager* manager = nullptr;
};

TEST_F(PoolTest, ManagerMakesItsRootAndRegistersItself) {
  ASSERT_TRUE(manager->PoolRoot);
  EXPECT_EQ(manager->PoolRoot->Object().Name(), "PoolRoot");
  EXPECT_EQ(PoolManager::Instance.get(), manager);
}

TEST_F(PoolTest, NewPoolStartsWithAtMostMaxIdleObjectsParkedFarAway) {
  eng::LogCapture log;
  // Three objects are asked for but the pool may hold two, so the limit wins.
  manager->InitPool<eng::SceneObject>("bullets", 3, 2, "Pools/Bullet");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
  EXPECT_EQ(log.Lines()[0].text, "创建池：  bullets");

  auto idle = Idle("bullets");
  ASSERT_EQ(idle.size(), 2u);
  // The last index is the bottom of the stack, the first object parked. Each object is placed 5
  // further along x than the one below it: 5000, then 5005.
  EXPECT_EQ(X(idle[1]), 5000.0f);
  EXPECT_EQ(X(idle[0]), 5005.0f);
  for (auto* o : idle) {
    EXPECT_EQ(o->GetTransform().LocalPosition().y, 5000.0f);
    EXPECT_EQ(o->GetTransform().LocalPosition().z, 5000.0f);
    EXPECT_EQ(o->Path(), "PoolRoot/bullets/Bullet");
    EXPECT_TRUE(o->ActiveSelf()) << "idle objects stay active";
    EXPECT_TRUE(o->GetComponent<Bullet>()->created) << "made like scene objects, hooks included";
  }
}

TEST_F(PoolTest, TakingFromAnEmptyPoolMakesAnObjectAndSurplusIsDestroyed) {
  manager->InitPool<eng::SceneObject>("bullets", 1, 2, "Pools/Bullet");
  std::vector<eng::Ref<eng::SceneObject>> taken;
  // One object is idle, so the first take uses it and the other three are made on demand. The
  // limit of 2 bounds the idle objects, not those in use.
  for (int i = 0; i < 4; ++i) {
    eng::SceneObject* o = manager->Spawn("bullets");
    ASSERT_NE(o, nullptr);
    // A ref turns empty when its object is destroyed, which a plain pointer cannot show; the
    // surplus checks below depend on it.
    taken.push_back(o->ref());
  }
  EXPECT_TRUE(Idle("bullets").empty());

  // The first two returns fill the pool to its limit of 2 and the last two find it full. The
  // parking place follows the number already idle, so taken[0] goes to 5000 and taken[1] to 5005.
  for (auto& o : taken) manager->Recycle("bullets", *o);
  auto idle = Idle("bullets");
  ASSERT_EQ(idle.size(), 2u);
  EXPECT_EQ(idle[1], taken[0].get());
  EXPECT_EQ(idle[0], taken[1].get());
  EXPECT_EQ(X(taken[0].get()), 5000.0f);
  EXPECT_EQ(X(taken[1].get()), 5005.0f);
  EXPECT_FALSE(taken[2]) << "surplus is destroyed";
  EXPECT_FALSE(taken[3]) << "surplus is destroyed";

  EXPECT_EQ(manager->Spawn("bullets"), taken[1].get()) << "last in, first out";
}

TEST_F(PoolTest, IdleObjectDestroyedBySomeoneElseIsSkipped) {
  manager->InitPool<eng::SceneObject>("bullets", 1, 5, "Pools/Bullet");
  eng::SceneObject* idle = Idle("bullets").front();
  // The id is saved before the object is destroyed. Ids are compared rather than addresses, since
  // a new object may be given the old one's memory.
  const auto idleId = idle->InstanceId();
  eng::Destroy(*idle);
  eng::SceneObject* got = manager->Spawn("bullets");
  ASSERT_NE(got, nullptr);
  EXPECT_NE(got->InstanceId(), idleId);
  EXPECT_FALSE(got->Destroyed());
  // The dead entry was taken off the stack on the way, and the object handed out was newly made.
  EXPECT_TRUE(Idle("bullets").empty());
}

TEST_F(PoolTest, CallbacksRunAtTheStartOfEveryTakeAndGiveBack) {
  std::vector<std::string> calls;
  // Starting with 0 objects and a limit of 1 makes both takes create an object and the second
  // return a surplus one, so the callbacks are checked on those paths too.
  manager->InitPool<eng::SceneObject>(
      "bullets", 0, 1, "Pools/Bullet", [&] { calls.push_back("spawn"); }, [&] { calls.push_back("recycle"); });
  auto a = manager->Spawn("bullets")->ref();
  auto b = manager->Spawn("bullets")->ref();
  manager->Recycle("bullets", *a);
  manager->Recycle("bullets", *b);  // surplus: destroyed, the callback still runs
  EXPECT_EQ(calls, (std::vector<std::string>{"spawn", "spawn", "recycle", "recycle"}));
}

TEST_F(PoolTest, PoolForAComponentTypeIsReachedByTheTypeAndItsObjectsGoBackByTheType) {
  eng::LogCapture log;
  manager->InitPool<Bullet>("typed", 1, 3, "Pools/Bullet");
  EXPECT_EQ(log.Lines().at(0).text, "创建池：  pooltest::Bullet    typed");
  // A typed pool is filed under its full type name as well as under the name given to InitPool.
  ASSERT_EQ(manager->tPoolDict.count("pooltest::Bullet"), 1u);

  Bullet* bullet = manager->Spawn<Bullet>();
  ASSERT_NE(bullet, nullptr);
  eng::SceneObject& go = bullet->Object();
  // The manager remembers the key an object was taken by, here the type name, and Recycle compares
  // that key with the one it is given.
  EXPECT_EQ(manager->objIDFromPoolDict.at(go.InstanceId()), "pooltest::Bullet");

  // Taken by type, so the pool's name is the wrong way back even though it is the same pool.
  log.Clear();
  manager->Recycle("typed", go);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "对象放错池了！！   该对象的池是pooltest::Bullet  而你想放入typed");
  EXPECT_TRUE(Idle("typed").empty());

  log.Clear();
  manager->Recycle<Bullet>(go);
  EXPECT_TRUE(log.Lines().empty());
  // The refused return left the record in place, so giving the object back by its type still
  // works.
  EXPECT_EQ(Idle("typed").size(), 1u);
}

struct MisuseCase {
  const char* what;
  // A plain function pointer accepts only lambdas without captures, so the manager and the stray
  // object are passed in as arguments.
  void (*act)(PoolManager&, eng::SceneObject& stray);
  std::string log;
};

TEST_F(PoolTest, MisuseIsLoggedExactlyAndLeavesThePoolsAsTheyWere) {
  manager->InitPool<eng::SceneObject>("bullets", 1, 3, "Pools/Bullet");
  // Only this pool can be reached by type. The objects in "bullets" carry a Bullet component, but
  // that pool was made for plain scene objects, so Spawn<Bullet> finds nothing.
  manager->InitPool<Shell>("shells", 1, 3, "Pools/Shell");
  // Kept out for the whole test: it leaves "bullets" empty for the check after the loop and is
  // later offered to the wrong pool.
  eng::SceneObject* fromBullets = manager->Spawn("bullets");
  eng::SceneObject& stray = eng::CreateObject("Stray");
  const std::string strayId = std::to_string(stray.InstanceId());
  const std::string sceneObjectMessage = "场景物体类型的池不支持此操作，请使用非泛型的方法";

  const MisuseCase cases[] = {
      {"duplicate name", [](PoolManager& m, eng::SceneObject&) { m.InitPool<Shell>("bullets", 2, 2, "Pools/Shell"); },
       "已存在这个池 ====== bullets"},
      {"unknown pool", [](PoolManager& m, eng::SceneObject&) { EXPECT_EQ(m.Spawn("nope"), nullptr); },
       "没有这个池 ===== nope"},
      {"unknown type", [](PoolManager& m, eng::SceneObject&) { EXPECT_EQ(m.Spawn<Bullet>(), nullptr); },
       "不存在这个类型的池 ===== pooltest::Bullet"},
      {"typed take of plain objects",
       [](PoolManager& m, eng::SceneObject&) { EXPECT_EQ(m.Spawn<eng::SceneObject>(), nullptr); }, sceneObjectMessage},
      {"typed give-back of plain objects", [](PoolManager& m, eng::SceneObject& s) { m.Recycle<eng::SceneObject>(s); },
       sceneObjectMessage},
      {"never taken", [](PoolManager& m, eng::SceneObject& s) { m.Recycle("bullets", s); },
       "没有这个ID对象，确定这个对象是从池中取出的吗？？？    " + strayId},
      {"never taken, by type", [](PoolManager& m, eng::SceneObject& s) { m.Recycle<Shell>(s); },
       "没有这个ID对象，确定这个对象是从池中取出的吗？？？    " + strayId},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, so that the count of one line covers this misuse alone.
    eng::LogCapture log;
    c.act(*manager, stray);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text, c.log);
  }
  // The duplicate name must neither add a pool nor file "bullets" under Shell, so the counts stay
  // at two pools by name and one by type.
  EXPECT_EQ(manager->allPoolDict.size(), 2u);
  EXPECT_EQ(manager->tPoolDict.size(), 1u);
  EXPECT_TRUE(Idle("bullets").empty());
  EXPECT_EQ(Idle("shells").size(), 1u);

  // Given back to another pool: logged, and the object stays where it is.
  eng::LogCapture log;
  // An accepted return would park the object under the other pool, so an unchanged parent shows
  // that the refusal came before any move.
  eng::Transform* before = fromBullets->GetTransform().Parent();
  manager->Recycle("shells", *fromBullets);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "对象放错池了！！   该对象的池是bullets  而你想放入shells");
  EXPECT_EQ(fromBullets->GetTransform().Parent(), before);
  EXPECT_EQ(Idle("shells").size(), 1u);
}

TEST_F(PoolTest, MissingTemplateFailsThePoolCreationAndLeavesNoPool) {
  EXPECT_THROW(manager->InitPool<eng::SceneObject>("ghosts", 1, 1, "Pools/Ghost"), std::exception);
  // The failure reaches the caller as an exception, and no entry is left behind that would make
  // the name count as taken.
  EXPECT_EQ(manager->allPoolDict.count("ghosts"), 0u);
}

}  // namespace
