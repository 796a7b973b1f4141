// The JNI backend against a real JVM and the Java test host: calls, answers,
// failures, the UI task, proxy reports and host messages from Java threads,
// and threads attached and let go.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/java/java.h"
#include "engine/scene/frame_loop.h"
#include "tests/engine/java/jni/jvm_fixture.h"

namespace {

using java::Class;
using java::Object;
using java::Value;
using jnitest::kActivity;
using jnitest::kHost;

// Each test gets its own backend on the shared test VM. scoped_ makes it current, so Class and
// Object calls that name no backend reach it. The members are built in the order declared and
// destroyed in reverse, so backend_ has to stay first: scoped_ and host_ both take it in their
// constructors and must be gone before it is.
class JniTest : public ::testing::Test {
 protected:
  JniTest() : backend_(jnitest::Vm(), kActivity, "activity"), scoped_(backend_), host_(backend_) {}
  java::JniBackend backend_;
  java::ScopedBackend scoped_;
  jnitest::TestHost host_;
};

TEST_F(JniTest, CallsCrossWithTheirArgumentsAndResults) {
  Object ad = Class("com.ad.AdCall").Call<Object>("getInstance");
  ASSERT_FALSE(ad.IsNull());
  EXPECT_EQ(ad.Label(), "com.ad.AdCall");
  ad.Call("showAd", "NativeAD_M", "WinPanel", "");
  // This comparison calls getInstance again, which is why the expected log has a second
  // AdCall::getInstance() line after showAd.
  EXPECT_EQ(Class("com.ad.AdCall").Call<Object>("getInstance"), ad) << "the same Java object";

  Object um = Class("com.vostrel.UMEvent").Call<Object>("getInstance");
  um.Call("SendEvent", "LevelStart", "LevelID-5|名字-\"你好\"\n");
  // The C++ argument types pick the Java overload: float, float, int here, and float, string, int,
  // float, int on the next line. Writing 2.0f as 2 would ask for a different method.
  um.Call("PayEvent", 1.5f, 2.0f, 3);
  um.Call("PayEvent", 6.0f, "爱心", 20, 0.5f, 1);
  um.Call("StartLevel", "7");

  // The configured answer holds until it is set back to default, and the default for this method
  // is false, as the second call shows.
  host_.Hostcfg("activity.IsADEnable returns true");
  EXPECT_TRUE(java::HostActivity().Call<bool>("IsADEnable", "WinPanel"));
  host_.Hostcfg("activity.IsADEnable default");
  EXPECT_FALSE(java::HostActivity().Call<bool>("IsADEnable", "Banner"));
  java::HostActivity().Call("OnAboutInfo");

  // The log keeps one order across classes, objects and the activity: :: marks a static call, # a
  // call on an object. Strings are quoted and escaped, so the newline sent above reads as \n here.
  // Hostcfg lines leave no entry.
  EXPECT_EQ(host_.TakeCalls(),
            "com.ad.AdCall::getInstance()\n"
            "com.ad.AdCall#showAd(\"NativeAD_M\",\"WinPanel\",\"\")\n"
            "com.ad.AdCall::getInstance()\n"
            "com.vostrel.UMEvent::getInstance()\n"
            "com.vostrel.UMEvent#SendEvent(\"LevelStart\",\"LevelID-5|名字-\\\"你好\\\"\\n\")\n"
            "com.vostrel.UMEvent#PayEvent(1.5,2.0,3)\n"
            "com.vostrel.UMEvent#PayEvent(6.0,\"爱心\",20,0.5,1)\n"
            "com.vostrel.UMEvent#StartLevel(\"7\")\n"
            "activity#IsADEnable(\"WinPanel\")\n"
            "activity#IsADEnable(\"Banner\")\n"
            "activity#OnAboutInfo()");
}

TEST_F(JniTest, TextBeyondTheBasicPlaneCrossesBothWays) {
  // The emoji lies beyond U+FFFF, so Java holds it as two UTF-16 units. The byte 0xff can't occur
  // in UTF-8 and must arrive as a single U+FFFD with the text around it intact. The space after
  // \xff ends the escape; without it the b of "byte" would be read as another hex digit.
  std::string text = "表情😀 and a stray \xff byte";
  Object um = Class("com.vostrel.UMEvent").Call<Object>("getInstance");
  um.Call("pageStart", text);
  EXPECT_EQ(host_.TakeCalls(),
            "com.vostrel.UMEvent::getInstance()\ncom.vostrel.UMEvent#pageStart(\"表情😀 and a stray \uFFFD byte\")");
}

// hostcfg makes one host method throw. call is then run twice: first it must fail with exactly
// message, and after a reset it must succeed.
struct HostThrowCase {
  const char* name;
  const char* hostcfg;
  std::function<void()> call;
  const char* message;
};

TEST_F(JniTest, AHostExceptionBecomesAJavaExceptionWithItsMessage) {
  const HostThrowCase cases[] = {
      {"static", "com.ad.AdCall.getInstance throws \"no ads today\"",
       [] { Class("com.ad.AdCall").Call<Object>("getInstance"); }, "no ads today"},
      {"instance", "com.ad.AdCall.showAd throws \"showAd: no fill\"",
       [] { Class("com.ad.AdCall").Call<Object>("getInstance").Call("showAd", "InsertAD", "WinPanel", ""); },
       "showAd: no fill"},
      {"bool result", "activity.IsADEnable throws \"广告不可用\"",
       [] { java::HostActivity().Call<bool>("IsADEnable", "WinPanel"); }, "广告不可用"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.Hostcfg(c.hostcfg);
    try {
      c.call();
      // This failure is not fatal, so the reset and the remaining cases still run.
      ADD_FAILURE() << "no exception";
    } catch (const java::Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // The reset drops the throwing rule, so the same call can succeed below. JNI forbids most
    // calls while a Java exception is pending, so the backend has to clear it before throwing its
    // own. If the repeated call threw, the exception would leave the test body and fail the test.
    host_.Call("reset");
    c.call();  // nothing is left pending: the next call goes through
  }
}

TEST_F(JniTest, AJavaExceptionWithoutAMessageIsNamedByItsClass) {
  host_.Hostcfg("com.ad.AdCall.getInstance throws \"\"");
  try {
    Class("com.ad.AdCall").Call<Object>("getInstance");
    ADD_FAILURE() << "no exception";
  } catch (const java::Exception& e) {
    // With an empty message what() would say nothing, so the class name takes its place.
    EXPECT_EQ(std::string(e.what()), "java.lang.RuntimeException");
  }
}

TEST_F(JniTest, AnAnswerOfTheWrongTypeFailsInsideTheHostWithJavasMessage) {
  host_.Hostcfg("activity.IsADEnable returns \"not a bool\"");
  try {
    java::HostActivity().Call<bool>("IsADEnable", "WinPanel");
    ADD_FAILURE() << "no exception";
  } catch (const java::Exception& e) {
    // Only the class name is looked for, because the rest of the sentence is the JVM's own
    // wording.
    EXPECT_NE(std::string(e.what()).find("java.lang.Boolean"), std::string::npos) << e.what();
  }
}

TEST_F(JniTest, GetInstanceAnsweringNullGivesANullObject) {
  host_.Hostcfg("com.vostrel.UMEvent.getInstance null");
  // A null result is a valid answer, not an error. The failure comes only when a method is called
  // through it, as the next line checks.
  EXPECT_TRUE(Class("com.vostrel.UMEvent").Call<Object>("getInstance").IsNull());
  EXPECT_THROW(Class("com.vostrel.UMEvent").Call<Object>("getInstance").Call("SendEvent", "a", "b"), java::Exception);
  // There is one getInstance for each of the two statements above and no SendEvent: the call on
  // the null object stopped before it reached the host.
  EXPECT_EQ(host_.TakeCalls(), "com.vostrel.UMEvent::getInstance()\ncom.vostrel.UMEvent::getInstance()");
}

// A call that must fail before any host method runs. says is matched as a part of the message, so
// the wording around it may change.
struct BadCallCase {
  const char* name;
  std::function<void()> call;
  const char* says;  // part of the error message
};

TEST_F(JniTest, WhatTheHostDoesNotHaveIsAnErrorAndNoCall) {
  auto ad = [] { return Class("com.ad.AdCall").Call<Object>("getInstance"); };
  Object adCall = ad();
  // Drops the getInstance entry made while fetching adCall; otherwise the check for an empty log
  // after the loop could not hold.
  host_.TakeCalls();
  // The expected texts show that lookup uses a full signature built from the C++ types. A call
  // with no result type asks for V, as in reset()V, and an int first argument turns showAd's
  // signature into one beginning (ILjava/lang/String;. The object cases share adCall, so they add
  // no getInstance entry of their own to the log.
  const BadCallCase cases[] = {
      {"missing class", [] { Class("com.ad.Missing").Call<Object>("getInstance"); }, "com.ad.Missing"},
      {"missing static method", [] { Class("com.ad.AdCall").Call("reset"); }, "no static method reset()V"},
      {"missing method", [&] { adCall.Call("showBanner", "x"); }, "no method showBanner(Ljava/lang/String;)V"},
      {"too few arguments", [&] { adCall.Call("showAd", "NativeAD_M", "WinPanel"); }, "showAd"},
      {"an int for a string", [&] { adCall.Call("showAd", 10, "WinPanel", ""); }, "showAd(ILjava/lang/String;"},
      {"a result the method does not have", [&] { adCall.Call<int>("showAd", "a", "b", ""); }, "showAd"},
      {"an object result from a void method", [&] { adCall.Call<Object>("showAd", "a", "b", ""); }, "returns V"},
      {"a static method called on an object", [&] { adCall.Call<Object>("getInstance"); }, "is static"},
      {"missing field", [] { Class("android.widget.Toast").GetStatic<int>("LENGTH_FOREVER"); }, "LENGTH_FOREVER"},
      {"field of another type", [] { Class("android.widget.Toast").GetStatic<std::string>("LENGTH_LONG"); },
       "LENGTH_LONG"},
      {"an object field that is not there", [] { Class("android.widget.Toast").GetStatic<Object>("sDefault"); },
       "sDefault"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const java::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // The exceptions alone would not show whether a method had run before its result was rejected;
  // the empty log does.
  EXPECT_EQ(host_.TakeCalls(), "") << "no host method ran";
  adCall.Call("showAd", "NativeAD_M", "WinPanel", "");  // the bridge is still sound
  EXPECT_EQ(host_.TakeCalls(), "com.ad.AdCall#showAd(\"NativeAD_M\",\"WinPanel\",\"\")");
}

TEST_F(JniTest, StaticFieldsReadAsTheTypeAsked) {
  EXPECT_EQ(Class("android.widget.Toast").GetStatic<int>("LENGTH_LONG"), 1);
  EXPECT_EQ(Class("android.widget.Toast").GetStatic<int>("LENGTH_SHORT"), 0);
  Object activity = Class(kActivity).GetStatic<Object>("activity");
  // The two references were obtained separately, one by reading the field here and one by the
  // backend, yet they compare equal because they name the same Java object.
  EXPECT_EQ(activity, java::HostActivity());
}

TEST_F(JniTest, AWiderDeclaredSignatureTakesTheGamesArgumentsAndRefusesOthers) {
  Object activity = java::HostActivity();
  // The activity is passed where Java declares a Context, so a signature built from the arguments'
  // own types would not match. The call relies on a wider signature for makeText already being
  // declared.
  Object toast = Class("android.widget.Toast").Call<Object>("makeText", activity, "你好", 1);
  ASSERT_FALSE(toast.IsNull());
  EXPECT_EQ(toast.Label(), "android.widget.Toast");
  toast.Call("show");
  EXPECT_EQ(host_.TakeCalls(), "android.widget.Toast::makeText(activity,\"你好\",1)\nandroid.widget.Toast#show()");

  // A string where Java wants a Context, and a non-activity object: refused before the call.
  Object ad = Class("com.ad.AdCall").Call<Object>("getInstance");
  host_.TakeCalls();
  // The string "activity" reads the same as the activity's label but is still a string, and ad is
  // an object of the wrong class. Both must be refused by type, and the message counts arguments
  // from 1.
  for (const auto& first : {Value("activity"), Value(ad)}) {
    try {
      Class("android.widget.Toast").Call<Object>("makeText", first, "x", 1);
      ADD_FAILURE() << "no exception";
    } catch (const java::Exception& e) {
      EXPECT_NE(std::string(e.what()).find("argument 1"), std::string::npos) << e.what();
    }
  }
  // The number of arguments is checked against the declared signature too: two are given where it
  // has three.
  EXPECT_THROW(Class("android.widget.Toast").Call<Object>("makeText", activity, "x"), java::Exception);
  EXPECT_EQ(host_.TakeCalls(), "");
}

TEST_F(JniTest, ADeclaredSignatureMustParse) {
  // Each string breaks the form in its own way: nothing at all, no parameter list, a list left
  // open, an unknown type letter, no return type, an empty class name, void as a parameter, and
  // text after the return type.
  for (const char* bad : {"", "V", "(I", "(Q)V", "(I)", "(L;)V", "(V)V", "(I)VV"})
    EXPECT_THROW(backend_.DeclareSignature("com.ad.AdCall", "showAd", bad), java::Exception) << bad;
  // This one parses, so declaring it succeeds. It replaces the signature built from the arguments,
  // and so a showAd call that works in the other tests finds no method here.
  backend_.DeclareSignature("com.ad.AdCall", "showAd",
                            "(Ljava/lang/CharSequence;Ljava/lang/String;Ljava/lang/String;)V");
  Object ad = Class("com.ad.AdCall").Call<Object>("getInstance");
  EXPECT_THROW(ad.Call("showAd", "a", "b", ""), java::Exception) << "AdCall has no such method";
}

TEST_F(JniTest, TheUiTaskRunsOnTheHostsUiThreadAndItsCallsCross) {
  eng::Engine engine;
  // A default id stands for no thread, so the first check below proves that the task ran and the
  // second that it ran on another thread. The checks follow with no frame in between and the task
  // captures locals by reference, so the test depends on RunOnUiThread returning only after the
  // task is done.
  std::thread::id ranOn;
  java::RunOnUiThread(java::Runnable([&] {
    ranOn = std::this_thread::get_id();
    Class toast("android.widget.Toast");
    toast.Call<Object>("makeText", java::HostActivity(), "提示", toast.GetStatic<int>("LENGTH_LONG")).Call("show");
  }));
  EXPECT_NE(ranOn, std::thread::id());
  EXPECT_NE(ranOn, std::this_thread::get_id());
  EXPECT_EQ(host_.TakeCalls(),
            "activity#runOnUiThread(runnable)\n"
            "android.widget.Toast::makeText(activity,\"提示\",1)\n"
            "android.widget.Toast#show()");

  // A task that fails is logged on the main loop; the host's UI thread lives on.
  eng::LogCapture log;
  java::RunOnUiThread(java::Runnable([] { Class("android.widget.Missing").Call("show"); }));
  // The error reaches the log through the main loop, so a frame has to run before the log is
  // checked.
  engine.RunFrame(1 / 60.0f);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "android.widget.Missing")) << "the error names what was missing";
  // Had the failed task ended the UI thread, this one could not be run.
  java::RunOnUiThread(java::Runnable([] {}));
}

// Records each report with the thread it was handled on. calls has no lock, which holds up only
// because reports are delivered on the main loop and not on the Java thread that made them.
class AdEvents : public java::Proxy {
 public:
  AdEvents() : Proxy("com.ad.AdEventInterface") {}
  struct Call {
    std::string method;
    std::vector<std::string> args;
    std::thread::id thread;
  };
  std::vector<Call> calls;

 protected:
  void OnHostCall(std::string_view method, const std::vector<Value>& args) override {
    // The method name comes as a view, so it is copied into a string before being kept.
    Call c{std::string(method), {}, std::this_thread::get_id()};
    for (const auto& a : args) c.args.push_back(a.As<std::string>());
    calls.push_back(std::move(c));
  }
};

class JniProxyTest : public JniTest {
 protected:
  // The body runs once all members are built, so events_ is complete when it is handed to the
  // host. Every test of this fixture therefore starts with two entries in the call log.
  JniProxyTest() { Class("com.ad.AdEvent").Call<Object>("getInstance").Call("setAdInterface", events_); }
  eng::Engine engine_;
  AdEvents events_;
};

TEST_F(JniProxyTest, AReportFromAJavaThreadTakesEffectOnTheMainLoop) {
  EXPECT_EQ(host_.TakeCalls(),
            "com.ad.AdEvent::getInstance()\ncom.ad.AdEvent#setAdInterface(proxy:com.ad.AdEventInterface)");
  host_.Call("callProxy", {"onUserReward", "RewardVideoAD", "GetCoin"});
  host_.Call("callProxy", {"onAdClose", "RewardVideoAD", "GetCoin"});
  EXPECT_TRUE(events_.calls.empty()) << "queued, not run on the host's thread";
  // One frame delivers everything queued so far, in the order it was reported.
  engine_.RunFrame(1 / 60.0f);
  ASSERT_EQ(events_.calls.size(), 2u);
  EXPECT_EQ(events_.calls[0].method, "onUserReward");
  EXPECT_EQ(events_.calls[1].method, "onAdClose");
  EXPECT_EQ(events_.calls[1].args, (std::vector<std::string>{"RewardVideoAD", "GetCoin"}));
  // The thread that runs the frame handles the report, not the Java thread that sent it.
  EXPECT_EQ(events_.calls[0].thread, std::this_thread::get_id());
}

TEST_F(JniProxyTest, ReportsFromManyJavaThreadsKeepEachThreadsOrder) {
  constexpr int kThreads = 4, kEach = 500;
  // Each report carries its thread's index and a running number from 0. All 4 * 500 = 2000 of them
  // must be delivered by the single frame below.
  host_.Call("burst", {kThreads, kEach});
  engine_.RunFrame(1 / 60.0f);
  ASSERT_EQ(events_.calls.size(), static_cast<std::size_t>(kThreads * kEach));
  // next[t] is the number expected next from thread t. After thread 2 has reported 0 and 1 it
  // holds 2, so a lost, repeated or swapped report shows up as a mismatch. How the threads
  // interleave is left open.
  std::vector<int> next(kThreads, 0);
  for (const auto& c : events_.calls) {
    int thread = std::stoi(c.args.at(0));
    EXPECT_EQ(std::stoi(c.args.at(1)), next.at(thread)++) << "thread " << thread;
  }
}

TEST_F(JniProxyTest, TheProxyAnswersObjectsOwnMethodsWithoutCallingTheGame) {
  // These Java methods take plain Object parameters, which a signature built from the arguments'
  // own types would not match, so each is declared first.
  backend_.DeclareSignature("java.util.Objects", "toString", "(Ljava/lang/Object;)Ljava/lang/String;");
  backend_.DeclareSignature("java.util.Objects", "hashCode", "(Ljava/lang/Object;)I");
  backend_.DeclareSignature("java.lang.System", "identityHashCode", "(Ljava/lang/Object;)I");
  backend_.DeclareSignature("java.util.Objects", "equals", "(Ljava/lang/Object;Ljava/lang/Object;)Z");
  // Goes to the backend directly because the result type is passed as a value here, not as a
  // template argument.
  auto call = [&](const char* cls, const char* method, const std::vector<Value>& args, java::Type type) {
    return backend_.CallStatic(cls, method, args, type);
  };
  EXPECT_EQ(call("java.util.Objects", "toString", {events_}, java::Type::String).As<std::string>(),
            "proxy:com.ad.AdEventInterface");
  // The proxy's hashCode must equal its identity hash, the value Object.hashCode would give it.
  EXPECT_EQ(call("java.util.Objects", "hashCode", {events_}, java::Type::Int).As<int>(),
            call("java.lang.System", "identityHashCode", {events_}, java::Type::Int).As<int>());
  // equals(a, b) asks a.equals(b) once a and b are not the same reference.
  AdEvents other;
  EXPECT_FALSE(call("java.util.Objects", "equals", {events_, other}, java::Type::Bool).As<bool>());
  EXPECT_FALSE(call("java.util.Objects", "equals", {events_, java::HostActivity()}, java::Type::Bool).As<bool>());
  // Objects.equals returns true for two identical references without calling equals, so it can't
  // test this case; a host method is used instead.
  EXPECT_TRUE(call(kHost, "proxyEqualsItself", {}, java::Type::Bool).As<bool>());
  // Reports wait for a frame, so without this one the lists would be empty even if a call had been
  // passed on.
  engine_.RunFrame(1 / 60.0f);
  EXPECT_TRUE(events_.calls.empty()) << "none of them reached the game";
  EXPECT_TRUE(other.calls.empty());
}

// With no engine there is no main loop to queue the report for. The error is raised in the Java
// thread that reports, and callProxy brings it back here as a java::Exception.
TEST_F(JniTest, AReportWithoutAnEngineFailsInTheHostsThread) {
  AdEvents events;
  Class("com.ad.AdEvent").Call<Object>("getInstance").Call("setAdInterface", events);
  try {
    host_.Call("callProxy", {"onAdShow", "NativeAD_L", "WinPanel"});
    ADD_FAILURE() << "no exception";
  } catch (const java::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("no engine runs"), std::string::npos) << e.what();
  }
}

TEST_F(JniTest, HostMessagesFromAJavaThreadReachTheNamedObjectOnTheMainLoop) {
  eng::Engine engine;
  // A host message finds its receiver by the object's name, then by the message name registered
  // with OnMessage.
  auto& target = engine.GetWorld().CreateObject("ADInterface").AddComponent<eng::Component>();
  std::vector<std::pair<std::string, std::string>> got;
  target.OnMessage("FinishAdvertisement", [&](std::string_view text) { got.emplace_back("Finish", text); });
  target.OnMessage("SetAdChannel", [&](std::string_view text) { got.emplace_back("Channel", text); });
  // Declared, so that a null argument finds the method too.
  backend_.DeclareSignature(kHost, "sendMessage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
  host_.Call("sendMessage", {"ADInterface", "FinishAdvertisement", ""});
  // The spaces must survive: the text is handed over as sent, without trimming.
  host_.Call("sendMessage", {"ADInterface", "SetAdChannel", " 4 "});
  // A null text arrives as an empty one, so the third entry expected below equals the first.
  host_.Call("sendMessage", {"ADInterface", "FinishAdvertisement", nullptr});
  EXPECT_TRUE(got.empty());
  engine.RunFrame(1 / 60.0f);
  EXPECT_EQ(got,
            (std::vector<std::pair<std::string, std::string>>{{"Finish", ""}, {"Channel", " 4 "}, {"Finish", ""}}));

  try {
    // Unlike a null text, a null target is refused at once, in the sending call and before any
    // frame runs.
    host_.Call("sendMessage", {nullptr, "FinishAdvertisement", ""});
    ADD_FAILURE() << "no exception";
  } catch (const java::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("needs a target"), std::string::npos) << e.what();
  }
}

TEST_F(JniTest, AHostMessageWithoutAnEngineFailsInTheHostsThread) {
  try {
    host_.Call("sendMessage", {"PlatformSetting", "SetAllAdsEnable", "true"});
    ADD_FAILURE() << "no exception";
  } catch (const java::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("no game runs"), std::string::npos) << e.what();
  }
}

// Counts the Java threads named "liechat", the name the backend's attached threads show up under.
// Calls on kHost leave no entry in the call log, so counting does not disturb the expected text.
int ThreadsNamedLiechat(java::JniBackend& backend) {
  return backend.CallStatic(kHost, "threadsNamed", {"liechat"}, java::Type::Int).As<int>();
}

TEST_F(JniTest, AThreadOfTheGamesOwnIsAttachedForItsCallsAndLetGoWhenItEnds) {
  // A thread left over from earlier would make the count of 1 below meaningless, so the test stops
  // here unless it starts from none.
  ASSERT_EQ(ThreadsNamedLiechat(backend_), 0);
  // The worker writes this and the test reads it only after join, so it needs no lock. -1 can't be
  // mistaken for a count.
  int during = -1;
  std::thread worker([&] {
    Class("com.vostrel.UMEvent").Call<Object>("getInstance").Call("gameEvent", "A_Time10s_1.0.0", "");
    // Counted on the worker itself, after its first Java call and before it ends, while it is
    // still attached.
    during = ThreadsNamedLiechat(backend_);
  });
  worker.join();
  EXPECT_EQ(during, 1);
  // join has returned, so letting go of the VM has to be part of the thread's own ending and can't
  // wait for a later call.
  EXPECT_EQ(ThreadsNamedLiechat(backend_), 0);
  EXPECT_EQ(host_.TakeCalls(),
            "com.vostrel.UMEvent::getInstance()\ncom.vostrel.UMEvent#gameEvent(\"A_Time10s_1.0.0\",\"\")");
}

TEST(JniStart, TheAndroidFormTakesTheActivityObjectAndItsClassLoader) {
  JavaVM* vm = jnitest::Vm();
  JNIEnv* env = nullptr;
  // GetEnv succeeds only on a thread already attached to the VM, so this relies on jnitest::Vm()
  // leaving the calling thread attached.
  ASSERT_EQ(vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_OK);
  jclass cls = env->FindClass("liechat/testhost/TestActivity");
  ASSERT_NE(cls, nullptr);
  jfieldID field = env->GetStaticFieldID(cls, "activity", "Lliechat/testhost/TestActivity;");
  jobject activity = env->GetStaticObjectField(cls, field);
  java::JniBackend backend(vm, activity);
  // The local references go as soon as the backend is built, so the calls below work only if it
  // took a reference of its own to the activity.
  env->DeleteLocalRef(activity);
  env->DeleteLocalRef(cls);
  java::ScopedBackend scoped(backend);
  jnitest::TestHost host(backend);
  host.Hostcfg("activity.IsADEnable returns true");
  Object a = java::HostActivity();
  EXPECT_EQ(a.Label(), "activity");
  EXPECT_TRUE(a.Call<bool>("IsADEnable", "FailPanel"));
  EXPECT_EQ(host.TakeCalls(), "activity#IsADEnable(\"FailPanel\")");
}

// start builds a backend or a VM from incomplete parts and must throw; says is the part of the
// message that names what was missing.
struct StartCase {
  const char* name;
  std::function<void()> start;
  const char* says;
};

TEST(JniStart, AMissingPieceIsAClearStartUpError) {
  JavaVM* vm = jnitest::Vm();
  const StartCase cases[] = {
      {"no VM", [] { java::JniBackend b(nullptr); }, "no Java VM"},
      {"activity class missing", [vm] { java::JniBackend b(vm, "liechat.testhost.Nowhere", "activity"); },
       "liechat.testhost.Nowhere"},
      {"activity field missing", [vm] { java::JniBackend b(vm, kActivity, "current"); }, "no public field current"},
      {"activity field not an object", [vm] { java::JniBackend b(vm, "android.widget.Toast", "LENGTH_LONG"); },
       "not a static object field"},
      {"class path entry missing",
       [] {
         // A process can't start a second VM beside the one already running, so the missing jar
         // has to be noticed before a VM is created for the message to name it.
         java::StartJvm({{"/nonexistent/liechat-bridge.jar"}, {}, {}});
       },
       "/nonexistent/liechat-bridge.jar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.start();
      ADD_FAILURE() << "no exception";
    } catch (const java::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// The path does not exist, so loading fails on any machine. The message must carry both the path
// that was tried and the package to install.
TEST(JniStart, WithoutTheVmLibraryStartUpSaysWhatWasTried) {
  try {
    java::OpenJvmLibrary("/nonexistent/libjvm.so");
    ADD_FAILURE() << "no exception";
  } catch (const java::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/libjvm.so"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("openjdk-17-jdk-headless"), std::string::npos) << e.what();
  }
}

}  // namespace
