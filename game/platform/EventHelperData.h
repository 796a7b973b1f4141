#pragma once
#include <string>

// The data of an analytics event; val1 carries the level as decimal text.
struct EventHelperData {
  std::string val1, val2, val3, val4;
};
