/*
 * Answers lookups into constant tables by index, with a neutral result for an index outside them,
 * and passes music choices on to the selection object. It also manages the lifetime of one pattern
 * file, where the loaded flag decides whether there is data to free.
 */
#include "netwidgets/net_tuning.h"

namespace netwidgets {

namespace {

// Callers address entries by position, so inserting one shifts every later index. A missing entry
// at the end would compile and read as 0; one too many does not compile.
constexpr int32_t kLayoutValues[kLayoutValueCount] = {
    18, 1280, 20,  120, 152, 2,  8,  8,  8,  800, 432, 48, 1100, 20, 40, 20, 95,  95, 80, -700, 0,  185, 24,
    15, 0,    50,  300, 335, 32, 4,  -2, -2, 1290, 120, 4, 15,   0,  -4, 4,  4,   -6, -8, 35,   80, -6,  16,
    16, 24,   17,  25,  15,  55, 40, 32, 6,  2,    16,  -75, 300, 20, -30, -40, 64, 64, 32,  11,  1200,
};

constexpr uint32_t kLayoutColours[kLayoutColourCount] = {
    0xFFFFFF80, 0xFF64FFFF, 0xFF606060, 0xFFFFFFFF, 0xFF646464, 0xFF808080, 0xFFFFFF80,
    0xFFFFE800, 0xFFFF4040, 0xFFFFE860, 0xFF40FDFF, 0xFF646464, 0xFFFFE800,
};

constexpr float kLayoutScales[kLayoutScaleCount] = {0.5f, 0.5f, 1.2f, 0.85f, 0.9f, 0.8f, 1.05f, 1.05f};

constexpr int32_t kValueLimits[kValueLimitCount] = {999999, 100, 999, 99999, 99999999, 999,
                                                    9999,   99,  99,  99,    99,       999};

// The tuning value and its operator: nothing in the game changes them.
constexpr int32_t kTuningValue = 60, kTuningOperator = 0, kTuningOperand = 0;

}  // namespace

void SetMenuBgmRandom(MenuBgmSelection& selection, int32_t context) {
  SetMenuBgm(selection, context, kMenuBgmRandomChoice);
}
void SetMenuBgmNone(MenuBgmSelection& selection, int32_t context) { SetMenuBgm(selection, context, kMenuBgmNoMusic); }
void SetMenuBgm(MenuBgmSelection& selection, int32_t context, int32_t value) {
  selection.SetMenuBgmChoice(context, value);
}

int32_t ApplyValueOperator(int32_t value, int32_t op, int32_t operand) {
  switch (op) {
    case 0:
      return value + operand;
    case 1:
      return value - operand;
    case 2:
      return value * operand;
    case 3:
      // Division truncates toward zero, so -7 by 2 gives -3; a zero operand gives 0 instead of a
      // division fault.
      return operand != 0 ? value / operand : 0;
    default:
      return 0;
  }
}

// With the constants above this is 60 + 0 = 60.
int32_t ApplyValueOperator() { return ApplyValueOperator(kTuningValue, kTuningOperator, kTuningOperand); }

int32_t GetLayoutValue(int32_t i, int32_t language) {
  if (i < 0 || i >= kLayoutValueCount) return 0;
  // Only entry 10 really differs here, 840 against 432 in the table; entry 9 is 800 in both. The
  // range check comes first, so this override cannot answer for a bad index.
  if (language >= 0 && language <= 8) {
    if (i == 9) return 800;
    if (i == 10) return 840;
  }
  return kLayoutValues[i];
}

uint32_t GetLayoutColour(int32_t i) { return i >= 0 && i < kLayoutColourCount ? kLayoutColours[i] : 0; }
float GetLayoutScale(int32_t i) { return i >= 0 && i < kLayoutScaleCount ? kLayoutScales[i] : 0.0f; }
int32_t GetValueLimit(int32_t i) { return i >= 0 && i < kValueLimitCount ? kValueLimits[i] : 0; }

bool NetPatternSet::Load(const char* path) {
  // The old pattern is freed before Clear resets the data, since Release needs the data still
  // intact to free it.
  Release();
  data_.Clear();
  const bool read = data_.Load(path);
  // Set whatever the result, so that the next Release frees anything a partly failed read left
  // behind.
  loaded_ = 1;
  return read;
}

void NetPatternSet::Release() {
  // The flag makes a repeated call harmless, such as an explicit Release followed by the
  // destructor's.
  if (!loaded_) return;
  data_.FreePat();
  loaded_ = 0;
}

}  // namespace netwidgets
