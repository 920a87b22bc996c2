// Pieces of the `--keys` scripts the keyboard-only runs share.
#pragma once

#include <string>

namespace test_support {

// `lines` written `n` times over.
inline std::string RepeatKeyLines(int n, const std::string& lines) {
  std::string out;
  for (int i = 0; i < n; ++i) out += lines;
  return out;
}

// From the plain start to the main menu: the logos and the opening movie
// skipped, the title passed.
inline constexpr const char* kKeysToTheMainMenu =
    "190 -\n"
    "1 J       # ends the logos\n"
    "6 -\n"
    "1 J       # skips the opening movie\n"
    "60 -      # the title\n"
    "1 J\n"
    "46 -\n";

}  // namespace test_support
