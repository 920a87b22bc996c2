/*
 * Runs the win message shown after a battle, from picking its text to revealing it with voice,
 * music, a script and result panels. WinDemoStatus_Fill turns the battle's outcome into one shared
 * status, which must be in place before CScene_WinDemo::Setup, because Setup picks the message,
 * script and panels from it. CreateWinMessageTexture then makes the picture, Update lets the
 * script decide how much of it shows, and Render draws it. The Squirrel scripts reach the same
 * status through the bindings registered at the end. WinDemoScene_Finalize lets the script finish
 * before everything is released.
 */
#include "menus/win_demo.h"

#include <algorithm>
#include <cstdio>

#include "audio/bgm_player.h"
#include "battle/battle_start.h"
#include "core/main_script_vm.h"
#include "gfx/dx_device.h"
#include "save/sys_save_data.h"
#include "save/sysdata_save_request.h"
#include "squirrel/bind/sqrat.h"
#include "talk/message_config.h"

namespace menus {

namespace {

constexpr int32_t kSeenCharas = 40;
constexpr int32_t kSeenNumbers = 128;
constexpr int32_t kRoomSpectator = 2;
constexpr int32_t kTextFormat = kWinMesTextFormat;

CSceneWinDemo_St g_status;

CSceneWinDemo_St* StatusForScript() { return &g_status; }

}  // namespace

CSceneWinDemo_St& WinDemoStatus() { return g_status; }

namespace {
// The device reset throws the message's picture away; it is drawn again from
// the copy taken when it was made.
void RerenderAfterReset() { WinDemo().RerenderMessage(); }
}  // namespace

CScene_WinDemo::CScene_WinDemo() { gfx::SetDeviceResetHook(&RerenderAfterReset); }

// Rebuilds the shared status from the outcome and answers which kind of message to show. In the
// gallery it returns early and leaves the status as it was.
WinDemoFill WinDemoStatus_Fill(bool skip, const WinDemoOutcome& o) {
  WinDemoFill fill;
  CScene_WinDemo& demo = WinDemo();
  if (demo.gallery != 0) {
    fill.message_kind = demo.gallery_kind;
    return fill;
  }
  CSceneWinDemo_St st;
  // Any side other than 0 or 1 counts as no winner; the names, characters, ranks and ratings then
  // keep their defaults.
  const int32_t winner = o.winner_side == 0 || o.winner_side == 1 ? o.winner_side : -1;
  const int32_t lost = o.player_lost != 0 ? 1 : 0;
  if (winner >= 0) {
    const int32_t loser_side = 1 - winner;
    st.active_side = o.active_side;
    st.Winner = o.winner_name;
    st.WinnerNum = o.chara[winner];
    st.loser = o.chara[loser_side];
    st.Rankchange = o.rank_words[0];
    st.RankBefore = o.rank_words[1];
    st.RankAfter = o.rank_words[2];
    st.RankStageBefore = o.rank_words[3];
    st.RankStageAfter = o.rank_words[4];
    const bool room = o.online && o.online_mode == 2;
    // Only a spectator of an online mode 2 match gets the value 2, which later selects the
    // observer script and turns off the message text and voice. Everyone else gets 0, or 1 when
    // the player lost.
    st.NetworkWinDemoType = room && o.spectator ? kRoomSpectator : lost;
    st.IsStageBG = true;
    // Side 0 played the winner's character when "the player lost" and "the
    // player is side 1" agree.
    const int32_t side0_chara = (lost != 0) == (o.active_side == 1) ? st.WinnerNum : st.loser;
    // A player on side 1 who lost means side 0 won, so side 0 has the winner's character and side
    // 1 the loser's. If both sides used the same character the two numbers are equal and the order
    // does not matter.
    const int32_t side1_chara = side0_chara == st.WinnerNum ? st.loser : st.WinnerNum;
    if (o.rating_of != nullptr) {
      st.RipAfter0 = o.rating_of(0, side0_chara);
      // The rating read is taken as the one after the match, and the earlier one is worked back
      // from the change: 1520 after a gain of 20 gives 1500 before.
      st.RipBefore0 = st.RipAfter0 - o.rating_change[0];
      st.RipAfter1 = o.rating_of(1, side1_chara);
      st.RipBefore1 = st.RipAfter1 - o.rating_change[1];
    }
    // The first case that fits wins, so ranked goes before casual. An online match that fits none
    // of them keeps the default mode.
    if (!o.online) st.NetworkBattleMode = kNetworkBattleOffline;
    else if (o.online_mode == 2) st.NetworkBattleMode = kNetworkBattlePlayer;
    else if (o.online_mode == 1 && o.ranked) st.NetworkBattleMode = kNetworkBattleRank;
    else if (o.online_mode == 1 && o.casual) st.NetworkBattleMode = kNetworkBattleCasual;
  }
  if (o.game_mode == 0) {
    st.single_play_kind = o.single_play_kind;
    fill.message_kind = kWinDemoSinglePlay;
    // Nobody won: no route step to read, and nobody to go on with.
    st.Player = winner >= 0 && winner == o.active_side ? winner : -1;
    if (winner >= 0) {
      st.Stage = o.route_step[winner];
      // The preset is the loser's character number. For a single-play message PickMessageNumber
      // returns it unchanged, so it chooses the message by the beaten opponent.
      st.message_preset = o.chara[1 - winner];
      st.NextStage = st.Player >= 0 && !o.route_last[winner] ? 1 : 0;
    }
  } else if (o.game_mode == 1 || o.game_mode == 2) {
    st.Player = winner;
    // WinDemo_ShowsResultPanel needs a negative stage, so this value is part of what lets the
    // panels appear after these modes.
    st.Stage = -1;
    st.NextStage = 0;
    st.WinStreak = winner >= 0 ? o.streak[winner] : 0;
    // Only a streak of exactly 3 or 10 has its own message; 4 or 11 wins keep the default kind.
    if (st.WinStreak == 3) fill.message_kind = kWinDemoStreak3;
    else if (st.WinStreak == 10) fill.message_kind = kWinDemoStreak10;
  }
  // The status is replaced as a whole, so nothing from an earlier demo is left in it. The object
  // itself stays the same one, and pointers handed to scripts stay valid.
  g_status = st;
  if (skip) fill.end_counter = 1111111;
  return fill;
}

CScene_WinDemo& WinDemo() {
  // Kept to the end of the run: its voice element must not outlive the
  // sound device in the exit's destructors.
  static CScene_WinDemo* demo = new CScene_WinDemo();
  return *demo;
}

// Each kind has its own number range: message 7 is 1007 for a normal win and 1507 for single play.
// The two streak kinds have one voice each, whatever the message number.
int32_t CScene_WinDemo::GetVoiceNumber() const {
  switch (message_kind) {
    case kWinDemoNormal: return 1000 + message_number;
    case kWinDemoStreak3: return 1100;
    case kWinDemoStreak10: return 1200;
    case kWinDemoSinglePlay: return 1500 + message_number;
    case kWinDemoStory: return 1600 + message_number;
    default: return 1000;
  }
}

std::string CScene_WinDemo::MakeVoicePath() const {
  if (message_number < 0) return std::string();
  const std::string& name = g_status.Winner;
  char path[260];
  // For the winner "chr000" and normal message 7 this gives
  // "se/winner_message/chr000/chr000_00_1007".
  std::snprintf(path, sizeof path, "se/%s/%s/%s_00_%02d", "winner_message", name.c_str(), name.c_str(),
                GetVoiceNumber());
  return path;
}

bool CScene_WinDemo::OpenVoice() {
  const std::string path = MakeVoicePath();
  if (path.empty()) return false;
  return voice.Open(path.c_str());
}

// Only a normal win asks the message table, with both characters and the preset. Single play and
// story use the preset itself as the number, and other kinds, a missing character or a missing
// table give 0.
int32_t CScene_WinDemo::PickMessageNumber(int32_t preset) {
  if (g_status.WinnerNum == -1 || g_status.loser == -1) return 0;
  switch (message_kind) {
    case kWinDemoNormal: return table ? table->ChooseMessage(g_status.WinnerNum, g_status.loser, preset) : 0;
    case kWinDemoSinglePlay:
    case kWinDemoStory: return preset;
    default: return 0;
  }
}

int32_t CScene_WinDemo::LoadWinMessage() {
  if (g_status.WinnerNum < 0) return 0;
  if (g_status.Winner.empty()) g_status.Winner = "chr000";
  const std::string path = WinMesScriptPath(g_status.Winner);
  int32_t number = g_status.message_preset;
  // When a message was given, the preset is the final number and nothing is picked.
  if (message_given == 0) number = PickMessageNumber(number);
  const WinMesLayout layout = WinMesLayoutFromTalkConfig();
  types = WinMesTypes{};
  bool found = false;
  int32_t result = message.LoadText(path, WinMesSectionKindOf(message_kind), number, layout, &types, &found);
  if (result == kTextFormat && !found) {
    // No message of that kind: a versus win's message from the table.
    message_kind = kWinDemoNormal;
    // The kind is changed before picking because PickMessageNumber, the voice number and the seen
    // marks in Setup all depend on it. The preset is dropped for -1, since it may be an opponent's
    // character number.
    number = PickMessageNumber(-1);
    types = WinMesTypes{};
    result = message.LoadText(path, 0, number, layout, &types, &found);
  }
  // A result of 0 from the text loader, on the first try or the second, passes the same file and
  // number to the script loader.
  if (result == 0) result = message.LoadScript(core::BattleScript_GetVM(), path, number, layout, &types);
  message_number = number;
  // The types are copied into separate fields because the scripts read each one under its own
  // name.
  g_status.WinnerNumType = types.type;
  g_status.WinnerNumTypeSub0 = types.sub_type[0];
  g_status.WinnerNumTypeSub1 = types.sub_type[1];
  g_status.WinnerNumTypeSub2 = types.sub_type[2];
  g_status.WinnerSwitchFrame0 = types.switch_frame[0];
  g_status.WinnerSwitchFrame1 = types.switch_frame[1];
  g_status.WinnerSwitchFrame2 = types.switch_frame[2];
  return result;
}

int32_t CScene_WinDemo::Setup(int32_t kind, bool load_all) {
  // Clears what the previous demo loaded, including its message number and panel pictures, before
  // anything new is read. It leaves the shared status alone, which the steps below depend on.
  Release();
  message_kind = kind;
  table = std::make_unique<CWinMessageTableCSV>(GameWinMesTableSources());
  table->Load(0, kWinMesTablePath);
  texture.LoadCgImageFont();
  texture.LoadLineCgTexture();
  const int32_t result = LoadWinMessage();
  audio::StopBgmIfPlaying();
  if (panels != nullptr && WinDemo_ShowsResultPanel(g_status, battle::Replay_IsPlayingBack())) {
    panels->LoadPictures();
    panel_pictures = 1;
  }
  panel_frame = 0;
  const int32_t winner = g_status.WinnerNum;
  if (winner >= 0) {
    // The kind is read after LoadWinMessage, which may have changed it to a normal win, so a
    // fallback message is marked as seen as well.
    if (message_kind == kWinDemoNormal || message_kind > kWinDemoStory) {
      // The gallery shows the versus messages a player has seen.
      if (winner < kSeenCharas && message_number >= 0 && message_number < kSeenNumbers) {
        // A save is requested only when the flag goes from 0 to 1, so seeing the same message
        // again does not ask for one.
        if (uint8_t* seen = save::sysdata::FlagTableEntry(winner, message_number); seen != nullptr && *seen == 0) {
          *seen = 1;
          save::MarkSysDataSavePending();
        }
      }
      save::sysdata::MarkWinMessageSeenBit(winner, message_number);
    }
    if (load_all) {
      audio::LoadBgm(kWinDemoMusic);
      // The result is not checked: a message without a voice still runs, and Update simply never
      // gets a voice to start.
      OpenVoice();
      script.Release();
      const char* path = g_status.NetworkWinDemoType == kRoomSpectator ? kWinDemoObserveScriptPath : kWinDemoScriptPath;
      core::CSquirrel* vm = core::BattleScript_GetVM();
      if (vm == nullptr || !script.Load(vm, path, kWinDemoScriptName))
        std::fprintf(stderr, "win demo: cannot load %s; the message shows without its script\n", path);
      script.CallFunction(kWinDemoTable, "Initialize");
    }
  }
  // Release above removed the hook if it was this demo's, so it has to be set again here.
  gfx::SetDeviceResetHook(&RerenderAfterReset);
  // A given message number holds for one Setup only; the next one picks for itself again.
  message_given = 0;
  return result;
}

// The script's IsMessageStart is used as an amount, not just a flag: it says how far the text is
// revealed, on the same scale as GetRevealLength. A value that is missing or not an integer counts
// as 0.
int32_t CScene_WinDemo::GetRevealStart() {
  const Sqrat::Object v = script.GetTableMember(kWinDemoTable, "IsMessageStart");
  return v.GetType() == squirrel::OT_INTEGER ? core::GetObjectInt(v) : 0;
}

int32_t CScene_WinDemo::Update() {
  // The script runs first so that the amount read below is this frame's.
  script.CallFunction(kWinDemoTable, "Update");
  const int32_t start = GetRevealStart();
  const int32_t length = texture.tex.GetRevealLength();
  // The script has asked for all of the message only once there is one: on
  // the demo's first frame its picture is not made yet, and ending then
  // froze the reveal at nothing.
  if (texture.tex.Texture() != nullptr && length <= start)
    script.CallFunction(kWinDemoTable, "SetMessageEnd");
  if (reveal_frozen == 0) reveal_count = start;
  // This comes after the frozen check and overrides it: once the message is ended, the whole text
  // shows as soon as the script's amount is above 0.
  if (message_end != 0 && start > 0) reveal_count = length;
  if (g_status.NetworkWinDemoType == kRoomSpectator) return 1;
  // The flag is set only when Begin succeeds, so a voice that cannot start yet is tried again on
  // the next frame.
  if (voice_started == 0 && start != 0 && voice.Begin()) voice_started = 1;
  voice.Update();
  return 1;
}

void CScene_WinDemo::Render() {
  script.CallFunction(kWinDemoTable, "Render");
  if (g_status.NetworkWinDemoType != kRoomSpectator) texture.Draw(reveal_count);
  if (panel_pictures != 0 && panels != nullptr && WinDemo_ShowsResultPanel(g_status, battle::Replay_IsPlayingBack())) {
    // The panels slide in with the demo and stay: the winner's character on
    // the player side, the loser's on the other.
    int32_t chara[2];
    // Player is a valid index here because WinDemo_ShowsResultPanel accepts only 0 and 1. With
    // Player 1, the winner's character goes in slot 1 and the loser's in slot 0.
    chara[g_status.Player] = g_status.WinnerNum;
    chara[1 - g_status.Player] = g_status.loser;
    ++panel_frame;
    panels->Draw(g_status.Player, panel_frame, chara);
  }
}


bool WinDemo_ShowsResultPanel(const CSceneWinDemo_St& status, bool playing_back) {
  return (status.Player == 0 || status.Player == 1) && status.NetworkBattleMode == kNetworkBattleOffline &&
         status.Stage < 0 && !playing_back;
}

// Freezing stops Update from taking the script's amount. With show_all the full text shows at
// once; without it the current amount stays until an Update finds the script's amount above 0.
void CScene_WinDemo::EndMessage(bool show_all) {
  message_end = 1;
  reveal_frozen = 1;
  if (show_all && reveal_count >= 0) reveal_count = texture.tex.GetRevealLength();
  voice.Stop();
}

void CScene_WinDemo::ResetMessageFlags() {
  message_end = 0;
  reveal_frozen = 0;
  reveal_count = 0;
  // Clearing this lets Update begin the voice again for the next message.
  voice_started = 0;
  voice.Stop();
}

void CScene_WinDemo::CreateWinMessageTexture() {
  texture.Setup(message);
  // Release empties the lines of the message, and a device reset can come at any time, so
  // redrawing works from this separate copy.
  spare = message;
}

void CScene_WinDemo::RerenderMessage() {
  if (texture.tex.Texture() == nullptr) return;
  texture.Rerender(spare);
}

void CScene_WinDemo::Release() {
  message.text_lines.clear();
  table.reset();
  script.Release();
  message_number = 0;
  types = WinMesTypes{};
  texture.Release();
  // The flag pairs each release with a load, so pictures that Setup never loaded are not released.
  if (panel_pictures != 0 && panels != nullptr) panels->ReleasePictures();
  panel_pictures = 0;
  // The hook is cleared only while it is this demo's own, so one set by another screen stays in
  // place.
  if (gfx::GetDeviceResetHook() == &RerenderAfterReset) gfx::SetDeviceResetHook(nullptr);
}

int32_t WinDemoScene_Finalize(bool stop_music) {
  CScene_WinDemo& d = WinDemo();
  d.table.reset();
  // The script's Finalize has to run before Release, which lets go of the script. Release does not
  // stop the voice, so that is done separately afterwards.
  d.script.CallFunction(kWinDemoTable, "Finalize");
  d.Release();
  d.voice.Stop();
  if (stop_music) audio::StopBgmIfPlaying();
  return 1;
}

void RegisterScriptSceneWinDemo(squirrel::HSQUIRRELVM vm) {
  using St = CSceneWinDemo_St;
  Sqrat::Class<St> status(vm);
  // The names without a number, WinnerNumTypeSub and WinnerSwitchFrame, are second names for the
  // fields of slot 0, so a script changing one changes the other.
  status.Var("Winner", &St::Winner)
      .Var("Stage", &St::Stage)
      .Var("NextStage", &St::NextStage)
      .Var("Player", &St::Player)
      .Var("WinStreak", &St::WinStreak)
      .Var("WinnerNum", &St::WinnerNum)
      .Var("WinnerNumType", &St::WinnerNumType)
      .Var("WinnerNumTypeSub", &St::WinnerNumTypeSub0)
      .Var("WinnerNumTypeSub0", &St::WinnerNumTypeSub0)
      .Var("WinnerSwitchFrame", &St::WinnerSwitchFrame0)
      .Var("WinnerSwitchFrame0", &St::WinnerSwitchFrame0)
      .Var("WinnerNumTypeSub1", &St::WinnerNumTypeSub1)
      .Var("WinnerSwitchFrame1", &St::WinnerSwitchFrame1)
      .Var("WinnerNumTypeSub2", &St::WinnerNumTypeSub2)
      .Var("WinnerSwitchFrame2", &St::WinnerSwitchFrame2)
      .Var("IsStageBG", &St::IsStageBG)
      .Var("ResultType", &St::ResultType)
      .Var("Level", &St::Level)
      .Var("Rank", &St::Rank)
      .Var("NewRecord", &St::NewRecord)
      .Var("TotalWins", &St::TotalWins)
      .Var("Clear", &St::Clear)
      .Var("Rankchange", &St::Rankchange)
      .Var("RankBefore", &St::RankBefore)
      .Var("RankAfter", &St::RankAfter)
      .Var("RankStageBefore", &St::RankStageBefore)
      .Var("RankStageAfter", &St::RankStageAfter)
      .Var("RipBefore0", &St::RipBefore0)
      .Var("RipBefore1", &St::RipBefore1)
      .Var("RipAfter0", &St::RipAfter0)
      .Var("RipAfter1", &St::RipAfter1)
      .Var("NetworkBattleMode", &St::NetworkBattleMode)
      .Var("NetworkWinDemoType", &St::NetworkWinDemoType);
  Sqrat::Table scene(vm);
  scene.Bind("CStatus", status);
  // Scripts get a pointer to the one live status, so they see what WinDemoStatus_Fill and
  // LoadWinMessage wrote.
  scene.Func("GetStatus", &StatusForScript);
  Sqrat::RootTable(vm).Bind("tSceneWinDemo", scene);
  Sqrat::ConstTable consts(vm);
  // The values come straight from the C++ enum, so script comparisons with NetworkBattleMode stay
  // in step with it.
  consts.Const("_eNetworkBattleMode_None", squirrel::SQInteger{kNetworkBattleNone})
      .Const("_eNetworkBattleMode_Offline", squirrel::SQInteger{kNetworkBattleOffline})
      .Const("_eNetworkBattleMode_CasualMatch", squirrel::SQInteger{kNetworkBattleCasual})
      .Const("_eNetworkBattleMode_RankMatch", squirrel::SQInteger{kNetworkBattleRank})
      .Const("_eNetworkBattleMode_PlayerMatch", squirrel::SQInteger{kNetworkBattlePlayer});
  Sqrat::RootTable(vm).Bind("eNetworkBattleModeConst", consts);
  RegisterWinMesTableBindings(vm);
}

}  // namespace menus
