// A headless battle for tests: a script VM holding one character script, one
// fighter (player 0) bound to it, and every battle word back to its first
// value. Scripts write what they see into the root array `log`; the native
// `probe(tag)` logs the tag with the depths of the fighter's own status stack
// and of the global one ("Init 2/1").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/headless_hosts.h"
#include "battle/battle_proc.h"
#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/move_phase.h"
#include "battle/objects/script_call.h"
#include "battle/records/side_block.h"
#include "battle/objects/update_list.h"
#include "core/mode_words.h"
#include "core/script_host.h"
#include "support/script_print_capture.h"
#include "battle/battle_state.h"
#include "support/use_host.h"

namespace battle_test {

// The dispatcher as the battle sees it: scene 1 runs.
class SceneOneHost : public battle::HeadlessSceneHost {
 public:
  int32_t CurrentScene() override { return 1; }
};
inline SceneOneHost g_scene_one_host;

inline std::string& g_printed = test_support::CapturedScriptOutput();
inline battle::CBtlMoveList* g_probe_list = nullptr;

inline squirrel::SQInteger Probe(squirrel::HSQUIRRELVM v) {
  const squirrel::SQChar* tag = "";
  squirrel::sq_getstring(v, 2, &tag);
  const std::string entry = std::string(tag) + " " +
                            std::to_string(g_probe_list != nullptr ? g_probe_list->Size() : 0) + "/" +
                            std::to_string(battle::BtlState().BtlStatusStack.Size());
  squirrel::sq_pushroottable(v);
  squirrel::sq_pushstring(v, "log", -1);
  if (SQ_SUCCEEDED(squirrel::sq_get(v, -2))) {
    squirrel::sq_pushstring(v, entry.c_str(), -1);
    squirrel::sq_arrayappend(v, -2);
    squirrel::sq_pop(v, 1);
  }
  squirrel::sq_pop(v, 1);
  return 0;
}

// Puts every battle word the battle process reads back to its first value.
inline void ResetBattleWords() {
  for (battle::PLAYER_DATA& p : battle::BtlState().PlayerData) {
    p.exist = 0;
    p.script = nullptr;
    p.player = nullptr;
    p.move.Clear();
    p.next_move.Clear();
    p.round_move_flags = 0;
    p.frame_update_calls = 0;
    for (int32_t& w : p.mv_unique) w = 0;
    p.last_move.Clear();
  }
  for (battle::PL_EFFECT& e : battle::BtlState().PlEffect) e.exist = 0;
  battle::UpdateList_Clear();
  battle::StopTimeList_Clear(&battle::BtlState().StopTimeList);
  battle::SlowMotionList_Clear();
  battle::BtlState().BtlHoldWords = battle::BtlHoldWords{};
  battle::BtlState().BtlStateWords = battle::BtlStateWords{};
  battle::BtlState().BtlSessionWords = battle::BtlSessionWords{};
  core::g_BtlSceneWords = core::BtlSceneWords{};
  battle::BtlState().BtlRoundFlow = battle::BtlRoundFlow{};
  core::g_BtlSetting = core::CBtlSetting{};
  core::g_BtlSetting.SetMode(0, 0);
  battle::BtlState().BtlSideBlock[0] = battle::BtlState().BtlSideBlock[1] = battle::BtlSideBlock{};
  battle::BtlState().BtlProc.fast_forward = battle::BtlState().BtlProc.created = battle::BtlState().BtlProc.grayscale = battle::BtlState().BtlProc.demo_end = 0;
  battle::BtlState().BtlProc.demo_leaving = battle::BtlState().BtlProc.demo_quit = 0;
  battle::BtlState().BtlReplaySeek = battle::BtlReplaySeekWords{};
  battle::BtlState().glue.session_active = false;
  battle::BtlState().BtlProc.room_seat = 0;
  battle::BtlState().BtlProc.peer_wait = 0;
  battle::BtlState().BtlProc.input_seen = 0;
  battle::BtlState().BtlProc.leave_reason = 0;
  battle::BtlState().BtlProc.burst = battle::BtlState().BtlProc.black_hold = 0;
  battle::BtlState().MoveSerialCounter = 0;
  battle::BtlState().BtlStatusStack.Clear();
  core::SceneEntryCode = 0;
  test_support::UseHost(&battle::BtlHosts::scene, &g_scene_one_host);
  battle::BtlProc_ClearLog();
}

class BattleFixture : public ::testing::Test {
 protected:
  // The character script every test starts from; tests may load more.
  virtual const char* Script() const = 0;

