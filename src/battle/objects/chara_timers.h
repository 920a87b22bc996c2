// Public header of src/battle/objects (namespace battle).
// Timed overrides, hit stop and facing of battle objects.
//
// Scripts change an object's behaviour for a while through its thirty timed
// overrides (`moveable` to `atk_catch`): a value, a time and a kind byte
// naming the battle events that end it early. The character update counts
// them down once per step, freezes an object for its hit stop (with the lead
// counter `hit_shake` that keeps it animating, or holds it longer, before the
// freeze counts), counts the byte timers down and keeps track of which way
// the nearest opponent stands. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace battle {

struct BtlObjectsState;

struct CHARA_DATA;
struct CHARA_TIMED_FLAG;
struct CHARA_ATK_CATCH;

// Kind bits of a timed override: the events that end it early.
inline constexpr uint8_t kTimedEndMoveChange = 0x01;
inline constexpr uint8_t kTimedEndNewFrame = 0x02;
inline constexpr uint8_t kTimedEndPatternChange = 0x04;
inline constexpr uint8_t kTimedEndLanding = 0x20;
inline constexpr uint8_t kTimedEndHit = 0x40;
inline constexpr uint8_t kTimedEndAny = 0x67;
// An override with an ending event and a time of this or more lasts until
// the event comes.
inline constexpr int32_t kTimedUntilEvent = 9999;
// A running override of this kind is not replaced by a new setting.
inline constexpr uint8_t kTimedKeepWhileRunning = 0x80;

// Hit-stop states of an object.
inline constexpr uint8_t kHitStopFrozen = 0;
inline constexpr uint8_t kHitStopNormal = 1;
inline constexpr uint8_t kHitStopShaking = 255;  // animates but does not move

// Starts a timed override as the scripts' setters do: a record of kind 0x80
// whose time still runs is left alone; a time of -1 with an ending event
// lasts until the event (stored as 9999), without one it is stored as -1
// and never runs.
void Chara_SetTimedFlag(CHARA_TIMED_FLAG* flag, int32_t value, int32_t value2, uint8_t kind, int32_t time);
// Once per step: each running override counts down (unless it waits for an
// event) and is cleared when its time runs out.
void Chara_StepTimedFlags(CHARA_DATA* object);
// Ends every override whose kind shares a bit with `kinds` (the move change
// 0x01, a new frame 0x02, a pattern change 0x04, landing 0x20, a hit 0x40).
void Chara_ClearTimersByMask(CHARA_DATA* object, uint32_t kinds);
// The hit-stop countdown alone; answers the new `hit_stop_state`.
uint8_t Chara_StepHitStopState(CHARA_DATA* object);
// Once per step: hit stop, the command delays, the invulnerability bytes
// (255 = endless; not while the object is held by stop time) and the
// proximity-guard time.
void Chara_StepHitStop(BtlObjectsState& objects, CHARA_DATA* object);
// Finds the nearest opponent and records which side it stands on
// (`last_stick`) and the facing wanted (`muki_req`); the facing itself turns
// only when a move asks. 1 when a turn is pending.
int32_t Chara_UpdateFacing(BtlObjectsState& objects, CHARA_DATA* object);
// A run of facing updates over the update list (the character update's
// walks): while one lasts, the fighters' entries are found once, and then
// only in entries added since, instead of the whole list once per object (a
// full effect pool turns 2,000 objects a frame). The list must not be
// compacted, cleared or loaded while it lasts; entries may be added.
struct FighterEntries;

class FacingSearchRun {
 public:
  explicit FacingSearchRun(BtlObjectsState& objects);
  ~FacingSearchRun();
  FacingSearchRun(const FacingSearchRun&) = delete;
  FacingSearchRun& operator=(const FacingSearchRun&) = delete;

 private:
  FighterEntries& run_;
};
// Inside a facing run, the stretch of a walk that moves, ends, adds or
// changes no fighter and no list entry (the character update's hit-stop
// and facing walk: each object there writes only its own timers and
// facing): the fighters each side may face are found at the first ask, and
// then every object of the pool only measures its distance to them.
class FacingOpponentsFixed {
 public:
  explicit FacingOpponentsFixed(BtlObjectsState& objects);
  ~FacingOpponentsFixed();
  FacingOpponentsFixed(const FacingOpponentsFixed&) = delete;
  FacingOpponentsFixed& operator=(const FacingOpponentsFixed&) = delete;

 private:
  FighterEntries& run_;
};
// Faces the object `dir` (0 right, 1 left; negative: the other way) at once.
// Always 1.
int32_t Chara_SetFacingNow(BtlObjectsState& objects, CHARA_DATA* object, int32_t dir);

// The update-list entries that may hold a fighter (not empty, not an
// effect object: a slot of the effect pool shows that without reading the
// object), in list order, while a facing run lasts; `scanned` is how much
// of the list they cover.
struct FighterEntries {
  bool active = false;
  int32_t scanned = 0;
  std::vector<int32_t> at;
  // While a FacingOpponentsFixed lasts: whether `opponents` are found, for
  // a list of `opponents_count` entries, and the fighters an object of
  // side 0 and of side 1 may face, in list order. Derived from the list and
  // the fighters within the stretch only, never kept past it.
  bool fixed = false;
  bool opponents_found = false;
  int32_t opponents_count = 0;
  std::vector<const CHARA_DATA*> opponents[2];
};

// The attack-catch window's count-down, once a step: a window that waits for
// an event (time 9999 with an ending event) does not count. When the time
// runs out the box, the reserved word and the kind byte go with it; what a
// catch does and may take (success and catch flags) stay. Answers the frames
// left.
int32_t AtkCatch_Tick(CHARA_ATK_CATCH* slot);
// What the tick does when the time runs out, for the events that end a
// window early.
void AtkCatch_CloseWindow(CHARA_ATK_CATCH* slot);

// The fighter's place in the position order (row 0; 0 for any other row or
// a player number outside 0 to 11): throws and facing swap the order.
int32_t Btl_GetPositionBuffer(BtlObjectsState& objects, int32_t row, int32_t player_no);

}  // namespace battle
