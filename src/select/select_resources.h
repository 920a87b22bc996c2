// What the character select loads behind its screen: each side's fighter
// sprite, palettes and select voices come in on a status loader thread of
// the select's own, so the cursor moves freely while the data arrives and
// no frame ever waits on a file. The layout file gives the distance
// between a two-body character's bodies.
//
// The hand-over is the record's `shown` word. The game thread asks for a
// load by writing the record's request and clearing `shown`; the loader
// takes records that are not shown, loads under the record's lock and
// marks the load done; the game thread's step sees it done and shows the
// record again. The game thread never blocks on the lock: where it needs
// it (releasing a side's voices) it tries, and tries again next frame.
//
// A fighter only loads once the cursor rests on it long enough for the
// loader to come free: moving quickly over several fighters loads the one
// under the cursor, not each one passed.
#pragma once

#include <cstdint>
#include <string>

#include "select/select_status.h"

namespace selection {

inline constexpr const char* kCharaSelectLayoutPath = "./grpdat/CSel/charaselect.txt";
inline constexpr int32_t kDefaultPairSpacing = 100;

// One body the loader brings in: its character, folder name and whether
// the character may be used at all (taken on the game thread, where the
// character table lives).
struct CharaSelBodyRequest {
  int32_t chara = -1;
  std::string name;
  bool usable = false;
};
struct CharaSelLoadRequest {
  int32_t chara = -1;
  bool twoBody = false;
  CharaSelBodyRequest bodies[2];
  int32_t color = 0;
  std::string voiceName;
};
// Fills a request for character `chara` in `color` from the character
// table (a two-body character's two members).
CharaSelLoadRequest CharaSelect_MakeLoadRequest(int32_t chara, int32_t color);

// Loads one body's data and palettes; false with *why when it does not.
// The default reads the select data files; tests put a slow one in.
using CharaSelBodyLoader = bool (*)(CharaSelSprite* sprite, const CharaSelBodyRequest& body, std::string* why);
void CharaSelect_SetBodyLoader(CharaSelBodyLoader loader);
bool CharaSelect_LoadBodyFromFiles(CharaSelSprite* sprite, const CharaSelBodyRequest& body, std::string* why);

// A scripted run loads on the game thread, at the frame that asks, so its
// pictures come out the same however busy the machine is.
void CharaSelect_SetSynchronousLoads(bool on);
bool CharaSelect_SynchronousLoads();

// Reads the layout file; a file that does not open keeps the spacing.
void CharaSelect_LoadLayout();

// The two records (null before the loader starts).
CharaSelStatus* CharaSelect_GetStatus(int32_t side);
CharaSelSlot* CharaSelStatus_GetSlot(int32_t side);
// Makes both records and starts the loader thread (none with
// `threaded` false: the work then runs through LoadStatusesOnce).
void CharaSelect_StartStatusLoader(bool threaded = true);
// Stops and joins the loader, then frees the records.
void CharaSelect_StopStatusLoader();
bool CharaSelect_StatusLoaderRunning();
// One pass of the loader's work on the calling thread.
void CharaSelect_LoadStatusesOnce();
// Passes the loader has made.
int32_t CharaSelect_StatusLoaderPasses();
void CharaSelect_ResetStatusBodies(int32_t side);

// What the per-frame step needs of each side.
struct CharaSelStatusInput {
  bool hasController = false;
  bool choosing = false;   // in the character state, not decided
  bool locked = false;
  int32_t chara = -1;      // the side's character (99 the random cell)
  int32_t color = 0;
  int32_t cursorChara = -1;
};
// The step for both sides (sides without a record skip). `animate` is
// whether the screen's fighters move this frame.
void CharaSelect_StepStatuses(const CharaSelStatusInput in[2], bool animate);
// The same from the select's own records.
void CharaSelect_StepStatusesFromScene(int32_t sceneState);
// The side's colour onto its loaded bodies (game thread, shown record, or
// the loader on a record it holds).
void CharaSelect_ApplyStatusColor(CharaSelStatus* status, int32_t color, bool usable);
// The idle and decide motions (after the player step).
void CharaSelect_StepIdleMotions();
// Draws both sides' fighters.
void CharaSelect_DrawStatuses();

}  // namespace selection
