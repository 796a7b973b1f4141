/*
 * Stands in for a Java host: calls are written down as lines and answered from configured rules or
 * built-in defaults, with no Java involved. A hostcfg text is parsed into a rule, and Configure
 * stores it under its target and method. A backend call records its line first, then looks up the
 * answer. Proxies passed as arguments are remembered, so that HostCallProxy can later call the
 * game back through them.
 */
#include "engine/java/recording/recording_backend.h"

#include "engine/base/std_compat.h"
#include "engine/java/call_line.h"

#include <fmt/format.h>
#include <cctype>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

namespace java {
namespace {

// A host object of the recording host: its class is all it has.
class RecordedObject : public ObjectRef {
 public:
  explicit RecordedObject(std::string className) : className_(std::move(className)) {}
  const std::string& ClassName() const override { return className_; }
  std::string Label() const override { return className_; }

 private:
  std::string className_;
};

// Serves as the activity's class name and so also as its target in rules, as in
// activity.IsADEnable.
constexpr std::string_view kActivity = "activity";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits off the first word.
std::string_view NextWord(std::string_view& s) {
  // Trimming on both sides means the remainder is empty exactly when no word is left, which
  // ParseHostcfg relies on. " a.b returns 1 " gives "a.b" and leaves "returns 1".
  s = Trim(s);
  std::size_t end = 0;
  while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) ++end;
  std::string_view word = s.substr(0, end);
  s = Trim(s.substr(end));
  return word;
}

// What a call without a rule answers: false, zero or empty text, and a null value for the
// remaining types.
Value Default(Type result) {
  switch (result) {
    case Type::Bool:
      return false;
    case Type::Int:
      return 0;
    case Type::Float:
      return 0.0f;
    case Type::String:
      return std::string();
    default:
      return Value();
  }
}

}  // namespace

// ---- configuration ----

Value ValueFromJson(const nlohmann::json& json) {
  using J = nlohmann::json;
  switch (json.type()) {
    case J::value_t::null:
      return Value();
    case J::value_t::boolean:
      return json.get<bool>();
    case J::value_t::number_integer:
    case J::value_t::number_unsigned: {
      // Tested while still unsigned: 18446744073709551615 read as int64 would turn into -1 and
      // pass the range check below.
      if (json.is_number_unsigned() && json.get<std::uint64_t>() > std::numeric_limits<int>::max())
        throw std::invalid_argument(fmt::format("{} does not fit a Java int", json.dump()));
      auto v = json.get<std::int64_t>();
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw std::invalid_argument(fmt::format("{} does not fit a Java int", json.dump()));
      return static_cast<int>(v);
    }
    case J::value_t::number_float:
      return static_cast<float>(json.get<double>());
    case J::value_t::string:
      return json.get<std::string>();
    default:
      // Arrays and objects end up here.
      throw std::invalid_argument(
          fmt::format("a host answer is null, true, false, a number or a string, not {}", json.type_name()));
  }
}

