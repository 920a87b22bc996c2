// The battle state image: the block list against every block of battle
// state, the round trip, the fixed forms of the blocks and the bounds.
#include "battle/battle_state_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "battle/announcers.h"
#include "battle/objects/battle_camera.h"
#include "battle/battle_exit.h"
#include "battle/battle_intro.h"
#include "battle/battle_finish.h"
#include "battle/battle_result.h"
#include "battle/battle_start.h"
#include "battle/battle_start_setup.h"
#include "battle/capture_bound.h"
#include "battle/records/round_timer.h"
#include "battle/score_bonus_list.h"
#include "battle/snapshot_seal.h"
#include "battle/battle_mode.h"
#include "battle/battle_proc.h"
#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/hits/combo_disp.h"
#include "battle/grv_gauge.h"
#include "battle/records/hit_disp.h"
#include "battle/records/input_log.h"
#include "battle/records/battle_info.h"
#include "battle/records/battle_status_stack.h"
#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_ops.h"
#include "battle/chara_state_image.h"
#include "battle/headless_hosts.h"
#include "battle/objects/effect_object.h"
#include "battle/objects/move_phase.h"
#include "battle/records/battle_random.h"
#include "battle/records/side_block.h"
#include "battle/data/stage_list.h"
#include "battle/stage_colours.h"
#include "battle/cutin_blackout.h"
#include "battle/objects/update_list.h"
#include "battle/records/win_mark.h"
#include "chardata/mrv6_file.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace core;
using namespace battle;

namespace {

using Bytes = std::vector<uint8_t>;

// ---- blocks the shell hands in, here as plain test records ----

struct FakeHostState {
  int32_t net[3] = {};
  int32_t cockpit[4] = {};
  int32_t cpu[4] = {};
};
FakeHostState g_host;

template <size_t N>
int32_t SaveWords(const int32_t (&words)[N], uint8_t* out, size_t room) {
  if (room < N * 4) return 0;
  for (size_t i = 0; i < N; ++i) {
    const uint32_t v = static_cast<uint32_t>(words[i]);
    out[i * 4] = static_cast<uint8_t>(v >> 24);
    out[i * 4 + 1] = static_cast<uint8_t>(v >> 16);
    out[i * 4 + 2] = static_cast<uint8_t>(v >> 8);
    out[i * 4 + 3] = static_cast<uint8_t>(v);
  }
  return static_cast<int32_t>(N * 4);
}
template <size_t N>
int32_t LoadWords(int32_t (&words)[N], const uint8_t* in, size_t available) {
  if (available < N * 4) return 0;
  for (size_t i = 0; i < N; ++i) {
    words[i] = static_cast<int32_t>(static_cast<uint32_t>(in[i * 4]) << 24 | static_cast<uint32_t>(in[i * 4 + 1]) << 16 |
                                    static_cast<uint32_t>(in[i * 4 + 2]) << 8 | in[i * 4 + 3]);
  }
  return static_cast<int32_t>(N * 4);
}
template <size_t N>
int32_t CheckWords(const uint8_t*, size_t available) {
  return available < N * 4 ? 0 : static_cast<int32_t>(N * 4);
}

// A CPU host that keeps four words of records.
class RecordingCpuHost : public StillCpu {
 public:
  bool KeepsRecords() const override { return true; }
  int32_t SaveRecords(uint8_t* out, size_t room) const override { return SaveWords(g_host.cpu, out, room); }
  int32_t LoadRecords(const uint8_t* in, size_t available) override { return LoadWords(g_host.cpu, in, available); }
  int32_t CheckRecords(const uint8_t* in, size_t available) const override { return CheckWords<4>(in, available); }
};
RecordingCpuHost& RecordingCpu() {
  static RecordingCpuHost cpu;
  return cpu;
}

// A display that keeps four words of its own state.
class RecordingDisplay : public HeadlessPresenter {
 public:
  bool KeepsCockpitImage() const override { return true; }
  int32_t SaveCockpitImage(uint8_t* out, size_t room) const override { return SaveWords(g_host.cockpit, out, room); }
  int32_t LoadCockpitImage(const uint8_t* in, size_t available) override {
    return LoadWords(g_host.cockpit, in, available);
  }
  int32_t CheckCockpitImage(const uint8_t* in, size_t available) const override { return CheckWords<4>(in, available); }
};
RecordingDisplay& RecordingPresenter() {
  static RecordingDisplay presenter;
  return presenter;
}

// Online flows that keep three words of network status.
class RecordingOnlineHost : public NoOnline {
 public:
  bool KeepsNetworkStatus() const override { return true; }
  int32_t SaveNetworkStatus(uint8_t* out, size_t room) const override { return SaveWords(g_host.net, out, room); }
  int32_t LoadNetworkStatus(const uint8_t* in, size_t available) override { return LoadWords(g_host.net, in, available); }
  int32_t CheckNetworkStatus(const uint8_t* in, size_t available) const override { return CheckWords<3>(in, available); }
};
RecordingOnlineHost& RecordingOnline() {
  static RecordingOnlineHost online;
  return online;
}

// A keeper of the counters that holds every change back: the battle's
// images then carry its award queue.
class HoldingKeeper : public BtlActivityCounters {
 public:
  bool Deferred() override { return true; }
  void BattleStarts() override {}
  void Apply(const BtlAwardChange&) override {}
};
HoldingKeeper& FakeKeeper() {
  static HoldingKeeper keeper;
  return keeper;
}

std::string DisplayBytes(const CBtlInputDisp& disp) {
  Bytes b(CBtlInputDisp::kBytes);
  disp.Save(b.data(), b.size());
  return std::string(b.begin(), b.end());
}
std::string RoomDisplayBytes() { return DisplayBytes(BtlState().room_input_display.display()); }

// The battle's set-up says whether it is a room's (network kind 2).
void SetRoomBattle(bool on) { BtlState().BtlSessionWords.network_kind = on ? 2 : 0; }

std::string AwardQueueBytes() {
  Bytes b(4096);
  const int32_t n = Btl_AwardQueue().Save(b.data(), b.size());
  return std::string(b.begin(), b.begin() + std::max(n, 0));
}

void InstallFakeHostBlocks() {
  Btl_SetActivityCounters(&FakeKeeper());
  // The display's state, the network status and the computer players'
  // records are the battle's hosts' to write; the input displays, the
  // training's dummy and read-outs and the lesson's words are the battle's
  // own.
  BtlHosts hosts = BtlProc_Hosts();
  hosts.presenter = &RecordingPresenter();
  hosts.online = &RecordingOnline();
  hosts.cpu = &RecordingCpu();
  BtlProc_SetHosts(hosts);
}

void RemoveHostBlocks() {
  Btl_SetActivityCounters(nullptr);
  Btl_AwardQueue().Reset();
  BtlHosts hosts = BtlProc_Hosts();
  hosts.presenter = HeadlessHosts().presenter;
  hosts.online = HeadlessHosts().online;
  hosts.cpu = HeadlessHosts().cpu;
  BtlProc_SetHosts(hosts);
}

// ---- a small battle ----

Mrv6DataList* Table() {
  static Mrv6DataList* list = [] {
    Mrv6DataList* l = Mrv6DataList_New();
    for (int p = 0; p < 2; ++p) {
      auto* pattern = new Mrv6Pattern();
      for (int f = 0; f < 3; ++f) {
        Mrv6Frame& frame = pattern->frame_store.emplace_back();
        frame.image.duration = static_cast<uint16_t>(2 + f);
        frame.image.end_action = 1;
        pattern->frames.push_back(&frame);
      }
      l->patterns[static_cast<size_t>(p)] = pattern;
    }
    return l;
  }();
  return list;
}

void ClearBattle() {
  for (PLAYER_DATA& f : BtlState().PlayerData) {
    f.ReleaseAll();
    f.exist = 0;
  }
  BtlState().PlayerDataSpare.ReleaseAll();
  for (PL_EFFECT& e : BtlState().PlEffect) {
    if (e.exist != 0) e.Reset(battle::BtlState(), 0);
  }
  BtlState().EffectList = EffectList{};
  BtlState().EffectListPrevSave = EffectList{};
  BtlState().PlEffectCursor = 0;
  BtlState().BtlStatusStack.Clear();
  BtlState().BtlActiveFighter[0] = BtlState().BtlActiveFighter[1] = nullptr;
  UpdateList_Clear();
  BtlState().BtlObjectCreateCount = 0;
  BtlState().BtlCamera = CBtlCamera{};
  BtlState().BtlStateWords = BtlStateWords{};
  BtlState().BtlDrawFocus = BtlDrawFocus{};
  StopTimeList_Clear(&BtlState().StopTimeList);
  SlowMotionList_Clear();
  ResetCharaInputState(BtlState());
  MasterRandSeed(1234);
  g_host = FakeHostState{};
  BtlState().sound_fades = BtlSoundFades{};
  BtlState().screen_fade = BtlScreenFade{};
  BtlState().BtlStateSlotFlags = BtlStateSlotFlags{};
  BtlMode_ResetAll();
  Btl_GetWinMark().Reset(BtlState());
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) {
    info.total_score = 0;
    info.round_history[255] = 0;
    info.stage_time = StageValues{};
    info.timer = SideTimer{};
    info.bonus_tail_words[4] = 0;
    info.fervor_count = 0;
  }
}

void SetUpBattle() {
  ClearBattle();
  for (int i = 0; i < 2; ++i) {
    PLAYER_DATA& f = BtlState().PlayerData[i];
    f.exist = 1;
    f.player_no = static_cast<uint8_t>(i);
    f.side = static_cast<uint8_t>(i);
    f.player = &f;
    f.pos_x = (i == 0 ? -320 : 320) * 128;
    f.hp = 10000;
    f.pattern_data = Table();
    f.anim.patterns = Table();
    f.anim.pattern = 1;
    f.anim.frame = 2;
    f.frame = Table()->patterns[1]->frames[2];
    f.work_word_4 = Table()->patterns[1];
    f.move.name = "Mv_Neutral";
    f.last_move.name = "Mv_Start";
    f.moveable.time = 9999;
    f.moveable.value = 1;
    f.vec.words[0] = 512;
    f.skill_str.items = {"Skill_A"};
    f.skill_pat.items = {{1, 2}};
    BtlState().BtlActiveFighter[i] = &f;
  }
  BtlState().PlayerData[0].owner = &BtlState().PlayerData[1];
  PL_EFFECT& e = BtlState().PlEffect[7];
  e.exist = 1;
  e.player = &BtlState().PlayerData[0];
  e.parent = &BtlState().PlayerData[0];
  e.pos_y = -4096;
  BtlState().PlayerData[0].my_objects = {&e};
  BtlState().PlayerData[0].my_object_count = 1;
  BtlState().EffectList.count = 1;
  BtlState().EffectList.links[0] = &e;
  UpdateList_AddChara(&BtlState().PlayerData[0], false);
  UpdateList_AddChara(&BtlState().PlayerData[1], false);
  UpdateList_AddChara(&e, false);
  BtlState().BtlCamera.points = {{100, 0}, {-100, 0}};
  BtlState().BtlCamera.view.object = &BtlState().PlayerData[0];
  Btl_SetStopTimeAll(&BtlState().StopTimeList, 20);
  SlowMotionList_ApplyEffect(10);
  for (int i = 0; i < 10; ++i) MasterRandStep();
  // As in a running battle saved every frame: the previous-save list holds
  // the list of the last save, which a load also leaves behind.
  BtlState().EffectListPrevSave = BtlState().EffectList;
  BtlState().PlEffectCursor = 8;
  BtlState().sound_fades.music.Begin(30, 80);
  BtlState().sound_fades.effects[1].Begin(5, 0);
  BtlState().screen_fade.active = 1;
  BtlState().screen_fade.colour = 0x80102030u;
}

