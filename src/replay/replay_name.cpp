/*
 * Builds a replay's file name in two steps. ReplayName_Pattern picks the pattern, and
 * ReplayName_Expand fills in its tokens and then cleans and shortens the whole result. Cleaning
 * comes after filling in, so a character name with a '/' in it cannot add a folder to the path.
 */
#include "replay/replay_name.h"

#include <cstdio>
#include <cstring>

#include "core/ini_file.h"

namespace replay {

namespace {

// Pads but does not shorten: 7 gives "07", while 2025 would give "2025", so the year is reduced
// with % 100 first.
std::string TwoDigits(int32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", static_cast<int>(v));
  return text;
}

// A byte a file name can hold here and on the systems players copy
// replays to.
bool FileNameByte(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return false;
  // strchr would also match a zero byte, which the line above has already refused. Bytes from 0x80
  // up pass, so UTF-8 text survives.
  return std::strchr("/\\:*?\"<>|", c) == nullptr;
}

}  // namespace

std::string ReplayName_Pattern(const char* ini_path) {
  core::CIniFile ini;
  std::string pattern;
  if (ini.Load(ini_path) && ini.HasSection("Header")) {
    char name[256] = {};
    char ext[256] = {};
    if (ini.GetString("Header", "Name", name, sizeof name) > 0 && ini.GetString("Header", "Ext", ext, sizeof ext) > 0) {
      pattern = std::string(name) + ext;
    }
  }
  return pattern.empty() ? std::string(kReplayNameDefault) : pattern;
}

std::string ReplayName_Expand(const std::string& pattern, const ReplayNameSides& sides, const ReplayNameTime& time) {
  const int32_t other = sides.local_side == 0 ? 1 : 0;
  const struct {
    const char* token;
    std::string text;
  } tokens[] = {
      {"<CPUNAME>", sides.names[other]}, {"<PCNAME>", sides.names[other]},
      {"<1PNAME>", sides.names[0]},      {"<2PNAME>", sides.names[1]},
      {"<Y>", TwoDigits(time.year % 100)}, {"<M>", TwoDigits(time.month)},
      {"<D>", TwoDigits(time.day)},      {"<H>", TwoDigits(time.hour)},
      {"<m>", TwoDigits(time.minute)},   {"<S>", TwoDigits(time.second)},
      {"<NSUNAME>", ""},                 {"<NDUNAME>", ""},
  };
  std::string raw;
  size_t at = 0;
  while (at < pattern.size()) {
    if (pattern[at] != '<') {
      raw += pattern[at++];
      continue;
    }
    const size_t close = pattern.find('>', at);
    if (close == std::string::npos) break;
    const std::string token = pattern.substr(at, close + 1 - at);
    // Matching is case-sensitive: "<M>" is the month, "<m>" the minute. An unknown token matches
    // no entry and adds nothing.
    for (const auto& t : tokens) {
      if (token == t.token) raw += t.text;
    }
    at = close + 1;
  }
  std::string name;
  for (unsigned char c : raw) name += FileNameByte(c) ? static_cast<char>(c) : '_';
  if (name.size() > kReplayNameMax) {
    // name[cut] is the first byte dropped. With a three-byte character at 254 to 256, cut steps
    // back from 255 to 254 and the whole character goes.
    size_t cut = kReplayNameMax;
    // Not inside a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  if (name.find_first_not_of('.') == std::string::npos) name = "replay.rep";
  return name;
}

}  // namespace replay
