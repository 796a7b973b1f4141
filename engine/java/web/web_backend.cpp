/*
 * Carries the game's Java calls to the page as JSON and decodes the replies. Static calls,
 * instance calls and field reads share one path: build a request, send it with Ask, then return
 * the value, let the exception through, or pass a declined call to Next. Writing the arguments
 * also registers proxies and tasks under ids, and ProxyCall and RunTask accept only ids registered
 * that way. Live backends are linked through g_current, which the constructor sets and the
 * destructor puts back.
 */
#include "engine/java/web/web_backend.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/java/recording/recording_backend.h"
#include "engine/scene/frame_loop.h"

namespace java {
namespace {

using nlohmann::json;

WebBackend* g_current = nullptr;

// An object the page handed out: its class and the page's id for it. Id 0
// is the host activity.
class PageObject : public ObjectRef {
 public:
  PageObject(std::string className, long long id) : className_(std::move(className)), id_(id) {}
  const std::string& ClassName() const override { return className_; }
  std::string Label() const override { return className_; }
  long long Id() const { return id_; }

 private:
  std::string className_;
  long long id_;
};

// Null for an empty handle or an object another backend made; callers take null as "not the
// page's".
const PageObject* AsPageObject(const Object& o) { return dynamic_cast<const PageObject*>(o.Handle().get()); }

json ObjectJson(const Object& o) {
  const PageObject* page = AsPageObject(o);
  return {{"class", o.ClassName()}, {"id", page ? page->Id() : 0}};
}

// Rounded to milliseconds: 1.23456 becomes 1235 / 1000 = 1.235. Without a running engine the time
// is 0.
double GameTime() { return eng::Engine::HasCurrent() ? std::round(eng::Engine::Current().Now() * 1000) / 1000 : 0.0; }

// Bytes that are not valid UTF-8 are replaced; the library's default handler would throw its own
// exception from inside a host call.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

// Ask's result. When declined is set, value holds no answer, so callers test declined first.
struct WebBackend::Reply {
  bool declined = false;
  Value value;
};

// `next` is not owned and may be null. previousCurrent_ takes the old g_current in the initializer
// list, before the body overwrites it.
WebBackend::WebBackend(Port port, Backend* next)
    : port_(std::move(port)),
      next_(next),
      previousCurrent_(g_current),
      activity_(std::make_shared<PageObject>("activity", 0)) {
  g_current = this;
}

WebBackend::~WebBackend() {
  if (g_current == this) g_current = previousCurrent_;
  // Uninstalls this backend so that later Java calls do not reach a destroyed object.
  if (CurrentBackend() == this) SetBackend(nullptr);
}

WebBackend* WebBackend::Current() { return g_current; }

// Not a pure conversion: a proxy or task seen for the first time is stored here. That happens
// before the request is sent, so the page can already use the id while it handles the call.
std::string WebBackend::Arguments(const std::vector<Value>& args) {
  json list = json::array();
  for (const Value& v : args) {
    switch (v.GetType()) {
      case Type::Void:
        list.push_back(nullptr);
        break;
      case Type::Bool:
        list.push_back(v.As<bool>());
        break;
      case Type::Int:
        list.push_back(v.As<int>());
        break;
      case Type::Float:
        // JSON has no infinity or NaN: those go as their text.
        if (std::isfinite(v.As<float>()))
          list.push_back(v.As<float>());
        else
          list.push_back(v.ToJson());
        break;
      case Type::String:
        list.push_back(v.As<std::string>());
        break;
      case Type::Object:
        list.push_back(ObjectJson(v.As<Object>()));
        break;
      case Type::Proxy: {
        auto proxy = v.As<std::shared_ptr<const ProxyRef>>();
        // Ids start at 1, so 0 means "not found yet". A proxy passed again keeps its first id.
        int id = 0;
        for (const auto& [known, ref] : proxies_)
          if (ref == proxy) id = known;
        if (!id) proxies_[id = nextId_++] = proxy;
        list.push_back({{"proxy", id}, {"interface", proxy->InterfaceName()}});
        break;
      }
      case Type::Runnable: {
        Runnable task = v.As<Runnable>();
        int id = 0;
        for (const auto& [known, held] : tasks_)
          if (held == task) id = known;
        // Proxies and tasks draw on one counter: a proxy, then a task, then another proxy get 1, 2
        // and 3.
        if (!id) tasks_.emplace(id = nextId_++, task);
        list.push_back({{"runnable", id}});
        break;
      }
    }
  }
  return Dump(list);
}

// The order of the checks decides: declined wins over throws, and throws over value. `where`
// serves only to name the call in error messages.
WebBackend::Reply WebBackend::Ask(const std::string& request, Type result, const std::string& where) {
  std::string text = port_(request);
  // With exceptions off, text that does not parse, an empty reply included, comes back as a
  // discarded value and is reported below as java::Exception.
  json reply = json::parse(text, nullptr, false);
  if (reply.is_discarded() || !reply.is_object())
    throw Exception(fmt::format("{}: the page's host gave no JSON object: {}", where, text));
  if (reply.value("declined", false)) return {true, {}};
  if (auto it = reply.find("throws"); it != reply.end())
    throw Exception(it->is_string() ? it->get<std::string>() : it->dump());
  auto it = reply.find("value");
  if (it == reply.end()) throw Exception(fmt::format("{}: the page's host gave no value: {}", where, text));
  // Decoded here because ValueFromJson refuses objects. The id must be written as an integer: 1
  // passes, 1.0 does not.
  if (it->is_object()) {
    auto cls = it->find("class");
    auto id = it->find("id");
    if (cls == it->end() || !cls->is_string() || id == it->end() || !id->is_number_integer())
      throw Exception(fmt::format("{}: the page's host gave an object without its class and id: {}", where, text));
    return {false, Object(std::make_shared<PageObject>(cls->get<std::string>(), id->get<long long>()))};
  }
  // An integral number read as a float where the caller needs one.
  if (result == Type::Float && it->is_number_integer()) return {false, static_cast<float>(it->get<double>())};
  // An integer outside int range, such as 3000000000, is refused here, but for a Float result it
  // was already accepted above.
  try {
    return {false, ValueFromJson(*it)};
  } catch (const std::invalid_argument& e) {
    throw Exception(fmt::format("{}: {}", where, e.what()));
  }
}

Backend& WebBackend::Next(const std::string& where) {
  if (!next_) throw Exception(fmt::format("{}: the page's host does not answer it", where));
  return *next_;
}

Value WebBackend::CallStatic(const std::string& className, const std::string& method, const std::vector<Value>& args,
                             Type result) {
  std::string where = className + "::" + method;
  // Arguments returns text; parsing it back puts an array into the request instead of one quoted
  // string.
  json request = {{"op", "static"},
                  {"class", className},
                  {"method", method},
                  {"args", json::parse(Arguments(args))},
                  {"result", TypeName(result)},
                  {"time", GameTime()}};
  Reply reply = Ask(Dump(request), result, where);
  // The next backend gets the original arguments, with live proxies and tasks rather than their
  // ids.
  if (reply.declined) return Next(where).CallStatic(className, method, args, result);
  return reply.value;
}

Value WebBackend::CallInstance(const Object& target, const std::string& method, const std::vector<Value>& args,
                               Type result) {
  std::string where = target.Label() + "#" + method;
  // An object another backend made is that backend's to call.
  if (!AsPageObject(target)) return Next(where).CallInstance(target, method, args, result);
  json request = {{"op", "instance"},           {"target", ObjectJson(target)},
                  {"method", method},           {"args", json::parse(Arguments(args))},
                  {"result", TypeName(result)}, {"time", GameTime()}};
  Reply reply = Ask(Dump(request), result, where);
  if (reply.declined) return Next(where).CallInstance(target, method, args, result);
  return reply.value;
}

Value WebBackend::GetStaticField(const std::string& className, const std::string& field, Type result) {
  std::string where = className + "::" + field;
  json request = {
      {"op", "field"}, {"class", className}, {"field", field}, {"result", TypeName(result)}, {"time", GameTime()}};
  Reply reply = Ask(Dump(request), result, where);
  if (reply.declined) return Next(where).GetStaticField(className, field, result);
  return reply.value;
}

void WebBackend::RunOnUiThread(const Object&, const Runnable& task) { task.Run(); }

Object WebBackend::HostActivity() { return activity_; }

// Each object reply makes a new PageObject, so two handles can stand for one page object; class
// and id decide. A page object never equals another backend's.
bool WebBackend::SameObject(const Object& a, const Object& b) const {
  const PageObject* pa = AsPageObject(a);
  const PageObject* pb = AsPageObject(b);
  if (pa && pb) return pa->ClassName() == pb->ClassName() && pa->Id() == pb->Id();
  if (pa || pb) return false;
  return next_ ? next_->SameObject(a, b) : a.Handle() == b.Handle();
}

void WebBackend::ProxyCall(int proxyId, const std::string& method, const std::string& argsJson) {
  auto it = proxies_.find(proxyId);
  if (it == proxies_.end())
    throw Exception(fmt::format("the page called proxy {}, which the game never gave it", proxyId));
  json list = json::parse(argsJson, nullptr, false);
  if (list.is_discarded() || !list.is_array())
    throw Exception(fmt::format("the page called {} with arguments that are no JSON array: {}", method, argsJson));
  // All arguments are converted before the call, so [1,[2]] throws at its second element and the
  // proxy is not called at all.
  std::vector<Value> args;
  for (const json& a : list) {
    if (a.is_structured())
      throw Exception(fmt::format("the page called {} with an argument the game cannot take: {}", method, a.dump()));
    try {
      args.push_back(ValueFromJson(a));
    } catch (const std::invalid_argument& e) {
      throw Exception(fmt::format("the page called {}: {}", method, e.what()));
    }
  }
  it->second->Call(method, std::move(args));
}

void WebBackend::RunTask(int taskId) {
  auto it = tasks_.find(taskId);
  if (it == tasks_.end()) throw Exception(fmt::format("the page ran task {}, which the game never gave it", taskId));
  if (!eng::Engine::HasCurrent()) throw Exception("the page ran a task while no game runs");
  // The queued lambda holds its own copy and needs neither tasks_ nor this backend when it runs.
  // The entry stays, so the page may run the same id again.
  Runnable task = it->second;
  eng::Engine::Current().MainLoop().Post([task] { task.Run(); });
}

}  // namespace java