Bytes SaveImage(bool network = false) {
  static Bytes buffer(kBtlStateBufferSize);
  const size_t n = BtlState_Save(network, buffer.data(), buffer.size());
  EXPECT_GT(n, 0u);
  return Bytes(buffer.begin(), buffer.begin() + static_cast<long>(n));
}

class BattleStateImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallFakeHostBlocks();
    SetUpBattle();
  }
  void TearDown() override {
    ClearBattle();
    RemoveHostBlocks();
  }
};

// ---- every block of battle state, as the test sees it ----

// How to change a block's state and how to look at it without the image.
// A block of battle state that is not in save-all and load-all fails the
// walk below: its change survives the load. A block added to the image
// without an entry here fails the list comparison.
struct StateBlock {
  const char* name;
  std::function<void()> mutate;
  std::function<std::string()> observe;
  bool network = false;
  bool training_slot = false;
  bool tutorial_slot = false;
  bool room_battle = false;
};

std::string FighterBytes(const PLAYER_DATA& f) {
  Bytes b(1 << 16);
  BtlStateWriter w(b.data(), b.size());
  PLAYER_DATA_SaveState(w, f);
  // An absent fighter is its exist byte alone: what it held before it
  // left is not battle state.
  return std::string(b.begin(), b.begin() + static_cast<long>(w.size()));
}

