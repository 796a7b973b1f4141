#pragma once
// What a run asks of its host besides the game's own calls: watching those
// calls (the transcript), and the host's side of a scenario: how it answers
// (`hostcfg`), its reports on the ad event proxy (`proxy`) and its messages to
// named scene objects (`host`). One per host kind: the recording host answers
// in-process; a JVM host is driven through its Java side (jni_host.h).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/java/backend.h"

class HostControl {
 public:
  using Observer = std::function<void(std::string_view line)>;
  virtual ~HostControl() = default;

  // The backend the game's calls go to.
  virtual java::Backend& Backend() = 0;
  // Every call the game makes, as one line (com.ad.AdCall#showAd("NativeAD_M","WinPanel","")).
  virtual int AddObserver(Observer observer) = 0;
  virtual void RemoveObserver(int id) = 0;

  // Each throws std::exception saying why when the host cannot do it.
  virtual void Hostcfg(std::string_view text) = 0;
  // The host calls the ad event proxy from a thread of its own; the call is
  // queued on the main loop when this returns.
  virtual void CallProxy(const std::string& method, const std::vector<std::string>& args) = 0;
  // The host sends a message to a named scene object; it is delivered at the
  // start of the next frame.
  virtual void SendMessage(const std::string& object, const std::string& message, const std::string& arg) = 0;
};
