/*
 * Loads player plates, draws them with their names, records and ratings, and formats the texts
 * shown on them. A PlateTextures record gets its part ids first, is filled once by Plate_LoadAll,
 * and can be drawn only when its textures are all there. In a battle, Cockpit_UpdatePlayerPlates
 * works out which side shows a plate and stores it in g_CockpitPlates, which the battle and result
 * card functions then read, so it has to run before them. The select and winner screens share
 * another set of textures, with loads and releases of their own. Single-play grades come from a
 * threshold table that must be loaded or set first.
 */
#include "battle_view/player_plate.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/objects/chara_data.h"
#include "battle/battle_result.h"
#include "battle_view/battle_fonts.h"
#include "battle_view/round_info_view.h"
#include "core/csv_table.h"
#include "core/game_file.h"
#include "core/system_text.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "save/player_result.h"
#include "online/net_member.h"
#include "online/online_state.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace battle_view {

namespace {

// A missing system text becomes an empty string, so the result can go straight to a %s or be
// appended to a string.
const char* Word(uint32_t number) {
  const char* text = GetSystemText(number);
  return text != nullptr ? text : "";
}

// Text past 511 characters is cut off by snprintf. The arguments must match the format exactly, as
// they go through C varargs unchecked.
std::string Printf(const char* format, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// Thresholds in groups of five: 0 to 4 for SinglePlayRank_GetGradeForced, 5 to 9 for the time
// grade, 10 to 14 for the score grade. They are zero until loaded or set.
int32_t g_RankValues[kSinglePlayRankValues] = {};

// Returns the grade of the first threshold reached, so a group must run from highest to lowest.
// With 90, 70, 50, 30, 10 a value of 55 stops at the third and gives 3; a value below 10 gives 0.
int32_t HigherIsBetter(int32_t v, int32_t group) {
  for (int32_t k = 0; k < 5; ++k) {
    if (v >= g_RankValues[group * 5 + k]) return 5 - k;
  }
  return 0;
}

}  // namespace

// ---- the plate texture record ----

std::string Plate_PartPath(PlatePart part, int32_t id) {
  // Indexed by PlatePart, so this order must match the enum's.
  static constexpr const char* kPrefix[kPlatePartCount] = {"fr", "pa", "ch", "ba"};
  // An id or part out of range gives an empty path. Ids are padded to four digits, so id 7 ends in
  // _0007.
  if (id < 0 || part < 0 || part >= kPlatePartCount) return {};
  return Printf("./grpdat/Customize/plate/%s_%04d", kPrefix[part], id);
}

// A negative id means no part and returns null even with fallback set; only an id whose file fails
// to load is replaced by part 0. The loader is a parameter, so the same rule works with another
// source of textures.
gfx::DxTexHandle Plate_LoadPartWith(PlatePart part, int32_t id, bool fallback, gfx::DxTexHandle (*load)(const char*)) {
  if (id < 0) return nullptr;
  gfx::DxTexHandle t = load(Plate_PartPath(part, id).c_str());
  if (t == nullptr && fallback) t = load(Plate_PartPath(part, 0).c_str());
  return t;
}

gfx::DxTexHandle Plate_LoadPart(PlatePart part, int32_t id, bool fallback) {
  return Plate_LoadPartWith(part, id, fallback, gfx::LoadTextureFromFile);
}

// Expects part_ids to be filled in. The record counts as loaded even if some textures came back
// null, so a failed part is not tried again until the record is freed or cleared.
void Plate_LoadAll(PlateTextures* record, int32_t player) {
  if (record->loaded != 0) return;
  for (int32_t k = 0; k < kPlatePartCount; ++k) {
    record->textures[k] = Plate_LoadPart(static_cast<PlatePart>(k), record->part_ids[k], true);
  }
  record->player = player;
  record->loaded = 1;
}

// Only resets the fields. Textures the record still holds have to be deleted through
// PlateTextures_Free before this.
void PlateTextures_Clear(PlateTextures* record) { *record = PlateTextures{}; }

// Deletes the textures and resets loaded, so the next Plate_LoadAll reads the parts again. The
// part ids go back to 0 and must be set anew before that; owner and player keep their values.
void PlateTextures_Free(PlateTextures* record) {
  for (int32_t k = 0; k < kPlatePartCount; ++k) {
    if (record->textures[k] != nullptr) gfx::DeleteDxTexture(record->textures[k]);
    record->textures[k] = nullptr;
    record->part_ids[k] = 0;
  }
  record->word = 0;
  record->forced_visible = 0;
  record->loaded = 0;
}

// One missing part rules out the whole plate. A guest's plate is drawn only when the record forces
// it visible.
bool PlayerPlate_CanDraw(const PlateTextures& record, bool guest_profile) {
  for (gfx::DxTexHandle t : record.textures) {
    if (t == nullptr) return false;
  }
  return record.forced_visible != 0 || !guest_profile;
}

// ---- drawing ----

namespace {

// Used for both the screen size and the source size, so the parts are drawn unscaled.
constexpr int32_t kPlateW = 512, kPlateH = 192;
constexpr uint32_t kPlateLightBlue = 0x50D2FFu;

// Empty text or a missing font draws nothing, so callers can pass the empty strings the format
// functions return for absent data.
void DrawCentred(gfx::CDrawList* list, const std::string& text, int32_t x, int32_t y, uint32_t colour,
                 int32_t priority) {
  if (text.empty()) return;
  if (gfx::CBMFont* font = FindBMFontSlot20()) font->DrawTextCentered(list, x, y, text.c_str(), colour, priority);
}

}  // namespace

// The parts cover the same rectangle at the same priority, so their order in the array decides how
// they are layered. Only the low eight bits of alpha count: 256 would come out as 0, not as
// opaque.
void PlayerPlate_DrawParts(gfx::CDrawList* list, const PlateTextures& record, int32_t x, int32_t y, int32_t alpha,
                           int32_t priority) {
  const uint32_t colour = static_cast<uint32_t>(alpha & 0xFF) << 24 | 0xFFFFFFu;
  for (gfx::DxTexHandle t : record.textures) {
    if (t == nullptr) continue;
    gfx::DrawTexQuad(list, t, x, y, kPlateW, kPlateH, 0, 0, kPlateW, kPlateH, colour, 0, priority, 0);
  }
}

void PlayerPlate_DrawName(gfx::CDrawList* list, const std::string& name, int32_t x, int32_t y, uint32_t colour,
                          int32_t priority) {
  DrawCentred(list, name, x + 160, y + 50, colour, priority);
}

// The x is the right edge of the number, so it grows to the left: 12345 is shown as 12,345 ending
// at x.
void DrawRatingNumber(gfx::CDrawList* list, int32_t value, int32_t x, int32_t y, uint32_t colour, int32_t priority) {
  gfx::CBMFont* font = FindBMFontSlot20();
  if (font == nullptr) return;
  font->DrawTextRight(list, x, y, FormatDigitGrouping(std::to_string(value)).c_str(), colour, priority);
}

// The label ends at x + 95 and the points at x + 184, with the change above them. A gain is yellow
// with a plus sign and a loss red, both at the alpha of the given colour; a change of 0 is left
// out.
void PlayerPlate_DrawRating(gfx::CDrawList* list, int32_t points, int32_t change, int32_t x, int32_t y,
                            uint32_t colour, int32_t priority) {
  gfx::CBMFont* font = FindBMFontSlot20();
  if (font == nullptr) return;
  font->DrawTextRight(list, x + 95, y + 108, Word(199), colour, priority);
  DrawRatingNumber(list, points, x + 184, y + 108, colour, priority);
  if (change == 0) return;
  const uint32_t tint = (colour & 0xFF000000u) | (change > 0 ? 0xFFFF00u : 0xFF0000u);
  font->DrawTextRight(list, x + 186, y + 89, FormatDigitGrouping(Printf("%+d", change)).c_str(), tint, priority);
}

// The part of a change not yet counted in, as banner_value goes from 0 to 1000. A change of 200 at
// 250 leaves 200 * 750 / 1000 = 150. The product is taken in 64 bits so that a large change cannot
// overflow it.
int32_t PlayerPlate_ChangeToCome(int32_t change, int32_t banner_value) {
  return static_cast<int32_t>(static_cast<int64_t>(change) * (1000 - banner_value) / 1000);
}

// Here points is the total with the change already in it, and the display counts up to it. With
// 5200 points, a change of 200 and banner_value 250, it shows 5,050 with +150 above, and at 1000
// it shows 5,200 alone.
bool PlayerPlate_DrawWithRating(gfx::CDrawList* list, const PlateTextures& record, const PlatePlayerView& player,
                                int32_t points, int32_t change, int32_t x, int32_t alpha, int32_t priority,
                                int32_t banner_value) {
  if (record.player < 0 || !PlayerPlate_CanDraw(record, player.guest)) return false;
  constexpr int32_t kBannerY = 48;
  const uint32_t white = static_cast<uint32_t>(alpha & 0xFF) << 24 | 0xFFFFFFu;
  if (!player.guest) PlayerPlate_DrawName(list, player.name, x, kBannerY, white, priority + 1);
  const int32_t to_come = PlayerPlate_ChangeToCome(change, banner_value);
  PlayerPlate_DrawRating(list, points - to_come, to_come, x, kBannerY, white, priority + 1);
  PlayerPlate_DrawParts(list, record, x, kBannerY, alpha, priority);
  return true;
}

// Needs an owner with a character chosen. A guest gets this far only through forced_visible and is
// shown the parts without any text. Texts go one priority above the parts.
bool PlayerPlate_Draw(gfx::CDrawList* list, const PlateTextures& record, const PlatePlayerView& player, int32_t x,
                      int32_t y, int32_t alpha, int32_t priority) {
  if (record.owner == nullptr || record.owner->chara_no < 0 || !PlayerPlate_CanDraw(record, player.guest)) {
    return false;
  }
  const uint32_t a = static_cast<uint32_t>(alpha & 0xFF) << 24;
  const uint32_t white = a | 0xFFFFFFu;
  const int32_t p = priority + 1;
  if (!player.guest) {
    PlayerPlate_DrawName(list, player.name, x, y, white, p);
    // Kind 2 is a player match, where the match record and the rating are left out and only the
    // name and guild remain.
    if (player.online_kind != 2) {
      if (player.matches >= 0) {
        DrawCentred(list, Fmt_Ratio(player.matches, player.wins, player.language_kind), x + 280, y + 78, white, p);
      }
      // Grades count from 0 and ranks from 1, so grade 4 is rank 5. A negative grade becomes rank
      // 0, for which the text has no rank and the colour stays white.
      const int32_t rank = player.grade >= 0 ? player.grade + 1 : 0;
      DrawCentred(list, Fmt_ScoreRank(player.points, 0, rank), x + 280, y + 98, PlateLevel_GetColour(rank, white), p);
    }
    DrawCentred(list, player.guild, x + 256, y + 120, a | kPlateLightBlue, p);
  }
  PlayerPlate_DrawParts(list, record, x, y, alpha, priority);
  return true;
}

// ---- the select and winner screens ----

namespace {

// The character per player for the select and winner screens; -1 means none, and the record texts
// or the winner plate are then not drawn.
int32_t g_PlateCharacter[2] = {-1, -1};

// Textures both players' plates use. The panels are loaded here, while the side marks are handed
// in through Plate_SetSideMark.
struct SharedPlateTextures {
  gfx::DxTexHandle select = nullptr;
  gfx::DxTexHandle winner_panel = nullptr;
  gfx::DxTexHandle player_strip = nullptr;
  gfx::DxTexHandle side_mark[2] = {};
};
SharedPlateTextures g_SharedPlates;

// A slot already filled is kept, so repeated calls load nothing new. A failed load leaves the slot
// null and is tried again at the next call.
void LoadOnce(gfx::DxTexHandle* slot, const char* name) {
  if (*slot == nullptr) *slot = gfx::LoadTextureFromFile(name);
}

// The slot is set to null after the delete, so releasing twice does no harm and LoadOnce can fill
// it again.
void FreeTexture(gfx::DxTexHandle* slot) {
  if (*slot != nullptr) gfx::DeleteDxTexture(*slot);
  *slot = nullptr;
}

void DrawSharedQuad(gfx::CDrawList* list, gfx::DxTexHandle t, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sy,
                    int32_t sw, int32_t sh, int32_t priority) {
  if (t != nullptr) gfx::DrawTexQuad(list, t, x, y, w, h, 0, sy, sw, sh, 0xFFFFFFFFu, 0, priority, 0);
}

}  // namespace

void PlayerPlate_SetCharacter(int32_t player, int32_t character) {
  if (player == 0 || player == 1) g_PlateCharacter[player] = character;
}

int32_t PlayerPlate_GetCharacter(int32_t player) { return player == 0 || player == 1 ? g_PlateCharacter[player] : -1; }

// The panel is drawn even when the name is empty or no character is set; only the texts depend on
// those. It lies one priority below them.
bool PlayerPlate_DrawInfo(gfx::CDrawList* list, const PlateTextures& record, const PlatePlayerView& player, int32_t x) {
  constexpr int32_t kText = 451, kPlate = 450;
  constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u;
  if (gfx::CBMFont* font = FindBMFontSlot20(); font != nullptr && !player.name.empty()) {
    // DrawText takes a left edge, so half the measured width is taken off to centre the name on x.
    const int32_t width = static_cast<int32_t>(font->GetTextWidth(player.name.c_str()));
    font->DrawText(list, x - width / 2, 492, player.name.c_str(), player.over_ratio ? kRed : kWhite, kText);
  }
  if (PlayerPlate_GetCharacter(record.player) >= 0) {
    // A player match counts matches only: its wins belong to the room.
    const int32_t wins = player.online_kind == 2 ? 0x7FFF : player.wins;
    DrawCentred(list, Fmt_Ratio(player.matches, wins, player.language_kind), x, 524, kWhite, kText);
    const int32_t rank = player.grade >= 0 ? player.grade + 1 : 0;
    DrawCentred(list, Fmt_ScoreRank(player.points, 0, rank), x, 554, PlateLevel_GetColour(rank, kWhite), kText);
  }
  // The source is 368 pixels wide and is stretched to 388.
  DrawSharedQuad(list, g_SharedPlates.select, x - 184, 484, 388, 112, 0, 368, 112, kPlate);
  return true;
}

// Returns false without an owner or a set character. That check also refuses a player number other
// than 0 and 1, as PlayerPlate_GetCharacter gives -1 for those.
bool PlayerPlate_DrawWinner(gfx::CDrawList* list, const PlateTextures& record, const PlatePlayerView& player,
                            int32_t x, int32_t variant) {
  if (record.owner == nullptr || PlayerPlate_GetCharacter(record.player) < 0) return false;
  constexpr int32_t kText = 800, kBack = 799;
  constexpr uint32_t kWhite = 0xFFFFFFFFu;
  DrawCentred(list, player.name, x + 248, 323, kWhite, kText);
  DrawCentred(list, Fmt_Ratio(player.matches, player.wins, player.language_kind), x + 248, 356, kWhite, kText);
  // The rank is passed as 0, so the line holds the points and, when it is not 0, their change in
  // brackets.
  DrawCentred(list, Fmt_ScoreRank(player.points, player.points_delta, 0), x + 248, 388, kWhite, kText);
  // The strip sheet holds two rows of 32 pixels; variant 0 takes the lower one and other variants
  // the upper.
  DrawSharedQuad(list, g_SharedPlates.player_strip, x, 278, 256, 32, variant == 0 ? 32 : 0, 256, 32, kBack);
  DrawSharedQuad(list, g_SharedPlates.side_mark[record.player & 1], x, 314, 64, 64, 0, 64, 64, kBack);
  DrawSharedQuad(list, g_SharedPlates.winner_panel, x, 310, 512, 170, 0, 512, 170, kBack);
  return true;
}

void Plate_LoadSysPlate() { LoadOnce(&g_SharedPlates.select, "./grpdat/sys_card/csel_sysplate00"); }

void Plate_ReleaseSysPlate() { FreeTexture(&g_SharedPlates.select); }

void Plate_LoadWinnerTextures() {
  LoadOnce(&g_SharedPlates.winner_panel, "./grpdat/Winner/winner_side00");
  LoadOnce(&g_SharedPlates.player_strip, "./grpdat/sys_card/sys_player00");
}

// Leaves the select panel alone, which Plate_ReleaseSysPlate frees. The side marks are deleted
// here although they were loaded elsewhere.
void Plate_ReleaseAll() {
  FreeTexture(&g_SharedPlates.winner_panel);
  FreeTexture(&g_SharedPlates.player_strip);
  for (gfx::DxTexHandle& t : g_SharedPlates.side_mark) FreeTexture(&t);
}

// The texture is handed over: Plate_ReleaseAll deletes it, so the caller must not delete it as
// well.
void Plate_SetSideMark(int32_t side, gfx::DxTexHandle texture) {
  if (side == 0 || side == 1) g_SharedPlates.side_mark[side] = texture;
}

int32_t PlayerPlate_GetNetStyle() {
  if (!Net_IsOnline()) return 0;
  if (Net_IsPlayerMatch() || Net_IsRankMatch()) return 1;
  return Net_IsCasualMatch() ? 2 : 0;
}

// ---- the battle's plates ----

BattlePlateSides g_BattlePlateSides;

namespace {

// Written by Cockpit_UpdatePlayerPlates and read through Cockpit_GetPlate.
CockpitPlate g_CockpitPlates[kCockpitPlateSlots];

}  // namespace

// Resets out first, so a false return leaves the default mode in it. During a replay plates appear
// only while the waiting room is active. Player modes 1 and 2 show both sides, and the others only
// the main side. An empty side name counts as a guest, as does player mode 3.
bool PlayerPlate_GetDisplayMode(const BattleView& view, int32_t side, PlateDisplayMode* out) {
  *out = PlateDisplayMode{};
  if (side != 0 && side != 1) return false;
  const BattlePlateSides& b = g_BattlePlateSides;
  if (b.hidden != 0 || (Replay_IsPlayingBack() && !online::Net_IsWaitingRoomActive())) return false;
  const bool versus = b.player_mode == 1 || b.player_mode == 2;
  if (!versus && side != BtlSetting(view.Record()).GetMainSide()) return false;
  out->versus = versus;
  out->guest = b.player_mode == 3 || view.Record().BtlSideNames.name[side].empty();
  return true;
}

// Sets state, flag and show anew for each slot, so nothing carries over from the last call. A
// raised plate_flag comes before the game mode, and in game mode 1 a replay comes before the
// online test.
void Cockpit_UpdatePlayerPlates(const BattleView& view) {
  const int32_t mode = BtlSetting(view.Record()).GetGameMode();
  for (int32_t slot = 0; slot < kCockpitPlateSlots; ++slot) {
    CockpitPlate& plate = g_CockpitPlates[slot];
    const bool held_up = slot < 2 && g_BattlePlateSides.plate_flag[slot] != 0;
    if (held_up) {
      plate.state = mode == 1 ? 0 : 2;
      plate.flag = 0;
    } else if (mode == 1 && Replay_IsPlayingBack()) {
      plate.state = 1;
      plate.flag = online::Net_IsWaitingRoomActive() ? 1 : 0;
    } else if (mode == 1) {
      plate.state = plate.flag = Net_IsOnline() ? 1 : 0;
    } else {
      plate.state = 1;
      plate.flag = 0;
    }
    PlateDisplayMode shown;
    // The slot test comes first because the side arrays are read only for 0 and 1; later slots are
    // never shown.
    plate.show = slot < 2 && view.Record().PlayerData[slot].exist != 0 &&
                         PlayerPlate_GetDisplayMode(view, slot, &shown) && view.Record().BtlPcInfo[slot].chara_no >= 0
                     ? 1
                     : 0;
  }
}

// A slot out of range gets a default plate, so callers need no range check of their own.
const CockpitPlate& Cockpit_GetPlate(int32_t slot) {
  static const CockpitPlate kNone;
  return slot >= 0 && slot < kCockpitPlateSlots ? g_CockpitPlates[slot] : kNone;
}

// Draws the name line for a side that is shown and not a guest. Only 0 and 1 pass
// PlayerPlate_GetDisplayMode, which makes the name lookup by side valid.
bool PlayerPlate_DrawInBattle(const BattleView& view, gfx::CDrawList* list, int32_t side, int32_t alpha,
                              int32_t priority, PlateCardDrawer& cards) {
  PlateDisplayMode mode;
  if (Cockpit_GetPlate(side).show == 0 || !PlayerPlate_GetDisplayMode(view, side, &mode) || mode.guest) return false;
  gfx::CBMFont* font = FindBMFontSlot20();
  if (font == nullptr) return false;
  const std::string& name = view.Record().BtlSideNames.name[side];
  const uint32_t a = static_cast<uint32_t>(alpha & 0xFF) << 24;
  int32_t x = 112;
  if (side == 1) {
    // Side 1 is aligned to the right: a name 200 pixels wide starts at 968 offline and at 966
    // online or in a replay.
    const int32_t anchor = Net_IsOnline() || Replay_IsPlayingBack() ? 1166 : 1168;
    x = anchor - static_cast<int32_t>(font->GetTextWidth(name.c_str()));
  }
  // Online, the local player's name is yellow.
  const bool local = Net_IsOnline() && side == online::NetLocalSide;
  font->DrawText(list, x, 91, name.c_str(), a | (local ? 0xFFE800u : 0xFFFFFFu), priority + 1);
  // Online, the player's first info line as the peers see it: the lobby's
  // record, not the profile, which may have been loaded from a file.
  online::NetMemberRecord member;
  if (Net_IsOnline() && online::NetMembers().Member(side, &member)) {
    cards.DrawInfoLine(member.info_kinds[0], member.info_values[0], member.title, side == 0 ? 364 : 916, alpha,
                       priority + 1);
  }
  return true;
}

// A negative chara asks only whether the side has a plate; otherwise the profile must also hold a
// rating of 0 or more for that character.
bool PlayerPlate_HasCard(const BattleView& view, int32_t side, int32_t chara) {
  PlateDisplayMode mode;
  if (!PlayerPlate_GetDisplayMode(view, side, &mode)) return false;
  return chara < 0 || save::GetProfileSlot(side).profile.GetRating(chara) >= 0;
}

// A profile whose fresh is 0 gives 1 whatever the plate data; has_plate_data matters only for the
// others.
int32_t PlayerPlate_ProfileState(int32_t side, bool has_plate_data) {
  if (side != 0 && side != 1) return 0;
  if (save::GetProfileSlot(side).profile.fresh == 0) return 1;
  return has_plate_data ? 2 : 0;
}

// Stays at 0 through frame 120, then rises by 8 a frame: 121 gives 8, 151 gives 248, and from 152
// on it is held at 255.
int32_t PlayerPlate_CardAlpha(int32_t frame) { return frame <= 119 ? 0 : std::min(8 * frame - 960, 255); }

// Unlike the name line, the comment needs a versus mode and an active profile with a comment that
// is not empty.
bool PlayerPlate_DrawComment(const BattleView& view, gfx::CDrawList* list, int32_t side, int32_t alpha,
                             int32_t priority) {
  PlateDisplayMode mode;
  if (Cockpit_GetPlate(side).show == 0 || !PlayerPlate_GetDisplayMode(view, side, &mode) || mode.guest || !mode.versus)
    return false;
  const CPlayerResult& p = save::GetProfileSlot(side).profile;
  const std::string comment = p.Comment();
  if (p.active == 0 || comment.empty()) return false;
  gfx::CBMFont* font = FindBMFontSlot20();
  if (font == nullptr) return false;
  const uint32_t a = static_cast<uint32_t>(alpha & 0xFF) << 24;
  font->DrawTextCentered(list, side == 0 ? 410 : 870, 13, comment.c_str(), a | 0x00C8FFu, priority + 1);
  return true;
}

// ---- a side profile's plate ----

void PlayerPlate_LoadProfileParts(PlateTextures* record, const CBtlPcInfo& owner, int32_t side) {
  if (side != 0 && side != 1) return;
  // The pointer is stored and not the data, so owner must live as long as the record is drawn with
  // it. It is renewed at each call, while the part ids are read only when the record is not
  // loaded; a changed part therefore shows only after the record was freed.
  record->owner = &owner;
  if (record->loaded == 0) {
    const CPlayerResult& p = save::GetProfileSlot(side).profile;
    for (int32_t k = 0; k < kPlatePartCount; ++k) record->part_ids[k] = p.GetPartIdByKind(k);
  }
  Plate_LoadAll(record, side);
}

// A side other than 0 and 1 gives a guest view. The record and points are filled in only for a
// valid character, and grade and points_delta are left at their defaults.
PlatePlayerView PlayerPlate_ProfileView(int32_t side, int32_t chara) {
  PlatePlayerView view;
  if (side != 0 && side != 1) {
    view.guest = true;
    return view;
  }
  CPlayerResult& p = save::GetProfileSlot(side).profile;
  view.guest = p.guest != 0;
  view.name = PlayerRecord_GetDisplayName(&p);
  view.guild = PlayerRecord_GetNameIfKind2(p).name;
  if (chara >= 0 && chara < CPlayerResult::kCharas) {
    view.matches = p.Battles(chara, CPlayerResult::kTotalRow);
    view.wins = p.Wins(chara, CPlayerResult::kTotalRow);
    view.points = p.GetRating(chara);
  }
  view.online_kind = Net_IsPlayerMatch() ? 2 : 0;
  return view;
}

// ---- the result card's sides ----

int32_t PlayerPlate_SideState(int32_t side) {
  // Gives -1 when the plate's flag is clear outside the waiting room, 1 when its state is 1, and 0
  // otherwise, including for a side out of range.
  if (side != 0 && side != 1) return 0;
  const CockpitPlate& plate = Cockpit_GetPlate(side);
  if (plate.flag == 0 && !online::Net_IsWaitingRoomActive()) return -1;
  return plate.state == 1 ? 1 : 0;
}

bool PlayerPlate_SideShown(int32_t side) { return PlayerPlate_SideState(side) == 1; }

// Looks at the state alone, so it can be true where PlayerPlate_SideShown is false because of the
// flag.
bool PlayerPlate_SideFlag(int32_t side) { return (side == 0 || side == 1) && Cockpit_GetPlate(side).state == 1; }

// ---- the result card ----


int32_t PlayerPlate_CardMode() {
  // 0 means no cards. In network state 1 the entry kind decides, with 2 giving mode 1 and 1 giving
  // mode 2; network state 2 gives mode 1 directly.
  if (!Net_IsOnline()) return 0;
  online::NetMemberSource& lobby = online::NetMembers();
  switch (lobby.NetworkState()) {
    case 1: {
      const int32_t entry = lobby.NetworkEntryKind();
      return entry == 2 ? 1 : entry == 1 ? 2 : 0;
    }
    case 2: return 1;
    default: return 0;
  }
}

bool PlayerPlate_DrawCardIfShown(PlateCardDrawer& cards, const BattleView& battle, int32_t side, int32_t frame) {
  if (side != 0 && side != 1) return false;
  const int32_t mode = PlayerPlate_CardMode();
  if (mode == 0 || !PlayerPlate_SideShown(side)) return false;
  PlateTextures& plate = BattlePlate(side);
  // Can be called every frame, since the loaded flag keeps the textures from being read again. It
  // must come before PlayerPlate_CanDraw, which needs the textures.
  PlayerPlate_LoadProfileParts(&plate, battle.Carried().BtlPcInfo[side], side);
  if (!PlayerPlate_CanDraw(plate, save::GetProfileSlot(side).profile.guest != 0)) return false;
  cards.DrawContents(side, mode == 2, side == 0 ? 44 : 724, plate.textures, PlayerPlate_CardAlpha(frame));
  return true;
}

void PlayerPlate_DrawResultCards(PlateCardDrawer& cards, const BattleView& battle) {
  const BtlResultRecord& r = battle.Result();
  // Cards wait for a result and a finish under way; the frames spent in the finish then drive
  // their fade-in.
  if (r.result_flag == 0 || r.finish_state == 0) return;
  for (int32_t side = 0; side < 2; ++side) PlayerPlate_DrawCardIfShown(cards, battle, side, r.frames_in_finish);
}

// ---- text formats ----

std::string FormatDigitGrouping(const std::string& text) {
  // Each run of digits is grouped by itself and other characters are copied: 1234(+5678) becomes
  // 1,234(+5,678).
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
      out += text[i++];
      continue;
    }
    size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
    const size_t n = end - i;
    for (size_t k = 0; k < n; ++k) {
      // A comma goes before a digit when the digits left, itself included, are a multiple of
      // three. In 1234567 that is at k = 1 and k = 4, giving 1,234,567.
      if (k > 0 && (n - k) % 3 == 0) out += ',';
      out += text[i + k];
    }
    i = end;
  }
  return out;
}

