#pragma once
// The holder of the player's progress, loaded from the file "PlayerData" under
// the file root on first use and written back only when the game controller
// asks (focus changes, quit).
//
// Each member is read on its own: one that cannot be read as its field keeps
// its default and is named in a warning, and a copy of the file as it was is
// kept as "PlayerData.bad-<local time>" (the next save drops that member). A
// file that cannot be read, or holds no JSON object, is never silently
// replaced: the game starts from a new record, logs an error, and the file is
// moved aside under the same name before anything else is written.
#include <string>
#include <vector>

#include "data/IJsonData.h"
#include "data/PlayerDataParam.h"

class PlayerData : public IJsonData<PlayerData> {
 public:
  static constexpr const char* kFileName = "PlayerData";

  PlayerData();

  PlayerDataParam playerData;  // the live record

  void SavePlayerData();
  void Init() override {}

  // Sets _PlayGameTotalTime to _TotalTime / 60 (truncated) and returns it.
  int PlayGameTotalTime();
  bool IsA() const { return playerData._isA; }
  void SetIsA(bool v) { playerData._isA = v; }
  int TotalTime() const { return playerData._TotalTime; }
  void SetTotalTime(int v) { playerData._TotalTime = v; }
  int CurLevel() const { return playerData._level; }
  void SetCurLevel(int v) { playerData._level = v; }
  int CurCoin() const { return playerData.Coin; }
  void SetCurCoin(int v) { playerData.Coin = v; }
  bool TurnLevel() const { return playerData._TurnLevel; }
  void SetTurnLevel(bool v) { playerData._TurnLevel = v; }
  int SaveLevel() const { return playerData._SaveLevel; }
  void SetSaveLevel(int v) { playerData._SaveLevel = v; }

  // The saved-file form: compact JSON, members in field order, map keys of
  // LevelStartOnceDict as decimal text (no line feed; the store adds it).
  static std::string ToJson(const PlayerDataParam& record);
  // Reads a saved file's text onto a new record, member by member. Absent
  // members keep their defaults and unknown ones are ignored; a member (or map
  // entry) that cannot be read as its field keeps its default and is listed in
  // `unread` with the reason. A whole number may carry a zero fraction (7.0).
  // Fails, with the reason, only when the text is not a JSON object.
  static bool FromJson(const std::string& text, PlayerDataParam& out, std::string& why,
                       std::vector<std::string>* unread = nullptr);

 private:
  void ComputeTotalTime();
  void KeepUnread(const std::vector<std::string>& unread);
};
