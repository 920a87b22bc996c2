/*
 * Decides which colours a side may take and settles clashes between players on the same fighter.
 * StepColor drives a frame: it moves through the list BuildColorList makes, and on a decision runs
 * ValidateColor and then PickFreeColor, which hands the locked players to ResolveFreeColor. The
 * players' state is the global g_CharaSelectPlayer. Only locked players count as taken, so the
 * order of locking decides who keeps a disputed colour.
 */
#include "select/select_colors.h"

#include <vector>

#include "audio/se_manager.h"
#include "core/battle_setting.h"
#include "core/random.h"
#include "scene/scene_control.h"
#include "select/select_sides.h"
#include "select/select_grid.h"
#include "select/select_helpers.h"

namespace selection {

namespace {

constexpr int32_t kSeColorMove = 152;
constexpr int32_t kSeColorDecide = 151;
constexpr int32_t kSeColorCancel = 143;

void ColorSe(int32_t se) { audio::SoundEffectManager().PlayNormal(se); }

}  // namespace

bool SelectRules::IsLocalSide(int32_t side) {
  const int32_t mode = core::g_BtlSetting.GetGameMode();
  if (!IsOnline() || (mode != 1 && mode != 2)) return true;
  const int32_t local = LocalMemberSide();
  return local >= 0 && local == side;
}

bool SelectRules::IsOnlineVersus() {
  const int32_t mode = core::g_BtlSetting.GetGameMode();
  return IsOnline() && (mode == 1 || mode == 2);
}

bool SelectRules::IsRemoteSide(int32_t side) {
  if (!IsOnlineVersus()) return false;
  const int32_t local = LocalMemberSide();
  return local < 0 || local != side;
}

bool SelectRules::IsRemotePlayerMatchSide(int32_t side) {
  return IsOnline() && NetworkMode() == 2 && !IsLocalSide(side);
}

bool SelectRules::ClashRulesApply() {
  if (!IsOnline()) return true;
  const int32_t mode = NetworkMode();
  return mode == 1 || mode == 2;
}

int32_t SelectRules::ListOfferedColors(int32_t side, int32_t chara, int32_t out[kOfferedColorRange]) {
  int32_t n = 0;
  for (int32_t c = 0; c < kOfferedColorRange; ++c) {
    // The profile is asked only about 10 to 41. With nothing unlocked the list is 0 to 9, then 42
    // to 46: 15 entries, so position 10 holds colour 42.
    const bool offered = c < kAlwaysOfferedColors || c >= kFirstOfferedCustom ||
                         profiles_.IsColorUnlocked(side, chara, c);
    if (offered) out[n++] = c;
  }
  return n;
}

int32_t SelectRules::BuildColorList(int32_t side, int32_t out[kOfferedColorRange]) {
  return ListOfferedColors(side, g_CharaSelectPlayer[side & 1].chara, out);
}

bool SelectRules::IsColorAllowed(int32_t side, int32_t chara, int32_t color) {
  // A remote player's colour in network mode 2 is accepted here before this machine's profiles are
  // asked about unlocks.
  if (IsRemotePlayerMatchSide(side)) return true;
  if (color < 0 || color > kLastOfferedCustom) return false;
  if (color < kAlwaysOfferedColors || color >= kFirstOfferedCustom) return true;
  if (chara == kRandomCell) return false;
  return profiles_.IsColorUnlocked(side, chara, color);
}

void SelectRules::ValidateColor(int32_t side) {
  CharaSelectPlayer& p = g_CharaSelectPlayer[side & 1];
  if (!IsColorAllowed(side, p.chara, p.color)) p.color = 0;
}

int32_t SelectRules::FavouriteColor(int32_t side, int32_t chara) {
  if (chara == kRandomCell) return 0;
  const int32_t c = profiles_.FavouriteColor(side, chara);
  return c >= 0 && c <= kLastOfferedCustom ? c : 0;
}

void SelectRules::TakeFavouriteColor(int32_t side) {
  CharaSelectPlayer& p = g_CharaSelectPlayer[side & 1];
  if (SelectGrid_CellValue(p.cursor) == kRandomCell) {
    p.chara = kRandomCell;
    p.color = 0;
    return;
  }
  p.color = FavouriteColor(side, p.chara);
}

// Two numbers are the same fighter when equal or when their pairs share a body: a pair of 3 and 4
// matches a pair of 4 and 7. The x >= 0 test keeps the -1 filler from matching.
bool CharaSelect_SameFighter(int32_t a, int32_t b) {
  if (a == b) return true;
  int32_t bodies_a[2] = {a, -1}, bodies_b[2] = {b, -1};
  const bool pair_a = BtlCharaTbl_GetPairBodies(a, bodies_a);
  const bool pair_b = BtlCharaTbl_GetPairBodies(b, bodies_b);
  if (!pair_a && !pair_b) return false;
  for (int32_t x : bodies_a) {
    for (int32_t y : bodies_b) {
      if (x >= 0 && x == y) return true;
    }
  }
  return false;
}

// Custom colours compare by what the profile gives for their slot, 44 asking for slot 2, so two
// different numbers can still clash.
int32_t SelectRules::EffectiveColor(int32_t chara, int32_t color) {
  if (color < kOwnColors) return color;
  return profiles_.CustomColorFirst(chara, color - kOwnColors);
}

bool SelectRules::SameEffectiveColor(int32_t charaA, int32_t colorA, int32_t charaB, int32_t colorB) {
  return EffectiveColor(charaA, colorA) == EffectiveColor(charaB, colorB);
}

bool SelectRules::IsColorFree(const TakenColor* taken, int32_t count, int32_t chara, int32_t color) {
  if (!ClashRulesApply()) return true;
  for (int32_t i = 0; i < count; ++i) {
    if (CharaSelect_SameFighter(taken[i].chara, chara) &&
        SameEffectiveColor(taken[i].chara, taken[i].color, chara, color))
      return false;
  }
  return true;
}

// With 3 taken the search starts at 0, not at 4. If 0 to 9 are all taken, the tenth step wraps to
// 0 and returns it unchecked. A taken custom colour restarts at 42 without counting steps; after
// 46 the search goes on at 0.
int32_t SelectRules::ResolveFreeColor(const TakenColor* taken, int32_t count, int32_t chara, int32_t wanted) {
  if (IsColorFree(taken, count, chara, wanted)) return wanted;
  int32_t candidate = wanted < kOwnColors ? 0 : kFirstOfferedCustom;
  if (!ClashRulesApply()) return candidate;
  int32_t steps = 0;
  while (true) {
    if (IsColorFree(taken, count, chara, candidate)) return candidate;
    if (candidate < kOwnColors) {
      candidate = candidate + 1 == kAlwaysOfferedColors ? 0 : candidate + 1;
      if (++steps >= kClashSearchSteps) return candidate;
    } else {
      // Every custom colour taken falls back to the own colours.
      candidate = candidate + 1 > kLastOfferedCustom ? 0 : candidate + 1;
    }
  }
}

int32_t SelectRules::PickFreeColor(int32_t side, int32_t wanted) {
  TakenColor taken[kCharaSelectPlayers];
  int32_t n = 0;
  for (int32_t i = 0; i < kCharaSelectPlayers; ++i) {
    if (i == side || g_CharaSelectPlayer[i].locked == 0) continue;
    taken[n++] = {g_CharaSelectPlayer[i].chara, g_CharaSelectPlayer[i].color};
  }
  return ResolveFreeColor(taken, n, g_CharaSelectPlayer[side & 1].chara, wanted);
}

int32_t SelectRules::PickAvailableColor(int32_t side) {
  std::vector<int32_t> list;
  const int32_t chara = g_CharaSelectPlayer[side & 1].chara;
  for (int32_t c = 0; c < 20; ++c) {
    if (IsColorAllowed(side, chara, c)) list.push_back(c);
  }
  int32_t color = 0;
  if (!list.empty()) {
    // Colours 0 to 9 are always allowed, so each call makes exactly one draw from the master
    // generator; another draw would shift the numbers its later users get. A draw of 37 with ten
    // colours listed gives position 7.
    const int32_t v = core::RandGen_Step(core::GetMasterRandGen());
    color = list[static_cast<size_t>(v) % list.size()];
  }
  return PickFreeColor(side, color);
}

int32_t CharaSelect_StepInList(const int32_t* list, int32_t n, int32_t color, int32_t delta) {
  if (n <= 0) return color;
  int32_t i = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (list[k] == color) {
      i = k;
      break;
    }
  }
  // One wrap is enough for a step of up to n: position 13 of 15 plus 10 is 23, then 8. After a
  // longer step the last two tests catch what is left: from 0 of 3, plus 10 wraps to 7 and ends at
  // 0.
  i += delta;
  if (i < 0) i += n;
  if (i >= n) i -= n;
  if (i < 0) i = n - 1;
  if (i >= n) i = 0;
  return list[i];
}

