#include "app/menu_online_battle.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <utility>

#include "app/process_state.h"
#include "battle/input_display.h"
#include "app/lobby_match.h"
#include "app/shell_net_session.h"
#include "battle/battle_state.h"
#include "chardata/mrv6_playback.h"
#include "audio/se_manager.h"
#include "battle/base/replay_file.h"
#include "battle/base/state_checksum.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "battle/data/stage_list.h"
#include "battle/fighter_slots.h"
#include "battle/net_battle.h"
#include "battle/replay_recorder.h"
#include "battle_view/mode_overlays.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "netmenu/net_battle_room.h"
#include "online/net_battle_setup.h"
#include "online/net_end_stage.h"
#include "online/net_overlays.h"
#include "online/net_ping.h"
#include "online/online_hooks.h"
#include "online/online_state.h"
#include "online/online_standing.h"
#include "options/options_scene.h"
#include "replay/replay_keep.h"
#include "rollback/p2p_backend.h"
#include "rollback/spectator_backend.h"
#include "save/replay_store_flow.h"
#include "save/sys_save_data.h"
#include "scene/scene_control.h"
#include "select/battle_slot_list.h"
#include "select/fighter_load.h"
#include "select/select_helpers.h"
#include "storefront/storefront.h"
#include "training/training_mode.h"
#include "vs_screen/battle_prep.h"

