// Public header of src/app (namespace app): the network menu (scene 49)
// built over the game's online objects: the network layer, the network
// services with their channel-0 receive thread and shared dialog, the
// online mode flow, the menu's resource worker and music.
#pragma once

#include "audio/se_manager.h"
#include "scene/scene_step.h"
#include "vs_screen/battle_prep.h"

namespace online {
class SessionTasks;
}
namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace app {

// The session tasks of the network menu (create, join, leave, the busy
// check), over the network services' layer; made on first use. A room run
// makes and joins its room through them too.
online::SessionTasks& ShellSessionTasks();
// The ping manager's frame (the peers that ask to reach this machine and
// the measurement under way), once every game frame.
void StepShellPingManager();
// Builds the menu once and registers it for scene 49; it keeps its saved
// words in the network block of `sysdata`, and the volumes it brings back
// before a battle are those of its options.
void InstallNetworkMenu(audio::CSoundEffect_Manager& sound, save::sysdata::SysSaveData& sysdata);
// The menu's exit to the battle of a linked matchmaking match (exit 4),
// carried out as the menu carries it out: where it leads (the battle
// preparation, or back into the menu when the battle cannot be made).
// shared_select: a direct match's, whose players pick together first.
scene::SceneChange NetworkMenuMatchExit(bool shared_select);
// The menus' room's pop-up menu over the scenes of the room's battle (the
// versus screen and the battle), once a frame after the scene's own step:
// the pads read plainly, what it draws queued for the frame's drawing.
void StepRoomMenuOverScenes();
// After each frame: the menus' room under the versus select it left the
// menu for, and the way from the select to the room's battle (or back
// into the menu when the room went); Stay otherwise.
scene::SceneChange StepShellRoomSelectAway();
// Whether that menu is up (the battle preparation's VS screen then leaves
// the pads to it).
vs_screen::RoomMenuShown& ShellRoomMenuShown();

}  // namespace app