// Reads "TARGET.METHOD VERB ..." into a rule, without touching any backend. Whatever does not fit
// throws std::invalid_argument with the offending text in it.
HostRule ParseHostcfg(std::string_view text) {
  std::string_view rest = text;
  std::string_view targetMethod = NextWord(rest);
  // The last dot splits, since class names have dots too: com.ad.AdCall.showAd becomes target
  // com.ad.AdCall and method showAd.
  auto dot = targetMethod.rfind('.');
  if (targetMethod.empty() || dot == std::string_view::npos || dot == 0 || dot + 1 == targetMethod.size())
    throw std::invalid_argument(
        fmt::format("hostcfg: expected TARGET.METHOD first (e.g. activity.IsADEnable), got '{}'", targetMethod));
  HostRule rule;
  rule.target = std::string(targetMethod.substr(0, dot));
  rule.method = std::string(targetMethod.substr(dot + 1));
  std::string_view verb = NextWord(rest);
  if (verb == "returns") {
    if (rest.empty())
      throw std::invalid_argument(fmt::format("hostcfg {}: 'returns' needs a JSON value", targetMethod));
    nlohmann::json json;
    try {
      // Takes the whole remainder, so text after the first JSON value is an error too.
      json = nlohmann::json::parse(rest);
    } catch (const nlohmann::json::parse_error& e) {
      throw std::invalid_argument(
          fmt::format("hostcfg {}: the answer '{}' is not a JSON value ({})", targetMethod, rest, e.what()));
    }
    try {
      rule.answer = HostAnswer::Returns(ValueFromJson(json));
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument(fmt::format("hostcfg {}: {}", targetMethod, e.what()));
    }
    // "returns null" thus gives the same rule as the verb "null".
    if (rule.answer.value.IsNull()) rule.answer = HostAnswer::Null();
  } else if (verb == "throws") {
    // An unquoted message is taken as written. One that starts with a quote must be a JSON string,
    // which allows escapes in it.
    std::string message(rest);
    if (!rest.empty() && rest.front() == '"') {
      try {
        auto json = nlohmann::json::parse(rest);
        message = json.get<std::string>();
      } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(
            fmt::format("hostcfg {}: the message {} is not one JSON string ({})", targetMethod, rest, e.what()));
      }
    }
    // Catches both a bare "throws" and an empty quoted string.
    if (message.empty()) throw std::invalid_argument(fmt::format("hostcfg {}: 'throws' needs a message", targetMethod));
    rule.answer = HostAnswer::Throws(std::move(message));
  } else if (verb == "null") {
    if (!rest.empty())
      throw std::invalid_argument(fmt::format("hostcfg {}: nothing may follow 'null', got '{}'", targetMethod, rest));
    rule.answer = HostAnswer::Null();
  } else if (verb == "default") {
    if (!rest.empty())
      throw std::invalid_argument(
          fmt::format("hostcfg {}: nothing may follow 'default', got '{}'", targetMethod, rest));
    rule.answer = HostAnswer::Default();
  } else {
    throw std::invalid_argument(fmt::format(
        "hostcfg {}: expected 'returns JSON', 'throws \"MSG\"', 'null' or 'default', got '{}'", targetMethod, verb));
  }
  return rule;
}

// The activity is made once, so HostActivity gives the same object on each call.
RecordingBackend::RecordingBackend() : activity_(std::make_shared<RecordedObject>(std::string(kActivity))) {}

RecordingBackend::~RecordingBackend() {
  // Leaves a backend that was made current after this one in place.
  if (CurrentBackend() == this) SetBackend(nullptr);
}

void RecordingBackend::Configure(std::string target, std::string method, HostAnswer answer) {
  // Default is not stored: it removes the rule, so the built-in answer applies again. Without a
  // rule to remove it does nothing.
  if (answer.kind == HostAnswer::Kind::Default) {
    rules_.erase(std::pair<std::string, std::string>(std::move(target), std::move(method)));
    return;
  }
  // A later rule for the same target and method replaces the earlier one.
  rules_.insert_or_assign({std::move(target), std::move(method)}, std::move(answer));
}

void RecordingBackend::Configure(HostRule rule) {
  Configure(std::move(rule.target), std::move(rule.method), std::move(rule.answer));
}

void RecordingBackend::Hostcfg(std::string_view text) { Configure(ParseHostcfg(text)); }

void RecordingBackend::ClearConfiguration() { rules_.clear(); }

// ---- recording ----

int RecordingBackend::AddObserver(Observer observer) {
  int id = nextObserverId_++;
  observers_.emplace_back(id, std::move(observer));
  return id;
}

