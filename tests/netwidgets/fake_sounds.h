// A sound player that records the "normal_se" elements it was asked for.
#pragma once

#include <vector>

#include "netwidgets/list_cursor.h"

struct CountingSounds final : netwidgets::MenuSounds {
  void PlayNormal(int32_t element) override { played.push_back(element); }
  std::vector<int32_t> played;
};
