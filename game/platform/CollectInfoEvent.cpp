#include "platform/CollectInfoEvent.h"

#include <stdexcept>

#include "data/LogText.h"
#include "data/PlayerData.h"
#include "engine/base/log.h"
#include "engine/base/platform.h"

namespace {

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

std::string JoinPairs(const std::vector<std::string>& params, const char* inner, const char* outer) {
  if (params.size() % 2 != 0) throw std::invalid_argument("event parameters must come in key/value pairs");
  std::string text;
  for (std::size_t i = 0; i < params.size(); i += 2) {
    if (i > 0) text += outer;
    text += params[i] + inner + params[i + 1];
  }
  return text;
}

std::string FloatText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

}  // namespace

std::string CollectInfoEvent::Name(EventType type) {
  int i = static_cast<int>(type);
  if (i >= 0 && i < static_cast<int>(std::size(kEventNames))) return kEventNames[i];
  return std::to_string(i);
}

std::optional<CollectInfoEvent::EventType> CollectInfoEvent::ParseEventType(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kEventNames)); ++i) {
    if (name == kEventNames[i]) return static_cast<EventType>(i);
  }
  return std::nullopt;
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
  return "";
}

void CollectInfoEvent::ForgetHandles() {
  ajc.reset();
  ajo = java::Object();
}

bool CollectInfoEvent::Hold() {
  if (!ajc) ajc.emplace("com.vostrel.UMEvent");
  if (ajo.IsNull()) ajo = ajc->Call<java::Object>("getInstance");
  return !ajo.IsNull();
}

void CollectInfoEvent::SendEvent(EventType eventType, const std::vector<std::string>& params) {
  SendEvent(Name(eventType), params);
}

void CollectInfoEvent::GameEvent(EventType eventType, const std::vector<std::string>& params) {
  GameEvent(Name(eventType), params);
}

void CollectInfoEvent::SendEventWithCount(EventType eventType, const std::string& count,
                                          const std::vector<std::string>& params) {
  SendEvent(Name(eventType) + count, params);
}

void CollectInfoEvent::SendEvent(const std::string& eventName, const std::vector<std::string>& params) {
  try {
    bool present = Hold();
    std::string text = JoinPairs(params, "-", "|");
    if (Is_Umeng_Event && present) ajo.Call("SendEvent", eventName, text);
  } catch (const std::exception& e) {
    eng::Log::Info(LogText::Cut(e.what(), LogText::kMaxErrorBytes));
  }
}

void CollectInfoEvent::GameEvent(const std::string& eventName, const std::vector<std::string>& params) {
  std::string name = (PlayerData::Instance().IsA() ? "A_" : "B_") + eventName + "_" + GetExtroString();
  std::string text = JoinPairs(params, ".", "_");  // an odd list is the caller's error: not caught
  try {
    if (Hold()) ajo.Call("gameEvent", name, text);
  } catch (const std::exception& e) {
    eng::Log::Info(LogText::Cut(e.what(), LogText::kMaxErrorBytes));
  }
}

void CollectInfoEvent::SendGiftEvent(EventType eventType, GiftEventType type, const std::vector<std::string>& params) {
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
  SendEvent(EventType::HardwarInfo, {"info", info});
}

void CollectInfoEvent::StartLevel(int level) {
  eng::Log::Info("开始关卡：" + std::to_string(level));
  try {
    if (Hold()) ajo.Call("StartLevel", std::to_string(level));
  } catch (const std::exception&) {
    eng::Log::Info("Send Start Level Info Fail");
  }
}

void CollectInfoEvent::FailLevel(int level) {
  eng::Log::Info("失败关卡：" + std::to_string(level));
  try {
    if (Hold()) ajo.Call("FailLevel", std::to_string(level));
  } catch (const std::exception&) {
  }
}

void CollectInfoEvent::FinishLevel(int level) {
  eng::Log::Info("完成关卡：" + std::to_string(level));
  try {
    if (Hold()) ajo.Call("FinishLevel", std::to_string(level));
  } catch (const std::exception&) {
  }
}

void CollectInfoEvent::PayEvent(float price, float coin, int source) {
  eng::Log::Info("PayEvent：" + FloatText(price));
  try {
    if (Hold()) ajo.Call("PayEvent", price, coin, source);
  } catch (const std::exception&) {
  }
}

void CollectInfoEvent::PayEvent(float money, const std::string& item, int number, float price, int source) {
  eng::Log::Info("PayEvent：" + FloatText(money) + " " + item + " " + std::to_string(number) + " " + FloatText(price) +
                 " " + std::to_string(source));
  try {
    if (Hold()) ajo.Call("PayEvent", money, item, number, price, source);
  } catch (const std::exception&) {
  }
}

void CollectInfoEvent::PageStart(const std::string& pageName) {
  try {
    if (Hold()) ajo.Call("pageStart", pageName);
  } catch (const std::exception&) {
  }
}

void CollectInfoEvent::PageEnd(const std::string& pageName) {
  try {
    if (Hold()) ajo.Call("pageEnd", pageName);
  } catch (const std::exception&) {
  }
}
