// Player plates: a human player's card around battles (the select screens,
// the winner screen, the online rating banner). A plate is four customised
// part textures (frame, panel, character, base) chosen in the player-card
// menus, and the texts of the player's profile: name, match count and win
// ratio, points and rank. This header holds the plate texture record and
// its loaders, the text formats of counts, ratios, scores and ranks, the
// level colours, and the single-play rank thresholds.
//
// The texts use numbered system words (core/system_text.h): 115 "matches",
// 116 "wins", 117 to 119 the ratio's words, 152 and 153 the count's, 199
// the points label; a missing word reads as empty.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/dx_texture.h"

namespace gfx {
class CDrawList;
}
struct CBtlPcInfo;

// ---- the plate texture record ----

enum PlatePart : int32_t { kPlateFrame = 0, kPlatePanel = 1, kPlateChara = 2, kPlateBase = 3, kPlatePartCount = 4 };

struct PlateTextures {
  const CBtlPcInfo* owner = nullptr;  // whose character the plate shows; null in the run-wide records
  int32_t part_ids[kPlatePartCount] = {};
  gfx::DxTexHandle textures[kPlatePartCount] = {};
  int32_t word = 0;
  int32_t forced_visible = 0;  // shown even for a guest profile
  int32_t player = 0;          // which profile (0 or 1)
  int32_t loaded = 0;
};

// The part file's name without its picture extension:
// "./grpdat/Customize/plate/fr_%04d" (frame), "pa_" (panel), "ch_"
// (character), "ba_" (base). Empty for a negative id.
std::string Plate_PartPath(PlatePart part, int32_t id);
// The part texture of an id; with `fallback`, a part whose file does not
// load is the kind's part 0000. A negative id loads nothing.
gfx::DxTexHandle Plate_LoadPart(PlatePart part, int32_t id, bool fallback);
// The same through a given texture loader (the picture loader above is
// LoadTextureFromFile).
gfx::DxTexHandle Plate_LoadPartWith(PlatePart part, int32_t id, bool fallback, gfx::DxTexHandle (*load)(const char* base_name));
inline gfx::DxTexHandle Plate_LoadFrame(int32_t id, bool fallback) { return Plate_LoadPart(kPlateFrame, id, fallback); }
inline gfx::DxTexHandle Plate_LoadPanel(int32_t id, bool fallback) { return Plate_LoadPart(kPlatePanel, id, fallback); }
inline gfx::DxTexHandle Plate_LoadChara(int32_t id, bool fallback) { return Plate_LoadPart(kPlateChara, id, fallback); }
inline gfx::DxTexHandle Plate_LoadBase(int32_t id, bool fallback) { return Plate_LoadPart(kPlateBase, id, fallback); }
// Unless loaded: the four parts with fallback, the player stored, loaded.
void Plate_LoadAll(PlateTextures* record, int32_t player);
// Every word 0.
void PlateTextures_Clear(PlateTextures* record);
// Each texture freed and cleared with its id; the word, the forced-visible
// flag and the loaded flag 0 (the owner and the player stay).
void PlateTextures_Free(PlateTextures* record);
// The plate may be drawn: all four parts loaded, and forced visible or the
// profile not a guest.
bool PlayerPlate_CanDraw(const PlateTextures& record, bool guest_profile);

// ---- drawing ----

// What a plate shows of its player's profile; the profile store fills it
// (until it keeps points, grades and guilds they stay at "none").
struct PlatePlayerView {
  bool guest = false;
  std::string name;           // the display name
  int32_t matches = -1;       // against every opponent (slot 39); -1 shows no ratio line
  int32_t wins = 0;
  int32_t points = -1;        // of the plate's character; negative shows no score line
  int32_t grade = -1;         // 0 or more gives rank grade + 1
  std::string guild;
  int32_t online_kind = 0;    // 2: a player match, which shows no ratio or score
  int32_t language_kind = 1;  // the first font's language kind
};
// The plate's four parts in the order frame, panel, character, base, each
// 512 x 192 at (x, y) from (0, 0, 512, 192) in white with `alpha`; a part
// without texture is left out. List null: the default draw list.
void PlayerPlate_DrawParts(gfx::CDrawList* list, const PlateTextures& record, int32_t x, int32_t y, int32_t alpha,
                           int32_t priority);
// The name centred on x + 160 at y + 50 with the battle's text font.
void PlayerPlate_DrawName(gfx::CDrawList* list, const std::string& name, int32_t x, int32_t y, uint32_t colour,
                          int32_t priority);
// The rating number of the banner: `points` with thousands separators,
// right-aligned on x + 184 at y + 108 with the battle's text font.
void PlayerPlate_DrawRating(gfx::CDrawList* list, int32_t points, int32_t x, int32_t y, uint32_t colour,
                            int32_t priority);
// The whole plate: nothing without an owner, while the owner has no
// character or while the plate may not be drawn (PlayerPlate_CanDraw);
// else the name, the ratio and score lines (not for a guest, and the ratio
// and score not in a player match), the guild line, then the four parts.
// The lines draw at priority + 1 over the parts. True when drawn.
bool PlayerPlate_Draw(gfx::CDrawList* list, const PlateTextures& record, const PlatePlayerView& player, int32_t x,
                      int32_t y, int32_t alpha, int32_t priority);

// ---- text formats ----

// "-----" for 0; else the count, a blank and word 152 (one) or 153 (more).
std::string Fmt_Count(uint32_t n);
// The win ratio in per mille: 0 without matches or wins, 1000 when every
// match was won. A negative count writes nothing; wins of 0x7FFF or more
// give the count alone ("%u %s" with word 115). `language_kind` is the
// first font's language kind: kinds 1 to 8 and 0 join the words (kind 0 in
// one format), other kinds write nothing. At most 255 characters.
int32_t Fmt_RatioPerMille(int32_t count, int32_t wins);
std::string Fmt_Ratio(int32_t count, int32_t wins, int32_t language_kind);
// "%u %s": n and word 115.
std::string Fmt_CountWord(uint32_t n);
// With w = word 199: empty for negative points; "w points(+delta)" with a
// delta, "w points  RANK r" for ranks 1 to 20, else "w points"; points
// right-aligned in eight places, with thousands separators.
std::string Fmt_ScoreRank(int32_t points, int32_t delta, int32_t rank);
// The level's colour with `colour`'s alpha: 1 violet, 2-5 blue, 6-10 red,
// 11-15 orange, 16-20 yellow; other levels keep `colour`.
uint32_t PlateLevel_GetColour(int32_t level, uint32_t colour);

// ---- single-play rank thresholds ----

inline constexpr int32_t kSinglePlayRankValues = 20;
// "System/str_jp/SinglePlayRankText.csv": the second cell of each of the
// first twenty rows (a missing row or cell reads 0); true when the file was
// read. Without the file every threshold is 0.
bool SinglePlayRankText_Load();
void SinglePlayRankText_Set(const int32_t values[kSinglePlayRankValues]);
int32_t SinglePlayRank_GetThreshold(int32_t index);
// 5 (best) .. 0 by the score thresholds (values 10 to 14, higher is better).
int32_t SinglePlayRank_GetScoreGrade(int32_t v);
// By values 0 to 4 (higher is better); `forced` gives 5.
int32_t SinglePlayRank_GetGradeForced(int32_t v, bool forced);
// By values 5 to 9 (lower is better: times); 0 for a time of 0.
int32_t SinglePlayRank_GetTimeGrade(int32_t v);