namespace app {

namespace {

// Seconds a link may take to synchronise, as a --lobby run's.
constexpr int64_t kSyncMs = 60 * 1000;
// Polling on once this side's last frame is confirmed, so that the other
// side gets the inputs it still needs.
constexpr int64_t kLingerMs = 3000;
// A room's player 1 waits longer for its watchers' last frames.
constexpr int64_t kWatcherLingerMs = 15000;
// The END exchange and the uploads are given up after this.
constexpr int64_t kEndMs = 30000;
constexpr int32_t kMenuRankMatch = 1;
// The running menus' match says its lines as its own.
constexpr const char* kMenuBattlePrefix = "online battle";
// The input lock the battle's first frame is read under: the level a
// message dialog takes its pads at, so that one open then still has them.
constexpr int32_t kFirstFrameInputLock = 1;
// The reserved replay's save draws over the battle as the menu after a
// match draws it.
constexpr int32_t kReplaySavePriority = 901;
// The system save's watch hide choices.
constexpr uint8_t kHideInputDisplayBit = 1;
constexpr uint8_t kHideGuideBit = 2;

// What became of the link to the other side, said when a battle's link
// fails: which path it ran on, what its seal let through, and what the
// battle's own channel took (a link that fails one way shows here).
void SayLinkToPeer(uint64_t peer) {
  storefront::PeerPathInfo path;
  const bool known = storefront::Default().DescribePeerPath(peer, &path);
  std::string link = "no link";
  if (known) {
    link = (path.kind == 1 ? std::string("direct") : path.kind == 2 ? "relay " + std::to_string(path.relay_index)
                                                                    : std::string("no path")) +
           (path.connected ? ", connected" : ", not connected") + ", " + std::to_string(path.path_changes) +
           " path changes, sealed " + std::to_string(path.sealed) + ", opened " + std::to_string(path.opened) +
           ", dropped " + std::to_string(path.dropped) + ", strangers " + std::to_string(path.strangers) +
           ", unreliable share " + std::to_string(path.unreliable_share) + "/32 (lowest " +
           std::to_string(path.lowest_unreliable_share) + "), round trip " +
           std::to_string(path.transport_round_trip) + " ms";
  }
  std::string channel;
  const rollback::Session* session = battle::NetBattle_Session();
  if (const rollback::TransportStats* t = session != nullptr ? session->transport_stats() : nullptr) {
    channel = "; the battle's channel took " + std::to_string(t->packets_received) + " (malformed " +
              std::to_string(t->malformed_dropped) + ", unknown sender " + std::to_string(t->unknown_sender_dropped) +
              ")";
  }
  // The battle's own link to that side: its handshake and what it took.
  auto* p2p = dynamic_cast<rollback::Peer2PeerBackend*>(battle::NetBattle_Session());
  for (int32_t queue = 0; p2p != nullptr && queue < 2; ++queue) {
    const rollback::UdpProtocol& e = p2p->endpoint(queue);
    if (!e.IsInitialized() || e.user_id() != peer) continue;
    channel += "; its battle link is " + std::string(e.IsRunning() ? "running" : "in its handshake") + " (" +
               std::to_string(e.sync_round_trips_left()) + " round trips left, set-up " +
               (e.setup_matched() ? "matched" : "not matched") + "), by message type received/refused:";
    for (int32_t type = 0; type <= 9; ++type) {
      if (e.received_of_type(type) == 0) continue;
      channel += " " + std::to_string(type) + ":" + std::to_string(e.received_of_type(type)) + "/" +
                 std::to_string(e.refused_of_type(type));
    }
  }
  std::fprintf(stderr, "online battle: the link to %016" PRIx64 ": %s%s\n", peer, link.c_str(), channel.c_str());
}

int64_t MenuBattleMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr const char* kKeyTablePath = "grpdat/Network/csv/key.csv";

// The battle's network generator's seed, from what every machine of the
// battle holds alike once the set-up agrees (its digests are compared
// before the first frame): both fighters and colours, the stage and the
// computer's sides.
int32_t SetUpSeed(const BattleSetUpSubject& s) {
  uint32_t h = 2166136261u;
  const auto mix = [&h](uint32_t v) {
    for (int32_t b = 0; b < 32; b += 8) h = (h ^ ((v >> b) & 0xFFu)) * 16777619u;
  };
  for (int32_t side = 0; side < 2; ++side) {
    for (const char c : s.fighters[side]) mix(static_cast<uint8_t>(c));
    mix(static_cast<uint32_t>(s.colours[side]));
  }
  mix(static_cast<uint32_t>(s.stage));
  mix(static_cast<uint32_t>(s.cpu_sides));
  return static_cast<int32_t>(h & 0x7FFFFFFFu);
}

// What the battle, once its session runs, says it is fought as: the
// records of its end and its scripts read the same.
void SayMatchKind() {
  const char* kind = battle::Net_IsRankMatch()     ? "a ranked match"
                     : battle::Net_IsCasualMatch() ? "a casual match"
                     : battle::Net_IsPlayerMatch() ? "a room's battle"
                                                   : "no online match";
  std::printf("online battle: the battle is fought as %s\n", kind);
  std::fflush(stdout);
}

}  // namespace

MenuOnlineBattle::MenuOnlineBattle(save::ReplayStoreFlow& replay_store, save::sysdata::SysSaveData& sysdata)
    : watch_([](int32_t se) { audio::SoundEffectManager().Play("normal_se", se, nullptr); },
             [this](int32_t row) { return WatchGuideText(row); }),
      replay_store_(replay_store),
      sysdata_(sysdata) {
  // The watcher's hide choices go into the system save data as they are
  // switched, and are saved with it.
  watch_.set_on_choices([this](bool hide_input_display, bool hide_guide) {
    sysdata_.watch_hide_choices =
        static_cast<uint8_t>((hide_input_display ? kHideInputDisplayBit : 0) | (hide_guide ? kHideGuideBit : 0));
    save::sysdata::MarkSavePending();
  });
}

std::string MenuOnlineBattle::WatchGuideText(int32_t row) {
  if (!key_table_read_) {
    key_table_read_ = true;
    // The game-file layer names a table it cannot read; the line is then
    // not drawn.
    std::vector<uint8_t> image;
    if (core::ReadGameFileWhole(kKeyTablePath, &image) && image.size() <= UINT32_MAX) {
      key_table_.Parse(reinterpret_cast<const char*>(image.data()), static_cast<uint32_t>(image.size()));
    }
  }
  const char* text = row >= 0 ? key_table_.GetCell(0, static_cast<uint32_t>(row)) : nullptr;
  return text != nullptr ? text : "";
}

void MenuOnlineBattle::ReleaseWatch() {
  watch_.Reset();
  if (watch_sheet_ != nullptr) gfx::DeleteDxTexture(watch_sheet_);
  watch_sheet_ = nullptr;
}

void MenuOnlineBattle::StepWatchOverlay() {
  if (phase_ == kRoomSaving) {
    StepReplaySave();
    return;
  }
  if (!watch_.active() || scene::g_SceneControl.scene_no != scene::scene_no::kBattle) return;
  input::CPadSnapshot s;
  s.ReadAllPadsPlain();
  netmenu::WatchOverlayPad pad;
  // The guide names them: decide, cancel and the right shoulder.
  pad.input_display = s.IsDecidePushed(1);
  pad.guide = s.IsCancelPushed(1);
  pad.reserve = s.TestButtons(1u << input::kPadRightShoulder, 1);
  const std::string said = watch_.Update(pad);
  if (!said.empty()) {
    std::printf("online battle: watching, %s\n", said.c_str());
    std::fflush(stdout);
  }
  watch_.DrawGuide(watch_frames_);
  watch_.DrawWindow();
  ++watch_frames_;
  if (!watch_.ShowsInputDisplay()) return;
  if (watch_sheet_ == nullptr) watch_sheet_ = gfx::LoadTextureFromFile(training::kMonitorSheetPath);
  battle_view::InputDisplay_Draw(battle::NetBattle_RoomInputDisplay(), watch_sheet_);
}

bool MenuOnlineBattle::Prepare(const online::NetBattleHandOver& battle, const uint32_t* own,
                               const online::SelectPick* agreed) {
  if (phase_ != kIdle) {
    std::fprintf(stderr, "online battle: a battle is already under way\n");
    return false;
  }
  // A watcher of a room has no side of its own to fight.
  if (battle.local_side != 0 && battle.local_side != 1) {
    std::fprintf(stderr, "online battle: side %d plays no battle here\n", static_cast<int>(battle.local_side));
    return false;
  }
  MenuMatchPick mine = ShellMenuMatchPick();
  if (own == nullptr || !ReadMenuMatchPick(own, &mine)) {
    mine = ShellMenuMatchPick();
    mine.stage = SettleMenuMatchStage(mine.stage);
  }
  MenuMatchPick theirs;
  // The other side's words are a peer's: a fighter this game does not
  // have, or a colour out of range, is refused rather than loaded.
  if (!ReadMenuMatchPick(battle.peer_words, &theirs)) {
    std::fprintf(stderr, "online battle: the other side's fighter is not one this game has\n");
    return false;
  }
  if (agreed != nullptr) {
    // The picks came over the link as well as from this machine: each is
    // checked as a peer's before it is loaded.
    const online::SelectPick& own_pick = agreed[battle.local_side];
    const online::SelectPick& peer_pick = agreed[1 - battle.local_side];
    for (const online::SelectPick* pick : {&own_pick, &peer_pick}) {
      if (selection::CharaTable_GetName(pick->chara) == nullptr || pick->color < 0 || pick->color > kMaxMatchColour ||
          pick->decided == 0) {
        std::fprintf(stderr, "online battle: the select's pick %d [%d] is not one this game can fight\n",
                     static_cast<int>(pick->chara), static_cast<int>(pick->color));
        return false;
      }
    }
    mine.chara = own_pick.chara;
    mine.colour = own_pick.color;
    theirs.chara = peer_pick.chara;
    theirs.colour = peer_pick.color;
  }
  if (selection::CharaTable_GetName(mine.chara) == nullptr) {
    std::fprintf(stderr, "online battle: this side has no fighter to play\n");
    return false;
  }
  side_ = battle.local_side;
  peer_ = battle.opponent;
  rank_ = battle.match_sub_kind == kMenuRankMatch;
  room_ = false;
  ReleaseWatch();
  watchers_ = 0;
  room_start_ = nullptr;
  room_over_ = nullptr;
  // The online words the battle's overlays, the records and the session's
  // checks read: a matchmaking battle of its kind, this machine's side.
  online::NetOnline_BeginBattle(1, rank_ ? battle::kNetMatchRanked : battle::kNetMatchCasual, side_);
  // What its replay will say of the match, from the hand-over and the
  // players' records as they came with it: the ratio tests are those the
  // match report takes of the two sides.
  {
    online::OnlineStanding& standing = ShellStanding();
    replay_origin_ = save::RepData_OnlineMatchOrigin(1, rank_ ? battle::kNetMatchRanked : battle::kNetMatchCasual, side_);
    replay_origin_.lobby = battle.lobby;
    replay_origin_.over_ratio = standing.own().IsOverRatio() ? 1 : 0;
    for (int32_t s = 0; s < 2; ++s) {
      const bool local = s == side_;
      replay_origin_.players[s].id = local ? storefront::Default().UserId() : peer_;
      replay_origin_.players[s].card_flag = (local ? standing.own() : standing.side(s)).IsOverRatio() ? 1 : 0;
    }
  }
  const MenuMatchPick by_side[2] = {side_ == 0 ? mine : theirs, side_ == 0 ? theirs : mine};
  SetUpBattle(by_side);
  std::printf("online battle: side %d against %016" PRIx64 ", %s [%d] vs %s [%d], a %s match on stage %d\n",
              static_cast<int>(side_), peer_, subject_.fighters[0].c_str(), static_cast<int>(subject_.colours[0]),
              subject_.fighters[1].c_str(), static_cast<int>(subject_.colours[1]), rank_ ? "rank" : "casual",
              static_cast<int>(subject_.stage));
  std::fflush(stdout);
  // Both players are in: the match is on.
  PlayShellNetCue(online::NetSound_Ready, online::kNetCueReady);
  return true;
}

bool MenuOnlineBattle::SetUpBattle(const MenuMatchPick (&by_side)[2]) {
  subject_ = BattleSetUpSubject{};
  picks_[0] = by_side[0];
  picks_[1] = by_side[1];
  for (int32_t s = 0; s < 2; ++s) {
    subject_.fighters[s] = selection::CharaTable_GetName(by_side[s].chara);
    subject_.colours[s] = by_side[s].colour;
  }
  subject_.cpu_level = -1;
  // The computer's sides are the set-up's, as the fighters are: the
  // set-up digests cover them.
  subject_.cpu_sides = (by_side[0].cpu ? 1 : 0) | (by_side[1].cpu ? 2 : 0);
  subject_.versus = true;
  // The match's kind as the online words the hand-over set say it: the
  // digests make both machines agree on it before the first frame.
  subject_.network_kind = online::NetOnlineMode;
  subject_.network_sub_kind = online::NetOnlineSubMode;
  // The match is fought on side 0's stage (the lobby's maker's choice); a
  // room's picks name none, and its battle is fought on the first stage a
  // stage select offers.
  subject_.stage = IsMenuMatchStage(by_side[0].stage) ? by_side[0].stage : SettleMenuMatchStage(-1);
  // Both machines make the same battle: the same fighters and colours by
  // side, the same computer's sides, the same stage.
  selection::SetQuickBattleCpuSides(subject_.cpu_sides);
  selection::SetUpQuickBattleSelection(subject_.fighters[0], subject_.fighters[1], subject_.colours[0],
                                       subject_.colours[1]);
  // The battle's own record of who fights on each side (its fighters'
  // character numbers are made from it) is given the picks here: an online
  // select hands it nothing, and what this machine's earlier scenes left in
  // it (none, after a return to the title) would make its battle differ
  // from the other machines' from the first frame on.
  selection::CharaSelect_GiveBattleBothPicks(ShellBattle());
  if (subject_.stage >= 0) battle::BtlBg_SetSelected(subject_.stage);
  // A match of its own on both machines: the gauge a fighter kept from an
  // earlier battle on this machine (a training's full one) is not carried in.
  battle::BtlFighterSlots_EmptyGauges();
  online::NetBattle_SetSeedCounter(SetUpSeed(subject_));
  frames_.Clear();
  random_.seed(static_cast<uint32_t>(MenuBattleMs()) ^ static_cast<uint32_t>(side_ + 7));
  next_confirmed_ = 1;
  winner_ = -1;
  outcome_ = 0;
  final_frame_ = 0;
  final_checksum_ = 0;
  final_life_[0] = final_life_[1] = 0;
  final_match_checksum_ = 0;
  phase_ = kArmed;
  return true;
}

bool MenuOnlineBattle::PrepareRoom(const RoomBattlePlan& plan, scene::SceneChange* change) {
  *change = scene::SceneChange::Stay();
  if (phase_ != kIdle && phase_ != kRoomOver) {
    std::fprintf(stderr, "online battle: a battle is already under way\n");
    return false;
  }
  if (plan.seat < -1 || plan.seat > 1 || plan.peer == 0) {
    std::fprintf(stderr, "online battle: seat %d of the room plays no battle\n", static_cast<int>(plan.seat));
    return false;
  }
  // The picks came from the room's members: a fighter this game does not
  // have, or a colour out of range, is refused rather than loaded.
  for (const MenuMatchPick& pick : plan.picks) {
    if (selection::CharaTable_GetName(pick.chara) == nullptr || pick.colour < 0 || pick.colour > kMaxMatchColour) {
      std::fprintf(stderr, "online battle: fighter %d (colour %d) of the room is not one this game has\n",
                   static_cast<int>(pick.chara), static_cast<int>(pick.colour));
      return false;
    }
  }
  side_ = plan.seat;
  peer_ = plan.peer;
  rank_ = false;
  room_ = true;
  // Only player 1's session carries the watchers.
  watchers_ = plan.seat == 0 ? plan.watchers : 0;
  room_start_ = plan.start;
  room_over_ = plan.over;
  // A room's battle; a watcher has no side of its own.
  online::NetOnline_BeginBattle(2, 0, side_);
  // A room's battle as its replay names it: the room's lobby, its two
  // players as the room keeps them (a watcher's too).
  replay_origin_ = save::RepData_OnlineMatchOrigin(2, 0, side_);
  replay_origin_.lobby = plan.lobby;
  replay_origin_.over_ratio = ShellStanding().own().IsOverRatio() ? 1 : 0;
  for (int32_t s = 0; s < 2; ++s) {
    replay_origin_.players[s].id = plan.ids[s];
    replay_origin_.players[s].card_flag = plan.over_ratio[s] ? 1 : 0;
  }
  // Every machine of the room, players and watchers alike, keeps the
  // shared input display of the battle in its images: the battle set up as
  // a room's keeps it itself.
  ReleaseWatch();
  SetUpBattle(plan.picks);
  std::printf("online battle: the room's battle, seat %d, %s %016" PRIx64 ", %s [%d] vs %s [%d], %d watching here\n",
              static_cast<int>(side_), side_ < 0 ? "watching" : "against", peer_, subject_.fighters[0].c_str(),
              static_cast<int>(subject_.colours[0]), subject_.fighters[1].c_str(),
              static_cast<int>(subject_.colours[1]), static_cast<int>(watchers_));
  std::fflush(stdout);
  // The watcher's overlay opens in a room's battle for a member who has no
  // side of its own, as the online words just set say.
  if (online::NetOnlineMode == 2 && online::NetLocalSide < 0) {
    // The replay options' room switch reserves every watched battle's
    // replay from its start.
    const uint8_t hidden = sysdata_.watch_hide_choices;
    watch_.TakeHideChoices((hidden & kHideInputDisplayBit) != 0, (hidden & kHideGuideBit) != 0);
    watch_.Open(plan.watch_mode, replay_store_.StoreTakesReplays(), sysdata_.replay_option_byte != 0);
    std::printf("online battle: watching, the input display %s, the replay %s\n",
                watch_.offers_input_display() ? (watch_.ShowsInputDisplay() ? "shown" : "hidden") : "not offered",
                !watch_.offers_reservation() ? "not offered" : watch_.reserved() ? "reserved" : "not reserved");
    std::fflush(stdout);
  }
  PlayShellNetCue(online::NetSound_Ready, online::kNetCueReady);
  options::COptionCS::ApplySettings(sysdata_);
  core::g_BtlSetting.SetGameMode(1);
  *change = scene::SceneChange::EnterVsScreen(0, 0);
  return true;
}

void MenuOnlineBattle::ReleaseRoom() {
  if (!room_) return;
  ReleaseWatch();
  // A replay's save let go half-way keeps what it wrote already.
  replay_save_.reset();
  if (phase_ == kRoomOver || phase_ == kRoomSaving) phase_ = kIdle;
  room_ = false;
  online::NetOnline_EndBattle();
  room_start_ = nullptr;
  room_over_ = nullptr;
}

scene::SceneChange MenuOnlineBattle::TakeChange() {
  if (!back_) return scene::SceneChange::Stay();
  back_ = false;
  // The exit left the way back in the scene words.
  return scene::SceneChange::EnterNetworkMenu();
}

scene::SceneChange MenuOnlineBattle::AfterFrame() {
  namespace n = scene::scene_no;
  const int32_t scene_now = scene::g_SceneControl.scene_no;
  switch (phase_) {
    case kIdle: break;
    case kArmed:
      // The battle's first frame has run on this machine as on the other:
      // the session takes its steps from here.
      if (scene_now == n::kBattle && core::SceneEntryCode == 0) {
        ReleasePads();
        Start();
      } else if (scene_now == n::kBattle) {
        // The battle is made on the next frame, before any session exists:
        // its input is the one frame no rollback carries, so it is read with
        // the pads taken away, on both machines alike. Pads held as the
        // battle begins reach it on the next frame, through the session.
        HoldPads();
      } else if (scene_now == n::kVsScreen && room_ && side_ < 0) {
        // A watcher decides nothing on the VS screen: its machine goes to
        // the battle as soon as the fighters are loaded, so that it stands
        // ready when player 1's session starts. Player 1 waits for its
        // watchers' first answer before the battle's first frame, and a
        // watcher held for the screen's full showing (twelve seconds) held
        // the players that long too.
        vs_screen::BattlePrep_RequestSkip();
      } else if (scene_now != n::kBattle && scene_now != n::kVsScreen && scene_now != n::kNetworkMenu) {
        // The preparation left (a fighter refused): no battle to fight.
        std::fprintf(stderr, "online battle: the battle's preparation left for scene %d; no battle\n",
                     static_cast<int>(scene_now));
        outcome_ = 4;
        ReleasePads();
        phase_ = kIdle;
        online::NetOnline_EndBattle();
        ShellNetSession().NetBattle_ResetSession();
      }
      break;
    case kFighting: Fight(); break;
    case kLinger: {
      const battle::RollbackPeerEntry& peer = battle::NetBattle_PeerEntry(1 - side_);
      const int64_t lingered = MenuBattleMs() - linger_from_ms_;
      // Player 1 of a room keeps polling until its watchers, who run
      // behind, have had their last frames and gone.
      if (watchers_ > 0) {
        if (lingered >= kWatcherLingerMs || (WatchersGone() && lingered >= kLingerMs)) End(true);
        break;
      }
      // The other side may leave first once its last frame is confirmed:
      // that is the match's end, not a loss.
      if (lingered >= kLingerMs || peer.state == battle::RollbackPeerEntry::kDisconnected) {
        End(true);
      }
      break;
    }
    case kRoomOver:
    case kRoomSaving: break;
    case kEnding:
      if (ShellEndStage().IsEndStageDone() || MenuBattleMs() - end_from_ms_ >= kEndMs) {
        LobbyMatch_SayEnd(kMenuBattlePrefix);
        if (!StartReplayUpload()) BackToMenu();
      }
      break;
    case kReplayUp: StepReplayUpload(); break;
  }
  return TakeChange();
}

void MenuOnlineBattle::HoldPads() {
  if (pads_held_) return;
  input::PushInputLock(kFirstFrameInputLock);
  pads_held_ = true;
}

void MenuOnlineBattle::ReleasePads() {
  if (!pads_held_) return;
  input::PopInputLock(kFirstFrameInputLock);
  pads_held_ = false;
}

void MenuOnlineBattle::Start() {
  // The frame that may end the match takes the match's own checksum too.
  frames_.SetCutFrame(frame_limit_);
  // The session's images name the fighters' pattern tables by handle, and
  // every machine of the battle must name them alike: what each loaded
  // before (a select's, an earlier battle's) is no part of this battle.
  chardata::Mrv6_RenumberTables();
  if (room_) {
    if (!StartRoom()) {
      std::fprintf(stderr, "online battle: the room's rollback session did not start\n");
      Lost(2);
      return;
    }
    SayMatchKind();
    if (frame_limit_ > 0) battle::NetBattle_HoldAtFrame(frame_limit_);
    started_ms_ = MenuBattleMs();
    said_running_ = false;
    fought_to_ = 0;
    phase_ = kFighting;
    return;
  }
  LinkedBattleStart start;
  start.client = &storefront::Default();
  start.side = side_;
  start.peer = peer_;
  start.digests = BattleSetUpDigests(subject_);
  start.sync_log_tag = side_ == 0 ? "host" : "guest";
  start.random = [this] { return static_cast<uint32_t>(random_()); };
  start.frames = &frames_;
  // An online match takes no pause.
  start.online_rules = true;
  // This machine's own side the computer plays still sends the flag in
  // its input words.
  start.cpu_sides = subject_.cpu_sides;
  if (!StartLinkedBattleSession(start)) {
    std::fprintf(stderr, "online battle: the rollback session did not start\n");
    Lost(2);
    return;
  }
  LobbyMatch_BeginBattle(rank_, kMenuBattlePrefix);
  SayMatchKind();
  if (frame_limit_ > 0) battle::NetBattle_HoldAtFrame(frame_limit_);
  started_ms_ = MenuBattleMs();
  said_running_ = false;
  fought_to_ = 0;
  phase_ = kFighting;
}

// The room's players play each other, player 1 with its watchers
// registered; a watcher watches player 1. Every link is by storefront id
// over the client's packets.
bool MenuOnlineBattle::StartRoom() {
  LinkedBattleStart start;
  start.client = &storefront::Default();
  start.side = side_ < 0 ? 0 : side_;
  start.peer = peer_;
  start.digests = BattleSetUpDigests(subject_);
  start.sync_log_tag = side_ == 0 ? "player1" : side_ == 1 ? "player2" : "watcher";
  start.random = [this] { return static_cast<uint32_t>(random_()); };
  start.frames = &frames_;
  start.online_rules = true;
  // The battle has the computer's sides of both picks; a player's own
  // still sends the flag in its input words. A watcher has no side to give.
  start.cpu_sides = side_ >= 0 ? subject_.cpu_sides : 0;
  if (!room_start_ || !room_start_(LinkedBattleStartOptions(start))) return false;
  // A watcher's battle is made as the players' are, but on its own machine
  // it may come later: it is waited for as long as the link itself.
  if (watchers_ > 0) battle::NetBattle_Session()->SetSyncTimeout(static_cast<int32_t>(kSyncMs / 2));
  return true;
}

bool MenuOnlineBattle::WatchersGone() const {
  for (int32_t k = 0; k < watchers_; ++k) {
    const battle::RollbackPeerEntry& e = battle::NetBattle_PeerEntry(2 + k);
    if (e.in_use != 0 && e.state != battle::RollbackPeerEntry::kDisconnected) return false;
  }
  return true;
}

void MenuOnlineBattle::Fight() {
  const int64_t now = MenuBattleMs();
  if (battle::NetBattle_IsSynchronizing() && now - started_ms_ > kSyncMs) {
    std::fprintf(stderr, "online battle: no answer from %016" PRIx64 " in %d seconds\n", peer_,
                 static_cast<int>(kSyncMs / 1000));
    SayLinkToPeer(peer_);
    Lost(2);
    return;
  }
  // A running battle whose peer sent nothing for its wait (six seconds in
  // a matchmaking match) leaves the network session itself, and with it the
  // rollback session and its peer records: no disconnect is ever read from
  // them, so its being gone is the other side's leave. Waiting on would
  // hold this player in a battle that never moves again.
  if (said_running_ && battle::NetBattle_Session() == nullptr) {
    std::fprintf(stderr, "online battle: the %s left at battle frame %d (no inputs came)\n",
                 side_ < 0 ? "player watched" : "other side", static_cast<int>(fought_to_));
    SayLinkToPeer(peer_);
    // Ended as a match left half-way (its records kept), as a disconnect
    // read from the session ends it.
    if (fought_to_ > 0) {
      outcome_ = 2;
      End(false);
    } else {
      Lost(2);
    }
    return;
  }
  if (battle::NetBattle_Session() != nullptr) fought_to_ = std::max<int32_t>(battle::NetBattle_BattleFrame(), 0);
  // Said once both machines run the battle's frames: from here on a peer
  // that goes silent is one that left, not one that never came.
  if (!said_running_ && !battle::NetBattle_IsSynchronizing()) {
    said_running_ = true;
    std::printf("online battle: the session runs\n");
    std::fflush(stdout);
  }
  const battle::NetBattleDesync desync = battle::NetBattle_Desync();
  if (desync.setup_differs != 0) {
    std::fprintf(stderr, "online battle: the other side's battle is set up otherwise (%s differ)\n",
                 SetUpDifferenceText(desync.setup_differs).c_str());
    Lost(3);
    return;
  }
  if (desync.frame >= 0) {
    std::fprintf(stderr,
                 "online battle: desync at battle frame %d: the state checksum here ends %08x, the other side's "
                 "%08x\n",
                 desync.frame, desync.local_checksum, desync.remote_checksum);
    Lost(3);
    return;
  }
  // Each state both sides agree on, in order: the first in which the match
  // is over ends it, on both machines alike.
  const int64_t confirmed = LinkedBattleAgreedFrame();
  while (next_confirmed_ <= confirmed) {
    const int32_t at = next_confirmed_++;
    const ConfirmedFrameFacts& facts = frames_.At(at);
    const bool cut = frame_limit_ > 0 && at >= frame_limit_;
    if (facts.frame != at || (!facts.match_over && !cut)) continue;
    winner_ = facts.winner;
    // A match the limit cuts short is judged as a round timer's end judges
    // it, by the life left (even life: no winner). Both sides judge the
    // same frame.
    if (!facts.match_over) winner_ = facts.life[0] > facts.life[1] ? 0 : facts.life[1] > facts.life[0] ? 1 : -1;
    battle::NetBattle_HoldAtFrame(at);
    linger_from_ms_ = now;
    final_frame_ = at;
    final_checksum_ = facts.checksum;
    final_life_[0] = facts.life[0];
    final_life_[1] = facts.life[1];
    final_match_checksum_ = facts.match_checksum;
    phase_ = kLinger;
    // The frame's checksum says the two machines fought one battle; its
    // match checksum is what the match's replay has there.
    std::printf("online battle: the match is over at battle frame %d, winner %s, checksum %s, match checksum %s\n", at,
                winner_ == 0 ? "1P" : winner_ == 1 ? "2P" : "none", battle::FormatChecksum(final_checksum_).c_str(),
                battle::FormatChecksum(final_match_checksum_).c_str());
    // What the player's ping bar showed last: the session's measured round
    // trip (a watcher draws none).
    if (side_ >= 0) {
      int32_t round_trip = -1;
      {
        std::lock_guard<std::mutex> lock(online::PingTableMutex());
        round_trip = online::PingTable_LastRoundTrip();
      }
      std::printf("online battle: the ping bar shows %dms\n", static_cast<int>(round_trip));
    }
    std::fflush(stdout);
    // A watcher sends nothing anyone waits for, but its player 1 stays in
    // the battle until its watchers have gone: it is told at once that
    // this one has its last frame, or the room's next battle would wait
    // for that link's drop time.
    if (side_ < 0) {
      if (battle::NetBattle_Session() != nullptr) battle::NetBattle_Session()->SayLeaving();
      End(true);
    }
    return;
  }
  // A watcher's link to its player is entry 0.
  const int32_t link = side_ < 0 ? 0 : 1 - side_;
  if (battle::NetBattle_PeerEntry(link).state == battle::RollbackPeerEntry::kDisconnected) {
    // A watcher whose player left first plays out the frames it was sent.
    const auto* watching = dynamic_cast<const rollback::SpectatorBackend*>(battle::NetBattle_Session());
    if (watching != nullptr && watching->NextFrameArrived()) return;
    std::fprintf(stderr, "online battle: the %s left at battle frame %d (disconnected)\n",
                 side_ < 0 ? "player watched" : "other side", static_cast<int>(battle::NetBattle_BattleFrame()));
    Lost(2);
  }
}

void MenuOnlineBattle::End(bool played_out) {
  if (room_) {
    EndRoom(played_out);
    return;
  }
  if (played_out) outcome_ = 1;
  if (played_out && keep_replays_) {
    const replay::KeptMatch kept = replay::KeepRecordedMatch(replay_origin_);
    // Where the replay must come to on the same frame.
    std::printf("online battle: %s (battle frame %d, life %d %d)\n", kept.file_line.c_str(),
                static_cast<int>(final_frame_), static_cast<int>(final_life_[0]), static_cast<int>(final_life_[1]));
    std::fflush(stdout);
  }
  // The replay as the match ended: the battle stands at its last frame
  // while the END exchange runs.
  replay_file_.clear();
  if (played_out && rank_) {
    if (!battle::ReplayRec_IsRecording() || battle::ReplayRec_StoppedForLength()) {
      std::fprintf(stderr, "online battle: the match was not recorded whole: no replay goes to the replay board\n");
    } else {
      replay_file_ = battle::ReplayFile_Serialize(battle::Replay_GetHeader(), battle::ReplayRec_GetReplay());
    }
  }
  const int32_t chara[2] = {selection::g_CharaSelectSlot[0].chara, selection::g_CharaSelectSlot[1].chara};
  online::NetSession& session = ShellNetSession();
  const bool window_shown = session.IsSeriesAnswerWindowShown();
  LobbyMatch_RecordEnd(storefront::Default(), played_out ? winner_ : -1, chara, kMenuBattlePrefix);
  // The set as it stands with this match counted in decides whether the
  // two go on to a player match of their own.
  last_players_ = FoughtPlayers{};
  post_match_choice_ = 0;
  if (played_out) {
    last_players_.valid = true;
    last_players_.local_side = side_;
    last_players_.ids[side_] = storefront::Default().UserId();
    last_players_.ids[1 - side_] = peer_;
    last_players_.picks[0] = picks_[0];
    last_players_.picks[1] = picks_[1];
    last_players_.rank = rank_;
    post_match_choice_ = netmenu::PostMatchChoice(ShellStanding().series_wins(), session.series_answer_sent(),
                                                  session.series_answer_seen());
    if (post_match_choice_ != 0) {
      std::printf("online battle: both players ask for a player match\n");
      std::fflush(stdout);
    }
  }
  // The end of the battle takes the series window away once the series
  // stands at two wins (the result just counted in).
  if (online::SeriesLead(ShellStanding().series_wins()) >= online::kSeriesNoticeWins) {
    session.CloseSeriesAnswerWindow();
    if (window_shown) PlayShellNetCue(online::NetSound_Cursor, online::kNetCueCursor);
  }
  // The END exchange and the uploads take a while: the player sees that
  // the game waits rather than a battle that stopped.
  SwitchShellNetLoading(true);
  end_from_ms_ = MenuBattleMs();
  phase_ = kEnding;
}

void MenuOnlineBattle::Lost(int32_t outcome) {
  outcome_ = outcome;
  // A match that never began (its set-up differed, its link never held)
  // has nothing to record; one left half-way ends with no winner.
  if (phase_ == kFighting && outcome != 3 && battle::NetBattle_BattleFrame() > 0) {
    // The battle stands where it was left; the other side hears that this
    // one leaves rather than waiting out its drop time.
    battle::NetBattle_HoldAtFrame(battle::NetBattle_BattleFrame());
    if (battle::NetBattle_Session() != nullptr) battle::NetBattle_Session()->SayLeaving();
    End(false);
    return;
  }
  BackToMenu();
}

// A room's battle has no END exchange or uploads: its result is the
// room's to count, and the battle stays where it stopped until the room
// is back and starts the next one.
void MenuOnlineBattle::EndRoom(bool played_out) {
  if (played_out) outcome_ = 1;
  ReleasePads();
  if (battle::NetBattle_Session() != nullptr) battle::CloseRollbackSession();
  ShellNetSession().NetBattle_ResetSession();
  phase_ = kRoomOver;
  frame_limit_ = every_limit_;
  if (outcome_ == 1) {
    PlayShellNetCue(online::NetSound_Accept, online::kNetCueDecide);
  } else {
    PlayShellNetCue(online::NetSound_System, online::kNetCueSystem);
  }
  std::printf("online battle: the room's battle is over at battle frame %d, winner %s, checksum %s\n",
              static_cast<int>(final_frame_), winner_ == 0 ? "1P" : winner_ == 1 ? "2P" : "none",
              battle::FormatChecksum(final_checksum_).c_str());
  // What its replay must sum to on that frame when played back.
  std::printf("online battle: the match alone sums to %s at battle frame %d\n",
              battle::FormatChecksum(final_match_checksum_).c_str(), static_cast<int>(final_frame_));
  const battle::CBtlInputDisp& shown = battle::NetBattle_RoomInputDisplay();
  std::printf("online battle: the input display lists %d and %d rows\n", static_cast<int>(shown.ShownRows(0)),
              static_cast<int>(shown.ShownRows(1)));
  std::fflush(stdout);
  // A watcher who reserved the battle's replay keeps it first, as the
  // menu after a match would: the save runs by itself (nobody waits on
  // a watcher's answers) and the room is gone back to once it has ended.
  const bool keep = side_ < 0 && outcome_ == 1 && watch_.reserved();
  // The overlay is the battle's: it takes no switch once the battle is over.
  ReleaseWatch();
  if (keep) {
    replay_save_ = std::make_unique<menus::CVsRepSaveMenu>(replay_store_);
    replay_save_->priority = kReplaySavePriority;
    replay_save_->auto_mode = true;
    replay_save_->origin = replay_origin_;
    replay_save_->state = menus::kRepSaveBuild;
    phase_ = kRoomSaving;
    return;
  }
  BackToRoom();
}

void MenuOnlineBattle::StepReplaySave() {
  if (!replay_save_) return;
  replay_save_->Update();
  replay_save_->Draw();
  if (replay_save_->result == 0) return;
  std::printf("online battle: the watched battle's replay is %s%s%s\n", replay_save_->stored ? "kept" : "not kept",
              replay_save_->filed ? ", its file " : "", replay_save_->filed ? replay_save_->file_path.c_str() : "");
  std::fflush(stdout);
  replay_save_.reset();
  phase_ = kRoomOver;
  BackToRoom();
}

void MenuOnlineBattle::BackToRoom() {
  if (!room_over_) return;
  // The menus' room takes the result and the player back.
  const std::function<void(bool, int32_t)> over = std::move(room_over_);
  ReleaseRoom();
  over(outcome_ == 1, outcome_ == 1 ? winner_ : -1);
  ShellEndStage().set_battle_running(false);
  std::printf("online battle: back to the room (entry %d)\n",
              static_cast<int>(scene::g_SceneWords.net_menu_entry_kind));
  std::fflush(stdout);
  back_ = true;
}

bool MenuOnlineBattle::StartReplayUpload() {
  if (replay_file_.empty()) return false;
  online::OnlineStanding& standing = ShellStanding();
  online::MatchReport report = standing.match_report();
  report.binary = std::move(replay_file_);
  replay_file_.clear();
  std::string why;
  const size_t bytes = report.binary.size();
  if (standing.uploads().StartReplayUploads(report, online::kRankMatchReplayKind, &why) == 0) {
    std::fprintf(stderr, "online battle: the match's replay does not go to the replay board: %s\n", why.c_str());
    return false;
  }
  std::printf("online battle: the match's replay (%zu bytes) goes to the replay board\n", bytes);
  std::fflush(stdout);
  replay_from_ms_ = MenuBattleMs();
  phase_ = kReplayUp;
  return true;
}

void MenuOnlineBattle::StepReplayUpload() {
  online::LeaderboardUploads& uploads = ShellStanding().uploads();
  bool running = false;
  for (int32_t slot = 0; slot < online::kReplayUploadSlots; ++slot) running |= uploads.LeaderboardRequest_Poll(slot) != 0;
  const bool late = MenuBattleMs() - replay_from_ms_ >= kEndMs;
  if (running && !late) return;
  std::string boards;
  int32_t failed = 0;
  for (int32_t slot = 0; slot < online::kReplayUploadSlots; ++slot) {
    if (!uploads.IsPending(slot)) continue;
    const bool done = !uploads.IsRunning(slot) && uploads.LeaderboardRequest_GetResult(slot) >= 0;
    if (done) {
      boards += (boards.empty() ? "" : ", ") + std::to_string(uploads.SlotBoard(slot));
    } else {
      ++failed;
      std::fprintf(stderr, "online battle: the replay's upload to board %d %s (%d)\n", uploads.SlotBoard(slot),
                   late && uploads.IsRunning(slot) ? "was given up" : "failed",
                   uploads.LeaderboardRequest_GetResult(slot));
    }
    uploads.LeaderboardRequest_Terminate(slot);
  }
  if (!boards.empty()) {
    std::printf("online battle: the match's replay is on the replay board (boards %s)\n", boards.c_str());
    std::fflush(stdout);
  }
  if (boards.empty() || failed != 0)
    std::fprintf(stderr, "online battle: %d of the replay's uploads did not finish\n", failed);
  BackToMenu();
}

void MenuOnlineBattle::BackToMenu() {
  if (room_) {
    EndRoom(false);
    return;
  }
  ReleasePads();
  if (battle::NetBattle_Session() != nullptr) battle::CloseRollbackSession();
  // The menu the player comes back to starts from a session at rest.
  ShellEndStage().set_battle_running(false);
  ShellNetSession().NetBattle_ResetSession();
  phase_ = kIdle;
  online::NetOnline_EndBattle();
  frame_limit_ = every_limit_;
  SwitchShellNetLoading(false);
  // A match played out is taken; one that broke off is a notice.
  if (outcome_ == 1) {
    PlayShellNetCue(online::NetSound_Accept, online::kNetCueDecide);
  } else {
    PlayShellNetCue(online::NetSound_System, online::kNetCueSystem);
  }
  std::printf("online battle: back to the network menu (entry %d)\n",
              static_cast<int>(scene::g_SceneWords.net_menu_entry_kind));
  std::fflush(stdout);
  back_ = true;
}

void MenuOnlineBattle::PlayEveryBattleByCpu() { SetShellMenuMatchByCpu(true); }

int32_t MenuOnlineBattle::TakePostMatchChoice() { return std::exchange(post_match_choice_, 0); }

}  // namespace app
