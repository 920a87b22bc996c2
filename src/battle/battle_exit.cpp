#include "battle/battle_exit.h"

#include "battle/battle_mode.h"
#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/battle_start_setup.h"
#include "battle/battle_words.h"
#include "battle/replay_recorder.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"

namespace battle {

namespace {

constexpr int32_t kRoundsKept = 10;

void PutBe32(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v >> 24);
  out[1] = static_cast<uint8_t>(v >> 16);
  out[2] = static_cast<uint8_t>(v >> 8);
  out[3] = static_cast<uint8_t>(v);
}

uint32_t GetBe32(const uint8_t* in) {
  return uint32_t{in[0]} << 24 | uint32_t{in[1]} << 16 | uint32_t{in[2]} << 8 | uint32_t{in[3]};
}

CBtlPcInfo& ExitActiveInfo() { return BtlState().BtlPcInfo[BtlScene().active_player != 0 ? 1 : 0]; }

// The route marked as run to its end, so that the win demo sees it done.
void FinishRoute(CBtlPcInfo& info) {
  info.route_index = info.stage_route.loaded != 0 ? info.stage_route.count : 0;
}

void Leave(int32_t scene) {
  BtlProc_SceneHost().ChangeScene(scene, 1);
  BtlEntryCode() = 1;
}

}  // namespace

void BtlExitRequest_Set(int32_t code) { BtlState().BtlExitRequest = code; }

int32_t* BtlExitRequest_Clear() {
  BtlState().BtlExitRequest = kBtlExitNone;
  return &BtlState().BtlExitRequest;
}

int32_t BtlExitRequest_Save(uint8_t* block) {
  PutBe32(block, static_cast<uint32_t>(BtlState().BtlExitRequest));
  return kBtlExitRequestImageSize;
}

int32_t BtlExitRequest_Load(const uint8_t* block) {
  BtlState().BtlExitRequest = static_cast<int32_t>(GetBe32(block));
  return kBtlExitRequestImageSize;
}

bool Btl_AdvanceRoundAllowed() {
  const core::CBtlSetting& s = BtlSetting();
  if (s.IsTrainingAC()) return false;
  const int32_t mode = s.GetGameMode();
  return mode != 3 && mode != 4 && mode != 5;
}

int32_t BtlExitRequest_Process() {
  const int32_t code = BtlState().BtlExitRequest;
  if (code == kBtlExitNone) return 0;
  BtlState().exit_taken = code;
  BtlEntryCode() = 1;
  BtlProc_ResetStopList(0);
  switch (code) {
    case kBtlExitReplayRewind:
      // The replay player rewinds its own round; here the request only ends.
      BtlState().BtlExitRequest = kBtlExitNone;
      return 0;
    case kBtlExitChallenge:
      BtlState().BtlExitRequest = kBtlExitNone;
      GameMode_StartVersusChallenge();
      Btl_Reset(1, 0);
      return 0;
    case kBtlExitNextRound: {
      BtlState().BtlExitRequest = kBtlExitNone;
      if (!Btl_AdvanceRoundAllowed()) return 0;
      // Rounds count 1 to 10 and wrap to the first.
      BtlState().BtlRoundRecord.round = BtlState().BtlRoundRecord.round % kRoundsKept + 1;
      if (CReplayRecorder::NextRound()) return 0;
      // A played-back replay has no round left: back to the title.
      BtlProc_SceneHost().ChangeScene(kBtlExitSceneTitle, kBtlExitTitleReplayEnd);
      BtlProc_StopSounds(1);
      Btl_Reset(1, 0);
      return 1;
    }
    default:
      break;
  }
  BtlState().BtlExitRequest = kBtlExitNone;
  BtlProc_StopSounds(1);
  core::CBtlSetting& setting = BtlSetting();
  const int32_t mode = setting.GetGameMode();
  // The practice and lesson modes leave the battle through their own flow.
  if (mode < 0 || mode > 2) return BtlState().BtlSessionWords.online != 0 ? 1 : 0;
  // The win demo draws over what the battle leaves, so only the leaves to
  // the battle preparation and the ending free the battle's resources.
  int32_t release = 1;
  if (setting.IsDemo()) {
    if (code == kBtlExitAttractTitle) {
      BtlProc_SceneHost().ChangeScene(kBtlExitSceneTitle, 1);
    } else {
      BtlProc_SceneHost().ChangeScene(kBtlExitSceneLogos, 1);
    }
  } else {
    CBtlPcInfo& info = ExitActiveInfo();
    switch (code) {
      case kBtlExitWinDemoRouteDone:
        FinishRoute(info);
        Leave(kBtlExitSceneWinDemo);
        release = 0;
        break;
      case kBtlExitNextBattle:
        info.AddRoundTime(0);
        Leave(kBtlExitScenePrep);
        break;
      case kBtlExitEnding:
        FinishRoute(info);
        Leave(kBtlExitSceneEnding);
        break;
      default:
        Leave(kBtlExitSceneWinDemo);
        release = 0;
        break;
    }
  }
  WriteLogWithTime("DemoBattle DemoOut");
  Btl_Reset(release, 0);
  return 1;
}

void BtlExitRequest_AskMatchEnd() {
  const core::CBtlSetting& setting = BtlSetting();
  const int32_t mode = setting.GetGameMode();
  if (mode < 0 || mode > 2 || setting.IsDemo() || ReplayRec_IsPlaying()) return;
  if (!BtlProc_SceneHost().LeavesFinishedMatch()) return;
  if (BtlState().BtlExitRequest != kBtlExitNone) return;
  BtlExitRequest_Set(kBtlExitWinDemo);
}

}  // namespace battle
