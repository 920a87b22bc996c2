// Public header of src/vs_screen (namespace vs_screen): the VS screen.
//
// The picture of the two fighters shown while their battle loads. Its look
// is a script, "grpdat/VsScreen/vsscreen.txt", whose table
// "Scene_VsScreenFunc" has Initialize, Update, Render and Finalize; the
// script reads the fighters and the stage through tSceneVS.GetStatus()
// (RegisterScriptSceneVs). The screen shows for at least 720 updates
// unless a player skips, and never ends before the battle has loaded; the
// battle preparation (battle_prep.h) owns it and asks VsScreen_CheckEnd
// each frame. Without its script the screen is black and ends by the same
// rules. Game thread only, except Begin, which the preparation's resource
// thread runs while the game thread shows the loading screen.
//
// The script runs in a VM of the screen's own, made by Begin and closed by
// End: while it shows, the fighter loader compiles the fighters' scripts in
// the battle's VM on its thread, and one VM is never used by two threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/script_handle.h"

namespace vs_screen {

inline constexpr const char* kVsScriptPath = "grpdat/VsScreen/vsscreen.txt";
inline constexpr const char* kVsScriptName = "Scene_VsScreen";
inline constexpr const char* kVsScriptTable = "Scene_VsScreenFunc";
// The screen's least showing time, in updates (12 seconds at 60 a second).
inline constexpr int32_t kVsMinimumFrames = 720;
// The music the VS screen plays.
inline constexpr int32_t kVsScreenBgm = 84;
// The game loop's pause between frames while the screen shows.
inline constexpr int32_t kVsFramePauseMs = 4;

// The record the script reads: the name keys of both sides' characters
// (empty for a character with no valid table entry) and the stage.
struct CSceneVS_PlayerSt {
  int32_t chara1 = -1;
  int32_t chara2 = -1;
  std::string Player1;
  std::string Player2;
  int32_t Stage = 0;
};
CSceneVS_PlayerSt& VsScreen_Status();

// One side of the battle as the selection records hold it.
struct VsSideSummary {
  int32_t chara = -1;
  int32_t color = 0;
  int32_t kind = 0;
  int32_t slot = 0;
};
// Both characters and their names looked up in the character table, and the
// stage.
void VsScreen_SetStatus(const VsSideSummary sides[2], int32_t stage);
// The status from selection slots 0 and 1: the slot on side 0 becomes
// player 1 whatever its number.
void VsScreen_FillStatus(int32_t stage);

// "tSceneVS" in the root table: the class "CPlayerSt" (Player1, Player2,
// Stage) and "GetStatus", which hands the script the status record itself.
void RegisterScriptSceneVs(squirrel::HSQUIRRELVM vm);

// The game loop's frame pause, which the shell hands to the preparation's
// scenes at construction; without it the screen leaves the pause alone.
struct FramePauseAccess {
  int (*get)() = nullptr;
  void (*set)(int ms) = nullptr;
};

class CScene_VsScreen {
 public:
  CScene_VsScreen() = default;
  ~CScene_VsScreen();
  CScene_VsScreen(const CScene_VsScreen&) = delete;
  CScene_VsScreen& operator=(const CScene_VsScreen&) = delete;

  // Makes the screen's VM with the part animations and tSceneVS, loads the
  // script into it (any earlier showing ended first), counter 0,
  // minimum-time flag clear, and calls "Initialize". A script that does not
  // load is named on stderr; false then, and the calls do nothing.
  bool Begin(const char* path = kVsScriptPath);
  // Game thread, once Begin's thread has ended: the VS music opened and
  // started (unless told not to), the frame pause saved and set through
  // `pause` (End restores it through the same).
  void Show(bool play_music, const FramePauseAccess& pause);
  // Counter + 1, "Update"; the minimum-time flag once the counter reaches
  // 720. True while the counter is still below 720.
  bool Update();
  // "Render"; always 1.
  int32_t Render();
  // "Finalize", the script released, the music stopped if it plays and the
  // frame pause restored. Safe when nothing is shown.
  void End();

  int32_t FrameCounter() const { return frame_counter_; }
  bool MinimumTimeShown() const { return minimum_shown_; }
  bool IsScriptLoaded() const { return script_.IsLoaded(); }
  bool IsShowing() const { return showing_; }

 private:
  std::unique_ptr<core::CSquirrel> vm_;
  core::CSqScriptHandle script_;
  int32_t frame_counter_ = 0;
  bool minimum_shown_ = false;
  bool showing_ = false;
  FramePauseAccess pause_;
  bool pause_saved_ = false;
  int saved_pause_ = 0;
};
CScene_VsScreen& VsScreen();

// The screen's end decision, given what the preparation knows this frame:
// `load_state` 0 while the battle loads, 1 when it loaded, -1 when it
// failed; `skip` a player asked to skip (or the option skips); `leave` the
// scene is to be left; `talk_only` the pass shows no VS screen. -1 leave,
// 0 keep showing, 1 the battle may begin.
int32_t VsScreen_Decide(int32_t load_state, bool skip, bool leave, bool talk_only, bool minimum_shown);

// The fade to black over the VS screen before the battle: 30 frames, drawn
// as a full-screen black quad whose alpha grows with the count.
class VsFade {
 public:
  static constexpr int32_t kLength = 30;
  void Start();
  void Step();
  void Draw() const;
  void Stop();
  bool IsFull() const { return mode_ != 0 && count_ >= length_; }
  int32_t Alpha() const;

 private:
  int32_t mode_ = 0;
  int32_t count_ = 0;
  int32_t length_ = kLength;
};

}  // namespace vs_screen
