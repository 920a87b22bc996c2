/*
 * Supplies both players' input for a numbered frame, from a text script or a seeded generator.
 * Script text is cut into lines and fields, checked, and appended as runs whose first frames are
 * stored beside them, so a frame is found by binary search. The generator draws frames in order
 * and stores them, so earlier ones can be asked for again. BattleInputs picks the source by its
 * kind and gives neutral input when it has none.
 */
#include "battle/base/runner_input.h"

#include <algorithm>
#include <cstdio>

#include "core/save_file.h"
#include "core/text_format.h"

namespace battle {

namespace {

// A letter's place is its bit number, so the order must match the kRunnerButton constants: P at 4
// gives 16, R at 8 gives 256.
constexpr char kButtonLetters[9] = {'A', 'B', 'C', 'D', 'P', 'E', 'F', 'G', 'R'};

// Drops the carriage return of a CRLF line too; Fields does not split at it, so it would stay on
// the last input and be refused as a button.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Fields(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Shown in messages: at most 24 characters of what the file holds.
// The file's own bytes, cut short and shown, never sent: an ESC in an
// input file must not reach the terminal as a control sequence.
std::string Quote(std::string_view s) {
  std::string q = core::PrintableText(s.substr(0, 24));
  if (s.size() > 24) q += "...";
  return "\"" + q + "\"";
}

bool ParseCount(std::string_view text, int64_t* out) {
  // Seven characters are enough for 1000000 and keep v far from overflow; a padded count such as
  // 00000060 is refused for its length.
  if (text.empty() || text.size() > 7) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > kRunnerMaxRun) return false;
  *out = v;
  return true;
}

}  // namespace

std::string FormatPlayerInput(const PlayerInput& input) {
  std::string s(1, static_cast<char>('0' + input.direction));
  // Letters come out in bit order whatever order was read, so "6ba" is written back as "6AB".
  for (int b = 0; b < 9; ++b) {
    if (input.buttons & (1u << b)) s += kButtonLetters[b];
  }
  return s;
}

bool ParsePlayerInput(std::string_view text, PlayerInput* out, std::string* reason) {
  if (text.empty() || text[0] < '1' || text[0] > '9') {
    *reason = Quote(text) + " does not start with a direction 1 to 9";
    return false;
  }
  PlayerInput input;
  input.direction = static_cast<uint8_t>(text[0] - '0');
  for (char c : text.substr(1)) {
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    const char* at = std::find(std::begin(kButtonLetters), std::end(kButtonLetters), upper);
    if (at == std::end(kButtonLetters)) {
      *reason = Quote(text) + ": '" + core::PrintableText(std::string(1, c)) +
                "' is not a button (A, B, C, D, P, E, F, G or R)";
      return false;
    }
    const uint16_t bit = static_cast<uint16_t>(1u << (at - kButtonLetters));
    if (input.buttons & bit) {
      *reason = Quote(text) + ": button " + std::string(1, upper) + " is given twice";
      return false;
    }
    input.buttons |= bit;
  }
  *out = input;
  return true;
}

// ---- input script ----

bool InputScript::Parse(std::string_view text, std::string* error) {
  InputScript parsed;
  int32_t line_no = 0;
  size_t pos = 0;
  // The stretch after a final newline makes one last pass and leaves at the break. Empty text does
  // the same and is accepted as a script of no frames.
  while (pos <= text.size()) {
    const size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    const size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) {
      if (end == text.size()) break;
      continue;
    }
    const std::vector<std::string_view> fields = Fields(line);
    const std::string where = "line " + std::to_string(line_no) + ": ";
    if (fields.size() != 3) {
      *error = where + "wants a frame count and both players' inputs (\"60 5 5\"), found " +
               std::to_string(fields.size()) + " field" + (fields.size() == 1 ? "" : "s");
      return false;
    }
    int64_t count = 0;
    if (!ParseCount(fields[0], &count)) {
      *error = where + "the frame count " + Quote(fields[0]) + " is not a number from 1 to " +
               std::to_string(kRunnerMaxRun);
      return false;
    }
    FrameInput input;
    for (int p = 0; p < 2; ++p) {
      std::string reason;
      if (!ParsePlayerInput(fields[1 + p], &input.players[p], &reason)) {
        *error = where + "player " + std::to_string(p + 1) + "'s input " + reason;
        return false;
      }
    }
    // ParseCount lets no count below 1 through, so Append does add a run and back() is that run,
    // not the one before.
    parsed.Append(count, input);
    parsed.runs_.back().line = line_no;
    if (end == text.size()) break;
  }
  *this = std::move(parsed);
  return true;
}

