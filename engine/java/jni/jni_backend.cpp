#include "engine/java/jni/jni_backend.h"

#include <fmt/format.h>

#include <atomic>
#include <exception>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/log.h"
#include "engine/java/jni/jni_text.h"
#include "engine/java/jni/jvm.h"
#include "engine/scene/frame_loop.h"

namespace java {

using jni::NewJavaString;
using jni::ToStd;

// ---- what host objects, natives and the backend share ----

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

namespace {

using Shared = JniBackend::Shared;
constexpr jint kStaticModifier = 0x0008;  // java.lang.reflect.Modifier.STATIC

// ---- threads ----

// Detaches, when the thread ends, a thread that a call attached.
struct Attachment {
  JavaVM* vm = nullptr;
  ~Attachment() {
    if (vm && !JvmEnded()) vm->DetachCurrentThread();
  }
};
thread_local Attachment t_attachment;

JNIEnv* EnvFor(JavaVM* vm) {
  JNIEnv* env = nullptr;
  jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (rc == JNI_OK) return env;
  if (rc != JNI_EDETACHED) throw Exception("the Java VM does not offer JNI 1.6");
  JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("liechat"), nullptr};
  // As a daemon: a game thread left attached never keeps the VM from ending.
  if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) != JNI_OK)
    throw Exception("cannot attach this thread to the Java VM");
  t_attachment.vm = vm;
  return env;
}

// ---- exceptions ----

// The pending exception, cleared: its message, or its class name when it has none.
std::string TakeException(JNIEnv* env, const Shared& s) {
  jthrowable t = env->ExceptionOccurred();
  env->ExceptionClear();
  if (!t) return "unknown Java error";
  std::string text;
  auto message = static_cast<jstring>(env->CallObjectMethod(t, s.throwableGetMessage));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    message = nullptr;
  }
  if (message) {
    text = ToStd(env, message);
    env->DeleteLocalRef(message);
  }
  if (text.empty()) {
    jclass cls = env->GetObjectClass(t);
    auto name = static_cast<jstring>(env->CallObjectMethod(cls, s.classGetName));
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
      name = nullptr;
    }
    text = name ? ToStd(env, name) : "java.lang.Throwable";
    if (name) env->DeleteLocalRef(name);
    env->DeleteLocalRef(cls);
  }
  env->DeleteLocalRef(t);
  return text;
}

// The pending exception, cleared, as Java writes it: "java.lang.ClassNotFoundException: com.ad.Missing".
std::string TakeExceptionText(JNIEnv* env, const Shared& s) {
  jthrowable t = env->ExceptionOccurred();
  env->ExceptionClear();
  if (!t) return "unknown Java error";
  auto text = static_cast<jstring>(env->CallObjectMethod(t, s.throwableToString));
  std::string out = "java.lang.Throwable";
  if (env->ExceptionCheck())
    env->ExceptionClear();
  else if (text)
    out = ToStd(env, text);
  env->DeleteLocalRef(text);
  env->DeleteLocalRef(t);
  return out;
}

void Check(JNIEnv* env, const Shared& s) {
  if (env->ExceptionCheck()) throw Exception(TakeException(env, s));
}

// Raises a Java exception for the Java code that called one of our natives.
void ThrowJava(JNIEnv* env, const char* slashedClass, const std::string& message) {
  if (env->ExceptionCheck()) return;  // the first error stands
  jclass cls = env->FindClass(slashedClass);
  if (!cls) return;  // FindClass left its own error pending
  jmethodID init = env->GetMethodID(cls, "<init>", "(Ljava/lang/String;)V");
  jstring text = init ? NewJavaString(env, message) : nullptr;
  if (text) {
    auto error = static_cast<jthrowable>(env->NewObject(cls, init, text));
    if (error) env->Throw(error);
    env->DeleteLocalRef(error);
    env->DeleteLocalRef(text);
  }
  env->DeleteLocalRef(cls);
}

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

// ---- names and descriptors ----

std::string Slashed(std::string name) {
  for (char& c : name)
    if (c == '.') c = '/';
  return name;
}

std::string Dotted(std::string name) {
  for (char& c : name)
    if (c == '/') c = '.';
  return name;
}

jstring NewString(JNIEnv* env, const Shared& s, std::string_view text) {
  jstring out = NewJavaString(env, text);
  Check(env, s);
  return out;
}

std::string ClassNameOf(JNIEnv* env, const Shared& s, jclass cls) {
  auto name = static_cast<jstring>(env->CallObjectMethod(cls, s.classGetName));
  Check(env, s);
  std::string out = ToStd(env, name);
  env->DeleteLocalRef(name);
  return out;
}

// A name as Class.getName gives it ("java.lang.String", "int", "[I") as a descriptor.
std::string DescriptorOfClassName(const std::string& name) {
  static const std::map<std::string, std::string, std::less<>> kPrimitives = {
      {"boolean", "Z"}, {"byte", "B"},  {"char", "C"},   {"short", "S"}, {"int", "I"},
      {"long", "J"},    {"float", "F"}, {"double", "D"}, {"void", "V"}};
  if (auto it = kPrimitives.find(name); it != kPrimitives.end()) return it->second;
  if (!name.empty() && name[0] == '[') return Slashed(name);
  return "L" + Slashed(name) + ";";
}