void RecordingBackend::RemoveObserver(int id) {
  std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void RecordingBackend::KeepCalls(bool keep) {
  keepCalls_ = keep;
  // The swap gives the memory back at once, where clear() could keep the capacity.
  if (!keep) std::vector<std::string>().swap(calls_);
}

void RecordingBackend::Record(const std::string& line) {
  if (keepCalls_) calls_.push_back(line);
  // Goes over a copy, so an observer may add or remove observers while it runs.
  for (auto& [id, observer] : std::vector(observers_)) observer(line);
}

// The pointer goes into the rule table and holds only until that rule is erased; null means no
// rule.
const HostAnswer* RecordingBackend::Find(std::string_view target, std::string_view method) const {
  auto it = rules_.find(std::pair<std::string, std::string>(target, method));
  return it == rules_.end() ? nullptr : &it->second;
}

Object RecordingBackend::NewObject(const std::string& className) const {
  return Object(std::make_shared<RecordedObject>(className));
}

// A rule comes first, then the shared instance for a static getInstance, then a new object or the
// type's default. A rule's value is returned as configured, without being matched against the
// result type.
Value RecordingBackend::Answer(const std::string& target, const std::string& method, Type result, bool staticCall) {
  if (const HostAnswer* answer = Find(target, method)) {
    switch (answer->kind) {
      case HostAnswer::Kind::Throws:
        throw Exception(answer->message);
      case HostAnswer::Kind::Null:
      case HostAnswer::Kind::Default:
        return Value();
      case HostAnswer::Kind::Returns:
        return answer->value;
    }
  }
  if (staticCall && method == "getInstance") {
    // Made on first use and kept per class, so repeated getInstance calls yield the same object,
    // as a Java singleton would.
    auto it = instances_.find(target);
    if (it == instances_.end()) it = instances_.emplace(target, NewObject(target)).first;
    return it->second;
  }
  // The new object carries the class that was called, so a later call on it is recorded, and
  // matched to rules, under that class.
  if (result == Type::Object) return NewObject(target);
  return Default(result);
}

// Arguments are taken in order, so with several proxies in one call the last becomes lastProxy_.
// For each interface the newest proxy replaces the one before.
void RecordingBackend::Remember(const std::vector<Value>& args) {
  for (const auto& a : args) {
    if (a.GetType() != Type::Proxy) continue;
    auto proxy = a.As<std::shared_ptr<const ProxyRef>>();
    if (!proxy) continue;
    proxies_.insert_or_assign(proxy->InterfaceName(), proxy);
    lastProxy_ = proxy;
  }
}

// ---- Backend ----

Value RecordingBackend::CallStatic(const std::string& className, const std::string& method,
                                   const std::vector<Value>& args, Type result) {
  // Recorded before answering, so a call that a rule makes throw still appears in the transcript.
  // Its proxies are not remembered then, as the throw skips Remember.
  Record(StaticCallLine(className, method, args));
  Value v = Answer(className, method, result, true);
  Remember(args);
  return v;
}

Value RecordingBackend::CallInstance(const Object& target, const std::string& method, const std::vector<Value>& args,
                                     Type result) {
  Record(InstanceCallLine(target, method, args));
  // Rules match the object's class name, not the single object, so two objects of one class share
  // their answers.
  Value v = Answer(target.ClassName(), method, result, false);
  Remember(args);
  return v;
}

Value RecordingBackend::GetStaticField(const std::string& className, const std::string& field, Type result) {
  Record(StaticFieldLine(className, field));
  // Fields use the same rule table as methods. Passing false keeps a field from being treated as a
  // getInstance call.
  return Answer(className, field, result, false);
}

// The task runs at once on the calling thread, before this returns; there is no queue.
void RecordingBackend::RunOnUiThread(const Object& activity, const Runnable& task) {
  Record(UiTaskLine(activity));
  Answer(activity.ClassName(), "runOnUiThread", Type::Void, false);  // a configured throw stops the task
  task.Run();
}

Object RecordingBackend::HostActivity() { return activity_; }

// ---- the host calling back ----

std::shared_ptr<const ProxyRef> RecordingBackend::RememberedProxy(std::string_view interfaceName) const {
  // No name asks for the proxy given last, whatever its interface.
  if (interfaceName.empty()) return lastProxy_;
  auto it = proxies_.find(interfaceName);
  return it == proxies_.end() ? nullptr : it->second;
}

void RecordingBackend::HostCallProxy(std::string method, std::vector<Value> args, std::string_view interfaceName) {
  auto proxy = RememberedProxy(interfaceName);
  if (!proxy) {
    throw Exception(
        interfaceName.empty()
            ? fmt::format("the host cannot call {}: the game has given it no proxy", method)
            : fmt::format("the host cannot call {}: the game has given it no {} proxy", method, interfaceName));
  }
  // The call comes from a thread of the host's, as a real host's would; where
  // there are no threads it comes from this one, and is queued all the same.
  if constexpr (!compat::kThreads) {
    proxy->Call(std::move(method), std::move(args));
    return;
  }
  // An exception leaving a std::thread's function would end the process, so it is carried over and
  // thrown again here. The join comes before the read, and it also keeps the captured locals alive
  // for as long as the thread uses them.
  std::exception_ptr error;
  std::thread host([&] {
    try {
      proxy->Call(std::move(method), std::move(args));
    } catch (...) {
      error = std::current_exception();
    }
  });
  host.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace java
