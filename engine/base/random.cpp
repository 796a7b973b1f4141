/*
 * Draws numbers from one process-wide generator without a lock. The seed is stored beside it, as
 * the engine cannot give it back.
 */
#include "engine/base/random.h"

#include <random>

namespace eng {
namespace {

struct RandomState {
  std::uint64_t seed = 20261222;
  std::mt19937_64 engine{20261222};
};

RandomState& State() {
  static RandomState state;
  return state;
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
  State().seed = seed;
  State().engine.seed(seed);
}

std::uint64_t Random::CurrentSeed() { return State().seed; }

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range draws nothing, so the sequence does not advance. Otherwise Range(0, 3) gives 0,
  // 1 or 2.
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
  return dist(State().engine);
}

float Random::Value() {
  std::uniform_real_distribution<float> dist(0.0f, 1.0f);
  return dist(State().engine);
}

}  // namespace eng
