// Host objects (the game's hold on Java objects) and the registry of handles the Java side holds on game things.
#include "engine/java/jni/jni_shared.h"
#include "engine/java/jni/jni_text.h"
#include "engine/java/jni/jvm.h"

namespace java::jni {

Registry& TheRegistry() {
  static auto* registry = new Registry;  // never destroyed: Java threads may call in while the process ends
  return *registry;
}

JniObject::~JniObject() {
  if (!shared_->open || JvmEnded()) return;
  try {
    EnvFor(shared_->vm)->DeleteGlobalRef(ref_);
  } catch (const Exception&) {
    // a thread that cannot attach any more leaves the reference to the VM
  }
}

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

Value FromReference(JNIEnv* env, const std::shared_ptr<Shared>& s, jobject ref, std::string from) {
  if (!ref) return Value();
  if (env->IsInstanceOf(ref, s->stringClass)) return ToStd(env, static_cast<jstring>(ref));
  return Wrap(env, s, ref, std::move(from));
}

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

}  // namespace java::jni
