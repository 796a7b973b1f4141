#pragma once
// A run whose host is a JVM: `--host jni`. The VM is made in-process with
// the game's Java side and the host's class path; the activity is read from
// a static field. The calls are reported in the recording host's line form,
// so transcripts of both hosts read alike. A scenario drives the host through
// static methods of the activity's class (docs/scenarios.md):
//   hostcfg(String line)  proxy(String method, String type, String spot)
//   message(String object, String message, String arg)
#include <memory>
#include <string>
#include <vector>

#include "wiring/host_control.h"

struct JniHostOptions {
  std::vector<std::string> classPath;  // --jvm-classpath, split at ':'
  std::vector<std::string> options;    // --jvm-option=OPT, in order
  std::string activity;                // --jvm-activity CLASS.FIELD (required when the run makes the VM)
  // An app's VM (JavaVM*), when an app runs the game: used as it is, never
  // made or ended, with its activity (a jobject); the fields above are unused.
  void* vm = nullptr;
  void* activityObject = nullptr;
};

// Whether this build has the JNI host (a JDK was found when it was built).
bool HasJniHost();
// Throws std::runtime_error naming what is missing: the game's Java side, a
// class path entry, the VM library, or the whole JNI host in a build without
// it; UsageError (command_line.h) when --jvm-activity names no field that holds a
// host activity the game can call.
std::unique_ptr<HostControl> MakeJniHost(const JniHostOptions& options);
