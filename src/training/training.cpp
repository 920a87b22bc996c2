/*
 * Keeps the training mode's shared state: the settings with their save format, the value picker,
 * the command list and the requests to save or load a battle state. Each of these lives in a
 * function-local static, built on first use and reached through its accessor. Settings are edited
 * in the live object; readers of the applied copy see a change only after a refresh, which writing
 * or reading the save bytes also does. The picker must have entries before Open, and Update then
 * steps it until a result is ready.
 */
#include "training/training.h"

#include "battle/battle_state.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "audio/se_manager.h"
#include "core/settings.h"
#include "save/training_save_block.h"

namespace training {

int32_t Training_DefaultCpuLevel() { return std::clamp(core::GetSystemSettings().Battle.TrainingCpuLevel, 0, 4); }

void CBtlTrainingSetting::ResetSettings() {
  // Taken by value before the block is overwritten. A field that is not copied back below falls to
  // its default, so a new field that must survive a reset needs its own line here.
  const TrainingSettingsBlock kept = block;
  block = TrainingSettingsBlock{};
  block.cpuLevel = Training_DefaultCpuLevel();
  block.dummyRecType = kept.dummyRecType;
  block.fervorMode = kept.fervorMode;
  std::copy(std::begin(kept.gaugeValue), std::end(kept.gaugeValue), std::begin(block.gaugeValue));
  block.changeChara1P = kept.changeChara1P;
  block.changeChara2P = kept.changeChara2P;
  block.changeStage = kept.changeStage;
  block.changeBgm = kept.changeBgm;
  block.appliedPosition = kept.appliedPosition;
  block.recordInputSeen = kept.recordInputSeen;
  block.reserved908 = kept.reserved908;
  block.rankMatchStandbyStop = kept.rankMatchStandbyStop;
  // The menu position and the guard reaction arrays lie outside the block, so assigning the block
  // does not reset them.
  menuPage = menuScroll = menuCursor = 0;
  for (int32_t j = 0; j < kReactionSlots; ++j) {
    guardReactionChoice[j] = guardReactionEnable[j] = guardReactionDelay[j] = 0;
  }
}

// A shared choice of 0 or more overrides the separate one; a negative value leaves each recovery
// to its own setting.
int32_t CBtlTrainingSetting::AirRecoveryChoice() const {
  return block.allBoundRecovery >= 0 ? block.allBoundRecovery : block.airRecovery;
}

int32_t CBtlTrainingSetting::DownRecoveryChoice() const {
  return block.allBoundRecovery >= 0 ? block.allBoundRecovery : block.downRecovery;
}

int32_t CBtlTrainingSetting::QuickRecoveryChoice() const {
  // The shared choice 3 counts as 1 here, while 0, 1 and 2 pass through unchanged.
  if (block.allBoundRecovery >= 0) return block.allBoundRecovery == 3 ? 1 : block.allBoundRecovery;
  return block.quickRecovery;
}

CBtlTrainingSetting& TrainingSetting() {
  static CBtlTrainingSetting setting;
  return setting;
}

// Upgrades the live block in place before handing it out. A wrong tag discards the whole block for
// defaults. Otherwise the steps run in rising order, each raising the version for the next: a
// block at version 2 gets the four rates at 50 and then guardShieldHitRate at 100, while one at
// version 3 keeps its rates.
TrainingSettingsBlock& TrainingSettings_GetSaveBlock() {
  TrainingSettingsBlock& b = TrainingSetting().block;
  if (b.tag != kTrainingBlockTag) {
    b = TrainingSettingsBlock{};
    b.cpuLevel = Training_DefaultCpuLevel();
    return b;
  }
  if (b.version < 3) {
    b.enemyDefTypeRate = b.throwRecoveryRate = b.guardShieldRate = b.counterHitRate = 50;
    b.version = 3;
  }
  if (b.version < 4) {
    b.guardShieldHitRate = 100;
    b.version = 4;
  }
  if (b.version < kTrainingBlockVersion) {
    b.viewHud = 1;
    b.version = kTrainingBlockVersion;
  }
  return b;
}

namespace {

CBtlTrainingSetting& AppliedCopy() {
  static CBtlTrainingSetting copy;
  return copy;
}

// The block's words in order, as the save data holds them.
constexpr size_t kSavedWords = kTrainingSaveBytes / 4;
// The save loops index a buffer of the block's size by saved words, so the saved part must not
// outgrow the block.
static_assert(kTrainingSaveBytes <= sizeof(TrainingSettingsBlock));

}  // namespace

// The caller's buffer must hold kSavedWords * 4 bytes. Words go out lowest byte first on any
// machine: 0x01020304 is written as 04 03 02 01.
void TrainingSettings_WriteSaveBytes(uint8_t* out) {
  const TrainingSettingsBlock& b = TrainingSettings_GetSaveBlock();
  uint8_t raw[sizeof b];
  std::memcpy(raw, &b, sizeof b);
  for (size_t w = 0; w < kSavedWords; ++w) {
    int32_t v;
    std::memcpy(&v, raw + 4 * w, 4);
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[4 * w + static_cast<size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
  }
  TrainingSettings_RefreshAppliedCopy();
}

void TrainingSettings_ReadSaveBytes(const uint8_t* in) {
  TrainingSettingsBlock& b = TrainingSetting().block;
  uint8_t raw[sizeof b];
  // Starting from the current bytes keeps whatever the block holds beyond the saved words.
  std::memcpy(raw, &b, sizeof b);
  for (size_t w = 0; w < kSavedWords; ++w) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[4 * w + static_cast<size_t>(i)]) << (8 * i);
    const int32_t v = static_cast<int32_t>(u);
    std::memcpy(raw + 4 * w, &v, 4);
  }
  std::memcpy(&b, raw, sizeof b);
  // Called for its side effect: the loaded block is upgraded, or replaced on a wrong tag, before
  // the applied copy is taken from it.
  TrainingSettings_GetSaveBlock();
  TrainingSettings_RefreshAppliedCopy();
}

