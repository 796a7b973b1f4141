#pragma once
// The game's uniform random whole numbers. One generator for the process,
// seeded by --seed so that a run can be repeated.
#include <cstdint>

namespace eng {

class Random {
 public:
  static void Seed(std::uint64_t seed);
  static std::uint64_t CurrentSeed();
  // Uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Uniform in [0, 1).
  static float Value();
};

}  // namespace eng
