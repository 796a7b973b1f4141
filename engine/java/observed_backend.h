#pragma once
// A backend in front of another that reports every call to observers before
// passing it on, in the line form of the recording host (recording/):
//   com.ad.AdCall::getInstance()  com.ad.AdCall#showAd("NativeAD_M","WinPanel","")
//   activity#runOnUiThread(runnable)  android.widget.Toast::LENGTH_LONG
// So a run against a real host writes the same transcript lines as one
// against the recording host. Observers run on the calling thread; adding and
// removing them is safe from any thread.
#include <functional>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/java/backend.h"

namespace java {

class ObservedBackend : public Backend {
 public:
  using Observer = std::function<void(std::string_view line)>;
  explicit ObservedBackend(Backend& inner) : inner_(inner) {}
  ~ObservedBackend() override;

  int AddObserver(Observer observer);  // returns an id for RemoveObserver
  void RemoveObserver(int id);
  Backend& Inner() { return inner_; }

  Value CallStatic(const std::string& className, const std::string& method, const std::vector<Value>& args,
                   Type result) override;
  Value CallInstance(const Object& target, const std::string& method, const std::vector<Value>& args,
                     Type result) override;
  Value GetStaticField(const std::string& className, const std::string& field, Type result) override;
  void RunOnUiThread(const Object& activity, const Runnable& task) override;
  Object HostActivity() override { return inner_.HostActivity(); }
  bool SameObject(const Object& a, const Object& b) const override { return inner_.SameObject(a, b); }

 private:
  void Report(const std::string& line);

  Backend& inner_;
  std::mutex mutex_;
  std::vector<std::pair<int, Observer>> observers_;
  int nextId_ = 1;
};

}  // namespace java
