/*
 * Splits a command line at blanks and picks out a lobby number and a test switch.
 */
#include "core/command_line.h"

#include <cstdio>

namespace core {

// Blanks in a row give empty tokens, and an empty line gives one empty token.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> tokens;
  size_t start = 0;
  for (;;) {
    const size_t blank = line.find(' ', start);
    if (blank == std::string::npos) {
      tokens.push_back(line.substr(start));
      return tokens;
    }
    tokens.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
}

GameCommandLine ParseGameCommandLine(const std::string& line) {
  GameCommandLine parsed;
  const std::vector<std::string> tokens = SplitCommandLine(line);
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] != "+connect_lobby") continue;
    if (i + 1 < tokens.size()) {
      unsigned long long id = 0;
      // A token that does not start with a number leaves lobby_to_join at its default.
      if (std::sscanf(tokens[i + 1].c_str(), "%llu", &id) == 1) parsed.lobby_to_join = id;
    }
    break;  // only the first "+connect_lobby" counts
  }
  // Looks at the raw line, so the switch counts only at its very start.
  if (line.size() >= 2 && line[0] == '/' && line[1] == 'T') parsed.test_mode = 1;
  return parsed;
}

}  // namespace core