  void SetUp() override {
    ResetBattleWords();
    g_printed.clear();
    previous_ = core::GetScriptPrintHandler();
    core::SetScriptPrintHandler(&test_support::CaptureScriptPrint);
    vm_ = new core::CSquirrel(1024);
    squirrel::sq_pushroottable(vm_->GetVM());
    squirrel::sq_pushstring(vm_->GetVM(), "probe", -1);
    squirrel::sq_newclosure(vm_->GetVM(), &Probe, 0);
    squirrel::sq_newslot(vm_->GetVM(), -3, SQFalse);
    squirrel::sq_pop(vm_->GetVM(), 1);
    const std::string text = std::string("log <- [];\n") + Script();
    ASSERT_TRUE(vm_->LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), "test")) << g_printed;
    ASSERT_TRUE(list_.Bind(vm_, "TEST_MoveTable")) << g_printed;
    g_probe_list = &list_;
    fighter_ = &battle::BtlState().PlayerData[0];
    // Another suite of this process may have left the shared record mid-move
    // or just landed.
    fighter_->Reset(0);
    fighter_->exist = 1;
    fighter_->object_no = 0;
    fighter_->player = fighter_;
    fighter_->script = &list_;
  }

  void TearDown() override {
    test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
    battle::BtlProc_SetTrace(nullptr);
    ResetBattleWords();
    g_probe_list = nullptr;
    list_.Release();
    delete vm_;
    core::SetScriptPrintHandler(previous_);
  }

  // The script's `log` array, emptied.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    squirrel::HSQUIRRELVM v = vm_->GetVM();
    squirrel::sq_pushroottable(v);
    squirrel::sq_pushstring(v, "log", -1);
    if (SQ_SUCCEEDED(squirrel::sq_get(v, -2))) {
      const squirrel::SQInteger n = squirrel::sq_getsize(v, -1);
      for (squirrel::SQInteger i = 0; i < n; ++i) {
        squirrel::sq_pushinteger(v, i);
        if (SQ_SUCCEEDED(squirrel::sq_get(v, -2))) {
          const squirrel::SQChar* s = "";
          squirrel::sq_getstring(v, -1, &s);
          out.emplace_back(s);
          squirrel::sq_pop(v, 1);
        }
      }
      squirrel::sq_pop(v, 1);
    }
    squirrel::sq_pop(v, 1);
    const std::string reset = "log <- [];";
    vm_->LoadScriptBuffer(reset.c_str(), static_cast<int32_t>(reset.size()), "reset");
    return out;
  }

  // An effect object of the fighter (its `owner`, no `player` of its own).
  battle::PL_EFFECT* MakeEffect(int32_t slot) {
    battle::PL_EFFECT* e = &battle::BtlState().PlEffect[slot];
    e->exist = 1;
    e->object_no = 254;
    e->object_type = 2;
    e->owner = fighter_;
    e->player = nullptr;
    e->move.Clear();
    e->next_move.Clear();
    return e;
  }

  core::CSquirrel* vm_ = nullptr;
  battle::CBtlMoveList list_{battle::BtlState()};
  battle::PLAYER_DATA* fighter_ = nullptr;
  squirrel::SQPRINTFUNCTION previous_ = nullptr;
};

}  // namespace battle_test
