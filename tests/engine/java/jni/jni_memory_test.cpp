// 100,000 analytics calls of the game through JNI leave the JVM's JNI
// references (counted by JVMTI from the heap roots) and the process's
// resident memory where they were. The VM runs interpreted on a fixed,
// pre-touched heap, so neither compiled code nor a growing heap moves the
// process's memory; what could move it is ours.
#include <gtest/gtest.h>
#include <jvmti.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "data/PlayerData.h"
#include "engine/base/log.h"
#include "engine/java/jni/jni_backend.h"
#include "engine/java/jni/jvm.h"
#include "platform/CollectInfoEvent.h"
#include "platform/SendEventService.h"
#include "tests/engine/java/jni/jvm_fixture.h"
#include "wiring/game_app.h"

namespace {

struct RootCount {
  long local = 0;
  long global = 0;
};

jint JNICALL CountRoot(jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo*, jlong, jlong, jlong, jlong*,
                       jlong* referrerTag, jint, void* data) {
  auto* count = static_cast<RootCount*>(data);
  if (referrerTag == nullptr) {  // a root, not a reference from another object
    if (kind == JVMTI_HEAP_REFERENCE_JNI_LOCAL) ++count->local;
    if (kind == JVMTI_HEAP_REFERENCE_JNI_GLOBAL) ++count->global;
  }
  return 0;  // roots only: do not follow them into the heap
}

RootCount JniRoots(JavaVM* vm) {
  jvmtiEnv* jvmti = nullptr;
  EXPECT_EQ(vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_2), JNI_OK);
  jvmtiCapabilities caps{};
  caps.can_tag_objects = 1;
  EXPECT_EQ(jvmti->AddCapabilities(&caps), JVMTI_ERROR_NONE);
  jvmtiHeapCallbacks callbacks{};
  callbacks.heap_reference_callback = &CountRoot;
  RootCount count;
  EXPECT_EQ(jvmti->FollowReferences(0, nullptr, nullptr, &callbacks, &count), JVMTI_ERROR_NONE);
  return count;
}

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

TEST(JniMemory, AHundredThousandAnalyticsCallsLeaveReferencesAndMemoryFlat) {
  JavaVM* vm =
      java::StartJvm({{LIECHAT_BRIDGE_JAR, LIECHAT_TESTHOST_JAR},
                      {"-Xcheck:jni", "-Xint", "-XX:+UseSerialGC", "-Xms48m", "-Xmx48m", "-XX:+AlwaysPreTouch"},
                      {}});
  auto dataDir = std::filesystem::temp_directory_path() / ("liechat-jni-memory-" + std::to_string(::getpid()));
  eng::Log::SetConsoleEnabled(false);
  AppOptions options;
  options.overlays = {LIECHAT_TEST_CONTENT};
  options.dataDir = dataDir.string();
  options.seed = 1;
  auto app = std::make_unique<GameApp>(options);
  PlayerData::Instance().playerData = PlayerDataParam{};
  {
    java::JniBackend backend(vm, jnitest::kActivity, "activity");
    java::ScopedBackend scoped(backend);
    jnitest::TestHost host(backend);
    host.Call("setRecording", {false});
    CollectInfoEvent::ForgetHandles();
    eng::LogCapture log;

    // LevelStart goes out on both paths: two host calls an event.
    auto events = [](int n) {
      EventHelperData data;
      data.val1 = "5";
      for (int i = 0; i < n; ++i)
        SendEventService::Instance().TriggerEvent(CollectInfoEvent::EventType::LevelStart, data);
    };
    events(10'000);  // the first calls find the classes, methods and objects, and keep them
    int callsBefore = host.CallCount();
    RootCount rootsBefore = JniRoots(vm);
    long residentBefore = ResidentBytes();

    events(50'000);

    RootCount rootsAfter = JniRoots(vm);
    long residentAfter = ResidentBytes();
    EXPECT_EQ(host.CallCount() - callsBefore, 100'000) << "every call reached the host";
    EXPECT_EQ(log.Lines().size(), 0u) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(rootsAfter.local, rootsBefore.local) << "JNI local references";
    EXPECT_EQ(rootsAfter.global, rootsBefore.global) << "JNI global references";
    // A leak of one small allocation a call (a global reference, a handle,
    // a string) would come to several MiB here.
    EXPECT_LT(residentAfter - residentBefore, 2L << 20)
        << "resident memory grew from " << residentBefore << " to " << residentAfter << " bytes";
    RecordProperty("jni_local_refs", std::to_string(rootsAfter.local));
    RecordProperty("jni_global_refs", std::to_string(rootsAfter.global));
    RecordProperty("resident_growth_bytes", std::to_string(residentAfter - residentBefore));
    std::cout << "JNI local refs " << rootsBefore.local << " -> " << rootsAfter.local << ", global refs "
              << rootsBefore.global << " -> " << rootsAfter.global << ", resident " << residentBefore << " -> "
              << residentAfter << " bytes\n";

    // The count sees a local reference when there is one.
    JNIEnv* env = backend.Env();
    ASSERT_EQ(env->PushLocalFrame(8), 0);
    for (int i = 0; i < 3; ++i) env->NewStringUTF("held");
    EXPECT_EQ(JniRoots(vm).local, rootsAfter.local + 3);
    env->PopLocalFrame(nullptr);
    CollectInfoEvent::ForgetHandles();
  }
  app.reset();
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
}

}  // namespace
