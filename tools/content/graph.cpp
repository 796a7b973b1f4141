/*
 * Draws one level as DOT text and can hand that text to Graphviz for an SVG. GraphDot walks the
 * level first, then declares a node for each distinct record Id in it, styled by whether the walk
 * got there, and only then writes the edges, so that a broken edge can tell a declared record from
 * a missing one. RenderSvg works on the text alone and needs the dot program on PATH.
 */
#include "tools/content/graph.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "tools/content/utf8.h"
#include "tools/content/walk.h"

extern char** environ;

namespace content {
namespace {

constexpr const char* kFont = "WenQuanYi Micro Hei";

std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    // A bare quote would end the DOT label and a backslash would start an escape; line breaks and
    // tabs become blanks so the label keeps to its two lines.
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    out += c;
  }
  return out;
}

std::string Label(const ChatLine& l, const char* what) {
  // The line break is joined on after escaping; passed through Escape, its backslash would be
  // doubled and show up as text.
  return Escape(fmt::format("{} {}", l.Id, what)) + "\\n" + Escape(utf8::Shorten(l.Chat, 16));
}

std::string NodeStyle(const ChatLine& l, bool opening) {
  if (!l.IsPlayer) {
    if (!opening && l.IsLast == 1)
      return fmt::format("shape=box, style=\"rounded,filled\", fillcolor=palegreen, label=\"{}\"", Label(l, "won"));
    if (!opening && l.IsLast == 2)
      return fmt::format("shape=box, style=\"rounded,filled\", fillcolor=lightpink, label=\"{}\"", Label(l, "failed"));
    return fmt::format("shape=box, style=rounded, label=\"{}\"", Label(l, "npc"));
  }
  if (l.ChatType == 1)
    return fmt::format("shape=ellipse, color=darkgreen, fontcolor=darkgreen, label=\"{}\"", Label(l, "(实话)"));
  if (l.ChatType == 0)
    return fmt::format("shape=hexagon, color=firebrick, fontcolor=firebrick, label=\"{}\"", Label(l, "(撒谎)"));
  return fmt::format("shape=ellipse, color=gray40, label=\"{}\"", Label(l, "plain"));
}

}  // namespace

std::string GraphDot(const ChatAsset& asset, int level) {
  const int n = static_cast<int>(asset.headers.size());
  const long long base = static_cast<long long>(level) * 100;
  // Level 3 owns 301 to 399; 300 and 400 are outside it.
  auto inLevel = [&](long long id) { return id > base && id < base + 100; };
  bool hasRecords = false;
  for (const ChatLine& l : asset.lines) hasRecords = hasRecords || inLevel(l.Id);
  if (level < 1 || (level > n && !hasRecords))
    throw Error(fmt::format("level {}: no such level (the asset has {} level headers)", level, n));

  LineIndex index(asset);
  LevelWalk walk = WalkLevel(index, level, true);
  std::string title;
  for (const LevelHeader& h : asset.headers)
    if (h.Id == level) {
      title = h.Tiltle;
      break;
    }

  std::string out = fmt::format("digraph \"level {}\" {{\n", level);
  out += fmt::format("  graph [label=\"{}\", labelloc=t, fontname=\"{}\"];\n",
                     Escape(fmt::format("level {}: {}", level, title)), kFont);
  out += fmt::format("  node [fontname=\"{}\", fontsize=11];\n", kFont);
  out += "  start [shape=point];\n";

  std::set<int> declared;
  for (const ChatLine& l : asset.lines) {
    if (!inLevel(l.Id) || declared.count(l.Id)) continue;
    declared.insert(l.Id);
    bool reached = walk.Shown(l.Id) || walk.Offered(l.Id);
    if (reached) {
      out += fmt::format("  \"r{}\" [{}];\n", l.Id, NodeStyle(l, l.Id == base + 1));
    } else {
      out += fmt::format("  \"r{}\" [shape=box, style=dotted, color=gray60, fontcolor=gray50, label=\"{}\"];\n", l.Id,
                         Label(l, "never reached"));
    }
  }
  std::set<long long> broken;
  std::set<std::pair<int, long long>> drawn;
  for (const WalkEdge& e : walk.edges) {
    if (!drawn.insert({e.from, e.to}).second) continue;
    std::string from = e.from == 0 ? "start" : fmt::format("\"r{}\"", e.from);
    if (e.ok) {
      out += fmt::format("  {} -> \"r{}\";\n", from, e.to);
      continue;
    }
    // The key is narrowed to int for the lookup, then tested at full width by inLevel, so a
    // far-off key that happens to wrap onto a declared Id still counts as outside the level.
    if (declared.count(static_cast<int>(e.to)) && inLevel(e.to)) {
      out += fmt::format("  {} -> \"r{}\" [color=red, style=dashed];\n", from, e.to);
      continue;
    }
    // One placeholder per bad key, however many edges lead to it; the k prefix keeps its name
    // apart from the r names of records.
    if (broken.insert(e.to).second) {
      const char* why = inLevel(e.to) ? "missing" : "outside the level";
      out += fmt::format("  \"k{}\" [shape=box, style=dashed, color=red, fontcolor=red, label=\"{} {}\"];\n", e.to,
                         e.to, why);
    }
    out += fmt::format("  {} -> \"k{}\" [color=red, style=dashed];\n", from, e.to);
  }
  out += "}\n";
  return out;
}

void RenderSvg(const std::string& dot, const std::string& svgPath) {
  bool found = false;
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest = path;
    while (!found) {
      auto colon = rest.find(':');
      std::string dir(rest.substr(0, colon));
      // An empty PATH entry stands for the current folder.
      if (dir.empty()) dir = ".";
      found = ::access((std::filesystem::path(dir) / "dot").c_str(), X_OK) == 0;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  if (!found) throw Error("graph: Graphviz 'dot' is not on PATH; no SVG written (the DOT text is on stdout)");

  auto tmp = std::filesystem::temp_directory_path() / fmt::format("liechat-graph-{}.dot", ::getpid());
  {
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw Error(fmt::format("graph: cannot write {}", tmp.string()));
    std::fwrite(dot.data(), 1, dot.size(), f);
    std::fclose(f);
  }
  std::string a0 = "dot", a1 = "-Tsvg", a2 = "-o", a3 = svgPath, a4 = tmp.string();
  // The array points into a0 to a4, which must outlive the spawn call. No shell is involved, so an
  // SVG path with blanks reaches dot as one argument.
  std::vector<char*> argv{a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, "dot", nullptr, nullptr, argv.data(), environ);
  int status = 0;
  // dot must have exited before its input file is removed, and the removal comes before both
  // throws so that a failed run is tidied up too.
  if (rc == 0) ::waitpid(pid, &status, 0);
  std::error_code ec;
  std::filesystem::remove(tmp, ec);
  if (rc != 0) throw Error(fmt::format("graph: cannot run dot: {}", std::strerror(rc)));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw Error(fmt::format("graph: dot failed writing {}", svgPath));
}

}  // namespace content
