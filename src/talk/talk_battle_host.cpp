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
  explicit BattleIntroTalk(TalkSystem& talk) : talk_(talk) {}
  int32_t TalkPassKind() override { return talk_.IsTalkSceneRequested() ? talk_.GetTalkKind() : 0; }
  bool StageTalkExists() override { return StageTalkScriptExists(); }
  bool StartStageTalk() override { return talk_.StartStageTalk(GetSceneStateClass()) != 0; }

  int32_t StepTalk() override {
    if (talk_.Controller() == nullptr) {
      std::fprintf(stderr, "talk: the battle's talk (kind %d) was never started; the round starts\n",
                   talk_.GetTalkKind());
      return -1;
    }
    if (talk_.UpdateAndCheckEnd()) return 1;
    if (talk_.LoadFailed()) {
      // The loader named the file that failed.
      std::fprintf(stderr, "talk: the battle's talk did not load; the round starts\n");
      return -1;
    }
    return 0;
  }

  void DrawTalk(bool cover) override {
    if (cover) gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kTalkCoverBlack, kTalkCoverBlack, kTalkCoverBlack, kTalkCoverBlack, 0, 1);
    talk_.DrawOverlay();
  }

  int32_t RequestedStage() override {
    const CTalkController* c = talk_.Controller();
    return c != nullptr ? c->battleBgIndex : -1;
  }

  int32_t TalkCharasOnly() override {
    const CTalkController* c = talk_.Controller();
    return c != nullptr ? c->talkCharasOnly : 0;
  }

  bool FinishTalk() override {
    // A talk that asked for the title (its pause menu) goes there whatever
    // the pass was for. The battle asks from inside its step, so the change
    // is stored here, through the dispatcher's one store.
    const scene::SceneChange exit = talk_.ExitRequest();
    if (!exit.Stays()) {
      talk_.ClearTalkSceneRequest();
      talk_.TalkKind_Release(1);
      scene::ApplySceneChange(exit);
      return true;
    }
    const scene::SceneChange next = talk_.TalkKind_NextScene();
    talk_.TalkKind_Release(1);
    scene::ApplySceneChange(next);
    return !next.Stays();
  }

 private:
  TalkSystem& talk_;
};

}  // namespace

std::unique_ptr<battle::BtlTalkHost> MakeBattleTalkHost(TalkSystem& talk) {
  return std::make_unique<BattleIntroTalk>(talk);
}

}  // namespace talk
