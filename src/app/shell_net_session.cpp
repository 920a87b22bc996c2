#include "app/shell_net_session.h"

#include <algorithm>
#include <cstdio>

#include "app/linked_battle.h"
#include "app/shell_online.h"
#include "audio/se_manager.h"
#include "core/game_file.h"
#include "customize/customize_items.h"
#include "core/random.h"
#include "core/step_trace.h"
#include "input/pad_input.h"
#include "online/matchmaking_watch.h"
#include "online/net_end_stage.h"
#include "online/net_mode_flow.h"
#include "online/net_overlays.h"
#include "online/net_ping.h"
#include "online/net_session.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "online/online_record_store.h"
#include "online/online_standing.h"
#include "online/room_layer.h"
#include "online/select_link.h"
#include "scene/now_loading.h"
#include "scene/scene_control.h"
#include "storefront/storefront.h"
#include "select/random_chara.h"
#include "select/select_helpers.h"
#include "battle/data/chara_table.h"
#include "battle/data/stage_list.h"

namespace app {

uint32_t ShellSessionSeed(uint32_t raw, uint64_t own_id) {
  // Each step's bits spread over the whole word, so the two players' waits
  // fall apart draw by draw rather than by a fixed offset.
  uint64_t z = own_id ^ (static_cast<uint64_t>(raw) << 32 | raw);
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>(z ^ (z >> 31));
}

namespace {

// What the session asks of the game: seeds from the generator the window
// thread keeps moving, mixed with the player's id (two machines started
// alike, or fresh from one battle, still draw apart), the
// menu pads' cancel button and the menu's sounds.
class ShellSessionHost : public online::NetSessionHost {
 public:
  uint32_t DrawSeed() override {
    return ShellSessionSeed(static_cast<uint32_t>(core::SharedRandGen_Step(9)), storefront::Default().UserId());
  }
  bool CancelPushed() override {
    input::CPadSnapshot pad;
    pad.ReadAllPads();
    return pad.IsCancelPushed(1);
  }
  // The network wait flag has no writer yet: nothing asks to disconnect.
  bool DisconnectRequested() override { return false; }
  void PlaySystemSound(int32_t cue) override { audio::SoundEffectManager().Play("normal_se", cue, nullptr); }
};

// What the standing asks of the game's tables when it reads a player's
// record: fighters by the character table; every colour is on offer and no
// custom colour is kept for the record's panels yet. The points open the
// customise items of the system data the start-up list hands in.
class ShellStandingData : public online::StandingGameData {
 public:
  void UseSysData(save::sysdata::SysSaveData& sysdata) { sysdata_ = &sysdata; }
  bool GetCustomColorEntry(int32_t, int32_t, int32_t[online::kColourWords]) override { return false; }
  bool IsCharaSelectable(int32_t chara) override { return selection::CharaTable_GetName(chara) != nullptr; }
  bool IsColourAvailable(int32_t, int32_t) override { return true; }
  // A character's online point total opens its customise items.
  void UnlockItemsByPoints(int32_t chara, int32_t points) override {
    if (sysdata_ == nullptr) {
      std::fprintf(stderr, "network session: fighter %d's points open nothing: the start-up list has not run\n", chara);
      return;
    }
    customize::UnlockItemsByPoints(*sysdata_, chara, points);
  }
  uint32_t LocalPanelFigure(int32_t) override { return 0; }

 private:
  save::sysdata::SysSaveData* sysdata_ = nullptr;
};

// What a peer's pick is checked against: the fighters of the character
// table.
class ShellPickCheck final : public online::SelectPickCheck {
 public:
  bool IsFighter(int32_t chara) override { return selection::CharaTable_GetName(chara) != nullptr; }
};

std::string FighterText(int32_t chara, int32_t colour) {
  const char* name = chara == online::kSelectPickRandomCell ? "the random cell" : selection::CharaTable_GetName(chara);
  return std::string(name != nullptr ? name : "no fighter") + " [" + std::to_string(colour) + "]";
}

// The select's side of the network menu's matches: the ask, then the pick
// the select gave, kept for the match and for the ones after it; and the
// select a direct match's two players share once linked: this machine's
// side and the peer's live picks over the session, the time both count,
// and the agreed picks handed to the battle.
class ShellMenuSelectLink final : public online::SelectMatchLink {
 public:
  explicit ShellMenuSelectLink(online::NetSession& session) : session_(session) {}

  // No room's event mode to show.
  bool IsRoomMatch() override { return room_ != nullptr; }
  bool EventMode() override { return false; }

