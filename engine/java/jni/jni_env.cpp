// A thread's JNI environment, and the Java exceptions a call leaves pending.
#include "engine/java/jni/jni_shared.h"
#include "engine/java/jni/jni_text.h"
#include "engine/java/jni/jvm.h"

namespace java::jni {

namespace {

// Detaches, when the thread ends, a thread that a call attached.
struct Attachment {
  // Stays null on threads that were already attached, so those are left attached when they end.
  JavaVM* vm = nullptr;
  ~Attachment() {
    // Thread-local destructors can run after the VM is gone, when it must no longer be called.
    if (vm && !JvmEnded()) vm->DetachCurrentThread();
  }
};
thread_local Attachment t_attachment;

}  // namespace

// A JNIEnv belongs to one thread, so it is asked for on each call rather than kept. GetEnv answers
// at once for a thread the VM knows.
JNIEnv* EnvFor(JavaVM* vm) {
  JNIEnv* env = nullptr;
  jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (rc == JNI_OK) return env;
  if (rc != JNI_EDETACHED) throw Exception("the Java VM does not offer JNI 1.6");
  JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("liechat"), nullptr};
  // As a daemon: a game thread left attached never keeps the VM from ending.
  if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) != JNI_OK)
    throw Exception("cannot attach this thread to the Java VM");
  // Set only after the attach succeeded, so the destructor detaches nothing this function did not
  // attach.
  t_attachment.vm = vm;
  return env;
}

// The exception is taken and cleared first, because the Java calls that read its text are not
// allowed while it is pending. Nothing is left pending on return.
std::string TakeException(JNIEnv* env, const Shared& s) {
  jthrowable t = env->ExceptionOccurred();
  env->ExceptionClear();
  if (!t) return "unknown Java error";
  std::string text;
  auto message = static_cast<jstring>(env->CallObjectMethod(t, s.throwableGetMessage));
  // getMessage can be overridden and may throw in turn; that second exception is dropped and the
  // class name is used.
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

// Unlike TakeException this asks toString, which normally gives class and message together, as in
// "java.lang.ClassNotFoundException: a.B". The lookups use it where the kind of failure matters.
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

// The opposite direction to Check: it leaves a Java exception pending, which Java sees when the
// native method returns. C++ carries on after it, so the caller still has to return by itself.
void ThrowJava(JNIEnv* env, const char* slashedClass, const std::string& message) {
  if (env->ExceptionCheck()) return;  // the first error stands
  jclass cls = env->FindClass(slashedClass);
  if (!cls) return;  // FindClass left its own error pending
  jmethodID init = env->GetMethodID(cls, "<init>", "(Ljava/lang/String;)V");
  // Without a constructor ID the lookup's own error is already pending, so no further object is
  // made.
  jstring text = init ? NewJavaString(env, message) : nullptr;
  if (text) {
    auto error = static_cast<jthrowable>(env->NewObject(cls, init, text));
    if (error) env->Throw(error);
    env->DeleteLocalRef(error);
    env->DeleteLocalRef(text);
  }
  env->DeleteLocalRef(cls);
}

}  // namespace java::jni