// The class a reference descriptor names, as Class.forName takes it:
// "Ljava/lang/String;" -> "java.lang.String", "[I" -> "[I".
std::string ClassNameOfDescriptor(const std::string& d) {
  if (d[0] == 'L') return Dotted(d.substr(1, d.size() - 2));
  return Dotted(d);
}

struct Descriptor {
  std::vector<std::string> params;
  std::string result;
};

Descriptor ParseDescriptor(const std::string& d) {
  Descriptor out;
  auto bad = [&] { return Exception(fmt::format("'{}' is not a JNI method descriptor", d)); };
  if (d.empty() || d[0] != '(') throw bad();
  std::size_t i = 1;
  auto one = [&](std::size_t& at, bool isResult) {
    std::size_t start = at;
    while (at < d.size() && d[at] == '[') ++at;
    if (at >= d.size()) throw bad();
    if (d[at] == 'L') {
      auto end = d.find(';', at);
      if (end == std::string::npos || end == at + 1) throw bad();
      at = end + 1;
    } else if (std::string_view(isResult && at == start ? "ZBCSIJFDV" : "ZBCSIJFD").find(d[at]) !=
               std::string_view::npos) {
      ++at;
    } else {
      throw bad();
    }
    return d.substr(start, at - start);
  };
  while (i < d.size() && d[i] != ')') out.params.push_back(one(i, false));
  if (i >= d.size()) throw bad();
  ++i;
  out.result = one(i, true);
  if (i != d.size()) throw bad();
  return out;
}

bool IsReference(const std::string& d) { return d[0] == 'L' || d[0] == '['; }

// ---- handles the Java side holds on game things ----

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

Registry& TheRegistry() {
  static auto* registry = new Registry;  // never destroyed: Java threads may call in while the process ends
  return *registry;
}

// ---- host objects ----

