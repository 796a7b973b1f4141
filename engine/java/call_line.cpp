/*
 * Turns host calls into text: "::" joins a class to its static member, "#" joins an object's label
 * to its method, and the arguments follow in parentheses.
 */
#include "engine/java/call_line.h"

#include <fmt/format.h>

namespace java {
namespace {

// Commas go in without spaces: "WinPanel" and 2.0f give "WinPanel",2.0 and an empty list gives
// nothing between the parentheses.
std::string Args(const std::vector<Value>& args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ',';
    out += args[i].ToJson();
  }
  return out;
}

}  // namespace

std::string StaticCallLine(const std::string& className, const std::string& method, const std::vector<Value>& args) {
  return fmt::format("{}::{}({})", className, method, Args(args));
}

std::string InstanceCallLine(const Object& target, const std::string& method, const std::vector<Value>& args) {
  return fmt::format("{}#{}({})", target.Label(), method, Args(args));
}

std::string StaticFieldLine(const std::string& className, const std::string& field) {
  return fmt::format("{}::{}", className, field);
}

std::string UiTaskLine(const Object& activity) { return fmt::format("{}#runOnUiThread(runnable)", activity.Label()); }

}  // namespace java
