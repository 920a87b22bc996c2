/*
 * Turns button tags into glyph numbers and sheet rectangles, formats numbers, and keeps the state
 * that decides what the key guide shows: buttons (display 0) or the keys of keyboard block 0 or 1
 * (display 1 or 2). The frame step passes the setting on as the mode, reacts to a change of input
 * device, then lets the cycle turn the display once more than 4 seconds have passed. Mode changes
 * and turns both finish in ApplyKeyGuideMode, which pulls the display back to what the mode
 * allows.
 */
#include "scene/glyph_text.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace scene {

namespace {

struct TagEntry {
  const char* tag;
  int32_t glyph;
};

// First match wins; "%TM%" appears twice and only the first is ever reached.
const TagEntry kTags[] = {
    {"%DPAD_OFF%", 0}, {"%DPAD_ON%", 1},   {"%DPAD_V%", 2},    {"%DPAD_H%", 3},      {"%CIRCLE%", 4},
    {"%CROSS%", 5},    {"%TRIANGLE%", 6},  {"%SQUARE%", 7},    {"%L1%", 8},          {"%L2%", 9},
    {"%L3%", 10},      {"%R1%", 11},       {"%R2%", 12},       {"%R3%", 13},         {"%START%", 14},
    {"%SELECT%", 15},  {"%L%", 16},        {"%R%", 17},        {"%REG%", 18},        {"%TM%", 19},
    {"%TM%", 20},      {"%DPAD_U%", 21},   {"%DPAD_D%", 22},   {"%DPAD_L%", 23},     {"%DPAD_R%", 24},
    {"%MARK_WIN%", 25}, {"%MARK_LOSE%", 26}, {"%OK%", 5},      {"%CANCEL%", 4},
};

// Indexed by the glyph numbers in kTags, so the order must not change: "%OK%" is glyph 5, the 32 x
// 32 picture at (32, 0).
const GlyphRect kGlyphs[kGlyphCount] = {
    {40, 46, 128, 0},  {40, 46, 176, 0},   {40, 46, 128, 48}, {40, 46, 176, 48}, {32, 32, 0, 0},
    {32, 32, 32, 0},   {32, 32, 64, 0},    {32, 32, 96, 0},   {44, 32, 0, 32},   {44, 32, 48, 32},
    {48, 32, 0, 128},  {44, 32, 0, 64},    {44, 32, 48, 64},  {48, 32, 0, 160},  {36, 32, 4, 96},
    {36, 32, 52, 96},  {32, 32, 224, 0},   {32, 32, 224, 32}, {20, 32, 230, 64}, {21, 32, 229, 128},
    {18, 32, 226, 224}, {40, 46, 128, 128}, {40, 46, 176, 128}, {40, 46, 128, 176}, {40, 46, 176, 176},
    {18, 18, 231, 168}, {18, 18, 231, 200},
};

bool g_tags_disabled = false;

int32_t g_display = 0;
// -1 differs from each real setting, so the first SetKeyGuideMode takes effect even for mode 0.
int32_t g_mode = -1;
// In ticks of g_clock, not milliseconds; g_frequency converts them.
uint64_t g_switch_time = 0;
int32_t g_setting = 0;
// The device the guide last followed (the frame step notes a change of hands).
bool g_keyboard_seen = false;

uint64_t SteadyMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}
KeyGuideClock g_clock = SteadyMs;
uint64_t g_frequency = 1000;

// Swaps buttons and block 0; a display of 2 goes to 1.
int32_t AlternateBlockZero(int32_t display) { return display == 1 ? 0 : 1; }

}  // namespace

const GlyphRect* GetGlyphRect(int32_t glyph) { return glyph >= 0 && glyph < kGlyphCount ? &kGlyphs[glyph] : nullptr; }

// Compares the text with each tag as a prefix. The closing percent sign is part of the tag, so
// "%L1%" cannot be taken for "%L%".
int32_t ParseGlyphTag(const char* text, bool kind5To8, size_t* tagLength) {
  if (tagLength) *tagLength = 0;
  if (text == nullptr || g_tags_disabled) return -1;
  for (const TagEntry& e : kTags) {
    const size_t n = std::strlen(e.tag);
    if (std::strncmp(text, e.tag, n) != 0) continue;
    if (tagLength) *tagLength = n;
    // The table only yields 19 for "%TM%"; picture 20 is chosen here by the font's kind.
    if (e.glyph == 19) return kind5To8 ? 20 : 19;
    return e.glyph;
  }
  return -1;
}

void SetGlyphTagsDisabled(bool disabled) { g_tags_disabled = disabled; }
bool GetGlyphTagsDisabled() { return g_tags_disabled; }

