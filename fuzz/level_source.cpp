// The level source format: a file compiles or is refused with a content
// error; what compiles lints, gives stats and a graph, and decompiles to
// files that compile to the same asset.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/content/compiler.h"
#include "tools/content/graph.h"
#include "tools/content/lint.h"
#include "tools/content/stats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  content::ChatAsset asset;
  try {
    asset = content::Compile({{"01.chat", text}});
  } catch (const content::Error&) {
    return 0;
  }
  content::Lint(asset, content::SpriteLists{2, 3, 3});
  content::ComputeStats(asset);
  if (!asset.headers.empty()) content::GraphDot(asset, 1);
  content::ChatAsset sorted = asset;
  content::SortById(sorted);
  if (content::Compile(content::Decompile(asset)) != sorted) {
    std::fprintf(stderr, "decompiled files compile to another asset\n");
    std::abort();
  }
  return 0;
}
