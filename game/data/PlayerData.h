#pragma once
// The holder of the player's progress, loaded from the file "PlayerData" under
// the file root on first use and written back only when the game controller
// asks (focus changes, quit).
//
// Each member is read on its own: one that cannot be read as its field keeps
// its default and is named in a warning, and a copy of the file as it was is
// kept as "PlayerData.bad-<local time>" (the next save drops that member; so
// too for a name written twice, whose last value counts). A level or parked
// level below 1 reads as 1 and hearts below 0 as 0, each with a warning.
// Members the game does not know are kept and saved back unchanged. A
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
  // What reading a file found beside the record.
  struct ReadNotes {
    std::vector<std::string> unread;      // members (or map entries) that keep their defaults, with the reason
    std::vector<std::string> corrected;   // a level below 1 or hearts below 0, and what they read as
    std::vector<std::string> duplicates;  // names written more than once (the last one counts)
  };
  // Reads a saved file's text onto a new record, member by member, in time
  // linear in its size. Absent members keep their defaults; unknown ones go to
  // otherMembers; a member (or map entry) that cannot be read as its field
  // keeps its default. A whole number may carry a zero fraction (7.0). Fails,
  // with the reason, only when the text is not a JSON object.
  static bool FromJson(const std::string& text, PlayerDataParam& out, std::string& why, ReadNotes* notes = nullptr);

 private:
  void ComputeTotalTime();
  // Logs what the file held beyond a plain record, and copies the file aside
  // when the next save would drop something of it.
  void Report(const ReadNotes& notes);
};
