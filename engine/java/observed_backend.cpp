/*
 * Turns each call into a transcript line, gives it to the observers and then forwards the call to
 * the inner backend. Because the report comes first, a call that throws in the inner backend has
 * still been seen.
 */
#include "engine/java/observed_backend.h"

#include "engine/java/call_line.h"

namespace java {

ObservedBackend::~ObservedBackend() {
  // Another backend may have been made current since, and that one must stay.
  if (CurrentBackend() == this) SetBackend(nullptr);
}

int ObservedBackend::AddObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  int id = nextId_++;
  observers_.emplace_back(id, std::move(observer));
  return id;
}

void ObservedBackend::RemoveObserver(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void ObservedBackend::Report(const std::string& line) {
  std::vector<std::pair<int, Observer>> observers;
  {
    std::lock_guard lock(mutex_);
    // Observers run on a copy, outside the lock, so one may add or remove observers without
    // deadlock. An observer removed meanwhile can still get this line.
    observers = observers_;
  }
  for (auto& [id, observer] : observers) observer(line);
}

Value ObservedBackend::CallStatic(const std::string& className, const std::string& method,
                                  const std::vector<Value>& args, Type result) {
  Report(StaticCallLine(className, method, args));
  return inner_.CallStatic(className, method, args, result);
}

Value ObservedBackend::CallInstance(const Object& target, const std::string& method, const std::vector<Value>& args,
                                    Type result) {
  Report(InstanceCallLine(target, method, args));
  return inner_.CallInstance(target, method, args, result);
}

Value ObservedBackend::GetStaticField(const std::string& className, const std::string& field, Type result) {
  Report(StaticFieldLine(className, field));
  return inner_.GetStaticField(className, field, result);
}

void ObservedBackend::RunOnUiThread(const Object& activity, const Runnable& task) {
  Report(UiTaskLine(activity));
  inner_.RunOnUiThread(activity, task);
}

}  // namespace java
