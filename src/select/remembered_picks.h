// What the character select comes back to: the last picks per side (the
// characters, colours, stage and music of the last match), and the rematch
// record of the last training-mode match. The select fills its cursors from
// them when it is entered (RememberedPicks_Apply); the end of a match
// captures them (RememberedPicks_Capture). Game thread only.
//
// The network waiting modes keep their picks in the network save data's
// last-pick tables instead; no such mode runs yet, so every capture is an
// offline one.
#pragma once

#include <cstdint>

namespace battle {
struct BtlCarriedRecords;
}

namespace selection {

struct RememberedPicks {
  int32_t chara[2] = {-1, -1};  // negative: not set
  int32_t color[2] = {0, 0};
  int32_t stage = -1;       // stage number (offline)
  int32_t stageIndex = -1;  // stage list index (re-entry, network waiting)
  int32_t bgm = -1;
  int32_t activeSide = 0;
  int32_t device = 0;  // the active side's input word when captured
  bool defaultsSet = false;
};
extern RememberedPicks g_RememberedPicks;

struct RematchRecord {
  bool valid = false;
  int32_t chara[2] = {-1, -1};
  int32_t color[2] = {0, 0};
  int32_t stageIndex = -1;
  int32_t bgm = -1;
};
extern RematchRecord g_Rematch;

// Both records back to their start-up values (characters and music -1,
// colours 0, rematch not valid).
void RememberedPicks_Reset();

// Marks the defaults set; a side with no character takes its entry of the
// character table's default picks (`select_default`; 0 past its end) with
// colour 0. A side already set keeps its pick.
void RememberedPicks_InitDefaults();
void RememberedPicks_ClearDefaultsFlag();
bool RememberedPicks_DefaultsSet();

// By side 0 or 1; another side reads -1 (colour 0) and is not written.
int32_t RememberedPicks_GetChara(int32_t side);
void RememberedPicks_SetChara(int32_t side, int32_t chara);
int32_t RememberedPicks_GetColor(int32_t side);
void RememberedPicks_SetColor(int32_t side, int32_t color);
int32_t RememberedPicks_GetActiveSide();
int32_t RememberedPicks_GetDevice();

// After a match, in the arcade training (game mode 0, TrainingAC) and in
// training (game mode 3) only: the two sides' picks (selection records 0
// and 1), the current stage's number and list index, the select's music;
// the active side and its input word; and the rematch record, made valid.
// Any other mode changes nothing. The music and the input word are the ones
// the battle carries (`carried`).
void RememberedPicks_Capture(const battle::BtlCarriedRecords& carried);

// When the select is entered: selection records 0 and 1 take the remembered
// characters and colours; the stage is the remembered list index on
// re-entry (`reentry`: the select was entered to play again) else the
// remembered stage number, the music the remembered one; in training with
// a valid rematch record, re-entry takes the rematch's stage index and
// music instead. The select's stage value takes the stage and the select's
// music (in `carried`, the records the battle carries) the music. Returns
// the stage.
int32_t RememberedPicks_Apply(battle::BtlCarriedRecords& carried, bool reentry);

void Rematch_Set(int32_t chara0, int32_t chara1, int32_t color0, int32_t color1, int32_t stageIndex, int32_t bgm);
int32_t Rematch_GetChara(int32_t side);
int32_t Rematch_GetColor(int32_t side);
int32_t Rematch_GetStage();
int32_t Rematch_GetBgm();
bool Rematch_IsValid();

}  // namespace selection
