// src/menus (namespace menus): what follows a versus match: the
// end-of-match menu (menus/vs_end_menu.h) asks each side what comes next,
// and Start on a player's pad while the menu shows keeps the match as a
// replay (menus/vs_rep_save_menu.h). The flow answers an exit code once
// the menu has ended: 2 fight once again, 1 back to the character select,
// 3 leave for the main menu. Its owner (the scene after the battle) turns
// it into the next scene.
//
// A side the computer played takes no part; when the versus win limit is
// set and a side has reached it, nobody can ask for once again and the
// streaks start afresh when the menu ends. A replay that plays back has
// nothing to save, and any of the four pads answers.
//
// The computer against itself (the automatic battle) gets the menu without
// choices: its match is always kept as a replay, and once the save has
// ended (or at once when nothing was recorded) the flow goes back to the
// character select for the next pair, so that an unwatched run goes on by
// itself. A menu that ends without a choice also means the character
// select. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "menus/vs_end_menu.h"
#include "menus/vs_rep_save_menu.h"

namespace battle {
struct BtlCarriedRecords;
}
namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace menus {

inline constexpr int32_t kVsExitRunning = -1;
inline constexpr int32_t kVsExitCharaSelect = 1;
inline constexpr int32_t kVsExitRematch = 2;
inline constexpr int32_t kVsExitLeave = 3;

// The wins that end a versus session, 0 none: the options' versus win
// limit (1 to 10) of `sysdata` when set, else the system settings' versus
// mode type.
int32_t VsEndFlow_WinLimit(const save::sysdata::SysSaveData& sysdata);

struct VsEndFlowStart {
  int32_t winner = -1;             // the side that won the match, -1 none
  bool computer[2] = {false, false};  // the side was the computer's
  bool playback = false;           // the match was a replay played back
  bool can_save = true;            // a recorded match waits to be saved
  bool automatic = false;          // the computer against itself, unwatched
};

class CVsEndFlow {
 public:
  // A kept match goes into the replay store through `store`; the sides'
  // versus records are the ones the battle carries (`carried`), whose win
  // streaks the flow ends at the win limit; `sysdata` holds the replay
  // option that keeps every offline match without a press.
  CVsEndFlow(battle::BtlCarriedRecords& carried, save::ReplayStoreFlow& store,
             const save::sysdata::SysSaveData& sysdata);
  ~CVsEndFlow();

  void Begin(const VsEndFlowStart& start);
  // One frame; the exit code once decided, else kVsExitRunning.
  int32_t Step();
  void Draw();

  CVsEndMenu* EndMenu() { return end_menu_.get(); }
  CVsRepSaveMenu* RepSaveMenu() { return rep_save_.get(); }
  bool ReplayPromptArmed() const { return prompt_armed_; }
  // The last save's line ("" when none was made).
  const std::string& SaveMessage() const { return save_message_; }

 private:
  void FillRecords();
  int32_t Finish(int32_t choice);

  battle::BtlCarriedRecords& carried_;
  save::ReplayStoreFlow& store_;
  const save::sysdata::SysSaveData& sysdata_;
  std::unique_ptr<CVsEndMenu> end_menu_;
  std::unique_ptr<CVsRepSaveMenu> rep_save_;
  VsEndFlowStart start_;
  bool prompt_armed_ = false;
  bool decide_now_ = false;
  int32_t frames_ = 0;
  int32_t exit_code_ = kVsExitRunning;
  std::string save_message_;
  int32_t save_message_frames_ = 0;
};

}  // namespace menus