template <class T>
std::string Raw(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

std::vector<StateBlock> StatefulBlocks() {
  return {
      {"achievement queue", [] { Btl_ReportAward(BtlAwardChange{BtlAwardChange::kAdd, -1, 30, 3, 1}); },
       [] { return AwardQueueBytes(); }},
      {"move and pattern serials",
       [] {
         BtlState().MoveSerialCounter += 5;
         BtlState().PatternSerial += 3;
       },
       [] { return Raw(BtlState().MoveSerialCounter) + Raw(BtlState().PatternSerial); }},
      {"fighters",
       [] {
         BtlState().PlayerData[1].pos_x += 128;
         BtlState().PlayerData[0].move.name = "Mv_Attack";
         BtlState().PlayerData[2].exist = 1;
         BtlState().BtlActiveFighter[1] = &BtlState().PlayerData[3];
       },
       [] {
         std::string s;
         for (const PLAYER_DATA& f : BtlState().PlayerData) s += FighterBytes(f) + "|";
         for (PLAYER_DATA* a : BtlState().BtlActiveFighter) s += std::to_string(BtlObject_Handle(a));
         return s;
       }},
      {"update list",
       [] {
         UpdateList_AddChara(&BtlState().PlayerData[2], false);
         BtlState().BtlUpdateList.entries[0].flags = kUpdateEntryRemoved;
       },
       [] {
         std::string s = std::to_string(BtlState().BtlUpdateList.count);
         for (const BtlUpdateEntry& e : BtlState().BtlUpdateList.entries) {
           if (e.object != nullptr || e.flags != 0) s += std::to_string(BtlObjectRef(e.object)) + "/" + std::to_string(e.flags) + ",";
         }
         return s;
       }},
      {"status stack", [] { BtlState().BtlStatusStack.Push({&BtlState().PlayerData[1], 3}); },
       [] {
         std::string s;
         for (const BtlStatusEntry& e : BtlState().BtlStatusStack.Entries()) {
           s += std::to_string(BtlObject_Handle(e.chara)) + ":" + std::to_string(e.value) + ",";
         }
         return s;
       }},
      {"battle camera",
       [] {
         BtlState().BtlCamera.points.push_back({5, 5});
         BtlState().BtlCamera.display.zoom = 0.5f;
         BtlState().BtlCamera.view.object = &BtlState().PlayerData[1];
       },
       [] {
         Bytes b(4096);
         const int32_t n = BtlCamera_Save(b.data());
         return std::string(b.begin(), b.begin() + n);
       }},
      {"round timer",
       [] {
         RoundTimer_Get().framesLeft -= 61;
         RoundTimer_Get().expired = 1;
       },
       [] {
         Bytes b(kRoundTimerImageSize);
         RoundTimer_SaveState(b.data());
         return std::string(b.begin(), b.end());
       }},
      {"effect objects",
       [] {
         BtlState().PlEffect[7].pos_y += 1;
         BtlState().PlEffect[7].unique = 1;
         BtlState().PlEffect[7].draw_prio = 74;
         BtlState().PlEffectCursor = 10;
         BtlState().PlEffect[9].exist = 1;
         BtlState().EffectList.links[1] = &BtlState().PlEffect[9];
         BtlState().EffectList.count = 2;
         BtlState().PlayerDataSpare.exist = 1;
         BtlState().PlayerDataSpare.hp = 5;
       },
       [] {
         std::string s = std::to_string(BtlState().EffectList.count) + "C" + std::to_string(BtlState().PlEffectCursor) + "U" +
                         std::to_string(BtlState().PlEffect[7].unique) + "P" + std::to_string(BtlState().PlEffect[7].draw_prio);
         for (int i = 0; i < kPlEffectCount; ++i) {
           if (BtlState().EffectList.links[i] != nullptr) s += "L" + std::to_string(i);
           if (BtlState().PlEffect[i].exist != 0) {
             s += "E" + std::to_string(i) + ":" + std::to_string(BtlState().PlEffect[i].pos_y);
           }
         }
         return s + FighterBytes(BtlState().PlayerDataSpare);
       }},
      {"battle state words",
       [] {
         BtlState().BtlStateWords.round_call_state = 2;
         BtlState().BtlStateWords.chara_view_off = 1;
         BtlState().BtlStateWords.finish_count = 9;
         Btl_RequestPause(1);
       },
       [] {
         const BtlStateWords& w = BtlState().BtlStateWords;
         Bytes pause(kPauseStateImageSize);
         PauseState_SaveState(pause.data());
         return Raw(w.round_call_state) + Raw(w.chara_view_off) + Raw(w.round_finish) + Raw(w.finish_delay) +
                Raw(w.finish_count) + Raw(w.round_call_override) + Raw(w.cutin_blackout) + Raw(w.special_stop) +
                std::string(pause.begin(), pause.end());
       }},
      {"battle settings",
       [] {
         StartParam_Get().rounds_to_win = 5;
         g_BtlSetting.table_b[5] = 3;
         g_BtlSetting.round_settings[2] = 7;
       },
       [] {
         Bytes b(CBtlSetting::kImageSize);
         g_BtlSetting.SaveState(b.data());
         return std::string(b.begin(), b.end());
       }},
      // A battle of an earlier test may have left the KO call's kind at 3.
      {"announcers", [] { Btl_GetAnnouncers().ko.variant = Btl_GetAnnouncers().ko.variant == 3 ? 4 : 3; },
       [] { return Raw(Btl_GetAnnouncers()); }},
      {"hit and combo displays",
       [] {
         BtlState().BtlHitDisp[1].SetInfoText("PUNISH", 2);
         BtlState().BtlComboDisp[0].record.hits += 4;
         BtlState().BtlComboDisp[0].record.PushRecent(9);
       },
       [] {
         Bytes b(8192);
         BtlStateWriter w(b.data(), b.size());
         HitDisp_SaveAll(BtlState(), w);
         return std::string(b.begin(), b.begin() + static_cast<long>(w.size()));
       }},
      {"round result",
       [] {
         BtlState().BtlRoundFlow.flash_alpha = 77;
         BtlResult_Get().finish_state = 201;
         BtlResult_Get().banner_scale = 0.25f;
         // The hand-over's ask to keep the match for its next round.
         BtlRound_SetRoundEndAction(kNextReentry);
         // The stage-result state's bonus rows half-way through.
         ScoreBonus_Get().rowFrames = 33;
         ScoreBonus_Get().rowCount = 2;
         ScoreBonus_Get().rows[1].timer = 5;
       },
       [] {
         Bytes b(kBtlResultImageSize);
         BtlResult_SaveState(b.data());
         return Raw(BtlState().BtlRoundFlow) + std::string(b.begin(), b.end()) + std::to_string(BtlRound_GetRoundEndAction()) +
                Raw(ScoreBonus_Get());
       }},
      {"cut-in blackout",
       [] {
         BtlState().BtlCutIn.stage_prio[1] = 3;
         BtlState().BtlCutIn.processes.push_back(BtlCutInProc_Init(1));
       },
       [] {
         Bytes b(4096);
         const int32_t n = BtlCutIn_Save(b.data());
         return std::string(b.begin(), b.begin() + n);
       }},
      {"stop list", [] { Btl_SetStopTimeAll(&BtlState().StopTimeList, 5); StopTimeList_Update(&BtlState().StopTimeList); },
       [] {
         Bytes b(4096);
         const int32_t n = StopTimeList_Save(b.data());
         return std::string(b.begin(), b.begin() + n);
       }},
      {"cockpit", [] { g_host.cockpit[2] = 4000; }, [] { return Raw(g_host.cockpit); }},
      {"GRV gauge",
       [] {
         BtlState().GrvGaugeState.gauge[1].cells = 4;
         BtlState().GrvGaugeState.judge_timer += 77;
         BtlState().GrvGaugeState.shown_ratio = 0.25f;
         BtlState().GrvGaugeState.flash_start[0][3] = 12;
       },
       [] {
         Bytes b(kGrvGaugeStateSize);
         GrvGauge_SaveState(b.data());
         return std::string(b.begin(), b.end());
       }},
      {"battle input state",
       [] {
         BtlState().BattleInput.battle_frame += 7;
         BtlState().SideLines[1].entries[3].buttons[2] = 1;
         // The finish sequence's ask for the next round.
         SceneEntryCode = 1;
       },
       [] { return Raw(BtlState().BattleInput) + Raw(BtlState().SideLines) + Raw(SceneEntryCode); }},
      // With the cockpit's panel: a mark handed over and not yet taken, and
      // the panel's own copy, which lags the record by that mark.
      {"win marks",
       [] {
         Btl_GetWinMark().AddWin(BtlState(), 1, 3);
         Btl_GetWinMark().AddRoundResult(1);
         Btl_GetWinMark().Update(BtlState());
         BtlWinMarkPanel& panel = Btl_GetWinMarkPanel();
         panel.marks.push_back({"winmk_1_0", 804, 90});
         panel.restart = 1;
         panel.copy.rounds_played = 4;
       },
       [] {
         Bytes b(2 * kWinMarkImageSize);
         Btl_GetWinMark().SaveState(b.data());
         const BtlWinMarkPanel& panel = Btl_GetWinMarkPanel();
         panel.copy.SaveState(b.data() + kWinMarkImageSize);
         std::string s(b.begin(), b.end());
         s += Raw(panel.restart);
         for (const WinMarkAnimRequest& m : panel.marks) s += m.name + Raw(m.x) + Raw(m.y);
         return s;
       }},
      {"draw focus", [] { BtlState().BtlDrawFocus.side = 1; }, [] { return Raw(BtlState().BtlDrawFocus); }},
      {"network status", [] { g_host.net[1] = 44; }, [] { return Raw(g_host.net); }, true},
      {"replay input",
       [] {
         BtlState().BtlSessionWords.replay_mode = kReplayModeRecord;
         BtlState().ReplayInput.rounds.resize(1);
         InputRle_Push(&BtlState().ReplayInput.rounds[0].streams[0], 0x12);
       },
       [] {
         std::string s = std::to_string(BtlState().BtlSessionWords.replay_mode) + "/" + std::to_string(BtlState().ReplayInput.rounds.size());
         for (const ReplayRound& r : BtlState().ReplayInput.rounds) {
           for (const ReplayInputStream& st : r.streams) s += std::string(st.entries.begin(), st.entries.end()) + ";";
         }
         return s;
       }},
      {"side blocks",
       [] {
         BtlState().BtlSideBlock[1].battle_time += 3;
         BtlState().BtlPcInfo[1].total_score += 1LL << 40;
         BtlState().BtlPcInfo[0].round_history[255] = 9;
         BtlState().BtlPcInfo[1].stage_time.entries[31] = 5;
         BtlState().BtlPcInfo[0].timer.speedLevel = 2;
         BtlState().BtlPcInfo[1].bonus_tail_words[4] = 6;
         BtlState().BtlSideVars[1].values[255] = -4;
         BtlState().BtlSideVars[0].skill_counts[16] = 2;
       },
       [] {
         std::string s = Raw(BtlState().BtlSideBlock) + Raw(BtlState().BtlSideVars);
         for (const CBtlPcInfo& info : BtlState().BtlPcInfo) {
           s += Raw(info.total_score) + Raw(info.round_history) + Raw(info.stage_time) + Raw(info.timer) +
                Raw(info.bonus_tail_words);
         }
         return s;
       }},
      {"music fade", [] { BtlState().sound_fades.music.Advance(); }, [] { return Raw(BtlState().sound_fades.music); }},
      {"sound-effect fades",
       [] {
         BtlState().sound_fades.effects[0].current = 9;
         BtlState().sound_fades.effects[1].Advance();
       },
       [] { return Raw(BtlState().sound_fades.effects); }},
      {"direction tables", [] { std::swap(BtlState().DirReverse[1], BtlState().DirReverse[2]); },
       [] { return Raw(BtlState().DirMirror) + Raw(BtlState().DirReverse); }},
      {"global input record", [] { BtlState().GlobalInputRecord.words[9] = 77; }, [] { return Raw(BtlState().GlobalInputRecord); }},
      {"cut-in serial", [] { BtlState().BtlStateWords.cutin_serial += 1; }, [] { return Raw(BtlState().BtlStateWords.cutin_serial); }},
      {"slow motion", [] { SlowMotionList_Step(); },
       [] {
         Bytes b(4096);
         const int32_t n = SlowMotionList_Save(b.data());
         return std::string(b.begin(), b.begin() + n);
       }},
      {"battle process",
       [] {
         BtlState().BtlProc.fast_forward = 1;
         g_BtlSetting.lead[2] += 9;
       },
       [] { return Raw(BtlState().BtlProc.fast_forward) + Raw(g_BtlSetting.lead); }},
      {"stage colours", [] { BtlBg_SetBgColor(0x204060); },
       [] { return Raw(BtlBg_GetCharaColor()) + Raw(BtlBg_GetBgColor()) + Raw(BtlBg_GetBgSpecular()); }},
      {"battle random generator", [] { MasterRandStep(); }, [] { return Raw(*GetMasterRandGen()); }},
      {"screen fade",
       [] {
         BtlState().screen_fade.priority = 128;
         BtlState().screen_fade.blue = 7;
         BtlState().screen_fade.length = -3;
       },
       [] {
         const BtlScreenFade& f = BtlState().screen_fade;
         return Raw(f.active) + Raw(f.colour) + Raw(f.red) + Raw(f.green) + Raw(f.blue) + Raw(f.priority) +
                Raw(f.start_alpha) + Raw(f.end_alpha) + Raw(f.frame) + Raw(f.length);
       }},
      {"input display", [] { BtlState().training_input_display.PushEntry(1, 6, 3); },
       [] { return DisplayBytes(BtlState().training_input_display); }, false, true},
      {"CPU controllers", [] { g_host.cpu[2] = 5; }, [] { return Raw(g_host.cpu); }},
      {"network input display",
       [] {
         CNetworkInputDisplay& d = BtlState().room_input_display;
         if (d.GetActive() != 0) {
           d.Clear();
         } else {
           d.Setup(nullptr, nullptr);
         }
       },
       [] { return RoomDisplayBytes(); }, true, false, false, true},
      {"bound capture", [] { BtlState().BoundCapture[1].push = -7; }, [] { return Raw(BtlState().BoundCapture); }},
      {"training recorder",
       [] {
         BtlState().TrainingRec.slot_state[0] = 2;
         // The dummy's log a few frames on in its playback.
         InputLog_Get(kInputLogDummy).count += 7;
         InputLog_Get(kInputLogAssist).slots[3].length = 40;
       },
       [] {
         const TrainingRecorder& t = BtlState().TrainingRec;
         std::string s = Raw(t.slot_state) + Raw(t.pause) + Raw(t.side) + Raw(t.words);
         for (int32_t id : {kInputLogAssist, kInputLogDummy}) {
           const InputLog& log = InputLog_Get(id);
           s += Raw(log.count) + Raw(log.state) + Raw(log.slot_in_use) + Raw(log.input);
           for (const InputLogSlot& slot : log.slots) s += Raw(slot.start) + Raw(slot.length);
         }
         return s;
       },
       false, true},
      {"training mode",
       [] {
         BtlTrainingDummyWords& d = BtlState().training_dummy;
         d.replay_phase = d.replay_phase == 2 ? 1 : 2;
         d.fn_hold_frames += 3;
         BtlTrainingReadouts& r = BtlState().training_readouts;
         r.panel[1].curFrames += 4;
         r.panel_shown[0] ^= 1;
         r.damage.hitSerial += 1;
         BtlState().BtlTrainingLog.count += 1;
         BtlState().BtlTrainingSettings.cpu_level = BtlState().BtlTrainingSettings.cpu_level == 3 ? 1 : 3;
       },
       [] {
         const BtlTrainingReadouts& r = BtlState().training_readouts;
         return Raw(BtlState().training_dummy) + Raw(r.panel_shown) + Raw(r.panel) + Raw(r.damage) +
                Raw(BtlState().BtlTrainingLog) + Raw(BtlState().BtlTrainingSettings.cpu_level);
       },
       false, true},
      {"position order",
       [] {
         int32_t& place = BtlState().position_order[0];
         place = place == 5 ? 6 : 5;
       },
       [] { return Raw(Btl_GetPositionBuffer(0, 0)) + Raw(Btl_GetPositionBuffer(0, 1)); }},
      // The tutorial slot's form of the lesson's words.
      {"tutorial manager",
       [] {
         BtlLessonRound& r = BtlState().lesson_words.round;
         r.step_word += 1;
         r.pending_reversal = r.pending_reversal == 2 ? 1 : 2;
       },
       [] {
         const BtlLessonRound& r = BtlState().lesson_words.round;
         return Raw(r.step_word) + Raw(r.pending_reversal);
       },
       false, false, true},
      // What a challenger's won versus match changes inside its frame.
      {"mode words",
       [] {
         g_BtlSetting.SetMainSide(1 - g_BtlSetting.GetMainSide());
         g_BtlSetting.SetSinglePlayKind(g_BtlSetting.GetSinglePlayKind() == kSinglePlayNone ? kSinglePlayScoreAttack
                                                                                             : kSinglePlayNone);
         g_BtlSetting.remembered_kind = g_BtlSetting.remembered_kind == kSinglePlaySurvival ? -1 : kSinglePlaySurvival;
       },
       [] {
         return Raw(g_BtlSetting.GetMainSide()) + Raw(g_BtlSetting.GetSinglePlayKind()) +
                Raw(g_BtlSetting.remembered_kind);
       }},
      {"start record",
       [] {
         BtlState().BtlRoundRecord.stored_seconds = 75;
         BtlState().BtlStageTalkFlag = 0;
       },
       [] { return Raw(BtlState().BtlRoundRecord) + Raw(BtlState().BtlStageTalkFlag); }},
      // A request stored during a frame that a rollback steps again.
      {"exit request",
       [] { BtlExitRequest_Set(BtlState().BtlExitRequest == 3 ? 13 : 3); },
       [] { return Raw(BtlState().BtlExitRequest); }},
      // A skip of the entrances in the middle of its black.
      {"battle intro",
       [] {
         BtlState().BtlIntro.state = BtlState().BtlIntro.state == kIntroSkipFade ? kIntroRoundStart : kIntroSkipFade;
         BtlState().BtlIntro.fade += 500;
         BtlState().BtlIntro.skip_fade ^= 1;
       },
       [] {
         const BtlIntroState& s = BtlState().BtlIntro;
         return Raw(s.state) + Raw(s.fade) + Raw(s.skip_fade);
       }},
  };
}

TEST_F(BattleStateImageTest, BlockListIsTheListOfStatefulBlocks) {
  std::vector<std::string> image_blocks;
  for (const BtlStateBlockInfo& b : BtlState_Blocks()) image_blocks.push_back(b.name);
  std::vector<std::string> known;
  for (const StateBlock& b : StatefulBlocks()) known.push_back(b.name);
  EXPECT_EQ(image_blocks, known);
  int32_t last = 0;
  for (const BtlStateBlockInfo& b : BtlState_Blocks()) {
    EXPECT_GT(b.number, last) << b.name << " is out of the image's order";
    last = b.number;
  }
}

TEST_F(BattleStateImageTest, LoadRestoresEveryBlockOfBattleState) {
  for (const StateBlock& block : StatefulBlocks()) {
    SCOPED_TRACE(block.name);
    SetUpBattle();
    BtlState().BtlStateSlotFlags.training_slot = block.training_slot;
    BtlState().BtlStateSlotFlags.tutorial_in_save = block.tutorial_slot;
    SetRoomBattle(block.room_battle);
    const Bytes image = SaveImage(block.network);
    const std::string before = block.observe();
    block.mutate();
    ASSERT_NE(block.observe(), before) << "the change does not show";
    ASSERT_TRUE(BtlState_Load(block.network, image.data(), image.size()));
    EXPECT_EQ(block.observe(), before);
    // Nothing else moved: saving again gives the same image.
    EXPECT_EQ(SaveImage(block.network), image);
  }
  BtlState().BtlStateSlotFlags = BtlStateSlotFlags{};
}

// The load passes over runs and stretches of empty update-list entries a
// run or a stretch at a time: an entry alone at any place of its stretch
// is still read, and one the image leaves empty is cleared, even when all
// it holds is its flags.
TEST_F(BattleStateImageTest, AnUpdateEntryAloneInItsRunComesBackAtEveryPlace) {
  for (int32_t at = 32; at < 64; ++at) {
    for (const bool flags_only : {false, true}) {
      SCOPED_TRACE(testing::Message() << at << (flags_only ? " flags only" : ""));
      SetUpBattle();
      BtlUpdateList& list = BtlState().BtlUpdateList;
      const int32_t other = at + 32;
      list.entries[at] = BtlUpdateEntry{flags_only ? nullptr : &BtlState().PlayerData[1], kUpdateEntryRemoved};
      const Bytes image = SaveImage(false);
      list.entries[at] = BtlUpdateEntry{};
      list.entries[other] = BtlUpdateEntry{flags_only ? nullptr : &BtlState().PlayerData[0], kUpdateEntryNew};
      ASSERT_TRUE(BtlState_Load(false, image.data(), image.size()));
      EXPECT_EQ(list.entries[at].object, flags_only ? nullptr : &BtlState().PlayerData[1]);
      EXPECT_EQ(list.entries[at].flags, kUpdateEntryRemoved);
      EXPECT_EQ(list.entries[other].object, nullptr);
      EXPECT_EQ(list.entries[other].flags, 0);
    }
  }
}

// The shared input display rides only in the network images of a room's
// battle: another battle's images, and a plain image of the room's, are
// as they were without it.
TEST_F(BattleStateImageTest, OnlyARoomsBattleCarriesTheSharedInputDisplay) {
  SetRoomBattle(true);
  const Bytes room = SaveImage(true);
  SetRoomBattle(false);
  const Bytes room_plain = SaveImage(false);
  const Bytes other = SaveImage(true);
  EXPECT_EQ(room.size(), other.size() + CBtlInputDisp::kBytes);
  SetRoomBattle(true);
  EXPECT_EQ(SaveImage(false).size(), room_plain.size());
  // Its rows come back with the room's image.
  CNetworkInputDisplay& d = BtlState().room_input_display;
  d.Clear();
  const Bytes marked = SaveImage(true);
  d.Setup(nullptr, nullptr);
  ASSERT_TRUE(BtlState_Load(true, marked.data(), marked.size()));
  EXPECT_EQ(d.GetActive(), 0);
  SetRoomBattle(false);
}

TEST_F(BattleStateImageTest, SaveLoadSaveGivesTheSameBytes) {
  for (bool network : {false, true}) {
    const Bytes first = SaveImage(network);
    ASSERT_TRUE(BtlState_Load(network, first.data(), first.size()));
    EXPECT_EQ(SaveImage(network), first);
  }
}

// ---- the rollback snapshot ----

Bytes SaveSnapshot(bool network = true) {
  Bytes buffer(kBtlStateBufferSize);
  const size_t n = BtlSnapshot_Save(network, buffer.data(), buffer.size());
  EXPECT_GT(n, 0u);
  buffer.resize(n);
  return buffer;
}

// A record that took a snapshot in another battle first takes its room's
// battle's snapshots with the shared display all the same: a rollback gives
// the display back as it was, as every machine of the room steps it.
TEST_F(BattleStateImageTest, ARoomsBattleAfterAnotherSnapshotsItsSharedInputDisplay) {
  SetRoomBattle(false);
  SaveSnapshot(true);
  SetRoomBattle(true);
  CNetworkInputDisplay& d = BtlState().room_input_display;
  d.Clear();
  const Bytes snapshot = SaveSnapshot(true);
  d.Setup(nullptr, nullptr);
  ASSERT_TRUE(BtlSnapshot_Load(true, snapshot.data(), snapshot.size()));
  EXPECT_EQ(d.GetActive(), 0);
  SetRoomBattle(false);
}

// The snapshot is the image's state kept the fast way: every block a
// change of which the image's load undoes, the snapshot's undoes too, and
// the battle it gives back saves the very image it was taken beside.
TEST_F(BattleStateImageTest, SnapshotLoadRestoresEveryBlockOfBattleState) {
  for (const StateBlock& block : StatefulBlocks()) {
    SCOPED_TRACE(block.name);
    SetUpBattle();
    BtlState().BtlStateSlotFlags.training_slot = block.training_slot;
    BtlState().BtlStateSlotFlags.tutorial_in_save = block.tutorial_slot;
    SetRoomBattle(block.room_battle);
    const Bytes image = SaveImage(block.network);
    const Bytes snapshot = SaveSnapshot(block.network);
    const std::string before = block.observe();
    block.mutate();
    ASSERT_NE(block.observe(), before) << "the change does not show";
    ASSERT_TRUE(BtlSnapshot_Load(block.network, snapshot.data(), snapshot.size()));
    EXPECT_EQ(block.observe(), before);
    EXPECT_EQ(SaveImage(block.network), image);
  }
  BtlState().BtlStateSlotFlags = BtlStateSlotFlags{};
}

// Every field of a side's information that its image block carries comes
// back from a snapshot as the image's load gives it back, each its own
// value; what the image leaves out (the records the menus and the match's
// end keep) stays as the load finds it, for both.
TEST_F(BattleStateImageTest, SnapshotGivesBackASidesInfoAsItsImageDoes) {
  Bytes pattern(CBtlPcInfo::kImageSize);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + 3);
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) ASSERT_EQ(info.LoadState(pattern.data()), CBtlPcInfo::kImageSize);
  BtlState().BtlPcInfo[1].bonus_tail_words[0] = 99;  // the two sides differ
  const Bytes image = SaveImage(true);
  const Bytes snapshot = SaveSnapshot();
  const auto scramble = [](int32_t n) {
    Bytes other(CBtlPcInfo::kImageSize, static_cast<uint8_t>(0x50 + n));
    for (CBtlPcInfo& info : BtlState().BtlPcInfo) {
      info.LoadState(other.data());
      info.vs_won = 4 + n;
      info.game_points = 1200 + n;
      info.survival_opponents = {7, n};
      info.timer.framesLeft = 321 + n;
    }
  };
  const auto sides = [] {
    std::string s;
    for (const CBtlPcInfo& info : BtlState().BtlPcInfo) {
      Bytes b(CBtlPcInfo::kImageSize);
      info.SaveState(b.data());
      s += std::string(b.begin(), b.end()) + Raw(info.vs_won) + Raw(info.game_points) + Raw(info.timer.framesLeft) +
           std::to_string(info.survival_opponents.at(1)) + ";";
    }
    return s;
  };
  scramble(1);
  ASSERT_TRUE(BtlState_Load(true, image.data(), image.size()));
  const std::string by_image = sides();
  const Bytes image_again = SaveImage(true);
  scramble(1);
  ASSERT_TRUE(BtlSnapshot_Load(true, snapshot.data(), snapshot.size()));
  EXPECT_EQ(sides(), by_image);
  EXPECT_EQ(SaveImage(true), image_again);
  EXPECT_EQ(BtlState().BtlPcInfo[0].vs_won, 5) << "the records the image leaves out are left alone";
}

