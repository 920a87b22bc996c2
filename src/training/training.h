// Training mode as others see it. The training settings record: every
// choice of the training menu, which the battle and the CPU opponent playing
// the training dummy read. Its settings block is a persistent layout (its
// first 512 bytes go into the system save image), so its fields keep their
// order and width; the words after the block are the dummy's playback and
// reaction state. Then what other screens ask of the training menu (its
// text tables, its pages' lengths) and the value picker it pops up.
//
// Until the training menu and training mode exist, the record holds its
// defaults and only tests change it. Game thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "save/training_save_block.h"
#include "scene/select_cursor.h"

namespace battle {
struct BattleState;
}

namespace core { class CSquirrel; }

namespace training {

// The 960-byte settings block, field by field in block order.
struct TrainingSettingsBlock {
  int32_t version = 5;
  int32_t tag = 512;  // another tag: the block is replaced by the defaults
  int32_t restartPosition = 0;
  // What the dummy does (0 stand, 1 jump, 2 crouch, 3 its own AI, 4 driven
  // by another pad, 5 both sides player-controlled) and how it guards
  // (defense 0 none, 1 always, 2 by the attack's posture; type 1 only after
  // a hit or guard, 2 switching may fail at the rate below, 3 not right
  // after a guard).
  int32_t dummyStatus = 0;
  int32_t dummyStatusSub = 0;
  int32_t dummyDefense = 0;
  int32_t dummyDefenseType = 0;
  int32_t lifeRefillRequest = 0;
  int32_t lifeRecovery = 0;
  int32_t life1P = 0;
  int32_t life2P = 0;
  int32_t exmMode = 1;
  int32_t guardGaugeMode = 3;
  int32_t item17Value = 0;
  int32_t counterHit = 0;
  int32_t item19Value = 0;
  // Recoveries: 0 none, 1 neutral, 2 back, 3 forward, 4 any of those, 5 now
  // and then; the master choice, when 0 or more, stands for all three.
  int32_t allBoundRecovery = -1;
  // Throw escape: 0 never, 1 at once, 2 at its rate, 3 after a random delay,
  // 4 half the time after one.
  int32_t throwRecovery = 0;
  int32_t airRecovery = 1;
  int32_t downRecovery = 1;
  int32_t quickRecovery = 1;
  int32_t cpuLevel = 2;
  int32_t damageDisp = 1;
  int32_t inputDisp = 1;
  int32_t inputDelay = 0;
  int32_t recordSlot = 0;
  int32_t replayTimeDisp = 1;
  int32_t replayType = 0;
  int32_t item65Value = 0;
  int32_t dummyRecType = 0;
  int32_t tsStartValue = 0;
  int32_t fervorMode = 0;
  int32_t guardStartValue[2] = {};
  int32_t exmStartValue[2] = {};
  int32_t guardShield = 0;
  int32_t guardShieldHit = 0;
  int32_t gaugeValue[20] = {};
  int32_t attackStatusDisp = 1;
  // The rates of the random choices: the guard switch's failure rate
  // (defense type 2) and the throw escape's rate (throw recovery 2).
  int32_t enemyDefTypeRate = 50;
  int32_t throwRecoveryRate = 50;
  int32_t guardShieldRate = 50;
  int32_t counterHitRate = 50;
  int32_t guardShieldHitRate = 100;
  int32_t viewHud = 1;
  int32_t work[128] = {};
  int32_t changeChara1P = 0;
  int32_t changeChara2P = 0;
  int32_t changeStage = 0;
  int32_t changeBgm = 0;
  int32_t wakeReactionChoice[5] = {};
  int32_t wakeReactionEnable[5] = {};
  int32_t wakeReactionDelay[5] = {};
  int32_t slotEnable[10] = {};
  int32_t battleSpeed = 0;
  int32_t appliedPosition = 0;
  int32_t recordInputSeen = 0;
  int32_t reserved900[2] = {};
  int32_t reserved908 = 0;
  int32_t reserved912[3] = {};
  int32_t vsMessageDisp = 0;
  int32_t quickRestartSet = 1;
  int32_t item124Value = 0;
  int32_t wakeReactionPending[5] = {};
  int32_t rankMatchStandbyStop = 0;
};
inline constexpr size_t kTrainingSettingsBlockSize = 960;
static_assert(sizeof(TrainingSettingsBlock) == kTrainingSettingsBlockSize);
static_assert(offsetof(TrainingSettingsBlock, cpuLevel) == 84);
static_assert(offsetof(TrainingSettingsBlock, guardShield) == 144);
static_assert(offsetof(TrainingSettingsBlock, enemyDefTypeRate) == 236);
static_assert(offsetof(TrainingSettingsBlock, changeChara1P) == 772);
static_assert(offsetof(TrainingSettingsBlock, battleSpeed) == 888);
static_assert(offsetof(TrainingSettingsBlock, rankMatchStandbyStop) == 956);

// The CPU level a fresh or reset settings record starts from: the system
// settings' training level. The menu's choice then holds for the battle.
int32_t Training_DefaultCpuLevel();

class CBtlTrainingSetting {
 public:
  // The defaults over the whole block, except the choices a reset keeps
  // (the recording kind, the fervor mode, the gauge values, the character,
  // stage and music changes, the applied start position, the recorder's
  // first-input mark, one reserved word and the ranked-match choice); the
  // menu position and the guard reactions cleared.
  void ResetSettings();

