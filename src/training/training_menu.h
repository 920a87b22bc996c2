// Public header of src/training (namespace training): the training menu, the
// dialog a training battle opens over its pause. Seven pages of items built
// from the menu's text file (./System/str_jp/trainingmenu.ini): restart and
// position, fighters and stage, gauges, the dummy, its recordings, its
// reaction moves and the displays. The menu copies the training settings
// record into its items as it opens and back when it closes; its decisions
// end in a result the training's mode flow carries out (training_control.h).
//
// The pages are built on the game thread while the menu fades in (they are
// small). Up and down move the cursor, left and right change a value, L1
// and R1 switch pages, button 1 pops the value picker up over the page,
// decide carries the item out; what leaves the battle asks first. Game
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/select_cursor.h"

namespace battle {
class BattleView;
struct BattleState;
}
namespace scene { class CSceneMessageDlg; }
namespace save::sysdata { struct SysSaveData; }

namespace training {

class BattleSubScreens;
class CCommandView;

// Item ids of the pages (the text file's keys name them).
enum TrainingMenuId : int32_t {
  kTmClose = 0,
  kTmRestart = 1,
  kTmStateSave = 2,
  kTmStateLoad = 3,
  kTmCommandList = 4,
  kTmSoundSetting = 5,
  kTmPadSetting = 6,
  kTmKeyboardSetting = 7,
  kTmViewScreen = 8,
  kTmToMission = 9,
  kTmCharacterSelect = 10,
  kTmLifeRecovery = 11,
  kTmLife1P = 12,
  kTmLife2P = 13,
  kTmExmMode = 14,
  kTmGrvMode = 15,
  kTmFervorMode = 16,
  kTmCounterHit = 18,
  kTmEnemyStatus = 20,
  kTmEnemyDefense = 21,
  kTmEnemyDefType = 22,
  kTmThrowRecovery = 23,
  kTmAllBoundRecovery = 24,
  kTmAirRecovery = 25,
  kTmDownRecovery = 26,
  kTmQuickRecovery = 27,
  kTmGuardShield = 28,
  kTmGuardShieldHit = 29,
  kTmWakeMove = 30,   // 30..34
  kTmGuardMove = 35,  // 35..39
  kTmCpuLevel = 40,
  kTmGauge = 41,  // 41..60
  kTmGaugeRestart = 61,
  kTmDeleteSlot = 62,
  kTmRepTimeDisp = 63,
  kTmRepType = 64,
  kTmTsStartVal = 67,
  kTmGrvStart1P = 68,
  kTmGrvStart2P = 69,
  kTmExmStart1P = 70,
  kTmExmStart2P = 71,
  kTmDamageDisp = 72,
  kTmInputDisp = 73,
  kTmAttackStatusDisp = 74,
  kTmInputDelay = 75,
  kTmBattleSpeed = 76,
  kTmViewHud = 77,
  kTmDummySlot = 78,  // 78..87
  kTmDummyRecType = 89,
  kTmRankStandbyStop = 90,
  kTmAllDefault = 91,
  kTmExit = 93,
  kTmCasualExit = 94,
  kTmNetExit = 95,
  kTmPlayerMatchExit = 96,
  kTmChara1P = 97,
  kTmChara2P = 98,
  kTmStage = 99,
  kTmCharaChange = 100,
  kTmBgm = 101,
  kTmVsMessageDisp = 122,
  kTmQuickRestartSet = 123,
  kTmItem124 = 124,
};

// The menu's results (what the training's mode flow carries out).
enum TrainingMenuResultCode : int32_t {
  kTmResultNone = 0,
  kTmResultClosed = 1,
  kTmResultExit = 2,
  kTmResultCharaSelect = 3,
  kTmResultRestart = 4,
  kTmResultDummySlot = 5,
  kTmResultCharaChange = 6,
  kTmResultMission = 7,
  kTmResultGaugeRestart = 8,
  kTmResultQuickRestart = 9,
  kTmResultStateSave = 10,
};

// Open-flag bits: a quick restart (the menu never shows; the held
// direction picks the position) and a quick restart at position 0.
inline constexpr uint32_t kTmOpenQuick = 0x1000000u;
inline constexpr uint32_t kTmOpenQuickZero = 0x2000000u;

// Menu states.
enum TrainingMenuState : int32_t {
  kTmIdle = 0,
  kTmOpening = 2,
  kTmOpen = 3,
  kTmCloseAsked = 4,
  kTmFadingOut = 5,
  kTmMission = 7,
  kTmFailed = 8,
};

// List kinds of an item.
inline constexpr int32_t kTmKindAction = 0, kTmKindChoices = 1, kTmKindValues = 2, kTmKindNumber = 3,
                         kTmKindTitle = -1;

struct TrainingMenuChoice {
  std::string text;
  std::string info;
  int32_t value = -1;
  int32_t gauge = 0;  // a value list's gauge
};

struct TrainingMenuRow {
  std::string text;
  std::string info;
  int32_t id = -1;
  int32_t kind = kTmKindAction;
  uint32_t colour = 0xFFFFFFFFu;
  int32_t max = 0;
  std::vector<TrainingMenuChoice> choices;
  int32_t selected = 0;  // the choice's index, or the number

