#pragma once
// The audio items and categories every backend plays from, a data asset
// (default resource path "Audio/AudioItems"):
//
//   {"categories": {"Music": 0.6, "Sound": 1.0},
//    "items": [{"id": "bg", "file": "Sounds/bg.wav", "category": "Music", "loop": true}, ...]}
//
// Category volumes are 0..1. An item's file is a resource path relative to
// the content root (found through eng::Resources, so overlays may replace it);
// "loop" is optional (false). Unknown members are ignored. The categories
// "Music" and "Sound" always exist (volume 1 when the file leaves one out),
// since the game's sound front uses both by name.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

struct AudioItem {
  std::string id;
  std::string file;
  std::string category;
  bool loop = false;
};

struct AudioItems {
  std::vector<std::pair<std::string, float>> categories;  // file order, then any default added
  std::vector<AudioItem> items;                           // file order; ids unique

  const AudioItem* Find(std::string_view id) const;

  // Throws std::runtime_error naming `source` and what is wrong: a missing or
  // mistyped member, a duplicate id, an item of an undeclared category, a
  // volume outside 0..1.
  static AudioItems FromJson(const nlohmann::json& json, std::string_view source);
  // Throws std::runtime_error when the asset is missing or malformed.
  static AudioItems Load(std::string_view resPath = "Audio/AudioItems");
};

// Length in seconds of a PCM WAV file's data, or nothing when the bytes are
// not a WAV file this reader understands.
std::optional<float> WavLength(std::string_view bytes);
// Length in seconds of an Ogg Vorbis file (its last page's sample count at
// the rate of its first header), or nothing when it is not one.
std::optional<float> OggVorbisLength(std::string_view bytes);
// Either of the two: the clips the game ships.
std::optional<float> ClipLength(std::string_view bytes);

}  // namespace eng
