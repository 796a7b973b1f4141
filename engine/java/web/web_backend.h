#pragma once
// The browser's host: the page's JavaScript (web/host.js) answers the game's
// Java calls. Each call crosses as one JSON request through a Port, and one
// JSON reply comes back:
//
//   {"op":"static","class":"com.vostrel.UMEvent","method":"getInstance","args":[],"result":"object","time":1.5}
//   {"op":"instance","target":{"class":"com.vostrel.UMEvent","id":1},"method":"SendEvent","args":["A","B"],...}
//   {"op":"field","class":"android.widget.Toast","field":"LENGTH_LONG","result":"int","time":0}
//
//   {"value":V}           V: null, a bool, a number, a string, or {"class":C,"id":N} for an object of the page's
//   {"throws":"MESSAGE"}  a failure on the host's side (java::Exception)
//   {"declined":true}     not the page's: the next backend answers (the host's shared C++ part)
//
// Arguments: JSON values; an object as {"class":C,"id":N} (N 0 for one that is
// not the page's), a proxy as {"proxy":ID,"interface":I}, a task as
// {"runnable":ID}. `time` is game time in seconds.
//
// The page calls back through ProxyCall (a proxy the game gave it) and
// RunTask (a task it was given); both go through the main loop's queue as
// any host's reports do. A page has one thread, which is also its UI thread:
// runOnUiThread runs the task at once.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/java/backend.h"

namespace java {

class WebBackend : public Backend {
 public:
  // Takes a request, gives the reply. The page's port is PagePort() (web_port.cpp).
  using Port = std::function<std::string(const std::string& request)>;
  // `next` answers what the page declines; without one a declined call throws.
  WebBackend(Port port, Backend* next);
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  // The backend the page's exported calls reach; null when none is set.
  static WebBackend* Current();

  // ---- the page calling back (main thread) ----
  // Queues a call on a proxy the game passed to the page. `argsJson` is a
  // JSON array of null, bools, numbers and strings. Throws java::Exception
  // for an unknown id or arguments that are no such array.
  void ProxyCall(int proxyId, const std::string& method, const std::string& argsJson);
  // Queues a task the game passed to the page on the main loop.
  void RunTask(int taskId);

  // ---- Backend ----
  Value CallStatic(const std::string& className, const std::string& method, const std::vector<Value>& args,
                   Type result) override;
  Value CallInstance(const Object& target, const std::string& method, const std::vector<Value>& args,
                     Type result) override;
  Value GetStaticField(const std::string& className, const std::string& field, Type result) override;
  void RunOnUiThread(const Object& activity, const Runnable& task) override;
  Object HostActivity() override;
  bool SameObject(const Object& a, const Object& b) const override;

 private:
  struct Reply;
  Reply Ask(const std::string& request, Type result, const std::string& where);
  std::string Arguments(const std::vector<Value>& args);
  Backend& Next(const std::string& where);

  Port port_;
  Backend* next_;
  WebBackend* previousCurrent_;  // the one the page reached before this one
  Object activity_;
  // What the game handed to the page, by the id the page knows it by. Kept
  // for the run: the game hands over a handful (the ad listener).
  std::map<int, std::shared_ptr<const ProxyRef>> proxies_;
  std::map<int, Runnable> tasks_;
  int nextId_ = 1;
};

// The port to the page's `Module.liechatHost.call`; in a build that is no
// page, one that declines every call.
WebBackend::Port PagePort();

}  // namespace java
