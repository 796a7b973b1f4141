/*
 * Checks the DOT text drawn for one level of an asset. Record nodes are named r plus the Id, and a
 * key that no record has gets a node named k plus the Id. Most checks look for fragments, so they
 * do not depend on the order of the output. The last test runs Graphviz itself and is skipped
 * where that is not installed.
 */
#include "tools/content/graph.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "test_util.h"
#include "tools/content/compiler.h"

namespace content {
namespace {

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(Graph, TellsReplyKindsAndEndingsApart) {
  // The second level is there for its plain reply, a kind the first does not show.
  ChatAsset a = Compile({{"01.chat", test::kLateLevel}, {"02.chat", "npc a\n  plain b\n    npc c\n      win\n"}});
  std::string dot = GraphDot(a, 1);
  EXPECT_TRUE(Has(dot, "digraph \"level 1\" {")) << dot;
  EXPECT_TRUE(Has(dot, "label=\"level 1: 迟到的理由\"")) << dot;
  EXPECT_TRUE(Has(dot, "\"r101\" [shape=box, style=rounded, label=\"101 npc\\n小李，你怎么又迟到了？\"]")) << dot;
  EXPECT_TRUE(Has(dot, "\"r102\" [shape=ellipse, color=darkgreen")) << dot;  // truth
  EXPECT_TRUE(Has(dot, "\"r103\" [shape=hexagon, color=firebrick")) << dot;  // lie
  EXPECT_TRUE(Has(dot, "\"r104\" [shape=box, style=\"rounded,filled\", fillcolor=palegreen")) << dot;
  EXPECT_TRUE(Has(dot, "\"r105\" [shape=box, style=\"rounded,filled\", fillcolor=lightpink")) << dot;
  EXPECT_TRUE(Has(dot, "start -> \"r101\";")) << dot;
  EXPECT_TRUE(Has(dot, "\"r102\" -> \"r104\";")) << dot;
  EXPECT_TRUE(Has(GraphDot(a, 2), "\"r202\" [shape=ellipse, color=gray40")) << GraphDot(a, 2);
}

TEST(Graph, MarksBrokenKeysAndUnreachedRecords) {
  // The lie is record 103, so Index=40 points at 143, which does not exist. The orphan at step 60
  // becomes 160, which no reply leads to.
  ChatAsset a = Compile({{"01.chat",
                          "npc a\n  truth \"引号\"\n    npc c\n      win\n  lie d @{Index=40}\n"
                          "orphans:\n  npc 孤儿 @{step=60}\n"}});
  std::string dot = GraphDot(a, 1);
  EXPECT_TRUE(Has(dot, "\"k143\" [shape=box, style=dashed, color=red, fontcolor=red, label=\"143 missing\"]")) << dot;
  EXPECT_TRUE(Has(dot, "\"r103\" -> \"k143\" [color=red, style=dashed];")) << dot;
  EXPECT_TRUE(Has(dot, "\"r160\" [shape=box, style=dotted")) << dot;
  EXPECT_TRUE(Has(dot, "\\\"引号\\\"")) << dot;  // quotes escaped for DOT
}

TEST(Graph, UnknownLevelIsAnError) {
  // With one level compiled, 2 lies just past the end and 0 just before the start.
  ChatAsset a = Compile({{"01.chat", test::kLateLevel}});
  EXPECT_THROW(GraphDot(a, 2), Error);
  EXPECT_THROW(GraphDot(a, 0), Error);
}

TEST(Graph, RendersSvgWithDot) {
  // The shell's own lookup gives a nonzero status when dot is not on the path.
  if (std::system("command -v dot >/dev/null 2>&1") != 0) GTEST_SKIP() << "Graphviz dot is not installed";
  test::TempDir dir;
  auto svg = dir.path() / "level.svg";
  RenderSvg(GraphDot(Compile({{"01.chat", test::kLateLevel}}), 1), svg.string());
  std::string text = ReadFile(svg);
  EXPECT_TRUE(Has(text, "<svg")) << text.substr(0, 200);
  EXPECT_TRUE(Has(text, "迟到的理由"));
}

}  // namespace
}  // namespace content
