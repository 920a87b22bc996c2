// Public header of src/hud (namespace scene).
// The battle cockpit: the head-up display of a battle. One cockpit exists
// per battle (Cockpit_Create .. Cockpit_Destroy); it owns the HUD pictures,
// the fade and slide of the whole display and its ten elements (life and
// EXM gauges, portraits and player lines per side, the round and timer
// panel and the round-win panel).
//
// Who calls what: the battle view takes the battle's numbers into the
// elements and runs Update once per stepped battle frame
// (Cockpit_FeedFromBattle), and queues Draw in every drawing frame. The
// elements only smooth, animate and draw; nothing here changes the battle.
//
// The cockpit, the life gauges and the portraits draw with the values of the
// previous draw (their snapshot pairs), so the HUD of a frame shows what the
// battle wrote during the frame before; the snapshots are not part of the
// saved state.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/battle_state_image.h"
#include "battle/records/battle_state_stream.h"
#include "battle/view.h"
#include "gfx/dx_texture.h"

namespace scene { class CPaniData; }
namespace scene { class CPaniData_AnimeManager; }

namespace hud {

class CBattleCockpit;
class CBCockpit_HP;
class CBCockpit_Reactor;
class CBCockpit_CharaGrp;
class CBCockpit_PlayerInfo;
class CBCockpit_Info;
class CBCockpit_WinCount;

inline constexpr int32_t kCockpitPriority = 320;     // the elements' base
inline constexpr int32_t kCockpitTopPriority = 706;  // while on top
inline constexpr int32_t kExmPriority = 706;         // the EXM gauges' base
inline constexpr int32_t kCockpitTextures = 5;
inline constexpr int32_t kFadeFull = 10000;
// Where the display starts when it slides in from above.
inline constexpr float kSlideDistance = 180.0f;

// One picture cell the cockpit queued: what a test reads back of a draw.
// texture is the cockpit slot 0..4, or 10 + side for a side's portrait.
struct CockpitCell {
  int32_t texture;
  int32_t x, y, w, h;      // on screen
  int32_t sx, sy, sw, sh;  // in the picture (a negative width mirrors)
  uint32_t colour;
  uint32_t add;  // additive colour
  int32_t priority;
  uint8_t blend;
  uint8_t filter;
};

// The base of every element: its cockpit and side, and the cell drawing
// every element uses.
class IBCockpit_Interface {
 public:
  IBCockpit_Interface(CBattleCockpit* cockpit, int32_t side) : cockpit_(cockpit), side_(side) {}
  virtual ~IBCockpit_Interface() = default;
  IBCockpit_Interface(const IBCockpit_Interface&) = delete;
  IBCockpit_Interface& operator=(const IBCockpit_Interface&) = delete;

  virtual void Update() {}
  virtual void Draw() {}
  // An extra layer drawn once for both sides.
  virtual void DrawSub() {}
  // A cell of cockpit texture `slot`, unscaled and white, at the cockpit's
  // draw priority plus `priority_offset`.
  virtual void DrawCell(int32_t slot, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h,
                        int32_t priority_offset);
  // The same with the cockpit's fade as alpha and an additive colour.
  virtual void DrawCellFaded(int32_t slot, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h,
                             uint32_t add, int32_t priority_offset);
  int32_t GetSide() const { return side_; }
  CBattleCockpit* GetCockpit() const { return cockpit_; }

 protected:
  // The priority DrawCell starts from.
  virtual int32_t BasePriority() const;

  CBattleCockpit* cockpit_;
  int32_t side_;
};

class CBattleCockpit {
 public:
  CBattleCockpit();
  virtual ~CBattleCockpit();
  CBattleCockpit(const CBattleCockpit&) = delete;
  CBattleCockpit& operator=(const CBattleCockpit&) = delete;

  // The pictures; a picture that does not load leaves its slot empty and its
  // cells are queued untextured. Resources count as loaded either way. The
  // animations exist from construction on, pictures or not, so that the
  // saved play state has one shape whether or not a battle draws.
  void LoadResources();
  void ReleaseResources();
  void Release();

  // Once per stepped battle frame, after the elements took their inputs.
  void Update();
  // Queues the HUD into the default draw list.
  void Draw(const battle::BattleView& view);

  // a (clamped to 255) scaled by the fade: 0..255.
  int32_t GetFadeAlpha(int32_t a) const;
  // Pixels the display stands above its place while it slides in.
  int32_t GetSlideOffset() const;
  void BeginFadeIn(int32_t immediate);
  void BeginHide(int32_t snap);
  void ResetForBattle();
  void SetTopPriority(int32_t on);

