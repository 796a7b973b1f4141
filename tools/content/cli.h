// The liechat-content command line. Exit codes: 0 fine, 1 the content has
// problems (lint errors, a stale asset, no SVG), 2 bad input or usage.
#pragma once

#include <iosfwd>

namespace content {

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace content
