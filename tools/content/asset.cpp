/*
 * Reads, writes, sorts and compares compiled chat assets, and gives the tools their file access.
 * Loading maps the file where it can and otherwise reads it into a string, then hands the text to
 * ReadChatAsset; reader and JSON parse errors leave here as content::Error. Writing puts one
 * record on each line, and WriteFile swaps the finished file into place with a rename. DiffAssets
 * pairs records by Id to explain in words how two assets differ.
 */
#include "tools/content/asset.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "chat/ChatAssetReader.h"

namespace content {
namespace {

using nlohmann::json;

// The parser gets a pair of iterators, so `text` needs no terminating zero.
json ParseJson(std::string_view text, const std::string& file) {
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    throw Error(fmt::format("{}: not valid JSON: {}", file, BareJsonMessage(e.what())));
  }
}

// Returns a reference into `root`, which must outlive the result. The object check comes first
// because find() on any other JSON type just returns end(), and the message would then blame a
// missing list.
const json& RequireList(const json& root, const char* name, const std::string& file) {
  if (!root.is_object())
    throw Error(fmt::format("{}: expected an object at the top level, got {}", file, root.type_name()));
  auto it = root.find(name);
  if (it == root.end()) throw Error(fmt::format("{}: has no {} list", file, name));
  if (!it->is_array()) throw Error(fmt::format("{}: expected {} to be a list, got {}", file, name, it->type_name()));
  return *it;
}

// ordered_json writes keys in the order they are set here, where plain json would sort them by
// name. Reordering these lines changes each written record. The two end texts are left out when
// empty.
nlohmann::ordered_json LineJson(const ChatLine& l) {
  nlohmann::ordered_json j;
  j["Id"] = l.Id;
  j["Chat"] = l.Chat;
  j["IsPlayer"] = l.IsPlayer;
  j["IsLast"] = l.IsLast;
  j["Num"] = l.Num;
  j["Index"] = l.Index;
  j["ChatType"] = l.ChatType;
  if (!l.EndTitle.empty()) j["EndTitle"] = l.EndTitle;
  if (!l.EndText.empty()) j["EndText"] = l.EndText;
  return j;
}

// The comma goes before each item but the first, so the last one has none: two items give `[`,
// `A,`, `B` and `]` on four lines, and an empty list gives `[]`. No newline follows the bracket;
// the caller adds the separator.
template <class List, class ToJson>
void WriteList(std::string& out, std::string_view name, const List& list, ToJson toJson) {
  out += fmt::format("  \"{}\": [", name);
  for (std::size_t i = 0; i < list.size(); ++i) {
    out += i ? ",\n    " : "\n    ";
    out += toJson(list[i]);
  }
  out += list.empty() ? "]" : "\n  ]";
}

}  // namespace

ChatAsset ParseChatAsset(std::string_view text, const std::string& file) {
  try {
    // No reader options are passed, unlike in LoadChatAsset: nothing is known here about the bytes
    // behind `text`, so it is not declared padded.
    Chat_DataConfig config = ReadChatAsset(text, file);
    return ChatAsset{std::move(config.Sheet1_DefaultConfigList), std::move(config.Sheet2_DefaultConfigList)};
  } catch (const ChatAssetError& e) {
    throw Error(e.what());
  }
}

SpriteLists ParseSpriteLists(std::string_view text, const std::string& file) {
  // All three lists must be present, though only their sizes outlive this call.
  json root = ParseJson(text, file);
  SpriteLists s;
  s.icons = RequireList(root, "IconList", file).size();
  s.recalls = RequireList(root, "RecallList", file).size();
  s.buttons = RequireList(root, "Buttonsprites", file).size();
  return s;
}

std::string WriteChatAsset(const ChatAsset& asset) {
  // An indent of -1 keeps a record on one line, `false` leaves non-ASCII characters unescaped, and
  // `strict` throws on invalid UTF-8 instead of writing altered text.
  auto dump = [](const auto& j) { return j.dump(-1, ' ', false, json::error_handler_t::strict); };
  std::string out = "{\n";
  WriteList(out, kChatLineList, asset.lines, [&](const ChatLine& l) { return dump(LineJson(l)); });
  out += ",\n";
  WriteList(out, kChatHeaderList, asset.headers, [&](const LevelHeader& h) {
    nlohmann::ordered_json j;
    j["Id"] = h.Id;
    j["Tiltle"] = h.Tiltle;
    j["NPCName"] = h.NPCName;
    j["NpcIcon"] = h.NpcIcon;
    j["PlayerIcon"] = h.PlayerIcon;
    return dump(j);
  });
  out += "\n}\n";
  return out;
}