// Every field of the camera that its image carries comes back from a
// snapshot, each its own value; the word the image leaves out stays as the
// load finds it.
void FillCamera(int32_t v) {
  CBtlCamera& cam = BtlState().BtlCamera;
  const auto next = [&v] { return ++v; };
  for (CBtlCamera_Element* e : std::initializer_list<CBtlCamera_Element*>{
           &cam.display, &cam.smoothed, &cam.view, &cam.offset, &cam.focus[0], &cam.focus[1], &cam.clip_transition}) {
    e->object = &BtlState().PlayerData[next() % 2];
    e->x = next();
    e->y = next();
    e->z = next();
    e->zoom = static_cast<float>(next()) * 0.5f;
  }
  for (CBtlFocusCamera_Element* f : {&cam.focus[0], &cam.focus[1], &cam.clip_transition}) {
    for (int32_t* w : {&f->in_kind, &f->out_kind, &f->state, &f->counter, &f->in_frames, &f->hold_frames,
                       &f->out_frames}) {
      *w = next();
    }
    f->t = static_cast<float>(next());
    f->weight = static_cast<float>(next());
  }
  for (int32_t* w : {&cam.zoom_dir, &cam.narrow_delay, &cam.clipping, &cam.lock_flags, &cam.lock_frames,
                     &cam.quake_active, &cam.stage_width, &cam.eye_units[0], &cam.eye_units[2], &cam.bounds.left,
                     &cam.bounds.bottom}) {
    *w = next();
  }
  for (BtlQuakeSlot& q : cam.quakes) {
    q.strength = next();
    q.frames = static_cast<int16_t>(next());
    q.kind = static_cast<int16_t>(next());
  }
  for (float* f : {&cam.fov, &cam.vanishing_point, &cam.vertical_offset, &cam.half_w, &cam.half_h, &cam.inv_half_w,
                   &cam.inv_half_h, &cam.ratio, &cam.eye.x, &cam.eye.z, &cam.fixed_eye.y, &cam.history_shift}) {
    *f = static_cast<float>(next()) * 0.25f;
  }
  for (BtlMatrix* m : {&cam.V, &cam.V2, &cam.P, &cam.S, &cam.PS, &cam.VPS}) {
    m->m[0][1] = static_cast<float>(next());
    m->m[3][2] = static_cast<float>(next());
  }
  core::RandGen_Seed(&cam.rand, next());
  cam.points.assign(static_cast<size_t>(v % 3 + 1), BtlCameraPoint{next(), next()});
  BtlMatrix h;
  h.m[1][1] = static_cast<float>(next());
  cam.history.assign(static_cast<size_t>(v % 2 + 1), h);
  cam.history_saved = static_cast<uint8_t>(next() % 2);
  for (int32_t& w : BtlState().BtlQuakeTable) w = next();
  cam.extra_word = next();
}

std::string CameraImage() {
  Bytes b(BtlCamera_Size());
  const int32_t n = BtlCamera_Save(b.data());
  return std::string(b.begin(), b.begin() + n);
}