  // The selected choice's value (a number: the number; an action: 0).
  int32_t Value() const;
  // Selects the choice with that value (unchanged when none has it), or
  // sets the number.
  void SetValue(int32_t value);
  bool IsList() const { return kind == kTmKindChoices || kind == kTmKindValues; }
};

// What the menu reads of its player's pad in a frame (pushed unless said).
struct TrainingMenuPad {
  int32_t direction = 0;  // the repeating menu direction (numpad), 0 none
  bool decide = false;
  bool cancel = false;
  bool start = false;    // the pad's any-button (start) mask
  bool button0 = false;  // the "square" button: toggles, jumps to the default
  bool button1 = false;  // the "triangle" button: the value picker, delete
  bool button9 = false;  // select: view the battle
  bool r1 = false, l1 = false;
  bool r1Held = false, l1Held = false, triggersHeld = false;
  // The direction held (numpad, 5 neutral): the quick restart's position.
  int32_t held = 5;
  bool anyPushed = false;
};
TrainingMenuPad TrainingMenu_ReadPad(int32_t player);

inline constexpr const char* kTrainingMenuTextPath = "./System/str_jp/trainingmenu.ini";
inline constexpr int32_t kTmPages = 7;
// Rows a page shows before it scrolls.
inline constexpr int32_t kTmVisibleRows = 12;

// Reads the text file and keeps it for the run; false, with a message
// naming the file, when it cannot be read (the menu then reads it again
// when it opens).
bool TrainingMenu_LoadText();
void TrainingMenu_FreeText();

// The default of an item (ids without one: 0; the characters' items the
// sides' characters `chara` as the battle holds them); the recovery moves
// default to what they held when the menu opened.
bool TrainingMenu_HasDefault(int32_t id);
int32_t TrainingMenu_DefaultValue(int32_t id, const int32_t chara[2]);
// The slot 0..4 of a wake-up (30..34) or guard (35..39) move item; -1.
int32_t TrainingMenu_RecoverySlotIndex(int32_t id);

// Drawing measures: a choice bar's segment width for `count` choices (at
// least 8 pixels), a gauge's width of 240 for `value` of `max` (full when
// max is 0 or less or the value outside 0..max), and the x of a value text
// `width` pixels wide (centred on 904 unless that passes x 1184, then
// right-aligned there).
int32_t TrainingMenu_ChoiceSegmentWidth(int32_t count);
int32_t TrainingMenu_GaugeWidth(int32_t value, int32_t max);
int32_t TrainingMenu_ValueTextX(int32_t width);

class CTrainingMenuCS {
 public:
  // `sysdata`: the record the sound, pad and keyboard screens edit; it
  // outlives the menu.
  explicit CTrainingMenuCS(save::sysdata::SysSaveData& sysdata);
  ~CTrainingMenuCS();
  CTrainingMenuCS(const CTrainingMenuCS&) = delete;
  CTrainingMenuCS& operator=(const CTrainingMenuCS&) = delete;

  void Reset(uint32_t openFlagsSource);
  // Opens over the paused battle `view` shows for `player`: state opening.
  void Open(const battle::BattleView& view, int32_t player, uint32_t openFlags, bool arcadeStyle);
  // One frame with the menu player's pad (the live path), or with the given
  // input (tests and the live path alike).
  void Update();
  void UpdateWithPad(const TrainingMenuPad& pad);

  // Builds the pages from the kept text or the file (false: no text).
  bool BuildItems();
  void Release();

  TrainingMenuRow* FindItem(int32_t id);
  const TrainingMenuRow* FindItem(int32_t id) const;
  int32_t GetItemValue(int32_t id) const;
  void SetItemValue(int32_t id, int32_t value);
  bool IsItemDisabled(int32_t id) const;
  int32_t DefaultChoiceIndex(int32_t id) const;
  bool HasRate(int32_t id) const;
  int32_t GetRate(int32_t id) const;
  void SetRate(int32_t id, int32_t rate);

  void Finish(int32_t action);
  bool IsLeaving() const;
  bool IsQuick() const { return (openFlags & (kTmOpenQuick | kTmOpenQuickZero)) != 0; }