// Stability matters because several lines may share an Id and DiffAssets pairs them by position:
// Ids 102, 101, 101 become the two 101 records in their old order, then 102.
void SortById(ChatAsset& asset) {
  auto byId = [](const auto& a, const auto& b) { return a.Id < b.Id; };
  std::stable_sort(asset.lines.begin(), asset.lines.end(), byId);
  std::stable_sort(asset.headers.begin(), asset.headers.end(), byId);
}

namespace {

// Content files are small; an endless device or a huge file is refused, not read.
constexpr std::size_t kMaxBytes = 64u << 20;

// Pipes and devices pass this check. MappedFile declines them, and ReadFile bounds them by
// kMaxBytes as it reads.
void CheckReadable(const std::filesystem::path& path) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) throw Error(fmt::format("{}: no such file", path.string()));
  if (std::filesystem::is_directory(status)) throw Error(fmt::format("{}: is a folder, not a file", path.string()));
}

// A regular file's bytes mapped read-only, followed by kChatAssetPadding
// readable bytes: the pages come straight from the page cache, where reading
// would first have to allocate and fill as many pages again. Empty when the
// file cannot be mapped (not a regular file, too large, empty); the caller
// then reads it. A file cut short by another program while it is mapped
// would end the tool with SIGBUS; content files are not written that way.
class MappedFile {
 public:
  // Does not report failures: each one leaves data_ null, so Mapped() is false. The descriptor can
  // be closed at the end because a mapping stays valid without it.
  explicit MappedFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) <= kMaxBytes) {
      std::size_t size = static_cast<std::size_t>(st.st_size);
      std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
      // Adds the padding, then rounds up to whole pages. With 4096-byte pages, a file of exactly
      // 4096 bytes fills its page, so any padding from 1 to 4096 bytes brings in a second one.
      std::size_t total = (size + kChatAssetPadding + page - 1) / page * page;
      // Zero pages for the whole span first, then the file over its start.
      void* span = ::mmap(nullptr, total, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (span != MAP_FAILED) {
        // MAP_FIXED puts the file over the start of the reserved span; at another address the zero
        // pages would not follow it. Past the file's end, the rest of its last page reads as
        // zeros, and any further page is still the anonymous one.
        if (::mmap(span, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd, 0) != MAP_FAILED) {
          // The members are set only once both mappings stand, so the destructor unmaps the whole
          // span or nothing.
          data_ = static_cast<const char*>(span);
          size_ = size;
          total_ = total;
        } else {
          ::munmap(span, total);
        }
      }
    }
    ::close(fd);
  }
  ~MappedFile() {
    // Uses total_, not size_, so that the padding pages behind the file go too.
    if (data_) ::munmap(const_cast<char*>(data_), total_);
  }
  // A copy would unmap the same span a second time.
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool Mapped() const { return data_ != nullptr; }
  // Covers the file's bytes without the padding, and is valid only while this object lives.
  std::string_view Text() const { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t total_ = 0;
};

}  // namespace

ChatAsset LoadChatAsset(const std::filesystem::path& path, bool texts) {
  CheckReadable(path);
  // `mapped` and `read` both live until the function returns, so the view given to the reader
  // stays valid during parsing. Only mapped text is declared padded, since only there are readable
  // bytes known to follow.
  MappedFile mapped(path);
  std::string read;
  if (!mapped.Mapped()) read = ReadFile(path);
  try {
    Chat_DataConfig config = ReadChatAsset(mapped.Mapped() ? mapped.Text() : read, path.string(),
                                           {.padded = mapped.Mapped(), .texts = texts});
    return ChatAsset{std::move(config.Sheet1_DefaultConfigList), std::move(config.Sheet2_DefaultConfigList)};
  } catch (const ChatAssetError& e) {
    throw Error(e.what());
  }
}

std::string ReadFile(const std::filesystem::path& path) {
  CheckReadable(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(fmt::format("{}: cannot be read", path.string()));
  std::string text;
  char buffer[1 << 16];
  // A short last block makes read() fail, so gcount() is tested as well to keep it: a file of
  // 70000 bytes arrives as 65536 and then 4464. The next round gets nothing and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Tested after each block, so an endless source is dropped at most one block past the limit.
    if (text.size() > kMaxBytes) throw Error(fmt::format("{}: larger than 64 MiB, not a content file", path.string()));
  }
  // Reaching the end sets eofbit and failbit but not badbit, so this catches only real read
  // errors.
  if (in.bad()) throw Error(fmt::format("{}: read failed", path.string()));
  return text;
}

