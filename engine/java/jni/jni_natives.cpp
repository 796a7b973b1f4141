// The natives of the game's Java side: messages to scene objects, proxy calls and tasks from the host.
#include <fmt/format.h>

#include <atomic>
#include <exception>
#include <optional>
#include <vector>

#include "engine/base/log.h"
#include "engine/java/jni/jni_shared.h"
#include "engine/java/jni/jni_text.h"
#include "engine/scene/frame_loop.h"

namespace java::jni {

namespace {

// Runs on the main loop, or nowhere when no engine runs: the log is not for other threads.
void LogErrorOnMainLoop(std::string text) {
  // With no engine there is no loop to post to, so the text is dropped.
  if (!eng::Engine::HasCurrent()) return;
  // The text moves into the closure because the post may run after this call has returned.
  eng::Engine::Current().MainLoop().Post([text = std::move(text)] { eng::Log::Error(text); });
}
// Refuses a null target or message with a NullPointerException, while a null arg passes as empty
// text through ToStd. Failures reach the host as a pending Java exception, which Java throws when
// this native returns.
void JNICALL NativeSend(JNIEnv* env, jclass, jstring target, jstring message, jstring arg) {
  try {
    if (!target || !message) {
      ThrowJava(env, "java/lang/NullPointerException", "HostMessages.send needs a target and a message");
      return;
    }
    // Copied out before the engine check so that its error can name both the message and the
    // target.
    std::string t = ToStd(env, target), m = ToStd(env, message), a = ToStd(env, arg);
    if (!eng::Engine::HasCurrent()) {
      ThrowJava(env, "java/lang/IllegalStateException", fmt::format("no game runs to take the message {} to {}", m, t));
      return;
    }
    eng::Engine::Current().PostHostMessage(std::move(t), std::move(m), std::move(a));
  } catch (const std::exception& e) {
    // A C++ exception must not unwind into the VM's frames, so it ends here and goes on as a Java
    // one.
    ThrowJava(env, "java/lang/IllegalStateException", e.what());
  }
}

// Set by RegisterNatives and read by NativeInvoke on whatever thread the host calls from, hence
// atomic.
std::atomic<jfieldID> g_handlerHandle{nullptr};  // NativeInvocationHandler.handle

// Finds the game's proxy by the handle kept in the Java handler, answers Object's own methods here
// and passes other calls on with their arguments converted. An interface call gives Java null.
jobject JNICALL NativeInvoke(JNIEnv* env, jobject self, jobject proxy, jobject method, jobjectArray args) {
  try {
    jlong handle = env->GetLongField(self, g_handlerHandle.load());
    // A copy, so its shared pointers keep the proxy and the kept classes alive after the lock is
    // released. The call itself then runs without the registry's mutex.
    Registry::ProxyEntry entry;
    {
      auto& r = TheRegistry();
      std::lock_guard lock(r.mutex);
      auto it = r.proxies.find(handle);
      if (it != r.proxies.end()) entry = it->second;
    }
    // An unknown handle leaves the entry as it was made, with a null proxy.
    if (!entry.proxy) {
      ThrowJava(env, "java/lang/IllegalStateException", "the game that made this proxy has ended");
      return nullptr;
    }
    const auto& s = entry.shared;
    // Java hands over a null array, not an empty one, for a method without parameters.
    jsize n = args ? env->GetArrayLength(args) : 0;
    // Declared inside the try, so a throw pops the frame before the handler below raises the Java
    // exception.
    LocalFrame frame(env, 8);
    auto name = static_cast<jstring>(env->CallObjectMethod(method, s->methodGetName));
    Check(env, *s);
    std::string methodName = ToStd(env, name);
    auto declaring = static_cast<jclass>(env->CallObjectMethod(method, s->methodGetDeclaringClass));
    Check(env, *s);
    // Java's Proxy also sends hashCode, equals and toString to the handler, with Object as their
    // declaring class.
    if (env->IsSameObject(declaring, s->objectClass)) {
      // The proxy's own identity, not a call of the host interface.
      jobject result = nullptr;
      if (methodName == "hashCode") {
        // Calling the proxy's own hashCode would come back into this native without end.
        jint h = env->CallStaticIntMethod(s->systemClass, s->identityHashCode, proxy);
        Check(env, *s);
        result = env->CallStaticObjectMethod(s->integerClass, s->integerValueOf, h);
      } else if (methodName == "equals") {
        jobject other = n > 0 ? env->GetObjectArrayElement(args, 0) : nullptr;
        Check(env, *s);
        // Identity decides, so equals(null) is false. The answer is boxed because invoke returns
        // an Object.
        result = env->CallStaticObjectMethod(s->booleanClass, s->booleanValueOf,
                                             static_cast<jboolean>(env->IsSameObject(proxy, other)));
      } else if (methodName == "toString") {
        result = NewString(env, *s, "proxy:" + entry.proxy->InterfaceName());
      } else {
        throw Exception("the game's proxy does not answer Object." + methodName);
      }
      // Boxing or making the string can fail, so one check covers the three branches before the
      // result leaves.
      Check(env, *s);
      return frame.Pop(result);
    }
    std::vector<Value> values;
    values.reserve(static_cast<std::size_t>(n));
    for (jsize i = 0; i < n; ++i) {
      jobject a = env->GetObjectArrayElement(args, i);
      Check(env, *s);
      values.push_back(FromJava(env, s, a));
      // Dropped each round so that a long argument list does not fill the frame. An object the
      // game keeps has its own global reference from Wrap.
      env->DeleteLocalRef(a);
    }
    entry.proxy->Call(std::move(methodName), std::move(values));
  } catch (const std::exception& e) {
    ThrowJava(env, "java/lang/IllegalStateException", e.what());
  }
  return nullptr;
}

// Takes the task out of the registry under the lock and runs it after the lock is released, so a
// task may itself use the registry. A second run with the same handle finds nothing and throws.
void JNICALL NativeRun(JNIEnv* env, jclass, jlong handle) {
  std::optional<Runnable> task;
  {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.tasks.find(handle);
    if (it != r.tasks.end()) {
      // Copied first, as the erase destroys the entry.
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
    // Covers what does not derive from std::exception, which has no text to add.
    LogErrorOnMainLoop("a task on the host's UI thread failed");
  }
}

}  // namespace

void RegisterNatives(JNIEnv* env, const Shared& s, jclass messages, jclass handler, jclass runnable) {
  // Name and signature must match the Java declaration exactly, or registering fails with a Java
  // exception pending. Here that is three Strings and a void result.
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
    // Also clears the pending exception, so the caller gets only the C++ one.
    std::string why = TakeExceptionText(env, s);
    throw Exception(fmt::format("the game's Java classes do not declare the natives it registers ({})", why));
  }
  // "J" is a Java long, the type NativeInvoke reads with GetLongField.
  jfieldID handleField = env->GetFieldID(handler, "handle", "J");
  if (!handleField) {
    std::string why = TakeExceptionText(env, s);
    throw Exception(fmt::format("{} has no handle field ({})", kInvocationHandlerClass, why));
  }
  g_handlerHandle = handleField;
}

}  // namespace java::jni
