// libliechat.so: the game as a library that an app's JVM loads. JNI_OnLoad
// keeps the VM that loads it and registers the natives of liechat.bridge.Game;
// Game.main runs the game on the calling thread, as the liechat command line
// would, with the app's activity as the host activity.
#include <dlfcn.h>
#include <jni.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/java/jni/jni_text.h"
#include "wiring/launch.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace {

constexpr const char* kGameClass = "liechat/bridge/Game";
// Set while a copy of the library is loaded in the VM: a second copy (another
// file) would register its natives over the first and hold a second game.
constexpr const char* kLoadedProperty = "liechat.library";

JavaVM* g_vm = nullptr;
std::atomic<bool> g_running{false};

// One line for the integrator: stderr, and the system log on Android.
void Say(const std::string& line) {
  std::cerr << "liechat: " << line << "\n";
#ifdef __ANDROID__
  __android_log_write(ANDROID_LOG_ERROR, "liechat", line.c_str());
#endif
}

std::filesystem::path LibraryFile() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryFile), &info) && info.dli_fname) return info.dli_fname;
  return {};
}

// Java's strings as the game's UTF-8 (never JNI's modified UTF-8).
using java::jni::NewJavaString;
using java::jni::ToStd;

std::string ClassName(JNIEnv* env, jobject object) {
  jclass cls = env->GetObjectClass(object);
  jclass classClass = env->FindClass("java/lang/Class");
  jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
  auto name = static_cast<jstring>(env->CallObjectMethod(cls, getName));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    name = nullptr;
  }
  std::string out = name ? ToStd(env, name) : "?";
  env->DeleteLocalRef(name);
  env->DeleteLocalRef(classClass);
  env->DeleteLocalRef(cls);
  return out;
}

// The activity methods the game calls (their absence is named at once,
// rather than on the first ad or button that needs them).
struct ActivityMethod {
  const char* name;
  const char* descriptor;
  const char* shown;
};
constexpr ActivityMethod kActivityMethods[] = {
    {"runOnUiThread", "(Ljava/lang/Runnable;)V", "runOnUiThread(Runnable)"},
    {"IsADEnable", "(Ljava/lang/String;)Z", "boolean IsADEnable(String)"},
    {"OnExitGame", "()V", "OnExitGame()"},
    {"MoreGame", "()V", "MoreGame()"},
    {"OnAboutInfo", "()V", "OnAboutInfo()"},
};

// Empty when `activity` can be the host activity; else why not.
std::string CheckActivity(JNIEnv* env, jobject activity) {
  if (!activity) return "no host activity was given (null): pass the activity that runs the game";
  jclass cls = env->GetObjectClass(activity);
  std::string missing;
  for (const auto& m : kActivityMethods) {
    if (env->GetMethodID(cls, m.name, m.descriptor)) continue;
    env->ExceptionClear();
    missing += std::string(missing.empty() ? "" : ", ") + m.shown;
  }
  env->DeleteLocalRef(cls);
  if (missing.empty()) return {};
  return "the activity, a " + ClassName(env, activity) + ", has no " + missing + ": pass the host activity";
}

jint JNICALL Main(JNIEnv* env, jclass, jobject activity, jobjectArray array) {
  if (!array) {
    Say("Game.main: args is null: pass the game's options (new String[0] for none)");
    return 2;
  }
  std::vector<std::string> args;
  for (jsize i = 0, n = env->GetArrayLength(array); i < n; ++i) {
    auto arg = static_cast<jstring>(env->GetObjectArrayElement(array, i));
    if (!arg) {
      Say("Game.main: args[" + std::to_string(i) + "] is null");
      return 2;
    }
    args.push_back(ToStd(env, arg));
    env->DeleteLocalRef(arg);
  }
  if (std::string why = CheckActivity(env, activity); !why.empty()) {
    Say("Game.main: " + why);
    return 2;
  }
  bool idle = false;
  if (!g_running.compare_exchange_strong(idle, true)) {
    Say("Game.main: a game runs already in this process, and only one can; this call returns without running one");
    return 2;
  }
  Embedding embedding{g_vm, activity, LibraryFile()};
  int status = 1;
  try {
    status = RunGame(args, &embedding);
  } catch (...) {
    Say("Game.main: the run ended on an unexpected error");
  }
  g_running = false;
  return status;
}

