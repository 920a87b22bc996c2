// The select's colour rules over plain providers: profiles with nothing
// unlocked, favourite colour 0 and custom rows of zeros (or a custom slot's
// base the test gives), and no network match. What the screens that pick a
// colour outside the select are built with in a test.
#pragma once

#include <cstdint>

#include "online/select_link.h"
#include "select/colour_profiles.h"
#include "select/select_colors.h"

namespace test_support {

class PlainColourProfiles : public selection::SelectColorProfiles {
 public:
  bool IsColorUnlocked(int32_t, int32_t, int32_t) override { return false; }
  int32_t FavouriteColor(int32_t, int32_t) override { return 0; }
  int32_t CustomColorFirst(int32_t, int32_t slot) override { return custom_first ? custom_first(slot) : 0; }
  int32_t (*custom_first)(int32_t slot) = nullptr;
};

// The rules with their providers, each owned.
struct OfflineSelectRules {
  PlainColourProfiles profiles;
  online::SelectMatchLinkNotBuilt offline;
  selection::SelectRules rules{profiles, offline};
};

// One for a test binary, as the shell builds one for the run.
inline selection::SelectRules& PlainSelectRules() {
  static OfflineSelectRules plain;
  return plain.rules;
}

}  // namespace test_support
