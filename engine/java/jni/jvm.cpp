/*
 * Finds and loads the VM library, then starts the process's one Java VM or adopts one that already
 * runs. StartJvm and EndJvm work under one mutex on a shared VM pointer. A separate flag records
 * that the VM has ended, after which StartJvm refuses to make another.
 */
#include "engine/java/jni/jvm.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "engine/java/java.h"

namespace java {
namespace {

using CreateJavaVM = jint (*)(JavaVM**, void**, void*);
using GetCreatedJavaVMs = jint (*)(JavaVM**, jsize, jsize*);

std::mutex g_mutex;
JavaVM* g_vm = nullptr;
// Atomic because JvmEnded reads it without the mutex, as host objects do when they are destroyed.
std::atomic<bool> g_ended{false};

}  // namespace

std::vector<std::string> JvmLibraryCandidates(const std::string& library) {
  // A library named by the caller is the only candidate; nothing else is tried if it fails.
  if (!library.empty()) return {library};
  std::vector<std::string> out;
  if (const char* home = std::getenv("JAVA_HOME"); home && *home)
    out.push_back((std::filesystem::path(home) / "lib" / "server" / "libjvm.so").string());
#ifdef LIECHAT_BUILD_LIBJVM
  out.push_back(LIECHAT_BUILD_LIBJVM);
#endif
  return out;
}

void* OpenJvmLibrary(const std::string& library) {
  std::string tried;
  auto candidates = JvmLibraryCandidates(library);
  for (const auto& path : candidates) {
    if (void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) return lib;
    // Read once and kept, since dlerror clears its text when called.
    const char* why = dlerror();
    tried += fmt::format("\n  {}: {}", path, why ? why : "cannot be loaded");
  }
  throw Exception(fmt::format(
      "cannot load the Java VM library (libjvm.so){}\ninstall openjdk-17-jdk-headless or set JAVA_HOME",
      candidates.empty() ? std::string(": no JDK was found when the game was built, and JAVA_HOME is not set")
                         : std::string(", tried:") + tried));
}

JavaVM* StartJvm(const JvmOptions& options) {
  // Checked even when a VM already runs, so a missing entry throws in that case too.
  for (const auto& entry : options.classPath) {
    std::error_code ec;
    if (!std::filesystem::exists(entry, ec))
      throw Exception(fmt::format("the Java class path entry {} does not exist", entry));
  }
  std::lock_guard lock(g_mutex);
  if (g_vm) return g_vm;
  if (g_ended) throw Exception("the Java VM of this process has ended; a process makes only one");
  void* lib = OpenJvmLibrary(options.library);
  auto getCreated = reinterpret_cast<GetCreatedJavaVMs>(dlsym(lib, "JNI_GetCreatedJavaVMs"));
  auto create = reinterpret_cast<CreateJavaVM>(dlsym(lib, "JNI_CreateJavaVM"));
  if (!getCreated || !create) throw Exception("the Java VM library has no JNI_CreateJavaVM");

  JavaVM* existing = nullptr;
  jsize count = 0;
  // A VM already in the process is taken as it is, and none of the options below apply to it.
  if (getCreated(&existing, 1, &count) == JNI_OK && count > 0) return g_vm = existing;

  std::string classPath;
  for (const auto& entry : options.classPath) {
    if (!classPath.empty()) classPath += ':';
    classPath += entry;
  }
  std::vector<std::string> texts;
  texts.push_back("-Djava.class.path=" + classPath);
  texts.push_back("-Xrs");
  for (const auto& o : options.options) texts.push_back(o);
  std::vector<JavaVMOption> vmOptions(texts.size());
  // These pointers go into the strings of texts, so texts must not change until create has
  // returned.
  for (std::size_t i = 0; i < texts.size(); ++i) vmOptions[i].optionString = texts[i].data();
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(vmOptions.size());
  args.options = vmOptions.data();
  // An option the VM does not know makes the start fail instead of being skipped.
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  jint rc = create(&vm, reinterpret_cast<void**>(&env), &args);
  if (rc != JNI_OK)
    throw Exception(fmt::format("the Java VM did not start (JNI_CreateJavaVM returned {}); check the JVM options", rc));
  return g_vm = vm;
}

void EndJvm() {
  std::lock_guard lock(g_mutex);
  if (!g_vm) return;
  // Set before the VM goes down, so host objects released while DestroyJavaVM waits no longer call
  // into it.
  g_ended = true;
  g_vm->DestroyJavaVM();
  g_vm = nullptr;
}

bool JvmEnded() { return g_ended; }

}  // namespace java
