#pragma once
// Counters the game adds to (play time, level, hearts) stop at the ends of
// their 32 bits instead of wrapping: a record saved at the limit stays there.
#include <climits>

inline int SaturatingAdd(int value, int by) {
  int sum;
  if (!__builtin_add_overflow(value, by, &sum)) return sum;
  return by > 0 ? INT_MAX : INT_MIN;
}