int32_t SelectRules::StepColor(int32_t side, const CharaSelectInput* in) {
  CharaSelectPlayer& p = g_CharaSelectPlayer[side & 1];
  if (in == nullptr) return 0;
  int32_t step = 0;
  switch (in->direction) {
    case 2: step = 10; break;
    case 4: step = -1; break;
    case 6: step = 1; break;
    case 8: step = -10; break;
    default: break;
  }
  if (step != 0) {
    int32_t list[kOfferedColorRange];
    const int32_t n = BuildColorList(side, list);
    const int32_t before = p.color;
    p.color = CharaSelect_StepInList(list, n, p.color, step);
    if (p.color != before) ColorSe(kSeColorMove);
  }
  const uint32_t buttons = in->buttons | (in->forceDecide != 0 ? kSelDecide : 0u);
  if ((buttons & kSelAnyDecide) != 0) {
    // The stored colour may not be allowed for this character, so it is settled before the clash
    // search. A move in the same frame has already been applied, and a decision wins over a
    // cancel.
    ValidateColor(side);
    p.color = PickFreeColor(side, p.color);
    ColorSe(kSeColorDecide);
    return kSelGoDecided;
  }
  if ((buttons & kSelCancel) != 0) {
    ColorSe(kSeColorCancel);
    return -1;
  }
  return 0;
}

}  // namespace selection
