#pragma once
// What the JNI backend's files share (kept classes and methods, helpers); not for code outside engine/java/jni.
#include <jni.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/java/jni/jni_backend.h"

namespace java {

struct JniBackend::Shared {
  JavaVM* vm = nullptr;
  // False once the backend is gone: host objects still held then (statics
  // that live to the end of the process) leave their reference to the VM.
  std::atomic<bool> open{true};
  jclass classClass = nullptr, stringClass = nullptr, throwableClass = nullptr, booleanClass = nullptr,
         integerClass = nullptr, floatClass = nullptr, objectClass = nullptr, systemClass = nullptr,
         handlerClass = nullptr, runnableClass = nullptr;
  jobject loader = nullptr;  // global; null: JNI FindClass on the thread that made the backend
  jobject booleanType = nullptr, intType = nullptr, floatType = nullptr;  // boolean.class, int.class, float.class
  jmethodID classGetName = nullptr, classForName = nullptr, classGetMethod = nullptr, classGetField = nullptr,
            throwableGetMessage = nullptr, throwableToString = nullptr, methodGetReturnType = nullptr,
            methodGetModifiers = nullptr, fieldGetType = nullptr, fieldGetModifiers = nullptr, booleanValue = nullptr,
            intValue = nullptr, floatValue = nullptr, newProxy = nullptr, runnableInit = nullptr,
            methodGetName = nullptr, methodGetDeclaringClass = nullptr, identityHashCode = nullptr,
            integerValueOf = nullptr, booleanValueOf = nullptr;
};

namespace jni {

using Shared = JniBackend::Shared;
inline constexpr jint kStaticModifier = 0x0008;  // java.lang.reflect.Modifier.STATIC

// ---- threads and exceptions (jni_env.cpp) ----

// The calling thread's environment, attaching the thread, as a daemon, when the VM does not know it.
JNIEnv* EnvFor(JavaVM* vm);
// The pending exception, cleared: its message, or its class name when it has none.
std::string TakeException(JNIEnv* env, const Shared& s);
// The pending exception, cleared, as Java writes it: "java.lang.ClassNotFoundException: com.ad.Missing".
std::string TakeExceptionText(JNIEnv* env, const Shared& s);
// Throws java::Exception for a pending Java exception, clearing it.
void Check(JNIEnv* env, const Shared& s);
// Raises a Java exception for the Java code that called one of our natives.
void ThrowJava(JNIEnv* env, const char* slashedClass, const std::string& message);

// A frame of local references for one call's scope: none of them outlives it.
class LocalFrame {
 public:
  LocalFrame(JNIEnv* env, jint capacity) : env_(env) {
    if (env_->PushLocalFrame(capacity) != 0) {
      env_->ExceptionClear();
      throw Exception("the Java VM has no room for more local references");
    }
  }
  ~LocalFrame() {
    if (env_) env_->PopLocalFrame(nullptr);
  }
  // Ends the frame, keeping `result` as a local reference of the frame outside.
  jobject Pop(jobject result) {
    JNIEnv* env = env_;
    env_ = nullptr;
    return env->PopLocalFrame(result);
  }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

 private:
  JNIEnv* env_;
};

// ---- names and descriptors (jni_descriptors.cpp) ----

std::string Slashed(std::string name);
std::string Dotted(std::string name);
jstring NewString(JNIEnv* env, const Shared& s, std::string_view text);
std::string ClassNameOf(JNIEnv* env, const Shared& s, jclass cls);
// A name as Class.getName gives it ("java.lang.String", "int", "[I") as a descriptor.
std::string DescriptorOfClassName(const std::string& name);
// The class a reference descriptor names, as Class.forName takes it:
// "Ljava/lang/String;" -> "java.lang.String", "[I" -> "[I".
std::string ClassNameOfDescriptor(const std::string& d);

struct Descriptor {
  std::vector<std::string> params;
  std::string result;
};
// Throws java::Exception for a descriptor that does not parse.
Descriptor ParseDescriptor(const std::string& d);
bool IsReference(const std::string& d);
// The descriptor of a result type; `where` names the call in the error for a type no host call returns.
std::string ResultDescriptor(Type result, const std::string& where);
// The descriptor a game value passes as: an object its runtime class, a proxy its interface.
std::string ArgumentDescriptor(const Value& a);

// ---- handles the Java side holds on game things (jni_objects.cpp) ----

struct Registry {
  std::mutex mutex;
  jlong next = 1;
  struct ProxyEntry {
    std::shared_ptr<const ProxyRef> proxy;
    std::shared_ptr<Shared> shared;
  };
  struct TaskEntry {
    Runnable task;
    std::shared_ptr<Shared> shared;
  };
  std::unordered_map<jlong, ProxyEntry> proxies;
  std::unordered_map<jlong, TaskEntry> tasks;
};

Registry& TheRegistry();

// ---- host objects (jni_objects.cpp) ----

class JniObject : public ObjectRef {
 public:
  JniObject(std::shared_ptr<Shared> shared, jobject global, std::string from, std::string runtimeClass)
      : shared_(std::move(shared)), ref_(global), from_(std::move(from)), runtime_(std::move(runtimeClass)) {}
  ~JniObject() override;
  const std::string& ClassName() const override { return from_; }
  std::string Label() const override { return from_; }
  jobject Ref() const { return ref_; }
  const std::string& RuntimeClass() const { return runtime_; }

 private:
  std::shared_ptr<Shared> shared_;
  jobject ref_;
  std::string from_;     // the class that returned it, or "activity"
  std::string runtime_;  // its Java class, dotted
};

// A host object for a reference; `from` names the class it came from.
Object Wrap(JNIEnv* env, const std::shared_ptr<Shared>& s, jobject ref, std::string from);
// A reference a host call returned, as the game takes it: null, a string as text, else a host object from `from`.
Value FromReference(JNIEnv* env, const std::shared_ptr<Shared>& s, jobject ref, std::string from);
// A value the host passed to a proxy, as the game sees it.
Value FromJava(JNIEnv* env, const std::shared_ptr<Shared>& s, jobject o);

// ---- natives of the game's Java side (jni_natives.cpp) ----

// Registers the natives on the game's three Java classes and finds the field where the invocation handler keeps
// its handle. Throws java::Exception naming what the classes lack.
void RegisterNatives(JNIEnv* env, const Shared& s, jclass messages, jclass handler, jclass runnable);

}  // namespace jni
}  // namespace java
