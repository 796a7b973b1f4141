#include "wiring/jni_host.h"

#include <stdexcept>

#if LIECHAT_JNI_HOST
#include <filesystem>
#include <system_error>

#include "engine/java/jni/jni_backend.h"
#include "engine/java/jni/jni_text.h"
#include "engine/java/jni/jvm.h"
#include "engine/java/observed_backend.h"
#include "wiring/command_line.h"

namespace {

namespace fs = std::filesystem;

// The game's Java side, beside the executable: build/java/ in the build
// tree, share/liechat/java/ once installed.
std::string BridgeJar() {
  std::error_code ec;
  // The link gives the running program's real path, whatever directory it was started from.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  std::vector<fs::path> tried;
  if (!ec) {
    fs::path dir = exe.parent_path();
    // Both places are relative to the parent of the executable's folder: for /x/bin/liechat they
    // are /x/java and /x/share/liechat/java. The first one that exists is taken.
    tried = {dir.parent_path() / "java" / "liechat-bridge.jar",
             dir.parent_path() / "share" / "liechat" / "java" / "liechat-bridge.jar"};
    for (const auto& p : tried)
      if (fs::exists(p, ec)) return p.string();
  }
  std::string where;
  for (const auto& p : tried) where += "\n  " + p.string();
  throw std::runtime_error("the game's Java side (liechat-bridge.jar) is not beside the executable; looked at:" +
                           where);
}

// The dotted name of an object's class.
std::string ClassNameOf(JNIEnv* env, jobject object) {
  jclass cls = env->GetObjectClass(object);
  jclass classClass = env->FindClass("java/lang/Class");
  // Each lookup is skipped when the one before gave null, since JNI calls must not go on with an
  // exception pending.
  jmethodID getName = classClass ? env->GetMethodID(classClass, "getName", "()Ljava/lang/String;") : nullptr;
  auto name = getName ? static_cast<jstring>(env->CallObjectMethod(cls, getName)) : nullptr;
  if (env->ExceptionCheck()) name = nullptr;
  std::string out = java::jni::ToStd(env, name);
  if (name) env->DeleteLocalRef(name);
  // Clears whatever Java threw, so that it does not surface in the caller's next JNI call; the
  // empty name below reports the failure instead.
  env->ExceptionClear();
  if (classClass) env->DeleteLocalRef(classClass);
  env->DeleteLocalRef(cls);
  if (out.empty()) throw java::Exception("cannot read the class name of the host activity");
  return out;
}

// backend_ makes the JNI calls and observed_ wraps it for the observers. activityClass_ is the
// target of scenario commands, and ownsVm_ says whether the VM has to be ended here.
class JniHost : public HostControl {
 public:
  explicit JniHost(const JniHostOptions& options) {
    if (options.vm) {
      // The app's own VM and activity: nothing to make, nothing to end.
      auto* activity = static_cast<jobject>(options.activityObject);
      backend_ = std::make_unique<java::JniBackend>(static_cast<JavaVM*>(options.vm), activity);
      // Without an activity the class name stays empty: the game can still run, but Drive()
      // refuses scenario commands.
      if (activity) activityClass_ = ClassNameOf(backend_->Env(), activity);
      observed_ = std::make_unique<java::ObservedBackend>(*backend_);
      return;
    }
    ownsVm_ = true;
    java::JvmOptions vm;
    vm.classPath.push_back(BridgeJar());
    for (const auto& entry : options.classPath) vm.classPath.push_back(entry);
    vm.options = options.options;
    // The last dot parts class from field: com.example.Main.activity gives com.example.Main and
    // activity. "Main", ".activity" and "Main." are refused, before a VM is started.
    auto dot = options.activity.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == options.activity.size())
      throw UsageError("--jvm-activity takes CLASS.FIELD (e.g. com.example.Main.activity), not \"" + options.activity +
                       "\"");
    JavaVM* jvm = java::StartJvm(vm);
    try {
      activityClass_ = options.activity.substr(0, dot);
      try {
        backend_ = std::make_unique<java::JniBackend>(jvm, activityClass_, options.activity.substr(dot + 1));
      } catch (const java::Exception& e) {
        // Turned into a UsageError so that RunGame() ends with status 2, as for other bad options,
        // and not with 1.
        throw UsageError("--jvm-activity " + options.activity + ": " + e.what());
      }
      // What the field holds must be an activity the game can call: else the
      // back key would find no exit screen, and the player no way out.
      java::Value missing = backend_->CallStatic(
          "liechat.bridge.HostActivityCheck", "missing",
          {java::Value(activityClass_), java::Value(options.activity.substr(dot + 1))}, java::Type::String);
      // The check answers with the reason the activity will not do, or with an empty string when
      // it will.
      if (!missing.As<std::string>().empty())
        throw UsageError("--jvm-activity " + options.activity + ": " + missing.As<std::string>());
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so the VM started
      // above is ended here.
      java::EndJvm();
      throw;
    }
    observed_ = std::make_unique<java::ObservedBackend>(*backend_);
  }

  // A VM the run made ends with the run.
  ~JniHost() override {
    // Taken down from the top: the wrapper refers to the backend, and the backend needs a living
    // VM.
    observed_.reset();
    backend_.reset();
    if (ownsVm_) java::EndJvm();
  }

  java::Backend& Backend() override { return *observed_; }
  int AddObserver(Observer observer) override { return observed_->AddObserver(std::move(observer)); }
  void RemoveObserver(int id) override { observed_->RemoveObserver(id); }

  void Hostcfg(std::string_view text) override { Drive("hostcfg", {std::string(text)}); }
  void CallProxy(const std::string& method, const std::vector<std::string>& args) override {
    // The proxy's method name travels as the first argument: method "m" with args "a", "b" becomes
    // the static call proxy("m", "a", "b").
    std::vector<java::Value> values{method};
    for (const auto& a : args) values.emplace_back(a);
    Drive("proxy", values);
  }
  void SendMessage(const std::string& object, const std::string& message, const std::string& arg) override {
    Drive("message", {object, message, arg});
  }

 private:
  // The scenario's commands are not calls of the game: they bypass the observers.
  void Drive(const std::string& method, const std::vector<java::Value>& args) {
    // Empty when an app handed over its VM without an activity.
    if (activityClass_.empty())
      throw std::runtime_error("the JVM host takes scenario commands through its activity's class; it has none");
    backend_->CallStatic(activityClass_, method, args, java::Type::Void);
  }

  std::unique_ptr<java::JniBackend> backend_;
  std::unique_ptr<java::ObservedBackend> observed_;
  std::string activityClass_;
  bool ownsVm_ = false;
};

}  // namespace

bool HasJniHost() { return true; }

std::unique_ptr<HostControl> MakeJniHost(const JniHostOptions& options) {
  try {
    return std::make_unique<JniHost>(options);
  } catch (const java::Exception& e) {
    // Adds the option's name to Java-side failures. A UsageError is not caught here and reaches
    // RunGame() unchanged.
    throw std::runtime_error(std::string("--host jni: ") + e.what());
  }
}

#else

bool HasJniHost() { return false; }

// Throws instead of returning null, so GameApp can use the result without a check.
std::unique_ptr<HostControl> MakeJniHost(const JniHostOptions&) {
  throw std::runtime_error("--host jni: this build has no JNI host (no JDK was found when it was built)");
}

#endif
