/*
 * Exercises the bridge between the game and its Java host in both directions, with a
 * RecordingBackend as the host. Calls made through Class, Object and HostActivity reach the
 * attached backend, which records each as a line of text and answers from its hostcfg rules or,
 * without one, with a default. In the other direction the host calls a java::Proxy it was given
 * earlier; such calls wait in the engine's main loop until RunFrame delivers them. A proxy call
 * therefore needs an attached backend, a proxy already passed to the host and an existing engine.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/java/java.h"
#include "engine/java/recording/recording_backend.h"
#include "engine/scene/frame_loop.h"

namespace {

using java::Class;
using java::Object;
using java::RecordingBackend;
using java::Value;

// The host's own types convert; the ones a Java signature would confuse do not.
static_assert(std::is_constructible_v<Value, float>);
// These are refused when compiling, so a caller has to write 1.0f and not 1.0, and has to choose
// int for a whole number.
static_assert(!std::is_constructible_v<Value, double>);
static_assert(!std::is_constructible_v<Value, long>);
static_assert(!std::is_constructible_v<Value, char>);

class JavaTest : public ::testing::Test {
 protected:
  JavaTest() : scoped_(host_) {
    eng::Log::SetConsoleEnabled(false);
    host_.KeepCalls(true);
  }
  ~JavaTest() override { eng::Log::SetConsoleEnabled(true); }
  // Declared before scoped_, which is built from it: the backend exists before it is attached and
  // outlives the attachment.
  RecordingBackend host_;
  java::ScopedBackend scoped_;
};

// Runs a call and describes the outcome as text, so one table covers values and errors.
template <class F>
std::string Outcome(F&& call) {
  // Only java::Exception becomes text. Another exception type leaves this function and fails the
  // test.
  try {
    return call();
  } catch (const java::Exception& e) {
    return std::string("error: ") + e.what();
  }
}

TEST_F(JavaTest, ConfiguredAnswersAreTypeChecked) {
  // The calls are kept as functions because the host that answers them is attached only inside the
  // loop below. Made here, they would go to the fixture's host, which has no rules.
  auto isEnable = [] { return java::HostActivity().Call<bool>("IsADEnable", "WinPanel") ? "true" : "false"; };
  auto name = [] { return Class("com.x.Info").Call<std::string>("getName"); };
  auto count = [] { return std::to_string(Class("com.x.Info").Call<int>("getCount")); };
  // The JSON text keeps the type visible: an int 3 that was widened to float reads "3.0", not "3".
  auto ratio = [] { return Value(Class("com.x.Info").Call<float>("getRatio")).ToJson(); };
  auto instance = [] { return Class("com.ad.AdCall").Call<Object>("getInstance").Label(); };
  auto field = [] { return std::to_string(Class("android.widget.Toast").GetStatic<int>("LENGTH_LONG")); };
  // No rule names getInstance in the case that uses this, so the default object comes back. The
  // rule for getVersion is found by that object's class name.
  auto onObject = [] {
    Object ad = Class("com.ad.AdCall").Call<Object>("getInstance");
    return ad.Call<std::string>("getVersion");
  };
  struct Case {
    const char* hostcfg;
    std::function<std::string()> call;
    std::string expected;
  };
  const Case cases[] = {
      {"activity.IsADEnable returns true", isEnable, "true"},
      {"activity.IsADEnable returns false", isEnable, "false"},
      {"activity.IsADEnable throws \"no network\"", isEnable, "error: no network"},
      {"activity.IsADEnable throws host is down", isEnable, "error: host is down"},
      {"activity.IsADEnable null", isEnable, "error: activity#IsADEnable returned null where a bool was needed"},
      {"activity.IsADEnable returns \"yes\"", isEnable,
       "error: activity#IsADEnable returned string \"yes\" where a bool was needed"},
      {"activity.IsADEnable returns 1", isEnable, "error: activity#IsADEnable returned int 1 where a bool was needed"},
      {"com.x.Info.getName returns \"聊天 \\\"one\\\"\"", name, "聊天 \"one\""},
      {"com.x.Info.getName null", name, "error: com.x.Info::getName returned null where a string was needed"},
      {"com.x.Info.getCount returns -7", count, "-7"},
      {"com.x.Info.getCount returns 1.5", count,
       "error: com.x.Info::getCount returned float 1.5 where an int was needed"},
      {"com.x.Info.getRatio returns 0.25", ratio, "0.25"},
      {"com.x.Info.getRatio returns 3", ratio, "3.0"},  // an int result widens to float
      {"com.x.Info.getRatio returns \"0.5\"", ratio,
       "error: com.x.Info::getRatio returned string \"0.5\" where a float was needed"},
      {"com.ad.AdCall.getInstance null", instance, "null"},
      {"com.ad.AdCall.getInstance returns true", instance,
       "error: com.ad.AdCall::getInstance returned bool true where an object was needed"},
      {"android.widget.Toast.LENGTH_LONG returns 1", field, "1"},
      {"com.ad.AdCall.getVersion returns \"2.1\"", onObject, "2.1"},  // instance calls answer by the object's class
  };
  for (const auto& c : cases) {
    // Each case gets a host of its own, so a rule from one line cannot answer the call of the
    // next.
    RecordingBackend host;
    java::ScopedBackend scoped(host);
    host.Hostcfg(c.hostcfg);
    EXPECT_EQ(Outcome(c.call), c.expected) << c.hostcfg;
  }
}

TEST_F(JavaTest, UnconfiguredCallsAnswerDefaults) {
  Object a = Class("com.ad.AdCall").Call<Object>("getInstance");
  Object b = Class("com.ad.AdCall").Call<Object>("getInstance");
  Object um = Class("com.vostrel.UMEvent").Call<Object>("getInstance");
  EXPECT_FALSE(a.IsNull());
  // Without a rule, getInstance gives the same object each time for one class and a different one
  // for another class, so code that compares instances works.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, um);
  EXPECT_EQ(a.ClassName(), "com.ad.AdCall");
  EXPECT_EQ(um.Label(), "com.vostrel.UMEvent");

  EXPECT_FALSE(java::HostActivity().Call<bool>("IsADEnable", "WinPanel"));
  // The default follows the type the caller asks for: 0, 0.0 or an empty string, and an object
  // that is not null.
  EXPECT_EQ(a.Call<int>("count"), 0);
  EXPECT_EQ(a.Call<float>("ratio"), 0.0f);
  EXPECT_EQ(a.Call<std::string>("name"), "");
  EXPECT_EQ(Class("android.widget.Toast").GetStatic<int>("LENGTH_LONG"), 0);
  // A returned object can be called on; it belongs to the class that returned it.
  Object toast = Class("android.widget.Toast").Call<Object>("makeText", java::HostActivity(), "hi", 0);
  EXPECT_EQ(toast.Label(), "android.widget.Toast");
  EXPECT_NO_THROW(toast.Call("show"));

  EXPECT_EQ(java::HostActivity(), java::HostActivity());
  EXPECT_EQ(java::HostActivity().Label(), "activity");
}

TEST_F(JavaTest, EveryCrossingIsRecordedAsOneLine) {
  std::vector<std::string> seen;
  // The observer collects the same lines that KeepCalls stores, so the two lists can be compared
  // at the end.
  int id = host_.AddObserver([&](std::string_view line) { seen.emplace_back(line); });
  java::Proxy proxy("com.ad.AdEventInterface");

  Object ad = Class("com.ad.AdCall").Call<Object>("getInstance");
  ad.Call("showAd", "NativeAD_M", "WinPanel", "");
  java::HostActivity().Call<bool>("IsADEnable", "WinPanel");
  Class("com.ad.AdEvent").Call<Object>("getInstance").Call("setAdInterface", proxy);
  Class("com.vostrel.UMEvent").Call<Object>("getInstance").Call("gameEvent", "A_LevelStart_5.12.0", "LevelID.5");
  // The float 1.0f is written "1.0" and the int "3", so the recorded line tells the argument types
  // apart.
  Class("com.vostrel.UMEvent").Call("PayEvent", 1.0f, 0.5f, 3);
  // Covers the escapes, the text left as UTF-8, and a null object, which is written as null.
  Class("com.x.T").Call("mixed", "tab\there \"q\" 爱心", true, false, -2, Object());
  // No rule sets this field, so it reads 0, and that is the 0 in the expected makeText line.
  int longShow = Class("android.widget.Toast").GetStatic<int>("LENGTH_LONG");
  Object toast = Class("android.widget.Toast").Call<Object>("makeText", java::HostActivity(), "提示", longShow);
  toast.Call("show");
  java::RunOnUiThread(java::Runnable([] {}));

  // "::" marks a static member and "#" a call on an object. Reading a field has no parentheses.
  const std::vector<std::string> expected = {
      "com.ad.AdCall::getInstance()",
      R"(com.ad.AdCall#showAd("NativeAD_M","WinPanel",""))",
      R"(activity#IsADEnable("WinPanel"))",
      "com.ad.AdEvent::getInstance()",
      "com.ad.AdEvent#setAdInterface(proxy:com.ad.AdEventInterface)",
      "com.vostrel.UMEvent::getInstance()",
      R"(com.vostrel.UMEvent#gameEvent("A_LevelStart_5.12.0","LevelID.5"))",
      "com.vostrel.UMEvent::PayEvent(1.0,0.5,3)",
      R"(com.x.T::mixed("tab\there \"q\" 爱心",true,false,-2,null))",
      "android.widget.Toast::LENGTH_LONG",
      R"(android.widget.Toast::makeText(activity,"提示",0))",
      "android.widget.Toast#show()",
      "activity#runOnUiThread(runnable)",
  };
  EXPECT_EQ(host_.Calls(), expected);
  EXPECT_EQ(seen, expected);

  // After this the observer's list stays as it is, while the host goes on keeping lines.
  host_.RemoveObserver(id);
  java::HostActivity().Call("OnExitGame");
  EXPECT_EQ(seen.size(), expected.size());
  EXPECT_EQ(host_.Calls().back(), "activity#OnExitGame()");
}

// A long session keeps nothing: only a caller that asked holds the lines.
TEST(RecordingBackendTest, KeepsCallsOnlyWhileAsked) {
  RecordingBackend host;
  java::ScopedBackend scoped(host);
  std::vector<std::string> seen;
  host.AddObserver([&](std::string_view line) { seen.emplace_back(line); });
  auto call = [] { java::HostActivity().Call("OnExitGame"); };
  call();
  EXPECT_TRUE(host.Calls().empty());
  host.KeepCalls(true);
  call();
  EXPECT_EQ(host.Calls(), std::vector<std::string>{"activity#OnExitGame()"});
  // Turning it off also drops the line stored so far.
  host.KeepCalls(false);
  EXPECT_TRUE(host.Calls().empty());
  call();
  EXPECT_TRUE(host.Calls().empty());
  // One call before keeping was turned on, one during it and one after it.
  EXPECT_EQ(seen.size(), 3u) << "observers see every call either way";
}

TEST_F(JavaTest, FailingCallsAreRecordedAndProxiesOnlyRememberedOnSuccess) {
  // The rule names the class without saying whether the call is static; it applies to the call on
  // the instance below.
  host_.Hostcfg("com.ad.AdEvent.setAdInterface throws \"refused\"");
  java::Proxy proxy("com.ad.AdEventInterface");
  Object events = Class("com.ad.AdEvent").Call<Object>("getInstance");
  EXPECT_THROW(events.Call("setAdInterface", proxy), java::Exception);
  // The line is recorded although the call throws, but the proxy is not remembered, since the host
  // refused it.
  EXPECT_EQ(host_.Calls().back(), "com.ad.AdEvent#setAdInterface(proxy:com.ad.AdEventInterface)");
  EXPECT_EQ(host_.RememberedProxy(), nullptr);

  // With the rule gone the same call succeeds. The proxy can then be asked for without a name or
  // by its interface name, and an interface nobody passed gives null.
  host_.ClearConfiguration();
  events.Call("setAdInterface", proxy);
  EXPECT_EQ(host_.RememberedProxy(), proxy.Ref());
  EXPECT_EQ(host_.RememberedProxy("com.ad.AdEventInterface"), proxy.Ref());
  EXPECT_EQ(host_.RememberedProxy("com.other.Interface"), nullptr);
}

TEST_F(JavaTest, UiTasksRunAtOnceUnlessTheHostRefuses) {
  // Host lines and the task's own mark go into one list, so their order shows that the call is
  // recorded first and the task then runs inside it.
  std::vector<std::string> order;
  host_.AddObserver([&](std::string_view line) { order.emplace_back(line); });
  auto toast = java::Runnable([&] {
    order.emplace_back("task ran");
    Class("android.widget.Toast").Call<Object>("makeText", java::HostActivity(), "hi", 1).Call("show");
  });
  // Set by the second task. Comparing it with this thread's id shows that the task ran here and
  // not on another thread.
  std::thread::id ranOn;
  auto where = java::Runnable([&] { ranOn = std::this_thread::get_id(); });

  java::RunOnUiThread(toast);
  java::HostActivity().Call("runOnUiThread", where);  // the plain spelling goes the same way
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(order, (std::vector<std::string>{"activity#runOnUiThread(runnable)", "task ran",
                                             R"(android.widget.Toast::makeText(activity,"hi",1))",
                                             "android.widget.Toast#show()", "activity#runOnUiThread(runnable)"}));

  host_.Hostcfg("activity.runOnUiThread throws \"no looper\"");
  order.clear();
  // The refusal is recorded like a call that worked, but "task ran" is missing from the list: the
  // task was not started.
  EXPECT_THROW(java::RunOnUiThread(toast), java::Exception);
  EXPECT_EQ(order, (std::vector<std::string>{"activity#runOnUiThread(runnable)"}));
}

TEST_F(JavaTest, MisuseIsAJavaExceptionWithAClearMessage) {
  EXPECT_EQ(Outcome([] {
              Object().Call("showAd", "NativeAD_M", "WinPanel", "");
              return std::string("called");
            }),
            "error: cannot call showAd on a null Java object");
  // Nothing was sent for the null object.
  EXPECT_TRUE(host_.Calls().empty());

  // Detaches the fixture's host. The error must then name both the cause and the call that was
  // tried.
  java::SetBackend(nullptr);
  std::string noHost = Outcome([] { return Class("com.ad.AdCall").Call<Object>("getInstance").Label(); });
  EXPECT_NE(noHost.find("no Java host is attached"), std::string::npos) << noHost;
  EXPECT_NE(noHost.find("com.ad.AdCall::getInstance"), std::string::npos) << noHost;
  // The host was detached by hand above, behind the back of scoped_, so it is attached again by
  // hand.
  java::SetBackend(&host_);
}

TEST_F(JavaTest, ValuesReadAsTheirOwnTypes) {
  EXPECT_EQ(Value("NativeAD_L").As<std::string>(), "NativeAD_L");
  // An int may be read as a float, but further down not as a string. Null may be read as an object
  // but not as an int.
  EXPECT_EQ(Value(3).As<float>(), 3.0f);
  EXPECT_TRUE(Value().As<Object>().IsNull());
  EXPECT_THROW(Value(3).As<std::string>(), java::Exception);
  EXPECT_THROW(Value().As<int>(), java::Exception);
  try {
    Value(2.5f).As<bool>();
    // Reached only if the conversion did not throw. FAIL returns from the test, so the catch below
    // checks the message in the good case alone.
    FAIL();
  } catch (const java::Exception& e) {
    EXPECT_STREQ(e.what(), "expected a bool, got float 2.5");
  }
  // The shortest text that reads back as the same float is used, not the digits of the nearest
  // double.
  EXPECT_EQ(Value(1e20f).ToJson(), "1e+20");
  EXPECT_EQ(Value(std::string("\xff")).ToJson(), "\"\xef\xbf\xbd\"");  // bad UTF-8 is replaced, not thrown
}

// ---- hostcfg ----

TEST(Hostcfg, ParsesTheThreeForms) {
  // The last dot separates the method from the target, so the dots of a package name stay in the
  // target.
  auto r = java::ParseHostcfg("com.ad.AdCall.getInstance null");
  EXPECT_EQ(r.target, "com.ad.AdCall");
  EXPECT_EQ(r.method, "getInstance");
  EXPECT_EQ(r.answer.kind, java::HostAnswer::Kind::Null);

  // Runs of spaces between the words and at either end do not matter.
  r = java::ParseHostcfg("  activity.IsADEnable   returns   true ");
  EXPECT_EQ(r.target, "activity");
  EXPECT_EQ(r.answer.kind, java::HostAnswer::Kind::Returns);
  EXPECT_EQ(r.answer.value, Value(true));

  r = java::ParseHostcfg("a.b returns \"two words\"");
  EXPECT_EQ(r.answer.value, Value("two words"));
  // "returns null" gives the same kind of answer as the bare word "null".
  r = java::ParseHostcfg("a.b returns null");
  EXPECT_EQ(r.answer.kind, java::HostAnswer::Kind::Null);

  // The quotes are taken off as JSON; the dots and the colon inside the message are not read as
  // part of the rule.
  r = java::ParseHostcfg("a.b throws \"java.lang.NullPointerException: x\"");
  EXPECT_EQ(r.answer.kind, java::HostAnswer::Kind::Throws);
  EXPECT_EQ(r.answer.message, "java.lang.NullPointerException: x");
}

TEST(Hostcfg, RejectsMalformedLinesSayingWhy) {
  struct Case {
    const char* text;
    const char* fragment;
  };
  // The lines fail at successive points: the target, the word after it, the value, and text left
  // over at the end. 3000000000 is valid JSON but above 2147483647, the largest Java int.
  const Case cases[] = {
      {"", "expected TARGET.METHOD"},
      {"IsADEnable returns true", "expected TARGET.METHOD"},
      {".IsADEnable returns true", "expected TARGET.METHOD"},
      {"activity. returns true", "expected TARGET.METHOD"},
      {"activity.IsADEnable", "expected 'returns JSON'"},
      {"activity.IsADEnable maybe", "got 'maybe'"},
      {"activity.IsADEnable returns", "needs a JSON value"},
      {"activity.IsADEnable returns yes", "not a JSON value"},
      {"activity.IsADEnable returns true false", "not a JSON value"},
      {"activity.IsADEnable returns [true]", "not array"},
      {"activity.IsADEnable returns {\"a\":1}", "not object"},
      {"a.count returns 3000000000", "does not fit a Java int"},
      {"a.count returns -3000000000", "does not fit a Java int"},
      {"activity.IsADEnable throws", "needs a message"},
      {"activity.IsADEnable throws \"unterminated", "not one JSON string"},
      {"activity.IsADEnable throws \"a\" \"b\"", "not one JSON string"},
      {"activity.IsADEnable null true", "nothing may follow 'null'"},
      {"activity.IsADEnable default now", "nothing may follow 'default'"},
  };
  for (const auto& c : cases) {
    try {
      java::ParseHostcfg(c.text);
      // ADD_FAILURE does not return, so the remaining lines are still tried after one is wrongly
      // accepted.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << c.text << " -> " << e.what();
    }
  }
}

TEST_F(JavaTest, DefaultForgetsWhatWasConfigured) {
  host_.Hostcfg("activity.IsADEnable throws \"down\"");
  EXPECT_THROW(java::HostActivity().Call<bool>("IsADEnable", "WinPanel"), java::Exception);
  // "default" removes the rule for this one method, so the call answers false again and no longer
  // throws.
  host_.Hostcfg("activity.IsADEnable default");
  EXPECT_FALSE(java::HostActivity().Call<bool>("IsADEnable", "WinPanel"));
  host_.Hostcfg("com.ad.AdCall.getInstance null");
  host_.Hostcfg("com.ad.AdCall.getInstance default");
  // With the null rule forgotten, both calls give the one default object of the class again.
  EXPECT_EQ(Class("com.ad.AdCall").Call<Object>("getInstance"), Class("com.ad.AdCall").Call<Object>("getInstance"));
  EXPECT_FALSE(Class("com.ad.AdCall").Call<Object>("getInstance").IsNull());
}

// ---- proxies ----

struct HostCall {
  std::string method;
  std::vector<std::string> args;
  std::thread::id thread;
  // The thread is left out of the comparison, so expected values can leave it empty. The tests
  // check it separately.
  bool operator==(const HostCall& o) const { return method == o.method && args == o.args; }
};

// Receives host calls by overriding OnHostCall, where other tests here pass a function to Proxy.
// It stores each call with the thread it ran on.
class AdEvents : public java::Proxy {
 public:
  AdEvents() : Proxy("com.ad.AdEventInterface") {}
  std::vector<HostCall> calls;

 protected:
  void OnHostCall(std::string_view method, const std::vector<Value>& args) override {
    HostCall c{std::string(method), {}, std::this_thread::get_id()};
    // Each argument is read as a string, so a call with another type would throw here and not be
    // stored.
    for (const auto& a : args) c.args.push_back(a.As<std::string>());
    calls.push_back(std::move(c));
  }
};

class ProxyTest : public JavaTest {
 protected:
  // The base class has attached the host and the members below are built by the time this body
  // runs. Passing events_ to the host is what makes it remember the proxy.
  ProxyTest() { Class("com.ad.AdEvent").Call<Object>("getInstance").Call("setAdInterface", events_); }
  // Calls from the host are queued in this engine; without one HostCallProxy throws, as the last
  // test shows.
  eng::Engine engine_;
  AdEvents events_;
};

TEST_F(ProxyTest, HostCallsTakeEffectOnTheNextFrameOnTheMainThread) {
  // With no interface name given, the call goes to the one proxy the host remembers here.
  host_.HostCallProxy("onAdClose", {"NativeAD_L", "Banner"});
  host_.HostCallProxy("onUserReward", {"RewardVideoAD", "GetCoin"});
  EXPECT_TRUE(events_.calls.empty());  // queued, not run on the host's thread
  EXPECT_EQ(engine_.MainLoop().Size(), 2u);

  // One frame delivers both waiting calls, in the order they were queued.
  engine_.RunFrame(1 / 60.0f);
  ASSERT_EQ(events_.calls.size(), 2u);
  EXPECT_EQ(events_.calls[0], (HostCall{"onAdClose", {"NativeAD_L", "Banner"}, {}}));
  EXPECT_EQ(events_.calls[1], (HostCall{"onUserReward", {"RewardVideoAD", "GetCoin"}, {}}));
  EXPECT_EQ(events_.calls[0].thread, std::this_thread::get_id());
}

TEST_F(ProxyTest, CallsFromFourHostThreadsArriveInOrder) {
  // The threads take turns, so the order of arrival is known: 0,1,2,3,0,1,...
  constexpr int kThreads = 4, kRounds = 25;
  std::atomic<int> turn{0};
  // Taken once on this thread; the others then call through the reference and do not touch the
  // host's own state.
  auto ref = host_.RememberedProxy();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        // The place of this call in the whole order. Thread 2 in round 3 has 3 * 4 + 2 = 14 and
        // waits until the turn reaches 14.
        int mine = r * kThreads + t;
        while (turn.load() != mine) std::this_thread::yield();
        ref->Call("onAdShow", {std::to_string(t), std::to_string(r)});
        // Passed on only after the call is queued, so the next thread cannot get ahead of it.
        turn.store(mine + 1);
      }
    });
  }
  for (auto& th : threads) th.join();
  engine_.RunFrame(1 / 60.0f);

  ASSERT_EQ(events_.calls.size(), static_cast<std::size_t>(kThreads * kRounds));
  for (int i = 0; i < kThreads * kRounds; ++i) {
    // The same sum undone: call 14 must come from thread 14 % 4 = 2 in round 14 / 4 = 3.
    EXPECT_EQ(events_.calls[i].args,
              (std::vector<std::string>{std::to_string(i % kThreads), std::to_string(i / kThreads)}))
        << "call " << i;
    EXPECT_EQ(events_.calls[i].thread, std::this_thread::get_id());
  }
}

TEST_F(ProxyTest, CallsRacingFromFourThreadsKeepEachThreadsOrder) {
  constexpr int kThreads = 4, kCalls = 500;
  auto ref = host_.RememberedProxy();
  // Holds the threads back until all four exist, so that their calls really overlap.
  std::atomic<bool> go{false};
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kCalls; ++i) ref->Call("onAdLoad", {std::to_string(t), std::to_string(i)});
      // Counted only after the thread's last call is queued, so the loop below keeps running
      // frames while a thread still has calls to make.
      ++finished;
    });
  }
  go = true;
  // Frames run while the host is still calling; nothing may be lost or reordered.
  while (finished.load() < kThreads) engine_.RunFrame(1 / 60.0f);
  for (auto& th : threads) th.join();
  // Calls queued after the loop's last frame began may still be waiting. All threads have ended,
  // so this one more frame collects what is left.
  engine_.RunFrame(1 / 60.0f);

  ASSERT_EQ(events_.calls.size(), static_cast<std::size_t>(kThreads * kCalls));
  // The number expected next from each thread. How the threads mix is not fixed, but each one's
  // calls must count 0, 1, 2 and so on.
  std::vector<int> next(kThreads, 0);
  for (const auto& c : events_.calls) {
    int t = std::stoi(c.args[0]);
    EXPECT_EQ(std::stoi(c.args[1]), next[t]) << "thread " << t;
    // Continues from the number that arrived, so one gap is reported once and not again for each
    // later call.
    next[t] = std::stoi(c.args[1]) + 1;
  }
}

TEST_F(ProxyTest, AHandlerErrorIsLoggedAndLaterCallsStillArrive) {
  std::vector<std::string> got;
  java::Proxy strict("com.other.Listener", [&](std::string_view method, const std::vector<Value>& args) {
    // Noted before the argument is read, so a call that throws still shows as having arrived.
    got.emplace_back(method);
    args.at(0).As<std::string>();  // the host sent an int: throws
  });
  Class("com.other.Hub").Call("listen", strict);
  // The host also remembers events_, so the interface name is needed to choose this proxy.
  host_.HostCallProxy("bad", {7}, "com.other.Listener");
  host_.HostCallProxy("good", {"x"}, "com.other.Listener");
  eng::LogCapture log;
  engine_.RunFrame(1 / 60.0f);
  EXPECT_EQ(got, (std::vector<std::string>{"bad", "good"}));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "expected a string, got int 7")) << log.Lines().size();
  // Only "bad" logs an error. The exception stays inside its own call and does not stop the frame
  // or "good" after it.
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 1);
}

TEST_F(ProxyTest, CallsToAProxyTheGameDroppedAreIgnoredWithAWarning) {
  {
    // The proxy is destroyed at the end of this block, while its call is still queued. The handler
    // must not run after that, so it fails the test if it does.
    java::Proxy shortLived("com.other.Listener", [](std::string_view, const std::vector<Value>&) { FAIL(); });
    Class("com.other.Hub").Call("listen", shortLived);
    host_.HostCallProxy("late", {}, "com.other.Listener");
  }
  eng::LogCapture log;
  engine_.RunFrame(1 / 60.0f);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "com.other.Listener.late")) << log.Lines().size();
}

TEST_F(JavaTest, HostCallProxyNeedsAProxyAndAnEngine) {
  // No proxy has been passed to the host yet. Once one has, the same call must fail for another
  // reason, the missing engine.
  EXPECT_THROW(host_.HostCallProxy("onAdClose", {"NativeAD_L", "Banner"}), java::Exception);
  java::Proxy proxy("com.ad.AdEventInterface");
  Class("com.ad.AdEvent").Call<Object>("getInstance").Call("setAdInterface", proxy);
  try {
    host_.HostCallProxy("onAdClose", {"NativeAD_L", "Banner"});  // no eng::Engine exists here
    FAIL();
  } catch (const java::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("no engine"), std::string::npos) << e.what();
  }
}

}  // namespace
