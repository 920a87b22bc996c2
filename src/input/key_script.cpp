/*
 * Turns a small text script into keyboard states that can be read back frame by frame. Parse
 * checks the text line by line, takes key codes from KeyScriptCode and works out the frame each
 * run starts on; Load feeds it the bytes of a file. At looks a frame up among those starts and
 * fills the caller's 256-byte array. The runs, their starts and the total length are replaced only
 * after a whole text has parsed, so a failed Parse or Load leaves the earlier script in place.
 */
#include "input/key_script.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "core/save_file.h"
#include "core/text_format.h"

namespace input {

namespace {

constexpr int64_t kMaxRunFrames = 1000000;
constexpr size_t kMaxScriptFileBytes = size_t{16} << 20;

}  // namespace

int32_t KeyScriptCode(std::string_view name) {
  // One character is settled here, so "F" is the letter key and never reaches the function key
  // test below. Lower case folds to the upper case code; longer names must match in case.
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'A' && c <= 'Z') return c;
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= '0' && c <= '9') return c;
    return -1;
  }
  static const struct {
    const char* name;
    int32_t code;
  } kNamed[] = {{"Up", 0x26},        {"Down", 0x28},       {"Left", 0x25},      {"Right", 0x27},
                {"Return", 0x0D},    {"Space", 0x20},      {"Escape", 0x1B},    {"Back", 0x08},
                {"Tab", 0x09},       {"LeftShift", 0xA0},  {"RightShift", 0xA1}, {"LeftCtrl", 0xA2},
                {"RightCtrl", 0xA3}, {"Delete", 0x2E},     {"Minus", 0xBD},     {"Equals", 0xBB},
                {"Comma", 0xBC},     {"Period", 0xBE},     {"Slash", 0xBF},     {"Semicolon", 0xBA}};
  for (const auto& k : kNamed) {
    if (name == k.name) return k.code;
  }
  if (name.size() == 4 && name.substr(0, 3) == "Num" && name[3] >= '0' && name[3] <= '9') return 0x60 + (name[3] - '0');
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int32_t n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return -1;
      n = n * 10 + (c - '0');
    }
    // F12 gives 0x6F + 12 = 0x7B; F0 and F13 fall through to -1.
    if (n >= 1 && n <= 12) return 0x6F + n;
  }
  return -1;
}

bool KeyScript::Parse(std::string_view text, std::string* error) {
  std::vector<Run> runs;
  std::istringstream in{std::string(text)};
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string count;
    if (!(words >> count)) continue;
    const std::string where = "line " + std::to_string(line_no) + ": ";
    // Seven digits are enough for 1000000, and the cap keeps std::stoll within range, so it cannot
    // throw. A sign fails the digit test.
    if (count.empty() || count.size() > 7 || !std::all_of(count.begin(), count.end(), [](char c) {
          return c >= '0' && c <= '9';
        })) {
      *error = where + "a frame count (1 to 1000000) comes first";
      return false;
    }
    Run run;
    run.frames = std::stoll(count);
    if (run.frames < 1 || run.frames > kMaxRunFrames) {
      *error = where + "a frame count (1 to 1000000) comes first";
      return false;
    }
    std::string key;
    while (words >> key) {
      if (key == "-") continue;
      const int32_t code = KeyScriptCode(key);
      if (code < 0) {
        *error = where + "\"" + core::PrintableText(key) + "\" is no key name";
        return false;
      }
      // The cast loses nothing: the largest code KeyScriptCode returns is 0xBF.
      run.codes.push_back(static_cast<uint8_t>(code));
    }
    runs.push_back(std::move(run));
  }
  runs_ = std::move(runs);
  starts_.clear();
  length_ = 0;
  for (const Run& run : runs_) {
    // Runs of 10 and 5 frames start at 0 and 10 and give a length of 15.
    starts_.push_back(length_);
    length_ += run.frames;
  }
  return true;
}

bool KeyScript::Load(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!core::ReadHostFileBounded(path, kMaxScriptFileBytes, &bytes, &why)) {
    *error = path + ": " + (why == "missing" ? std::string("cannot be read") : why);
    return false;
  }
  std::string reason;
  if (!Parse(std::string(bytes.begin(), bytes.end()), &reason)) {
    *error = path + ": " + reason;
    return false;
  }
  return true;
}

void KeyScript::At(int64_t frame, uint8_t keys[256]) const {
  std::memset(keys, 0, 256);
  if (frame < 0 || frame >= length_) return;
  // Finds the first start after the frame; the run before it holds the frame. With starts 0 and
  // 10, frame 9 gives run 0 and frame 10 gives run 1. The first start is 0 and the frame is not
  // negative, so there is a run before it.
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), frame);
  const Run& run = runs_[static_cast<size_t>(it - starts_.begin() - 1)];
  for (uint8_t code : run.codes) keys[code] = 0x80;
}

}  // namespace input
