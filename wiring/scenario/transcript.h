#pragma once
// The transcript of a run: one line an event, "T KIND REST", T the virtual
// time in seconds with three decimals. It is written by observers on the
// engine's seams (log, host backend, audio backend, activation changes,
// clones, scene loads, the file store); the game does not know it exists.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

class HostControl;
namespace eng {
class AudioToolkit;
}

namespace scenario {

// The panels shown now, in hierarchy order (a `panels` line).
std::vector<std::string> ShownPanels(eng::Engine& engine);

class Transcript : public eng::WorldObserver {
 public:
  // `dataDir`: save lines name files relative to it.
  Transcript(std::ostream& out, eng::Engine& engine, HostControl& host, eng::AudioToolkit& audio,
             std::filesystem::path dataDir);
  ~Transcript() override;
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  // Writes one line now (after any rows or offers still to be written).
  void Write(std::string_view kind, std::string_view rest);
  // Rows and offers are written once their content is in place: before the
  // next line, and at the end of every frame stage.
  void Flush();
  // A line stamped with the time of the next frame, written as it starts: a
  // scenario's input belongs to that frame, not to the one before.
  void WriteWithNextFrame(std::string_view kind, std::string_view rest);
  // "state" and "panels" lines.
  void WriteState();

  // ---- WorldObserver ----
  void ActiveChanged(eng::SceneObject& object, bool activeSelf) override;
  void Cloned(eng::SceneObject& original, eng::SceneObject& copy) override;
  void SceneLoadRequested(int buildIndex) override;
  void SceneLoaded(int buildIndex) override;

 private:
  void WriteLine(std::string_view kind, std::string_view rest);
  void WriteOffer();

  std::ostream& out_;
  eng::Engine& engine_;
  HostControl& host_;
  eng::AudioToolkit& audio_;
  std::filesystem::path dataDir_;
  int logSink_ = 0;
  int hostObserver_ = 0;
  int audioObserver_ = 0;
  std::vector<int> stageHooks_;
  // Rows and offers are written once their texts are set (at the next flush):
  // the rows in the order they appeared, then the offer.
  struct Pending {
    eng::Ref<eng::SceneObject> row;
    bool offer = false;
  };
  std::vector<Pending> pending_;
  bool offerPending_ = false;  // one offer entry at most is waiting in pending_
  std::vector<std::pair<std::string, std::string>> nextFrameLines_;
  bool flushing_ = false;
};

}  // namespace scenario