// Zero is shown as dashes, and one takes a word of its own.
std::string Fmt_Count(uint32_t n) {
  if (n == 0) return "-----";
  return Printf("%u %s", n, Word(n == 1 ? 152 : 153));
}

// Rounds down, so 3 wins in 7 give 428, which is 42.8 per cent. The 64-bit product keeps a large
// win count from overflowing.
int32_t Fmt_RatioPerMille(int32_t count, int32_t wins) {
  if (count <= 0 || wins == 0) return 0;
  if (count == wins) return 1000;
  return static_cast<int32_t>(static_cast<int64_t>(wins) * 1000 / count);
}

// A negative count means no record and gives an empty text. So does a language kind outside 0 to
// 8, unless wins is 0x7FFF or more, in which case only the count is written.
std::string Fmt_Ratio(int32_t count, int32_t wins, int32_t language_kind) {
  if (count < 0) return {};
  const uint32_t c = static_cast<uint32_t>(count);
  std::string out;
  if (wins >= 0x7FFF) {
    out = Printf("%u %s", c, Word(115));
  } else if (language_kind >= 0 && language_kind <= 8) {
    // Kind 0 formats in one piece and kinds 1 to 8 join the same parts: the
    // texts come out alike.
    const int32_t ratio = Fmt_RatioPerMille(count, wins);
    out = Printf("%u %s %u %s", c, Word(115), static_cast<uint32_t>(wins), Word(116));
    out += Word(118);
    out += Word(117);
    // The per-mille value is split into whole and tenth: 428 prints as 42.8.
    out += Printf(" %u.%u", static_cast<uint32_t>(ratio / 10), static_cast<uint32_t>(ratio % 10));
    out += Word(119);
  }
  // Only very long system words pass the 255 characters the text holds.
  if (out.size() > 255) out.resize(255);
  return out;
}

