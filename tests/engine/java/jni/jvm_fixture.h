#pragma once
// The JVM of a JNI test process, with the game's Java side and the Java test
// host (host/) on its class path and JNI's own checks on; and a few calls
// into the test host that are not host calls of the game.
#include <gtest/gtest.h>

#include <string>

#include "engine/java/jni/jni_backend.h"
#include "engine/java/jni/jvm.h"

namespace jnitest {

inline constexpr const char* kHost = "liechat.testhost.Host";
inline constexpr const char* kActivity = "liechat.testhost.TestActivity";

// The process ends the VM it made before it exits.
class EndJvmAtExit : public ::testing::Environment {
 public:
  void TearDown() override { java::EndJvm(); }
};
inline ::testing::Environment* const kEndJvmAtExit = ::testing::AddGlobalTestEnvironment(new EndJvmAtExit);

inline JavaVM* Vm() {
  static JavaVM* vm = java::StartJvm({{LIECHAT_BRIDGE_JAR, LIECHAT_TESTHOST_JAR}, {"-Xcheck:jni"}, {}});
  return vm;
}

// The test host's own calls: configuration and what it recorded.
class TestHost {
 public:
  explicit TestHost(java::JniBackend& backend) : backend_(backend) { Call("reset"); }
  void Hostcfg(const std::string& line) { Call("hostcfg", {line}); }
  // The calls recorded since the last take, one a line.
  std::string TakeCalls() { return backend_.CallStatic(kHost, "takeCalls", {}, java::Type::String).As<std::string>(); }
  int CallCount() { return backend_.CallStatic(kHost, "callCount", {}, java::Type::Int).As<int>(); }
  void Call(const std::string& method, const std::vector<java::Value>& args = {}) {
    backend_.CallStatic(kHost, method, args, java::Type::Void);
  }

 private:
  java::JniBackend& backend_;
};

}  // namespace jnitest