TEST_F(BattleStateImageTest, SnapshotGivesTheCameraBackAsItsImageDoes) {
  FillCamera(1000);
  const std::string before = CameraImage();
  const Bytes snapshot = SaveSnapshot();
  FillCamera(5001);
  ASSERT_NE(CameraImage(), before);
  const int32_t left_out = BtlState().BtlCamera.extra_word;
  ASSERT_TRUE(BtlSnapshot_Load(true, snapshot.data(), snapshot.size()));
  EXPECT_EQ(CameraImage(), before);
  EXPECT_EQ(BtlState().BtlCamera.extra_word, left_out) << "the word the image leaves out is left alone";
  BtlState().BtlCamera = CBtlCamera();
}

// A GRV judge is counted into the side's information inside the frame that
// judges: a rollback across that frame steps the judge again and must count
// it once, not twice.
TEST_F(BattleStateImageTest, AJudgeSteppedAgainAfterARollbackCountsOnce) {
  BattleInfo kept_info = BtlState().BattleInfo;
  BtlState().BattleInfo = BattleInfo();
  Cockpit_ResetRoundValuesAndMode();
  CBtlGrvGauge (&gauge)[2] = BtlState().GrvGaugeState.gauge;
  for (CBtlGrvGauge& g : gauge) g.ClearParams();
  gauge[0].cells = 8;
  gauge[1].cells = 1;
  GrvJudge_Trigger();
  const Bytes snapshot = SaveSnapshot();
  const GrvSideInput in[2];
  ASSERT_EQ(GrvGauge_StepFrame(false, true, in), 2);
  ASSERT_EQ(BtlState().BtlPcInfo[0].fervor_count, 1);
  ASSERT_TRUE(BtlSnapshot_Load(true, snapshot.data(), snapshot.size()));
  EXPECT_EQ(BtlState().BtlPcInfo[0].fervor_count, 0);
  ASSERT_EQ(GrvGauge_StepFrame(false, true, in), 2);
  EXPECT_EQ(BtlState().BtlPcInfo[0].fervor_count, 1);
  EXPECT_EQ(BtlState().BtlPcInfo[1].fervor_count, 0);
  BtlState().BattleInfo = kept_info;
  Cockpit_ResetRoundValuesAndMode();
}

// Objects that came and went between the snapshot and its load: an effect
// spawned since leaves play, one that ended since comes back with its
// strings and children, and the lists are the snapshot's.
TEST_F(BattleStateImageTest, SnapshotTakesBackSpawnsAndEndsOfEffects) {
  PLAYER_DATA& owner = BtlState().PlayerData[0];
  owner.move.name = std::string(40, 'm');  // longer than a string keeps in place
  const Bytes image = SaveImage(true);
  const Bytes snapshot = SaveSnapshot();
  PL_EFFECT& spawned = BtlState().PlEffect[9];
  spawned.exist = 1;
  spawned.move.name = "Mv_Spawned";
  BtlState().EffectList.links[BtlState().EffectList.count++] = &spawned;
  BtlState().PlEffect[7].Reset(battle::BtlState(), 0);
  owner.my_objects = {&spawned, nullptr, &spawned};
  owner.move.name = "Mv_Other";
  ASSERT_NE(SaveImage(true), image);
  ASSERT_TRUE(BtlSnapshot_Load(true, snapshot.data(), snapshot.size()));
  EXPECT_EQ(SaveImage(true), image);
  EXPECT_EQ(spawned.exist, 0);
  EXPECT_EQ(BtlState().PlEffect[7].exist, 1);
  EXPECT_EQ(owner.move.name, std::string(40, 'm'));
  ASSERT_EQ(owner.my_objects.size(), 1u);
  EXPECT_EQ(owner.my_objects[0], &BtlState().PlEffect[7]);
}

// An effect object comes back byte for byte, the fields the image leaves
// out too: what was zero when the snapshot was taken and is set now reads
// zero again, what was set and is zero now comes back, at either end of
// the record and beside the parts a byte copy passes by (the names, the
// child list).
TEST_F(BattleStateImageTest, SnapshotGivesAnEffectBackByteForByte) {
  PL_EFFECT& e = BtlState().PlEffect[7];
  e.player_no = 1;
  e.hit_rects[3].left = 9;
  e.user_params[15] = 0x01020304;
  e.my_object_count = 6;
  e.move.name = "Mv_Spark";
  const Bytes snapshot = SaveSnapshot();
  e.player_no = 0;
  e.hit_rects[3].left = 0;
  e.user_params[15] = 0;
  e.my_object_count = 0;
  e.pos_y = 0;
  e.control_type = 7;
  e.work_list_b[9] = 5;
  e.hit_rects[7].bottom = 11;
  e.moveable.time = 3;
  e.fireball_limit[9] = 2;
  e.user_params[14] = 8;
  e.unique = 1;
  e.spawn_move_serial = 12;
  e.mv_unique[5] = 4;
  e.parent = &BtlState().PlayerData[1];
  e.line_prim = nullptr;
  ASSERT_NE(SaveSnapshot(), snapshot);
  ASSERT_TRUE(BtlSnapshot_Load(true, snapshot.data(), snapshot.size()));
  EXPECT_EQ(SaveSnapshot(), snapshot);
  EXPECT_EQ(e.user_params[15], 0x01020304);
  EXPECT_EQ(e.control_type, 0);
  EXPECT_EQ(e.move.name, "Mv_Spark");
}

// A fighter's record goes back in one copy over the parts a byte copy must
// pass by: what it owns or shares through a pointer (its status, script,
// data set, owned objects) and its lists' storage keep their own words, while
// the fields around them come back.
TEST_F(BattleStateImageTest, SnapshotLeavesWhatAFighterHoldsByPointerInPlace) {
  PLAYER_DATA& p = BtlState().PlayerData[0];
  // Never followed by a snapshot: only their words are looked at.
  auto* status = reinterpret_cast<CHARA_STATUS*>(uintptr_t{0x5100});
  auto* script = reinterpret_cast<CBtlMoveList*>(uintptr_t{0x5200});
  auto* owned = reinterpret_cast<CBtlOwnedObject*>(uintptr_t{0x5300});
  auto* extra = reinterpret_cast<CBtlOwnedObject*>(uintptr_t{0x5400});
  auto* data = reinterpret_cast<CCharaDataSet*>(uintptr_t{0x5500});
  p.status = status;
  p.script = script;
  p.owned_obj = owned;
  p.extra_obj = extra;
  p.chara_data_set = data;
  p.after_image.entries.reserve(PcAfterImage::kMaxEntries);
  p.input_history.entries.reserve(InputHistory::kEntries);
  p.after_image.entries.resize(2);
  p.input_history.entries.resize(3);
  const auto* trail_storage = p.after_image.entries.data();
  const auto* history_storage = p.input_history.entries.data();
  p.hp = 4321;
  const Bytes snapshot = SaveSnapshot();
  p.hp = 1;
  p.after_image.entries.resize(1);
  p.input_history.entries.clear();
  const bool loaded = BtlSnapshot_Load(true, snapshot.data(), snapshot.size());
  EXPECT_TRUE(loaded);
  EXPECT_EQ(p.hp, 4321);
  EXPECT_EQ(p.status, status);
  EXPECT_EQ(p.script, script);
  EXPECT_EQ(p.owned_obj, owned);
  EXPECT_EQ(p.extra_obj, extra);
  EXPECT_EQ(p.chara_data_set, data);
  EXPECT_EQ(p.after_image.entries.size(), 2u);
  EXPECT_EQ(p.input_history.entries.size(), 3u);
  EXPECT_EQ(p.after_image.entries.data(), trail_storage);
  EXPECT_EQ(p.input_history.entries.data(), history_storage);
  EXPECT_GE(p.input_history.entries.capacity(), static_cast<size_t>(InputHistory::kEntries));
  p.status = nullptr;
  p.script = nullptr;
  p.owned_obj = nullptr;
  p.extra_obj = nullptr;
  p.chara_data_set = nullptr;
}

// Every field of both hit displays comes back from a snapshot, each its own
// value, the texts too (one longer than a string keeps in place, one empty)
// and the entries the image carries.
TEST_F(BattleStateImageTest, SnapshotGivesBackEveryFieldOfTheHitDisplays) {
  const auto fill = [](int32_t base, const std::string& text) {
    for (CBtlHitDisp& hit : BtlState().BtlHitDisp) {
      int32_t v = base + 100 * hit.side;
      for (int32_t* word : {&hit.indicator_index, &hit.update_count, &hit.indicator_kind, &hit.indicator_frames,
                            &hit.announce.active, &hit.announce.side, &hit.announce.kind, &hit.announce.restart,
                            &hit.announce.frame, &hit.announce.reserved, &hit.window.active, &hit.window.side,
                            &hit.window.kind, &hit.window.restart, &hit.window.frame, &hit.window.reserved,
                            &hit.text_list.mode, &hit.text_list.display_time}) {
        *word = ++v;
      }
      hit.indicator_alpha = static_cast<float>(++v) / 4.0f;
      hit.reserved = static_cast<float>(++v) / 8.0f;
      int32_t line = 0;
      for (HitDispTextList::Slot& slot : hit.text_list.slots) {
        for (int32_t* word : {&slot.state, &slot.timer, &slot.shown_frames, &slot.colour}) *word = ++v;
        slot.text = line == 2 ? std::string() : text + std::to_string(line);
        ++line;
      }
      hit.entries.assign(static_cast<size_t>(1 + hit.side), HitDispEntry{});
      for (HitDispEntry& e : hit.entries) {
        e.active = ++v, e.reserved = ++v, e.state = ++v, e.frame = ++v;
        e.alpha = static_cast<float>(++v) / 2.0f;
        e.text = text + "entry";
      }
    }
  };
  const auto image = [] {
    Bytes b(8192);
    BtlStateWriter w(b.data(), b.size());
    for (const CBtlHitDisp& hit : BtlState().BtlHitDisp) hit.SaveState(w);
    return std::string(b.begin(), b.begin() + static_cast<long>(w.size()));
  };
  BtlState().BtlHitDisp[1].side = 1;
  fill(1000, "A LINE LONGER THAN A STRING KEEPS IN PLACE ");
  const std::string kept = image();
  const Bytes snapshot = SaveSnapshot();
  fill(5000, "B");
  BtlState().BtlHitDisp[0].entries.clear();
  ASSERT_NE(image(), kept);
  ASSERT_TRUE(BtlSnapshot_Load(true, snapshot.data(), snapshot.size()));
  EXPECT_EQ(image(), kept);
  EXPECT_EQ(BtlState().BtlHitDisp[0].text_list.slots[2].text, "");
}

