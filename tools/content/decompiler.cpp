// Turns any chat asset back into level files. Each level's conversation is
// rebuilt by the game's own walk; a record the walk reaches a second time (a
// shared answer, a jump back) becomes a reply that names its Index instead of
// repeating the line, and whatever the walk never reaches goes to orphans.
#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "tools/content/compiler.h"
#include "tools/content/layout.h"

namespace content {
namespace {

// One file per header, up to this many; records of levels without a file go
// to the last file's orphans with their full Id.
constexpr int kMaxLevels = 999;

int LevelOf(int id) { return (id >= 101 && id % 100 != 0) ? id / 100 : 0; }

NodeKind KindOf(const ChatLine& l) {
  if (!l.IsPlayer) return NodeKind::Npc;
  return l.ChatType == 0 ? NodeKind::Lie : l.ChatType == 1 ? NodeKind::Truth : NodeKind::Plain;
}

class LevelBuilder {
 public:
  LevelBuilder(const ChatAsset& asset, const std::unordered_map<int, std::size_t>& first, std::vector<bool>& claimed,
               LevelSource& out, int number)
      : asset_(asset), first_(first), claimed_(claimed), out_(out), number_(number) {}

  void Build() {
    auto r1 = Free(1);
    if (!r1) return;
    if (!asset_.lines[*r1].IsPlayer) {
      int n = Make(*r1, 1);
      out_.top.push_back(n);
      Npc(n, 1, true);
      return;
    }
    out_.top.push_back(Make(*r1, 1));
    if (auto r2 = Free(2); r2 && asset_.lines[*r2].IsPlayer) out_.top.push_back(Make(*r2, 2));
    std::vector<int> top = out_.top;
    for (std::size_t i = 0; i < top.size(); ++i) Reply(top[i], static_cast<int>(i) + 1);
  }

 private:
  // The first record with this step's Id, when no line has taken it yet.
  std::optional<std::size_t> Free(long long step) const {
    if (step < 1 || step > 99) return std::nullopt;
    auto it = first_.find(number_ * 100 + static_cast<int>(step));
    if (it == first_.end() || claimed_[it->second]) return std::nullopt;
    return it->second;
  }

  // A node with every field pinned; the decompiler drops the redundant ones later.
  int Make(std::size_t record, int step) {
    const ChatLine& l = asset_.lines[record];
    claimed_[record] = true;
    Node n;
    n.kind = KindOf(l);
    n.text = l.Chat;
    n.attrs.step = step;
    n.attrs.IsLast = l.IsLast;
    n.attrs.Num = l.Num;
    n.attrs.Index = l.Index;
    n.attrs.ChatType = l.ChatType;
    n.attrs.EndTitle = l.EndTitle;
    n.attrs.EndText = l.EndText;
    out_.nodes.push_back(std::move(n));
    return static_cast<int>(out_.nodes.size()) - 1;
  }

  void Npc(int n, int step, bool opening) {
    const Attrs a = out_.nodes[n].attrs;
    if (!opening && (*a.IsLast == 1 || *a.IsLast == 2)) {
      Node end;
      end.kind = *a.IsLast == 1 ? NodeKind::Win : NodeKind::Fail;
      // The texts move to the ending; the line's pinned copies then equal the defaults and are dropped.
      if (!a.EndTitle->empty()) end.attrs.EndTitle = a.EndTitle;
      if (!a.EndText->empty()) end.attrs.EndText = a.EndText;
      out_.nodes.push_back(end);
      out_.nodes[n].children.push_back(static_cast<int>(out_.nodes.size()) - 1);
      return;
    }
    std::vector<std::pair<int, int>> replies;  // node, step
    for (int o = step + 1; o <= step + (*a.Num == 1 ? 1 : 2); ++o) {
      auto r = Free(o);
      if (!r || !asset_.lines[*r].IsPlayer) continue;
      int c = Make(*r, o);
      out_.nodes[n].children.push_back(c);
      replies.emplace_back(c, o);
    }
    for (auto [c, o] : replies) Reply(c, o);
  }

  void Reply(int r, int step) {
    long long target = static_cast<long long>(step) + *out_.nodes[r].attrs.Index;
    auto a = Free(target);
    if (!a || asset_.lines[*a].IsPlayer) return;  // answered from elsewhere, or not at all
    int n = Make(*a, static_cast<int>(target));
    out_.nodes[r].children.push_back(n);
    Npc(n, static_cast<int>(target), false);
  }