bool InputScript::Load(const std::string& path, std::string* error) {
  // Bounded and from a regular file only: a device such as /dev/zero, a pipe
  // or a huge file is refused at once instead of filling memory.
  std::vector<uint8_t> bytes;
  std::string why;
  if (!core::ReadHostFileBounded(path, kRunnerMaxInputFileBytes, &bytes, &why)) {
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

std::string InputScript::Write() const {
  std::string out;
  for (const InputRun& run : runs_) {
    out += std::to_string(run.frames) + " " + FormatPlayerInput(run.input.players[0]) + " " +
           FormatPlayerInput(run.input.players[1]) + "\n";
  }
  return out;
}

void InputScript::Append(int64_t frames, const FrameInput& input) {
  // A negative count would make starts_ run backwards and break the binary search in At; a zero
  // count would add a run no frame falls in.
  if (frames <= 0) return;
  starts_.push_back(length_);
  runs_.push_back(InputRun{frames, input, 0});
  length_ += frames;
}

FrameInput InputScript::At(int64_t frame) const {
  if (frame < 0 || frame >= length_) return FrameInput{};
  // Finds the first run that starts after the frame; the one before it holds the frame. With runs
  // of 60 and 1 frames starts_ is {0, 60}: frame 59 gives index 0, frame 60 index 1.
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), frame);
  return runs_[static_cast<size_t>(it - starts_.begin()) - 1].input;
}

// ---- random play ----

RandomInputs::RandomInputs(uint64_t seed) : state_(seed) {}

// SplitMix64: integer-only, so every machine draws the same sequence.
uint64_t RandomInputs::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void RandomInputs::Extend(int64_t frame) {
  // Directions by weight: standing still and walking come up most, then
  // jumps and crouches.
  static constexpr uint8_t kDirections[16] = {5, 5, 5, 6, 6, 6, 4, 4, 4, 8, 9, 7, 2, 2, 3, 1};
  // Fills every frame up to the one asked for: each draw moves the generator's state on, so
  // drawing in frame order keeps a frame's input the same whatever order frames are asked in.
  while (static_cast<int64_t>(frames_.size()) <= frame) {
    FrameInput input;
    for (int p = 0; p < 2; ++p) {
      if (hold_[p] <= 0) {
        const uint64_t r = Next();
        current_[p].direction = kDirections[r & 15];
        // A button in one run of three, sometimes two at once.
        const uint32_t pick = static_cast<uint32_t>((r >> 8) % 12);
        // Picks 0 to 3 hold one of A to D, 5 to 11 none; pick 4 joins two draws of 0 to 3, which
        // may fall on the same button and then hold just one.
        current_[p].buttons = pick < 4 ? static_cast<uint8_t>(1u << pick)
                              : pick == 4 ? static_cast<uint8_t>(1u << ((r >> 16) & 3) | 1u << ((r >> 20) & 3))
                                          : 0;
        // Between 1 and 24 frames, counting this one: the decrement below takes a hold of 1 to 0,
        // so the next frame draws again.
        hold_[p] = 1 + static_cast<int32_t>((r >> 32) % 24);
      }
      --hold_[p];
      input.players[p] = current_[p];
    }
    frames_.push_back(input);
  }
}

FrameInput RandomInputs::At(int64_t frame) {
  if (frame < 0) return FrameInput{};
  Extend(frame);
  return frames_[static_cast<size_t>(frame)];
}

// ---- either source ----

BattleInputs BattleInputs::FromScript(InputScript script) {
  BattleInputs b;
  b.kind_ = Kind::kScript;
  b.script_ = std::move(script);
  return b;
}

BattleInputs BattleInputs::FromSeed(uint64_t seed) {
  BattleInputs b;
  b.kind_ = Kind::kRandom;
  b.random_ = RandomInputs(seed);
  return b;
}

// Not const, since random play may draw and store new frames here; a script lookup changes
// nothing.
FrameInput BattleInputs::At(int64_t frame) {
  switch (kind_) {
    case Kind::kScript: return script_.At(frame);
    case Kind::kRandom: return random_.At(frame);
    case Kind::kNone: break;
  }
  return FrameInput{};
}

}  // namespace battle
