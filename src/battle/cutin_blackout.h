// Public header of src/battle (namespace battle).
// The cut-in blackout: timed processes (fade in, hold, fade out) that darken
// the battle while a fighter performs a cut-in, and three fixed fade slots
// for the scripts' screen fades. Every frame one process is chosen as the
// dominant one; its level is the overlay's opacity, and the stage, the
// fighters and the effects darken by BtlBlackOut_GetLevel. While a process is
// dominant the battle does not run freely.
//
// This is the battle side (state, timing, the hold's object spawn, the state
// image); the overlay and the cut-in background are drawn by the battle view
// from the state it reads here. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace battle {

// One process, also the record of a fade slot.
struct BtlCutInProc {
  enum State : int32_t { kFadeIn = 0, kHold = 1, kFadeOut = 2, kOver = 3 };
  int32_t start_pending = 0;
  int32_t state_changed = 0;
  int32_t finished = 0;
  int32_t serial = -1;
  int32_t side = 0;
  int32_t kind = 0;  // 0 cut-in, 1 half strength, 255 always dominant, 100..102 fade slots
  int32_t state = 0;
  int32_t frames[3] = {6, 60, 6};  // fade-in, hold, fade-out
  int32_t counter = 0;
  uint32_t colour = 0xFF000000u;  // only RGB is used
  int32_t priority = 0;
  std::string move;
  int32_t erase_type = 1;
  float level = 0.0f;
  float hold_level = 0.0f;  // 1.0 in the hold, falling to 0 over its last 30 frames
};

inline constexpr int32_t kCutInKindCutIn = 0;
inline constexpr int32_t kCutInKindHalf = 1;
inline constexpr int32_t kCutInKindDominant = 255;
inline constexpr int32_t kCutInKindFade0 = 100;
inline constexpr int32_t kCutInBasePriority = 261;

// A new process for a side: the next serial (the battle's cut-in serial
// word, saved with the battle), kind 0, stopped with the
// default times (6, 60, 6).
BtlCutInProc BtlCutInProc_Init(int32_t side);
// Restart: from the fade-in, entering it at the next update.
void BtlCutInProc_Restart(BtlCutInProc* p);
// One frame; true when a state change was handled this frame. `spawn`
// makes the hold's object (null: none).
bool BtlCutInProc_Update(BtlCutInProc* p, bool spawn);
// In the hold at most 30 more frames; before it, the hold is skipped.
void BtlCutInProc_Erase(BtlCutInProc* p);
// counter / frames of the state (0 in state 3 or for a state of 0 frames).
float BtlCutInProc_Progress(const BtlCutInProc& p);

// What the scripts ask for (CutInProc_Set, FadeProc_Set). Times: one value
// n means 0, n, 0; three values fade-in, hold, fade-out.
struct BtlCutInRequest {
  int32_t side = 0;
  std::vector<int32_t> times;  // empty: 6, 60, 6
  std::string move = "Mv_CutinGrp";
  int32_t erase_type = 1;
  int32_t kind = 0;  // the script's "bgtype"
  uint32_t colour = 0xFF000000u;
};

struct CBtlCutInBlackOut {
  int32_t current = -1;  // dominant process, -1 none
  std::vector<BtlCutInProc> processes;
  int32_t fade_in_count = 0;
  int32_t base_priority = kCutInBasePriority;
  BtlCutInProc fades[3];
  bool fades_exist = false;  // made by Setup
  int32_t render_flag = 1;
  int32_t resources_built = 0;
  int32_t hold_count = 0;
  int32_t dim_alpha = 0;
  int32_t stage_prio[3] = {0, 0, 0};
  // The cut-in background's play state: visible, restarted (frame 0) when a
  // cut-in's hold begins, and its frame counter.
  int32_t bg_visible = 0;
  int32_t bg_frame = 0;
  // The special finish's overlay: shown from its start until its last
  // picture (kSpecialFinishFrames), with its frame counter.
  int32_t finish_visible = 0;
  int32_t finish_frame = 0;
};
// The special finish's pictures: ten of 4 frames, six of 4 frames four
// times over, then 4, 4, 40 and 4 frames; then it hides.
inline constexpr int32_t kSpecialFinishFrames = 10 * 4 + 6 * 4 * 4 + 4 + 4 + 40 + 4;

// Makes the three fade slots (priorities 588, 101, 404; kinds 100..102).
void BtlCutIn_Setup();
void BtlCutIn_ReleaseResources();
// Empty list, render flag 1, fade slots stopped, stage words cleared.
void BtlBlackOut_Reset();
// A new cut-in process for the request's side, added to the list.
void BtlCutIn_Set(const BtlCutInRequest& request);
void BtlCutIn_EraseSide(int32_t side);
// type 0..2 restarts that fade slot with a new process for the request's
// side (a new serial, the request's colour and times); anything else
// changes nothing.
void BtlCutIn_SetFade(int32_t type, const BtlCutInRequest& request);
// Appends a copy of the process with the blackout's base priority; a first
// process starts the fade-in count again.
void BtlCutIn_AddProcess(const BtlCutInProc& process);
// Copies the process into fade slot `kind` (100..102; others change
// nothing). The slot keeps its own priority and move name.
void BtlCutIn_RestartFade(int32_t kind, const BtlCutInProc& process);
void BtlCutIn_EraseFade(int32_t type);
void BtlCutIn_SetRenderFlag(int32_t flag);
void BtlCutIn_SetStagePriorityWord(int32_t index, int32_t value);
bool BtlCutIn_HasStagePriority();
bool BtlCutIn_HasStagePriority(const CBtlCutInBlackOut& cutin);
// Strongest current level (the dominant process and unfinished fade slots);
// the stage variant counts only fade slot 2. The forms without a record read
// the battle being run's.
float BtlBlackOut_GetLevel();
float BtlBlackOut_GetStageLevel();
float BtlBlackOut_GetStageLevel(const CBtlCutInBlackOut& cutin);
// Once per battle frame.
void BtlCutIn_Update();
// The finish sequence's special finish (a round won by a KO of grade 2):
// the overlay restarts from its first picture and shows. Without the
// blackout's resources (before its set-up) these three change nothing.
void BtlCutIn_StartSpecialFinish();
// The cut-in background shown (flag nonzero) or hidden, as a script's
// resource view asks.
void BtlCutIn_SetBackgroundVisible(int32_t flag);
// The background and the special finish back at their first picture, both
// hidden.
void BtlCutIn_HideAll();

// The blackout's block of the battle state image.
size_t BtlCutIn_Size();
int32_t BtlCutIn_Save(uint8_t* block);
int32_t BtlCutIn_Load(const uint8_t* block);
// Changing nothing, the bytes a load would read; 0 when they do not fit.
int32_t BtlCutIn_Check(const uint8_t* block, size_t available);

}  // namespace battle