  // The main set: per side the win-mark flashes "winmk_%d_0" / "_1", the
  // unleash flash "unleash_%d", its running glows "unleash_g%d" and
  // "unleashc_g%d", the charge flash "charge_%d", and the mission readout
  // "mi_damagedisp0". The training set: the training readouts
  // "tm_damagedisp0/1" and "tm_attackstatusdisp0/1".
  scene::CPaniData_AnimeManager& MainSet() const { return *main_set_; }
  scene::CPaniData_AnimeManager& TrainingSet() const { return *training_set_; }
  // The cockpit's effect pictures ("gauge_ef01"), empty until loaded.
  scene::CPaniData& PartData() const { return *part_data_; }
  // Restarts an animation of the main set visible at (x, y); a name the set
  // lacks is skipped.
  void RestartAnime(const char* name, int32_t x, int32_t y);
  // Shows or hides the training and mission readouts' backgrounds (the
  // training mode calls it every frame and prints its numbers over them);
  // the attack-status flags follow the last two.
  void SetDamageDisplay(uint8_t show0, uint8_t show1, uint8_t show_mission, uint8_t attack0, uint8_t attack1);

  // The cockpit's block of the battle state image: the cockpit's own words,
  // then its elements'. Save writes nothing past the writer's room; a load
  // that fails (the reader's flag) leaves the cockpit as it was.
  void SaveState(battle::BtlStateWriter& w) const;
  void LoadState(battle::BtlStateReader& r);

  // Queues one cell (and records it while a cell log is set).
  void QueueCell(const CockpitCell& cell);
  // Tests read what a draw queued through this; null stops recording.
  void SetCellLog(std::vector<CockpitCell>* log) { cell_log_ = log; }
  gfx::DxTexHandle Texture(int32_t slot) const;
  // The portrait picture of a side (null while none is loaded).
  gfx::DxTexHandle PortraitTexture(int32_t side) const;

  CBCockpit_HP* Hp(int32_t side) const { return hp_[side & 1].get(); }
  CBCockpit_Reactor* Reactor(int32_t side) const { return reactor_[side & 1].get(); }
  CBCockpit_CharaGrp* CharaGrp(int32_t side) const { return chara_[side & 1].get(); }
  CBCockpit_PlayerInfo* PlayerInfo(int32_t side) const { return player_info_[side & 1].get(); }
  CBCockpit_Info* Info() const { return info_.get(); }
  CBCockpit_WinCount* WinCount() const { return win_count_.get(); }

  // 0 shown; 1 hidden; 2 hidden, the texts attached to characters still draw.
  int32_t view_mode = 0;
  int32_t fade_state = 0;  // 0 idle, 1 fading in, 2 fading out
  float slide = 0.0f;      // 0 in place .. 1 slid off the top
  int32_t fade_value = kFadeFull;
  // Starts 5 frames after the first and rises faster; read by outside
  // drawers and the round intro.
  int32_t fade_value2 = kFadeFull;
  int32_t fade_frames = 0;
  uint8_t fade_done[2] = {0, 0};
  // While nonzero the EXM gauges' charge flash is not started.
  int32_t start_countdown = 0;
  int32_t resources_loaded = 0;
  int32_t attack_status[2] = {0, 0};
  // 0 normal; 1 in game mode 4; 2 in game mode 5 and while a tutorial or the
  // training menu takes the screen: nothing draws and a fade-in completes
  // at once.
  int32_t display_mode = 0;
  int32_t on_top = 0;
  int32_t prev_on_top = -1;
  int32_t draw_priority = kCockpitPriority;
  int32_t exm_priority = kExmPriority;

 private:
  void FadeStep();
  void BuildAnimations();
  void LoadTrainingReadouts();
  // The snapshot image of the fade fields (24 bytes).
  void SaveSnapshot(uint8_t* out) const;
  void LoadSnapshot(const uint8_t* in);
  bool ElementsShown(const battle::BattleView& view) const;