// What is not this battle's own snapshot, as it was taken, is refused
// whole and leaves the battle as it was.
TEST_F(BattleStateImageTest, SnapshotRefusesWhatIsNotItsOwnAndChangesNothing) {
  const Bytes snapshot = SaveSnapshot();
  // Another battle's record, the same battle in every respect.
  auto other = std::make_unique<BattleState>(HeadlessHosts());
  Bytes foreign;
  {
    BtlStateScope scope(*other);
    foreign = SaveSnapshot();
  }
  BtlState().PlayerData[0].pos_x = 777;
  MasterRandStep();
  const Bytes now = SaveImage(true);
  struct Case {
    const char* what;
    Bytes bytes;
    bool network;
  };
  std::vector<Case> cases;
  cases.push_back({"cut short", Bytes(snapshot.begin(), snapshot.end() - 1), true});
  cases.push_back({"header only", Bytes(snapshot.begin(), snapshot.begin() + 40), true});
  cases.push_back({"empty", Bytes(), true});
  cases.push_back({"taken under other conditions", snapshot, false});
  cases.push_back({"another battle's", foreign, true});
  cases.push_back({"an image, not a snapshot", SaveImage(true), true});
  // A damaged byte in each word of the body's first 128 bytes (the seal
  // sums the words in lanes, which a wide pass takes 32 bytes at a time), in
  // its middle and its last byte.
  std::vector<size_t> damaged = {snapshot.size() / 2, snapshot.size() - 1};
  for (size_t word = 0; word < 16; ++word) damaged.push_back(40 + 8 * word + word % 8);
  for (size_t at : damaged) {
    Bytes bad = snapshot;
    bad[at] ^= 0x10;
    cases.push_back({"a damaged byte", bad, true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(BtlSnapshot_Load(c.network, c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(SaveImage(true), now);
  }
  // Bytes after the snapshot (the image the session keeps there) are not
  // read.
  Bytes longer = snapshot;
  longer.insert(longer.end(), 64, 0xEE);
  EXPECT_EQ(BtlSnapshot_Size(longer.data(), longer.size()), snapshot.size());
  EXPECT_TRUE(BtlSnapshot_Load(true, longer.data(), longer.size()));
}

// The seal only proves the bytes are the ones a save wrote; the walk that
// reads them still holds every count and length to the bytes left. A body
// cut anywhere, with its header and seal made to match, is refused and
// changes nothing: through the update list, the fighters, the effects'
// list, the region of their records, their names and child lists, and the
// blocks after them.
TEST_F(BattleStateImageTest, SnapshotRefusesABodyCutShortEvenUnderAMatchingSeal) {
  for (int i = 0; i < 3; ++i) {
    PL_EFFECT& e = BtlState().PlEffect[4 + i];
    e.exist = 1;
    // Long names, so that cuts land inside them too.
    e.move.name = std::string(300, static_cast<char>('a' + i));
    e.my_objects = {&BtlState().PlEffect[4]};
    BtlState().EffectList.links[BtlState().EffectList.count++] = &e;
  }
  const Bytes snapshot = SaveSnapshot();
  const Bytes now = SaveImage(true);
  constexpr size_t kHeader = 40, kSizeAt = 24, kSealAt = 32;
  const size_t body = snapshot.size() - kHeader;
  std::vector<size_t> cuts;
  for (size_t cut = 0; cut < body; cut += 61) cuts.push_back(cut);
  for (size_t back = 1; back <= 64; ++back) cuts.push_back(body - back);
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    Bytes bad(snapshot.begin(), snapshot.begin() + static_cast<std::ptrdiff_t>(kHeader + cut));
    const uint64_t size = kHeader + cut;
    const uint64_t seal = SnapshotSeal_Of(bad.data() + kHeader, cut);
    std::memcpy(bad.data() + kSizeAt, &size, 8);
    std::memcpy(bad.data() + kSealAt, &seal, 8);
    ASSERT_FALSE(BtlSnapshot_Load(true, bad.data(), bad.size()));
    if (cut % 10 == 0) {
      ASSERT_EQ(SaveImage(true), now);
    }
  }
  ASSERT_EQ(SaveImage(true), now);
  // The whole body under a seal made the same way loads: the forgery is
  // the test's, not the cut's.
  Bytes whole = snapshot;
  const uint64_t seal = SnapshotSeal_Of(whole.data() + kHeader, body);
  std::memcpy(whole.data() + kSealAt, &seal, 8);
  EXPECT_TRUE(BtlSnapshot_Load(true, whole.data(), whole.size()));
}

const BtlStateBlockSpan* Find(const std::vector<BtlStateBlockSpan>& spans, int32_t number) {
  for (const BtlStateBlockSpan& s : spans) {
    if (s.number == number) return &s;
  }
  return nullptr;
}

TEST_F(BattleStateImageTest, AbsentFightersAreOneZeroByteEach) {
  const Bytes image = SaveImage();
  const auto spans = BtlState_Layout(false, image.data(), image.size());
  const BtlStateBlockSpan* fighters = Find(spans, 3);
  ASSERT_NE(fighters, nullptr);
  // The ten absent fighters, then the two sides' active fighter handles.
  const size_t tail = fighters->offset + fighters->size - 8;
  for (size_t i = tail - 10; i < tail; ++i) EXPECT_EQ(image[i], 0) << i;
  EXPECT_EQ(image[tail + 3], 1);
  EXPECT_EQ(image[tail + 7], 2);
}

TEST_F(BattleStateImageTest, StatusStackIsItsCountThenTwelveBytesAnEntry) {
  Bytes image = SaveImage();
  auto spans = BtlState_Layout(false, image.data(), image.size());
  const BtlStateBlockSpan* stack = Find(spans, 5);
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->size, 4u);
  EXPECT_EQ(Bytes(image.begin() + static_cast<long>(stack->offset), image.begin() + static_cast<long>(stack->offset) + 4),
            Bytes(4, 0));

  BtlState().BtlStatusStack.Push({&BtlState().PlEffect[7], -2});
  image = SaveImage();
  spans = BtlState_Layout(false, image.data(), image.size());
  stack = Find(spans, 5);
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(stack->size, 16u);
  const Bytes expected = {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 7, 0xFF, 0xFF, 0xFF, 0xFE};
  EXPECT_EQ(Bytes(image.begin() + static_cast<long>(stack->offset), image.begin() + static_cast<long>(stack->offset) + 16),
            expected);
}

TEST_F(BattleStateImageTest, FixedSizeBlocksKeepTheirSizes) {
  const Bytes image = SaveImage();
  const auto spans = BtlState_Layout(false, image.data(), image.size());
  ASSERT_FALSE(spans.empty());
  EXPECT_EQ(Find(spans, 4)->size, 10248u);
  EXPECT_EQ(Find(spans, 10)->size, 40u + 24u);  // the pause words close it
  // The record, then the cockpit panel's copy, its restart byte and its
  // count of marks still to flash (none here).
  EXPECT_EQ(Find(spans, 21)->size, 183u + 183u + 1u + 4u);
  EXPECT_EQ(Find(spans, 17)->size, 6u + 15u);
  EXPECT_EQ(Find(spans, 22)->size, 12u);
  EXPECT_EQ(Find(spans, 30)->size, 4u);
  EXPECT_EQ(Find(spans, 2)->size, 8u);
  // The round result (176), then the round flow's words, the round-end
  // action, the round ledger and the score bonus rows.
  EXPECT_EQ(Find(spans, 14)->size, 176u + 12u + 4u + 24u + 176u);
  EXPECT_EQ(Find(spans, 7)->size, 22u);
  EXPECT_EQ(Find(spans, 11)->size, 144u);  // the battle settings, start parameters last
  EXPECT_EQ(Find(spans, 44)->size, 12u);   // main side, single-play kind, remembered kind
  EXPECT_EQ(Find(spans, 12)->size, 140u);  // round 48, FIGHT 24, KO 32, winner 36
  // Both sides' battle information, battle times and guard records, then
  // per side the bonus score, the six round bonuses and the best combo (the
  // combo records are block 13's), then per side the 256 script words and
  // the 17 skill counters.
  EXPECT_EQ(Find(spans, 25)->size, 2u * 1496u + 8u + 40u + 2u * (8u + 24u + 8u) + 2u * (256u + 17u) * 4u);
  EXPECT_EQ(Find(spans, 32)->size, 17u);
  EXPECT_EQ(Find(spans, 45)->size, 24u);  // the round record's five words, the stage-talk flag
  EXPECT_EQ(Find(spans, 31)->size, 8u + 24u);
  EXPECT_EQ(Find(spans, 6)->size, 1085u + 16u);
  EXPECT_EQ(Find(spans, 28)->size, 80u);
  EXPECT_EQ(Find(spans, 34)->size, 232u);
  EXPECT_EQ(Find(spans, 26)->size, 20u);
  EXPECT_EQ(Find(spans, 27)->size, 2u * (4u + 20u));  // each fade's volume type, then its words
  EXPECT_EQ(Find(spans, 35)->size, 22u);
  EXPECT_EQ(Find(spans, 23), nullptr);
  EXPECT_EQ(Find(spans, 36), nullptr);
  EXPECT_EQ(Find(spans, 40), nullptr);
  size_t end = 0;
  for (const BtlStateBlockSpan& s : spans) {
    EXPECT_EQ(s.offset, end) << "no gap before block " << s.number;
    end = s.offset + s.size;
  }
  EXPECT_EQ(end, image.size());
}

TEST_F(BattleStateImageTest, NetworkSaveAddsItsTwoBlocksInPlace) {
  const Bytes plain = SaveImage(false);
  const Bytes network = SaveImage(true);
  // Its block and the training recorder's, which every rollback image
  // carries.
  constexpr size_t kRecorder = 6 * 4 + 4 * 2 + 2 * (8 * 4 + 10 * 8 + 2 * 2);
  EXPECT_EQ(network.size(), plain.size() + 12 + kRecorder);
  const auto spans = BtlState_Layout(true, network.data(), network.size());
  ASSERT_NE(Find(spans, 23), nullptr);
  EXPECT_EQ(Find(spans, 23)->size, 12u);
  EXPECT_EQ(Find(spans, 23)->offset, Find(spans, 22)->offset + Find(spans, 22)->size);
  EXPECT_EQ(Find(spans, 36), nullptr) << "the input display is a training battle's";
  ASSERT_TRUE(BtlState_Load(true, network.data(), network.size()));
  EXPECT_EQ(SaveImage(true), network);
}

// A training battle's every image carries the input display and the
// training mode's block (the dummy's words and the read-outs), in their
// places; no other battle's image changes for them.
// The training mode's block: the dummy's 27 words, two frame-data panels
// of 25, the damage panel's 21 and the training log's count and 20 events
// of 7.
constexpr size_t kTrainingModeBytes = (27 + 2 * 25 + 21 + 1 + 20 * 7) * 4;

TEST_F(BattleStateImageTest, ATrainingBattlesImagesCarryTheTrainingsBlocks) {
  const Bytes plain = SaveImage(false);
  g_BtlSetting.SetMode(3, 0);
  const Bytes training = SaveImage(false);
  const auto spans = BtlState_Layout(false, training.data(), training.size());
  g_BtlSetting.SetMode(0, 0);
  EXPECT_EQ(training.size(), plain.size() + CBtlInputDisp::kBytes + kTrainingModeBytes);
  ASSERT_NE(Find(spans, 36), nullptr);
  ASSERT_NE(Find(spans, 41), nullptr);
  EXPECT_EQ(Find(spans, 36)->offset, Find(spans, 35)->offset + Find(spans, 35)->size);
  EXPECT_EQ(Find(spans, 41)->offset, Find(spans, 39)->offset + Find(spans, 39)->size);
}

TEST_F(BattleStateImageTest, FastForwardLoadsOnlyFromTheByteOne) {
  Bytes image = SaveImage();
  const auto spans = BtlState_Layout(false, image.data(), image.size());
  ASSERT_NE(Find(spans, 32), nullptr);
  const size_t at = Find(spans, 32)->offset;  // the flag byte leads the block
  for (uint8_t stored : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{0xFF}}) {
    image[at] = stored;
    ASSERT_TRUE(BtlState_Load(false, image.data(), image.size()));
    uint8_t block[kBtlProcStateSize];
    BtlProc_SaveState(block);
    EXPECT_EQ(block[0], stored == 1 ? 1 : 0) << int{stored};
  }
}

TEST_F(BattleStateImageTest, TrainingSlotImageCarriesTheRecorder) {
  const Bytes plain = SaveImage();
  BtlState().BtlStateSlotFlags.training_slot = true;
  const Bytes slot = SaveImage();
  // The recorder's words, then per input log its eight words, its ten
  // slots' starts and lengths and its two input words.
  // The slot also takes the training's two blocks (the input display and
  // the training mode's words).
  EXPECT_EQ(slot.size(),
            plain.size() + 6 * 4 + 4 * 2 + 2 * (8 * 4 + 10 * 8 + 2 * 2) + CBtlInputDisp::kBytes + kTrainingModeBytes);
  // A rollback image carries the recorder too, slot or not: a re-simulated
  // frame steps the dummy's log again.
  const Bytes network_slot = SaveImage(true);
  BtlState().BtlStateSlotFlags.training_slot = false;
  const Bytes network = SaveImage(true);
  EXPECT_EQ(network.size() + CBtlInputDisp::kBytes + kTrainingModeBytes, network_slot.size());
  const auto spans = BtlState_Layout(true, network.data(), network.size());
  EXPECT_NE(Find(spans, 40), nullptr);
}

TEST_F(BattleStateImageTest, SaveThatDoesNotFitFailsAndWritesNothingPastTheEnd) {
  const Bytes full = SaveImage();
  Bytes buffer(full.size() + 16);
  // Every other capacity through the save that hashes as it writes (the
  // rollback session's): it fails alike and gives the checksum of nothing.
  bool summed = false;
  const uint64_t nothing = BtlState_Checksum(nullptr, 0);
  for (size_t cap = 0; cap < full.size(); cap += (cap < 64 || cap + 64 > full.size()) ? 1 : 97, summed = !summed) {
    std::fill(buffer.begin(), buffer.end(), 0xAB);
    if (summed) {
      uint64_t sum = 1;
      EXPECT_EQ(BtlState_SaveAndChecksum(false, buffer.data(), cap, &sum), 0u) << cap;
      EXPECT_EQ(sum, nothing) << cap;
    } else {
      EXPECT_EQ(BtlState_Save(false, buffer.data(), cap), 0u) << cap;
    }
    for (size_t i = cap; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAB) << "capacity " << cap << " byte " << i;
  }
  EXPECT_EQ(BtlState_Save(false, buffer.data(), full.size()), full.size());
  uint64_t sum = 0;
  EXPECT_EQ(BtlState_SaveAndChecksum(false, buffer.data(), full.size(), &sum), full.size());
  EXPECT_EQ(sum, BtlState_Checksum(full.data(), full.size()));
}

TEST_F(BattleStateImageTest, ShortImageFailsAndLeavesTheBattleUntouched) {
  const Bytes image = SaveImage();
  BtlState().PlayerData[0].pos_x = 777;
  MasterRandStep();
  const Bytes now = SaveImage();
  for (size_t len = 0; len < image.size(); len += (len < 64 || len + 300 > image.size()) ? 1 : 53) {
    // An exact-size copy, so a read past the end shows under the sanitizer.
    Bytes prefix(image.begin(), image.begin() + static_cast<long>(len));
    ASSERT_FALSE(BtlState_Load(false, prefix.data(), prefix.size())) << len;
  }
  EXPECT_EQ(SaveImage(), now);
}

TEST_F(BattleStateImageTest, CorruptedImagesLoadOrAreRefusedWhole) {
  BtlState().BtlStatusStack.Push({&BtlState().PlEffect[7], 1});
  const Bytes image = SaveImage();
  std::mt19937 random(20261214);
  Bytes again(kBtlStateBufferSize);
  int loaded = 0;
  for (int run = 0; run < 10000; ++run) {
    Bytes bad = image;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < flips; ++k) bad[random() % bad.size()] ^= static_cast<uint8_t>(1 + random() % 255);
    if (BtlState_Load(false, bad.data(), bad.size())) {
      ++loaded;
      // Whatever loads saves again, within the image's own bounds.
      ASSERT_GT(BtlState_Save(false, again.data(), again.size()), 0u) << "run " << run;
      ASSERT_TRUE(BtlState_Load(false, image.data(), image.size()));
    } else if (run % 16 == 0) {
      ASSERT_EQ(SaveImage(), image) << "a refused load changed the battle, run " << run;
    }
  }
  EXPECT_GT(loaded, 0);
  EXPECT_LT(loaded, 10000);
}

