/*
 * Carries typed values between the game and the current backend, in both directions. An outgoing
 * call is refused if there is no backend or its target is null; otherwise it is passed on, and the
 * raw result is checked against the type the caller asked for. An incoming call on a proxy is
 * posted from the host's thread to the main loop, and looks for its game-side owner only when it
 * is delivered there. The backend pointer and the proxies' owner pointers have no lock, so they
 * rely on being used from the main loop.
 */
#include "engine/java/java.h"

#include <fmt/format.h>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/java/backend.h"
#include "engine/scene/frame_loop.h"

namespace java {
namespace {

Backend* g_backend = nullptr;

// Takes the attempted call as text purely for the error message, so a missing host is reported
// together with what the game was trying to do.
Backend& Current(std::string_view what) {
  if (!g_backend)
    throw Exception(fmt::format("no Java host is attached (java::SetBackend was not called); {} failed", what));
  return *g_backend;
}

// Lives as long as the program, so Object::ClassName can return a reference even when there is no
// handle to ask.
const std::string kEmpty;

std::string Describe(const Value& v) {
  if (v.IsNull()) return "null";
  return fmt::format("{} {}", TypeName(v.GetType()), v.ToJson());
}

// Null gets its own wording because it usually means a missing answer, while a wrong type is shown
// with its value, as in "returned int 3 where a bool was needed".
[[noreturn]] void WrongType(const Value& v, std::string_view where, std::string_view needed) {
  if (v.IsNull()) throw Exception(fmt::format("{} returned null where {} was needed", where, needed));
  throw Exception(fmt::format("{} returned {} where {} was needed", where, Describe(v), needed));
}

[[noreturn]] void NotA(const Value& v, std::string_view needed) {
  throw Exception(fmt::format("expected {}, got {}", needed, Describe(v)));
}

}  // namespace

std::string_view TypeName(Type type) {
  switch (type) {
    case Type::Void:
      return "void";
    case Type::Bool:
      return "bool";
    case Type::Int:
      return "int";
    case Type::Float:
      return "float";
    case Type::String:
      return "string";
    case Type::Object:
      return "object";
    case Type::Proxy:
      return "proxy";
    case Type::Runnable:
      return "runnable";
  }
  // Reached only by a value outside the enum, since the switch covers each enumerator.
  return "void";
}

// ---- Object ----

const std::string& Object::ClassName() const { return handle_ ? handle_->ClassName() : kEmpty; }

std::string Object::Label() const { return handle_ ? handle_->Label() : "null"; }

// Nulls are settled first, so a backend is never asked to compare one. Without a backend, two
// objects are equal only if they share the same handle.
bool operator==(const Object& a, const Object& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  if (g_backend) return g_backend->SameObject(a, b);
  return a.Handle() == b.Handle();
}

// ---- Runnable ----

Runnable::Runnable(std::function<void()> task)
    : task_(std::make_shared<const std::function<void()>>(std::move(task))) {}

void Runnable::Run() const {
  // Calling an empty std::function would throw std::bad_function_call, so an empty task does
  // nothing.
  if (*task_) (*task_)();
}

// ---- Value ----

Value::Value(const Proxy& proxy) : v_(std::shared_ptr<const ProxyRef>(proxy.Ref())) {}

// The numbers are positions in the variant v_, so a change to the order of its alternatives must
// be repeated here. Position 0 is null and reads as Void.
Type Value::GetType() const {
  switch (v_.index()) {
    case 1:
      return Type::Bool;
    case 2:
      return Type::Int;
    case 3:
      return Type::Float;
    case 4:
      return Type::String;
    case 5:
      return Type::Object;
    case 6:
      return Type::Proxy;
    case 7:
      return Type::Runnable;
    default:
      return Type::Void;
  }
}

template <>
bool Value::As<bool>() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  NotA(*this, "a bool");
}

template <>
int Value::As<int>() const {
  if (auto* i = std::get_if<int>(&v_)) return *i;
  NotA(*this, "an int");
}

