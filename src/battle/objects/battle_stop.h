// Public header of src/battle/objects (namespace battle).
// Which battle objects move in a frame, and where the camera looks.
//
// The stop list freezes the battle for a number of frames. An entry either
// stops everybody (a global stop, id -2) or names the one object that keeps
// moving while everybody else stops (the user of a super move acts during the
// freeze); objects carry their entry's id in `stop_id`. Hit resolution, clashes,
// cut-ins, the scripts and the CPU opponent ask it every frame; the character
// update counts it down once per step.
//
// The slow-motion list turns some frames into stopped frames: each entry adds
// its rate (in 1/10,000) to an accumulator every stepped frame, and a frame in
// which the strongest entry's accumulator wraps past 10,000 stops the whole
// battle. Rate 5,000 stops every second frame, 10,000 every frame.
//
// The camera points are the screen positions of the fighters the camera
// follows; rebuilding them also moves the camera.
//
// All three are battle state: each has a big-endian save and load for the
// battle state image, so rollback, replays and training slots restore them
// exactly. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace battle {

struct BtlObjectsState;

struct CHARA_DATA;
struct CBtlCamera;

// ---- stop list ----

inline constexpr int16_t kStopIdEveryone = -2;
inline constexpr int32_t kStopPlayerNone = 255;

struct StopTimeEntry {
  int32_t is_new = 1;     // added since the last list update: invisible to settled-only queries
  int16_t id = 0;         // stop id of the object that keeps moving; -2 = everyone stops
  int32_t player = kStopPlayerNone;  // player number of the object that keeps moving
  uint32_t frames = 0;    // frames left
  uint8_t release = 0;    // 1: ends early when its named object is caught or knocked down
};

struct StopTimeList {
  StopTimeList() { entries.reserve(32); }
  // Set to 1 whenever the list is emptied; the stop-time script calls take
  // fresh entry ids from it (StopTimeList_NewId).
  uint16_t state = 1;
  std::vector<StopTimeEntry> entries;
};

// True when the object with stop id `id` is frozen; id -2 asks whether a global
// stop holds. Entries added since the last update count only with include_new;
// a settled global stop freezes everybody, also an object another entry names.
bool Btl_IsObjectStopped(const StopTimeList* list, int32_t id, bool include_new);
// Adds the entry, or stores it over the first entry with the same id; a
// replaced entry is settled at once (a renewed stop takes effect at once).
void StopTimeList_Set(StopTimeList* list, const StopTimeEntry& entry);
// A global stop of `frames` frames {new, id -2, player 255, no release}.
void Btl_SetStopTimeAll(StopTimeList* list, uint32_t frames);
// The per-step countdown run by the character update: settles every entry,
// counts it down, ends released ones and removes those at 0 (order kept).
// An entry added with N frames therefore holds for N updates. Returns the
// number of entries left.
int32_t StopTimeList_Update(const BtlObjectsState& objects, StopTimeList* list);
// id -2: whether a settled global entry exists; any other id: whether a
// settled entry names it.
bool StopTimeList_IsMine(const StopTimeList* list, int32_t id);
// Empties the list and sets the state word to 1 (battle creation and release,
// the demo battle's start).
void StopTimeList_Clear(StopTimeList* list);
// Removes every entry with this id (16-bit comparison).
void StopTimeList_Remove(StopTimeList* list, int32_t id);
// A fresh entry id from the state word: 1, 2, ... up to 32767, then 1 again,
// so that a fresh id never reads as "everyone" (-2) or as an unset stop id (0).
int16_t StopTimeList_NewId(StopTimeList* list);

// Effect objects with these object flags move through every stop.
inline constexpr uint32_t kStopExemptObjectFlags = 0x10400000u;
// True when the object moves this frame as far as the battle's stop list is
// concerned: an exempt effect object, or an object no settled entry stops.
bool Chara_IsNotStopped(BtlObjectsState& objects, const CHARA_DATA* object);