const CBtlTrainingSetting& TrainingSettings_Applied() { return AppliedCopy(); }

void TrainingSettings_RefreshAppliedCopy() { AppliedCopy() = TrainingSetting(); }

bool NameDiffers(const std::string& text, const char* name) { return text != (name != nullptr ? name : ""); }

namespace {

using ListTexts = std::vector<std::array<char, CBtlTrainingMenu::kListTextSize>>;

void FillListTexts(const std::vector<std::string>& texts, ListTexts* out) {
  out->assign(texts.size(), {});
  for (size_t i = 0; i < texts.size(); ++i) {
    // One byte is held back, and assign has zeroed the buffer, so a cut text still ends in a null.
    const size_t n = std::min(texts[i].size(), CBtlTrainingMenu::kListTextSize - 1);
    std::copy_n(texts[i].data(), n, (*out)[i].data());
  }
}

// An empty text gives null just as an index out of range does.
const char* ListTextAt(const ListTexts& texts, int32_t n) {
  if (n < 0 || static_cast<size_t>(n) >= texts.size() || texts[static_cast<size_t>(n)][0] == '\0') return nullptr;
  return texts[static_cast<size_t>(n)].data();
}

}  // namespace

void CBtlTrainingMenu::SetListTexts(const std::vector<std::string>& texts) { FillListTexts(texts, &texts_); }
void CBtlTrainingMenu::SetListTexts2(const std::vector<std::string>& texts) { FillListTexts(texts, &texts2_); }
const char* CBtlTrainingMenu::GetListText(int32_t n) const { return ListTextAt(texts_, n); }
const char* CBtlTrainingMenu::GetListText2(int32_t n) const { return ListTextAt(texts2_, n); }

int32_t CBtlTrainingMenu::GetListCount(int32_t list) const {
  const int32_t p = list < 0 ? page : list;
  if (p < 0 || p >= kPageCount) return 0;
  return static_cast<int32_t>(pageItems[p].size());
}