  // The recovery choices the dummy is told (quick get-up has no "forward":
  // a master choice of 3 gives it 1).
  int32_t AirRecoveryChoice() const;
  int32_t DownRecoveryChoice() const;
  int32_t QuickRecoveryChoice() const;

  int32_t menuContext = 0;
  int32_t menuPage = 0, menuScroll = 0, menuCursor = 0;
  TrainingSettingsBlock block;
  // The five guard reactions: the command code each performs (0 none),
  // whether it takes part in the draw, and its delay in frames. The
  // wake-up reactions keep theirs in the block. (The playback and reaction
  // words the battle runs on are the dummy's, in the battle's record.)
  int32_t guardReactionChoice[5] = {};
  int32_t guardReactionEnable[5] = {};
  int32_t guardReactionDelay[5] = {};

  // The move a reaction slot performs, kept by name: the character whose
  // command list it was chosen from, its index in that list (-1: no entry
  // found for the name) and its text ("<GR_NM_Default>" or empty: no move).
  // A set lock keeps the slot's choice when the menu closes. Five wake-up
  // and five guard reactions; they live only for the run.
  static constexpr int32_t kReactionSlots = 5;
  struct ReactionMove {
    int32_t chara = 0;
    int32_t command = -1;
    std::string name;
    uint8_t lock = 0;
  };
  ReactionMove wakeReaction[kReactionSlots];
  ReactionMove guardReaction[kReactionSlots];
};

// The name a reaction slot holds when no move is chosen.
inline constexpr const char* kNoReactionMoveName = "<GR_NM_Default>";

// The live record the menu edits and the battle reads.
CBtlTrainingSetting& TrainingSetting();

// ---- The settings in the system save data ------------------------------------

// The block's first 512 bytes are kept with the system save data as
// little-endian words, so a player's training set-up outlives the run.
inline constexpr size_t kTrainingSaveBytes = 512;
inline constexpr int32_t kTrainingBlockVersion = 5;
inline constexpr int32_t kTrainingBlockTag = 512;
// The live block brought up to date: a block of an older version gains the
// fields each later version added (the four random rates at 50, the guard
// shield hit rate at 100, the head-up display on); one of a newer version
// is left as it is; a block without the tag is replaced by the defaults.
TrainingSettingsBlock& TrainingSettings_GetSaveBlock();
// The saved bytes of the live block (brought up to date first), and the
// live block from saved bytes; both refresh the applied copy.
void TrainingSettings_WriteSaveBytes(uint8_t* out);
void TrainingSettings_ReadSaveBytes(const uint8_t* in);
// The snapshot of the live record taken at every save and load.
const CBtlTrainingSetting& TrainingSettings_Applied();
void TrainingSettings_RefreshAppliedCopy();
// The two byte calls above as the save data's host of the block: the shell
// builds the save flow with one.
class TrainingSettingsSaveHost : public save::TrainingSaveBlockHost {
 public:
  void Write(uint8_t* out) override { TrainingSettings_WriteSaveBytes(out); }
  void Read(const uint8_t* in) override { TrainingSettings_ReadSaveBytes(in); }
};

// ---- The training menu's texts and its value picker ---------------------------

// True when the text differs from the C string (a null C string reads as
// empty).
bool NameDiffers(const std::string& text, const char* name);

// A row of a training menu page: its text and item id.
struct TrainingMenuItem {
  std::string text;
  int32_t id = 0;
};

// What other screens ask of the training menu: the texts of its two
// 24-byte text tables and how long its pages are. The menu's dialog, its
// pages' items and their text file are not built yet; until they are,
// whoever builds the pages fills them here.
class CBtlTrainingMenu {
 public:
  static constexpr size_t kListTextSize = 24;  // with its terminating NUL
  static constexpr int32_t kPageCount = 7;

