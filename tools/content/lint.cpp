/*
 * Checks a chat asset and returns its problems as Issue records, each marked error or warning and
 * tied to a level and step where one applies. Lint works on structure: it settles the level range
 * from the headers, indexes the lines, walks each level, then uses those walks to judge endings,
 * sprite numbers and reachability, and sorts the result. LintGlyphs is a separate pass that
 * decodes text and asks a predicate about each character; FontGlyphs builds such a predicate from
 * a font file. Line Ids carry their place as level * 100 + step throughout.
 */
#include "tools/content/lint.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "tools/content/asset.h"

#include "tools/content/utf8.h"

namespace content {

// Issues come out with headers first, then lines, each in asset order; unlike Lint, nothing is
// sorted here.
std::vector<Issue> LintGlyphs(const ChatAsset& asset, const std::function<bool(char32_t)>& hasGlyph) {
  std::vector<Issue> out;
  // Makes at most one issue per record, listing the missing characters of all its texts together.
  auto check = [&](std::optional<int> level, std::optional<int> step, const std::string& what,
                   std::initializer_list<const std::string*> texts) {
    std::string missing;
    for (const std::string* text : texts) {
      for (std::size_t i = 0; i < text->size();) {
        std::size_t from = i;
        auto lead = static_cast<unsigned char>((*text)[i]);
        // The lead byte gives the sequence length and the first bits of the code point, and each
        // following byte adds six more. 露 is E9 9C B2: E9 keeps 9, 9C makes it 0x25C, B2 makes it
        // 0x9732.
        std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = lead < 0x80 ? lead : lead < 0xE0 ? lead & 0x1F : lead < 0xF0 ? lead & 0x0F : lead & 0x07;
        // This advances the outer loop's i, so the next round starts at the next character; the
        // min stops a sequence cut short by the end of the text from reading past it.
        for (i = from + 1; i < std::min(text->size(), from + len); ++i)
          cp = (cp << 6) | (static_cast<unsigned char>((*text)[i]) & 0x3F);
        std::string ch = text->substr(from, i - from);
        // Control characters such as line breaks need no glyph. The search in the message built so
        // far keeps a repeated character from being listed twice.
        if (cp >= 0x20 && !hasGlyph(cp) && missing.find(ch) == std::string::npos)
          missing += fmt::format("{}{} (U+{:04X})", missing.empty() ? "" : ", ", ch, static_cast<unsigned>(cp));
      }
    }
    // The leading true marks a warning, so a missing glyph does not add to an error count.
    if (!missing.empty())
      out.push_back({true, level, step, "font-glyph",
                     fmt::format("{} has characters the game's font lacks: {}; run scripts/gen-font", what, missing)});
  };
  for (const LevelHeader& h : asset.headers)
    check(h.Id, std::nullopt, fmt::format("header {}", h.Id), {&h.Tiltle, &h.NPCName});
  for (const ChatLine& l : asset.lines)
    check(l.Id / 100, l.Id % 100, fmt::format("record {}", l.Id), {&l.Chat, &l.EndTitle, &l.EndText});
  return out;
}

// Throws Error when FreeType cannot open the file as a font. The returned function keeps the font
// loaded for as long as any copy of it lives.
std::function<bool(char32_t)> FontGlyphs(const std::filesystem::path& file) {
  // FreeType reads a memory face straight from the caller's buffer, so bytes must outlive face.
  // The destructor body runs before bytes is destroyed, and it releases the face before the
  // library that owns it; the null checks cover a load that failed halfway.
  struct Font {
    std::string bytes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Font() {
      if (face) FT_Done_Face(face);
      if (library) FT_Done_FreeType(library);
    }
  };
  // std::function needs a copyable target, so copies share one Font through the pointer instead of
  // duplicating handles that may be released only once.
  auto font = std::make_shared<Font>();
  font->bytes = ReadFile(file.string());
  if (FT_Init_FreeType(&font->library) != 0 ||
      FT_New_Memory_Face(font->library, reinterpret_cast<const FT_Byte*>(font->bytes.data()),
                         static_cast<FT_Long>(font->bytes.size()), 0, &font->face) != 0)
    throw Error(fmt::format("{}: not a font FreeType reads", file.string()));
  // FreeType returns glyph index 0 for a character the font does not map.
  return [font](char32_t cp) { return FT_Get_Char_Index(font->face, cp) != 0; };
}

int LintReport::Errors() const {
  return static_cast<int>(std::count_if(issues.begin(), issues.end(), [](const Issue& i) { return !i.warning; }));
}

// Taken as the remainder, so errors and warnings add up to the number of issues; notes count as
// neither.
int LintReport::Warnings() const { return static_cast<int>(issues.size()) - Errors(); }

LintReport Lint(const ChatAsset& asset, const std::optional<SpriteLists>& sprites) {
  LintReport report;
  auto& out = report.issues;
  // N is the number of headers, duplicates included. Header Ids 1, 2, 2 give N = 3, so 2 is
  // reported as used twice and 3 as missing.
  const int n = static_cast<int>(asset.headers.size());
  auto inLevels = [&](int id) { return id >= 1 && id <= n; };
  // Gives the level only for an Id that names a real step: with enough levels 405 gives 4, while
  // 400 gives nothing because steps run from 1 to 99.
  auto levelOf = [&](int id) -> std::optional<int> {
    if (id < 101 || id % 100 == 0 || !inLevels(id / 100)) return std::nullopt;
    return id / 100;
  };
  auto error = [&](std::optional<int> level, std::optional<int> step, const char* rule, std::string text) {
    out.push_back({false, level, step, rule, std::move(text)});
  };
  auto warn = [&](std::optional<int> level, std::optional<int> step, const char* rule, std::string text) {
    out.push_back({true, level, step, rule, std::move(text)});
  };

  // Headers: exactly 1..N, counted in a table by level; Ids outside it are few.
  if (n == 0) error(std::nullopt, std::nullopt, "header-ids", "the asset has no level headers");
  // One slot more than N lets a level be its own index; slot 0 stays unused.
  std::vector<int> headerCount(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> outside;
  for (const LevelHeader& h : asset.headers) {
    if (inLevels(h.Id))
      ++headerCount[static_cast<std::size_t>(h.Id)];
    else
      outside.push_back(h.Id);
  }
  // std::unique drops only neighbouring repeats, so the sort must come first.
  std::sort(outside.begin(), outside.end());
  outside.erase(std::unique(outside.begin(), outside.end()), outside.end());
  for (int id : outside)
    error(std::nullopt, std::nullopt, "header-ids", fmt::format("header Id {} is outside 1..{}", id, n));
  for (int l = 1; l <= n; ++l) {
    int count = headerCount[static_cast<std::size_t>(l)];
    if (count > 1) error(l, std::nullopt, "duplicate-id", fmt::format("header Id {} is used by {} headers", l, count));
  }
  for (int l = 1; l <= n; ++l)
    if (!headerCount[static_cast<std::size_t>(l)])
      error(l, std::nullopt, "header-ids", fmt::format("no header has Id {}", l));

  // Each record Id once, in list order: the first record of each Id is the one
  // the index finds, so "first of its Id" needs no set.
  LineIndex index(asset);
  // Compares addresses, so callers must pass the element of asset.lines itself, by reference; a
  // copy would never match.
  auto firstOfId = [&](const ChatLine& line) { return index.Find(line.Id) == &line; };

  // Duplicate line Ids, each reported once.
  for (const ChatLine& line : asset.lines) {
    if (!firstOfId(line) || index.Count(line.Id) < 2) continue;
    auto level = levelOf(line.Id);
    error(level, level ? std::optional<int>(line.Id % 100) : std::nullopt, "duplicate-id",
          fmt::format("Id {} is used by {} records", line.Id, index.Count(line.Id)));
  }

  // The walk of each level.
  std::vector<LevelWalk> walks;
  // Walks are stored in level order without gaps, so level l sits at walks[l - 1]; the
  // reachability check below depends on this.
  for (int l = 1; l <= n; ++l) {
    walks.push_back(WalkLevel(index, l));
    const LevelWalk& w = walks.back();
    out.insert(out.end(), w.issues.begin(), w.issues.end());
    if (w.won == 0) error(l, std::nullopt, "win-and-fail", "no path wins the level");
    if (w.failed == 0) error(l, std::nullopt, "win-and-fail", "no path fails the level");
    const ChatLine* opening = index.Find(static_cast<long long>(l) * 100 + 1);
    if (opening && !opening->IsPlayer && (opening->IsLast == 1 || opening->IsLast == 2))
      warn(l, 1, "opening-ending",
           fmt::format("the opening line has IsLast {}, which the game ignores there", opening->IsLast));
  }

  // Sprite ranges.
  if (sprites) {
    for (const LevelHeader& h : asset.headers) {
      // A header whose Id is outside the range has no level to be filed under, so its Id goes into
      // the message instead.
      std::optional<int> level = inLevels(h.Id) ? std::optional<int>(h.Id) : std::nullopt;
      std::string who = level ? "" : fmt::format("header {}: ", h.Id);
      for (auto [field, value] : {std::pair{"NpcIcon", h.NpcIcon}, std::pair{"PlayerIcon", h.PlayerIcon}}) {
        // The sign is tested before the cast, since a negative value would turn into a huge
        // unsigned one. With 5 entries, 0 to 4 pass.
        if (value < 0 || static_cast<std::size_t>(value) >= sprites->icons)
          error(level, std::nullopt, "icon-range",
                fmt::format("{}{} {} is outside IconList ({} entries)", who, field, value, sprites->icons));
      }
    }
    // Only replies the walk offers are checked; a bad ChatType on an unreached record shows up
    // just as unreachable.
    for (const LevelWalk& w : walks) {
      for (int step = 1; step < 100; ++step) {
        if (!w.offered[static_cast<std::size_t>(step)]) continue;
        int id = w.level * 100 + step;
        const ChatLine& opt = *index.Find(id);
        if (opt.ChatType < 0 || static_cast<std::size_t>(opt.ChatType) >= sprites->recalls)
          error(w.level, id % 100, "chattype-range",
                fmt::format("ChatType {} is outside RecallList ({} entries)", opt.ChatType, sprites->recalls));
      }
    }
  } else {
    // A note rather than an issue, so skipping these checks changes neither count.
    report.notes.push_back("sprite lists not found; IconList and RecallList range checks skipped");
  }

  // What the win and fail cards say. Content that explains its endings (any
  // ending has a title or line) should say on every fail card what went
  // wrong; texts on a line that never ends the level are never shown.
  auto hasTexts = [](const ChatLine& l) { return !l.EndTitle.empty() || !l.EndText.empty(); };
  // Held back until every level is seen, because a text in a later level can still decide whether
  // these are reported.
  std::vector<std::pair<int, int>> unexplained;  // level, step
  bool explains = false;
  for (const LevelWalk& w : walks) {
    // Starts at 2 because the opening line's IsLast does not end the level; its texts are checked
    // separately after this loop.
    for (int step = 2; step < 100; ++step) {
      if (!w.shown[static_cast<std::size_t>(step)]) continue;
      const ChatLine& line = *index.Find(w.level * 100 + step);
      bool ends = line.IsLast == 1 || line.IsLast == 2;
      explains = explains || (ends && hasTexts(line));
      if (ends && line.IsLast == 2 && !hasTexts(line)) unexplained.emplace_back(w.level, step);
      if (!ends && hasTexts(line))
        warn(w.level, step, "end-texts", "EndTitle or EndText on a line that does not end the level; never shown");
    }
    const ChatLine* opening = index.Find(static_cast<long long>(w.level) * 100 + 1);
    if (opening && !opening->IsPlayer && hasTexts(*opening))
      warn(w.level, 1, "end-texts", "EndTitle or EndText on the opening line, which never ends the level");
  }
  // An asset with no texts on any reached ending gets none of these warnings.
  if (explains)
    for (auto [level, step] : unexplained)
      warn(level, step, "fail-explained", "this fail ending has no title or line to say what went wrong");
  for (const ChatLine& line : asset.lines) {
    if (!firstOfId(line) || !line.IsPlayer || !hasTexts(line)) continue;
    auto level = levelOf(line.Id);
    warn(level, level ? std::optional<int>(line.Id % 100) : std::nullopt, "end-texts",
         fmt::format("record {} is a reply; its EndTitle and EndText are never shown", line.Id));
  }
  for (const ChatLine& line : asset.lines) {
    if (!firstOfId(line) || !line.IsPlayer || (line.EndTitle.empty() && line.EndText.empty())) continue;
    auto level = levelOf(line.Id);
    warn(level, level ? std::optional<int>(line.Id % 100) : std::nullopt, "end-texts",
         fmt::format("record {} is a reply; its EndTitle and EndText are never shown", line.Id));
  }

  // Lines too long for a bubble, each Id once.
  for (const ChatLine& line : asset.lines) {
    if (!firstOfId(line) || line.Chat.size() <= kMaxLineChars) continue;  // bytes >= characters
    std::size_t chars = utf8::Length(line.Chat);
    if (chars <= kMaxLineChars) continue;
    auto level = levelOf(line.Id);
    error(level, level ? std::optional<int>(line.Id % 100) : std::nullopt, "line-length",
          fmt::format("record {} has {} characters; a bubble shows at most {}", line.Id, chars, kMaxLineChars));
  }

  // Records the game never shows.
  for (const ChatLine& line : asset.lines) {
    if (!firstOfId(line)) continue;
    auto level = levelOf(line.Id);
    // With 3 levels, both 405 and 300 land here: one is past the last level, the other has step 0.
    if (!level) {
      warn(std::nullopt, std::nullopt, "unreachable",
           fmt::format("record {} lies outside every level (levels 1..{}, steps 1..99)", line.Id, n));
      continue;
    }
    const LevelWalk& w = walks[*level - 1];
    if (!w.Shown(line.Id) && !w.Offered(line.Id))
      warn(level, line.Id % 100, "unreachable", fmt::format("record {} is never reached by the chat walk", line.Id));
  }

  // Issues with the same level and step keep the order in which the checks above added them.
  // Missing values become level 0 and step 1000, beyond the real ranges, so the order runs (0,
  // 1000), (2, 5), (2, 1000).
  std::stable_sort(out.begin(), out.end(), [](const Issue& a, const Issue& b) {
    // Asset-wide issues first; within a level, level-wide ones after the steps.
    auto key = [](const Issue& i) { return std::pair{i.level.value_or(0), i.step.value_or(1000)}; };
    return key(a) < key(b);
  });
  return report;
}

}  // namespace content
