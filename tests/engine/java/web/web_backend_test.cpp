/*
 * Drives calls through java::Class and java::Object into a web backend whose page is a plain
 * function in the test, and checks both directions of the traffic. Outbound, it compares the JSON
 * a call turns into and what each kind of reply becomes for the caller. Inbound, liechat_web_proxy
 * plays the page calling a proxy the game gave it, and the call waits for a frame of the engine.
 * The fixture puts a recording backend behind the web one, so a call the page declines still gets
 * an answer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/java/java.h"
#include "engine/java/recording/recording_backend.h"
#include "engine/java/web/web_backend.h"
#include "engine/scene/frame_loop.h"

// Declared by hand with C linkage, so the linker matches the name alone; a change to the
// parameters at the definition has to be repeated here.
extern "C" void liechat_web_proxy(int proxyId, const char* method, const char* argsJson);

namespace {

using java::Class;
using java::Object;
using java::Value;

// Stands for the page: keeps each request and answers from a script of
// replies (a reply function sees the request).
struct FakePage {
  // Only grows: a test clears it before the calls it wants to count.
  std::vector<std::string> requests;
  std::function<std::string(const std::string&)> answer = [](const std::string&) { return R"({"declined":true})"; };
  // The port keeps a pointer to this page, so the page has to stay in place and outlive the
  // backend. It looks up answer at each request, which lets a test swap the reply after the
  // backend is built.
  java::WebBackend::Port Port() {
    return [this](const std::string& request) {
      requests.push_back(request);
      return answer(request);
    };
  }
};

class WebBackendTest : public ::testing::Test {
 protected:
  WebBackendTest() : web_(page_.Port(), &next_), scoped_(web_) {
    eng::Log::SetConsoleEnabled(false);
    // The test of object ownership reads the calls back from next_.
    next_.KeepCalls(true);
  }
  ~WebBackendTest() override { eng::Log::SetConsoleEnabled(true); }
  // The order of these four fields matters: web_ is built from page_ and next_, and scoped_ from
  // web_. Destruction runs the other way, so the scope ends before the backends and the page go.
  FakePage page_;
  java::RecordingBackend next_;
  java::WebBackend web_;
  java::ScopedBackend scoped_;
};

// Folds a result or a java::Exception into one string, so a table can hold good and failing cases
// alike. An exception of another type passes through and fails the test.
std::string Outcome(const std::function<std::string()>& call) {
  try {
    return call();
  } catch (const java::Exception& e) {
    return std::string("error: ") + e.what();
  }
}

TEST_F(WebBackendTest, EachCallCrossesAsOneJsonRequest) {
  java::Proxy listener("com.ad.AdEventInterface");
  java::Runnable task([] {});
  struct Case {
    std::function<void()> call;
    std::string request;
  };
  // The whole text is compared, so the alphabetical order of the keys, the decimals of a float and
  // the unescaped Chinese text all count. The listener and the task draw their ids from one
  // sequence: 1 and 2, in the order of the arguments.
  const Case cases[] = {
      {[] { Class("com.vostrel.UMEvent").Call<Object>("getInstance"); },
       R"({"args":[],"class":"com.vostrel.UMEvent","method":"getInstance","op":"static","result":"object","time":0.0})"},
      {[] { Class("com.x.Info").Call("put", 7, 1.5f, true, "文字", nullptr); },
       R"({"args":[7,1.5,true,"文字",null],"class":"com.x.Info","method":"put","op":"static","result":"void",)"
       R"("time":0.0})"},
      {[&] { Class("com.ad.AdEvent").Call("setAdInterface", listener, task); },
       R"({"args":[{"interface":"com.ad.AdEventInterface","proxy":1},{"runnable":2}],"class":"com.ad.AdEvent",)"
       R"("method":"setAdInterface","op":"static","result":"void","time":0.0})"},
      {[] { java::HostActivity().Call<bool>("IsADEnable", "WinPanel"); },
       R"({"args":["WinPanel"],"method":"IsADEnable","op":"instance","result":"bool",)"
       R"("target":{"class":"activity","id":0},"time":0.0})"},
      {[] { Class("android.widget.Toast").GetStatic<int>("LENGTH_LONG"); },
       R"({"class":"android.widget.Toast","field":"LENGTH_LONG","op":"field","result":"int","time":0.0})"},
  };
  for (const auto& c : cases) {
    page_.requests.clear();
    c.call();
    // Stops here when nothing was sent, since the next line reads the first request.
    ASSERT_EQ(page_.requests.size(), 1u);
    EXPECT_EQ(page_.requests[0], c.request);
  }
}

TEST_F(WebBackendTest, RepliesBecomeValuesErrorsOrTheNextHostsAnswer) {
  // Only getName is given an answer here, so the declined case below shows that the text came from
  // the next host.
  next_.Hostcfg("com.x.Info.getName returns \"from the shared host\"");
  auto name = [] { return Class("com.x.Info").Call<std::string>("getName"); };
  auto count = [] { return std::to_string(Class("com.x.Info").Call<int>("getCount")); };
  // Goes through Value's JSON to show that the result is a float: the page's whole number 2 comes
  // out as 2.0.
  auto ratio = [] { return Value(Class("com.x.Info").Call<float>("getRatio")).ToJson(); };
  auto on = [] { return std::string(Class("com.x.Info").Call<bool>("isOn") ? "true" : "false"); };
  auto object = [] { return Class("com.x.Info").Call<Object>("getInstance").Label(); };
  struct Case {
    std::string reply;
    std::function<std::string()> call;
    std::string outcome;
  };
  // The first six replies convert to the type asked for and the seventh is declined. The rest end
  // as exceptions: the page's own throws text, a value of the wrong type, an object lacking its
  // class, and replies that are not in the expected form.
  const Case cases[] = {
      {R"({"value":"页面"})", name, "页面"},
      {R"({"value":3})", count, "3"},
      {R"({"value":2})", ratio, "2.0"},
      {R"({"value":0.25})", ratio, "0.25"},
      {R"({"value":true})", on, "true"},
      {R"({"value":{"class":"com.x.Info","id":4}})", object, "com.x.Info"},
      {R"({"declined":true})", name, "from the shared host"},
      {R"({"throws":"no network"})", name, "error: no network"},
      {R"({"value":"three"})", count, "error: com.x.Info::getCount returned string \"three\" where an int was needed"},
      {R"({"value":null})", name, "error: com.x.Info::getName returned null where a string was needed"},
      {R"({"value":{"id":4}})", object,
       R"(error: com.x.Info::getInstance: the page's host gave an object without its class and id: {"value":{"id":4}})"},
      {R"({"answer":1})", count, R"(error: com.x.Info::getCount: the page's host gave no value: {"answer":1})"},
      {"oops", count, "error: com.x.Info::getCount: the page's host gave no JSON object: oops"},
  };
  for (const auto& c : cases) {
    page_.answer = [&](const std::string&) { return c.reply; };
    EXPECT_EQ(Outcome(c.call), c.outcome) << c.reply;
  }
}

TEST_F(WebBackendTest, ObjectsGoBackToTheHostThatMadeThem) {
  // The page makes the analytics object; the shared host makes the toast.
  page_.answer = [](const std::string& request) -> std::string {
    // An instance call names the class in its target, so SendEvent matches here too and gets a
    // null value. The toast's requests do not match and are declined.
    if (request.find("com.vostrel.UMEvent") != std::string::npos)
      return request.find("getInstance") != std::string::npos ? R"({"value":{"class":"com.vostrel.UMEvent","id":9}})"
                                                              : R"({"value":null})";
    return R"({"declined":true})";
  };
  Object analytics = Class("com.vostrel.UMEvent").Call<Object>("getInstance");
  Object toast = Class("android.widget.Toast").Call<Object>("makeText", "hi", 0);
  // Both records are emptied, so the checks below see only the two instance calls and not the
  // making of the objects.
  page_.requests.clear();
  next_.ClearCalls();

  analytics.Call("SendEvent", "LevelStart", "LevelID-1");
  toast.Call("show");
  // Two calls but one request: toast.show went to the recording host without the page being asked
  // first.
  ASSERT_EQ(page_.requests.size(), 1u);
  EXPECT_NE(page_.requests[0].find(R"("target":{"class":"com.vostrel.UMEvent","id":9})"), std::string::npos);
  EXPECT_EQ(next_.Calls(), std::vector<std::string>{"android.widget.Toast#show()"});

  // Equality follows the id the page gives: a second reply with id 9 equals the first object, and
  // id 10 of the same class does not.
  page_.answer = [](const std::string&) { return R"({"value":{"class":"com.vostrel.UMEvent","id":9}})"; };
  EXPECT_TRUE(Class("com.vostrel.UMEvent").Call<Object>("getInstance") == analytics);
  page_.answer = [](const std::string&) { return R"({"value":{"class":"com.vostrel.UMEvent","id":10}})"; };
  EXPECT_FALSE(Class("com.vostrel.UMEvent").Call<Object>("getInstance") == analytics);
  EXPECT_FALSE(toast == analytics);
  EXPECT_TRUE(java::HostActivity() == java::HostActivity());
}

TEST_F(WebBackendTest, WithNothingBehindItADeclinedCallFails) {
  FakePage page;
  // This scope covers the fixture's for the length of the test. FakePage declines by default, and
  // with a null next host the refusal has to reach the caller as an exception.
  java::WebBackend alone(page.Port(), nullptr);
  java::ScopedBackend scoped(alone);
  EXPECT_EQ(Outcome([] { return Class("com.x.Info").Call<std::string>("getName"); }),
            "error: com.x.Info::getName: the page's host does not answer it");
}

TEST_F(WebBackendTest, ThePagesProxyCallsTakeEffectOnTheNextFrameInOrder) {
  eng::Engine engine;
  std::vector<std::string> heard;
  java::Proxy listener("com.ad.AdEventInterface", [&](std::string_view method, const std::vector<Value>& args) {
    std::string line(method);
    for (const auto& a : args) line += " " + a.ToJson();
    heard.push_back(line);
  });
  // Passing the proxy in a call is what makes its id known to the page; id 2, which was never
  // handed out, is refused further down.
  Class("com.ad.AdEvent").Call("setAdInterface", listener);
  Class("com.ad.AdEvent").Call("setAdInterface", listener);  // the same proxy keeps its id
  ASSERT_EQ(page_.requests.size(), 2u);
  ASSERT_NE(page_.requests[1].find(R"("proxy":1)"), std::string::npos);

  liechat_web_proxy(1, "onAdShow", R"(["RewardVideoAD","GetCoin"])");
  liechat_web_proxy(1, "onUserReward", R"(["RewardVideoAD","GetCoin"])");
  // The two calls are only queued so far; the listener hears them when the frame runs, in the
  // order they were made.
  EXPECT_TRUE(heard.empty());
  engine.RunFrame(1 / 60.0f);
  EXPECT_EQ(heard, (std::vector<std::string>{R"(onAdShow "RewardVideoAD" "GetCoin")",
                                             R"(onUserReward "RewardVideoAD" "GetCoin")"}));

  // What the page gets wrong is logged, and nothing is queued.
  eng::LogCapture log;
  // Three different mistakes: an unknown proxy id, arguments that are an object where an array is
  // needed, and a proper array whose element is itself an array.
  liechat_web_proxy(2, "onAdShow", "[]");
  liechat_web_proxy(1, "onAdShow", R"({"kind":1})");
  liechat_web_proxy(1, "onAdShow", R"([["nested"]])");
  // Checked without running a frame: the bad calls are turned away on arrival and do not wait in
  // the queue to fail later.
  EXPECT_EQ(engine.MainLoop().Size(), 0u);
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0].text, "page host: proxy call: the page called proxy 2, which the game never gave it");
  EXPECT_EQ(log.Lines()[1].text,
            R"(page host: proxy call: the page called onAdShow with arguments that are no JSON array: {"kind":1})");
  EXPECT_EQ(log.Lines()[2].text,
            R"(page host: proxy call: the page called onAdShow with an argument the game cannot take: ["nested"])");
}

}  // namespace
