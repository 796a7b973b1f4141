// What a host call needs, found: classes by the host's loader, methods by descriptor, proxies and tasks as objects.
#include <fmt/format.h>

#include "engine/java/jni/jni_shared.h"

namespace java {

using jni::ArgumentDescriptor;
using jni::Check;
using jni::ClassNameOf;
using jni::ClassNameOfDescriptor;
using jni::Descriptor;
using jni::DescriptorOfClassName;
using jni::IsReference;
using jni::kStaticModifier;
using jni::LocalFrame;
using jni::NewString;
using jni::ParseDescriptor;
using jni::Registry;
using jni::ResultDescriptor;
using jni::Slashed;
using jni::TakeException;
using jni::TakeExceptionText;
using jni::TheRegistry;

// A local reference to the class, or an exception.
jclass JniBackend::LoadClass(JNIEnv* env, const std::string& className) {
  // With a loader this is Class.forName, which takes the dotted name and, through JNI_TRUE,
  // initialises the class. Without one, JNI's FindClass takes the slashed name and picks the
  // loader by the calling code.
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

// The lock is dropped while the class loads, because loading can run Java code that comes back
// into this backend, and the mutex is not recursive. Two threads may therefore load the same
// class; the second emplace settles which reference is kept.
jclass JniBackend::FindClass(JNIEnv* env, const std::string& className) {
  {
    std::lock_guard lock(mutex_);
    auto it = classes_.find(className);
    if (it != classes_.end()) return it->second;
  }
  jclass local = LoadClass(env, className);
  // A local reference is good only on this thread and in this frame, while the cache serves every
  // thread.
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

// Looks in the cache, then finds the method by descriptor or by reflection and stores it. The
// reference returned is used without the lock; std::map does not move its elements on insertion,
// so methods added by other threads leave it valid.
const JniBackend::Method& JniBackend::FindMethod(JNIEnv* env, jclass cls, const std::string& className,
                                                 const std::string& method, const std::vector<Value>& args, Type result,
                                                 bool isStatic, const std::string& where) {
  std::string explicitSig;
  std::string params = "(";
  for (const auto& a : args) params += ArgumentDescriptor(a);
  params += ")";
  // The key holds all that changes the answer, so overloads stay apart: f with an Int and f with a
  // Float have "(I)" and "(F)" in theirs.
  std::string key =
      fmt::format("{}.{}{}{}{}", className, method, params, isStatic ? "static" : "", static_cast<int>(result));
  {
    std::lock_guard lock(mutex_);
    if (auto it = methods_.find(key); it != methods_.end()) return it->second;
    // Signatures are kept by class and method name alone, so one declaration stands for every
    // overload of that name.
    if (auto it = signatures_.find(className + "." + method); it != signatures_.end()) explicitSig = it->second;
  }
  Method found;
  if (!explicitSig.empty() || result != Type::Object) {
    // For an Int argument and a Bool result the derived descriptor is "(I)Z". A declared one
    // replaces it whole, result included.
    found.descriptor = explicitSig.empty() ? params + ResultDescriptor(result, where) : explicitSig;
    found.id = isStatic ? env->GetStaticMethodID(cls, method.c_str(), found.descriptor.c_str())
                        : env->GetMethodID(cls, method.c_str(), found.descriptor.c_str());
    if (!found.id) {
      // The failed lookup left a Java error pending. It is cleared here and its text dropped for a
      // message that names the call.
      TakeException(env, *shared_);
      throw Exception(fmt::format("{}: {} has no {}method {}{}", where, className, isStatic ? "static " : "", method,
                                  found.descriptor));
    }
  } else {
    // An object result: reflection finds the method by its parameters and tells what it returns.
    LocalFrame frame(env, 8 + static_cast<jint>(args.size()));
    // The V is there only because the parser requires a result; just the parameters are used.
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
    // getMethod finds public methods, inherited ones too, and wants the exact parameter types.
    jobject reflected = env->CallObjectMethod(cls, shared_->classGetMethod, name, types);
    if (env->ExceptionCheck()) {
      TakeException(env, *shared_);
      throw Exception(fmt::format("{}: {} has no public method {}{}", where, className, method, params));
    }
    jint modifiers = env->CallIntMethod(reflected, shared_->methodGetModifiers);
    Check(env, *shared_);
    // getMethod does not tell static from instance methods, and calling an ID through the wrong
    // family of JNI functions is undefined.
    if (static_cast<bool>(modifiers & kStaticModifier) != isStatic)
      throw Exception(fmt::format("{}: {}.{}{} is {}static", where, className, method, params, isStatic ? "not " : ""));
    auto returnType = static_cast<jclass>(env->CallObjectMethod(reflected, shared_->methodGetReturnType));
    Check(env, *shared_);
    std::string ret = DescriptorOfClassName(ClassNameOf(env, *shared_, returnType));
    if (!IsReference(ret))
      throw Exception(fmt::format("{}: {}.{}{} returns {}, not an object", where, className, method, params, ret));
    // The real return type completes the descriptor, for example "(I)" and "Ljava/lang/String;",
    // so Invoke later reads the result as a reference.
    found.descriptor = params + ret;
    // A method ID is not a local reference, so it outlives this block's frame; it is good for as
    // long as the class stays loaded.
    found.id = env->FromReflectedMethod(reflected);
    Check(env, *shared_);
  }
  Descriptor d = ParseDescriptor(found.descriptor);
  found.params = std::move(d.params);
  found.result = std::move(d.result);
  std::lock_guard lock(mutex_);
  // If another thread stored the same key meanwhile, its entry stays and is the one returned.
  return methods_.emplace(std::move(key), std::move(found)).first->second;
}

// One game proxy keeps one Java object across calls, so Java code that compares listeners by
// identity recognises it. The cache goes by address, and the shared_ptr stored beside it keeps
// that address from being reused.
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
    // Java gets only this number, so the entry must exist before the Java object does. The
    // registry's lock is released before the call into Java.
    handle = r.next++;
    r.proxies[handle] = {proxy, shared_};
  }
  jobject local = env->CallStaticObjectMethod(shared_->handlerClass, shared_->newProxy, iface, handle);
  if (env->ExceptionCheck() || !local) {
    std::string why = TakeExceptionText(env, *shared_);
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // No Java proxy came of it, so the entry is taken out again.
    r.proxies.erase(handle);
    throw Exception(fmt::format("cannot make a Java proxy for {} ({})", proxy->InterfaceName(), why));
  }
  jobject global = env->NewGlobalRef(local);
  env->DeleteLocalRef(local);
  std::lock_guard lock(mutex_);
  auto [it, added] = proxies_.try_emplace(proxy.get(), proxy, global);
  // When two threads built a proxy at once the first one stored wins, and both calls return that
  // object.
  if (!added) env->DeleteGlobalRef(global);
  return it->second.second;
}

// Makes a new handle and a new Java object on every call, even for the same task. The result is a
// local reference, good only within the caller's frame.
jobject JniBackend::RunnableObject(JNIEnv* env, const Runnable& task, std::vector<jlong>& handles) {
  jlong handle;
  {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    handle = r.next++;
    r.tasks.insert_or_assign(handle, Registry::TaskEntry{task, shared_});
  }
  // Recorded before NewObject can fail, so Invoke's cleanup may erase the handle a second time;
  // erasing a missing key does nothing.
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

}  // namespace java
