// Host calls over JNI: arguments checked against the Java method, the call made, its result read back.
#include <fmt/format.h>

#include <vector>

#include "engine/java/jni/jni_shared.h"

namespace java {

using jni::ArgumentDescriptor;
using jni::Check;
using jni::ClassNameOf;
using jni::ClassNameOfDescriptor;
using jni::DescriptorOfClassName;
using jni::FromReference;
using jni::JniObject;
using jni::kStaticModifier;
using jni::LocalFrame;
using jni::NewString;
using jni::ResultDescriptor;
using jni::TakeException;
using jni::TheRegistry;
using jni::Wrap;

// The shared second half of CallStatic and CallInstance: it finds the method, fills one jvalue per
// argument by the descriptor, makes the call and reads the result back. A null `target` means a
// static call, and it steers both the lookup and the choice of Call...MethodA function. The caller
// must hold a LocalFrame, because strings, tasks and results appear here as local references.
// `where` serves error messages only, while `className` is the key under which methods and
// declared signatures are looked up.
Value JniBackend::Invoke(JNIEnv* env, jclass cls, jobject target, const std::string& from, const std::string& where,
                         const std::string& className, const std::string& method, const std::vector<Value>& args,
                         Type result) {
  const Method& m = FindMethod(env, cls, className, method, args, result, target == nullptr, where);
  // The counts can differ only with a declared signature, since otherwise the descriptor is built
  // from these very arguments. The loop below indexes m.params by argument, so this must come
  // first.
  if (m.params.size() != args.size())
    throw Exception(fmt::format("{}: the Java method takes {} arguments ({}), the game passed {}", where,
                                m.params.size(), m.descriptor, args.size()));
  // A jvalue is a union and JNI reads the member the method's descriptor names, without checking.
  // Each case must therefore write exactly the member of its letter.
  std::vector<jvalue> jargs(args.size());
  std::vector<jlong> tasks;  // handles of tasks made for this call
  auto refuse = [&](std::size_t i) {
    return Exception(fmt::format("{}: argument {} is {} {}, the Java method takes {}", where, i + 1,
                                 TypeName(args[i].GetType()), args[i].ToJson(), m.params[i]));
  };
  // The try ends before the Java method is called. Once that call starts, Java may have kept a
  // Runnable for later, so its handle must stay registered even if the call throws.
  try {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const Value& a = args[i];
      const std::string& p = m.params[i];
      // The switch goes by what Java declares, not by the game's type. The first letter is enough:
      // primitives have one letter, and everything else starts with L or [.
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
          // An Int is also taken for a float. Only a declared signature leads here with one,
          // because an Int argument derives I, not F.
          if (a.GetType() != Type::Float && a.GetType() != Type::Int) throw refuse(i);
          jargs[i].f = a.As<float>();
          break;
        case 'L':
        case '[': {
          jobject ref = nullptr;
          switch (a.GetType()) {
            // The game's null leaves `ref` null, which any reference parameter accepts.
            case Type::Void:
              break;
            case Type::String:
              ref = NewString(env, *shared_, a.As<std::string>());
              break;
            case Type::Object:
              // An Object value without a JNI reference ends the call instead of reaching Java as
              // null.
              ref = Ref(a.As<Object>());
              if (!ref) throw Exception(fmt::format("{}: argument {} is an object of another host", where, i + 1));
              break;
            case Type::Proxy:
              // An empty proxy pointer is passed as Java null.
              if (auto proxy = a.As<std::shared_ptr<const ProxyRef>>()) ref = ProxyObject(env, proxy);
              break;
            case Type::Runnable:
              ref = RunnableObject(env, a.As<Runnable>(), tasks);
              break;
            // Bool, Int and Float are not boxed: a 5 for a parameter declared Ljava/lang/Object;
            // is refused.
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
      // Here and below the check comes straight after the call: with an exception pending the
      // returned value means nothing, and few JNI functions may be called.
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
      // `v` is a local reference that ends with the caller's frame, so it is turned into a game
      // value here.
      out = FromReference(env, shared_, v, from);
      break;
    }
    default:
      // Only a declared signature can get here, with a result such as J; the Java method has not
      // been called then.
      throw Exception(fmt::format("{} returns {}, which the game cannot take", where, m.result));
  }
  return out;
}

Value JniBackend::CallStatic(const std::string& className, const std::string& method, const std::vector<Value>& args,
                             Type result) {
  JNIEnv* env = Env();
  // The frame opens before the first local reference is made and closes after the result has
  // become a Value. Three arguments ask for room for 8 + 2 * 3 = 14 references.
  LocalFrame frame(env, 8 + 2 * static_cast<jint>(args.size()));
  jclass cls = FindClass(env, className);
  return Invoke(env, cls, nullptr, className, className + "::" + method, className, method, args, result);
}

Value JniBackend::CallInstance(const Object& target, const std::string& method, const std::vector<Value>& args,
                               Type result) {
  // The cast also gives null for an empty handle, so a null target ends in this exception and
  // never reaches GetObjectClass.
  auto* ref = dynamic_cast<const JniObject*>(target.Handle().get());
  if (!ref) throw Exception(fmt::format("{} is not an object of the Java VM; cannot call {}", target.Label(), method));
  JNIEnv* env = Env();
  LocalFrame frame(env, 8 + 2 * static_cast<jint>(args.size()));
  jclass cls = env->GetObjectClass(ref->Ref());
  // Lookup uses the runtime class, so a signature must be declared under that name and not under a
  // base class or interface.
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
  // The game's Object type does not say which Java class the field has, so reflection reads it.
  // Other types go straight to GetStaticFieldID, which needs the exact type: asking for a Float
  // looks for F and does not find an int field.
  if (result == Type::Object) {
    jstring name = NewString(env, *shared_, field);
    jobject reflected = env->CallObjectMethod(cls, shared_->classGetField, name);
    if (env->ExceptionCheck()) {
      TakeException(env, *shared_);
      throw Exception(fmt::format("{}: {} has no public field {}", where, className, field));
    }
    jint modifiers = env->CallIntMethod(reflected, shared_->fieldGetModifiers);
    Check(env, *shared_);
    // Reflection finds instance fields too, and their IDs must not be given to the
    // GetStatic...Field functions below.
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
      out = FromReference(env, shared_, v, className);
      break;
    }
    default:
      throw Exception(fmt::format("{} is a {}, which the game cannot take", where, descriptor));
  }
  Check(env, *shared_);
  return out;
}

// The Value's type makes the lookup "(Ljava/lang/Runnable;)V" on the activity's runtime class, and
// Invoke registers the task under a handle.
void JniBackend::RunOnUiThread(const Object& activity, const Runnable& task) {
  CallInstance(activity, "runOnUiThread", {Value(task)}, Type::Void);
}

Object JniBackend::HostActivity() {
  JNIEnv* env = Env();
  LocalFrame frame(env, 8);
  // A field ID is set only in the desktop form. Reading the field each time picks up an activity
  // that has been replaced; the class itself comes from the cache.
  if (activityField_) {
    jclass cls = FindClass(env, activityClass_);
    jobject v = env->GetStaticObjectField(cls, activityField_);
    Check(env, *shared_);
    return Wrap(env, shared_, v, "activity");
  }
  return Wrap(env, shared_, activity_, "activity");
}

// Two JNI references to one object can differ as pointers, so the VM has to compare them. When
// either side has no reference the handles are compared: two nulls are the same, a null and a Java
// object are not.
bool JniBackend::SameObject(const Object& a, const Object& b) const {
  jobject ra = Ref(a), rb = Ref(b);
  if (!ra || !rb) return a.Handle() == b.Handle();
  return Env()->IsSameObject(ra, rb);
}

}  // namespace java