class JniObject : public ObjectRef {
 public:
  JniObject(std::shared_ptr<Shared> shared, jobject global, std::string from, std::string runtimeClass)
      : shared_(std::move(shared)), ref_(global), from_(std::move(from)), runtime_(std::move(runtimeClass)) {}
  ~JniObject() override {
    if (!shared_->open || JvmEnded()) return;
    try {
      EnvFor(shared_->vm)->DeleteGlobalRef(ref_);
    } catch (const Exception&) {
      // a thread that cannot attach any more leaves the reference to the VM
    }
  }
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
Object Wrap(JNIEnv* env, const std::shared_ptr<Shared>& s, jobject ref, std::string from) {
  if (!ref) return Object();
  jclass cls = env->GetObjectClass(ref);
  std::string runtime = ClassNameOf(env, *s, cls);
  env->DeleteLocalRef(cls);
  jobject global = env->NewGlobalRef(ref);
  if (!global) {
    env->ExceptionClear();
    throw Exception("the Java VM has no room for another global reference");
  }
  return Object(std::make_shared<JniObject>(s, global, std::move(from), std::move(runtime)));
}

// A value the host passed to a proxy, as the game sees it.
Value FromJava(JNIEnv* env, const std::shared_ptr<Shared>& s, jobject o) {
  if (!o) return Value();
  if (env->IsInstanceOf(o, s->stringClass)) return ToStd(env, static_cast<jstring>(o));
  if (env->IsInstanceOf(o, s->booleanClass)) {
    bool v = env->CallBooleanMethod(o, s->booleanValue);
    Check(env, *s);
    return v;
  }
  if (env->IsInstanceOf(o, s->integerClass)) {
    int v = env->CallIntMethod(o, s->intValue);
    Check(env, *s);
    return v;
  }
  if (env->IsInstanceOf(o, s->floatClass)) {
    float v = env->CallFloatMethod(o, s->floatValue);
    Check(env, *s);
    return v;
  }
  jclass cls = env->GetObjectClass(o);
  std::string name = ClassNameOf(env, *s, cls);
  env->DeleteLocalRef(cls);
  return Wrap(env, s, o, name);
}

// Runs on the main loop, or nowhere when no engine runs: the log is not for other threads.
void LogErrorOnMainLoop(std::string text) {
  if (!eng::Engine::HasCurrent()) return;
  eng::Engine::Current().MainLoop().Post([text = std::move(text)] { eng::Log::Error(text); });
}

// ---- natives of the game's Java side ----

void JNICALL NativeSend(JNIEnv* env, jclass, jstring target, jstring message, jstring arg) {
  try {
    if (!target || !message) {
      ThrowJava(env, "java/lang/NullPointerException", "HostMessages.send needs a target and a message");
      return;
    }
    std::string t = ToStd(env, target), m = ToStd(env, message), a = ToStd(env, arg);
    if (!eng::Engine::HasCurrent()) {
      ThrowJava(env, "java/lang/IllegalStateException", fmt::format("no game runs to take the message {} to {}", m, t));
      return;
    }
    eng::Engine::Current().PostHostMessage(std::move(t), std::move(m), std::move(a));
  } catch (const std::exception& e) {
    ThrowJava(env, "java/lang/IllegalStateException", e.what());
  }
}

std::atomic<jfieldID> g_handlerHandle{nullptr};  // NativeInvocationHandler.handle

jobject JNICALL NativeInvoke(JNIEnv* env, jobject self, jobject proxy, jobject method, jobjectArray args) {
  try {
    jlong handle = env->GetLongField(self, g_handlerHandle.load());
    Registry::ProxyEntry entry;
    {
      auto& r = TheRegistry();
      std::lock_guard lock(r.mutex);
      auto it = r.proxies.find(handle);
      if (it != r.proxies.end()) entry = it->second;
    }
    if (!entry.proxy) {
      ThrowJava(env, "java/lang/IllegalStateException", "the game that made this proxy has ended");
      return nullptr;
    }
    const auto& s = entry.shared;
    jsize n = args ? env->GetArrayLength(args) : 0;
    LocalFrame frame(env, 8);
    auto name = static_cast<jstring>(env->CallObjectMethod(method, s->methodGetName));
    Check(env, *s);
    std::string methodName = ToStd(env, name);
    auto declaring = static_cast<jclass>(env->CallObjectMethod(method, s->methodGetDeclaringClass));
    Check(env, *s);
    if (env->IsSameObject(declaring, s->objectClass)) {
      // The proxy's own identity, not a call of the host interface.
      jobject result = nullptr;
      if (methodName == "hashCode") {
        jint h = env->CallStaticIntMethod(s->systemClass, s->identityHashCode, proxy);
        Check(env, *s);
        result = env->CallStaticObjectMethod(s->integerClass, s->integerValueOf, h);
      } else if (methodName == "equals") {
        jobject other = n > 0 ? env->GetObjectArrayElement(args, 0) : nullptr;
        Check(env, *s);
        result = env->CallStaticObjectMethod(s->booleanClass, s->booleanValueOf,
                                             static_cast<jboolean>(env->IsSameObject(proxy, other)));
      } else if (methodName == "toString") {
        result = NewString(env, *s, "proxy:" + entry.proxy->InterfaceName());
      } else {
        throw Exception("the game's proxy does not answer Object." + methodName);
      }
      Check(env, *s);
      return frame.Pop(result);
    }
    std::vector<Value> values;
    values.reserve(static_cast<std::size_t>(n));
    for (jsize i = 0; i < n; ++i) {
      jobject a = env->GetObjectArrayElement(args, i);
      Check(env, *s);
      values.push_back(FromJava(env, s, a));
      env->DeleteLocalRef(a);
    }
    entry.proxy->Call(std::move(methodName), std::move(values));
  } catch (const std::exception& e) {
    ThrowJava(env, "java/lang/IllegalStateException", e.what());
  }
  return nullptr;
}

void JNICALL NativeRun(JNIEnv* env, jclass, jlong handle) {
  std::optional<Runnable> task;
  {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.tasks.find(handle);
    if (it != r.tasks.end()) {
      task = it->second.task;
      r.tasks.erase(it);  // a task runs once
    }
  }
  if (!task) {
    ThrowJava(env, "java/lang/IllegalStateException", "this game task has run already, or its game has ended");
    return;
  }
  // The host's UI thread must not die of a game error: it is logged instead.
  try {
    task->Run();
  } catch (const std::exception& e) {
    LogErrorOnMainLoop(fmt::format("a task on the host's UI thread failed: {}", e.what()));
  } catch (...) {
    LogErrorOnMainLoop("a task on the host's UI thread failed");
  }
}

jclass GlobalClass(JNIEnv* env, const Shared& s, const char* slashed) {
  jclass local = env->FindClass(slashed);
  if (!local) {
    std::string why = TakeExceptionText(env, s);
    throw Exception(fmt::format("Java class {} not found ({})", Dotted(slashed), why));
  }
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return global;
}

jmethodID MethodId(JNIEnv* env, const Shared& s, jclass cls, const char* cname, const char* name, const char* sig,
                   bool isStatic) {
  jmethodID id = isStatic ? env->GetStaticMethodID(cls, name, sig) : env->GetMethodID(cls, name, sig);
  if (!id) {
    std::string why = TakeExceptionText(env, s);
    throw Exception(fmt::format("Java method {}.{}{} not found ({})", cname, name, sig, why));
  }
  return id;
}

jobject PrimitiveType(JNIEnv* env, const Shared& s, jclass wrapper) {
  jfieldID f = env->GetStaticFieldID(wrapper, "TYPE", "Ljava/lang/Class;");
  Check(env, s);
  jobject local = env->GetStaticObjectField(wrapper, f);
  Check(env, s);
  jobject global = env->NewGlobalRef(local);
  env->DeleteLocalRef(local);
  return global;
}

std::string ResultDescriptor(Type result, const std::string& where) {
  switch (result) {
    case Type::Void:
      return "V";
    case Type::Bool:
      return "Z";
    case Type::Int:
      return "I";
    case Type::Float:
      return "F";
    case Type::String:
      return "Ljava/lang/String;";
    default:
      throw Exception(fmt::format("{}: a host call cannot return a {}", where, TypeName(result)));
  }
}

std::string ArgumentDescriptor(const Value& a) {
  switch (a.GetType()) {
    case Type::Bool:
      return "Z";
    case Type::Int:
      return "I";
    case Type::Float:
      return "F";
    case Type::String:
      return "Ljava/lang/String;";
    case Type::Object: {
      auto* o = dynamic_cast<const JniObject*>(a.As<Object>().Handle().get());
      return o ? DescriptorOfClassName(o->RuntimeClass()) : "Ljava/lang/Object;";
    }
    case Type::Proxy: {
      auto p = a.As<std::shared_ptr<const ProxyRef>>();
      return p ? DescriptorOfClassName(p->InterfaceName()) : "Ljava/lang/Object;";
    }
    case Type::Runnable:
      return "Ljava/lang/Runnable;";
    case Type::Void:
      break;
  }
  return "Ljava/lang/Object;";
}

}  // namespace

