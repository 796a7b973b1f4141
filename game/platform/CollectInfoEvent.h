#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/java/java.h"

// The bridge to the host's analytics class "com.vostrel.UMEvent". Every
// event goes out on two paths: "SendEvent" with the plain name and
// "key-value|key-value" parameters, and "gameEvent" with a name decorated by
// group, level and minutes of play and "key.value_key.value" parameters.
class CollectInfoEvent {
 public:
  enum class EventType : int {
    HardwarInfo = 0,
    PlayerFirstStartGame = 1,
    RequestPermissionsFail = 2,
    FirstPlayGameAndStart = 3,
    FirstPlayGameAndLoadChatPanel = 4,
    FirstPlayGameAndLoadWinPanel = 5,
    FirstPlayGameAndLoadFailPanel = 6,
    FirstPlayGameAndLoadResultPanel = 7,
    LevelStartOnce = 8,
    LevelStart = 9,
    LevelFail = 10,
    LevelSuccess = 11,
    ADManyLoveShow = 12,
    ADManyLoveClick = 13,
    ADManyLoveFinish = 14,
    LevelChoose = 15,
    ADChooseShow = 16,
    ADChooseClick = 17,
    ADChooseFinish = 18,
    Time = 19,
    ADEvent = 20,
  };
  enum class GiftEventType : int { Activate = 0, Auto = 1, Show = 2, Click = 3, Pay = 4 };

  static std::string Name(EventType type);  // decimal text for a value without a name
  static std::optional<EventType> ParseEventType(std::string_view name);
  static std::string_view StateText(GiftEventType type);

  static inline bool Is_Umeng_Event = true;  // the "SendEvent" path is on

  static void Init() {}
  static void SendEvent(EventType eventType, const std::vector<std::string>& params);
  static void GameEvent(EventType eventType, const std::vector<std::string>& params);
  static void SendEventWithCount(EventType eventType, const std::string& count, const std::vector<std::string>& params);
  static void SendEvent(const std::string& eventName, const std::vector<std::string>& params);
  static void GameEvent(const std::string& eventName, const std::vector<std::string>& params);
  static void SendGiftEvent(EventType eventType, GiftEventType type, const std::vector<std::string>& params);
  static std::string GetExtroString();
  static void SendHardwareInfo();
  static void StartLevel(int level);
  static void FailLevel(int level);
  static void FinishLevel(int level);
  static void PayEvent(float price, float coin, int source);
  static void PayEvent(float money, const std::string& item, int number, float price, int source);
  static void PageStart(const std::string& pageName);
  static void PageEnd(const std::string& pageName);

  // The handles are made on first use and kept for the process; a test that
  // swaps the host drops them.
  static void ForgetHandles();

 private:
  static bool Hold();  // makes ajc and asks for ajo while it is empty; true when ajo is present
  // Calls the method on ajo when the host gives one. A host error is caught and the report lost
  // (logged with its message when logError); false after one.
  template <class... Args>
  static bool Report(bool logError, std::string_view method, const Args&... args);
  static inline std::optional<java::Class> ajc;
  static inline java::Object ajo;
};
