#pragma once

// The one golden-picture comparison: a picture against its committed
// reference, within a tolerance, or the reference redrawn when
// LIECHAT_UPDATE_GOLDEN is set (scripts/update-goldens).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frontend/capture.h"

namespace goldentest {

struct Tolerance {
  int channel = 24;             // a pixel is off when one of its channels is off by more than this...
  double outlierShare = 0.002;  // ...and a picture when more than this share of its pixels are
};

// Holds `got` against `reference`. On a mismatch NAME-actual.png and
// NAME-diff.png (the reference faded, what differs in red) go to `out` and
// the failure names them and `howToRedraw`. In update mode the reference is
// written (left as it is when its pixels are the same) and the test skipped.
void ExpectMatches(const front::Picture& got, const std::filesystem::path& reference, const std::filesystem::path& out,
                   const std::string& name, Tolerance tolerance, const std::string& howToRedraw);

}  // namespace goldentest
