#include "netmenu/network_menu_scene.h"

#include <cstdio>

#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "scene/scene_control.h"

namespace netmenu {

scene::SceneChange ExecuteNetworkMenuExit(const NetworkMenuExitRequest& exit, NetMenuExitHost& host) {
  namespace n = scene::scene_no;
  switch (exit.kind) {
    case kExitWaitBattle:
      // A CPU battle while waiting for a match, chosen on the select.
      host.PrepareBattleMusic();
      core::g_BtlSetting.SetMode(0, core::kSinglePlayCpuBattle);
      return scene::SceneChange::Enter(n::kCharaSelect);
    case kExitCharaSelect:
    case kExitCharaSelectReset:
      host.PrepareBattleMusic();
      core::g_BtlSetting.SetGameMode(3);
      return scene::SceneChange::Enter(n::kCharaSelect);
    case kExitMatchBattle:
    case kExitRoomBattle: {
      online::NetBattleHandOver battle;
      if (!host.TakeOnlineBattle(&battle)) {
        std::fprintf(stderr, "network menu: the battle of exit %d has no session in session; back to the title\n",
                     static_cast<int>(exit.kind));
        return scene::SceneChange::EnterTitle(0);
      }
      // A spectator of a room (no side of its own) met nobody to list.
      if (battle.opponent != 0 && battle.local_side >= 0) host.ReportPlayedWith(battle.opponent);
      const int32_t back = NetworkMenuReturnKind(exit.kind);
      if (!host.PrepareOnlineBattle(exit, &battle)) {
        std::fprintf(stderr, "network menu: the battle of exit %d cannot start; back into the menu (entry %d)\n",
                     static_cast<int>(exit.kind), static_cast<int>(back));
        return scene::SceneChange::EnterNetworkMenu(back);
      }
      host.PrepareBattleMusic();
      core::g_BtlSetting.SetGameMode(1);
      // The battle's end finds the menu's way back in the scene words.
      scene::g_SceneWords.net_menu_entry_kind = back;
      if (exit.kind == kExitRoomBattle) return scene::SceneChange::EnterVsScreen(exit.valueA, exit.valueB);
      return scene::SceneChange::EnterVsScreen(0, 0);
    }
    case kExitRematch:
    case kExitSelectionBattle: {
      if (!host.PrepareOnlineBattle(exit, nullptr)) {
        std::fprintf(stderr, "network menu: the battle of exit %d cannot be set up; back to the title\n",
                     static_cast<int>(exit.kind));
        return scene::SceneChange::EnterTitle(0);
      }
      host.PrepareBattleMusic();
      core::g_BtlSetting.SetGameMode(3);
      return scene::SceneChange::EnterVsScreen(1, 0);
    }
    case kExitReplay:
      if (!host.PrepareReplay(exit.data)) {
        std::fprintf(stderr, "network menu: replay %d cannot be played; back to the title\n",
                     static_cast<int>(exit.data));
        return scene::SceneChange::EnterTitle(0);
      }
      scene::g_SceneWords.net_menu_entry_kind = NetworkMenuReturnKind(kExitReplay);
      return scene::SceneChange::EnterVsScreen(0, 0);
    case kExitTitle: return scene::SceneChange::EnterTitle(0);
    default: return scene::SceneChange::Stay();
  }
}

int32_t NetworkMenuReturnKind(int32_t exit_kind) {
  switch (exit_kind) {
    case kExitMatchBattle: return 2;
    case kExitRoomBattle: return 4;
    case kExitReplay: return 9;
    default: return -1;
  }
}

NetworkMenuScene::NetworkMenuScene(NetworkMenu& menu, NetworkMenuWorker& worker, NetMenuExitHost& exit_host)
    : menu_(menu), worker_(worker), exit_host_(exit_host) {}

void NetworkMenuScene::Begin() {
  int32_t kind = scene::g_SceneWords.net_menu_entry_kind;
  if (scene::PrevSceneNo == scene::scene_no::kMainMenu) {
    // A fresh visit from the main menu signs in from the start.
    kind = 0;
    worker_.Reset();
    menu_.Clear();
  } else {
    worker_.Stop();
    menu_.ResetState(0);
  }
  phase_ = 1;
  result_ = 0;
  if (!menu_.Enter(kind, 0, menu_.state().pendingReturn)) {
    std::fprintf(stderr, "network menu: entry kind %d cannot start\n", static_cast<int>(kind));
  }
}

scene::SceneChange NetworkMenuScene::Leave(int32_t result) {
  phase_ = 2;
  // The worker has ended (it is only read once finished); its thread is
  // joined before the scene changes.
  worker_.Stop();
  const NetworkMenuExitRequest exit = menu_.exit();
  menu_.ResetState(result == 2 ? 2 : 0);
  phase_ = 3;
  if (result == -1) {
    std::fprintf(stderr, "network menu: the menu failed; back to the main menu\n");
    return scene::SceneChange::Enter(scene::scene_no::kMainMenu);
  }
  return ExecuteNetworkMenuExit(exit, exit_host_);
}

scene::SceneChange NetworkMenuScene::Step(const scene::MenuInput& input) {
  if (core::SceneEntryCode != 0) {
    core::SceneEntryCode = 0;
    Begin();
  }
  if (phase_ != 1) return scene::SceneChange::Stay();
  result_ = menu_.Update(input);
  menu_.Draw();
  switch (result_) {
    case 0: return scene::SceneChange::Stay();
    case 3:
    case 4: {
      // Another entry without leaving the scene.
      const int32_t kind = result_ == 3 ? 5 : 6;
      worker_.Stop();
      menu_.ResetState(0);
      menu_.Enter(kind, 0, 0);
      return scene::SceneChange::Stay();
    }
    default: return Leave(result_);
  }
}

}  // namespace netmenu
