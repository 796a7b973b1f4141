#pragma once
// Offscreen pictures of the scene: the window's renderer drawing into a
// memory surface with SDL's software renderer, so it works without a display
// (headless runs, tests, CI).
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/scene/world.h"

namespace front {

// Pixels row by row from the top left, 4 bytes each: R, G, B, A.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// The world as the window would show it at game time `now`, in a picture of
// that size (the reference screen letterboxed, with the host's band below it).
// A height of 0: the reference screen and the band at that width, so that at
// 720 wide a picture's pixels are tap pixels. Throws std::runtime_error when
// SDL cannot make the surface or the renderer.
Picture Capture(const eng::World& world, double now, int width = 720, int height = 0);

// Capture() written as a PNG: the rows go to the file from the renderer's own
// surface, with no picture copied out first. Throws as Capture and SavePng.
void SaveScreenshot(const eng::World& world, double now, const std::filesystem::path& file, int width = 720,
                    int height = 0);

// Throw std::runtime_error naming the file when it cannot be written / read.
void SavePng(const Picture& picture, const std::filesystem::path& file);
Picture LoadPng(const std::filesystem::path& file);

}  // namespace front