  // ---- a room's select
  // The room's two seated players pick on one select before its battle:
  // this machine's seat and where each cursor starts. The picks go through
  // the room's owner, whose record of both every member holds alike.
  bool ShareRoom(online::RoomLayer& room, int32_t seat, const online::SelectPick (&start)[2]) {
    if (seat != 0 && seat != 1) return false;
    battle_ = online::NetBattleHandOver();
    battle_.local_side = seat;
    start_battle_ = nullptr;
    room_ = &room;
    start_[0] = start[0];
    start_[1] = start[1];
    shared_ = true;
    sent_any_ = false;
    final_sent_ = false;
    peer_said_ = false;
    peer_final_said_ = false;
    room_given_ = false;
    room_handed_ = false;
    frames_ = 0;
    std::printf("character select: the room's players pick on one select, this machine's seat %d against %s\n",
                static_cast<int>(seat), FighterText(start[1 - seat].chara, start[1 - seat].color).c_str());
    std::fflush(stdout);
    return true;
  }

  // ---- the shared select
  // The link's hand-over and this side's set-up words: both players' picks
  // of the words are where the cursors start.
  bool Share(const online::NetBattleHandOver& battle, const uint32_t* own_words, SharedSelectBattleStart start) {
    MenuMatchPick own, peer;
    if (start == nullptr || own_words == nullptr || !ReadMenuMatchPick(own_words, &own) || !ReadMenuMatchPick(battle.peer_words, &peer) ||
        (battle.local_side != 0 && battle.local_side != 1)) {
      std::fprintf(stderr, "character select: the match's set-up holds no picks to start from\n");
      return false;
    }
    battle_ = battle;
    start_battle_ = start;
    room_ = nullptr;
    std::copy(own_words, own_words + online::kSetUpWords, own_words_);
    const int32_t side = battle.local_side;
    start_[side] = online::SelectPick{own.chara, own.colour, 0};
    start_[1 - side] = online::SelectPick{peer.chara, peer.colour, 0};
    shared_ = true;
    sent_any_ = false;
    final_sent_ = false;
    peer_said_ = false;
    peer_final_said_ = false;
    frames_ = 0;
    std::printf("character select: both players pick on one select, this machine's side %d against %s\n",
                static_cast<int>(side), FighterText(peer.chara, peer.colour).c_str());
    std::fflush(stdout);
    return true;
  }
  // Once a frame: the peer's pick as it changes, said; the select's time.
  // True on the frame the peer's final pick is first seen.
  bool Step() {
    if (!shared_) return false;
    if (room_ != nullptr && StepRoom()) return false;
    ++frames_;
    online::SelectPick pick;
    if (room_ != nullptr ? !room_->VsSidePick(1 - battle_.local_side, &pick) : !session_.PeerSelectPick(&pick))
      return false;
    if (peer_said_ && pick.chara == peer_seen_.chara && pick.color == peer_seen_.color &&
        pick.decided == peer_seen_.decided)
      return false;
    peer_said_ = true;
    peer_seen_ = pick;
    if (pick.decided != 0 && peer_final_said_) return false;
    peer_final_said_ = pick.decided != 0;
    std::printf("character select: the peer's cursor %s %s\n", pick.decided != 0 ? "decided" : "is on",
                FighterText(pick.chara, pick.color).c_str());
    std::fflush(stdout);
    return pick.decided != 0;
  }
  bool RoomSelectWaiting() const { return shared_ && room_ != nullptr && !room_given_ && !room_handed_; }
  bool IsOnline() override { return shared_; }
  int32_t NetworkMode() override { return !shared_ ? 0 : room_ != nullptr ? 2 : 1; }
  int32_t LocalMemberSide() override { return shared_ ? battle_.local_side : -1; }
  int32_t SelectTimeSetting() override { return shared_ ? kSharedSelectTime : 0; }
  online::SelectPick RemotePick(int32_t side) override {
    if (!shared_ || side == battle_.local_side || (side != 0 && side != 1)) return {};
    online::SelectPick pick;
    const bool heard = room_ != nullptr ? room_->VsSidePick(side, &pick) : session_.PeerSelectPick(&pick);
    return heard ? pick : start_[side];
  }
  void PublishPick(int32_t side, int32_t chara, int32_t color, int32_t decided) override {
    // A final pick is the peer's once sent: nothing after it goes.
    if (!shared_ || side != battle_.local_side || final_sent_) return;
    const online::SelectPick pick{chara, color, decided != 0 ? 1 : 0};
    if (sent_any_ && pick.chara == sent_.chara && pick.color == sent_.color && pick.decided == sent_.decided) return;
    // One the queue held back goes on a later frame.
    if (room_ != nullptr ? !room_->SendVsPick(side, pick) : !session_.SendSelectPick(pick)) return;
    sent_any_ = true;
    sent_ = pick;
    if (pick.decided == 0) return;
    final_sent_ = true;
    std::printf("character select: this side decided %s\n", FighterText(chara, color).c_str());
    std::fflush(stdout);
  }
  online::SelectPick StartPick(int32_t side) override {
    if (!shared_ || (side != 0 && side != 1)) return online::SelectPick{-1, 0, 0};
    return start_[side];
  }
  bool IsNetworkSessionBroken() override {
    if (!shared_) return false;
    // A room that left its select's phase (it failed, or was left) has no
    // battle to pick for.
    if (room_ != nullptr) return room_->phase() != online::kRoomPhaseReady || frames_ > kSharedSelectMostFrames;
    return session_.state() != online::kNetSessionInSession || frames_ > kSharedSelectMostFrames;
  }
  void LeaveBrokenNetworkSession() override {
    if (room_ != nullptr) {
      std::fprintf(stderr, "character select: the room left its select (phase %d after %d frames); back to the "
                           "network menu\n",
                   static_cast<int>(room_->phase()), static_cast<int>(frames_));
      shared_ = false;
      room_ = nullptr;
      return;
    }
    std::fprintf(stderr, "character select: the link broke under the shared select (session state %d after %d "
                         "frames); back to the network menu\n",
                 static_cast<int>(session_.state()), static_cast<int>(frames_));
    shared_ = false;
    session_.NetBattle_ResetSession();
  }
  bool GiveAgreedPicks(const online::SelectPick (&by_side)[2]) override {
    if (!shared_) return false;
    // The fighter this side fights with is the player's pick from now on.
    if (battle_.local_side == 0 || battle_.local_side == 1)
      selection::NetCharaSelect_SetPlayerChoice(by_side[battle_.local_side].chara);
    if (room_ != nullptr) {
      // The room's record makes the battle: this side's final pick may
      // still be on its way to the owner, and the owner may have parted
      // its colour.
      room_given_ = true;
      std::printf("character select: this seat's select is over, %s vs %s here; the room's picks decide\n",
                  FighterText(by_side[0].chara, by_side[0].color).c_str(),
                  FighterText(by_side[1].chara, by_side[1].color).c_str());
      std::fflush(stdout);
      return true;
    }
    shared_ = false;
    std::printf("character select: the agreed picks are %s vs %s\n",
                FighterText(by_side[0].chara, by_side[0].color).c_str(),
                FighterText(by_side[1].chara, by_side[1].color).c_str());
    std::fflush(stdout);
    if (start_battle_(battle_, own_words_, by_side)) return true;
    // The menu the player goes back to starts from a session at rest.
    session_.NetBattle_ResetSession();
    return false;
  }

