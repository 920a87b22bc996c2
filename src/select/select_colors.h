// Public header of src/select (namespace selection).
// Which colours a side may take on the character select, how it steps
// through them, and how two sides on the same fighter end with different
// colours. Colours 0-9 are every fighter's; 10-41 need the side's profile
// to have them unlocked; 42-46 are the first five custom colours (42 + slot).
//
// The rules are an object built with what they read: the players' profiles
// (unlocks, favourite colours, custom colour rows: colour_profiles.h) and
// the online match (whose sides are this machine's, whether the clash rule
// applies: online/select_link.h). The select builds its own from its
// providers; the screens that pick an opponent's colour outside a visit
// (the battle preparation, the lessons) are built with one. Game thread
// only.
#pragma once

#include <cstdint>

#include "online/select_link.h"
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

struct CharaSelectInput;

struct TakenColor {
  int32_t chara;
  int32_t color;
};

bool CharaSelect_SameFighter(int32_t a, int32_t b);
// The position `delta` away in a list of n (wrapping; unknown colour from 0).
int32_t CharaSelect_StepInList(const int32_t* list, int32_t n, int32_t color, int32_t delta);

class SelectRules {
 public:
  SelectRules(SelectColorProfiles& profiles, online::SelectMatchLink& match) : profiles_(profiles), match_(match) {}

  // ---- the match ----
  bool IsOnline() { return match_.IsOnline(); }
  int32_t NetworkMode() { return match_.NetworkMode(); }
  int32_t LocalMemberSide() { return match_.LocalMemberSide(); }
  // The side's picks are made on this machine.
  bool IsLocalSide(int32_t side);
  // An online select of game mode 1 or 2.
  bool IsOnlineVersus();
  // Online versus: the side is not this machine's (also while this
  // machine's side is not known); false otherwise.
  bool IsRemoteSide(int32_t side);

  // ---- the colours ----
  // The offered colours in ascending order into out (room for 47); the count.
  int32_t ListOfferedColors(int32_t side, int32_t chara, int32_t out[kOfferedColorRange]);
  // The list a side steps through: its offered own colours and 42-46.
  int32_t BuildColorList(int32_t side, int32_t out[kOfferedColorRange]);
  bool IsColorAllowed(int32_t side, int32_t chara, int32_t color);
  // A disallowed colour of the side becomes 0.
  void ValidateColor(int32_t side);
  int32_t FavouriteColor(int32_t side, int32_t chara);
  void TakeFavouriteColor(int32_t side);
  int32_t EffectiveColor(int32_t chara, int32_t color);
  bool SameEffectiveColor(int32_t charaA, int32_t colorA, int32_t charaB, int32_t colorB);
  bool IsColorFree(const TakenColor* taken, int32_t count, int32_t chara, int32_t color);
  int32_t ResolveFreeColor(const TakenColor* taken, int32_t count, int32_t chara, int32_t wanted);
  // The colour the side takes against every locked side.
  int32_t PickFreeColor(int32_t side, int32_t wanted);
  // A random allowed colour 0-19 for the side's character, made free.
  int32_t PickAvailableColor(int32_t side);
  // One frame of a side's colour choice from its input (null: none):
  // 255 decided, -1 cancelled, 0 on.
  int32_t StepColor(int32_t side, const CharaSelectInput* in);

 private:
  bool IsRemotePlayerMatchSide(int32_t side);
  bool ClashRulesApply();

  SelectColorProfiles& profiles_;
  online::SelectMatchLink& match_;
};

}  // namespace selection