// Does nothing without entries or while the picker is still open, fade-out included. A default
// entry has to be set after this call, because defaultIndex is cleared here.
void TrainingValuePicker::Open(int32_t current, int32_t openMode) {
  if (entries.empty() || isOpen != 0) return;
  isOpen = 1;
  resultReady = 0;
  alpha = 0;
  inputDirection = 0;
  inputDecide = inputCancel = inputDefault = 0;
  result = cursor = current;
  mode = openMode;
  defaultIndex = -1;
  cancelled = 1;
  top = 0;
  const int32_t count = static_cast<int32_t>(entries.size());
  // Puts the current entry on the sixth row where the list allows: entry 8 of a long list gives
  // top 3. Near the end the first bound wins, and near the start top is raised to 0.
  if (count > kVisibleRows) top = std::min(count - kVisibleRows, current - 5);
  if (top < 0) top = 0;
  cursorSprite.SetKind(1);
  state = 1;
  firstFrame = 1;
  frameCount = 0;
}

void TrainingValuePicker::Clear() {
  title.clear();
  entries.clear();
  defaultIndex = -1;
  mode = 0;
}

// Wraps at both ends and drags the window along. Going up keeps one row visible above the cursor,
// so with top 3 a move to entry 3 makes top 2. Going down lets the cursor sit at most 11 rows
// below top, so a move to entry 12 makes top 1 if entries remain below.
void TrainingValuePicker::Move(int32_t step) {
  const int32_t count = static_cast<int32_t>(entries.size());
  if (count <= 0) return;
  int32_t next = cursor + step;
  if (next >= count) next = 0;
  if (next < 0) next = count - 1;
  if (count <= kVisibleRows || next == 0) {
    top = 0;
  } else if (next == count - 1) {
    top = count - kVisibleRows;
  } else if (step < 0) {
    while (top > 0 && top > next - 1) --top;
  } else if (next > top + 11) {
    while (top < next - 11 && top < count - kVisibleRows) ++top;
  }
  cursor = next;
}

// State 1 fades in, 2 takes input, 3 fades out and 0 rests. Input must be set before each call: it
// is cleared at the end, so presses made during a fade are dropped.
void TrainingValuePicker::Update() {
  const int32_t count = static_cast<int32_t>(entries.size());
  const int32_t entered = state;
  auto play = [](int32_t number) { audio::SoundEffectManager().PlayNormal(number); };
  switch (state) {
    case 1:
      if (firstFrame != 0) alpha = 0;
      alpha += kAlphaStep;
      if (alpha >= 255) {
        alpha = 255;
        state = 2;
      }
      break;
    case 2: {
      bool moved = true;
      if (inputDirection == 2) {
        Move(1);
      } else if (inputDirection == 8) {
        Move(-1);
      } else if (inputDirection == 4 || inputDirection == 6) {
        // A page, cut short on the first or last entry so that the next
        // page move wraps.
        const int32_t step = inputDirection == 4 ? -1 : 1;
        // From entry 3 a page up stops on 0 after three steps; the next one wraps to the last
        // entry and stops there after one.
        for (int32_t i = 0; i < kVisibleRows; ++i) {
          Move(step);
          if (cursor == 0 || cursor == count - 1) break;
        }
      } else {
        moved = false;
      }
      if (moved) play(kSeMove);
      if (inputDecide != 0) {
        // Only a decision writes result, so a cancel leaves the entry the picker was opened on.
        cancelled = 0;
        result = cursor;
        play(kSeDecide);
        state = 3;
      } else if (inputCancel != 0) {
        cancelled = 1;
        play(kSeCancel);
        state = 3;
      } else if (inputDefault != 0 && defaultIndex >= 0 && defaultIndex < count && defaultIndex != cursor) {
        // Walking one entry at a time lets Move keep the window right, and the range check above
        // guarantees that the walk ends.
        const int32_t step = defaultIndex > cursor ? 1 : -1;
        while (cursor != defaultIndex) Move(step);
        play(kSeDecide);
      }
      break;
    }
    case 3:
      alpha -= kAlphaStep;
      if (alpha <= 0) {
        alpha = 0;
        state = 0;
        isOpen = 0;
        // The result is announced only once the fade-out is over, not on the press itself.
        resultReady = 1;
      }
      break;
    default:
      break;
  }
  firstFrame = state != entered ? 1 : 0;
  frameCount = state != entered ? 0 : frameCount + 1;
  cursorSprite.Update();
  inputDirection = 0;
  inputDecide = inputCancel = inputDefault = 0;
}