  // The page operations.
  void ChangeValue(int32_t step);
  void MoveCursor(int32_t step);
  void SetCursor(int32_t newRow, int32_t oldRow, int32_t direction);
  void ChangePage(int32_t step);
  void UpdateScroll();
  void Decide(int32_t action, bool silent, bool fromCancel);
  void ResetPage(int32_t page);

  // The settings record to the items and back.
  void LoadItems();
  void StoreItems();
  void ApplyRestartChoice();
  void ShowCurrent();

  // The row under the cursor (null on an empty page).
  TrainingMenuRow* CurrentItem();
  const TrainingMenuRow* CurrentItem() const;
  int32_t RowCount(int32_t page) const;
  const TrainingMenuRow* Row(int32_t page, int32_t row) const;
  int32_t PageCount() const { return static_cast<int32_t>(titleRows.size()); }
  const TrainingMenuRow* PageTitle(int32_t page) const;
  // The length in frames of the recording in dummy slot k (0: empty).
  static int32_t SlotFrames(int32_t k);

  // The open sub-screens (null when none).
  const CCommandView* MoveList() const { return moveList.get(); }
  BattleSubScreens* SubScreens() { return subScreens.get(); }
  scene::CSceneMessageDlg* Dialog() { return confirmDialog.get(); }

  int32_t itemsBuilt = 0;
  int32_t priority = 752;
  int32_t player = 0;
  int32_t scrollTop = 0;
  int32_t previousScrollTop = 0;
  int32_t pageSlot = 0;
  int32_t fade = 0;
  uint32_t openFlags = 0;
  int32_t leaving = 0;
  int32_t dimmed = 1;
  int32_t dim = 0;
  int32_t visible = 0;
  int32_t alpha = 0;
  int32_t inputEnabled = 1;
  int32_t quickPoll = 1;
  int32_t restartRequest = -1;
  int32_t afterRecording = 0;
  int32_t viewing = 0;
  // The paused battle the menu was opened over (null before the first open).
  const battle::BattleState* shownBattle = nullptr;
  int32_t result = kTmResultNone;
  int32_t state = kTmIdle;
  int32_t stateFrames = 0;
  int32_t inputFrames = 0;
  int32_t blinkFrames = 0;
  int32_t idleFrames = 0;
  int32_t pendingAction = 0;
  int32_t cursor = 0;
  int32_t previousCursor = 0;
  int32_t page = 0;
  int32_t pageShown = 0;
  int32_t pageSlide = 0;
  int32_t cursorSlide = 0;
  std::vector<TrainingMenuRow> pageItems[kTmPages];
  std::vector<int32_t> titleRows;  // the page of each title, in order
  std::vector<int32_t> visibleRows[kTmPages];
  int32_t savedCursor[kTmPages] = {};
  std::string delayTitle, noDummyText, rateTitle;
  int32_t arcadeStyle = 0;
  int32_t savedRecovery[10] = {};
  int32_t savedGauges[20] = {};
  uint32_t wordColour = 0xFFFFFFFFu, barDefaultColour = 0xFFFFFFFFu, barSelectColour = 0xFFFFFFFFu;
  // The battle as the menu opened on it: the sides' characters, the stage
  // and the music (the close compares the change items with them).
  int32_t currentChara[2] = {0, 0};
  int32_t currentStage = 0;
  int32_t currentBgm = 0;
  scene::CSelectCursor cursorSprite;
  // The mission entry's lesson launcher is loading the fighter's challenges.
  bool missionLaunching = false;

 private:
  void UpdateInput(const TrainingMenuPad& pad);
  void StepSubScreens(const TrainingMenuPad& pad);
  void ReadQuickRequest(const TrainingMenuPad& pad);
  void ApplyPickerResult();
  void Confirm(uint32_t text, int32_t pending);
  void ActOnConfirmation(bool confirmed);
  void OpenListPicker(int32_t id, int32_t defaultIndex);
  void OpenDelayPicker(int32_t id);
  void OpenRatePicker(int32_t id);
  void HideForSubScreen();
  void EndSteps();

  std::unique_ptr<CCommandView> moveList;
  std::unique_ptr<BattleSubScreens> subScreens;
  std::unique_ptr<scene::CSceneMessageDlg> confirmDialog;
  save::sysdata::SysSaveData& sysdata_;
};

// The recovery slot words a move item stands for.
struct RecoverySlotRef {
  int32_t* choice = nullptr;
  int32_t* enable = nullptr;
  int32_t* delay = nullptr;
  uint8_t* lock = nullptr;
};
RecoverySlotRef TrainingMenu_RecoverySlot(int32_t id);

}  // namespace training