  // Replaces a table; a longer text is cut to 23 bytes.
  void SetListTexts(const std::vector<std::string>& texts);
  void SetListTexts2(const std::vector<std::string>& texts);
  // The n-th text of a table; null when it is empty or there is none.
  const char* GetListText(int32_t n) const;
  const char* GetListText2(int32_t n) const;
  // The rows of page `list` (the current page when negative); 0 past the
  // last page.
  int32_t GetListCount(int32_t list) const;

  int32_t page = 0;
  std::vector<TrainingMenuItem> pageItems[kPageCount];

 private:
  using ListText = std::array<char, kListTextSize>;
  std::vector<ListText> texts_;
  std::vector<ListText> texts2_;
};

// The value picker the training menu pops up over a page: a title and a
// list of texts with a cursor (13 rows show at a time). The menu hands in
// the frame's input and steps it; it fades in, moves its cursor (with wrap
// and scrolling) and fades out with the chosen index or a cancel. Drawing
// it belongs to the menu's view.
struct TrainingValuePicker {
  static constexpr int32_t kVisibleRows = 13;
  static constexpr int32_t kAlphaStep = 40;
  // "normal_se" numbers of its sounds.
  static constexpr int32_t kSeMove = 150;
  static constexpr int32_t kSeDecide = 156;
  static constexpr int32_t kSeCancel = 143;

  void SetTitle(const std::string& text) { title = text; }
  void SetEntries(const std::vector<std::string>& list) { entries = list; }
  // Opens on entry `current` (nothing when the list is empty or the picker
  // is open): the current entry shows as the sixth row when it can.
  void Open(int32_t current, int32_t openMode);
  // Empties title and list; no default entry, mode 0.
  void Clear();
  // One frame: opening (alpha up by 40 to 255), open (cursor moves by the
  // direction handed in: 2 down, 8 up, 4 and 6 a page of up to 13 that
  // stops on the first or last entry; decide, cancel, button 0 to the
  // default entry), closing (alpha down to 0, then closed with the result
  // ready). The inputs are taken: cleared after the frame.
  void Update();
  // The cursor moved by `step` (wrapping) with the scroll rule.
  void Move(int32_t step);