  bool TakeMenuMatchAsk() override {
    const bool asked = asked_;
    asked_ = false;
    return asked;
  }
  void GiveMenuMatchPick(int32_t chara, int32_t color) override {
    // The select's stage and music select decided the stage just before
    // (0: its random entry, drawn when the match's words are made).
    pick_ = MenuMatchPick{chara, color, false, battle::BtlBg_GetSelected()};
    given_ = true;
    fresh_ = true;
    selection::NetCharaSelect_SetPlayerChoice(chara);
    const char* name = selection::CharaTable_GetName(chara);
    std::printf("character select: the network menu's match fights %s [%d]\n", name != nullptr ? name : "no fighter",
                static_cast<int>(color));
    std::printf("character select: its stage is %d\n", static_cast<int>(pick_.stage));
    std::fflush(stdout);
  }
  void Ask() {
    asked_ = true;
    fresh_ = false;
  }
  bool TakeFresh() {
    const bool fresh = fresh_;
    fresh_ = false;
    return fresh;
  }
  // The pick, when it is one this game can fight.
  bool Pick(MenuMatchPick* out) const {
    if (!given_ || selection::CharaTable_GetName(pick_.chara) == nullptr || pick_.colour < 0 ||
        pick_.colour > kMaxMatchColour)
      return false;
    *out = pick_;
    return true;
  }

 private:
  // The shared select counts 20 seconds (setting 2). With the time a late
  // or forced decision adds, both sides are done well within 90: a select
  // that runs longer waits for a peer that is gone.
  static constexpr int32_t kSharedSelectTime = 2;
  static constexpr int32_t kSharedSelectMostFrames = 90 * 60;

