#pragma once
// The seam between the Java bridge and whatever stands for the host: one
// current backend for the process. The recording backend (recording/) answers
// as configured and records every call; the JNI backend (jni/) talks to a real
// JVM; an observed backend (observed_backend.h) reports the calls of another.
// Everything a backend must do is here, and nothing more:
//
//   call static, call instance      method name, arguments, the result type the
//                                   caller needs (a JNI backend builds the
//                                   method signature from these)
//   get static field                by class and field name
//   run on the UI thread            the activity's "runOnUiThread"(task)
//   host activity                   the activity object, fresh on each call
//   object identity                 SameObject; labels come from ObjectRef
//
// A backend throws java::Exception for a failure on the host's side. Results
// are checked against the needed type by the bridge, not by the backend.
#include <string>
#include <vector>

#include "engine/java/java.h"

namespace java {

class Backend {
 public:
  virtual ~Backend() = default;

  virtual Value CallStatic(const std::string& className, const std::string& method, const std::vector<Value>& args,
                           Type result) = 0;
  // `target` is never null.
  virtual Value CallInstance(const Object& target, const std::string& method, const std::vector<Value>& args,
                             Type result) = 0;
  virtual Value GetStaticField(const std::string& className, const std::string& field, Type result) = 0;
  // The host runs the task on its UI thread; `activity` is never null.
  virtual void RunOnUiThread(const Object& activity, const Runnable& task) = 0;
  virtual Object HostActivity() = 0;
  // Default: the same handle.
  virtual bool SameObject(const Object& a, const Object& b) const { return a.Handle() == b.Handle(); }
};

// Sets the current backend (nullptr: none) and returns the previous one. The
// caller keeps ownership. Main thread only. Without a backend every host call
// throws java::Exception, as a missing host would fail.
Backend* SetBackend(Backend* backend);
Backend* CurrentBackend();

// Sets a backend for a scope and restores the previous one after.
class ScopedBackend {
 public:
  explicit ScopedBackend(Backend& backend) : previous_(SetBackend(&backend)) {}
  ~ScopedBackend() { SetBackend(previous_); }
  ScopedBackend(const ScopedBackend&) = delete;
  ScopedBackend& operator=(const ScopedBackend&) = delete;

 private:
  Backend* previous_;
};

}  // namespace java
