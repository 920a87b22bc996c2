// src/talk (namespace talk): the talk controller.
//
// One object runs every talk scene: it loads the talk script (with the
// shared sub-script and its companion Squirrel script) on a loader thread,
// then reads the script through its message drawer, reveals each message,
// carries out the waits the script asks for and ends the talk. The scene that
// shows a talk calls Update once per frame and Draw to queue the picture; the
// entry points (talk.h) create, start and release it.
//
// Its layers: the background, five characters, three event pictures and the
// speaker face, the message (drawn with the bitmap fonts), the name plate,
// the easy message, the screen fades, the quake and the companion script.
// While a message waits, the player may open the backlog or the pause menu
// (and from it hide the windows or open the sound and message options).
// An ending's talk goes on from its script's end to the staff roll, then to
// the last pictures or to the talk after the ending (talk_ending.h,
// talk_staff_roll.h). Game thread, except the loader thread's Run.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/script_handle.h"
#include "gfx/stage_sprite.h"
#include "scene/part_anime_manager.h"
#include "scene/scene_loader.h"
#include "talk/message_config.h"
#include "talk/message_draw.h"
#include "talk/talk_backlog.h"
#include "talk/talk_ending.h"
#include "talk/talk_pause_menu.h"
#include "talk/talk_params.h"
#include "talk/talk_picture.h"
#include "talk/talk_quake.h"
#include "talk/talk_sound.h"
#include "talk/talk_window.h"
#include "talk/talk_paths.h"
#include "talk/talk_simple_text.h"
#include "talk/talk_staff_roll.h"
#include "talk/talk_stage_fighters.h"