// ---- construction ----

JniBackend::JniBackend(JavaVM* vm) : vm_(vm), shared_(std::make_shared<Shared>()) {
  if (!vm_) throw Exception("no Java VM was given");
  JNIEnv* env = Env();
  LocalFrame frame(env, 16);
  Setup(env, nullptr);
}

JniBackend::JniBackend(JavaVM* vm, jobject activity) : vm_(vm), shared_(std::make_shared<Shared>()) {
  if (!vm_) throw Exception("no Java VM was given");
  JNIEnv* env = Env();
  LocalFrame frame(env, 16);
  Setup(env, activity);
  if (activity) activity_ = env->NewGlobalRef(activity);
}

JniBackend::JniBackend(JavaVM* vm, const std::string& activityClass, const std::string& activityField)
    : JniBackend(vm) {
  JNIEnv* env = Env();
  LocalFrame frame(env, 16);
  jclass cls = FindClass(env, activityClass);
  jstring name = NewString(env, *shared_, activityField);
  jobject field = env->CallObjectMethod(cls, shared_->classGetField, name);
  if (env->ExceptionCheck()) {
    std::string why = TakeExceptionText(env, *shared_);
    throw Exception(
        fmt::format("the activity class {} has no public field {} ({})", activityClass, activityField, why));
  }
  jint modifiers = env->CallIntMethod(field, shared_->fieldGetModifiers);
  Check(env, *shared_);
  auto type = static_cast<jclass>(env->CallObjectMethod(field, shared_->fieldGetType));
  Check(env, *shared_);
  std::string typeName = ClassNameOf(env, *shared_, type);
  if (!(modifiers & kStaticModifier) || !IsReference(DescriptorOfClassName(typeName)))
    throw Exception(fmt::format("{}.{} is not a static object field (it is a {}{} field)", activityClass, activityField,
                                (modifiers & kStaticModifier) ? "static " : "", typeName));
  activityField_ = env->FromReflectedField(field);
  activityClass_ = activityClass;
}

