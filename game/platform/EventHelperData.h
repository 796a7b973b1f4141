#pragma once
#include <string>

// The data of an analytics event; val1 carries the level as decimal text.
struct EventHelperData {
  std::string val1, val2, val3, val4;

  static EventHelperData Level(int level) {
    EventHelperData data;
    data.val1 = std::to_string(level);
    return data;
  }
};