TrainingValuePicker& ValuePicker() {
  static TrainingValuePicker picker;
  return picker;
}

TrainingCommandList& CommandList() {
  static TrainingCommandList list;
  return list;
}

namespace {

bool SameKey(const TrainingCommandEntry& e, int32_t cmdnum, int32_t stick, int32_t flags) {
  return e.cmdnum == cmdnum && e.stick == stick && e.flags == flags;
}

}  // namespace

// The text "del" removes the entry with the same key; any other text replaces that entry's text or
// adds a new entry. Adding or erasing can invalidate pointers the find functions returned.
void TrainingCommandList_Merge(const TrainingCommandEntry& entry) {
  std::vector<TrainingCommandEntry>& list = CommandList().entries;
  const bool remove = entry.text == "del";
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!SameKey(*it, entry.cmdnum, entry.stick, entry.flags)) continue;
    if (remove) {
      list.erase(it);
    } else {
      it->text = entry.text;
    }
    return;
  }
  if (!remove) list.push_back(entry);
}

const TrainingCommandEntry* CommandList_Find(int32_t cmdnum, int32_t stick, int32_t flags) {
  for (const TrainingCommandEntry& e : CommandList().entries) {
    if (SameKey(e, cmdnum, stick, flags)) return &e;
  }
  return nullptr;
}

const TrainingCommandEntry* TrainingCommandList_FindByText(const char* text) {
  if (text == nullptr) return nullptr;
  for (const TrainingCommandEntry& e : CommandList().entries) {
    if (e.text == text) return &e;
  }
  return nullptr;
}

// A null or unknown text gives 0, the same as a match on the first entry;
// TrainingCommandList_FindByText tells them apart.
int32_t TrainingCommandList_IndexOfText(const char* text) {
  if (text == nullptr) return 0;
  const std::vector<TrainingCommandEntry>& list = CommandList().entries;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].text == text) return static_cast<int32_t>(i);
  }
  return 0;
}

void TrainingCommandList_Reserve(int32_t n) {
  if (n > 0) CommandList().entries.reserve(static_cast<size_t>(n));
}

// Packs three decimal fields: 3, stick 2, flags 5 gives 303005. Decoding needs cmdnum from 0 to
// 21473, stick from -1 to 98 and flags from 0 to 999; the added 1 makes stick -1 storable.
int32_t TrainingCommand_Code(int32_t cmdnum, int32_t stick, int32_t flags) {
  return cmdnum * 100000 + (stick + 1) * 1000 + flags;
}

void TrainingCommand_Decode(int32_t code, int32_t* cmdnum, int32_t* stick, int32_t* flags) {
  *cmdnum = code / 100000;
  *stick = code % 100000 / 1000 - 1;
  *flags = code % 1000;
}

TrainingStateSlot& StateSlot() {
  static TrainingStateSlot slot;
  return slot;
}

namespace {

// The first request wins: a load asked for while a save is pending is dropped, not queued.
void Request(int32_t kind) {
  TrainingStateSlot& s = StateSlot();
  if (s.stateRequest != 0) return;
  s.stateRequest = kind;
  s.stateRequestNew = 1;
}

}  // namespace

void Training_RequestStateSave() { Request(1); }
void Training_RequestStateLoad() { Request(2); }
// Resets the whole slot, so the busy and stored marks go along with the request.
void Training_ClearStateRequest() { StateSlot() = TrainingStateSlot{}; }
bool Training_IsStateBusy() { return StateSlot().stateBusy != 0; }
// The battle's training slot holds the image (battle/battle_slots.h).
bool Training_HasStoredState(const battle::BattleState& battle) {
  // Either mark is enough, so an image in the battle's own slot still counts after the request
  // slot was cleared.
  return StateSlot().stateStored != 0 || battle.BtlTrainingSlot.has_data != 0;
}

}  // namespace training
#include "audio/se_manager.h"