void JniBackend::Setup(JNIEnv* env, jobject loaderSource) {
  auto& s = *shared_;
  s.vm = vm_;
  // Class and Throwable first: TakeException needs them.
  jclass throwable = env->FindClass("java/lang/Throwable");
  jclass classClass = throwable ? env->FindClass("java/lang/Class") : nullptr;
  if (!throwable || !classClass) {
    env->ExceptionClear();
    throw Exception("the Java VM has no java.lang.Class");
  }
  s.throwableClass = static_cast<jclass>(env->NewGlobalRef(throwable));
  s.classClass = static_cast<jclass>(env->NewGlobalRef(classClass));
  s.throwableGetMessage = env->GetMethodID(s.throwableClass, "getMessage", "()Ljava/lang/String;");
  s.throwableToString = env->GetMethodID(s.throwableClass, "toString", "()Ljava/lang/String;");
  s.classGetName = env->GetMethodID(s.classClass, "getName", "()Ljava/lang/String;");
  if (!s.throwableGetMessage || !s.throwableToString || !s.classGetName) {
    env->ExceptionClear();
    throw Exception("the Java VM has no Class.getName or Throwable.getMessage");
  }
  s.stringClass = GlobalClass(env, s, "java/lang/String");
  s.booleanClass = GlobalClass(env, s, "java/lang/Boolean");
  s.integerClass = GlobalClass(env, s, "java/lang/Integer");
  s.floatClass = GlobalClass(env, s, "java/lang/Float");
  s.objectClass = GlobalClass(env, s, "java/lang/Object");
  s.systemClass = GlobalClass(env, s, "java/lang/System");
  jclass methodClass = GlobalClass(env, s, "java/lang/reflect/Method");
  jclass fieldClass = GlobalClass(env, s, "java/lang/reflect/Field");
  s.booleanType = PrimitiveType(env, s, s.booleanClass);
  s.intType = PrimitiveType(env, s, s.integerClass);
  s.floatType = PrimitiveType(env, s, s.floatClass);
  s.classForName = MethodId(env, s, s.classClass, "java.lang.Class", "forName",
                            "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;", true);
  s.classGetMethod = MethodId(env, s, s.classClass, "java.lang.Class", "getMethod",
                              "(Ljava/lang/String;[Ljava/lang/Class;)Ljava/lang/reflect/Method;", false);
  s.classGetField = MethodId(env, s, s.classClass, "java.lang.Class", "getField",
                             "(Ljava/lang/String;)Ljava/lang/reflect/Field;", false);
  s.methodGetReturnType =
      MethodId(env, s, methodClass, "java.lang.reflect.Method", "getReturnType", "()Ljava/lang/Class;", false);
  s.methodGetModifiers = MethodId(env, s, methodClass, "java.lang.reflect.Method", "getModifiers", "()I", false);
  s.methodGetName = MethodId(env, s, methodClass, "java.lang.reflect.Method", "getName", "()Ljava/lang/String;", false);
  s.methodGetDeclaringClass =
      MethodId(env, s, methodClass, "java.lang.reflect.Method", "getDeclaringClass", "()Ljava/lang/Class;", false);
  s.identityHashCode =
      MethodId(env, s, s.systemClass, "java.lang.System", "identityHashCode", "(Ljava/lang/Object;)I", true);
  s.integerValueOf = MethodId(env, s, s.integerClass, "java.lang.Integer", "valueOf", "(I)Ljava/lang/Integer;", true);
  s.booleanValueOf = MethodId(env, s, s.booleanClass, "java.lang.Boolean", "valueOf", "(Z)Ljava/lang/Boolean;", true);
  s.fieldGetType = MethodId(env, s, fieldClass, "java.lang.reflect.Field", "getType", "()Ljava/lang/Class;", false);
  s.fieldGetModifiers = MethodId(env, s, fieldClass, "java.lang.reflect.Field", "getModifiers", "()I", false);
  s.booleanValue = MethodId(env, s, s.booleanClass, "java.lang.Boolean", "booleanValue", "()Z", false);
  s.intValue = MethodId(env, s, s.integerClass, "java.lang.Integer", "intValue", "()I", false);
  s.floatValue = MethodId(env, s, s.floatClass, "java.lang.Float", "floatValue", "()F", false);
  jmethodID getLoader =
      MethodId(env, s, s.classClass, "java.lang.Class", "getClassLoader", "()Ljava/lang/ClassLoader;", false);
  env->DeleteGlobalRef(methodClass);
  env->DeleteGlobalRef(fieldClass);

  // The loader every host class comes through: the activity's on Android,
  // where JNI's FindClass on a thread of the game's own would only see the
  // system's classes; else the one that finds the game's Java side here.
  jclass messages = nullptr;
  if (loaderSource) {
    jclass activityClass = env->GetObjectClass(loaderSource);
    jobject loader = env->CallObjectMethod(activityClass, getLoader);
    Check(env, s);
    if (loader) s.loader = env->NewGlobalRef(loader);
    messages = LoadClass(env, kHostMessagesClass);
  } else {
    messages = LoadClass(env, kHostMessagesClass);
    jobject loader = env->CallObjectMethod(messages, getLoader);
    Check(env, s);
    if (loader) s.loader = env->NewGlobalRef(loader);
  }
  jclass handler = LoadClass(env, kInvocationHandlerClass);
  jclass runnable = LoadClass(env, kRunnableClass);
  s.handlerClass = static_cast<jclass>(env->NewGlobalRef(handler));
  s.runnableClass = static_cast<jclass>(env->NewGlobalRef(runnable));
  static const JNINativeMethod kSend[] = {
      {const_cast<char*>("send"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
       reinterpret_cast<void*>(&NativeSend)}};
  static const JNINativeMethod kInvoke[] = {
      {const_cast<char*>("invoke"),
       const_cast<char*>("(Ljava/lang/Object;Ljava/lang/reflect/Method;[Ljava/lang/Object;)Ljava/lang/Object;"),
       reinterpret_cast<void*>(&NativeInvoke)}};
  static const JNINativeMethod kRun[] = {
      {const_cast<char*>("run"), const_cast<char*>("(J)V"), reinterpret_cast<void*>(&NativeRun)}};
  if (env->RegisterNatives(messages, kSend, 1) != 0 || env->RegisterNatives(handler, kInvoke, 1) != 0 ||
      env->RegisterNatives(runnable, kRun, 1) != 0) {
    std::string why = TakeExceptionText(env, s);
    throw Exception(fmt::format("the game's Java classes do not declare the natives it registers ({})", why));
  }
  s.newProxy =
      MethodId(env, s, handler, kInvocationHandlerClass, "newProxy", "(Ljava/lang/Class;J)Ljava/lang/Object;", true);
  jfieldID handleField = env->GetFieldID(handler, "handle", "J");
  if (!handleField) {
    std::string why = TakeExceptionText(env, s);
    throw Exception(fmt::format("{} has no handle field ({})", kInvocationHandlerClass, why));
  }
  g_handlerHandle = handleField;
  s.runnableInit = MethodId(env, s, runnable, kRunnableClass, "<init>", "(J)V", false);

  // Android's own, declared wider than the game's arguments.
  signatures_["android.widget.Toast.makeText"] =
      "(Landroid/content/Context;Ljava/lang/CharSequence;I)Landroid/widget/Toast;";
}

JniBackend::~JniBackend() {
  if (CurrentBackend() == this) SetBackend(nullptr);
  if (JvmEnded()) {
    shared_->open = false;
    return;
  }
  {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.proxies, [&](const auto& e) { return e.second.shared == shared_; });
    std::erase_if(r.tasks, [&](const auto& e) { return e.second.shared == shared_; });
  }
  shared_->open = false;
  JNIEnv* env = nullptr;
  try {
    env = Env();
  } catch (const Exception&) {
    return;
  }
  for (auto& [name, cls] : classes_) env->DeleteGlobalRef(cls);
  for (auto& [key, entry] : proxies_) env->DeleteGlobalRef(entry.second);
  if (activity_) env->DeleteGlobalRef(activity_);
  auto& s = *shared_;
  for (jobject ref :
       {static_cast<jobject>(s.classClass), static_cast<jobject>(s.stringClass), static_cast<jobject>(s.throwableClass),
        static_cast<jobject>(s.booleanClass), static_cast<jobject>(s.integerClass), static_cast<jobject>(s.floatClass),
        static_cast<jobject>(s.objectClass), static_cast<jobject>(s.systemClass), static_cast<jobject>(s.handlerClass),
        static_cast<jobject>(s.runnableClass), s.loader, s.booleanType, s.intType, s.floatType})
    if (ref) env->DeleteGlobalRef(ref);
}

