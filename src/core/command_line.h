// Public header of src/core (namespace core).
// The game's own command line: "+connect_lobby <id>" (join a storefront
// lobby after start-up) and "/T" at its very start (test mode: no pad-join
// check and no scene updates).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core {

struct GameCommandLine {
  int test_mode = 0;          // 1 when the line begins with "/T"
  uint64_t lobby_to_join = 0;  // 0: none
};

// Splits at every single blank; consecutive blanks give empty tokens.
std::vector<std::string> SplitCommandLine(const std::string& line);

GameCommandLine ParseGameCommandLine(const std::string& line);

}  // namespace core
