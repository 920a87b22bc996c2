#include "app/story_stand_in.h"

#include "battle/battle_setup.h"
#include "battle/chara_table.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "menus/main_menu.h"
#include "scene/not_built_screen.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "talk/talk.h"

namespace app {
namespace {

constexpr int32_t kFirstStoryScene = 1;

// The first character in the table whose story has a first scene.
int32_t FirstStoryChara() {
  for (int32_t no = 0; no < 64; ++no) {
    if (!battle::BtlCharaTbl_Exists(no)) continue;
    const std::string path = talk::StoryTalkPath(no, kFirstStoryScene);
    if (!path.empty() && talk::TalkScriptExists(path)) return no;
  }
  return -1;
}

class StoryStandIn : public scene::CNotBuiltScreen {
 public:
  StoryStandIn()
      : CNotBuiltScreen(scene::scene_no::kSingleMenu, "The single-player menu", 1, "%OK% The demo story") {}
  int32_t Update() override {
    const bool entering = core::SceneEntryCode != 0;
    const int32_t result = CNotBuiltScreen::Update();
    if (entering) {
      frames_ = 0;
      return result;
    }
    ++frames_;
    if (scene::g_SceneControl.scene_no != scene::scene_no::kSingleMenu) return result;
    input::CPadSnapshot snap;
    // Only a fresh push on this screen counts, not the one that chose it.
    if (frames_ > 1 && snap.ReadAllPads() && snap.IsDecidePushed(1)) {
      const int32_t chara = FirstStoryChara();
      if (chara < 0) return result;
      // The story mode for the side that chose the single-player menu.
      menus::SetupGameMode(menus::MainMenu_ChosenSide() > 0 ? 1 : 0, 0, -1, core::kSinglePlayCsStory, 0, -1, 0);
      battle::g_BtlPcInfo[core::g_BtlSceneWords.active_player == 1 ? 1 : 0].chara_no = chara;
      talk::StartStoryTalkScene(chara, kFirstStoryScene);
    }
    return result;
  }

 private:
  int32_t frames_ = 0;
};

}  // namespace

void InstallStoryStandIn() {
  static StoryStandIn stand_in;
  if (scene::RegisteredScene(stand_in.Number()) == nullptr) scene::RegisterScene(stand_in.Number(), &stand_in);
}

}  // namespace app
