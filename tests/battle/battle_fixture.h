// A headless battle for tests: a script VM holding one character script, one
// fighter (player 0) bound to it, and every battle word back to its first
// value. Scripts write what they see into the root array `log`; the native
// `probe(tag)` logs the tag with the depths of the fighter's own status stack
// and of the global one ("Init 2/1").
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/chara_data.h"
#include "battle/move_phase.h"
#include "battle/script_call.h"
#include "battle/side_block.h"
#include "battle/update_list.h"
#include "core/mode_words.h"
#include "core/script_host.h"

namespace battle_test {

// The dispatcher as the battle sees it: scene 1 runs.
class SceneOneHost : public BtlSceneHost {
 public:
  int32_t CurrentScene() override { return 1; }
};
inline SceneOneHost g_scene_one_host;

inline std::string g_printed;
inline CBtlMoveList* g_probe_list = nullptr;

inline void CapturePrint(HSQUIRRELVM, const SQChar* format, ...) {
  char buf[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof(buf), format, args);
  va_end(args);
  g_printed += buf;
}

inline SQInteger Probe(HSQUIRRELVM v) {
  const SQChar* tag = "";
  sq_getstring(v, 2, &tag);
  const std::string entry = std::string(tag) + " " +
                            std::to_string(g_probe_list != nullptr ? g_probe_list->Size() : 0) + "/" +
                            std::to_string(g_BtlStatusStack.Size());
  sq_pushroottable(v);
  sq_pushstring(v, "log", -1);
  if (SQ_SUCCEEDED(sq_get(v, -2))) {
    sq_pushstring(v, entry.c_str(), -1);
    sq_arrayappend(v, -2);
    sq_pop(v, 1);
  }
  sq_pop(v, 1);
  return 0;
}

// Puts every battle word the battle process reads back to its first value.
inline void ResetBattleWords() {
  for (PLAYER_DATA& p : g_PlayerData) {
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
  for (PL_EFFECT& e : g_PlEffect) e.exist = 0;
  UpdateList_Clear();
  StopTimeList_Clear(&g_StopTimeList);
  SlowMotionList_Clear();
  g_BtlHoldWords = BtlHoldWords{};
  g_BtlStateWords = BtlStateWords{};
  g_BtlSessionWords = BtlSessionWords{};
  g_BtlSceneWords = BtlSceneWords{};
  g_BtlRoundFlow = BtlRoundFlow{};
  g_BtlSetting = CBtlSetting{};
  g_BtlSetting.SetMode(0, 0);
  g_BtlSideBlock[0] = g_BtlSideBlock[1] = BtlSideBlock{};
  g_BtlProc.fast_forward = g_BtlProc.created = g_BtlProc.grayscale = g_BtlProc.demo_end = 0;
  g_BtlProc.demo_leaving = g_BtlProc.demo_quit = 0;
  g_BtlReplaySeek = BtlReplaySeekWords{};
  g_BtlProc.net_input[0] = g_BtlProc.net_input[1] = 0;
  g_BtlProc.room_seat = 0;
  g_BtlProc.peer_wait = 0;
  g_BtlProc.input_seen = 0;
  g_BtlProc.leave_reason = 0;
  g_BtlProc.burst = g_BtlProc.black_hold = 0;
  g_MoveSerialCounter = 0;
  g_BtlStatusStack.Clear();
  SceneEntryCode = 0;
  BtlProc_SetSceneHost(&g_scene_one_host);
  BtlProc_ClearLog();
}

class BattleFixture : public ::testing::Test {
 protected:
  // The character script every test starts from; tests may load more.
  virtual const char* Script() const = 0;

  void SetUp() override {
    ResetBattleWords();
    g_printed.clear();
    previous_ = GetScriptPrintHandler();
    SetScriptPrintHandler(&CapturePrint);
    vm_ = new CSquirrel(1024);
    sq_pushroottable(vm_->GetVM());
    sq_pushstring(vm_->GetVM(), "probe", -1);
    sq_newclosure(vm_->GetVM(), &Probe, 0);
    sq_newslot(vm_->GetVM(), -3, SQFalse);
    sq_pop(vm_->GetVM(), 1);
    const std::string text = std::string("log <- [];\n") + Script();
    ASSERT_TRUE(vm_->LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), "test")) << g_printed;
    ASSERT_TRUE(list_.Bind(vm_, "TEST_MoveTable")) << g_printed;
    g_probe_list = &list_;
    fighter_ = &g_PlayerData[0];
    // Another suite of this process may have left the shared record mid-move
    // or just landed.
    fighter_->Reset(0);
    fighter_->exist = 1;
    fighter_->object_no = 0;
    fighter_->player = fighter_;
    fighter_->script = &list_;
  }

  void TearDown() override {
    BtlProc_SetPresenter(nullptr);
    BtlProc_SetTrace(nullptr);
    ResetBattleWords();
    g_probe_list = nullptr;
    list_.Release();
    delete vm_;
    SetScriptPrintHandler(previous_);
  }

  // The script's `log` array, emptied.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    HSQUIRRELVM v = vm_->GetVM();
    sq_pushroottable(v);
    sq_pushstring(v, "log", -1);
    if (SQ_SUCCEEDED(sq_get(v, -2))) {
      const SQInteger n = sq_getsize(v, -1);
      for (SQInteger i = 0; i < n; ++i) {
        sq_pushinteger(v, i);
        if (SQ_SUCCEEDED(sq_get(v, -2))) {
          const SQChar* s = "";
          sq_getstring(v, -1, &s);
          out.emplace_back(s);
          sq_pop(v, 1);
        }
      }
      sq_pop(v, 1);
    }
    sq_pop(v, 1);
    const std::string reset = "log <- [];";
    vm_->LoadScriptBuffer(reset.c_str(), static_cast<int32_t>(reset.size()), "reset");
    return out;
  }

  // An effect object of the fighter (its `owner`, no `player` of its own).
  PL_EFFECT* MakeEffect(int32_t slot) {
    PL_EFFECT* e = &g_PlEffect[slot];
    e->exist = 1;
    e->object_no = 254;
    e->object_type = 2;
    e->owner = fighter_;
    e->player = nullptr;
    e->move.Clear();
    e->next_move.Clear();
    return e;
  }

  CSquirrel* vm_ = nullptr;
  CBtlMoveList list_;
  PLAYER_DATA* fighter_ = nullptr;
  SQPRINTFUNCTION previous_ = nullptr;
};

}  // namespace battle_test
