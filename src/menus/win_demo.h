// src/menus (namespace menus): what the win demo draws with after a battle.
//
// `CScene_WinDemo` owns, for one win demo at a time, the win demo script
// ("./grpdat/Winner/winner_demo.txt", or "winner_demo_observe.txt" for a
// spectator of an online room, as "Scene_WinDemo"), the winner's message
// (chosen through the win message table, read from the winner's message
// file) and its texture, and the winner's voice. `CSceneWinDemo_St` is the
// status record through which the scripts learn who won and how ("GetStatus"
// of the root table "tSceneWinDemo" gives the live record). The script
// types the message out by raising "Scene_WinDemoFunc"."IsMessageStart".
// Setup may run on a loader thread while the game thread leaves the object
// alone; everything else is the game thread's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/async_sound.h"
#include "core/script_handle.h"
#include "menus/win_message_file.h"
#include "menus/win_message_table.h"
#include "menus/win_message_texture.h"


namespace menus {

// The message kinds: a versus win, the third and the tenth versus win in a
// row, a single-play win, a story win.
enum WinDemoMessageKind : int32_t {
  kWinDemoNormal = 0,
  kWinDemoStreak3 = 1,
  kWinDemoStreak10 = 2,
  kWinDemoSinglePlay = 3,
  kWinDemoStory = 4,
};

enum NetworkBattleMode : int32_t {
  kNetworkBattleNone = -1,
  kNetworkBattleOffline = 0,
  kNetworkBattleCasual = 1,
  kNetworkBattleRank = 2,
  kNetworkBattlePlayer = 3,
};

// What the scripts read of the battle that was won.
struct CSceneWinDemo_St {
  int32_t active_side = 0;
  int32_t Stage = 0;
  int32_t NextStage = 0;
  int32_t Player = 0;
  int32_t message_preset = -1;
  int32_t WinStreak = 0;
  std::string Winner;
  int32_t WinnerNum = -1;
  int32_t WinnerNumType = -1;
  int32_t WinnerNumTypeSub0 = 0, WinnerSwitchFrame0 = 0;
  int32_t WinnerNumTypeSub1 = 0, WinnerSwitchFrame1 = 0;
  int32_t WinnerNumTypeSub2 = 0, WinnerSwitchFrame2 = 0;
  int32_t loser = -1;
  bool IsStageBG = false;
  int32_t ResultType = -1;
  int32_t Level = -1;
  int32_t Rank = -1;
  bool NewRecord = false;
  int32_t TotalWins = -1;
  bool Clear = false;
  int32_t Rankchange = 0;
  int32_t RankBefore = 0, RankAfter = 0;
  int32_t RankStageBefore = 0, RankStageAfter = 0;
  int32_t reserved[2] = {0, 0};
  int32_t RipBefore0 = 0, RipBefore1 = 0;
  int32_t RipAfter0 = 0, RipAfter1 = 0;
  int32_t NetworkBattleMode = kNetworkBattleNone;
  int32_t NetworkWinDemoType = -1;  // 0 won, 1 lost, 2 a room's spectator
  int32_t single_play_kind = -1;
};
// The one status record of the run.
CSceneWinDemo_St& WinDemoStatus();
// Whether the side profiles' result panels show over the win demo: after a
// versus match offline (the status record's stage below 0) that has a
// player side, unless a replay plays back. Online matches and single play
// show none.
bool WinDemo_ShowsResultPanel(const CSceneWinDemo_St& status, bool playing_back);
// The result panels are drawn by the player cards' layer, above the menus:
// the shell builds the win demo's scene with a host that loads their
// pictures (on the win demo's loader thread), frees them, and draws both
// sides' panels for the player side, the frame they have slid for and each
// side's character.
class WinDemoPanelHost {
 public:
  virtual ~WinDemoPanelHost() = default;
  virtual void LoadPictures() = 0;
  virtual void ReleasePictures() = 0;
  virtual void Draw(int32_t player_side, int32_t frame, const int32_t chara[2]) = 0;
};

inline constexpr const char* kWinDemoScriptPath = "./grpdat/Winner/winner_demo.txt";
inline constexpr const char* kWinDemoObserveScriptPath = "./grpdat/Winner/winner_demo_observe.txt";
inline constexpr const char* kWinDemoScriptName = "Scene_WinDemo";
inline constexpr const char* kWinDemoTable = "Scene_WinDemoFunc";
inline constexpr int32_t kWinDemoMusic = 98;

class CScene_WinDemo {
 public:
  // Points the device-reset hook at the message's re-render.
  CScene_WinDemo();
  ~CScene_WinDemo() { Release(); }
  CScene_WinDemo(const CScene_WinDemo&) = delete;
  CScene_WinDemo& operator=(const CScene_WinDemo&) = delete;

