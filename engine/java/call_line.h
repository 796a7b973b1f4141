// How a call to the host is written as one line: the recording host's
// transcript and a live host's observers use the same form, so the runs of
// one scenario on either can be compared line for line.
#pragma once

#include <string>
#include <vector>

#include "engine/java/java.h"

namespace java {

std::string StaticCallLine(const std::string& className, const std::string& method, const std::vector<Value>& args);
std::string InstanceCallLine(const Object& target, const std::string& method, const std::vector<Value>& args);
std::string StaticFieldLine(const std::string& className, const std::string& field);
std::string UiTaskLine(const Object& activity);

}  // namespace java