template <>
float Value::As<float>() const {
  if (auto* f = std::get_if<float>(&v_)) return *f;
  // The one widening allowed. Ints beyond 24 bits may round: 16777217 becomes 16777216.
  if (auto* i = std::get_if<int>(&v_)) return static_cast<float>(*i);
  NotA(*this, "a float");
}

template <>
std::string Value::As<std::string>() const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  NotA(*this, "a string");
}

template <>
Object Value::As<Object>() const {
  if (IsNull()) return Object();
  if (auto* o = std::get_if<Object>(&v_)) return *o;
  NotA(*this, "an object");
}

template <>
Runnable Value::As<Runnable>() const {
  if (auto* r = std::get_if<Runnable>(&v_)) return *r;
  NotA(*this, "a runnable");
}

template <>
std::shared_ptr<const ProxyRef> Value::As<std::shared_ptr<const ProxyRef>>() const {
  // A null proxy pointer still has the type Proxy, so it is returned here and does not throw.
  if (auto* p = std::get_if<std::shared_ptr<const ProxyRef>>(&v_)) return *p;
  NotA(*this, "a proxy");
}

std::string Value::ToJson() const {
  switch (GetType()) {
    case Type::Void:
      return "null";
    case Type::Bool:
      return std::get<bool>(v_) ? "true" : "false";
    case Type::Int:
      return std::to_string(std::get<int>(v_));
    case Type::Float: {
      float f = std::get<float>(v_);
      // Handled before the fraction check below, which would otherwise turn "nan" into "nan.0".
      if (std::isnan(f)) return "NaN";
      if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
      // Shortest text that reads back as the same float; a fraction is always
      // shown so that a float argument never looks like an int one.
      std::string text = fmt::format("{}", f);
      // Text such as "1" becomes "1.0", while "0.5" and "1e+20" stay as they are.
      if (text.find_first_of(".e") == std::string::npos) text += ".0";
      return text;
    }
    case Type::String:
      // The replace handler puts a substitute character where the bytes are not valid UTF-8; the
      // default handler would throw, and logging a call could then make it fail.
      return nlohmann::json(std::get<std::string>(v_)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case Type::Object:
      return std::get<Object>(v_).Label();
    case Type::Proxy: {
      const auto& p = std::get<std::shared_ptr<const ProxyRef>>(v_);
      return p ? "proxy:" + p->InterfaceName() : "null";
    }
    case Type::Runnable:
      return "runnable";
  }
  return "null";
}

// Values of different types are never equal, so int 1 differs from float 1.0. Two objects are
// compared through the current backend, two proxies by pointer.
bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

// ---- proxies ----

void ProxyRef::Call(std::string method, std::vector<Value> args) const {
  // Read from the host's thread: the engine outlives every host thread it
  // lets run, so the pointer is stable while we post.
  if (!eng::Engine::HasCurrent())
    throw Exception(fmt::format("the host called {}.{} but no engine runs to take the call", interfaceName_, method));
  // The closure owns the method name and arguments, because the host's call has returned by the
  // time it runs. Holding self keeps this ref alive until then, even if both host and game let go
  // of it.
  eng::Engine::Current().MainLoop().Post(
      [self = shared_from_this(), m = std::move(method), a = std::move(args)] { self->Deliver(m, a); });
}

void ProxyRef::Deliver(const std::string& method, const std::vector<Value>& args) const {
  // Tested at delivery, not when posting: the Proxy may be destroyed while the call waits in the
  // queue.
  if (!owner_) {
    eng::Log::Warning(fmt::format("the host called {}.{} on a proxy the game no longer holds; dropped", interfaceName_,
                                  eng::LogText::Cut(method)));
    return;
  }
  owner_->OnHostCall(method, args);
}

Proxy::Proxy(std::string interfaceName, Handler handler)
    : ref_(std::make_shared<ProxyRef>(std::move(interfaceName))), handler_(std::move(handler)) {
  // A plain back pointer, so the ref does not keep the Proxy alive. Proxy cannot be copied or
  // moved, so the address stays right until the destructor clears it.
  ref_->owner_ = this;
}

// The host may hold the ref for longer than the game holds the Proxy; calls delivered from now on
// find no owner and are dropped.
Proxy::~Proxy() { ref_->owner_ = nullptr; }

void Proxy::OnHostCall(std::string_view method, const std::vector<Value>& args) {
  if (!handler_) {
    eng::Log::Warning(fmt::format("proxy {} has no handler for {}", InterfaceName(), eng::LogText::Cut(method)));
    return;
  }
  handler_(method, args);
}

// ---- calls ----

Object HostActivity() { return Current("getting the host activity").HostActivity(); }

void RunOnUiThread(const Runnable& task) {
  // Fetched once, so the object tested for null is the same one handed to the backend.
  Object activity = HostActivity();
  if (activity.IsNull()) throw Exception("the host has no activity to run a UI task on");
  Current("runOnUiThread").RunOnUiThread(activity, task);
}

namespace detail {

std::string Where(std::string_view target, std::string_view separator, std::string_view member) {
  std::string s;
  s.reserve(target.size() + separator.size() + member.size());
  s.append(target).append(separator).append(member);
  return s;
}

Value CallStatic(const std::string& className, std::string_view method, const std::vector<Value>& args, Type result) {
  auto& backend = Current(Where(className, "::", method));
  return backend.CallStatic(className, std::string(method), args, result);
}

Value CallInstance(const Object& target, std::string_view method, std::vector<Value> args, Type result) {
  // Must come before the backend is reached, since backends are promised a target that is not
  // null.
  if (target.IsNull()) throw Exception(fmt::format("cannot call {} on a null Java object", method));
  auto& backend = Current(Where(target.Label(), "#", method));
  // Both spellings of a UI task reach the backend the same way.
  if (method == "runOnUiThread" && args.size() == 1 && args[0].GetType() == Type::Runnable && result == Type::Void) {
    backend.RunOnUiThread(target, args[0].As<Runnable>());
    return Value();
  }
  return backend.CallInstance(target, std::string(method), args, result);
}

Value GetStaticField(const std::string& className, std::string_view field, Type result) {
  auto& backend = Current(Where(className, "::", field));
  return backend.GetStaticField(className, std::string(field), result);
}

// The Convert functions test the type before calling As, so that the error names the host call and
// not just the value. None of them parses or narrows: a float result is refused where an int is
// needed.
template <>
bool Convert<bool>(const Value& v, std::string_view where) {
  if (v.GetType() != Type::Bool) WrongType(v, where, "a bool");
  return v.As<bool>();
}

template <>
int Convert<int>(const Value& v, std::string_view where) {
  if (v.GetType() != Type::Int) WrongType(v, where, "an int");
  return v.As<int>();
}

template <>
float Convert<float>(const Value& v, std::string_view where) {
  // Java widens an int result to float; so do we.
  if (v.GetType() != Type::Float && v.GetType() != Type::Int) WrongType(v, where, "a float");
  return v.As<float>();
}

template <>
std::string Convert<std::string>(const Value& v, std::string_view where) {
  if (v.GetType() != Type::String) WrongType(v, where, "a string");
  return v.As<std::string>();
}

template <>
Object Convert<Object>(const Value& v, std::string_view where) {
  // Null is a valid answer for an object and comes back as a null Object; the other conversions
  // refuse it.
  if (!v.IsNull() && v.GetType() != Type::Object) WrongType(v, where, "an object");
  return v.As<Object>();
}

}  // namespace detail

// ---- backend ----

Backend* SetBackend(Backend* backend) {
  // Returning the old pointer is what lets ScopedBackend nest: each scope puts back the one it
  // replaced.
  Backend* previous = g_backend;
  g_backend = backend;
  return previous;
}

Backend* CurrentBackend() { return g_backend; }

}  // namespace java
