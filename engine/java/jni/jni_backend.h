#pragma once
// The Java bridge over JNI: the game's host calls go to real Java classes in a
// real JVM, and the host reaches the game through the game's own small Java
// side (java/, package liechat.bridge): a java.lang.reflect.Proxy whose
// invocation handler is native, a native Runnable for "runOnUiThread", and
// HostMessages.send for messages to named scene objects.
//
// Method signatures come from the C++ types: bool Z, int I, float F, string
// Ljava/lang/String;, a proxy its interface, a task Ljava/lang/Runnable;, an
// object its runtime class, null Ljava/lang/Object;; the result type is the
// one the caller asked for, except for an object result, whose type is read
// by reflection from the method found by its parameters. Where Java declares
// wider parameters than the game passes, the descriptor is given explicitly
// (DeclareSignature; Android's Toast.makeText is declared from the start), and
// every reference argument is checked against it before the call.
//
// Classes are loaded once and kept as global references, by the class loader
// of the host activity (Android: the app's own loader, valid on any thread) or,
// without one, by the loader that found the game's Java side on the thread
// that made the backend. Every call runs in a local frame of its own, so no
// local reference outlives it; after every call a pending Java exception is
// cleared and raised as java::Exception carrying the exception's message (its
// class name when it has none). A thread the VM does not know is attached on
// its first call, as a daemon, and detached when it ends.
//
// Where each part lives, in engine/java/jni/:
//   jni_shared.h         what the files below share (Shared, LocalFrame, the handle registry, JniObject)
//   jni_env.cpp          a thread's environment (attach, detach) and pending exceptions
//   jni_descriptors.cpp  Java names and JNI descriptors of game values and results
//   jni_objects.cpp      host objects and the registry of handles the Java side holds
//   jni_natives.cpp      the natives of the game's Java side (send, proxy invoke, task run)
//   jni_backend.cpp      making and ending the backend: kept classes and methods, natives registered
//   jni_lookups.cpp      classes, methods, proxies and tasks found for a call
//   jni_calls.cpp        the calls: arguments checked, method called, result read back
//   jni_text.cpp         UTF-8 <-> Java strings;  jvm.cpp  the desktop's own VM
#include <jni.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/java/backend.h"

namespace java {

// The names the game's Java side is built with.
inline constexpr const char* kHostMessagesClass = "liechat.bridge.HostMessages";
inline constexpr const char* kInvocationHandlerClass = "liechat.bridge.NativeInvocationHandler";
inline constexpr const char* kRunnableClass = "liechat.bridge.NativeRunnable";

class JniBackend : public Backend {
 public:
  // The Android form: the VM and the activity (any kind of reference; the
  // backend keeps a global one of its own). Classes load through the
  // activity's class loader. Throws java::Exception when the game's Java side
  // cannot be found or its natives cannot be registered.
  JniBackend(JavaVM* vm, jobject activity);
  // The desktop form: the activity is read from the public static field FIELD
  // of CLASS on every HostActivity() call. Throws java::Exception naming what
  // is missing when the class or field does not exist.
  JniBackend(JavaVM* vm, const std::string& activityClass, const std::string& activityField);
  // No activity: HostActivity() answers null.
  explicit JniBackend(JavaVM* vm);
  ~JniBackend() override;
  JniBackend(const JniBackend&) = delete;
  JniBackend& operator=(const JniBackend&) = delete;

  // CLASS.METHOD takes this JNI method descriptor, e.g.
  // "(Landroid/content/Context;Ljava/lang/CharSequence;I)Landroid/widget/Toast;".
  // For an instance call CLASS is the object's runtime class. Throws
  // java::Exception for a descriptor that does not parse. Declare before the
  // calls that need it begin: it is not for a time when other threads call.
  void DeclareSignature(const std::string& className, const std::string& method, std::string descriptor);

  JavaVM* Vm() const { return vm_; }
  // The calling thread's environment, attaching the thread when it is not.
  JNIEnv* Env() const;
  // A class by its dotted name, loaded as every host class is; a global
  // reference the backend keeps. Throws java::Exception when it is missing.
  jclass FindClass(JNIEnv* env, const std::string& className);

  // ---- Backend ----
  Value CallStatic(const std::string& className, const std::string& method, const std::vector<Value>& args,
                   Type result) override;
  Value CallInstance(const Object& target, const std::string& method, const std::vector<Value>& args,
                     Type result) override;
  Value GetStaticField(const std::string& className, const std::string& field, Type result) override;
  void RunOnUiThread(const Object& activity, const Runnable& task) override;
  Object HostActivity() override;
  bool SameObject(const Object& a, const Object& b) const override;

  // A host object's JNI reference (a global one the object owns), or nullptr
  // for null and for objects of another backend.
  static jobject Ref(const Object& object);

  struct Shared;  // what host objects and the natives share with the backend

 private:
  struct Method {
    jmethodID id = nullptr;
    std::string descriptor;
    std::vector<std::string> params;  // one descriptor per parameter
    std::string result;
  };
  void Setup(JNIEnv* env, jobject loaderSource);
  jclass LoadClass(JNIEnv* env, const std::string& className);
  const Method& FindMethod(JNIEnv* env, jclass cls, const std::string& className, const std::string& method,
                           const std::vector<Value>& args, Type result, bool isStatic, const std::string& where);
  jobject ProxyObject(JNIEnv* env, const std::shared_ptr<const ProxyRef>& proxy);
  // `handles` gets the task's handle, to let it go if the call fails before it reaches the host.
  jobject RunnableObject(JNIEnv* env, const Runnable& task, std::vector<jlong>& handles);
  Value Invoke(JNIEnv* env, jclass cls, jobject target, const std::string& from, const std::string& where,
               const std::string& className, const std::string& method, const std::vector<Value>& args, Type result);

  JavaVM* vm_;
  std::shared_ptr<Shared> shared_;
  mutable std::mutex mutex_;  // the caches below; never held across a call into Java
  std::map<std::string, jclass, std::less<>> classes_;
  std::map<std::string, Method, std::less<>> methods_;
  std::map<std::string, std::string, std::less<>> signatures_;  // "class.method" -> descriptor
  std::map<const ProxyRef*, std::pair<std::shared_ptr<const ProxyRef>, jobject>> proxies_;  // global refs
  jobject activity_ = nullptr;                                                              // global; the Android form
  std::string activityClass_;                                                               // the desktop form
  jfieldID activityField_ = nullptr;
};

}  // namespace java
