#pragma once
// The process's Java VM for a desktop run: the VM library is loaded at run
// time (the game starts without a JDK when no JNI host is asked for), and the
// VM is made once and kept until the process ends, since a process can hold
// only one. An Android host has its VM already and hands it over instead.
#include <jni.h>

#include <string>
#include <vector>

namespace java {

struct JvmOptions {
  std::vector<std::string> classPath;  // entries, in order; each must exist
  std::vector<std::string> options;    // as java takes them: "-Xcheck:jni", "-Dkey=value"
  // The libjvm.so to load; empty: $JAVA_HOME's, then that of the JDK the game was built with.
  std::string library;
};

// Makes the VM, or returns the one the process has already (whose options
// stay as they were). The VM leaves SIGTERM, SIGINT and SIGHUP to the game
// (-Xrs). Throws java::Exception naming what is missing: a class path entry,
// the VM library, or a VM that would not start with the options.
JavaVM* StartJvm(const JvmOptions& options);

// Ends the VM that StartJvm made (DestroyJavaVM, which waits for the host's
// non-daemon threads to end). A process that made a VM ends it before it
// exits: the VM's own threads would otherwise run on while the process tears
// down the libraries under them. Call it once every backend is gone; no VM
// can be made again in the process after it. Does nothing without a VM.
void EndJvm();
// True once EndJvm has run: nothing may call into the VM any more.
bool JvmEnded();

// The VM libraries StartJvm would try, in order.
std::vector<std::string> JvmLibraryCandidates(const std::string& library);
// Loads the first of them that loads (dlopen); throws java::Exception listing
// what was tried and why each failed.
void* OpenJvmLibrary(const std::string& library);

}  // namespace java
