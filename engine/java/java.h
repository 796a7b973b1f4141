#pragma once
// The game's only road to the native host: Java classes and objects by name,
// proxies that let the host call back into the game, and tasks for the host's
// UI thread. Every crossing goes through the current java::Backend (backend.h):
// the recording backend in tests and headless runs, a JNI one on a phone.
//
//   java::Class adCall("com.ad.AdCall");
//   java::Object ad = adCall.Call<java::Object>("getInstance");
//   ad.Call("showAd", "NativeAD_M", "WinPanel", "");
//   bool on = java::HostActivity().Call<bool>("IsADEnable", "WinPanel");
//
// A failing host call, a result of the wrong type and a null where a value was
// needed all throw java::Exception; callers that must survive the host guard
// their calls.
//
// Threads: calls into the host are made from the main loop. The host may call
// a Proxy from any thread; those calls are queued and run on the main loop in
// arrival order. A Runnable runs on whatever thread the host runs it on.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace java {

// An error raised on the host's side (its message kept as the host gave it),
// or a host answer the game cannot use.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What crosses the bridge. Void doubles as "null" for values.
enum class Type { Void, Bool, Int, Float, String, Object, Proxy, Runnable };
std::string_view TypeName(Type type);  // "void", "bool", "int", "float", "string", "object", ...

// A backend's handle on one host object. Backends derive from it.
class ObjectRef {
 public:
  virtual ~ObjectRef() = default;
  // The class the object came from (the class whose static method, or whose
  // object's method, returned it); "activity" for the host activity.
  virtual const std::string& ClassName() const = 0;
  // How transcripts and error messages name the object.
  virtual std::string Label() const = 0;
};

// A host object, or null. Cheap to copy; copies name the same host object.
class Object {
 public:
  Object() = default;  // null
  explicit Object(std::shared_ptr<const ObjectRef> handle) : handle_(std::move(handle)) {}

  bool IsNull() const { return !handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // Empty text for null.
  const std::string& ClassName() const;
  // "null" for null.
  std::string Label() const;
  const std::shared_ptr<const ObjectRef>& Handle() const { return handle_; }

  // Instance call; R is void, bool, int, float, std::string or java::Object.
  // Calling on a null object throws java::Exception.
  template <class R = void, class... Args>
  R Call(std::string_view method, Args&&... args) const;

  // Same host object, as the current backend sees it.
  friend bool operator==(const Object& a, const Object& b);

 private:
  std::shared_ptr<const ObjectRef> handle_;
};

// A task for the host's UI thread, passed as an object (e.g. to the activity's
// "runOnUiThread"). It runs on the thread the host runs it on, not the main loop.
class Runnable {
 public:
  explicit Runnable(std::function<void()> task);
  void Run() const;
  // Copies share the task and compare equal.
  friend bool operator==(const Runnable& a, const Runnable& b) { return a.task_ == b.task_; }

 private:
  std::shared_ptr<const std::function<void()>> task_;
};

class ProxyRef;
class Proxy;

// One value crossing the bridge: an argument, a result, or an argument of a
// host call on a proxy. Only the host's own types convert implicitly; double,
// long, char and the like are refused at compile time because a Java method's
// signature tells them apart (pass a float, an int).
class Value {
 public:
  Value() = default;                                                      // null
  Value(std::nullptr_t) {}                                                // NOLINT
  Value(bool v) : v_(v) {}                                                // NOLINT
  Value(int v) : v_(v) {}                                                 // NOLINT
  Value(float v) : v_(v) {}                                               // NOLINT
  Value(std::string v) : v_(std::move(v)) {}                              // NOLINT
  Value(std::string_view v) : v_(std::string(v)) {}                       // NOLINT
  Value(const char* v) : v_(std::string(v)) {}                            // NOLINT
  Value(Object v) : v_(std::move(v)) {}                                   // NOLINT
  Value(const Proxy& proxy);                                              // NOLINT
  Value(std::shared_ptr<const ProxyRef> proxy) : v_(std::move(proxy)) {}  // NOLINT
  Value(Runnable v) : v_(std::move(v)) {}                                 // NOLINT
  template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int> && !std::is_same_v<T, float>)
      Value(T)
  = delete;

  Type GetType() const;  // Void for null
  bool IsNull() const { return v_.index() == 0; }

  // The value as T (bool, int, float, std::string, Object, Runnable,
  // std::shared_ptr<const ProxyRef>); an int reads as a float too, a null reads
  // as a null Object. Anything else throws java::Exception saying what it was.
  template <class T>
  T As() const;

  // JSON form used in transcripts: strings quoted (UTF-8 kept), ints, floats
  // always with a fraction or exponent (1.0), bools, null; objects as their
  // label, a proxy as "proxy:INTERFACE", a task as "runnable".
  std::string ToJson() const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, bool, int, float, std::string, Object, std::shared_ptr<const ProxyRef>, Runnable> v_;
};

template <>
bool Value::As<bool>() const;
template <>
int Value::As<int>() const;
template <>
float Value::As<float>() const;
template <>
std::string Value::As<std::string>() const;
template <>
Object Value::As<Object>() const;
template <>
Runnable Value::As<Runnable>() const;
template <>
std::shared_ptr<const ProxyRef> Value::As<std::shared_ptr<const ProxyRef>>() const;

