/*
 * Gives each record of a parsed level its Id and its final fields, in two passes. The first walks
 * the conversation from the opening and assigns steps, then takes the orphans; the second fills in
 * the fields once all steps are known, because a reply's Index is the distance to its answer. Win
 * and fail nodes get no Id of their own; their result and texts go into the npc line above them.
 */
#include "tools/content/layout.h"

#include <algorithm>

#include <fmt/format.h>

namespace content {
namespace {

int ChatTypeOf(NodeKind k) {
  switch (k) {
    case NodeKind::Lie:
      return 0;
    case NodeKind::Truth:
      return 1;
    case NodeKind::Plain:
      return 2;
    default:
      return 0;
  }
}

class Placer {
 public:
  Placer(const LevelSource& level, int number) : level_(level), number_(number) {
    out_.nodes.resize(level.nodes.size());
  }

  LevelLayout Run() {
    const auto& top = level_.top;
    if (!top.empty() && level_.nodes[top[0]].kind == NodeKind::Npc) {
      Place(top[0], 1);
      Npc(top[0]);
    } else {
      for (std::size_t i = 0; i < top.size(); ++i) Place(top[i], 1 + static_cast<int>(i));
      for (int r : top) Reply(r);
    }
    for (int o : level_.orphans) Orphan(o);
    for (std::size_t i = 0; i < level_.nodes.size(); ++i)
      if (out_.nodes[i].placed) Fields(static_cast<int>(i));
    return std::move(out_);
  }

 private:
  void Place(int n, int defaultStep) {
    const Node& node = level_.nodes[n];
    int step = node.attrs.step.value_or(defaultStep);
    if (step < 1 || step > 99)
      throw ParseError(level_.file, node.line, node.column,
                       fmt::format("this line lands on step {}, beyond step 99; the level is too long", step));
    NodeLayout& l = out_.nodes[n];
    l.placed = true;
    l.defaultStep = defaultStep;
    l.record.Id = number_ * 100 + step;
    // With step=20 on a line the cursor moves to 21; a later step=5 leaves it there.
    cursor_ = std::max(cursor_, step + 1);
    out_.order.push_back(n);
  }

  int StepOf(int n) const { return out_.nodes[n].record.Id - number_ * 100; }

  void Npc(int n) {
    const auto& kids = level_.nodes[n].children;
    int i = 0;
    // Both replies are placed before either is answered, so they sit side by side: under step 1
    // they take 2 and 3, and the first answer gets 4.
    for (int c : kids)
      if (IsReply(level_.nodes[c].kind)) Place(c, StepOf(n) + 1 + i++);
    for (int c : kids)
      if (IsReply(level_.nodes[c].kind)) Reply(c);
  }

  void Reply(int r) {
    const auto& kids = level_.nodes[r].children;
    // A reply without children has no answer to place; its written Index points elsewhere.
    if (kids.empty()) return;
    Place(kids[0], cursor_);
    Npc(kids[0]);
  }

  void Orphan(int n) {
    const Node& node = level_.nodes[n];
    NodeLayout& l = out_.nodes[n];
    l.placed = true;
    // The step is read without a test: an orphan carries exactly one of id and step, so where id
    // is absent there is a step.
    l.record.Id = node.attrs.id ? *node.attrs.id : number_ * 100 + *node.attrs.step;
    l.defaultStep = node.attrs.step.value_or(0);  // orphans keep what they say
    out_.order.push_back(n);
  }

  void Fields(int n) {
    const Node& node = level_.nodes[n];
    NodeLayout& l = out_.nodes[n];
    ChatLine& d = l.defaults;
    bool orphan = std::find(level_.orphans.begin(), level_.orphans.end(), n) != level_.orphans.end();
    if (node.kind == NodeKind::Npc) {
      d.IsPlayer = false;
      for (int c : node.children) {
        NodeKind k = level_.nodes[c].kind;
        if (k == NodeKind::Win) d.IsLast = 1;
        if (k == NodeKind::Fail) d.IsLast = 2;
        if (IsEnding(k)) {
          d.EndTitle = level_.nodes[c].attrs.EndTitle.value_or("");
          d.EndText = level_.nodes[c].attrs.EndText.value_or("");
        }
        if (IsReply(k)) ++d.Num;
      }
    } else {
      d.IsPlayer = true;
      d.ChatType = ChatTypeOf(node.kind);
      // A reply at step 3 answered at step 7 gets Index 4.
      if (!orphan && !node.children.empty()) d.Index = StepOf(node.children[0]) - StepOf(n);
    }
    d.Id = l.record.Id;
    d.Chat = node.text;
    // The record is replaced whole, but its Id was copied into the defaults first, so StepOf still
    // works for nodes handled later.
    l.record = d;
    l.record.IsLast = node.attrs.IsLast.value_or(d.IsLast);
    l.record.Num = node.attrs.Num.value_or(d.Num);
    l.record.Index = node.attrs.Index.value_or(d.Index);
    l.record.ChatType = node.attrs.ChatType.value_or(d.ChatType);
    l.record.EndTitle = node.attrs.EndTitle.value_or(d.EndTitle);
    l.record.EndText = node.attrs.EndText.value_or(d.EndText);
  }

  const LevelSource& level_;
  int number_;
  int cursor_ = 1;  // first step after the highest one taken so far
  LevelLayout out_;
};

}  // namespace

LevelLayout Layout(const LevelSource& level, int levelNumber) { return Placer(level, levelNumber).Run(); }

}  // namespace content
