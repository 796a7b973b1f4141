/*
 * Builds one ordered JSON object per event, so the keys stay in the order written, and appends it
 * to the log file.
 */
#include "host/analytics_log.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace host {
namespace {

nlohmann::ordered_json ToJson(const java::Value& v) {
  switch (v.GetType()) {
    case java::Type::Bool:
      return v.As<bool>();
    case java::Type::Int:
      return v.As<int>();
    case java::Type::Float:
      // JSON has no number for NaN or infinity, so these take the value's own ToJson form.
      return std::isfinite(v.As<float>()) ? nlohmann::ordered_json(v.As<float>()) : nlohmann::ordered_json(v.ToJson());
    case java::Type::String:
      return v.As<std::string>();
    case java::Type::Void:
      return nullptr;
    default:
      return v.ToJson();  // an object's label; analytics take none
  }
}

}  // namespace

void AnalyticsLog::Append(double time, const std::string& method, const std::vector<java::Value>& args) {
  nlohmann::ordered_json line;
  // Rounded to milliseconds: 12.34567 becomes 12.346.
  line["time"] = std::round(time * 1000) / 1000;
  line["method"] = method;
  line["args"] = nlohmann::ordered_json::array();
  for (const auto& a : args) line["args"].push_back(ToJson(a));
  std::ofstream out(file_, std::ios::app | std::ios::binary);
  // Invalid UTF-8 is replaced, as the default handler would throw.
  out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out.flush();
  // A failed open also ends up here.
  if (!out && !warned_) {
    warned_ = true;
    eng::Log::Error("desktop host: cannot write analytics to " + file_.string() + "; events are dropped");
  }
}

}  // namespace host