std::string Fmt_CountWord(uint32_t n) { return Printf("%u %s", n, Word(115)); }

// A change takes precedence over a rank, and a rank outside 1 to 20 is left out. Negative points
// give an empty text.
std::string Fmt_ScoreRank(int32_t points, int32_t delta, int32_t rank) {
  if (points < 0) return {};
  std::string text;
  if (delta != 0) {
    text = Printf("%s %8d(%+d)", Word(199), points, delta);
  } else if (rank >= 1 && rank <= 20) {
    text = Printf("%s %8d  RANK %d", Word(199), points, rank);
  } else {
    text = Printf("%s %8d", Word(199), points);
  }
  // Commas go in after the padding to eight places, so they widen the field: 12345 keeps its three
  // leading spaces and becomes 12,345.
  text = FormatDigitGrouping(text);
  if (text.size() > 255) text.resize(255);
  return text;
}

// Keeps the alpha of the given colour and replaces the rest by the level's band; a level outside 1
// to 20 returns the colour unchanged.
uint32_t PlateLevel_GetColour(int32_t level, uint32_t colour) {
  uint32_t rgb;
  if (level == 1) {
    rgb = 0xC896FF;
  } else if (level >= 2 && level <= 5) {
    rgb = 0x5096FF;
  } else if (level >= 6 && level <= 10) {
    rgb = 0xFF5050;
  } else if (level >= 11 && level <= 15) {
    rgb = 0xE18C00;
  } else if (level >= 16 && level <= 20) {
    rgb = 0xE1E100;
  } else {
    return colour;
  }
  return (colour & 0xFF000000u) | rgb;
}

