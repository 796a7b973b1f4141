#include "chat/Chat_DataConfig.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/base/resources.h"

namespace {

template <class T>
void Read(const nlohmann::json& record, const char* field, T& out, const std::string& where) {
  auto it = record.find(field);
  if (it == record.end() || it->is_null()) return;
  bool ok;
  if constexpr (std::is_same_v<T, bool>) ok = it->is_boolean();
  else if constexpr (std::is_same_v<T, int>) ok = it->is_number_integer();
  else ok = it->is_string();
  if (!ok) throw std::runtime_error(where + ": field " + field + " has the wrong type (" + it->type_name() + ")");
  out = it->get<T>();
}

const nlohmann::json& List(const nlohmann::json& doc, const char* name, const std::string& file) {
  static const nlohmann::json empty = nlohmann::json::array();
  auto it = doc.find(name);
  if (it == doc.end()) return empty;
  if (!it->is_array()) throw std::runtime_error(file + ": " + name + " must be a list");
  return *it;
}

std::string Where(const std::string& file, const char* list, std::size_t i, const nlohmann::json& record) {
  std::string where = file + ": " + list + "[" + std::to_string(i) + "]";
  if (record.is_object() && record.contains("Id") && record["Id"].is_number_integer())
    where += " (Id " + std::to_string(record["Id"].get<int>()) + ")";
  return where;
}

}  // namespace

std::optional<Chat_DataConfig> Chat_DataConfig::Load(const std::string& resourcePath) {
  auto path = eng::Resources::Resolve(resourcePath, {".json"});
  if (!path) return std::nullopt;
  auto doc = eng::Resources::LoadJson(resourcePath);
  const std::string file = path->string();
  if (!doc->is_object()) throw std::runtime_error(file + ": the chat asset must be a JSON object");
  Chat_DataConfig config;
  const auto& lines = List(*doc, "Sheet1_DefaultConfigList", file);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string where = Where(file, "Sheet1_DefaultConfigList", i, lines[i]);
    if (!lines[i].is_object()) throw std::runtime_error(where + ": a record must be an object");
    Sheet1_DefaultConfig r;
    Read(lines[i], "Id", r.Id, where);
    Read(lines[i], "Chat", r.Chat, where);
    Read(lines[i], "IsPlayer", r.IsPlayer, where);
    Read(lines[i], "IsLast", r.IsLast, where);
    Read(lines[i], "Num", r.Num, where);
    Read(lines[i], "Index", r.Index, where);
    Read(lines[i], "ChatType", r.ChatType, where);
    config.Sheet1_DefaultConfigList.push_back(std::move(r));
  }
  const auto& headers = List(*doc, "Sheet2_DefaultConfigList", file);
  for (std::size_t i = 0; i < headers.size(); ++i) {
    std::string where = Where(file, "Sheet2_DefaultConfigList", i, headers[i]);
    if (!headers[i].is_object()) throw std::runtime_error(where + ": a record must be an object");
    Sheet2_DefaultConfig h;
    Read(headers[i], "Id", h.Id, where);
    Read(headers[i], "Tiltle", h.Tiltle, where);
    Read(headers[i], "NPCName", h.NPCName, where);
    Read(headers[i], "NpcIcon", h.NpcIcon, where);
    Read(headers[i], "PlayerIcon", h.PlayerIcon, where);
    config.Sheet2_DefaultConfigList.push_back(std::move(h));
  }
  return config;
}
