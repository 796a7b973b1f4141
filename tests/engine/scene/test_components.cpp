/*
 * Keeps the one journal all test hooks write to, registers the component types by name, and serves
 * scenes as JSON parsed from files picked by index.
 */
#include "test_components.h"

#include <nlohmann/json.hpp>

#include "engine/base/resources.h"

namespace enginetest {

std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

void RegisterTestComponents() {
  eng::Registry::Register<Recorder>("Recorder");
  eng::Registry::Register<Linker>("Linker");
}

void UseTestScenes(eng::World& world, const std::vector<std::string>& names) {
  // The lambda holds its own copy of `names`, and `at` throws on an index beyond them.
  world.SetSceneSource([names](int index, std::string& file) {
    file = std::string(ENGINE_TEST_SCENES) + "/" + names.at(static_cast<std::size_t>(index)) + ".json";
    auto text = eng::ReadWholeFile(file);
    if (!text) throw std::runtime_error(file + ": missing");
    return nlohmann::json::parse(*text);
  });
}

}  // namespace enginetest