  // Prepares a win demo of message kind `kind`: the table, the pictures,
  // the message; and when the winner is known, its seen marks, and with
  // `load_all` the music, the voice and the script. The message loader's
  // answer (0 when nothing was read).
  int32_t Setup(int32_t kind, bool load_all);
  // One frame of the script: the reveal follows "IsMessageStart", the
  // message ends once the script has asked for all of it, the voice starts
  // with the message.
  int32_t Update();
  void Render();
  int32_t GetRevealStart();
  void EndMessage(bool show_all);
  void ResetMessageFlags();
  void CreateWinMessageTexture();
  void RerenderMessage();
  // The voice number of the kind (1000 + n, 1100, 1200, 1500 + n,
  // 1600 + n); the voice "se/winner_message/<name>/<name>_00_<nnnn>", ""
  // when no message is chosen.
  int32_t GetVoiceNumber() const;
  std::string MakeVoicePath() const;
  bool OpenVoice();
  // The number for the kind: the table's lottery for a versus win, the
  // preset for single play and story, else 0 (0 when either side is
  // unknown).
  int32_t PickMessageNumber(int32_t preset);
  // Chooses and reads the message (99 text format, the script format's
  // message count, 0 nothing).
  int32_t LoadWinMessage();
  void Release();

  int32_t message_kind = 0;
  int32_t message_number = -1;
  WinMesTypes types;
  core::CSqScriptHandle script;
  audio::CAsyncSoundLoader voice;
  WinMessageRecord message;
  WinMessageRecord spare;
  CWinMessageTexture texture;
  int32_t message_end = 0;
  int32_t reveal_frozen = 0;
  int32_t reveal_count = 0;
  std::unique_ptr<CWinMessageTableCSV> table;
  int32_t message_given = 0;
  int32_t voice_started = 0;
  uint8_t panel_pictures = 0;  // the result panel's pictures are loaded
  // The panels' host of the scene that shows the demo (not owned; null, as
  // for a demo shown alone: no panel).
  WinDemoPanelHost* panels = nullptr;
  // Frames the result panels have shown: they slide in from the edges as
  // the message starts and then rest.
  int32_t panel_frame = 0;
  int32_t gallery = 0;
  int32_t gallery_kind = 0;
};
CScene_WinDemo& WinDemo();

// What the status record is filled from: the match just ended and the play
// around it, as the battle, the settings, the online words and the profiles
// hold them when the win demo starts.
struct WinDemoOutcome {
  int32_t winner_side = -1;  // -1: nobody won
  int32_t player_lost = 0;   // the battle's lost flag
  int32_t active_side = 0;
  int32_t game_mode = 0;     // 0 single play, 1 and 2 versus
  int32_t single_play_kind = -1;
  int32_t chara[2] = {-1, -1};
  std::string winner_name;   // the character table's name of the winner's character
  int32_t route_step[2] = {0, 0};
  bool route_last[2] = {true, true};
  int32_t streak[2] = {0, 0};  // consecutive versus wins
  bool online = false;
  int32_t online_mode = 0;     // 1 matchmaking, 2 room play
  bool ranked = false;
  bool casual = false;
  bool spectator = false;      // no side of the room's match is this machine's
  int32_t rank_words[5] = {};  // change, before, after, stage before, stage after
  // Each side's rating of a character and its last rating change.
  int32_t (*rating_of)(int32_t side, int32_t chara) = nullptr;
  int32_t rating_change[2] = {0, 0};
};

// What the win demo scene keeps of a fill.
struct WinDemoFill {
  int32_t message_kind = 0;
  int32_t end_counter = 0;  // 1111111 with skip: the demo ends at once
};

// Fills the status record for the demo after a match. From the gallery
// (its flag set) only the message kind changes: the gallery filled the
// record itself.
WinDemoFill WinDemoStatus_Fill(bool skip, const WinDemoOutcome& outcome);

// Ends a win demo: the table, the script's "Finalize", the message and the
// voice; with `stop_music` the music too. 1.
int32_t WinDemoScene_Finalize(bool stop_music);

// "tSceneWinDemo" with "CStatus" and "GetStatus", the network battle mode
// constants as "eNetworkBattleModeConst", then the win message table's.
void RegisterScriptSceneWinDemo(squirrel::HSQUIRRELVM vm);

}  // namespace menus