  std::string title;
  std::vector<std::string> entries;
  int32_t cursor = 0;
  int32_t top = 0;
  int32_t state = 0;  // 0 closed, 1 opening, 2 open, 3 closing
  int32_t alpha = 0;
  uint8_t isOpen = 0;
  uint8_t resultReady = 0;
  uint8_t firstFrame = 1;
  int32_t frameCount = 0;
  int32_t inputDirection = 0;
  uint8_t inputDecide = 0, inputCancel = 0, inputDefault = 0;
  int32_t result = 0;
  int32_t cancelled = 1;  // until decided
  int32_t mode = 0;       // 0 a choice list, 1 a delay or rate
  int32_t defaultIndex = -1;
  int32_t priority = 0;
  // On the cursor's row; kind 1 from each opening.
  scene::CSelectCursor cursorSprite;
};

// The program's one picker.
TrainingValuePicker& ValuePicker();

// ---- The training command list ----------------------------------------------------

// A move the training dummy can be told to perform: the command number in
// the character's command table, its display text ("del" in a file deletes
// an entry), the stick held with it (-1 none) and the flag word handed
// over with it. (cmdnum, stick, flags) is the entry's key.
struct TrainingCommandEntry {
  int32_t cmdnum = 0;
  std::string text;
  int32_t stick = -1;
  int32_t flags = 0;
};

// The list for one character at a time (owner -1: none loaded).
struct TrainingCommandList {
  int32_t owner = -1;
  std::vector<TrainingCommandEntry> entries;
};
TrainingCommandList& CommandList();

// An entry with the key of an existing one replaces its text, or with the
// text "del" removes it; a new key is appended unless its text is "del".
void TrainingCommandList_Merge(const TrainingCommandEntry& entry);
const TrainingCommandEntry* CommandList_Find(int32_t cmdnum, int32_t stick, int32_t flags);
// The first entry whose text is `text`; null for a null text or none.
const TrainingCommandEntry* TrainingCommandList_FindByText(const char* text);
// Its index; 0 when none (which the first entry shares).
int32_t TrainingCommandList_IndexOfText(const char* text);
void TrainingCommandList_Reserve(int32_t n);
// The command code: cmdnum x 100000 + (stick + 1) x 1000 + flags, and back.
int32_t TrainingCommand_Code(int32_t cmdnum, int32_t stick, int32_t flags);
void TrainingCommand_Decode(int32_t code, int32_t* cmdnum, int32_t* stick, int32_t* flags);

// The list's files: "Training_cmdList"."list", an array of tables with
// "cmdnum" (0), "text" (""), "stick" (-1) and "flags" (0), merged in array
// order. Parse runs the text under `name` in the VM, merges what it left
// and takes the root slot and the script out again; an element that is not
// a table is skipped with a message naming the file and the element.
// 0 without a VM; a text that does not run merges nothing (the script's
// error, with its line, goes to the script console) and returns 1.
int32_t TrainingCommandList_Parse(core::CSquirrel* vm, const char* data, int32_t length, const char* name);
// Reads the game file and parses it; 0 when it cannot be read.
int32_t TrainingCommandList_RunFile(core::CSquirrel* vm, const char* path);
// The list for character `chara`: cleared, then "./System/cmd__common.txt"
// and "./System/cmd_<name>.txt" (the character table's folder name) merged
// in that order, owner chara. A missing file adds nothing. Returns 1.
int32_t TrainingMenu_LoadCharaCommands(core::CSquirrel* vm, int32_t chara);
// The reaction slots' move names brought up to date with their characters'
// lists as the files now read: each wake-up slot and then its guard slot
// loads its character's list (negative: 0) when the pass has not just
// loaded it, and a slot with a move takes the text of the entry at its
// index. A slot whose index is negative (its name was not found when it
// was chosen) or past the list keeps its name: entry 0 would silently
// change the move. Leaves the last slot's list loaded; the caller loads
// the list it wants next. Returns 1.
int32_t TrainingMenu_LoadAllCommands(core::CSquirrel* vm);

// ---- The training state slot's requests ---------------------------------------------

// A request to save the battle state into the slot or to load it back; the
// battle scene serves it before its next step.
struct TrainingStateSlot {
  int32_t stateRequest = 0;     // 0 none, 1 save, 2 load
  int32_t stateRequestNew = 0;  // set with each request, cleared once served
  int32_t stateStored = 0;      // a state was saved since the battle began
  uint8_t stateBusy = 0;        // the image is being written or read
};
TrainingStateSlot& StateSlot();
// When no request is pending: a save (1) or load (2) request, marked new.
void Training_RequestStateSave();
void Training_RequestStateLoad();
// Every word 0 (battle start, leaving).
void Training_ClearStateRequest();
bool Training_IsStateBusy();
// A position kept by the menu, or the battle's own training slot holding one.
bool Training_HasStoredState(const battle::BattleState& battle);

}  // namespace training