JNIEnv* JniBackend::Env() const { return EnvFor(vm_); }

void JniBackend::DeclareSignature(const std::string& className, const std::string& method, std::string descriptor) {
  ParseDescriptor(descriptor);
  std::lock_guard lock(mutex_);
  signatures_[className + "." + method] = std::move(descriptor);
  std::erase_if(methods_, [&](const auto& e) { return e.first.starts_with(className + "." + method + "("); });
}

jobject JniBackend::Ref(const Object& object) {
  auto* ref = dynamic_cast<const JniObject*>(object.Handle().get());
  return ref ? ref->Ref() : nullptr;
}

// ---- lookups ----

// A local reference to the class, or an exception.
jclass JniBackend::LoadClass(JNIEnv* env, const std::string& className) {
  jclass local = nullptr;
  if (shared_->loader) {
    jstring name = NewString(env, *shared_, className);
    local = static_cast<jclass>(
        env->CallStaticObjectMethod(shared_->classClass, shared_->classForName, name, JNI_TRUE, shared_->loader));
    env->DeleteLocalRef(name);
  } else {
    local = env->FindClass(Slashed(className).c_str());
  }
  if (!local || env->ExceptionCheck()) {
    std::string why = TakeExceptionText(env, *shared_);
    throw Exception(fmt::format("Java class {} not found ({})", className, why));
  }
  return local;
}

jclass JniBackend::FindClass(JNIEnv* env, const std::string& className) {
  {
    std::lock_guard lock(mutex_);
    auto it = classes_.find(className);
    if (it != classes_.end()) return it->second;
  }
  jclass local = LoadClass(env, className);
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  if (!global) {
    env->ExceptionClear();
    throw Exception("the Java VM has no room for another global reference");
  }
  std::lock_guard lock(mutex_);
  auto [it, added] = classes_.emplace(className, global);
  if (!added) env->DeleteGlobalRef(global);  // another thread found it first
  return it->second;
}

const JniBackend::Method& JniBackend::FindMethod(JNIEnv* env, jclass cls, const std::string& className,
                                                 const std::string& method, const std::vector<Value>& args, Type result,
                                                 bool isStatic, const std::string& where) {
  std::string explicitSig;
  std::string params = "(";
  for (const auto& a : args) params += ArgumentDescriptor(a);
  params += ")";
  std::string key =
      fmt::format("{}.{}{}{}{}", className, method, params, isStatic ? "static" : "", static_cast<int>(result));
  {
    std::lock_guard lock(mutex_);
    if (auto it = methods_.find(key); it != methods_.end()) return it->second;
    if (auto it = signatures_.find(className + "." + method); it != signatures_.end()) explicitSig = it->second;
  }
  Method found;
  if (!explicitSig.empty() || result != Type::Object) {
    found.descriptor = explicitSig.empty() ? params + ResultDescriptor(result, where) : explicitSig;
    found.id = isStatic ? env->GetStaticMethodID(cls, method.c_str(), found.descriptor.c_str())
                        : env->GetMethodID(cls, method.c_str(), found.descriptor.c_str());
    if (!found.id) {
      TakeException(env, *shared_);
      throw Exception(fmt::format("{}: {} has no {}method {}{}", where, className, isStatic ? "static " : "", method,
                                  found.descriptor));
    }
  } else {
    // An object result: reflection finds the method by its parameters and tells what it returns.
    LocalFrame frame(env, 8 + static_cast<jint>(args.size()));
    Descriptor d = ParseDescriptor(params + "V");
    jobjectArray types = env->NewObjectArray(static_cast<jsize>(d.params.size()), shared_->classClass, nullptr);
    Check(env, *shared_);
    for (std::size_t i = 0; i < d.params.size(); ++i) {
      const std::string& p = d.params[i];
      jobject type = p == "Z"   ? shared_->booleanType
                     : p == "I" ? shared_->intType
                     : p == "F" ? shared_->floatType
                                : FindClass(env, ClassNameOfDescriptor(p));
      env->SetObjectArrayElement(types, static_cast<jsize>(i), type);
      Check(env, *shared_);
    }
    jstring name = NewString(env, *shared_, method);
    jobject reflected = env->CallObjectMethod(cls, shared_->classGetMethod, name, types);
    if (env->ExceptionCheck()) {
      TakeException(env, *shared_);
      throw Exception(fmt::format("{}: {} has no public method {}{}", where, className, method, params));
    }
    jint modifiers = env->CallIntMethod(reflected, shared_->methodGetModifiers);
    Check(env, *shared_);
    if (static_cast<bool>(modifiers & kStaticModifier) != isStatic)
      throw Exception(fmt::format("{}: {}.{}{} is {}static", where, className, method, params, isStatic ? "not " : ""));
    auto returnType = static_cast<jclass>(env->CallObjectMethod(reflected, shared_->methodGetReturnType));
    Check(env, *shared_);
    std::string ret = DescriptorOfClassName(ClassNameOf(env, *shared_, returnType));
    if (!IsReference(ret))
      throw Exception(fmt::format("{}: {}.{}{} returns {}, not an object", where, className, method, params, ret));
    found.descriptor = params + ret;
    found.id = env->FromReflectedMethod(reflected);
    Check(env, *shared_);
  }
  Descriptor d = ParseDescriptor(found.descriptor);
  found.params = std::move(d.params);
  found.result = std::move(d.result);
  std::lock_guard lock(mutex_);
  return methods_.emplace(std::move(key), std::move(found)).first->second;
}