  // A room's select once this seat's is over: true while the link only
  // waits. Once both picks are final in the room's record the room moves
  // on to the battle's start; once the select scene is gone (the room led
  // on to the battle) the select is no longer shared.
  bool StepRoom() {
    if (room_handed_) {
      if (scene::g_SceneControl.scene_no != scene::scene_no::kCharaSelect) {
        shared_ = false;
        room_ = nullptr;
      }
      return true;
    }
    online::SelectPick agreed[2];
    if (!room_given_ || !room_->AgreedVsPicks(agreed)) return false;
    room_handed_ = true;
    std::printf("character select: the agreed picks are %s vs %s\n", FighterText(agreed[0].chara, agreed[0].color).c_str(),
                FighterText(agreed[1].chara, agreed[1].color).c_str());
    std::fflush(stdout);
    room_->SetPhase(online::kRoomPhaseStarting);
    return true;
  }

  bool asked_ = false;
  bool given_ = false;
  bool fresh_ = false;
  MenuMatchPick pick_;

  online::NetSession& session_;
  bool shared_ = false;
  online::NetBattleHandOver battle_;
  uint32_t own_words_[online::kSetUpWords] = {};
  online::SelectPick start_[2];
  bool sent_any_ = false;
  bool final_sent_ = false;
  online::SelectPick sent_;
  bool peer_said_ = false;
  bool peer_final_said_ = false;
  online::SelectPick peer_seen_;
  int32_t frames_ = 0;
  SharedSelectBattleStart start_battle_ = nullptr;
  // A room's select: its room, this seat's select over, the room moved on.
  online::RoomLayer* room_ = nullptr;
  bool room_given_ = false;
  bool room_handed_ = false;
};

struct ShellMatch {
  ShellMatch()
      : session(ShellNetworkServices().channel().link(), host, &ShellNetworkServices(), nullptr),
        end(ShellNetworkServices(), standing, session),
        flow(ShellNetworkServices()) {
    session.set_end_stage(&end);
    session.set_records(&ShellNetworkServices().channel().bulk(), &standing);
    session.set_watch(&watch);
    session.set_pick_check(&pick_check);
    ShellNetworkServices().room().set_pick_check(&pick_check);
    ShellNetworkServices().channel().AttachSession(&session);
  }
  ShellSessionHost host;
  ShellStandingData game;
  online::OnlineStanding standing{&online::DefaultOnlineLayer(), &game};
  online::NetSession session;
  online::NetEndStage end;
  online::NetModeFlow flow;
  online::MatchmakingWatch watch{ShellNetworkServices().network(), standing.own()};
  online::NetLoadingOverlay loading{scene::GetNowLoading()};
  online::CDebugColorTile debug_tiles;
  SetUpAgreement agreement;
  ShellPickCheck pick_check;
  ShellMenuSelectLink select{session};
  bool by_cpu = false;
  std::vector<ShellNetEvent> events;
};

constexpr size_t kShellNetEventsKept = 64;

ShellMatch& Match() {
  static ShellMatch match;
  return match;
}

}  // namespace

online::NetSession& ShellNetSession() { return Match().session; }
online::NetEndStage& ShellEndStage() { return Match().end; }
SetUpAgreement& ShellSetUpAgreement() { return Match().agreement; }

online::SelectMatchLink& ShellSelectMatchLink() { return Match().select; }
void AskShellMenuMatchPick() { Match().select.Ask(); }
bool TakeShellMenuMatchPick() { return Match().select.TakeFresh(); }

MenuMatchPick ShellMenuMatchPick() {
  MenuMatchPick pick;
  if (!Match().select.Pick(&pick)) {
    const std::vector<battle::CBtlCharaTable::Entry>& entries = battle::BtlCharaTable().entries;
    for (size_t i = 0; i < entries.size() && pick.chara < 0; ++i) {
      if (selection::CharaTable_GetName(static_cast<int32_t>(i)) != nullptr) pick.chara = static_cast<int32_t>(i);
    }
  }
  pick.cpu = Match().by_cpu;
  return pick;
}

void SetShellMenuMatchByCpu(bool cpu) { Match().by_cpu = cpu; }

void MarkShellRoomPick(online::VsSelectEntry* pick) { pick->choice_flag = Match().by_cpu ? 1 : 0; }

bool KeepShellPlayerPick(online::VsSelectEntry* select) {
  const int32_t chara = selection::g_NetCharaSelectChoice.player_choice;
  if (chara < 0 || chara >= online::kNetCharas) return false;
  MenuMatchPick given;
  if (Match().select.Pick(&given) && given.chara == chara) {
    select->colour = given.colour;
  } else if (select->valid == 0 || select->chara != chara) {
    select->colour = 0;
  }
  select->valid = 1;
  select->chara = chara;
  return true;
}
std::vector<int32_t> ShellMenuMatchFighters() {
  std::vector<int32_t> fighters;
  const std::vector<battle::CBtlCharaTable::Entry>& entries = battle::BtlCharaTable().entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (selection::CharaTable_GetName(static_cast<int32_t>(i)) != nullptr) fighters.push_back(static_cast<int32_t>(i));
  }
  return fighters;
}
online::OnlineStanding& ShellStanding() { return Match().standing; }
online::NetModeFlow& ShellModeFlow() { return Match().flow; }
online::NetLoadingOverlay& ShellNetLoadingOverlay() { return Match().loading; }

