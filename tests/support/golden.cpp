/*
 * Compares a picture with its stored reference pixel by pixel and fails when too large a share of
 * the pixels differ. With LIECHAT_UPDATE_GOLDEN set it redraws the reference instead and skips the
 * test, so no tolerance is applied there.
 */
#include "tests/support/golden.h"

#include <algorithm>
#include <cstdlib>

#include "frontend/capture.h"

namespace goldentest {

namespace fs = std::filesystem;

void ExpectMatches(const front::Picture& got, const fs::path& reference, const fs::path& out, const std::string& name,
                   Tolerance tolerance, const std::string& howToRedraw) {
  if (std::getenv("LIECHAT_UPDATE_GOLDEN")) {
    // The same pixels keep their file, so a redraw changes only what changed.
    bool same = false;
    // An exception while loading leaves same false, so the reference is then written anew.
    try {
      front::Picture old = front::LoadPng(reference);
      same = old.width == got.width && old.height == got.height && old.rgba == got.rgba;
    } catch (const std::exception&) {
    }
    if (same) GTEST_SKIP() << "unchanged " << reference;
    fs::create_directories(reference.parent_path());
    front::SavePng(got, reference);
    GTEST_SKIP() << "wrote " << reference;
  }
  ASSERT_TRUE(fs::exists(reference)) << reference << " is missing: " << howToRedraw;
  front::Picture want = front::LoadPng(reference);
  // The loop below indexes both pictures with one offset, so unequal sizes must end the function
  // here.
  ASSERT_EQ(got.width, want.width) << reference;
  ASSERT_EQ(got.height, want.height) << reference;
  front::Picture diff{got.width, got.height, std::vector<std::uint8_t>(got.rgba.size(), 0)};
  int outliers = 0, worst = 0;
  for (std::size_t i = 0; i < got.rgba.size(); i += 4) {
    int d = 0;
    for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(got.rgba[i + k] - want.rgba[i + k]));
    worst = std::max(worst, d);
    if (d > tolerance.channel) ++outliers;
    // The diff shows the reference at a quarter of its brightness; an outlier's red is raised only
    // after this, or the fading would overwrite it.
    for (int k = 0; k < 3; ++k) diff.rgba[i + k] = static_cast<std::uint8_t>(want.rgba[i + k] / 4);
    if (d > tolerance.channel) diff.rgba[i] = 255;
    diff.rgba[i + 3] = 255;
  }
  // The cast rounds down: a share of 0.002 of a 640 by 360 picture is 460.8, so 460 outliers pass
  // and 461 fail.
  int allowed = static_cast<int>(tolerance.outlierShare * got.width * got.height);
  fs::path actual = out / (name + "-actual.png"), diffFile = out / (name + "-diff.png");
  if (outliers > allowed) {
    fs::create_directories(out);
    front::SavePng(got, actual);
    front::SavePng(diff, diffFile);
  }
  EXPECT_LE(outliers, allowed) << name << ": " << outliers << " pixels off by more than " << tolerance.channel
                               << " (worst " << worst << "); see " << actual << " and " << diffFile
                               << "; if the change is meant, look at it and " << howToRedraw;
}

}  // namespace goldentest
