// A level's conversation as a Graphviz graph.
#pragma once

#include <string>

#include "tools/content/asset.h"

namespace content {

// NPC lines are boxes; truth replies green ellipses, lies red hexagons, plain
// replies grey ellipses; won and failed endings are filled green and red;
// broken keys are red dashed; records the walk never reaches are dotted.
// Throws Error when the asset has no such level.
std::string GraphDot(const ChatAsset& asset, int level);

// Runs `dot -Tsvg`; throws Error when dot is not on PATH or fails.
void RenderSvg(const std::string& dot, const std::string& svgPath);

}  // namespace content