TEST_F(BattleStateImageTest, DamagedReferencesAreRefused) {
  Bytes image = SaveImage();
  BtlState().BtlStatusStack.Push({&BtlState().PlayerData[0], 0});
  image = SaveImage();
  const auto spans = BtlState_Layout(false, image.data(), image.size());
  const size_t at = Find(spans, 5)->offset;
  Bytes bad = image;
  bad[at + 4] = 0x80;  // a 64-bit reference no object has
  BtlState().BtlStatusStack.Clear();
  EXPECT_FALSE(BtlState_Load(false, bad.data(), bad.size()));
  EXPECT_TRUE(BtlState().BtlStatusStack.IsEmpty());
  Bytes huge = image;
  huge[at] = 0x7F;  // a count far beyond the bytes left
  EXPECT_FALSE(BtlState_Load(false, huge.data(), huge.size()));
  EXPECT_TRUE(BtlState_Load(false, image.data(), image.size()));
  EXPECT_EQ(BtlState().BtlStatusStack.Size(), 1u);
}

// The mode words: the main side, the single-play kind and the remembered
// kind as three big-endian words; a side other than 0 or 1 or a kind no
// mode has is refused and changes nothing.
// Whether the battle trains or runs a lesson decides which blocks an image
// holds: an image whose mode or kind says otherwise is refused, so a
// damaged image that loads cannot leave the battle unable to read its own
// images again. Another mode of the same layout still loads (a test's
// battle changes its mode between images).
TEST_F(BattleStateImageTest, AnImageOfAnotherModeOrTrainingIsRefused) {
  const Bytes image = SaveImage();
  const auto spans = BtlState_Layout(false, image.data(), image.size());
  ASSERT_NE(Find(spans, 11), nullptr);
  ASSERT_NE(Find(spans, 44), nullptr);
  const size_t settings = Find(spans, 11)->offset;
  ASSERT_EQ(image[settings + 87], static_cast<uint8_t>(g_BtlSetting.GetGameMode()));
  for (const uint8_t mode : {3, 4, 5}) {
    Bytes damaged = image;
    damaged[settings + 87] = mode;
    EXPECT_FALSE(BtlState_Load(false, damaged.data(), damaged.size())) << int{mode};
  }
  const int32_t mode = g_BtlSetting.GetGameMode();
  Bytes versus = image;
  versus[settings + 87] = 2;
  EXPECT_TRUE(BtlState_Load(false, versus.data(), versus.size()));
  EXPECT_EQ(g_BtlSetting.GetGameMode(), 2);
  g_BtlSetting.game_mode = mode;
  Bytes training = image;
  training[Find(spans, 44)->offset + 7] = static_cast<uint8_t>(kSinglePlayTrainingAC);
  EXPECT_FALSE(BtlState_Load(false, training.data(), training.size()));
  EXPECT_TRUE(BtlState_Load(false, image.data(), image.size()));
}

// The lesson's words are the battle's: a process with no tutorial above
// the battle saves them in every image of a lesson battle and of a
// single-play battle whose hint set follows the hits, and gives them back
// whole (the talk's and the lists' places, the recording's length, the
// opponent's reported knock-down); a versus battle's images leave them out.
// Each load of them asks the tutorial to point its talk and lists at the
// loaded lesson again; the tutorial slot's short form does not.
class LoadCountingTutorial : public NoTutorial {
 public:
  void AfterLessonLoad() override { ++loads; }
  int32_t loads = 0;
};

