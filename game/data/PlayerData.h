#pragma once
// The holder of the player's progress, loaded from the file "PlayerData" under
// the file root on first use and written back only when the game controller
// asks (focus changes, quit).
//
// A file that cannot be read, or does not hold a record, is never silently
// replaced: the game starts from a new record, logs an error, and the file is
// moved aside as "PlayerData.bad-<local time>" before anything else is written.
#include <string>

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
  // Reads a saved file's text onto a new record. Absent members keep their
  // defaults and unknown ones are ignored; anything else that is not a record
  // (bad JSON, wrong member types, numbers out of range) fails with the reason.
  static bool FromJson(const std::string& text, PlayerDataParam& out, std::string& why);

 private:
  void ComputeTotalTime();
};