void FormatNumberWithCommas(uint32_t value, char out[32]) {
  // The lower groups are padded to three digits, so 1000005 becomes 1,000,005. The largest value
  // needs 13 characters and the terminator, well within the 32 bytes.
  if (value < 1000u)
    std::snprintf(out, 32, "%u", value);
  else if (value < 1000000u)
    std::snprintf(out, 32, "%u,%03u", value / 1000u, value % 1000u);
  else if (value < 1000000000u)
    std::snprintf(out, 32, "%u,%03u,%03u", value / 1000000u, value / 1000u % 1000u, value % 1000u);
  else
    std::snprintf(out, 32, "%u,%03u,%03u,%03u", value / 1000000000u, value / 1000000u % 1000u, value / 1000u % 1000u,
                  value % 1000u);
}

void KeyGuide_SetClock(KeyGuideClock now, uint64_t frequency) {
  g_clock = now ? now : SteadyMs;
  // A null clock ignores the frequency passed with it, and a zero frequency becomes 1000, so the
  // cycle never divides by zero.
  g_frequency = now && frequency ? frequency : 1000;
  // The next turn counts from now on the new clock: a time taken on the old
  // one means nothing on it.
  g_switch_time = g_clock();
}

bool KeyGuide_IsRestrictedScene(int32_t scene) {
  switch (scene) {
    case 3: case 5: case 22: case 44: case 45: case 46: return false;
    default: return true;
  }
}

void SetKeyGuideMode(int32_t mode, const KeyGuideInputs& in) {
  // The frame step calls this every frame; restarting the time for an unchanged mode would keep
  // the 4 seconds from ever running out.
  if (mode == g_mode) return;
  g_mode = mode;
  g_switch_time = g_clock();
  ApplyKeyGuideMode(in);
}

void SetKeyGuideSetting(int32_t setting) { g_setting = setting; }
int32_t GetKeyGuideSetting() { return g_setting; }

void StepKeyGuideFrame(const KeyGuideInputs& in) {
  SetKeyGuideMode(g_setting, in);
  // A change of hands shows the new device's keys at once and starts the
  // turn anew: the keyboard's keys, or the buttons a pad player reads first.
  if (in.keyboard_in_use != g_keyboard_seen) {
    // Noted in every mode, but only the alternating mode 0 reacts to it.
    g_keyboard_seen = in.keyboard_in_use;
    if (g_mode == 0) {
      g_switch_time = g_clock();
      // For the keyboard the display is left to ApplyKeyGuideMode, which turns 0 into 1.
      if (!in.keyboard_in_use) g_display = 0;
      ApplyKeyGuideMode(in);
    }
  }
  UpdateKeyGuideCycle(in);
}

void ApplyKeyGuideMode(const KeyGuideInputs& in) {
  // Alternating on a keyboard: the keys only, as if the setting said so.
  const int32_t mode = g_mode == 0 && in.keyboard_in_use ? 2 : g_mode;
  if (mode == 1) {
    g_display = 0;
  } else if (mode == 2) {
    // Only the button display is replaced; a display of 2 stays on block 1.
    if (g_display == 0) g_display = 1;
    if (KeyGuide_IsRestrictedScene(in.scene)) {
      const int32_t who = in.game_mode == 1 ? in.pausing_player : in.menu_pad;
      if (who == 1) g_display = 2;
    }
  }
}

void UpdateKeyGuideCycle(const KeyGuideInputs& in) {
  const uint64_t now = g_clock();
  // A clock that reads earlier than the last switch counts as no time passed, since the unsigned
  // subtraction would wrap. At 60 ticks per second, 240 ticks are exactly 4000 ms and do not turn
  // yet; 241 do.
  const uint64_t elapsed = now >= g_switch_time ? (now - g_switch_time) * 1000u / g_frequency : 0;
  if (elapsed <= 4000u) return;
  g_switch_time = now;
  if (in.both_blocks == 0) {
    g_display = AlternateBlockZero(g_display);
  } else if (in.scene == 3 || in.scene == 5 || in.scene == 22 || in.scene == 44 || in.scene == 45) {
    // Goes through all three displays: 0, 1, 2 and back to 0.
    g_display = (g_display + 1) % 3;
  } else if (in.scene == 46) {
    // Pad 1 alternates between the buttons and block 1, others between the buttons and block 0.
    g_display = in.menu_pad == 1 ? (g_display == 2 ? 0 : 2) : AlternateBlockZero(g_display);
  } else {
    const int32_t pad = in.game_mode == 1 ? in.pausing_side_pad : in.menu_pad;
    g_display = pad == 1 ? (g_display == 2 ? 0 : 2) : AlternateBlockZero(g_display);
  }
  // The turn above ignores the mode, so it is corrected here: in mode 1 a step from 0 to 1 goes
  // back to 0, in mode 2 a step to 0 becomes 1.
  ApplyKeyGuideMode(in);
}

int32_t GetKeyGuideDisplay() { return g_display; }
int32_t GetKeyGuideMode() { return g_mode; }
void ResetKeyGuideDisplay() { g_display = 0; }

// The clock, its frequency and the tag switch are kept.
void KeyGuide_ResetAll() {
  g_display = 0;
  g_keyboard_seen = false;
  g_mode = -1;
  g_switch_time = 0;
  g_setting = 0;
}

}  // namespace scene