TEST_F(BattleStateImageTest, TheLessonsWordsRideInTheImagesOfTheBattlesThatRunThem) {
  LoadCountingTutorial tutorial;
  BtlHosts hosts = BtlProc_Hosts();
  BtlTutorialHost* const was = hosts.tutorial;
  hosts.tutorial = &tutorial;
  BtlProc_SetHosts(hosts);
  const int32_t mode = g_BtlSetting.GetGameMode();
  const int32_t kind = g_BtlSetting.GetSinglePlayKind();
  BtlLessonWords& l = BtlState().lesson_words;
  const auto lesson_words = [&] {
    return Raw(l.step_index) + Raw(l.lesson_index) + Raw(l.talk_row) + Raw(l.round) + Raw(l.talk) + Raw(l.cursors) +
           Raw(l.recording_length) + Raw(BtlState().BtlTutorialSettings.down_status);
  };
  const auto carried = [&](const Bytes& image) {
    return Find(BtlState_Layout(false, image.data(), image.size()), kBtlBlockTutorialManager) != nullptr;
  };
  struct Case {
    int32_t mode, kind, hint_set;
    bool carried;
  };
  for (const Case& c : {Case{4, kSinglePlayNone, 0, true}, Case{5, kSinglePlayNone, 0, true},
                        Case{0, kSinglePlayScoreAttack, 1, true}, Case{0, kSinglePlaySurvival, 1, true},
                        Case{0, kSinglePlayScoreAttack, 0, false}, Case{0, kSinglePlayNormal, 1, false},
                        Case{2, kSinglePlayNone, 1, false}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind << " hint set " << c.hint_set);
    g_BtlSetting.game_mode = c.mode;
    g_BtlSetting.SetSinglePlayKind(c.kind);
    l = BtlLessonWords{};
    l.hint_set_bound = c.hint_set;
    l.step_index = 3;
    l.lesson_index = 2;
    l.talk_row = 1;
    l.round.progress[99].status = 1;
    l.round.kept_attempt.progress[4].count = 7;
    std::snprintf(l.round.clear_wait_name, sizeof l.round.clear_wait_name, "Mv_5A");
    l.talk.item_index = 4;
    l.talk.talk_box.alpha = 128;
    l.talk.highlight[5] = 60;
    l.cursors[kBtlLessonOpponentCursor].set = 3;
    l.cursors[kBtlLessonLastAttemptCursor].position = 41;
    l.recording_length = 90;
    BtlState().BtlTutorialSettings.down_status = 2;
    const Bytes image = SaveImage(false);
    ASSERT_EQ(carried(image), c.carried);
    const std::string before = lesson_words();
    l = BtlLessonWords{};
    l.hint_set_bound = c.hint_set;
    BtlState().BtlTutorialSettings.down_status = 0;
    tutorial.loads = 0;
    ASSERT_TRUE(BtlState_Load(false, image.data(), image.size()));
    EXPECT_EQ(lesson_words() == before, c.carried);
    EXPECT_EQ(tutorial.loads, c.carried ? 1 : 0);
    EXPECT_EQ(l.hint_set_bound, c.hint_set) << "which blocks ride along is no part of the image";
    if (c.carried) {
      // The rollback's snapshot gives them back alike.
      const Bytes snapshot = SaveSnapshot(false);
      l.talk = BtlTalkPlace{};
      ASSERT_TRUE(BtlSnapshot_Load(false, snapshot.data(), snapshot.size()));
      EXPECT_EQ(lesson_words(), before);
      EXPECT_EQ(tutorial.loads, 2);
    }
  }
  // The tutorial slot's image: the step word and the pending reversal.
  g_BtlSetting.game_mode = 4;
  g_BtlSetting.SetSinglePlayKind(kSinglePlayNone);
  BtlState().BtlStateSlotFlags.tutorial_in_save = true;
  l = BtlLessonWords{};
  l.round.step_word = 1;
  l.round.pending_reversal = 2;
  l.step_index = 3;
  const Bytes slot = SaveImage(false);
  const auto spans = BtlState_Layout(false, slot.data(), slot.size());
  ASSERT_NE(Find(spans, kBtlBlockTutorialManager), nullptr);
  EXPECT_EQ(Find(spans, kBtlBlockTutorialManager)->size, 8u);
  l = BtlLessonWords{};
  tutorial.loads = 0;
  ASSERT_TRUE(BtlState_Load(false, slot.data(), slot.size()));
  EXPECT_EQ(l.round.step_word, 1);
  EXPECT_EQ(l.round.pending_reversal, 2);
  EXPECT_EQ(l.step_index, 0u) << "the slot's load takes the steps from the saved progress";
  EXPECT_EQ(tutorial.loads, 0);
  BtlState().BtlStateSlotFlags = BtlStateSlotFlags{};
  l = BtlLessonWords{};
  BtlState().BtlTutorialSettings.down_status = 0;
  g_BtlSetting.game_mode = mode;
  g_BtlSetting.SetSinglePlayKind(kind);
  hosts.tutorial = was;
  BtlProc_SetHosts(hosts);
}

TEST_F(BattleStateImageTest, ModeWordsAreThreeWordsAndRefuseWhatNoModeHas) {
  g_BtlSetting.SetMainSide(1);
  g_BtlSetting.SetSinglePlayKind(kSinglePlaySurvival);
  g_BtlSetting.remembered_kind = kSinglePlayNone;
  const Bytes image = SaveImage();
  const auto spans = BtlState_Layout(false, image.data(), image.size());
  ASSERT_NE(Find(spans, 44), nullptr);
  const size_t at = Find(spans, 44)->offset;
  EXPECT_EQ(Bytes(image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at) + 12),
            (Bytes{0, 0, 0, 1, 0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF}));
  const struct {
    size_t word;
    uint8_t low;
  } bad[] = {{0, 2}, {1, 9}, {2, 9}};
  for (const auto& b : bad) {
    Bytes damaged = image;
    damaged[at + 4 * b.word + 3] = b.low;
    if (b.word == 2) damaged[at + 8] = damaged[at + 9] = damaged[at + 10] = 0;
    g_BtlSetting.SetMainSide(0);
    EXPECT_FALSE(BtlState_Load(false, damaged.data(), damaged.size())) << b.word;
    EXPECT_EQ(g_BtlSetting.GetMainSide(), 0) << b.word;
  }
  ASSERT_TRUE(BtlState_Load(false, image.data(), image.size()));
  EXPECT_EQ(g_BtlSetting.GetMainSide(), 1);
  EXPECT_EQ(g_BtlSetting.GetSinglePlayKind(), kSinglePlaySurvival);
  EXPECT_EQ(g_BtlSetting.remembered_kind, kSinglePlayNone);
  g_BtlSetting.SetMainSide(0);
  g_BtlSetting.SetSinglePlayKind(kSinglePlayNormal);
  g_BtlSetting.remembered_kind = -1;
}

TEST_F(BattleStateImageTest, LinkToAnObjectOutsideThePoolsFailsTheSave) {
  PLAYER_DATA stray;
  BtlState().PlayerData[0].last_hit_chara = &stray;
  Bytes buffer(kBtlStateBufferSize);
  EXPECT_EQ(BtlState_Save(false, buffer.data(), buffer.size()), 0u);
  BtlState().PlayerData[0].last_hit_chara = &BtlState().PlayerData[1];
  EXPECT_GT(BtlState_Save(false, buffer.data(), buffer.size()), 0u);
}

TEST_F(BattleStateImageTest, ChecksumFollowsTheBytes) {
  const Bytes a = SaveImage();
  EXPECT_EQ(BtlState_Checksum(a.data(), a.size()), BtlState_Checksum(a.data(), a.size()));
  MasterRandStep();
  const Bytes b = SaveImage();
  EXPECT_NE(BtlState_Checksum(a.data(), a.size()), BtlState_Checksum(b.data(), b.size()));
  EXPECT_EQ(BtlState_Checksum(nullptr, 0), 0x2D06800538D394C2ull);
}

// The blocks kept above the battle are written by the hosts that keep
// them, and only by such hosts: the headless set's keep none.
TEST_F(BattleStateImageTest, OnlyHostsThatKeepABlockWriteIt) {
  RemoveHostBlocks();
  const Bytes without = SaveImage();
  const auto without_spans = BtlState_Layout(false, without.data(), without.size());
  ASSERT_FALSE(without_spans.empty());
  auto size_of = [](const std::vector<BtlStateBlockSpan>& of, int32_t n) {
    const BtlStateBlockSpan* span = Find(of, n);
    return span != nullptr ? span->size : 0u;
  };
  for (int32_t n : {kBtlBlockAchievementQueue, kBtlBlockCockpit, kBtlBlockCpuControllers})
    EXPECT_EQ(size_of(without_spans, n), 0u) << "block " << n << " of a headless battle";
  InstallFakeHostBlocks();
  const Bytes with = SaveImage();
  const auto spans = BtlState_Layout(false, with.data(), with.size());
  EXPECT_EQ(size_of(spans, kBtlBlockCockpit), 16u) << "the display's four words";
  EXPECT_EQ(size_of(spans, kBtlBlockCpuControllers), 16u);
  EXPECT_GT(size_of(spans, kBtlBlockAchievementQueue), 0u);
  EXPECT_EQ(with.size(), without.size() + size_of(spans, kBtlBlockCockpit) + size_of(spans, kBtlBlockCpuControllers) +
                             size_of(spans, kBtlBlockAchievementQueue));
  EXPECT_EQ(size_of(spans, kBtlBlockNetworkStatus), 0u) << "network form only";
  const Bytes network = SaveImage(true);
  const auto network_spans = BtlState_Layout(true, network.data(), network.size());
  EXPECT_EQ(size_of(network_spans, kBtlBlockNetworkStatus), 12u) << "the online flows' three words";
}

// The effect fades name their volume types in their places (the effects,
// then the voices): an image that names others is damaged and refused
// whole, and the battle's fades stay as they were.
TEST_F(BattleStateImageTest, EffectFadesOfOtherTypesAreRefused) {
  Bytes image = SaveImage();
  const auto spans = BtlState_Layout(false, image.data(), image.size());
  const BtlStateBlockSpan* fades = Find(spans, 27);
  ASSERT_NE(fades, nullptr);
  const BtlSoundFades before = BtlState().sound_fades;
  BtlState().sound_fades.effects[0].current = 3;
  const BtlSoundFades changed = BtlState().sound_fades;
  for (const size_t at : {fades->offset + 3, fades->offset + 24 + 3}) {
    Bytes damaged = image;
    damaged[at] = 2;
    EXPECT_FALSE(BtlState_Load(false, damaged.data(), damaged.size())) << at;
    EXPECT_EQ(BtlState().sound_fades, changed) << at;
  }
  ASSERT_TRUE(BtlState_Load(false, image.data(), image.size()));
  EXPECT_EQ(BtlState().sound_fades, before);
}

// ---- snapshot pairs ----

TEST(BtlStateBufferTest, PairKeepsTheCurrentAndThePreviousSnapshot) {
  CBtlStateBufferPair pair;
  uint8_t out[8] = {};
  EXPECT_FALSE(pair.ReadCurrent(out, sizeof out));
  const uint8_t a[4] = {1, 2, 3, 4};
  const uint8_t b[2] = {9, 9};
  pair.Push(a, sizeof a);
  EXPECT_TRUE(pair.ReadCurrent(out, sizeof out));
  EXPECT_EQ(out[3], 4);
  EXPECT_FALSE(pair.ReadPrevious(out, sizeof out));
  pair.Push(b, sizeof b);
  EXPECT_TRUE(pair.ReadCurrent(out, sizeof out));
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(out[2], 0);  // store clears first
  EXPECT_TRUE(pair.ReadPrevious(out, sizeof out));
  EXPECT_EQ(out[2], 3);
  std::vector<uint8_t> big(CBtlStateBuffer::kDataSize + 100, 7);
  pair.Push(big.data(), big.size());  // at most 6,144 bytes are kept
  std::vector<uint8_t> back(CBtlStateBuffer::kDataSize + 100, 0);
  EXPECT_TRUE(pair.ReadCurrent(back.data(), back.size()));
  EXPECT_EQ(back[CBtlStateBuffer::kDataSize - 1], 7);
  EXPECT_EQ(back[CBtlStateBuffer::kDataSize], 0);
  pair.ClearBoth();
  EXPECT_FALSE(pair.ReadPrevious(out, sizeof out));
}

}  // namespace
