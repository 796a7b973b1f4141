/*
 * Reads the game's list of audio clips from JSON and works out how long a clip lasts from its raw
 * bytes, without decoding any sound. Load fetches the JSON and hands it to FromJson, which returns
 * a fully checked list or throws an error naming the source and the faulty entry. The length
 * functions stand apart from the list and never throw on bad data: they return nullopt for what
 * they cannot read.
 */
#include "engine/audio/audio_items.h"

#include <fmt/format.h>
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "engine/base/resources.h"

namespace eng {
namespace {

[[noreturn]] void Bad(std::string_view source, std::string_view what) {
  throw std::runtime_error(fmt::format("{}: {}", source, what));
}

// A missing key, a value that is not text and an empty text all end in the same error. Bad never
// returns, so the iterator is valid on the last line.
std::string Text(const nlohmann::json& item, const char* key, std::string_view source, std::size_t index) {
  auto it = item.find(key);
  if (it == item.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    Bad(source, fmt::format("items[{}] needs a non-empty text \"{}\"", index, key));
  return it->get<std::string>();
}

// Little-endian whatever the machine: 44 AC 00 00 reads as 44100. The casts through unsigned char
// keep bytes from 0x80 up from being sign-extended. Nothing is bounds-checked here; callers make
// sure that four bytes remain.
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

}  // namespace

// The pointer leads into the items vector, so it lasts only until that vector changes or is
// destroyed. An unknown id gives nullptr.
const AudioItem* AudioItems::Find(std::string_view id) const {
  auto it = std::find_if(items.begin(), items.end(), [&](const AudioItem& i) { return i.id == id; });
  return it == items.end() ? nullptr : &*it;
}

AudioItems AudioItems::FromJson(const nlohmann::json& json, std::string_view source) {
  if (!json.is_object()) Bad(source, "the audio items are a JSON object");
  AudioItems out;
  if (auto cats = json.find("categories"); cats != json.end()) {
    if (!cats->is_object()) Bad(source, "\"categories\" maps each category name to its volume");
    for (const auto& [name, volume] : cats->items()) {
      if (!volume.is_number()) Bad(source, fmt::format("category \"{}\" needs a number volume", name));
      double v = volume.get<double>();
      // Written as a negated range so that NaN, which fails both comparisons, is refused too.
      if (!(v >= 0 && v <= 1)) Bad(source, fmt::format("category \"{}\" has volume {}, not within 0..1", name, v));
      out.categories.emplace_back(name, static_cast<float>(v));
    }
  }
  // Music and Sound exist at full volume even when the JSON leaves them out. This has to happen
  // before the items are read, since each item's category must already be in the list.
  for (const char* required : {"Music", "Sound"}) {
    bool have =
        std::any_of(out.categories.begin(), out.categories.end(), [&](const auto& c) { return c.first == required; });
    if (!have) out.categories.emplace_back(required, 1.0f);
  }

  auto items = json.find("items");
  if (items == json.end() || !items->is_array()) Bad(source, "\"items\" must be a list");
  std::set<std::string, std::less<>> ids;
  for (std::size_t i = 0; i < items->size(); ++i) {
    const auto& j = (*items)[i];
    if (!j.is_object()) Bad(source, fmt::format("items[{}] is not an object", i));
    AudioItem item;
    item.id = Text(j, "id", source, i);
    item.file = Text(j, "file", source, i);
    item.category = Text(j, "category", source, i);
    if (auto loop = j.find("loop"); loop != j.end()) {
      if (!loop->is_boolean()) Bad(source, fmt::format("items[{}] (\"{}\"): \"loop\" is true or false", i, item.id));
      item.loop = loop->get<bool>();
    }
    bool declared = std::any_of(out.categories.begin(), out.categories.end(),
                                [&](const auto& c) { return c.first == item.category; });
    if (!declared)
      Bad(source, fmt::format("items[{}] (\"{}\") is in category \"{}\", which \"categories\" does not declare", i,
                              item.id, item.category));
    // insert reports false for an id already seen. Find returns the first match, so a second item
    // with the same id could never be reached.
    if (!ids.insert(item.id).second) Bad(source, fmt::format("items[{}]: the id \"{}\" is used twice", i, item.id));
    out.items.push_back(std::move(item));
  }
  return out;
}

AudioItems AudioItems::Load(std::string_view resPath) {
  auto json = Resources::LoadJson(resPath);
  if (!json) throw std::runtime_error(fmt::format("audio items \"{}\" not found in any content root", resPath));
  return FromJson(*json, std::string(resPath) + ".json");
}

// Walks the chunks after the 12-byte RIFF header, skipping those it does not need. The format
// chunk has to come before the data chunk, because the length is data bytes over byte rate: 176400
// bytes at 88200 a second last 2 seconds.
std::optional<float> WavLength(std::string_view b) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
  std::uint32_t byteRate = 0;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    std::string_view id = b.substr(at, 4);
    std::uint64_t size = U32(b, at + 4);
    std::size_t body = at + 8;
    if (id == "fmt ") {
      // The format tag sits at offset 0 and the byte rate at offset 8, so the 16 bytes required
      // here cover both reads.
      if (size < 16 || body + 16 > b.size()) return std::nullopt;
      std::uint16_t format = U16(b, body);
      if (format != 1 && format != 3 && format != 0xFFFE) return std::nullopt;  // PCM, float, extensible
      byteRate = U32(b, body + 8);
    } else if (id == "data") {
      if (byteRate == 0) return std::nullopt;
      // A streamed file may claim more than it holds; trust what is there.
      std::uint64_t have = std::min<std::uint64_t>(size, b.size() - body);
      return static_cast<float>(static_cast<double>(have) / byteRate);
    }
    // Chunks are padded to an even length and the padding is not counted in size: a body of 5
    // bytes at 20 puts the next header at 26.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

std::optional<float> OggVorbisLength(std::string_view b) {
  constexpr std::size_t kPageHeader = 27;
  // Accepts a page only when its whole fixed header fits and its version byte is 0, which also
  // makes the header reads below stay in range.
  auto page = [&](std::size_t at) {
    return at + kPageHeader <= b.size() && b.substr(at, 4) == "OggS" && b[at + 4] == 0;
  };
  if (!page(0)) return std::nullopt;
  // Byte 26 counts the entries of the segment table that follows the header. With one entry the
  // first packet starts at 28; its sample rate lies 12 bytes in, within the 16 bytes checked next.
  std::size_t packet = kPageHeader + static_cast<unsigned char>(b[26]);
  if (packet + 16 > b.size() || b.substr(packet, 7) != std::string_view("\x01vorbis", 7)) return std::nullopt;
  std::uint32_t rate = U32(b, packet + 12);
  if (rate == 0) return std::nullopt;
  // The last page that ends a packet holds the count of samples so far.
  for (std::size_t at = b.rfind("OggS"); at != std::string_view::npos && at > 0; at = b.rfind("OggS", at - 1)) {
    // The search runs backwards over raw bytes, so "OggS" may also turn up inside sound data or in
    // a page cut short; such a hit is passed over.
    if (!page(at)) continue;
    std::uint64_t granule = U32(b, at + 6) | (static_cast<std::uint64_t>(U32(b, at + 10)) << 32);
    // All ones marks a page on which no packet ends, so it carries no sample count and the search
    // goes on to the page before.
    if (granule == ~std::uint64_t{0}) continue;
    return static_cast<float>(static_cast<double>(granule) / rate);
  }
  return std::nullopt;
}

// Each reader checks its own signature first, so bytes in neither format fall through both and
// give nullopt.
std::optional<float> ClipLength(std::string_view bytes) {
  if (auto wav = WavLength(bytes)) return wav;
  return OggVorbisLength(bytes);
}

}  // namespace eng