namespace input { struct CPadSnapshot; }
namespace scene { class CPaniData; }
namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace talk {

enum TalkState : int32_t {
  kStateIdle = 0, kStateStart = 1, kStateLoading = 2, kStateReadOn = 3, kStateReveal = 4,
  kStateWaitMotion = 5, kStateWaitMusic = 6, kStateWaitVoice = 7, kStateWaitSound = 8, kStateWaitScript = 9,
  kStateKeyWait = 10, kStateCloseMessage = 11, kStateTimer = 12, kStateEnding = 13, kStateBackLog = 14,
  kStateChoice = 15, kStateStaffRoll = 16, kStateLastPictures = 17, kStateCall = 18, kStateReturn = 19,
  kStatePauseMenu = 20, kStateHidden = 21, kStateSoundOptions = 22, kStateMessageOptions = 23,
  kStateLoadFailed = 24, kStateEnded = 25,
};

// The entries of the talk's key record, in their order.
enum TalkKey : int32_t {
  kKeyDecide = 0, kKeyDecideHeld = 1, kKeyStart = 2, kKeyStartHeld = 3, kKeyDecide2 = 4, kKeyCancel = 5,
  kKeyUp = 6, kKeyDown = 7, kKeyLeft = 8, kKeyRight = 9, kKeyBackLog = 10, kKeyCancel2 = 11,
  kKeyUpHeld = 12, kKeyDownHeld = 13, kKeyBackLogHeld = 14, kKeyFastForward = 15,
};

// The talk's view of the active player's pad this frame. Reading an entry
// takes it: a push acts once, in the first place that asks, although the
// step runs several times in a frame.
class CTalkKeyState {
 public:
  static constexpr int32_t kEntries = 16;
  static constexpr int32_t kTakenBit = static_cast<int32_t>(0x80000000u);
  struct Entry {
    int32_t pressed = 0;  // 0 or 1, bit 31 once taken
    int32_t frames = 0;   // consecutive frames at 1
  };
  // The sixteen conditions of a pad snapshot.
  static void Conditions(const input::CPadSnapshot& snap, bool out[kEntries]);
  void Update(const bool conditions[kEntries]);
  // Reads the active player's pad and updates.
  void UpdateFromPad(int32_t player);
  // True when the entry was pushed and not taken yet this frame; takes it.
  bool Take(int32_t entry);
  void Clear();
  Entry entries[kEntries];
};

// The two talk settings of the system data: 0, the player advances messages
// (1) or they advance by themselves (0); 1, messages appear at once (1).
// They live in the save data, so the message options page and later talks
// see what a talk changed; a change marks the save data to be written.
int32_t TalkSetting(const save::sysdata::SysSaveData& sysdata, int32_t which);
void SetTalkSetting(save::sysdata::SysSaveData& sysdata, int32_t which, int32_t value);

// A full-screen fade: alpha from start to start + change over length frames.
struct TalkScreenFade {
  bool active = false;
  bool clear_when_done = false;
  int32_t priority = 0;
  int32_t start_alpha = 0;
  int32_t alpha_change = 0;
  int32_t length = 1;
  int32_t frame = 0;
  uint32_t colour = 0;
  void Reset();
  void Start(int32_t from, int32_t to, int32_t frames, int32_t at_priority, uint32_t rgb);
  void Step();
  bool AtEnd() const { return frame >= length; }
  int32_t Alpha() const;
};

struct TalkIncludedFile {
  std::string name;
  int32_t offset = 0;
};

struct TalkCallFrame {
  std::string path;
  std::string pattern;
  int32_t position = 0;
};

class CTalkController;

// The loader thread of a talk's loads; its result is 0 running, 1 done,
// 2 failed, 3 stopped by the abort flag.
class CTalkStartResourceThread : public scene::CSceneResourceThread {
 public:
  CTalkController* owner = nullptr;
  int32_t Result() const { return result_.load(std::memory_order_acquire); }
  void ClearResult() { result_.store(0, std::memory_order_release); }

 protected:
  int32_t Run() override;

 private:
  std::atomic<int32_t> result_{0};
};

enum TalkLoadResult : int32_t { kLoadRunning = 0, kLoadDone = 1, kLoadFailed = 2, kLoadStopped = 3 };

inline constexpr const char* kTalkSubScriptPath = "BattleRes/talk/script/sub.txt";
inline constexpr const char* kTalkNameTablePath = "BattleRes/talk/script/talk_chara_name_table.csv";
inline constexpr const char* kTalkNoticeTextPath = "System/str_jp/GetWindow.csv";
inline constexpr const char* kTalkPaniDataPath = "BattleRes/talk/st_pat/story_a00.pat";
inline constexpr const char* kTalkInterfacePicturePath = "BattleRes/talk/st_grp/talk00";
inline constexpr int32_t kTalkTableRows = 128;
inline constexpr int32_t kTalkCharaSlots = 5;
inline constexpr int32_t kTalkColourSlots = 11;
inline constexpr int32_t kTalkSoundPlayers = 3;

struct TalkLastVoice {
  int32_t recorded = 0;
  int32_t player = 0;
  std::string name;
  int32_t volume = 0;
};

class CTalkController : public TalkFlowHost, public TalkPictureHost, public TalkSoundHost, public TalkStageHost {
 public:
  // The record (not owned) is what the script's branches read of the
  // running mode; it must outlive the controller, as must `sysdata`, the
  // system data holding the talk settings. `stage_fighters` (not owned,
  // null: none) loads and draws the battle characters and the battle
  // stage a talk shows; `overlay` (not owned, null: none) is the colour
  // the script clears.
  CTalkController(const TalkModeRecord& record, save::sysdata::SysSaveData& sysdata,
                  TalkStageFighterProvider* stage_fighters, TalkOverlay* overlay = nullptr);
  virtual ~CTalkController();
  CTalkController(const CTalkController&) = delete;
  CTalkController& operator=(const CTalkController&) = delete;

  void Reset();
  void Release();
  // One frame: the keys from the active player's pad, then the steps.
  void Update();
  // The same with this frame's key conditions given (tests, replays).
  void UpdateWithKeys(const bool conditions[CTalkKeyState::kEntries]);
  // Hands the battle's drawing the talk's shadow and light modes (each
  // frame; Release takes them back).
  void PublishBattleWords();
  // The words published, null before the first frame and after Release.
  const gfx::TalkControllerWords* PublishedBattleWords() const {
    return battleWordsPublished ? &battleWords : nullptr;
  }
  // One step; nonzero asks for another in the same frame.
  int32_t Step(bool* update_layers);
  void Draw();
  // The message's colour: white, with the closing fade in its alpha.
  uint32_t MessageColour() const;

  void StartLoad(int32_t kind);
  // The layers' frame: characters, speaker face, event pictures,
  // background, quake, extra fades, and the companion's update.
  void UpdateLayers();
  void ReleaseLayers();
  // Everything on the screen back to nothing, the sounds of the message
  // with it.
  void ResetLayers();
  // The window's, the marks', the title's, the bars' and the board's
  // animations, made afresh from the talk picture.
  void CreateWindowAnimations();
  void ReleaseWindowAnimations();
  // The message window opens (with the title when asked).
  void OpenWindow(bool with_title);
  // Where the key-wait mark waits: after the message's last line.
  void PlaceKeyWaitMark();
  // The automatic-advance mark shown or ended.
  void ShowAutoMark();
  void EndAutoMark();
  void ClearMessage();
  void ReleaseSoundPlayers(bool all);
  bool IsAdvancePressed();
  bool AreLayersStill();
  void SyncAutoAdvance();
  void SetTalkSetting0(int32_t value);
  bool CanOpenMenus() const;
  void Skip();
  void BeginEnd();
  // ---- an ending's course after its script (end codes 1 to 5) ----
  // What follows the end fade, by the end code.
  void HandleEnd();
  // The end code, and a fade in from black (none for code 4 unless the talk
  // was skipped); code 2 without anything to see.
  void SetEndCodeFadeIn(int32_t code);
  void SetEndCodeTwo();
  // keep: the picture on screen stays over the roll's start.
  void StartStaffRoll(int32_t keep);
  // The roll's and the last pictures' textures and the ending music, on the
  // game thread (it alone makes textures): a TalkLoadResult.
  int32_t LoadEndingPictures();
  void RunStaffRoll();
  void GotoEndingLastCG();
  void StartEpilogueTalk();
  // Starts the ending music once: when the credits begin to scroll (1), or
  // whenever it has not begun yet (0).
  void StartEndingMusic(int32_t onlyWhenAsked);
  // The ending's music, roll and pictures for a mode kind and character;
  // `late` is 1 for the talk after a cleared run.
  void SelectEndingEntry(int32_t kind, int32_t late, int32_t chara);
  void EnterKeyWait(int32_t clear_after);
  void EndAutoAdvance();

  // ---- the player's screens: pause menu, backlog, hidden windows, options ----
  // pause_voices: the state is kept to return to and the voices pause;
  // at_once: open without the opening fade.
  void OpenPauseMenu(bool pause_voices, bool at_once);
  int32_t PauseMenuStep();
  int32_t HiddenWindowsStep();
  int32_t OptionsStep();
  void OpenBackLog(bool from_pause_menu);
  int32_t BackLogStep();
  void PauseVoices();
  void ResumeVoices();
  void HideWindows();
  void ShowWindows();
  int32_t AddPauseMenuItem(int32_t id, int32_t label, bool needs_confirmation, int32_t confirmation, bool fades_out);
  void ResetPauseMenu();
  // The items of a talk in the normal game mode (none in scene 43 or other
  // modes): what the story and the other talks offer.
  void BuildPauseMenuItems();
  // Page 1 (the sound volumes, state 22) or 15 (the message settings,
  // state 23) of the options over the talk.
  void OpenOptions(int32_t page);
  // The sound page's volumes into the game's and the talk's players.
  void ApplySoundSettings();
  bool PauseMenuOpen() const { return pauseMenu.visible != 0; }

  // The start of a talk: state 1, the message configuration of the mode
  // (the story route's or the arcade's, when loaded) and a fresh call stack
  // holding the script.
  void LoadMessageConfig();
  // The script path; false (nothing stored) when the file does not exist.
  bool SetScriptPath(const std::string& path);
  void SelectTalkStyle(const std::string& name, int32_t style);
  void ApplyTalkStyle(int32_t flags);

  // ---- loading (load kinds 1, 4 and 5) ----
  bool LoadScriptFile();
  bool IncludeScriptFile(const std::string& path);
  const TalkIncludedFile* FindIncludedFile(const std::string& path) const;
  int32_t LoadAll();
  int32_t LoadByKind();
  // The step of state 2; the update flag takes its result.
  int32_t RunLoadStep();
  void FinishLoad();
  void LoadCompanion();
  void FinalizeCompanion();
  // Calls "Talk"."Wait"(arg): its result, or -1 when there is no such
  // function (the wait then ends).
  int32_t CallCompanionWait(int32_t arg);
  // "Talk"."<name>"() when the companion script has it.
  void CallCompanion(const char* name);
  // "Talk"."<name>"(args...): its integer result (0 for none), or -1 when
  // the function is missing.
  int32_t CallCompanionInts(const char* name, std::initializer_list<int32_t> args);
  void SetScriptText(uint32_t start);

  // ---- the message's texts ----
  // The message fonts from the current configuration's message section
  // and the font placement values (what a new script text starts with).
  void ApplyMessageFonts();
  // Where the message's first line goes: the message window's place of the
  // configuration, or in full-screen text mode the talk font values' place.
  TalkPoint MessagePosition() const;
  static constexpr size_t kTalkEasyTextLimit = 511;
  // Draws the lines the drawer read into the message texture.
  void LayoutMessage();
  // The speaker named by the script: the name plate shows it (style 1,
  // record {0, 1}) unless the screen is dimmed.
  void SetSpeakerName(const std::string& name);
  // After a device reset: the texts drawn with the fonts, drawn again.
  void RelayoutText();

  // ---- choices, calls and the notice banner ----
  void OpenChoice();
  int32_t ChoiceStep();
  void SetChoiceResult(int32_t answer);
  bool CallStep();
  int32_t ReturnStep();
  void ShowNoticeText(const std::string& text);
  void NoticeStep();
  bool IsNoticeShown() const { return noticeState == 1 || noticeState == 2; }
  void HideNotice();

  // ---- what the script's commands ask (talk/talk_hosts.h) ----
  int32_t ChoiceResult() override { return choiceResult; }
  bool PushCallFrame(const std::string& file, const std::string& pattern) override;
  void SetChoiceTexts(std::vector<std::string> texts) override { choiceTexts = std::move(texts); }
  // The script's window and system codes: the message window opened and
  // closed, the end flags, and the end of the script part.
  void WindowControl(int32_t code) override;
  void ShowBackground(const std::string& name, int32_t preset, int32_t condition) override;
  void HideBackground(int32_t preset) override;
  void ClearBackground() override { background.Release(); }
  // ---- characters, the speaker face, fades, the quake ----
  void CharaIn(int32_t slot, int32_t set, int32_t face, int32_t path, int32_t preset) override;
  void CharaOut(int32_t slot, int32_t set, int32_t face, int32_t path, int32_t preset) override;
  void SetCharaFace(int32_t slot, int32_t face, int32_t delayed, int32_t delay) override;
  void ClearChara(int32_t slot) override;
  void SetCharaMirror(int32_t slot, int32_t code) override;
  void SetCharaFocusColor(int32_t slot, int32_t mode) override;
  void CharaEmotion(int32_t slot, int32_t face, int32_t kind) override;
  // A character placed beside its partner (slots 0 and 2, 1 and 3): the
  // two share the side, one in front and one behind.
  void PairSide(int32_t slot);
  // Makes room at a priority: the characters there move one step on (and
  // those in their way first).
  void PushPriority(int32_t priority, int32_t step, int32_t depth);
  // A leaving character's partner steps back to the side's in position.
  void FollowPartner(int32_t kind, int32_t slot);
  void ShowSpeakerCg(const int32_t* v) override;
  void HideSpeakerCg(const int32_t* v) override;
  void ClearSpeakerCg() override { speakerCg.Release(); }
  void ScreenFadeCommand(int32_t fade, int32_t mode, int32_t red, int32_t green, int32_t blue,
                         int32_t speed) override;
  void Quake(int32_t kind, const int32_t* values, int32_t count) override { quake.Start(kind, values, count); }
  void SetStaffRollText(const std::string& name) override { staffRollPicture = name; }
  void SetupEasyMessage(int32_t main_height, int32_t sub_height, int32_t emphasis_height, int32_t extra,
                        int32_t line_offset, int32_t columns, int32_t rows) override;
  void ShowEasyMessage(const std::string& text, int32_t x, int32_t y, int32_t style) override;
  // Battle slots 4 to 10: a character of 0 or more is loaded on the loader
  // thread (the talk waits), -1 empties the slot, below -1 the fighter there
  // walks to (x, y) and turns (a negative facing turns it round).
  bool LoadNpcChara(int32_t slot, int32_t chara, int32_t x, int32_t y, int32_t facing, int32_t frames) override;
  void ReleaseFighters();
  // The battle characters and the battle stage the talk brought in go, as
  // the staff roll and the talk after it have no place for them.
  void ReleaseTalkBattleResources();
  // A battle stage stands behind the talk: the one it brought in, or in a
  // battle the battle's own. The board behind the message window darkens
  // it only then.
  bool BattleStageBehind() const;
  bool RequestBattleBg(int32_t stage) override;
  void SetTalkColour(int32_t slot, int32_t colour) override;
  void SetTalkCharasOnly(int32_t flag) override { talkCharasOnly = (flag & 0xFF) == 0 ? 1 : 0; }
  void WatchCharaPattern(int32_t slot, int32_t pattern) override;
  void SetCharaMove(int32_t kind, int32_t slot, int32_t value, const std::string& name) override;
  void SetNpcShadow(int32_t kind) override {
    if (kind >= -1 && kind <= 4) npcShadowKind = kind;
  }
  // Mode 1 also replaces the fighters' lighting pictures with the stage's.
  void SetNpcEffect(int32_t mode, int32_t stage) override;
  void ShowEventCg(int32_t slot, const std::string& name, int32_t code) override;
  void HideEventCg(int32_t slot, int32_t code) override;
  void ClearEventCg(int32_t slot) override;
  // Music players 0 to 2 (99 only names the ending's music), voices and
  // effects 0 to 2; player 0 of the voices and of the effects sets or
  // clears its bit of `voicedMessage` (0 the voice's, 1 the effect's).
  void PlayBgm(int32_t player, int32_t number, int32_t volume) override;
  void StopBgm(int32_t player) override;
  void FadeBgm(int32_t player, int32_t from, int32_t to, int32_t frames, int32_t stop) override;
  void PlayVoice(int32_t player, const std::string& name, int32_t volume) override;
  void StopVoice(int32_t player) override;
  void PlayTalkSe(int32_t player, const std::string& name, int32_t loop, int32_t volume) override;
  void StopTalkSe(int32_t player) override;
  // Voice 0 or effect 0 is still sounding.
  bool SoundPlaying() const;
  // The character whose mouth moves with voice 0: the one in front on the
  // half of the stage the window's tail points at (-1: none, as for a
  // voice from off the stage).
  int32_t SpeakerSlot() const;
  void StartMouths(int32_t frames);
  void StopMouths();
  int32_t BranchOverride() override { return branchOverride; }
  void SetBranchOverride(int32_t value) override { branchOverride = value; }
  void CallScript(int32_t n) override { CallCompanionInts("Call", {n}); }
  void SetDimScreen(int32_t on) override { dimScreen = on; }
  void SetAdvanceMode(int32_t on, int32_t speed, int32_t voiced, int32_t plain) override;
  // Plain drawing from here; the draw wraps the stage in the grey effect.
  void SetMonoEffect(int32_t on) override;
  void ClearOverlayColour() override;
  bool FindTextPairById(int32_t id, std::string* first, std::string* second) override;
  std::string NoticeText(int32_t index) override {
    return index >= 0 && index < 3 ? noticeTexts[index] : std::string();
  }
  void ShowNotice(const std::string& text) override { ShowNoticeText(text); }
  // The counter branch's choice unless the script overrode the branch: a
  // talk started from a file name takes the episode's value when one was
  // handed in.
  int32_t ResolveModeSetting(int32_t choice) override;
  // The value a memory episode hands its talk (-1: none).
  void SetEpisodeValue(int32_t value) { episodeValue = value; }

  // ---- state (the names the talk's pieces share) ----
  int32_t endFlags = 0;
  int32_t sceneClass = -1;
  int32_t state = kStateIdle;
  int32_t savedState = 0;
  int32_t inputOff = 1;
  int32_t loadBusy = 0;
  int32_t endBusy = 0;
  CTalkKeyState keys;
  int32_t revealCount = 0;
  int32_t revealTotal = 0;
  int32_t revealSpeed = 100;
  int32_t waitArg = 0;
  int32_t autoAdvance = 0;
  int32_t voicedMessage = 0;
  int32_t autoCountdown = 0;
  int32_t keyWaitDelay = 0;
  int32_t clearOnAdvance = 0;
  int32_t noKeyAdvance = 0;
  int32_t autoWaitVoiced = 0;
  int32_t autoWaitPlain = 0;
  int32_t timerCount = 0;
  int32_t timerLength = 0;
  int32_t waitPatternSlot = -1;
  int32_t waitPattern = -1;
  int32_t waitPatternActive = 0;
  int32_t dimScreen = 0;
  // The animated screen parts, each on an animation of `animeManager` made
  // from the talk picture when the talk loads.
  TalkMessageWindow messageWindow;
  CTalkMessageKeyWaitMark keyWaitMark;
  CTalkMessageKeyWaitMarkAuto keyWaitMarkAuto;
  CTalkTitle title;
  CTalkCinemaScape cinemaScape;
  CTalkStageBgBoard stageBgBoard;
  scene::CPaniData_AnimeManager animeManager;
  CTalkBG background;
  CTalkEventCG eventCgs[CTalkEventCG::kSlots];
  CTalkChara charas[kTalkCharaSlots];
  CTalkSpeakerCG speakerCg;
  TalkQuake quake;
  // The staff roll's backdrop picture, as the script named it.
  std::string staffRollPicture;
  // The battle characters of a talk scene (battle slots 4 to 10): where
  // they stand, how they are drawn, their colours, the stage behind them,
  // and the load the talk waits for. The request is written before the
  // loader thread starts and its answer read after the join.
  CTalkStageFighter fighters[kTalkFighterSlots];
  struct CharaLoadRequest {
    int32_t slot = -1;
    int32_t chara = -1;
    int32_t x = 0, y = 0, facing = 0, frames = 0;
    bool loaded = false;
    std::string why;
  };
  CharaLoadRequest charaLoadRequest;
  int32_t npcShadowKind = -1;
  int32_t npcEffectMode = -1;
  int32_t talkColours[kTalkColourSlots] = {};
  int32_t talkCharasOnly = 0;
  int32_t charaLoadPending = 0;
  int32_t battleBgLoadPending = 0;
  int32_t battleBgIndex = -1;
  // 1 while the stage the talk asked for is loaded and drawn behind it
  // (outside a battle, whose own drawing shows its stage).
  int32_t stageShown = 0;
  // What the battle's drawing reads of the talk (its fighters' shadows and
  // light), published while the talk runs.
  gfx::TalkControllerWords battleWords;
  bool battleWordsPublished = false;
  // The music the ending plays (its table entry, or the script's player
  // 99), how long its roll lasts and its picture set.
  int32_t endingBgm = -1;
  int32_t staffRollLength = 94;
  int32_t lastCgSet = 0;
  int32_t staffRollKeepPicture = 0;
  TalkStaffRoll staffRoll;
  TalkEndingLastCg lastCg;
  // The talk's own music, voice and effect players.
  CTalkSoundBGM bgm[kTalkSoundPlayers];
  CTalkSoundVoice voices[kTalkSoundPlayers];
  CTalkSoundSE se[kTalkSoundPlayers];
  // The voice played last outside the backlog, which the backlog replays.
  TalkLastVoice lastVoice;
  std::string scriptPath;
  CTalkScriptFileData scriptFile;
  std::vector<TalkIncludedFile> includedFiles;
  std::string messageText;
  std::string speakerName;
  int32_t speakerNameStyle = -1;
  TalkParamPair speakerNameExtra;
  CTalkCharaName nameText;
  CTalkEasyMessage easyMessage;
  std::string easyText;
  int32_t easyX = -1;
  int32_t easyY = -1;
  int32_t easyStyle = -1;
  // The local player's side, which mirrors the placements that follow it.
  int32_t playerSide = 0;
  // The message body: its texture, its fonts (normal and the large one of
  // the font size tags) and their line pitches.
  CTalkSimpleTextMessage messageBody;
  TalkFontSet messageFonts;
  TalkFontSet messageLargeFonts;
  int32_t messagePitch = 0;
  int32_t messageLargePitch = 0;
  int32_t messageTop = 0;
  int32_t messageDrawOffset = 0;
  int32_t endCode = 0;
  int32_t noEndOnScriptEnd = 0;
  int32_t skipRequested = 0;
  CTalkModePauseMenu pauseMenu;
  CTalkBackLog backLog;
  // The backlog was opened from the pause menu (it goes back there).
  int32_t backLogFromMenu = 0;
  int32_t hiddenBlink = 0;
  // The talk interface picture: the backlog's bar, frame and voice icons.
  gfx::DxTexHandle interfacePicture = nullptr;
  int32_t fastForward = 0;
  int32_t fastForwardFrames = 0;
  int32_t fastForwardBarActive = 0;
  int32_t fastForwardBarOffset = 0;
  int32_t fadeMessageOnClose = 0;
  // How far the closing message has faded (0 to 100) and by how much it
  // fades next frame.
  int32_t messageFadeValue = 0;
  int32_t messageFadeStep = 2;
  int32_t frameCount = 0;
  int32_t choiceResult = -1;
  int32_t choiceSelected = -1;
  int32_t choiceCursor = 0;
  std::vector<std::string> choiceTexts;
  int32_t branchOverride = -1;
  int32_t episodeValue = -1;
  int32_t monoEffect = 0;
  // A call frame was pushed for the call the script just asked for.
  bool callPushed = false;
  int32_t noticeState = 0;
  int32_t noticeX = 0;
  int32_t noticeWidth = 0;
  int32_t noticeFrames = 0;
  std::string noticeText;
  int32_t loadKind = 0;
  std::atomic<int32_t> loadAbort{0};  // read by the loader thread between its steps
  int32_t loadThreadPending = 0;
  TalkScreenFade screenFade;
  TalkScreenFade extraFades[3];
  CD3DXTalkMessageDraw messageDraw;
  std::vector<TalkCallFrame> callStack;
  core::CSqScriptHandle companionScript;
  CTalkStartResourceThread loaderThread;
  scene::CPaniData* paniData = nullptr;

  // The tables of the full load.
  struct NameEntry {
    std::string key;
    std::string name;
  };
  std::vector<NameEntry> nameTable;  // at most 128 rows, the header dropped
  // Why the last load failed (the file it could not read), for the message.
  std::string loadError;
  std::string noticeTexts[3];
  int32_t textCount = 0;
  int32_t textIds[kTalkTableRows] = {};
  std::string textLines[kTalkTableRows][2];

  // Sound effects the keys play (sound numbers of "normal_se"); tests count
  // them.
  std::vector<int32_t> playedSounds;

 private:
  void PlayMenuSe(int32_t number);
  void StepKeys();
  void StepFastForwardBar();
  int32_t StepReadOn();
  int32_t StepReveal();
  int32_t StepKeyWait();
  int32_t StepCloseMessage();
  void ActOnWaitKind();
  void DrawChoices();
  void DrawNotice();
  void LoadInterfacePicture();
  void ReleaseInterfacePicture();
  void StepWindowFades();
  void DrawHiddenGuide();
  // What the loader thread reads for the game thread; taken over after the
  // join, so the game thread never reads a table the thread is filling.
  struct LoadedTables {
    std::vector<NameEntry> names;
    std::string notices[3];
    int32_t text_count = 0;
    int32_t text_ids[kTalkTableRows] = {};
    std::string text_lines[kTalkTableRows][2];
    TalkTextTable interface_texts;
    TalkPauseHelpTexts help_texts;
    std::string failed_path;
  };
  std::unique_ptr<LoadedTables> loaded_;
  save::sysdata::SysSaveData& sysdata_;
  TalkStageFighterProvider* const stage_fighters_;
  TalkOverlay* const overlay_;
};

// What the talk reads of the game around it; the defaults are a game in the
// arcade of mode 0 outside scene 43.
int32_t TalkCurrentScene();
int32_t TalkGameMode();

}  // namespace talk
