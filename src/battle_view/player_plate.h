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

#include "battle/view.h"
#include "gfx/dx_texture.h"

namespace gfx {
class CDrawList;
}
namespace battle { struct CBtlPcInfo; }

namespace battle_view {

// ---- the plate texture record ----

enum PlatePart : int32_t { kPlateFrame = 0, kPlatePanel = 1, kPlateChara = 2, kPlateBase = 3, kPlatePartCount = 4 };

struct PlateTextures {
  const battle::CBtlPcInfo* owner = nullptr;  // whose character the plate shows; null in the run-wide records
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
  int32_t points_delta = 0;   // the last match's points change (the winner screen)
  bool over_ratio = false;    // marked over the rating ratio: the name shows red
};
// The plate's four parts in the order frame, panel, character, base, each
// 512 x 192 at (x, y) from (0, 0, 512, 192) in white with `alpha`; a part
// without texture is left out. List null: the default draw list.
void PlayerPlate_DrawParts(gfx::CDrawList* list, const PlateTextures& record, int32_t x, int32_t y, int32_t alpha,
                           int32_t priority);
// The name centred on x + 160 at y + 50 with the battle's text font.
void PlayerPlate_DrawName(gfx::CDrawList* list, const std::string& name, int32_t x, int32_t y, uint32_t colour,
                          int32_t priority);
// The rating panel of the banner beside a plate at (x, y): the points label
// (word 199) right-aligned on x + 95 and the rating number right-aligned on
// x + 184, both at y + 108; a nonzero change as "%+d" with thousands
// separators right-aligned on x + 186 at y + 89, yellow for a gain and red
// for a loss, with `colour`'s alpha.
void PlayerPlate_DrawRating(gfx::CDrawList* list, int32_t points, int32_t change, int32_t x, int32_t y,
                            uint32_t colour, int32_t priority);
// A number right-aligned so that it ends at x (the rating's style: thousands
// separators, the sign in front).
void DrawRatingNumber(gfx::CDrawList* list, int32_t value, int32_t x, int32_t y, uint32_t colour, int32_t priority);
// The plate of the rating banner after an online battle: the name at
// (x, 48) for a profile that is not a guest, the rating panel with the
// change still to come, (1000 - banner value) / 1000 of it, then the four
// parts. Nothing for a negative player, with parts missing, or for a guest
// that is not forced visible. True when drawn.
bool PlayerPlate_DrawWithRating(gfx::CDrawList* list, const PlateTextures& record, const PlatePlayerView& player,
                                int32_t points, int32_t change, int32_t x, int32_t alpha, int32_t priority,
                                int32_t banner_value);
// The part of a rating change a banner has not counted in yet:
// (1000 - banner value) / 1000 of it.
int32_t PlayerPlate_ChangeToCome(int32_t change, int32_t banner_value);

// ---- the select and winner screens ----

// The character whose ratio and score the select screens' plate of a
// player shows (-1: none).
void PlayerPlate_SetCharacter(int32_t player, int32_t character);
int32_t PlayerPlate_GetCharacter(int32_t player);
// The select screens' plate under the player's cursor centred on x: the
// name centred at y 492 (red when the player is marked over the rating
// ratio), then, with a character set, the ratio line at y 524 and the score
// line at y 554 in the rank's colour, over the shared select plate (x - 184,
// 484, 388 x 112). A player match shows the match count alone and no score.
// Drawn at priority 451 over the plate's 450. False without an owner.
bool PlayerPlate_DrawInfo(gfx::CDrawList* list, const PlateTextures& record, const PlatePlayerView& player, int32_t x);
// The winner screen's plate at x: nothing without an owner or a character;
// else the name (y 323), the ratio (y 356) and the score with the points
// change (y 388), centred on x + 248 in white at priority 800, over the
// player strip (x, 278; row 32 for variant 0, else row 0), the side mark
// (x, 314) and the winner panel (x, 310) at 799.
bool PlayerPlate_DrawWinner(gfx::CDrawList* list, const PlateTextures& record, const PlatePlayerView& player,
                            int32_t x, int32_t variant);
// The shared plate textures: the select screens' "./grpdat/sys_card/
// csel_sysplate00", the winner screen's "./grpdat/Winner/winner_side00" and
// "./grpdat/sys_card/sys_player00", and the two side marks. Loading twice
// keeps the first; Plate_ReleaseAll frees every one.
void Plate_LoadSysPlate();
void Plate_ReleaseSysPlate();
void Plate_LoadWinnerTextures();
void Plate_ReleaseAll();
// The side mark the winner screen shows for a side (null: none). The
// record keeps what it is given until Plate_ReleaseAll frees it; a caller
// that replaces a mark frees the old one itself.
void Plate_SetSideMark(int32_t side, gfx::DxTexHandle texture);
// 0 offline; online 1 in player and ranked matches, 2 in casual matches.
int32_t PlayerPlate_GetNetStyle();

// ---- the battle's plates ----

// How a battle shows its players' plates; the battle's set-up fills it for
// the mode it starts (the defaults show the player side's plate).
struct BattlePlateSides {
  int32_t hidden = 0;          // no plates in this battle
  int32_t player_mode = 0;     // 1, 2: versus, a plate each; 3: training, the player side's as a guest
  int32_t plate_flag[2] = {};  // the side's plate is held up (a challenger's arrival)
};
extern BattlePlateSides g_BattlePlateSides;
// Whether the side shows a plate, and how: as a guest (no name) and in the
// versus form. None while plates are hidden, or during a replay unless the
// waiting room is up; versus modes show both sides, others only the player
// side's. A side without a name shows as a guest (no profile behind it).
struct PlateDisplayMode {
  bool guest = false;
  bool versus = false;
};
bool PlayerPlate_GetDisplayMode(const battle::BattleView& view, int32_t side, PlateDisplayMode* out);
// The cockpit's plate record of a player slot, fed each stepped frame.
struct CockpitPlate {
  int32_t state = 0;
  int32_t flag = 0;
  int32_t show = 0;  // the slot's fighter exists, has a character and a plate to show
};
inline constexpr int32_t kCockpitPlateSlots = 12;
void Cockpit_UpdatePlayerPlates(const battle::BattleView& view);
const CockpitPlate& Cockpit_GetPlate(int32_t slot);
// The top plate of a shown side: the name at y 91, side 0's from x 112,
// side 1's right-aligned on x 1168 (1166 online or in a replay); yellow for
// the local player online, else white. Online, the first info line of the
// side's network member record (the lobby's, online/net_member.h) centred
// on x 364 (side 0) or 916 (side 1) over the cockpit, through `cards`.
// True when drawn.
class PlateCardDrawer;
bool PlayerPlate_DrawInBattle(const battle::BattleView& view, gfx::CDrawList* list, int32_t side, int32_t alpha,
                              int32_t priority, PlateCardDrawer& cards);
// Whether a side shows a card: its display mode allows a plate and, for a
// character (0 or more), the side profile rates that character (a rating
// below 0 means the player has no record with it).
bool PlayerPlate_HasCard(const battle::BattleView& view, int32_t side, int32_t chara);
// The side profile's state for the plates: 1 a saved profile; a fresh
// (guest) profile 2 when the side has plate data, else 0.
int32_t PlayerPlate_ProfileState(int32_t side, bool has_plate_data);
// The result card's alpha at frame n of the result: clear up to frame 119,
// then 8n - 960, opaque from frame 152.
int32_t PlayerPlate_CardAlpha(int32_t frame);
// A versus player's comment over the cockpit: centred on x 410 (side 0) or
// 870 (side 1) at y 13, for a shown side that is not a guest and whose
// profile is active, in the versus form. True when drawn.
bool PlayerPlate_DrawComment(const battle::BattleView& view, gfx::CDrawList* list, int32_t side, int32_t alpha,
                             int32_t priority);
// The whole plate: nothing without an owner, while the owner has no
// character or while the plate may not be drawn (PlayerPlate_CanDraw);
// else the name, the ratio and score lines (not for a guest, and the ratio
// and score not in a player match), the guild line, then the four parts.
// The lines draw at priority + 1 over the parts. True when drawn.
bool PlayerPlate_Draw(gfx::CDrawList* list, const PlateTextures& record, const PlatePlayerView& player, int32_t x,
                      int32_t y, int32_t alpha, int32_t priority);

// ---- a side profile's plate ----

// The side profile's four card part ids (frame, panel, character picture,
// plate base) into the record, then its pictures unless it has them
// (Plate_LoadAll). The owner becomes `owner`, the side's record of the
// battle the plate is shown over.
void PlayerPlate_LoadProfileParts(PlateTextures* record, const battle::CBtlPcInfo& owner, int32_t side);
// What a plate of side `side`'s profile shows with character `chara`: the
// display name, the character's match and win totals and its rating; a
// guest profile shows as a guest.
PlatePlayerView PlayerPlate_ProfileView(int32_t side, int32_t chara);

// ---- the result card's sides ----

// The cockpit shows the side's plate as a card: the plate's kind (cockpit
// state) is 1 and its flag is set (an online battle), or the waiting room of
// a room match is up. SideState gives -1 instead of false when neither the
// flag nor the waiting room holds; SideFlag tests only the kind.
bool PlayerPlate_SideShown(int32_t side);
int32_t PlayerPlate_SideState(int32_t side);
bool PlayerPlate_SideFlag(int32_t side);

// ---- the result card ----

// What of the player card the battle's plates show is the card's own
// drawing (cards/plate_card.h), handed to the battle's presenter at its
// construction. DrawContents: a side's whole card (its four parts, its
// name and, with info, its three info lines) at (x, 520). DrawInfoLine: an
// online player's first info line over the cockpit, centred on `centre_x`.
class PlateCardDrawer {
 public:
  virtual ~PlateCardDrawer() = default;
  virtual void DrawContents(int32_t side, bool with_info, int32_t x,
                            const gfx::DxTexHandle textures[kPlatePartCount], int32_t alpha) = 0;
  virtual void DrawInfoLine(int32_t kind, const int32_t values[3], const std::string& title, int32_t centre_x,
                            int32_t alpha, int32_t priority) = 0;
};
// How an online battle shows the result card, by the lobby's network state
// and entry kind (online/net_member.h): 1 without info lines (casual
// matchmaking, a room's player match), 2 with them (ranked matchmaking), 0
// none (offline, or a state or entry kind the card does not know).
int32_t PlayerPlate_CardMode();
// A side's card at the bottom of the screen at frame `frame` of the
// result: side 0's at x 44, side 1's at 724, fading in from frame 120
// (PlayerPlate_CardAlpha). Nothing unless the card has a mode, the side is
// shown (PlayerPlate_SideShown) and its battle plate (BattlePlate, loaded
// here from the side profile's part ids the first time, owned by the side's
// record in `battle`) may be drawn. True when drawn, through `cards`.
bool PlayerPlate_DrawCardIfShown(PlateCardDrawer& cards, const battle::BattleView& battle, int32_t side,
                                 int32_t frame);
// After the finish of the round that decided an online match: both sides'
// cards of the battle shown, counted from the finish (the battle's result
// presentation).
void PlayerPlate_DrawResultCards(PlateCardDrawer& cards, const battle::BattleView& battle);

// ---- text formats ----

// Thousands separators in every run of four or more digits of a text.
std::string FormatDigitGrouping(const std::string& text);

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

}  // namespace battle_view
