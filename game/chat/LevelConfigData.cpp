/*
 * Reads three sprite lists from one JSON asset and shares the result through a static pointer.
 * Instance() fills a local object first and publishes it after the last list is read, so an
 * exception on the way leaves the pointer null and the next call starts over.
 */
#include "chat/LevelConfigData.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/resources.h"

namespace {

std::vector<eng::Sprite> Sprites(const nlohmann::json& doc, const char* name) {
  std::vector<eng::Sprite> out;
  // An absent member gives an empty list; only a member of the wrong type is an error.
  auto it = doc.find(name);
  if (it == doc.end()) return out;
  if (!it->is_array()) throw std::runtime_error(std::string(name) + " must be a list of sprite paths");
  for (const auto& path : *it) {
    if (!path.is_string()) throw std::runtime_error(std::string(name) + " must hold sprite paths");
    out.push_back(eng::LoadSprite(path.get<std::string>()));
  }
  return out;
}

}  // namespace

const LevelConfigData* LevelConfigData::Instance() {
  if (_instance) return _instance;
  try {
    auto doc = eng::Resources::LoadJson("ConfigData/LevelConfigData");
    if (!doc) {
      eng::Log::Error("the sprite asset ConfigData/LevelConfigData cannot be loaded");
      return nullptr;
    }
    auto data = std::make_unique<LevelConfigData>();
    data->IconList = Sprites(*doc, "IconList");
    data->RecallList = Sprites(*doc, "RecallList");
    data->Buttonsprites = Sprites(*doc, "Buttonsprites");
    _instance = data.release();  // cached for the life of the process
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("ConfigData/LevelConfigData: ") + e.what());
  }
  return _instance;
}

// Pointers obtained from Instance() dangle after this call, so callers must fetch a new one.
void LevelConfigData::Unload() {
  delete _instance;
  _instance = nullptr;
}