void WriteFile(const std::filesystem::path& path, std::string_view text) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) throw Error(fmt::format("{}: cannot create its folder: {}", path.string(), ec.message()));
  // The temporary file sits in the target's own folder, which keeps the rename within one
  // directory. Until the rename, `path` still holds its old content.
  auto tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw Error(fmt::format("{}: cannot be written", tmp.string()));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes what is still buffered, so a full disk may show up only now. The state must
    // be tested after this and before the rename.
    out.close();
    if (!out) throw Error(fmt::format("{}: write failed", tmp.string()));
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    throw Error(fmt::format("{}: cannot be replaced", path.string()));
  }
}

}  // namespace content

namespace content {
namespace {

// JSON quoting escapes line breaks, which keeps each difference on one line. Invalid UTF-8 is
// replaced rather than thrown on, unlike in WriteChatAsset, so such text can still be shown.
std::string Show(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
std::string Show(int v) { return std::to_string(v); }
// Without this overload a bool would promote to int and print as 1 or 0.
std::string Show(bool v) { return v ? "true" : "false"; }

// Compares the k-th record of an Id in `a` with the k-th of that Id in `b`. If Id 101 has three
// records in `a` and two in `b`, two pairs are compared and the third is reported as only in `a`.
// The maps hold pointers into both vectors, which must not change meanwhile.
template <class Rec, class Fields>
void DiffList(const std::vector<Rec>& a, const std::vector<Rec>& b, const char* what, const std::string& aName,
              const std::string& bName, std::vector<std::string>& out, Fields fields) {
  std::map<int, std::vector<const Rec*>> byIdA, byIdB;
  for (const Rec& r : a) byIdA[r.Id].push_back(&r);
  for (const Rec& r : b) byIdB[r.Id].push_back(&r);
  // Merges the Ids of both sides without duplicates and in ascending order, which also orders the
  // report.
  std::set<int> ids;
  for (const auto& [id, v] : byIdA) ids.insert(id);
  for (const auto& [id, v] : byIdB) ids.insert(id);
  for (int id : ids) {
    // operator[] adds an empty list for an Id this side lacks, so its records all count as only in
    // the other.
    const auto& va = byIdA[id];
    const auto& vb = byIdB[id];
    for (std::size_t k = 0; k < std::max(va.size(), vb.size()); ++k) {
      if (k >= va.size()) {
        out.push_back(fmt::format("{} {}: only in {}", what, id, bName));
      } else if (k >= vb.size()) {
        out.push_back(fmt::format("{} {}: only in {}", what, id, aName));
      } else if (!(*va[k] == *vb[k])) {
        std::vector<std::string> parts;
        fields(*va[k], *vb[k], parts);
        out.push_back(fmt::format("{} {}: {} ({} vs {})", what, id, fmt::join(parts, ", "), aName, bName));
      }
    }
  }
}

}  // namespace

std::vector<std::string> DiffAssets(const ChatAsset& a, const ChatAsset& b, const std::string& aName,
                                    const std::string& bName, std::size_t limit) {
  std::vector<std::string> out;
  if (a == b) return out;
  auto field = [](std::vector<std::string>& parts, const char* name, const auto& x, const auto& y) {
    if (!(x == y)) parts.push_back(fmt::format("{} {} vs {}", name, Show(x), Show(y)));
  };
  // Id is not compared, since paired records share it. A field added to the records needs a line
  // here, or its difference is reported without naming it.
  DiffList(a.lines, b.lines, "record", aName, bName, out, [&](const ChatLine& x, const ChatLine& y, auto& parts) {
    field(parts, "Chat", x.Chat, y.Chat);
    field(parts, "IsPlayer", x.IsPlayer, y.IsPlayer);
    field(parts, "IsLast", x.IsLast, y.IsLast);
    field(parts, "Num", x.Num, y.Num);
    field(parts, "Index", x.Index, y.Index);
    field(parts, "ChatType", x.ChatType, y.ChatType);
    field(parts, "EndTitle", x.EndTitle, y.EndTitle);
    field(parts, "EndText", x.EndText, y.EndText);
  });
  DiffList(a.headers, b.headers, "header", aName, bName, out,
           [&](const LevelHeader& x, const LevelHeader& y, auto& parts) {
             field(parts, "Tiltle", x.Tiltle, y.Tiltle);
             field(parts, "NPCName", x.NPCName, y.NPCName);
             field(parts, "NpcIcon", x.NpcIcon, y.NpcIcon);
             field(parts, "PlayerIcon", x.PlayerIcon, y.PlayerIcon);
           });
  // Nothing was collected although the assets are unequal: each Id has the same records in the
  // same relative order, so only the order across Ids differs.
  if (out.empty()) out.push_back("the same records, listed in a different order");
  // With 25 differences and a limit of 20, the first 20 stay and one closing line counts the other
  // 5.
  if (out.size() > limit) {
    std::size_t more = out.size() - limit;
    out.resize(limit);
    out.push_back(fmt::format("... and {} more differences", more));
  }
  return out;
}

}  // namespace content
