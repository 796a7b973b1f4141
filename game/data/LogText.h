#pragma once
// The engine's cut of long values in log lines, under the name the game uses.
#include "engine/base/log.h"

namespace LogText = eng::LogText;
