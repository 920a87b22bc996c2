#include "menus/vs_end_flow.h"

#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"

#include <algorithm>
#include <cstdio>

#include "battle/battle_setup.h"
#include "battle/replay_recorder.h"
#include "battle/round_outcome.h"
#include "gfx/bmfont.h"
#include "input/pad_input.h"
#include "menus/vs_record_text.h"
#include "scene/scene_dlg.h"
#include "scene/select_cursor.h"

namespace menus {
// The options' versus win limit (1 to 10 wins) when set, else the system
// settings' versus mode type (3, 5, 8 or 10 wins): two settings of their
// own, the options' the plain count the player chose.
int32_t VsEndFlow_WinLimit(const save::sysdata::SysSaveData& sysdata) {
  const uint8_t wins = save::sysdata::SettingByte(sysdata, save::sysdata::kSetVersusWinLimit);
  return wins >= 1 && wins <= 10 ? wins : battle::GetVsWinLimit();
}

namespace {

constexpr int32_t kFlowMenuPriority = 900;
constexpr int32_t kFlowRepSavePriority = 901;
constexpr int32_t kFlowSaveMessageFrames = 180;

bool FlowStartPushedOn(int32_t side) {
  input::CPadSnapshot snap;
  return snap.ReadPlayerPad(side, 0) && snap.TestStartButton(1);
}

bool FlowStartPushedOnAnyPad() {
  input::CPadSnapshot snap;
  return snap.ReadAllPads() && snap.TestStartButton(1);
}

// The replay page's first byte: offline matches are kept by themselves.
bool FlowKeepsOfflineMatches(const save::sysdata::SysSaveData& sysdata) {
  return (sysdata.replay_option_value & 0xFFu) != 0;
}

bool FlowWinLimitReached(const battle::BtlCarriedRecords& carried, const save::sysdata::SysSaveData& sysdata) {
  const int32_t limit = VsEndFlow_WinLimit(sysdata);
  if (limit <= 0) return false;
  return carried.BtlPcInfo[0].vs_streak >= limit || carried.BtlPcInfo[1].vs_streak >= limit;
}

}  // namespace

CVsEndFlow::CVsEndFlow(battle::BtlCarriedRecords& carried, save::ReplayStoreFlow& store,
                       const save::sysdata::SysSaveData& sysdata)
    : carried_(carried), store_(store), sysdata_(sysdata) {}
CVsEndFlow::~CVsEndFlow() = default;

void CVsEndFlow::FillRecords() {
  for (int32_t side = 0; side < 2; ++side) {
    const battle::CBtlPcInfo& info = carried_.BtlPcInfo[side];
    VsEndMenuRecord& r = end_menu_->records[side];
    r.wins = info.vs_won;
    r.games = info.vs_played;
    r.losses = std::max(0, info.vs_played - info.vs_won);
    r.streak = info.vs_streak;
  }
}

void CVsEndFlow::Begin(const VsEndFlowStart& start) {
  start_ = start;
  rep_save_.reset();
  end_menu_ = std::make_unique<CVsEndMenu>();
  CVsEndMenu& m = *end_menu_;
  m.Init(start.automatic ? kVsEndKindNoChoice : kVsEndKindOffline);
  if (!start.automatic) {
    for (int32_t side = 0; side < 2; ++side)
      if (start.computer[side]) m.SetNoPart(side);
    if (FlowWinLimitReached(carried_, sysdata_)) m.no_rematch = 1;
  }
  m.winner = start.winner;
  if (start.playback) m.all_pads = 1;
  FillRecords();
  m.priority = kFlowMenuPriority;
  m.LoadResultPicture();
  m.Open();
  prompt_armed_ = start.can_save && !start.playback;
  decide_now_ = false;
  frames_ = 0;
  exit_code_ = kVsExitRunning;
  save_message_.clear();
  save_message_frames_ = 0;
}

int32_t CVsEndFlow::Step() {
  if (exit_code_ != kVsExitRunning) return exit_code_;
  ++frames_;
  if (save_message_frames_ > 0) --save_message_frames_;
  CVsEndMenu* m = end_menu_.get();
  // No menu (a choice that changed nothing deleted it): the character
  // select, as for its own choice.
  if (m == nullptr) return Finish(kVsEndCharaSelect + 1);
  FillRecords();
  // The replay-save menu runs while the end menu waits for no input.
  if (rep_save_) {
    m->dialog_busy = 1;
    rep_save_->Update();
    if (rep_save_->result != 0) {
      save_message_ = rep_save_->message;
      save_message_frames_ = kFlowSaveMessageFrames;
      m->dialog_busy = 0;
      m->input_enabled = 1;
      rep_save_.reset();
      // The unwatched run goes on to its next pair once its match is kept.
      if (start_.automatic) return Finish(kVsEndCharaSelect + 1);
    }
  }
  // Nothing recorded, nothing to keep: the unwatched run goes on at once.
  if (start_.automatic && !prompt_armed_ && !rep_save_) return Finish(kVsEndCharaSelect + 1);
  // Start on a pad that answers keeps the match, once a column is fully
  // shown and until the menu is left: one player's answer leaves the offer
  // up while the other still chooses.
  if (!decide_now_ && prompt_armed_ && !rep_save_) {
    const bool shown = std::max(m->Side(0).alpha, m->Side(1).alpha) >= 255;
    bool start = false;
    bool automatic = false;
    if (shown && !m->ConfirmationOpen()) {
      for (int32_t side = 0; side < 2; ++side)
        if (m->Side(side).final_result != -1 && FlowStartPushedOn(side)) start = true;
      if (m->all_pads != 0 && FlowStartPushedOnAnyPad()) start = true;
      // The options' "keep offline matches": every match is kept without a
      // press; the computer's own matches always are.
      automatic = !start && (FlowKeepsOfflineMatches(sysdata_) || start_.automatic);
    }
    if (start || automatic) {
      if (start) scene::PlayDecideSe();
      prompt_armed_ = false;
      rep_save_ = std::make_unique<CVsRepSaveMenu>(store_);
      rep_save_->priority = kFlowRepSavePriority;
      rep_save_->pad_kind = 1;
      // Nobody watches the computer's match: the store's questions answer
      // themselves.
      rep_save_->auto_mode = start_.automatic;
      // Either player answers the store's questions.
      for (int32_t side = 0; side < 2; ++side)
        if (m->Side(side).final_result != -1) rep_save_->pad_mask |= 1 << side;
      rep_save_->state = kRepSaveBuild;
      rep_save_->frame = 0;
      rep_save_->saved_message = 0;
    }
  }
  m->Update();
  // Nothing is decided while the replay is being saved; the offer lasts
  // until the menu is left.
  if (rep_save_) return kVsExitRunning;
  if (!m->IsFinished() && m->IsActive()) return kVsExitRunning;
  // A menu that stopped without finishing has no choice (0).
  return Finish(m->IsFinished() ? m->GetFinalResult() : 0);
}

// The menu's choice (a side's final result: 1 once again, 2 the character
// select, 3 leave) becomes the exit code; any other choice changes nothing
// but deleting the menus, and the next frame, finding no menu, takes the
// character select.
int32_t CVsEndFlow::Finish(int32_t choice) {
  const bool decided = choice == 1 || choice == 2 || choice == 3 || start_.playback;
  if (decided) {
    exit_code_ = choice == 2 || start_.playback ? kVsExitCharaSelect
                 : choice == 1                  ? kVsExitRematch
                                                : kVsExitLeave;
    // The recording of this match is done with: a rematch records afresh.
    if (battle::ReplayRec_IsRecording()) battle::CReplayRecorder::Reset();
  }
  if (FlowWinLimitReached(carried_, sysdata_)) {
    for (battle::CBtlPcInfo& info : carried_.BtlPcInfo) info.vs_streak = 0;
  }
  if (end_menu_) end_menu_->FreeResultPicture();
  end_menu_.reset();
  rep_save_.reset();
  prompt_armed_ = false;
  return exit_code_;
}

void CVsEndFlow::Draw() {
  if (end_menu_) end_menu_->Draw();
  if (rep_save_) rep_save_->Draw();
  if (prompt_armed_ && end_menu_ && end_menu_->IsActive()) {
    char line[128];
    std::snprintf(line, sizeof line, "%%START%%%s", VsText("REPSAVE"));
    scene::DrawGuideLineRight(688, line, 0xFFFFFFFFu, kFlowMenuPriority + 2, frames_);
  }
  if (save_message_frames_ > 0 && !save_message_.empty()) {
    if (gfx::CBMFont* font = gfx::GetBMFont(-1))
      font->DrawTextCentered(nullptr, 640, 96, save_message_.c_str(), 0xFFFFFFFFu, kFlowMenuPriority + 2);
  }
}

}  // namespace menus
