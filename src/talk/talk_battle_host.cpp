#include <cstdio>
#include <memory>

#include "battle/battle_hosts.h"
#include "gfx/draw_list.h"
#include "talk/talk.h"
#include "talk/talk_controller.h"

namespace talk {
namespace {

constexpr uint32_t kTalkCoverBlack = 0xFF000000u;

// The battle intro's talk: the talk pass's talk the battle preparation's
// request brought, or the arcade's stage talk, run and drawn over the held
// battle; afterwards the pass goes where its kind leads.
class BattleIntroTalk final : public battle::BtlTalkHost {
 public:
  int32_t TalkPassKind() override { return IsTalkSceneRequested() ? GetTalkKind() : 0; }
  bool StageTalkExists() override { return StageTalkScriptExists(); }
  bool StartStageTalk() override { return talk::StartStageTalk(GetSceneStateClass()) != 0; }

  int32_t StepTalk() override {
    if (TalkController() == nullptr) {
      std::fprintf(stderr, "talk: the battle's talk (kind %d) was never started; the round starts\n", GetTalkKind());
      return -1;
    }
    if (Talk_UpdateAndCheckEnd()) return 1;
    if (Talk_LoadFailed()) {
      // The loader named the file that failed.
      std::fprintf(stderr, "talk: the battle's talk did not load; the round starts\n");
      return -1;
    }
    return 0;
  }

  void DrawTalk(bool cover) override {
    if (cover) gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kTalkCoverBlack, kTalkCoverBlack, kTalkCoverBlack, kTalkCoverBlack, 0, 1);
    TalkDrawOverlay();
  }

  int32_t RequestedStage() override {
    const CTalkController* c = TalkController();
    return c != nullptr ? c->battleBgIndex : -1;
  }

  int32_t TalkCharasOnly() override {
    const CTalkController* c = TalkController();
    return c != nullptr ? c->talkCharasOnly : 0;
  }

  bool FinishTalk() override {
    // A talk that asked for the title (its pause menu) goes there whatever
    // the pass was for. The battle asks from inside its step, so the change
    // is stored here, through the dispatcher's one store.
    const scene::SceneChange exit = TalkExitRequest();
    if (!exit.Stays()) {
      ClearTalkSceneRequest();
      TalkKind_Release(1);
      scene::ApplySceneChange(exit);
      return true;
    }
    const scene::SceneChange next = TalkKind_NextScene();
    TalkKind_Release(1);
    scene::ApplySceneChange(next);
    return !next.Stays();
  }
};

}  // namespace

std::unique_ptr<battle::BtlTalkHost> MakeBattleTalkHost() { return std::make_unique<BattleIntroTalk>(); }

}  // namespace talk