// ---- single-play rank thresholds ----

bool SinglePlayRankText_Load() {
  // If the file cannot be read, the thresholds already held stay as they are. A missing cell
  // counts as 0.
  std::string text;
  if (!ReadGameFileText("System/str_jp/SinglePlayRankText.csv", &text)) return false;
  CCsvTable table;
  table.Parse(text.data(), static_cast<uint32_t>(text.size()));
  for (int32_t row = 0; row < kSinglePlayRankValues; ++row) {
    const char* cell = table.GetCell(1, static_cast<uint32_t>(row));
    g_RankValues[row] = cell != nullptr ? std::atoi(cell) : 0;
  }
  return true;
}

// Copies the values, so the caller's array, which must hold kSinglePlayRankValues entries, is not
// needed afterwards.
void SinglePlayRankText_Set(const int32_t values[kSinglePlayRankValues]) {
  for (int32_t k = 0; k < kSinglePlayRankValues; ++k) g_RankValues[k] = values[k];
}

int32_t SinglePlayRank_GetThreshold(int32_t index) {
  return index >= 0 && index < kSinglePlayRankValues ? g_RankValues[index] : 0;
}

int32_t SinglePlayRank_GetScoreGrade(int32_t v) { return HigherIsBetter(v, 2); }

int32_t SinglePlayRank_GetGradeForced(int32_t v, bool forced) { return forced ? 5 : HigherIsBetter(v, 0); }

// Shorter is better here, so this group must run from lowest to highest. With 60, 90, 120, 150,
// 180 a time of 100 gives 3. A time of 0 gets no grade, as it would otherwise meet the first
// threshold and give 5.
int32_t SinglePlayRank_GetTimeGrade(int32_t v) {
  if (v == 0) return 0;
  for (int32_t k = 0; k < 5; ++k) {
    if (v <= g_RankValues[5 + k]) return 5 - k;
  }
  return 0;
}

}  // namespace battle_view