  gfx::DxTexHandle textures_[kCockpitTextures] = {};
  std::unique_ptr<scene::CPaniData> part_data_;
  std::unique_ptr<scene::CPaniData_AnimeManager> main_set_;
  std::unique_ptr<scene::CPaniData_AnimeManager> training_set_;
  std::unique_ptr<CBCockpit_HP> hp_[2];
  std::unique_ptr<CBCockpit_Reactor> reactor_[2];
  std::unique_ptr<CBCockpit_CharaGrp> chara_[2];
  std::unique_ptr<CBCockpit_PlayerInfo> player_info_[2];
  std::unique_ptr<CBCockpit_Info> info_;
  std::unique_ptr<CBCockpit_WinCount> win_count_;
  battle::CBtlStateBufferPair snapshots_;
  std::vector<CockpitCell>* cell_log_ = nullptr;
};

// The battle's cockpit (null outside a battle). display_mode: 2 in game
// mode 5, 1 in game mode 4, 0 otherwise.
CBattleCockpit* Cockpit_Create(int32_t display_mode);
// The side gauges (each side's life and EXM gauge) take this frame's values
// into what they draw; the feed runs it before the cockpit's own update.
void CockpitGauges_UpdateTransforms(CBattleCockpit& cockpit);
// The display mode the loaders create the cockpit with for a game mode: the
// skill lessons (game mode 5) draw no cockpit at all.
int32_t Cockpit_DisplayModeFor(int32_t game_mode);
void Cockpit_Destroy();
CBattleCockpit* Cockpit_Get();
// False in training (game mode 0 with sub-mode 1, or game mode 3) while
// the training option that shows the gauges is off: the cockpit's elements
// and the GRV gauge are then not drawn.
bool Cockpit_GaugesShownInMode(const battle::BattleView& view);
// Setters by side; each does nothing without a cockpit.
void Cockpit_ShakeChara(int32_t side);
void Cockpit_SetCharaShake(int32_t side, int32_t frames);
void Cockpit_SetHpFlag(int32_t side);
// The view the battle holds for the scripts (battle/cockpit_feed.h): 0
// shown, 1 hidden, 2 all but the talk balloons. Nothing without a cockpit.
void Cockpit_ShowView(int32_t view);
// Whether the cockpit shows: it exists with its pictures loaded and the
// scripts have not hidden it (view 1); the balloons-only view (2) counts as
// shown unless `hide` asks for the cockpit itself.
bool BtlProc_IsCockpitShown(bool hide);
// The scripts' layer request: over the fighters' supers while on.
void Cockpit_SetPrioU(int32_t on);
// A battle (or its next round) begins: the display starts slid away and
// comes in, at once in training, game mode 3 and after the first round,
// else by its slow fade: the mode and the rounds are those of the battle
// the display is over. Nothing without a cockpit.
void Cockpit_StartBattle(const battle::BattleView& view);
// The round's finish: the display slides away.
void Cockpit_HideForFinish();
// A side's portrait changes to another character (a pair's partner comes
// in): the old picture goes, the character's is loaded (its number kept
// only when it loads, else -1), the shake counters start over and the
// colour value is stored. Nothing without a cockpit or for a negative slot;
// a slot names side slot mod 2. Returns 1.
int32_t Cockpit_SwapCharaPicture(int32_t slot, int32_t chara, int32_t value);

// The cockpit's block of the battle state image, as the shell hands it to
// the image: a presence byte (0 while no cockpit exists), then the
// cockpit's SaveState. Each returns the bytes written or read, 0 when the
// block does not fit or does not read; check reads without changing
// anything. A saved cockpit loaded while none exists is read and dropped; a
// block without one leaves an existing cockpit as it is.
int32_t Cockpit_SaveBlock(uint8_t* out, size_t room);
int32_t Cockpit_LoadBlock(const uint8_t* in, size_t available);
int32_t Cockpit_CheckBlock(const uint8_t* in, size_t available);

// Pushes a snapshot image into a pair and tells whether the previous slot
// holds one (which the caller then loads to draw).
bool Cockpit_PushSnapshot(battle::CBtlStateBufferPair& pair, const uint8_t* image, size_t size);

// A part draws with the values of the draw before: while the scope lasts,
// its current values wait in the pair and, once a previous draw's are
// there, those are the part's; the current ones come back at the end.
template <size_t kImageSize, typename Part>
class Cockpit_PreviousValuesScope {
 public:
  Cockpit_PreviousValuesScope(Part& part, battle::CBtlStateBufferPair& pair) : part_(part), pair_(pair) {
    uint8_t image[kImageSize];
    battle::BtlStateWriter out(image, sizeof image);
    part.Save(out);
    if (Cockpit_PushSnapshot(pair, image, sizeof image) && pair.ReadPrevious(image, sizeof image)) {
      battle::BtlStateReader in(image, sizeof image);
      part.Load(in);
    }
  }
  ~Cockpit_PreviousValuesScope() {
    uint8_t image[kImageSize];
    if (pair_.ReadCurrent(image, sizeof image)) {
      battle::BtlStateReader in(image, sizeof image);
      part_.Load(in);
    }
  }
  Cockpit_PreviousValuesScope(const Cockpit_PreviousValuesScope&) = delete;
  Cockpit_PreviousValuesScope& operator=(const Cockpit_PreviousValuesScope&) = delete;

 private:
  Part& part_;
  battle::CBtlStateBufferPair& pair_;
};

}  // namespace hud
