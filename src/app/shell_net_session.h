// Public header of src/app (namespace app): the shell's network session.
//
// The network session, its end stage, the players' standing and the online
// mode flow live beside the shell's network services for the whole run:
// made by the start-up list (InstallNetSession, after the services), the
// session attached to the services' channel 0, whose receive thread hands
// it its link, end and session-queue packets (and the players' records to
// the bulk transfer the session steps). A matchmaking session watches the
// lobby the player is in (online/matchmaking_watch.h): each frame this
// machine's rank record goes into its member data there. The frame steps the session and its
// end stage once (StepNetSession), before the connection update, as the
// match flow orders them. The network menu drives the flow and the session
// and starts its battle from the session's hand-over
// (online::NetSession::TakeBattleHandOver) once it is in session.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace online {
class NetEndStage;
class NetLoadingOverlay;
class NetModeFlow;
class NetSession;
class OnlineStanding;
class RoomLayer;
class SelectMatchLink;
struct MatchmakingWait;
struct NetBattleHandOver;
struct SelectPick;
struct VsSelectEntry;
}  // namespace online

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace app {

class SetUpAgreement;
struct MenuMatchPick;

online::NetSession& ShellNetSession();
// The session's seed of a raw step of the shared generator, mixed with
// this player's id: a battle leaves both machines' generators alike, and
// two makers back from it would otherwise wait alike and never meet.
uint32_t ShellSessionSeed(uint32_t raw, uint64_t own_id);
// The comparison of the two battle set-ups of the session's link, stepped
// with the session (a --lobby run arms it with its own words; a match the
// menus link gets the menu's pick).
SetUpAgreement& ShellSetUpAgreement();
// The fighter a menu match fights with: the one the character select last
// picked for a match of the network menu (a fighter this game has), else
// the character table's first fighter in its first colour; the computer
// plays it after SetShellMenuMatchByCpu(true) (--online-battle-cpu).
MenuMatchPick ShellMenuMatchPick();
void SetShellMenuMatchByCpu(bool cpu);
// A room member's pick as it goes to the room: with the computer word of
// this machine's matches (flag C), so that the room's battle is built with
// the computer's sides on every machine.
void MarkShellRoomPick(online::VsSelectEntry* pick);
// The player's own pick of this run (the online select's choice: the last
// fighter the player picked on a network match's select or fought with
// there) written into a record's kept selection, in the colour the select
// gave it when that is known; false, and nothing written, when the player
// has not picked in this run.
bool KeepShellPlayerPick(online::VsSelectEntry* select);
// The character select as the network menu's matches use it: a direct
// match asks it for its fighter (AskShellMenuMatchPick, before the select
// opens), the select's next visit takes the ask and gives its pick back,
// and the menu takes that pick once (TakeShellMenuMatchPick: true when the
// select gave one since the last take). Once a direct match is in session
// its two players pick on one select (ShareShellSelect, before the select
// opens): this machine's side, the peer's picks as they come over the
// session and this side's going back, the time both count; the select's
// end hands the agreed picks to the match's battle. Every other answer is
// an offline select's.
online::SelectMatchLink& ShellSelectMatchLink();
void AskShellMenuMatchPick();
bool TakeShellMenuMatchPick();
// What makes the match's battle from the agreed picks (the two sides',
// by side) once the shared select ends; false when it cannot be made.
// Handed in by the caller, which owns the battle, so that the session's
// module does not lean on the battle's.
using SharedSelectBattleStart = bool (*)(const online::NetBattleHandOver& battle, const uint32_t* own_words,
                                         const online::SelectPick* agreed);
// The next select is shared with the peer of the hand-over; own_words:
// this side's set-up words; start: what makes the battle at its end.
// False, said why, when their picks cannot be read.
bool ShareShellSelect(const online::NetBattleHandOver& battle, const uint32_t* own_words,
                      SharedSelectBattleStart start);
// The next select is a room's: its two seated players pick on it before
// the room's battle, this machine's player on its seat (0 or 1), each
// cursor starting on the pick by side its player brought into the room.
// The picks go through the room's owner, whose record of both every member
// holds alike (online/room_layer.h); the select's end hands over to the
// room, which moves on to the battle once both picks are final there.
// False when the seat is none.
bool ShareShellRoomSelect(online::RoomLayer& room, int32_t seat, const online::SelectPick (&start)[2]);
// A room's select is shared and this seat's pick not yet handed to the
// room: the select has still to run (or runs).
bool ShellRoomSelectWaiting();
// Every fighter a match may pick, in the game's order (the first is the
// pick above).
std::vector<int32_t> ShellMenuMatchFighters();
online::NetEndStage& ShellEndStage();
online::OnlineStanding& ShellStanding();
online::NetModeFlow& ShellModeFlow();
// The now-loading overlay as the online screens switch it over a wait.
online::NetLoadingOverlay& ShellNetLoadingOverlay();
// The overlay switched over a wait (drawn over the battle by its online
// host while on).
void SwitchShellNetLoading(bool on);
// One of the online screens' cues (online/net_overlays.h) played.
void PlayShellNetCue(bool (*play)(), int32_t cue);
// What the two above did since the last ask, oldest first, for the scene
// log; the last 64 are kept when nobody asks.
struct ShellNetEvent {
  // kRoomMenuUp and kRoomMenuGone: the room's menu over a scene of its
  // battle (cue: the scene). kRoomIn (cue 1 as its owner, 0 a guest) and
  // kRoomOut: the player came into a room's screen, and left the room.
  // kRoomListShown: a search's room list came up (cue: its rows);
  // kRoomListFailed: the list's failure message (cue: the failure kind);
  // kRoomMembers: the idle room holds cue members; kRoomSeatReady: the
  // seat's player (cue 0 or 1) is ready (played) or no longer is, as the
  // room's screen says it; kRoomResultShown and kRoomResultAnswered: the
  // result window after a battle came up, and was answered;
  // kRoomSearchMenu: the search menu opened; kRoomTurnAsked: over a
  // training, the room's entry notice asks for the player's turn;
  // kSelectShared: a direct match's select opens for both players (cue:
  // this machine's side); kSelectPeerDecided: the peer's final pick came;
  // kTopMenuOpen: the network menu's top menu opened (after the sign-in
  // and the record's upload, or back from one of its entries).
  enum Kind : int32_t {
    kCue,
    kWaitOn,
    kWaitOff,
    kRoomMenuUp,
    kRoomMenuGone,
    kRoomIn,
    kRoomOut,
    kRoomListShown,
    kRoomListFailed,
    kRoomMembers,
    kRoomSeatReady,
    kRoomResultShown,
    kRoomResultAnswered,
    kRoomSearchMenu,
    kRoomTurnAsked,
    kSelectShared,
    kSelectPeerDecided,
    kTopMenuOpen
  };
  Kind kind = kCue;
  int32_t cue = 0;
  bool played = false;
};
std::vector<ShellNetEvent> TakeShellNetEvents();
// The room's menu came up, or went, over the scene.
void NoteShellRoomMenu(bool up, int32_t scene_no);
// The player came into a room (its owner or not), or left the one it was in.
void NoteShellRoom(bool in, bool owner);
// What the room list and the room did (kRoomListShown to
// kRoomResultAnswered), for the scene log.
void NoteShellRoomState(ShellNetEvent::Kind kind, int32_t value, bool on = false);

// The player's own record into the standing, from the cloud data the last
// sign-in downloaded and the copy beside the save data (the newer good
// one; else its statistics start again): 1 from the cloud, 2 from the
// copy, 0 afresh; why tells of a copy that was refused. Nothing of the
// player's is uploaded before this has run, so that an upload never puts
// an empty record over the one the player has.
int LoadShellOwnRecord(std::string* why);
// The own record's copy beside the save data, written after a match so
// that a failed upload loses nothing.
bool SaveShellOwnRecord(uint32_t server_time);

// The network menus' matchmaking wait over the shell's session (the
// matching screen's search): the ping table cleared under its lock, then
// the session's wait begun (online::NetSession::BeginMatchmakingWait); the
// screen reads ShellNetSession().Tick() each frame and reports its own
// search with SetHostTaskState.
void BeginShellMatchmakingWait(const online::MatchmakingWait& wait);

// The start-up step: the records above, the session attached to channel 0
// and the shared dialog's message table read. The players' standing opens
// customise items in `sysdata`, the system data.
void InstallNetSession(save::sysdata::SysSaveData& sysdata);
// Once a frame on the game thread: the session's tick, then its end stage.
void StepNetSession();
// The shutdown step, before the services stop: the session leaves channel 0.
void ShutdownNetSession();

}  // namespace app