void JNICALL Pause(JNIEnv*, jclass) { PostFocus(false); }
void JNICALL Resume(JNIEnv*, jclass) { PostFocus(true); }
void JNICALL LowMemory(JNIEnv*, jclass) { PostLowMemory(); }

jclass SystemClass(JNIEnv* env) { return env->FindClass("java/lang/System"); }

// The system property a loaded copy sets; empty when none is.
std::string LoadedCopy(JNIEnv* env) {
  jclass system = SystemClass(env);
  jmethodID get = env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
  jstring key = env->NewStringUTF(kLoadedProperty);
  auto value = static_cast<jstring>(env->CallStaticObjectMethod(system, get, key));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    value = nullptr;
  }
  std::string out = value ? ToStd(env, value) : std::string();
  env->DeleteLocalRef(value);
  env->DeleteLocalRef(key);
  env->DeleteLocalRef(system);
  return out;
}

void SetLoadedCopy(JNIEnv* env, const char* file) {
  jclass system = SystemClass(env);
  jstring key = env->NewStringUTF(kLoadedProperty);
  if (file) {
    jmethodID set =
        env->GetStaticMethodID(system, "setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    jstring value = NewJavaString(env, file);
    jobject previous = env->CallStaticObjectMethod(system, set, key, value);
    if (!env->ExceptionCheck()) env->DeleteLocalRef(previous);
    env->DeleteLocalRef(value);
  } else {
    jmethodID clear = env->GetStaticMethodID(system, "clearProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    jobject previous = env->CallStaticObjectMethod(system, clear, key);
    if (!env->ExceptionCheck()) env->DeleteLocalRef(previous);
  }
  env->ExceptionClear();
  env->DeleteLocalRef(key);
  env->DeleteLocalRef(system);
}

// Fails the load: the line, and an UnsatisfiedLinkError carrying it.
jint Refuse(JNIEnv* env, const std::string& line) {
  Say(line);
  env->ExceptionClear();
  jclass error = env->FindClass("java/lang/UnsatisfiedLinkError");
  if (error) env->ThrowNew(error, ("liechat: " + line).c_str());
  return JNI_ERR;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  std::string self = LibraryFile().string();
  if (std::string other = LoadedCopy(env); !other.empty() || g_vm)
    return Refuse(env, "the game's library is loaded already in this process (" + (other.empty() ? self : other) +
                           "); load it once, with System.loadLibrary(\"liechat\")");
  jclass game = env->FindClass(kGameClass);
  if (!game)
    return Refuse(env,
                  "the app has no class liechat.bridge.Game: package the game's Java side "
                  "(liechat-bridge.jar) with the app");
  static const JNINativeMethod kNatives[] = {
      {const_cast<char*>("main"), const_cast<char*>("(Ljava/lang/Object;[Ljava/lang/String;)I"),
       reinterpret_cast<void*>(&Main)},
      {const_cast<char*>("pause"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Pause)},
      {const_cast<char*>("resume"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Resume)},
      {const_cast<char*>("lowMemory"), const_cast<char*>("()V"), reinterpret_cast<void*>(&LowMemory)},
  };
  if (env->RegisterNatives(game, kNatives, sizeof kNatives / sizeof kNatives[0]) != 0) {
    env->DeleteLocalRef(game);
    return Refuse(env,
                  "liechat.bridge.Game does not declare the game's natives: the app's liechat-bridge.jar "
                  "is not the one this library was built with");
  }
  env->DeleteLocalRef(game);
  SetLoadedCopy(env, self.c_str());
  g_vm = vm;
  return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) SetLoadedCopy(env, nullptr);
  g_vm = nullptr;
}