jobject JniBackend::ProxyObject(JNIEnv* env, const std::shared_ptr<const ProxyRef>& proxy) {
  {
    std::lock_guard lock(mutex_);
    auto it = proxies_.find(proxy.get());
    if (it != proxies_.end()) return it->second.second;
  }
  jclass iface = FindClass(env, proxy->InterfaceName());
  jlong handle;
  {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    handle = r.next++;
    r.proxies[handle] = {proxy, shared_};
  }
  jobject local = env->CallStaticObjectMethod(shared_->handlerClass, shared_->newProxy, iface, handle);
  if (env->ExceptionCheck() || !local) {
    std::string why = TakeExceptionText(env, *shared_);
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.proxies.erase(handle);
    throw Exception(fmt::format("cannot make a Java proxy for {} ({})", proxy->InterfaceName(), why));
  }
  jobject global = env->NewGlobalRef(local);
  env->DeleteLocalRef(local);
  std::lock_guard lock(mutex_);
  auto [it, added] = proxies_.try_emplace(proxy.get(), proxy, global);
  if (!added) env->DeleteGlobalRef(global);
  return it->second.second;
}

jobject JniBackend::RunnableObject(JNIEnv* env, const Runnable& task, std::vector<jlong>& handles) {
  jlong handle;
  {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    handle = r.next++;
    r.tasks.insert_or_assign(handle, Registry::TaskEntry{task, shared_});
  }
  handles.push_back(handle);
  jobject local = env->NewObject(shared_->runnableClass, shared_->runnableInit, handle);
  if (env->ExceptionCheck() || !local) {
    std::string why = TakeExceptionText(env, *shared_);
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.tasks.erase(handle);
    throw Exception(fmt::format("cannot make a Java Runnable ({})", why));
  }
  return local;
}

// ---- calls ----

Value JniBackend::Invoke(JNIEnv* env, jclass cls, jobject target, const std::string& from, const std::string& where,
                         const std::string& className, const std::string& method, const std::vector<Value>& args,
                         Type result) {
  const Method& m = FindMethod(env, cls, className, method, args, result, target == nullptr, where);
  if (m.params.size() != args.size())
    throw Exception(fmt::format("{}: the Java method takes {} arguments ({}), the game passed {}", where,
                                m.params.size(), m.descriptor, args.size()));
  std::vector<jvalue> jargs(args.size());
  std::vector<jlong> tasks;  // handles of tasks made for this call
  auto refuse = [&](std::size_t i) {
    return Exception(fmt::format("{}: argument {} is {} {}, the Java method takes {}", where, i + 1,
                                 TypeName(args[i].GetType()), args[i].ToJson(), m.params[i]));
  };
  try {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const Value& a = args[i];
      const std::string& p = m.params[i];
      switch (p[0]) {
        case 'Z':
          if (a.GetType() != Type::Bool) throw refuse(i);
          jargs[i].z = a.As<bool>() ? JNI_TRUE : JNI_FALSE;
          break;
        case 'I':
          if (a.GetType() != Type::Int) throw refuse(i);
          jargs[i].i = a.As<int>();
          break;
        case 'F':
          if (a.GetType() != Type::Float && a.GetType() != Type::Int) throw refuse(i);
          jargs[i].f = a.As<float>();
          break;
        case 'L':
        case '[': {
          jobject ref = nullptr;
          switch (a.GetType()) {
            case Type::Void:
              break;
            case Type::String:
              ref = NewString(env, *shared_, a.As<std::string>());
              break;
            case Type::Object:
              ref = Ref(a.As<Object>());
              if (!ref) throw Exception(fmt::format("{}: argument {} is an object of another host", where, i + 1));
              break;
            case Type::Proxy:
              if (auto proxy = a.As<std::shared_ptr<const ProxyRef>>()) ref = ProxyObject(env, proxy);
              break;
            case Type::Runnable:
              ref = RunnableObject(env, a.As<Runnable>(), tasks);
              break;
            default:
              throw refuse(i);
          }
          // A reference the declared type does not take would abort the VM: refuse it here.
          if (ref && p != ArgumentDescriptor(a) && !env->IsInstanceOf(ref, FindClass(env, ClassNameOfDescriptor(p))))
            throw refuse(i);
          jargs[i].l = ref;
          break;
        }
        default:
          throw refuse(i);  // long, double, char, byte, short: the game passes none of them
      }
    }
  } catch (...) {
    // Tasks that never reached the host are let go again.
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (jlong handle : tasks) r.tasks.erase(handle);
    throw;
  }
  const jvalue* av = jargs.data();
  jmethodID id = m.id;
  bool st = target == nullptr;
  Value out;
  switch (m.result[0]) {
    case 'V':
      st ? env->CallStaticVoidMethodA(cls, id, av) : env->CallVoidMethodA(target, id, av);
      Check(env, *shared_);
      break;
    case 'Z': {
      jboolean v = st ? env->CallStaticBooleanMethodA(cls, id, av) : env->CallBooleanMethodA(target, id, av);
      Check(env, *shared_);
      out = v != JNI_FALSE;
      break;
    }
    case 'I': {
      jint v = st ? env->CallStaticIntMethodA(cls, id, av) : env->CallIntMethodA(target, id, av);
      Check(env, *shared_);
      out = static_cast<int>(v);
      break;
    }
    case 'F': {
      jfloat v = st ? env->CallStaticFloatMethodA(cls, id, av) : env->CallFloatMethodA(target, id, av);
      Check(env, *shared_);
      out = static_cast<float>(v);
      break;
    }
    case 'L':
    case '[': {
      jobject v = st ? env->CallStaticObjectMethodA(cls, id, av) : env->CallObjectMethodA(target, id, av);
      Check(env, *shared_);
      if (!v) break;
      if (env->IsInstanceOf(v, shared_->stringClass))
        out = ToStd(env, static_cast<jstring>(v));
      else
        out = Wrap(env, shared_, v, from);
      break;
    }
    default:
      throw Exception(fmt::format("{} returns {}, which the game cannot take", where, m.result));
  }
  return out;
}

