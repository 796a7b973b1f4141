// The JNI backend's making and ending: the VM's classes and methods it keeps, and the game's natives registered.
#include "engine/java/jni/jni_backend.h"

#include <fmt/format.h>

#include "engine/java/jni/jni_shared.h"
#include "engine/java/jni/jvm.h"

namespace java {

using jni::Check;
using jni::ClassNameOf;
using jni::DescriptorOfClassName;
using jni::Dotted;
using jni::EnvFor;
using jni::IsReference;
using jni::JniObject;
using jni::kStaticModifier;
using jni::LocalFrame;
using jni::NewString;
using jni::ParseDescriptor;
using jni::RegisterNatives;
using jni::Shared;
using jni::TakeExceptionText;
using jni::TheRegistry;

namespace {

// Takes the name in JNI's slashed form, such as java/lang/String. The local reference is swapped
// for a global one because locals are valid only on their own thread and until their frame ends.
// The caller owns the result and must delete it.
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

// The class name serves only the error text. A method ID is not a reference, so it needs no
// release, but it holds only while its class stays loaded.
jmethodID MethodId(JNIEnv* env, const Shared& s, jclass cls, const char* cname, const char* name, const char* sig,
                   bool isStatic) {
  jmethodID id = isStatic ? env->GetStaticMethodID(cls, name, sig) : env->GetMethodID(cls, name, sig);
  if (!id) {
    std::string why = TakeExceptionText(env, s);
    throw Exception(fmt::format("Java method {}.{}{} not found ({})", cname, name, sig, why));
  }
  return id;
}

// Reads the wrapper's static TYPE field, which holds the primitive's class: Integer.TYPE is
// int.class, not Integer.class. Reflection tells the two apart when it matches parameter types.
// The caller owns the global reference returned.
jobject PrimitiveType(JNIEnv* env, const Shared& s, jclass wrapper) {
  jfieldID f = env->GetStaticFieldID(wrapper, "TYPE", "Ljava/lang/Class;");
  Check(env, s);
  jobject local = env->GetStaticObjectField(wrapper, f);
  Check(env, s);
  jobject global = env->NewGlobalRef(local);
  env->DeleteLocalRef(local);
  return global;
}

}  // namespace

JniBackend::JniBackend(JavaVM* vm) : vm_(vm), shared_(std::make_shared<Shared>()) {
  if (!vm_) throw Exception("no Java VM was given");
  JNIEnv* env = Env();
  LocalFrame frame(env, 16);
  // With no activity to take a class loader from, Setup uses the loader of the game's own Java
  // class.
  Setup(env, nullptr);
}

JniBackend::JniBackend(JavaVM* vm, jobject activity) : vm_(vm), shared_(std::make_shared<Shared>()) {
  if (!vm_) throw Exception("no Java VM was given");
  JNIEnv* env = Env();
  LocalFrame frame(env, 16);
  Setup(env, activity);
  // The caller's reference may be a local one, so the backend keeps a global reference of its own.
  if (activity) activity_ = env->NewGlobalRef(activity);
}

// Delegates the setup to the first constructor. Once that has finished the object counts as
// constructed, so a throw further down runs the destructor, which releases what Setup acquired.
JniBackend::JniBackend(JavaVM* vm, const std::string& activityClass, const std::string& activityField)
    : JniBackend(vm) {
  JNIEnv* env = Env();
  LocalFrame frame(env, 16);
  jclass cls = FindClass(env, activityClass);
  jstring name = NewString(env, *shared_, activityField);
  // Class.getField finds public fields only, inherited ones included, and raises a Java exception
  // for the rest. That has to be dealt with before most other JNI calls are allowed.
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
  // The field will be read as a static object, so both conditions are checked now. A static int
  // field is refused with "it is a static int field", an instance field without the word static.
  if (!(modifiers & kStaticModifier) || !IsReference(DescriptorOfClassName(typeName)))
    throw Exception(fmt::format("{}.{} is not a static object field (it is a {}{} field)", activityClass, activityField,
                                (modifiers & kStaticModifier) ? "static " : "", typeName));
  // Only the field's ID and class name are kept. Its value is not read here, so it may still be
  // null or change later.
  activityField_ = env->FromReflectedField(field);
  activityClass_ = activityClass;
}

// Fills the shared table of classes and method IDs in dependency order: first what error reporting
// needs, then the reflection tools, then the class loader, and last the game's own Java classes,
// which are loaded through it. Any failure throws.
void JniBackend::Setup(JNIEnv* env, jobject loaderSource) {
  auto& s = *shared_;
  s.vm = vm_;
  // Class and Throwable first: TakeException needs them.
  jclass throwable = env->FindClass("java/lang/Throwable");
  jclass classClass = throwable ? env->FindClass("java/lang/Class") : nullptr;
  if (!throwable || !classClass) {
    // The helpers that put Java's message into an exception rely on the IDs being looked up here,
    // so until these exist the pending exception is simply cleared and a fixed text is thrown.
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
  // Needed only while the method IDs below are looked up; both global references are deleted once
  // that is done.
  jclass methodClass = GlobalClass(env, s, "java/lang/reflect/Method");
  jclass fieldClass = GlobalClass(env, s, "java/lang/reflect/Field");
  // Class.getMethod matches parameter types exactly, so a method taking int is found with
  // int.class and not with the wrapper's class.
  s.booleanType = PrimitiveType(env, s, s.booleanClass);
  s.intType = PrimitiveType(env, s, s.integerClass);
  s.floatType = PrimitiveType(env, s, s.floatClass);
  // The form of forName that accepts a loader, so classes can be looked up through the one chosen
  // below.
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
  // The two branches differ in order. With an activity, its loader is stored first and the game's
  // class is loaded after it; without one, the game's class is loaded first and supplies the
  // loader. Java returns a null loader for classes of the boot loader, and s.loader then stays
  // unset.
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
  // These two outlive the local references, which are enough for the registration and lookups that
  // follow.
  s.handlerClass = static_cast<jclass>(env->NewGlobalRef(handler));
  s.runnableClass = static_cast<jclass>(env->NewGlobalRef(runnable));
  // Done before the backend can create a proxy or a task, so their native methods are bound by the
  // time the host calls one.
  RegisterNatives(env, s, messages, handler, runnable);
  s.newProxy =
      MethodId(env, s, handler, kInvocationHandlerClass, "newProxy", "(Ljava/lang/Class;J)Ljava/lang/Object;", true);
  // JNI names a constructor "<init>" and gives it a void result; J is a Java long.
  s.runnableInit = MethodId(env, s, runnable, kRunnableClass, "<init>", "(J)V", false);

  // Android's own, declared wider than the game's arguments.
  signatures_["android.widget.Toast.makeText"] =
      "(Landroid/content/Context;Ljava/lang/CharSequence;I)Landroid/widget/Toast;";
}

// Takes itself out of use first, then withdraws its registered proxies and tasks, marks the shared
// state closed, and only then deletes its global references.
JniBackend::~JniBackend() {
  // Another backend may have been made current since, and that one must stay.
  if (CurrentBackend() == this) SetBackend(nullptr);
  // Once the VM has ended there is nothing to release references through, so closing the shared
  // state is all that is left.
  if (JvmEnded()) {
    shared_->open = false;
    return;
  }
  {
    // The registry also serves other backends, so only entries that carry this one's shared state
    // are erased, under the registry's lock.
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.proxies, [&](const auto& e) { return e.second.shared == shared_; });
    std::erase_if(r.tasks, [&](const auto& e) { return e.second.shared == shared_; });
  }
  // The state is reference counted and may outlive this backend; the flag tells remaining holders
  // that it has closed.
  shared_->open = false;
  JNIEnv* env = nullptr;
  // An exception leaving a destructor would end the process, so without an environment the cleanup
  // stops here.
  try {
    env = Env();
  } catch (const Exception&) {
    return;
  }
  // A global reference keeps its Java object from being collected until it is deleted.
  for (auto& [name, cls] : classes_) env->DeleteGlobalRef(cls);
  for (auto& [key, entry] : proxies_) env->DeleteGlobalRef(entry.second);
  if (activity_) env->DeleteGlobalRef(activity_);
  auto& s = *shared_;
  // The loader can be null, hence the test before each delete.
  for (jobject ref :
       {static_cast<jobject>(s.classClass), static_cast<jobject>(s.stringClass), static_cast<jobject>(s.throwableClass),
        static_cast<jobject>(s.booleanClass), static_cast<jobject>(s.integerClass), static_cast<jobject>(s.floatClass),
        static_cast<jobject>(s.objectClass), static_cast<jobject>(s.systemClass), static_cast<jobject>(s.handlerClass),
        static_cast<jobject>(s.runnableClass), s.loader, s.booleanType, s.intType, s.floatType})
    if (ref) env->DeleteGlobalRef(ref);
}

// Asked for anew at each use, because a JNIEnv is valid only on the thread it belongs to.
JNIEnv* JniBackend::Env() const { return EnvFor(vm_); }

void JniBackend::DeclareSignature(const std::string& className, const std::string& method, std::string descriptor) {
  // The result is not used: parsing comes first so that a malformed descriptor is met before
  // anything is stored.
  ParseDescriptor(descriptor);
  std::lock_guard lock(mutex_);
  signatures_[className + "." + method] = std::move(descriptor);
  // Methods already resolved under the old signature must be looked up again. The "(" ends the
  // name, so declaring "show" leaves entries for "showAd" alone.
  std::erase_if(methods_, [&](const auto& e) { return e.first.starts_with(className + "." + method + "("); });
}

// Gives null both for a null Object and for one whose handle came from another kind of backend, so
// callers must expect it.
jobject JniBackend::Ref(const Object& object) {
  auto* ref = dynamic_cast<const JniObject*>(object.Handle().get());
  return ref ? ref->Ref() : nullptr;
}

}  // namespace java
