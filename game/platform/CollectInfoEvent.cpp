/*
 * Formats analytics events as text and passes them to one host object, whose two handles are
 * shared by every report. Each report first calls Hold, which creates what is still absent, and
 * runs inside Caught, so a failing host costs the event and not the game. Level, pay and page
 * reports bypass the name and pair formatting and pass their values straight to a host method.
 */
#include "platform/CollectInfoEvent.h"

#include <stdexcept>

#include "data/LogText.h"
#include "data/PlayerData.h"
#include "engine/base/log.h"
#include "engine/base/platform.h"
#include "util/ValueNames.h"

namespace {

// The names stand in the enum's order, from 0 HardwarInfo to 20 ADEvent. A new event needs the
// same position in both, or events go out under the wrong name.
constexpr const char* kEventNames[] = {"HardwarInfo",
                                       "PlayerFirstStartGame",
                                       "RequestPermissionsFail",
                                       "FirstPlayGameAndStart",
                                       "FirstPlayGameAndLoadChatPanel",
                                       "FirstPlayGameAndLoadWinPanel",
                                       "FirstPlayGameAndLoadFailPanel",
                                       "FirstPlayGameAndLoadResultPanel",
                                       "LevelStartOnce",
                                       "LevelStart",
                                       "LevelFail",
                                       "LevelSuccess",
                                       "ADManyLoveShow",
                                       "ADManyLoveClick",
                                       "ADManyLoveFinish",
                                       "LevelChoose",
                                       "ADChooseShow",
                                       "ADChooseClick",
                                       "ADChooseFinish",
                                       "Time",
                                       "ADEvent"};

// Joins a flat key, value, key, value list: {"a", "1", "b", "2"} with "-" and "|" gives "a-1|b-2".
// An empty list gives empty text, an odd one throws. Separators inside a key or value are not
// escaped.
std::string JoinPairs(const std::vector<std::string>& params, const char* inner, const char* outer) {
  if (params.size() % 2 != 0) throw std::invalid_argument("event parameters must come in key/value pairs");
  std::string text;
  for (std::size_t i = 0; i < params.size(); i += 2) {
    if (i > 0) text += outer;
    text += params[i] + inner + params[i + 1];
  }
  return text;
}

// Runs one report to the host. A host error is caught and the report lost; with logError its message
// is logged as a warning. False after an error.
template <class Fn>
bool Caught(Fn&& report, bool logError) {
  // Catches what derives from std::exception, including errors thrown while the report's text is
  // built inside the lambda; any other exception type passes through.
  try {
    report();
    return true;
  } catch (const std::exception& e) {
    if (logError) eng::Log::Warning(LogText::Cut(e.what(), LogText::kMaxErrorBytes));
    return false;
  }
}
constexpr bool kLogError = true, kQuiet = false;

std::string FloatText(float v) {
  char buf[32];
  // Six significant digits without trailing zeros: 6.0 becomes "6". Used for the local log only;
  // the host gets the float itself.
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

}  // namespace

std::string CollectInfoEvent::Name(EventType type) { return value_names::NameOrNumber(kEventNames, type); }

std::optional<CollectInfoEvent::EventType> CollectInfoEvent::ParseEventType(std::string_view name) {
  return value_names::Parse<EventType>(kEventNames, name);
}

std::string_view CollectInfoEvent::StateText(GiftEventType type) {
  switch (type) {
    case GiftEventType::Activate:
      return "手动弹出";
    case GiftEventType::Auto:
      return "自动弹出";
    case GiftEventType::Show:
      return "弹出次数";
    case GiftEventType::Click:
      return "确认次数(购买)";
    case GiftEventType::Pay:
      return "付费次数(计费成功)";
  }
  // Reached only by a value cast from outside the enum.
  return "";
}

// Drops both handles together, since ajo was obtained through ajc; the next Hold builds them
// again.
void CollectInfoEvent::ForgetHandles() {
  ajc.reset();
  ajo = java::Object();
}

bool CollectInfoEvent::Hold() {
  if (!ajc) ajc.emplace("com.vostrel.UMEvent");
  // A null answer is not final: each later report asks again, so a host object that appears late
  // is still picked up.
  if (ajo.IsNull()) ajo = ajc->Call<java::Object>("getInstance");
  return !ajo.IsNull();
}

template <class... Args>
bool CollectInfoEvent::Report(bool logError, std::string_view method, const Args&... args) {
  // True means that no error was caught, not that the host got the event: with ajo null the call
  // is skipped and the result is still true.
  return Caught(
      [&] {
        if (Hold()) ajo.Call(method, args...);
      },
      logError);
}

void CollectInfoEvent::SendEvent(EventType eventType, const std::vector<std::string>& params) {
  SendEvent(Name(eventType), params);
}

void CollectInfoEvent::GameEvent(EventType eventType, const std::vector<std::string>& params) {
  GameEvent(Name(eventType), params);
}

void CollectInfoEvent::SendEventWithCount(EventType eventType, const std::string& count,
                                          const std::vector<std::string>& params) {
  // The count is glued to the name without a separator: LevelStart with "3" goes out as
  // "LevelStart3".
  SendEvent(Name(eventType) + count, params);
}

void CollectInfoEvent::SendEvent(const std::string& eventName, const std::vector<std::string>& params) {
  Caught(
      [&] {
        bool present = Hold();
        // Built inside the caught block, so an odd list is logged and the event lost, where
        // GameEvent lets the same mistake reach its caller. It is built even when the path is off,
        // so the mistake shows either way.
        std::string text = JoinPairs(params, "-", "|");
        if (Is_Umeng_Event && present) ajo.Call("SendEvent", eventName, text);
      },
      kLogError);
}

void CollectInfoEvent::GameEvent(const std::string& eventName, const std::vector<std::string>& params) {
  // For group A at level 12 with a play time of 5, LevelStart becomes "A_LevelStart_12.5.0".
  std::string name = (PlayerData::Instance().IsA() ? "A_" : "B_") + eventName + "_" + GetExtroString();
  std::string text = JoinPairs(params, ".", "_");  // an odd list is the caller's error: not caught
  Report(kLogError, "gameEvent", name, text);
}

void CollectInfoEvent::SendGiftEvent(EventType eventType, GiftEventType type, const std::vector<std::string>& params) {
  // The list ends in a bare key, so params must begin with the level and hold an odd number of
  // entries. {"12"} completes the pair Level-12; two entries would make five in total, which
  // JoinPairs rejects. Gift events go out through SendEvent alone.
  std::vector<std::string> list = {"State", std::string(StateText(type)), "Level"};
  list.insert(list.end(), params.begin(), params.end());
  SendEvent(Name(eventType), list);
}

std::string CollectInfoEvent::GetExtroString() {
  auto& data = PlayerData::Instance();
  return std::to_string(data.CurLevel()) + "." + std::to_string(data.PlayGameTotalTime()) + ".0";
}

void CollectInfoEvent::SendHardwareInfo() {
  const auto& d = eng::Platform::Device();
  std::string info = "型号:" + d.deviceName + "\nCPU型号：" + d.processorType + "\n (" +
                     std::to_string(d.processorCount) + " cores核心数, " + std::to_string(d.systemMemoryMB) +
                     "MB RAM内存)\n \n 显卡型号：" + d.graphicsDeviceName + "\n " + std::to_string(d.screenWidth) +
                     "x" + std::to_string(d.screenHeight) + " @" + std::to_string(d.refreshRate) + " (" +
                     std::to_string(d.graphicsMemoryMB) +
                     "MB VRAM显存)\n shaderLevel:" + std::to_string(d.graphicsShaderLevel) +
                     "\n graphicsVendor:" + d.graphicsDeviceVendor;
  // The whole description travels as a single value under the key "info", line breaks included.
  SendEvent(EventType::HardwarInfo, {"info", info});
}

void CollectInfoEvent::StartLevel(int level) {
  eng::Log::Info("开始关卡：" + std::to_string(level));
  // The level goes to the host as text. The host's own error message is dropped here and replaced
  // by a fixed warning; FailLevel and FinishLevel ignore the result altogether.
  if (!Report(kQuiet, "StartLevel", std::to_string(level))) eng::Log::Warning("Send Start Level Info Fail");
}

void CollectInfoEvent::FailLevel(int level) {
  eng::Log::Info("失败关卡：" + std::to_string(level));
  Report(kQuiet, "FailLevel", std::to_string(level));
}

void CollectInfoEvent::FinishLevel(int level) {
  eng::Log::Info("完成关卡：" + std::to_string(level));
  Report(kQuiet, "FinishLevel", std::to_string(level));
}

void CollectInfoEvent::PayEvent(float price, float coin, int source) {
  // Logged before the host is called, so a payment leaves a local trace even when the report is
  // lost.
  eng::Log::Info("PayEvent：" + FloatText(price));
  Report(kQuiet, "PayEvent", price, coin, source);
}

void CollectInfoEvent::PayEvent(float money, const std::string& item, int number, float price, int source) {
  eng::Log::Info("PayEvent：" + FloatText(money) + " " + item + " " + std::to_string(number) + " " + FloatText(price) +
                 " " + std::to_string(source));
  // Shares the host method name "PayEvent" with the shorter overload; only the argument list
  // differs, so the order and types here must match the host's.
  Report(kQuiet, "PayEvent", money, item, number, price, source);
}

void CollectInfoEvent::PageStart(const std::string& pageName) { Report(kQuiet, "pageStart", pageName); }

void CollectInfoEvent::PageEnd(const std::string& pageName) { Report(kQuiet, "pageEnd", pageName); }
