// The crossing between the wasm game and the page's JavaScript: the port the
// web backend asks through, and the C functions the page calls back.
#include <string>

#include "engine/base/log.h"
#include "engine/java/web/web_backend.h"
#include "engine/scene/frame_loop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>

// A reply the page cannot give (no host script, a throw in it) declines, so
// the shared host still answers.
// clang-format off
EM_JS(char*, liechat_page_call, (const char* request), {
  let reply;
  try {
    const host = Module["liechatHost"];
    reply = host ? host.call(UTF8ToString(request)) : '{"declined":true}';
  } catch (e) {
    reply = JSON.stringify({"throws": "the page's host failed: " + e});
  }
  const size = lengthBytesUTF8(reply) + 1;
  const out = _malloc(size);
  stringToUTF8(reply, out, size);
  return out;
});
// clang-format on

java::WebBackend::Port java::PagePort() {
  return [](const std::string& request) {
    char* reply = liechat_page_call(request.c_str());
    std::string text = reply ? reply : "";
    std::free(reply);
    return text;
  };
}

#define LIECHAT_PAGE_EXPORT EMSCRIPTEN_KEEPALIVE
#else
java::WebBackend::Port java::PagePort() {
  return [](const std::string&) { return std::string(R"({"declined":true})"); };
}
#define LIECHAT_PAGE_EXPORT
#endif

namespace {

template <class F>
void Guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("page host: ") + what + ": " + e.what());
  }
}

java::WebBackend& Page() {
  if (auto* page = java::WebBackend::Current()) return *page;
  throw java::Exception("no web backend is attached");
}

}  // namespace

// The page's side, called from JavaScript; each is queued on the main loop.
extern "C" {

LIECHAT_PAGE_EXPORT void liechat_web_proxy(int proxyId, const char* method, const char* argsJson) {
  Guarded("proxy call", [&] { Page().ProxyCall(proxyId, method, argsJson); });
}

LIECHAT_PAGE_EXPORT void liechat_web_run(int taskId) {
  Guarded("task", [&] { Page().RunTask(taskId); });
}

LIECHAT_PAGE_EXPORT void liechat_web_message(const char* object, const char* message, const char* arg) {
  Guarded("message", [&] {
    if (!eng::Engine::HasCurrent()) throw java::Exception("no game runs");
    eng::Engine::Current().PostHostMessage(object, message, arg);
  });
}

}  // extern "C"