// What the host holds of a game proxy. Thread-safe: the host may call it from
// any thread.
class ProxyRef : public std::enable_shared_from_this<ProxyRef> {
 public:
  explicit ProxyRef(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
  const std::string& InterfaceName() const { return interfaceName_; }
  // Queues the call on the current engine's main loop, behind everything
  // already queued there. Throws java::Exception when no engine runs. Proxy
  // methods return nothing to the host.
  void Call(std::string method, std::vector<Value> args) const;

 private:
  friend class Proxy;
  void Deliver(const std::string& method, const std::vector<Value>& args) const;  // main loop
  std::string interfaceName_;
  Proxy* owner_ = nullptr;  // main loop only; null once the game's Proxy is gone
};

// A game object implementing a named Java interface (e.g.
// "com.ad.AdEventInterface"), passed to the host as a method argument. The host
// calls it from any thread; each call takes effect on the main loop, in arrival
// order, through OnHostCall. Subclass it or give it a handler. Calls that
// arrive after the Proxy is destroyed are dropped with a warning.
class Proxy {
 public:
  using Handler = std::function<void(std::string_view method, const std::vector<Value>& args)>;

  explicit Proxy(std::string interfaceName, Handler handler = {});
  virtual ~Proxy();
  Proxy(const Proxy&) = delete;
  Proxy& operator=(const Proxy&) = delete;

  const std::string& InterfaceName() const { return ref_->InterfaceName(); }
  const std::shared_ptr<ProxyRef>& Ref() const { return ref_; }

 protected:
  // Main loop. The default passes the call to the handler, and logs a warning
  // when there is none. An exception is logged by the main loop's guard.
  virtual void OnHostCall(std::string_view method, const std::vector<Value>& args);

 private:
  friend class ProxyRef;
  std::shared_ptr<ProxyRef> ref_;
  Handler handler_;
};

// A Java class by its full name. Holding one costs nothing; the backend looks
// the class up when it is first used.
class Class {
 public:
  explicit Class(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

  // Static call; R as for Object::Call.
  template <class R = void, class... Args>
  R Call(std::string_view method, Args&&... args) const;
  // Static field read.
  template <class R>
  R GetStatic(std::string_view field) const;

 private:
  std::string name_;
};

// The host activity, obtained afresh from the backend on every call.
Object HostActivity();
// Asks the host activity to run the task on its UI thread ("runOnUiThread").
void RunOnUiThread(const Runnable& task);

// ---- templates ----

namespace detail {

Value CallStatic(const std::string& className, std::string_view method, const std::vector<Value>& args, Type result);
Value CallInstance(const Object& target, std::string_view method, std::vector<Value> args, Type result);
Value GetStaticField(const std::string& className, std::string_view field, Type result);

template <class>
inline constexpr bool kAlwaysFalse = false;

template <class R>
constexpr Type ResultType() {
  if constexpr (std::is_void_v<R>)
    return Type::Void;
  else if constexpr (std::is_same_v<R, bool>)
    return Type::Bool;
  else if constexpr (std::is_same_v<R, int>)
    return Type::Int;
  else if constexpr (std::is_same_v<R, float>)
    return Type::Float;
  else if constexpr (std::is_same_v<R, std::string>)
    return Type::String;
  else if constexpr (std::is_same_v<R, Object>)
    return Type::Object;
  else
    static_assert(kAlwaysFalse<R>, "a host call returns void, bool, int, float, std::string or java::Object");
}

// Checks a result against what the caller needs; `where` names the call
// ("com.ad.AdCall::getInstance", "activity#IsADEnable") in the error.
template <class R>
R Convert(const Value& v, std::string_view where);
template <>
bool Convert<bool>(const Value& v, std::string_view where);
template <>
int Convert<int>(const Value& v, std::string_view where);
template <>
float Convert<float>(const Value& v, std::string_view where);
template <>
std::string Convert<std::string>(const Value& v, std::string_view where);
template <>
Object Convert<Object>(const Value& v, std::string_view where);

std::string Where(std::string_view target, std::string_view separator, std::string_view member);

}  // namespace detail

template <class R, class... Args>
R Object::Call(std::string_view method, Args&&... args) const {
  constexpr Type type = detail::ResultType<R>();
  Value result = detail::CallInstance(*this, method, {Value(std::forward<Args>(args))...}, type);
  if constexpr (!std::is_void_v<R>) return detail::Convert<R>(result, detail::Where(Label(), "#", method));
}

template <class R, class... Args>
R Class::Call(std::string_view method, Args&&... args) const {
  constexpr Type type = detail::ResultType<R>();
  Value result = detail::CallStatic(name_, method, {Value(std::forward<Args>(args))...}, type);
  if constexpr (!std::is_void_v<R>) return detail::Convert<R>(result, detail::Where(name_, "::", method));
}

template <class R>
R Class::GetStatic(std::string_view field) const {
  static_assert(!std::is_void_v<R>, "a static field has a value type");
  constexpr Type type = detail::ResultType<R>();
  Value result = detail::GetStaticField(name_, field, type);
  return detail::Convert<R>(result, detail::Where(name_, "::", field));
}

}  // namespace java
