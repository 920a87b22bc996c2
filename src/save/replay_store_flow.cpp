#include "save/replay_store_flow.h"

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>

#include "core/byte_order.h"
#include "core/csv_table.h"
#include "core/game_file.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "scene/scene_dlg.h"

namespace save {

namespace {

constexpr const char* kTextPath = "System/str_jp/SaveLoadReplayText.csv";
constexpr int32_t kChoiceYes = 2;
constexpr int32_t kChoiceNo = 1;

struct ReplayFlow {
  int32_t state = kRepFlowIdle;
  int32_t step = kRepStepFinish;
  int32_t next = kRepStepFinish;
  bool closing = false;
  bool auto_mode = false;
  int32_t input_kind = 0;
  int32_t input_mask = 0;
  int32_t step_frames = 0;
  // The save: the slot made ready, the store read into `store` and the
  // slot picked in it (-1 none yet).
  bool saving = false;
  std::vector<uint8_t> prepared;
  std::vector<uint8_t> store;
  int32_t picked = -1;
  bool written = false;
  bool write_failed = false;
  bool exists = false;
  int32_t refusal_line = kRepLineTooLong;
  // The start-up check's read.
  RepDataRead read = RepDataRead::kMissing;
  bool newer = false;
  bool created = false;
};
ReplayFlow g_flow;
// Outlive a flow: what the menus read afterwards.
// What is known of the store: not seen yet (or missing), there and sound,
// or left unable to take replays in this run by the start-up check.
enum class StoreStanding { kNotSeen, kPresent, kRefused };
StoreStanding g_store_present = StoreStanding::kNotSeen;
int32_t g_saved_slot = -1;
std::string g_message;
std::unique_ptr<scene::CSceneMessageDlg> g_dialog;
std::vector<std::string> g_rows;

bool StoreIsThere() {
  std::error_code ec;
  return std::filesystem::exists(core::ResolveSavePath(RepData_FileName()), ec);
}

void Say(const std::string& text) {
  g_message = text;
  std::fprintf(stderr, "%s\n", text.c_str());
}

enum class Kind { kProgress, kQuestion, kNotice };

void ShowMessage(Kind kind, std::initializer_list<int32_t> lines, const std::string& extra = {}) {
  if (!g_dialog) g_dialog = std::make_unique<scene::CSceneMessageDlg>();
  scene::CSceneMessageDlg* dlg = g_dialog.get();
  dlg->Close(true);
  const int32_t dlg_kind = kind == Kind::kProgress  ? scene::kDlgMessageOnly
                           : kind == Kind::kQuestion ? scene::kDlgYesNo
                                                     : scene::kDlgOk;
  dlg->Open(dlg_kind, 0);
  for (int32_t line : lines)
    if (line < SaveLoadReplayText_Rows()) dlg->AddMessage(SaveLoadReplayText_Line(line), -1);
  // The file and what is wrong with it, in the player's sight as well as
  // the log's.
  if (!extra.empty()) dlg->AddMessageLine(extra.c_str(), -1);
  if (kind == Kind::kQuestion) {
    // The cautious answer is where the cursor starts.
    dlg->SelectById(kChoiceNo);
  }
  if (kind != Kind::kProgress) {
    for (int32_t pad = 0; pad < 4; ++pad)
      if ((g_flow.input_mask >> pad & 1) != 0) dlg->SetInputSource(g_flow.input_kind, pad);
  }
  dlg->BeginOpen();
  g_flow.step_frames = 0;
}

// Asks the shown message to close and, once it has, answers true.
bool CloseMessage() {
  if (!g_dialog) return true;
  if (!g_flow.closing) g_flow.closing = g_dialog->IsIdle() || g_dialog->Close(false);
  return g_dialog->IsIdle();
}

// The answer of a closed question: 0 while it is still open.
int32_t Answer() {
  if (!g_dialog || !g_dialog->IsIdle()) return 0;
  return g_dialog->result == scene::kDlgResultPositive ? kChoiceYes : kChoiceNo;
}

void Refuse(int32_t line, const std::string& why) {
  g_flow.refusal_line = line;
  g_message = why;
  std::fprintf(stderr, "replay store: %s; the replay is not saved\n", why.c_str());
  RepData_RunDialogStep(kRepStepRefused);
}

// Reads the store for a save and picks the slot; false (and the refusal
// under way) when the store may not take the replay.
bool ReadAndPick() {
  std::string why;
  switch (RepData_ReadStore(&g_flow.store, &why)) {
    case RepDataRead::kDamaged:
      Refuse(kRepLineUnusable, why + "; the file is left as it is");
      return false;
    case RepDataRead::kMissing:
    case RepDataRead::kLoaded: break;
  }
  if (RepData_HasNewerFormat(g_flow.store.data())) {
    Refuse(kRepLineNewer, "replay store " + RepData_FileName() + " holds replays of a newer version of the game");
    return false;
  }
  g_flow.picked = RepData_PickSlot(g_flow.store.data());
  if (g_flow.picked < 0) {
    Refuse(kRepLineAllProtected, "every stored replay is protected");
    return false;
  }
  g_store_present = StoreStanding::kPresent;
  return true;
}

void PickInEmptyStore() {
  g_flow.store.assign(kRepDataBytes, 0);
  g_flow.picked = RepData_PickSlot(g_flow.store.data());
}

bool WriteStore() {
  if (g_flow.saving && g_flow.picked >= 0) {
    std::copy(g_flow.prepared.begin(), g_flow.prepared.end(),
              g_flow.store.begin() + static_cast<std::ptrdiff_t>(g_flow.picked) * static_cast<std::ptrdiff_t>(kRepDataSlotBytes));
  }
  std::string why;
  if (!RepData_WriteStore(g_flow.store, &why)) {
    Say(why);
    return false;
  }
  g_store_present = StoreStanding::kPresent;
  return true;
}

}  // namespace

bool SaveLoadReplayText_Load() {
  g_rows.clear();
  std::string text;
  if (!core::ReadGameFileText(kTextPath, &text)) {
    std::fprintf(stderr, "%s: cannot be read; the replay store's messages show no text\n", kTextPath);
    return false;
  }
  core::CCsvTable table(text.data(), static_cast<uint32_t>(text.size()));
  for (uint32_t row = 0; row < table.GetRowCount(); ++row) {
    const char* cell = table.GetCell(0, row);
    if (cell == nullptr || cell[0] == 0) break;
    g_rows.emplace_back(cell);
  }
  if (g_rows.empty()) std::fprintf(stderr, "%s: holds no message; the replay store's messages show no text\n", kTextPath);
  return !g_rows.empty();
}

int32_t SaveLoadReplayText_Rows() { return static_cast<int32_t>(g_rows.size()); }
const char* SaveLoadReplayText_Line(int32_t line) {
  return line >= 0 && line < SaveLoadReplayText_Rows() ? g_rows[static_cast<size_t>(line)].c_str() : "";
}
void SaveLoadReplayText_Free() {
  g_rows.clear();
  g_rows.shrink_to_fit();
}

bool RepData_BeginReplaySlotSave(int32_t input_kind, int32_t input_mask, bool auto_mode, const RepDataTime& stamp,
                                 const std::vector<uint8_t>& header, const std::vector<uint8_t>& replay,
                                 bool recording_stopped) {
  if (g_flow.state == kRepFlowRunning) return false;
  g_flow = ReplayFlow{};
  g_flow.input_kind = input_kind;
  g_flow.input_mask = input_mask;
  g_flow.auto_mode = auto_mode;
  g_flow.state = kRepFlowRunning;
  g_saved_slot = -1;
  g_message.clear();
  g_flow.prepared.assign(kRepDataSlotBytes, 0);
  if (recording_stopped) {
    Refuse(kRepLineTooLong, "the match was too long to keep as a replay");
    return false;
  }
  if (!RepData_BuildSlot(header, replay, stamp, g_flow.prepared.data())) {
    Refuse(kRepLineTooLong, "the replay takes " + std::to_string(replay.size()) + " bytes, more than a stored replay may (" +
                                std::to_string(kRepDataMaxReplayBytes) + ")");
    return false;
  }
  // The slot says how many of its bytes are the replay's, whatever the
  // caller's header claimed.
  core::PutLe32(g_flow.prepared.data() + kRepDataLengthAt, static_cast<uint32_t>(replay.size()));
  g_flow.saving = true;
  RepData_RunDialogStep(kRepStepSaveCheck);
  return true;
}

bool RepData_BeginStartupLoad(int32_t input_mask) {
  if (g_flow.state == kRepFlowRunning) return false;
  g_flow = ReplayFlow{};
  g_flow.input_mask = input_mask;
  g_flow.state = kRepFlowRunning;
  g_message.clear();
  RepData_RunDialogStep(kRepStepStartCheck);
  return true;
}

void RepData_RunDialogStep(int32_t step) {
  g_flow.step = step;
  g_flow.next = kRepStepFinish;
  g_flow.closing = false;
  g_flow.step_frames = 0;
  switch (step) {
    case kRepStepSaveCheck:
      ShowMessage(Kind::kProgress, {kRepLineChecking});
      g_flow.exists = StoreIsThere();
      break;
    case kRepStepSaveRead:
      // The store's bytes are read in full here; the pick follows at once.
      if (ReadAndPick()) g_flow.next = kRepStepSaveWrite;
      break;
    case kRepStepSaveMissing: ShowMessage(Kind::kQuestion, {kRepLineCreate}); break;
    case kRepStepSaveGiveUp:
      if (g_flow.auto_mode) ShowMessage(Kind::kProgress, {kRepLineAutoGiveUp});
      else if (g_flow.write_failed) ShowMessage(Kind::kQuestion, {kRepLineNotWritten, kRepLineGiveUp}, g_message);
      else ShowMessage(Kind::kQuestion, {kRepLineGiveUp});
      break;
    case kRepStepSaveWrite:
      ShowMessage(Kind::kProgress, {kRepLineSaving});
      g_flow.written = WriteStore();
      g_flow.write_failed = !g_flow.written;
      if (g_flow.written) {
        g_saved_slot = g_flow.picked;
        g_message.clear();
        std::fprintf(stderr, "replay store: the replay is saved in slot %d of %s\n", static_cast<int>(g_flow.picked),
                     RepData_FileName().c_str());
      }
      break;
    case kRepStepRefused:
    {
      // A store refused is named; the other refusals' rows say it all.
      const bool name_store = g_flow.refusal_line == kRepLineUnusable || g_flow.refusal_line == kRepLineNewer;
      const std::string extra = name_store ? g_message : std::string();
      if (g_flow.auto_mode) ShowMessage(Kind::kProgress, {g_flow.refusal_line}, extra);
      else ShowMessage(Kind::kNotice, {g_flow.refusal_line}, extra);
      break;
    }
    case kRepStepStartCheck: {
      // No message while the store is as it should be: the check is done
      // before the first frame shows it.
      g_flow.read = RepData_ReadStore(&g_flow.store, &g_message);
      g_flow.newer = g_flow.read == RepDataRead::kLoaded && RepData_HasNewerFormat(g_flow.store.data());
      g_flow.store.clear();
      g_flow.store.shrink_to_fit();
      if (g_flow.read == RepDataRead::kDamaged) std::fprintf(stderr, "%s\n", g_message.c_str());
      break;
    }
    case kRepStepStartUnusable: ShowMessage(Kind::kQuestion, {kRepLineUnusable}, g_message); break;
    case kRepStepStartGoOn: ShowMessage(Kind::kQuestion, {kRepLineGoOnWithout}); break;
    case kRepStepStartNewer: ShowMessage(Kind::kNotice, {kRepLineNewer}, RepData_FileName()); break;
    case kRepStepStartCreate: {
      ShowMessage(Kind::kProgress, {kRepLineCreating});
      // The old bytes stay beside the new store: the player may have them
      // looked at, and nothing stored is gone for good.
      std::string kept;
      g_flow.created = false;
      if (!StoreIsThere() || RepData_KeepDamagedCopy(&kept)) {
        if (!kept.empty()) std::fprintf(stderr, "replay store: the file that could not be read is kept as %s\n", kept.c_str());
        g_flow.store.assign(kRepDataBytes, 0);
        g_flow.created = WriteStore();
        g_flow.store.clear();
        g_flow.store.shrink_to_fit();
      } else {
        Say("replay store " + RepData_FileName() + ": its old bytes could not be kept aside, so it is not replaced");
      }
      break;
    }
    case kRepStepSaveDone:
    case kRepStepStartDone: break;
    case kRepStepFinish:
    default:
      g_flow.step = kRepStepFinish;
      if (g_flow.state != kRepFlowRefused) g_flow.state = g_flow.saving && !g_flow.written ? kRepFlowRefused : kRepFlowIdle;
      g_flow.store.clear();
      g_flow.store.shrink_to_fit();
      g_flow.prepared.clear();
      g_flow.prepared.shrink_to_fit();
      break;
  }
}

int32_t UpdateReplayDataDialog() {
  if (g_flow.state != kRepFlowRunning) return g_flow.state;
  if (g_dialog && !g_dialog->IsIdle()) g_dialog->Update();
  ++g_flow.step_frames;
  const int32_t step = g_flow.step;
  switch (step) {
    case kRepStepSaveCheck:
      if (g_flow.exists) {
        RepData_RunDialogStep(kRepStepSaveRead);
        break;
      }
      // A store that was there in this run and has gone is asked about; one
      // never seen is made with this save.
      if (g_flow.next == kRepStepFinish) {
        if (g_store_present == StoreStanding::kPresent) {
          g_flow.next = kRepStepSaveMissing;
        } else {
          PickInEmptyStore();
          g_flow.next = kRepStepSaveWrite;
        }
      }
      if (CloseMessage()) RepData_RunDialogStep(g_flow.next);
      break;
    case kRepStepSaveRead:
      if (CloseMessage()) RepData_RunDialogStep(g_flow.next);
      break;
    case kRepStepSaveMissing:
      if (g_flow.auto_mode) {
        // Without questions the safe answer is to make the store anew:
        // there is nothing in a missing one to lose.
        PickInEmptyStore();
        RepData_RunDialogStep(kRepStepSaveWrite);
        break;
      }
      switch (Answer()) {
        case kChoiceYes:
          PickInEmptyStore();
          RepData_RunDialogStep(kRepStepSaveWrite);
          break;
        case kChoiceNo: RepData_RunDialogStep(kRepStepSaveGiveUp); break;
        default: break;
      }
      break;
    case kRepStepSaveGiveUp:
      if (g_flow.auto_mode) {
        if (g_flow.step_frames >= kRepAutoCloseFrames && CloseMessage()) RepData_RunDialogStep(kRepStepFinish);
        break;
      }
      switch (Answer()) {
        case kChoiceYes: RepData_RunDialogStep(kRepStepFinish); break;
        case kChoiceNo: RepData_RunDialogStep(kRepStepSaveCheck); break;
        default: break;
      }
      break;
    case kRepStepSaveWrite:
      // A failed write is never reported as done: the player is asked
      // whether to give up or try again.
      g_flow.next = g_flow.written ? kRepStepSaveDone : kRepStepSaveGiveUp;
      if (CloseMessage()) RepData_RunDialogStep(g_flow.next);
      break;
    case kRepStepSaveDone:
    case kRepStepStartDone: RepData_RunDialogStep(kRepStepFinish); break;
    case kRepStepRefused: {
      const bool shut = g_flow.auto_mode ? g_flow.step_frames >= kRepAutoCloseFrames && CloseMessage() : Answer() != 0;
      if (shut) {
        g_flow.state = kRepFlowRefused;
        RepData_RunDialogStep(kRepStepFinish);
      }
      break;
    }
    case kRepStepStartCheck:
      switch (g_flow.read) {
        // Nothing to tell: the flow ends on this frame, so a start with a
        // sound store (or none) takes no longer than one without the check.
        case RepDataRead::kLoaded:
          g_store_present = g_flow.newer ? StoreStanding::kRefused : StoreStanding::kPresent;
          RepData_RunDialogStep(g_flow.newer ? kRepStepStartNewer : kRepStepFinish);
          break;
        case RepDataRead::kMissing:
          // A new player has no replays to lose: the first save makes it.
          g_store_present = StoreStanding::kNotSeen;
          RepData_RunDialogStep(kRepStepFinish);
          break;
        case RepDataRead::kDamaged:
          g_store_present = StoreStanding::kNotSeen;
          RepData_RunDialogStep(kRepStepStartUnusable);
          break;
      }
      break;
    case kRepStepStartUnusable:
      switch (Answer()) {
        case kChoiceYes: RepData_RunDialogStep(kRepStepStartCreate); break;
        case kChoiceNo: RepData_RunDialogStep(kRepStepStartGoOn); break;
        default: break;
      }
      break;
    case kRepStepStartGoOn:
      switch (Answer()) {
        case kChoiceYes:
          // The damaged file stays as it is; saves refuse it in this run.
          g_store_present = StoreStanding::kRefused;
          RepData_RunDialogStep(kRepStepFinish);
          break;
        case kChoiceNo: RepData_RunDialogStep(kRepStepStartCheck); break;
        default: break;
      }
      break;
    case kRepStepStartCreate:
      if (CloseMessage()) {
        if (g_flow.created) {
          g_message.clear();
          RepData_RunDialogStep(kRepStepStartDone);
        } else {
          RepData_RunDialogStep(kRepStepStartGoOn);
        }
      }
      break;
    case kRepStepStartNewer:
      if (Answer() != 0) RepData_RunDialogStep(kRepStepFinish);
      break;
    default: RepData_RunDialogStep(kRepStepFinish); break;
  }
  return g_flow.state;
}

int32_t RepDataFlow_State() { return g_flow.state; }
int32_t RepDataFlow_Step() { return g_flow.step; }
int32_t RepDataFlow_StepFrames() { return g_flow.step_frames; }
bool RepData_StorePresent() { return g_store_present == StoreStanding::kPresent; }
bool RepData_StoreTakesReplays() { return g_store_present != StoreStanding::kRefused; }
int32_t RepDataFlow_SavedSlot() { return g_saved_slot; }
const std::string& RepDataFlow_Message() { return g_message; }
scene::CSceneMessageDlg* RepDataFlow_Dialog() { return g_dialog.get(); }

void RepDataFlow_Draw() {
  if (!g_dialog || g_dialog->IsIdle()) return;
  g_dialog->SetPriority(999);
  g_dialog->Draw();
}

void RepDataFlow_Reset() {
  g_flow = ReplayFlow{};
  g_store_present = StoreStanding::kNotSeen;
  g_saved_slot = -1;
  g_message.clear();
  g_dialog.reset();
}

}  // namespace save