  const ChatAsset& asset_;
  const std::unordered_map<int, std::size_t>& first_;
  std::vector<bool>& claimed_;
  LevelSource& out_;
  int number_;
};

// Drops every attribute that the compiler would supply by itself.
void Minimize(LevelSource& level, int number) {
  LevelLayout layout = Layout(level, number);
  std::vector<bool> orphan(level.nodes.size(), false);
  for (int o : level.orphans) orphan[o] = true;
  for (std::size_t i = 0; i < level.nodes.size(); ++i) {
    Node& n = level.nodes[i];
    const NodeLayout& l = layout.nodes[i];
    if (!l.placed) continue;
    auto drop = [](auto& attr, const auto& def) {
      if (attr && *attr == def) attr.reset();
    };
    if (!orphan[i]) drop(n.attrs.step, l.defaultStep);
    bool link = IsReply(n.kind) && n.children.empty() && !orphan[i];
    bool open = n.kind == NodeKind::Npc && n.children.empty() && !orphan[i];
    if (!open) drop(n.attrs.IsLast, l.defaults.IsLast);
    drop(n.attrs.Num, l.defaults.Num);
    if (!link) drop(n.attrs.Index, l.defaults.Index);
    drop(n.attrs.ChatType, l.defaults.ChatType);
    drop(n.attrs.EndTitle, l.defaults.EndTitle);
    drop(n.attrs.EndText, l.defaults.EndText);
  }
}

}  // namespace

std::vector<SourceFile> Decompile(const ChatAsset& asset) {
  int levels = static_cast<int>(asset.headers.size());
  for (const LevelHeader& h : asset.headers)
    if (h.Id >= 1 && h.Id <= kMaxLevels) levels = std::max(levels, h.Id);
  if (levels == 0 && !asset.lines.empty()) levels = 1;

  std::unordered_map<int, std::size_t> first;
  for (std::size_t i = 0; i < asset.lines.size(); ++i) first.emplace(asset.lines[i].Id, i);
  std::vector<bool> claimed(asset.lines.size(), false);

  std::vector<LevelSource> sources(static_cast<std::size_t>(levels));
  for (int n = 1; n <= levels; ++n) LevelBuilder(asset, first, claimed, sources[n - 1], n).Build();

  for (std::size_t i = 0; i < asset.lines.size(); ++i) {
    if (claimed[i]) continue;
    const ChatLine& l = asset.lines[i];
    int home = LevelOf(l.Id);
    bool own = home >= 1 && home <= levels;
    LevelSource& s = sources[own ? home - 1 : levels - 1];
    Node n;
    n.kind = KindOf(l);
    n.text = l.Chat;
    if (own) {
      n.attrs.step = l.Id % 100;
    } else {
      n.attrs.id = l.Id;
    }
    n.attrs.IsLast = l.IsLast;
    n.attrs.Num = l.Num;
    n.attrs.Index = l.Index;
    n.attrs.ChatType = l.ChatType;
    n.attrs.EndTitle = l.EndTitle;
    n.attrs.EndText = l.EndText;
    s.nodes.push_back(std::move(n));
    s.orphans.push_back(static_cast<int>(s.nodes.size()) - 1);
  }

  std::vector<bool> headerUsed(asset.headers.size(), false);
  for (int n = 1; n <= levels; ++n) {
    LevelSource& s = sources[n - 1];
    s.hasHeader = false;
    for (std::size_t i = 0; i < asset.headers.size(); ++i) {
      if (asset.headers[i].Id == n) {
        s.hasHeader = true;
        s.header = asset.headers[i];
        headerUsed[i] = true;
        break;
      }
    }
  }
  for (std::size_t i = 0; i < asset.headers.size(); ++i)
    if (!headerUsed[i]) sources[levels - 1].orphanHeaders.push_back({asset.headers[i], 0, 0});

  int width = std::max(2, static_cast<int>(std::to_string(levels).size()));
  std::vector<SourceFile> files;
  for (int n = 1; n <= levels; ++n) {
    LevelSource& s = sources[n - 1];
    s.file = fmt::format("{:0{}}.chat", n, width);
    Minimize(s, n);
    files.push_back({s.file, WriteLevel(s)});
  }
  return files;
}

}  // namespace content
