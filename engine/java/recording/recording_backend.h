#pragma once
// The host of tests and headless runs: answers every call as configured and
// records it. A call is named by TARGET.METHOD, where TARGET is the Java class
// name for a static call or field, the class an object came from for an
// instance call (an object returned by "com.ad.AdCall" calls as
// "com.ad.AdCall"), and "activity" for the host activity.
//
// Answers when nothing is configured:
//   - a static "getInstance" returns the class's one object (the same every time);
//   - other calls return the default of the type the caller asked for: nothing
//     for void, false, 0, 0.0, empty text; for an object, a new object of the
//     TARGET's class (so a returned object can be called, e.g. a toast's "show");
//   - static fields read the same defaults.
//
// Every call (and field read) is reported to observers as one line, the rest
// of a transcript `host` line:
//   com.ad.AdCall::getInstance()                      static call
//   com.ad.AdCall#showAd("NativeAD_M","WinPanel","")  instance call (label: its class)
//   activity#IsADEnable("WinPanel")                   the host activity
//   android.widget.Toast::LENGTH_LONG                 static field read
// Arguments are JSON values (see java::Value::ToJson). The line is recorded
// before the answer, so a call that throws is recorded too.
//
// A proxy passed to any host method is remembered (unless the call threw), and
// HostCallProxy calls it from a thread of its own, as a real host would.
//
// Main thread only, except where noted.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/java/backend.h"

namespace java {

// How the recording host answers one TARGET.METHOD.
struct HostAnswer {
  enum class Kind { Returns, Throws, Null, Default };  // Default: as if never configured
  Kind kind = Kind::Null;
  Value value;          // Returns
  std::string message;  // Throws: the host's message, as java::Exception::what()

  static HostAnswer Returns(Value v) { return {Kind::Returns, std::move(v), {}}; }
  static HostAnswer Throws(std::string msg) { return {Kind::Throws, {}, std::move(msg)}; }
  static HostAnswer Null() { return {}; }
  static HostAnswer Default() { return {Kind::Default, {}, {}}; }
};

struct HostRule {
  std::string target;  // "com.ad.AdCall", "activity"
  std::string method;  // or a static field's name
  HostAnswer answer;
};

// Parses what follows the scenario command `hostcfg`, as written in the file:
//   TARGET.METHOD returns JSON      JSON: null, true/false, an int, a number, a "string"
//   TARGET.METHOD throws "MSG"      a JSON string, or the bare rest of the line
//   TARGET.METHOD null
//   TARGET.METHOD default           forget what was configured for it
// The method is what follows the last dot. Throws std::invalid_argument with a
// message that says what is wrong.
HostRule ParseHostcfg(std::string_view text);
// A configured result from JSON; integers outside int range, arrays and
// objects are refused with std::invalid_argument.
Value ValueFromJson(const nlohmann::json& json);

class RecordingBackend : public Backend {
 public:
  RecordingBackend();
  ~RecordingBackend() override;

  // ---- configuration ----
  void Configure(std::string target, std::string method, HostAnswer answer);
  void Configure(HostRule rule);
  // ParseHostcfg, then Configure.
  void Hostcfg(std::string_view text);
  void ClearConfiguration();
  // A host standing on this one answers for itself only where nothing is configured.
  bool Configured(std::string_view target, std::string_view method) const { return Find(target, method) != nullptr; }

  // ---- what was called ----
  // Observers see every call. Calls() holds the lines only while a caller (a
  // test) asked to keep them: a long session must not grow with each call.
  using Observer = std::function<void(std::string_view line)>;
  int AddObserver(Observer observer);  // returns an id for RemoveObserver
  void RemoveObserver(int id);
  void KeepCalls(bool keep);  // off: what was kept is dropped
  const std::vector<std::string>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

  // ---- the host calling back ----
  // The proxy the game passed last, or the last one for that interface; null
  // when there is none.
  std::shared_ptr<const ProxyRef> RememberedProxy(std::string_view interfaceName = {}) const;
  // Calls the remembered proxy from a new thread and joins it before
  // returning, so the call is queued on the main loop by then (it takes effect
  // at the next frame). Throws java::Exception when there is no such proxy or
  // no engine runs.
  void HostCallProxy(std::string method, std::vector<Value> args, std::string_view interfaceName = {});

  // ---- Backend ----
  Value CallStatic(const std::string& className, const std::string& method, const std::vector<Value>& args,
                   Type result) override;
  Value CallInstance(const Object& target, const std::string& method, const std::vector<Value>& args,
                     Type result) override;
  Value GetStaticField(const std::string& className, const std::string& field, Type result) override;
  // Records activity#runOnUiThread(runnable) and runs the task at once on the
  // calling thread, which stands in for the host's UI thread.
  void RunOnUiThread(const Object& activity, const Runnable& task) override;
  // Labelled "activity"; the same host object every time.
  Object HostActivity() override;

 private:
  void Record(const std::string& line);
  const HostAnswer* Find(std::string_view target, std::string_view method) const;
  Value Answer(const std::string& target, const std::string& method, Type result, bool staticCall);
  void Remember(const std::vector<Value>& args);
  Object NewObject(const std::string& className) const;

  std::map<std::pair<std::string, std::string>, HostAnswer, std::less<>> rules_;
  bool keepCalls_ = false;
  std::vector<std::string> calls_;
  std::vector<std::pair<int, Observer>> observers_;
  int nextObserverId_ = 1;
  std::map<std::string, Object, std::less<>> instances_;  // class -> its getInstance object
  Object activity_;
  std::map<std::string, std::shared_ptr<const ProxyRef>, std::less<>> proxies_;  // by interface
  std::shared_ptr<const ProxyRef> lastProxy_;
};

}  // namespace java