// State image: 16-bit state word, 32-bit entry count, then per entry 15 bytes:
// new (4), id (2), player (4), frames (4), release flag (1). Return the bytes.
int32_t StopTimeList_Save(const StopTimeList* list, uint8_t* block);
int32_t StopTimeList_Load(StopTimeList* list, const uint8_t* block);
int32_t StopTimeEntry_Save(const StopTimeEntry& entry, uint8_t* block);  // 15
int32_t StopTimeEntry_Load(StopTimeEntry* entry, const uint8_t* block);  // 15
// The same on the battle's list.
int32_t StopTimeList_Save(BtlObjectsState& objects, uint8_t* block);
int32_t StopTimeList_Load(BtlObjectsState& objects, const uint8_t* block);
// Changing nothing, how many bytes a load would read from the `available`
// bytes at block; 0 when the part does not fit in them.
int32_t StopTimeList_Check(const uint8_t* block, size_t available);

// ---- slow motion ----

struct SlowMotionEntry {
  int32_t id = -1;           // the requesting fighter's side, -1 for the effect code; -1 in a free entry
  int32_t frames = 0;        // frames left
  int32_t rate = 0;          // stop rate in 1/10,000 per frame
  int32_t decay = 0;         // subtracted from the rate every frame
  int32_t accumulator = 0;   // running sum of rates modulo 10,000
  int32_t tick = 0;          // 1 when the accumulator wrapped this frame
};

struct SlowMotionList {
  int32_t tick = 0;  // 1: this stepped frame is stopped
  std::vector<SlowMotionEntry> entries;
};

// Request kinds of SlowMotionList_Apply: which entries are freed first.
inline constexpr int32_t kSlowMotionKeepAll = 0;
inline constexpr int32_t kSlowMotionClearAll = 1;
inline constexpr int32_t kSlowMotionClearSame = 2;   // entries of the request's id
inline constexpr int32_t kSlowMotionClearOthers = 3; // entries of every other id

// Tick 0, entries freed (the battle reset).
void SlowMotionList_Clear(BtlObjectsState& objects);
// Room for n entries; new entries are free.
void SlowMotionList_Resize(BtlObjectsState& objects, int32_t n);
// The per-frame step of the frame step (only while the stop level is below
// 2). Returns the new tick.
int32_t SlowMotionList_Step(BtlObjectsState& objects);
int32_t SlowMotionList_GetTick(BtlObjectsState& objects);
// Frees entries by kind, then stores the request unchanged in the first entry
// whose frames are 0 or below, or appends it. Returns the entry's index.
int32_t SlowMotionList_Apply(BtlObjectsState& objects, const SlowMotionEntry& request, int32_t kind);
// The effect code's request: `frames` frames at rate 4,000 for everyone.
void SlowMotionList_ApplyEffect(BtlObjectsState& objects, int32_t frames);

// State image: 32-bit tick, 32-bit entry count, then per entry six words
// (24 bytes). Return the bytes.
int32_t SlowMotionList_Save(BtlObjectsState& objects, uint8_t* block);
int32_t SlowMotionList_Load(BtlObjectsState& objects, const uint8_t* block);
// As StopTimeList_Check.
int32_t SlowMotionList_Check(const uint8_t* block, size_t available);

// ---- camera points and stage edges ----

// Empties the camera point list and refills it with every followed fighter's
// body (position + offset + camera shift), then moves the camera (the
// battle's Btl_UpdateCameraPoints, battle/battle_words.h, minds the hold).
void Btl_PlaceCameraOnBodies(BtlObjectsState& objects);
// The camera's field of view, vanishing point, screen halves and stage width
// from the current stage (nothing when no stage is current); run each frame
// before the camera update.
void BtlBg_ApplyStageZoom(CBtlCamera* camera);
// Resets the battle camera.
void Btl_ResetCamera(BtlObjectsState& objects);
// A side of the camera's view rectangle: 0 left (not left of the stage), 1
// right (not right of the stage), 2 top, 3 bottom (at most 0, the ground),
// any other kind the camera's extra word.
int32_t Btl_GetCameraRectPart(BtlObjectsState& objects, int32_t kind);
// How far the object stands past a stage edge: negative past the left edge,
// positive past the right edge, else 0.
int32_t Chara_GetStageOverrun(const BtlObjectsState& objects, const CHARA_DATA* object);
// 0 when the object stands left of the stage's left edge, else 2.
int32_t Chara_GetStageSide(const BtlObjectsState& objects, const CHARA_DATA* object);
// Half the stage width in position units: (width / 2) x 128.
int32_t Btl_GetStageHalfWidth(const BtlObjectsState& objects);

}  // namespace battle
