// Public header of src/select (namespace selection).
// Which colours a side may take on the character select, how it steps
// through them, and how two sides on the same fighter end with different
// colours. Colours 0-9 are every fighter's; 10-41 need the side's profile
// to have them unlocked; 42-46 are the first five custom colours (42 + slot).
//
// What a profile holds (unlocks, favourite colours, custom colour rows)
// comes through the SelectColorProfiles (colour_profiles.h) the select's
// scene object is built with (chara_select.h); while none lives, nothing
// is unlocked, the favourite is 0 and the custom rows are zeros. Game
// thread only.
#pragma once

#include <cstdint>

#include "select/colour_profiles.h"

namespace selection {

inline constexpr int32_t kOwnColors = 42;           // 0-41
inline constexpr int32_t kAlwaysOfferedColors = 10;  // 0-9
inline constexpr int32_t kFirstOfferedCustom = 42;
inline constexpr int32_t kLastOfferedCustom = 46;
inline constexpr int32_t kOfferedColorRange = 47;   // 0-46
// The clash search gives up after this many own colours and takes the
// next one unchecked: peers rely on the same answer.
inline constexpr int32_t kClashSearchSteps = 10;

// The offered colours in ascending order into out (room for 47); the count.
int32_t CharaSelect_ListOfferedColors(int32_t side, int32_t chara, int32_t out[kOfferedColorRange]);
// The list a side steps through: its offered own colours and 42-46.
int32_t CharaSelect_BuildColorList(int32_t side, int32_t out[kOfferedColorRange]);
bool CharaSelect_IsColorAllowed(int32_t side, int32_t chara, int32_t color);
// A disallowed colour of the side becomes 0.
void CharaSelect_ValidateColor(int32_t side);
int32_t CharaSelect_FavouriteColor(int32_t side, int32_t chara);
void CharaSelectPlayer_TakeFavouriteColor(int32_t side);

bool CharaSelect_SameFighter(int32_t a, int32_t b);
int32_t CharaSelect_EffectiveColor(int32_t chara, int32_t color);
bool CharaSelect_SameEffectiveColor(int32_t charaA, int32_t colorA, int32_t charaB, int32_t colorB);

struct TakenColor {
  int32_t chara;
  int32_t color;
};
bool ColorList_IsColorFree(const TakenColor* taken, int32_t count, int32_t chara, int32_t color);
int32_t ColorList_ResolveFreeColor(const TakenColor* taken, int32_t count, int32_t chara, int32_t wanted);
// The colour the side takes against every locked side.
int32_t PickFreeColor(int32_t side, int32_t wanted);
// A random allowed colour 0-19 for the side's character, made free.
int32_t CharaSelect_PickAvailableColor(int32_t side);

// The position `delta` away in a list of n (wrapping; unknown colour from 0).
int32_t CharaSelect_StepInList(const int32_t* list, int32_t n, int32_t color, int32_t delta);
// One frame of a side's colour choice: 255 decided, -1 cancelled, 0 on.
int32_t CharaSelect_StepColor(int32_t side);

}  // namespace selection