namespace {

void NoteNetEvent(const ShellNetEvent& e) {
  std::vector<ShellNetEvent>& events = Match().events;
  if (events.size() >= kShellNetEventsKept) events.erase(events.begin());
  events.push_back(e);
}

}  // namespace

bool ShareShellSelect(const online::NetBattleHandOver& battle, const uint32_t* own_words,
                      SharedSelectBattleStart start) {
  if (!Match().select.Share(battle, own_words, start)) return false;
  NoteNetEvent(ShellNetEvent{ShellNetEvent::kSelectShared, battle.local_side, false});
  return true;
}

bool ShareShellRoomSelect(online::RoomLayer& room, int32_t seat, const online::SelectPick (&start)[2]) {
  if (!Match().select.ShareRoom(room, seat, start)) return false;
  NoteNetEvent(ShellNetEvent{ShellNetEvent::kSelectShared, seat, false});
  return true;
}

bool ShellRoomSelectWaiting() { return Match().select.RoomSelectWaiting(); }

void SwitchShellNetLoading(bool on) {
  online::NetLoadingOverlay& overlay = Match().loading;
  if (overlay.on() != on) NoteNetEvent(ShellNetEvent{on ? ShellNetEvent::kWaitOn : ShellNetEvent::kWaitOff, 0, false});
  overlay.Switch(on);
}

void NoteShellRoomMenu(bool up, int32_t scene_no) {
  NoteNetEvent(ShellNetEvent{up ? ShellNetEvent::kRoomMenuUp : ShellNetEvent::kRoomMenuGone, scene_no, false});
}

void NoteShellRoom(bool in, bool owner) {
  NoteNetEvent(ShellNetEvent{in ? ShellNetEvent::kRoomIn : ShellNetEvent::kRoomOut, owner ? 1 : 0, false});
}

void NoteShellRoomState(ShellNetEvent::Kind kind, int32_t value, bool on) { NoteNetEvent(ShellNetEvent{kind, value, on}); }

void PlayShellNetCue(bool (*play)(), int32_t cue) {
  const bool played = play();
  NoteNetEvent(ShellNetEvent{ShellNetEvent::kCue, cue, played});
}

std::vector<ShellNetEvent> TakeShellNetEvents() {
  std::vector<ShellNetEvent> taken;
  taken.swap(Match().events);
  return taken;
}

int LoadShellOwnRecord(std::string* why) {
  ShellMatch& match = Match();
  const std::string local = online::OnlineRecordPathIn(core::GetSaveRoot());
  return online::LoadOwnRecord(DownloadedCloudData(), local, &match.game, &match.standing.own(), why);
}

bool SaveShellOwnRecord(uint32_t server_time) {
  return online::SaveOnlineRecordFile(online::OnlineRecordPathIn(core::GetSaveRoot()), Match().standing.own(),
                                      server_time);
}

void BeginShellMatchmakingWait(const online::MatchmakingWait& wait) {
  {
    std::lock_guard<std::mutex> lock(online::PingTableMutex());
    online::ClearPingTable();
  }
  Match().session.BeginMatchmakingWait(wait);
}

void InstallNetSession(save::sysdata::SysSaveData& sysdata) {
  core::TraceStep("InstallNetSession");
  Match().game.UseSysData(sysdata);
  Match().debug_tiles.Clear();
  // Every online screen shows its messages through the shared dialog.
  ShellNetworkServices().dialog().NetDialogTable_Load();
}

void StepNetSession() {
  ShellMatch& match = Match();
  match.agreement.Step(match.session, ShellMenuMatchPick);
  if (match.select.Step()) NoteNetEvent(ShellNetEvent{ShellNetEvent::kSelectPeerDecided, 0, false});
  // The members' scans read this machine's standing from its member data.
  match.watch.PublishOwnRank();
  match.session.UpdateNetworkSession();
  match.end.Update();
}

void ShutdownNetSession() {
  Match().session.NetSession_Shutdown();
  ShellNetworkServices().channel().AttachSession(nullptr);
}

}  // namespace app