Value JniBackend::CallStatic(const std::string& className, const std::string& method, const std::vector<Value>& args,
                             Type result) {
  JNIEnv* env = Env();
  LocalFrame frame(env, 8 + 2 * static_cast<jint>(args.size()));
  jclass cls = FindClass(env, className);
  return Invoke(env, cls, nullptr, className, className + "::" + method, className, method, args, result);
}

Value JniBackend::CallInstance(const Object& target, const std::string& method, const std::vector<Value>& args,
                               Type result) {
  auto* ref = dynamic_cast<const JniObject*>(target.Handle().get());
  if (!ref) throw Exception(fmt::format("{} is not an object of the Java VM; cannot call {}", target.Label(), method));
  JNIEnv* env = Env();
  LocalFrame frame(env, 8 + 2 * static_cast<jint>(args.size()));
  jclass cls = env->GetObjectClass(ref->Ref());
  return Invoke(env, cls, ref->Ref(), target.ClassName(), target.Label() + "#" + method, ref->RuntimeClass(), method,
                args, result);
}

Value JniBackend::GetStaticField(const std::string& className, const std::string& field, Type result) {
  JNIEnv* env = Env();
  LocalFrame frame(env, 8);
  jclass cls = FindClass(env, className);
  std::string where = className + "::" + field;
  std::string descriptor;
  jfieldID id = nullptr;
  if (result == Type::Object) {
    jstring name = NewString(env, *shared_, field);
    jobject reflected = env->CallObjectMethod(cls, shared_->classGetField, name);
    if (env->ExceptionCheck()) {
      TakeException(env, *shared_);
      throw Exception(fmt::format("{}: {} has no public field {}", where, className, field));
    }
    jint modifiers = env->CallIntMethod(reflected, shared_->fieldGetModifiers);
    Check(env, *shared_);
    if (!(modifiers & kStaticModifier)) throw Exception(fmt::format("{}: the field is not static", where));
    auto type = static_cast<jclass>(env->CallObjectMethod(reflected, shared_->fieldGetType));
    Check(env, *shared_);
    descriptor = DescriptorOfClassName(ClassNameOf(env, *shared_, type));
    id = env->FromReflectedField(reflected);
    Check(env, *shared_);
  } else {
    descriptor = ResultDescriptor(result, where);
    if (descriptor == "V") throw Exception(where + ": a field has a value type");
    id = env->GetStaticFieldID(cls, field.c_str(), descriptor.c_str());
    if (!id) {
      TakeException(env, *shared_);
      throw Exception(fmt::format("{}: {} has no static field {} of type {}", where, className, field, descriptor));
    }
  }
  Value out;
  switch (descriptor[0]) {
    case 'Z':
      out = env->GetStaticBooleanField(cls, id) != JNI_FALSE;
      break;
    case 'I':
      out = static_cast<int>(env->GetStaticIntField(cls, id));
      break;
    case 'F':
      out = static_cast<float>(env->GetStaticFloatField(cls, id));
      break;
    case 'L':
    case '[': {
      jobject v = env->GetStaticObjectField(cls, id);
      Check(env, *shared_);
      if (!v) break;
      if (env->IsInstanceOf(v, shared_->stringClass))
        out = ToStd(env, static_cast<jstring>(v));
      else
        out = Wrap(env, shared_, v, className);
      break;
    }
    default:
      throw Exception(fmt::format("{} is a {}, which the game cannot take", where, descriptor));
  }
  Check(env, *shared_);
  return out;
}

void JniBackend::RunOnUiThread(const Object& activity, const Runnable& task) {
  CallInstance(activity, "runOnUiThread", {Value(task)}, Type::Void);
}

Object JniBackend::HostActivity() {
  JNIEnv* env = Env();
  LocalFrame frame(env, 8);
  if (activityField_) {
    jclass cls = FindClass(env, activityClass_);
    jobject v = env->GetStaticObjectField(cls, activityField_);
    Check(env, *shared_);
    return Wrap(env, shared_, v, "activity");
  }
  return Wrap(env, shared_, activity_, "activity");
}

bool JniBackend::SameObject(const Object& a, const Object& b) const {
  jobject ra = Ref(a), rb = Ref(b);
  if (!ra || !rb) return a.Handle() == b.Handle();
  return Env()->IsSameObject(ra, rb);
}

}  // namespace java
