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

bool StoreIsThere() {
  std::error_code ec;
  return std::filesystem::exists(core::ResolveSavePath(RepData_FileName()), ec);
}

}  // namespace

ReplayStoreFlow::ReplayStoreFlow() = default;
ReplayStoreFlow::~ReplayStoreFlow() = default;

void ReplayStoreFlow::Say(const std::string& text) {
  message_ = text;
  std::fprintf(stderr, "%s\n", text.c_str());
}

void ReplayStoreFlow::ShowMessage(Kind kind, std::initializer_list<int32_t> lines, const std::string& extra) {
  if (!dialog_) dialog_ = std::make_unique<scene::CSceneMessageDlg>();
  scene::CSceneMessageDlg* dlg = dialog_.get();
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
      if ((flow_.input_mask >> pad & 1) != 0) dlg->SetInputSource(flow_.input_kind, pad);
  }
  dlg->BeginOpen();
  flow_.step_frames = 0;
}

// Asks the shown message to close and, once it has, answers true.
bool ReplayStoreFlow::CloseMessage() {
  if (!dialog_) return true;
  if (!flow_.closing) flow_.closing = dialog_->IsIdle() || dialog_->Close(false);
  return dialog_->IsIdle();
}

// The answer of a closed question: 0 while it is still open.
int32_t ReplayStoreFlow::Answer() const {
  if (!dialog_ || !dialog_->IsIdle()) return 0;
  return dialog_->result == scene::kDlgResultPositive ? kChoiceYes : kChoiceNo;
}

void ReplayStoreFlow::Refuse(int32_t line, const std::string& why) {
  flow_.refusal_line = line;
  message_ = why;
  std::fprintf(stderr, "replay store: %s; the replay is not saved\n", why.c_str());
  RepData_RunDialogStep(kRepStepRefused);
}

// Reads the store for a save and picks the slot; false (and the refusal
// under way) when the store may not take the replay.
bool ReplayStoreFlow::ReadAndPick() {
  std::string why;
  switch (RepData_ReadStore(&flow_.store, &why)) {
    case RepDataRead::kDamaged:
      Refuse(kRepLineUnusable, why + "; the file is left as it is");
      return false;
    case RepDataRead::kMissing:
    case RepDataRead::kLoaded: break;
  }
  if (RepData_HasNewerFormat(flow_.store.data())) {
    Refuse(kRepLineNewer, "replay store " + RepData_FileName() + " holds replays of a newer version of the game");
    return false;
  }
  flow_.picked = RepData_PickSlot(flow_.store.data());
  if (flow_.picked < 0) {
    Refuse(kRepLineAllProtected, "every stored replay is protected");
    return false;
  }
  standing_ = StoreStanding::kPresent;
  return true;
}

void ReplayStoreFlow::PickInEmptyStore() {
  flow_.store.assign(kRepDataBytes, 0);
  flow_.picked = RepData_PickSlot(flow_.store.data());
}

bool ReplayStoreFlow::WriteStore() {
  if (flow_.saving && flow_.picked >= 0) {
    std::copy(flow_.prepared.begin(), flow_.prepared.end(),
              flow_.store.begin() + static_cast<std::ptrdiff_t>(flow_.picked) * static_cast<std::ptrdiff_t>(kRepDataSlotBytes));
  }
  std::string why;
  if (!RepData_WriteStore(flow_.store, &why)) {
    Say(why);
    return false;
  }
  standing_ = StoreStanding::kPresent;
  return true;
}

bool ReplayStoreFlow::SaveLoadReplayText_Load() {
  rows_.clear();
  std::string text;
  if (!core::ReadGameFileText(kTextPath, &text)) {
    std::fprintf(stderr, "%s: cannot be read; the replay store's messages show no text\n", kTextPath);
    return false;
  }
  core::CCsvTable table(text.data(), static_cast<uint32_t>(text.size()));
  for (uint32_t row = 0; row < table.GetRowCount(); ++row) {
    const char* cell = table.GetCell(0, row);
    if (cell == nullptr || cell[0] == 0) break;
    rows_.emplace_back(cell);
  }
  if (rows_.empty()) std::fprintf(stderr, "%s: holds no message; the replay store's messages show no text\n", kTextPath);
  return !rows_.empty();
}

const char* ReplayStoreFlow::SaveLoadReplayText_Line(int32_t line) const {
  return line >= 0 && line < SaveLoadReplayText_Rows() ? rows_[static_cast<size_t>(line)].c_str() : "";
}
void ReplayStoreFlow::SaveLoadReplayText_Free() {
  rows_.clear();
  rows_.shrink_to_fit();
}

bool ReplayStoreFlow::RepData_BeginReplaySlotSave(int32_t input_kind, int32_t input_mask, bool auto_mode,
                                                  const RepDataTime& stamp, const std::vector<uint8_t>& header,
                                                  const std::vector<uint8_t>& replay, bool recording_stopped) {
  if (flow_.state == kRepFlowRunning) return false;
  flow_ = Run{};
  flow_.input_kind = input_kind;
  flow_.input_mask = input_mask;
  flow_.auto_mode = auto_mode;
  flow_.state = kRepFlowRunning;
  saved_slot_ = -1;
  message_.clear();
  flow_.prepared.assign(kRepDataSlotBytes, 0);
  if (recording_stopped) {
    Refuse(kRepLineTooLong, "the match was too long to keep as a replay");
    return false;
  }
  if (!RepData_BuildSlot(header, replay, stamp, flow_.prepared.data())) {
    Refuse(kRepLineTooLong, "the replay takes " + std::to_string(replay.size()) + " bytes, more than a stored replay may (" +
                                std::to_string(kRepDataMaxReplayBytes) + ")");
    return false;
  }
  // The slot says how many of its bytes are the replay's, whatever the
  // caller's header claimed.
  core::PutLe32(flow_.prepared.data() + kRepDataLengthAt, static_cast<uint32_t>(replay.size()));
  flow_.saving = true;
  RepData_RunDialogStep(kRepStepSaveCheck);
  return true;
}

bool ReplayStoreFlow::RepData_BeginStartupLoad(int32_t input_mask) {
  if (flow_.state == kRepFlowRunning) return false;
  flow_ = Run{};
  flow_.input_mask = input_mask;
  flow_.state = kRepFlowRunning;
  message_.clear();
  RepData_RunDialogStep(kRepStepStartCheck);
  return true;
}

void ReplayStoreFlow::RepData_RunDialogStep(int32_t step) {
  flow_.step = step;
  flow_.next = kRepStepFinish;
  flow_.closing = false;
  flow_.step_frames = 0;
  switch (step) {
    case kRepStepSaveCheck:
      ShowMessage(Kind::kProgress, {kRepLineChecking});
      flow_.exists = StoreIsThere();
      break;
    case kRepStepSaveRead:
      // The store's bytes are read in full here; the pick follows at once.
      if (ReadAndPick()) flow_.next = kRepStepSaveWrite;
      break;
    case kRepStepSaveMissing: ShowMessage(Kind::kQuestion, {kRepLineCreate}); break;
    case kRepStepSaveGiveUp:
      if (flow_.auto_mode) ShowMessage(Kind::kProgress, {kRepLineAutoGiveUp});
      else if (flow_.write_failed) ShowMessage(Kind::kQuestion, {kRepLineNotWritten, kRepLineGiveUp}, message_);
      else ShowMessage(Kind::kQuestion, {kRepLineGiveUp});
      break;
    case kRepStepSaveWrite:
      ShowMessage(Kind::kProgress, {kRepLineSaving});
      flow_.written = WriteStore();
      flow_.write_failed = !flow_.written;
      if (flow_.written) {
        saved_slot_ = flow_.picked;
        message_.clear();
        std::fprintf(stderr, "replay store: the replay is saved in slot %d of %s\n", static_cast<int>(flow_.picked),
                     RepData_FileName().c_str());
      }
      break;
    case kRepStepRefused:
    {
      // A store refused is named; the other refusals' rows say it all.
      const bool name_store = flow_.refusal_line == kRepLineUnusable || flow_.refusal_line == kRepLineNewer;
      const std::string extra = name_store ? message_ : std::string();
      if (flow_.auto_mode) ShowMessage(Kind::kProgress, {flow_.refusal_line}, extra);
      else ShowMessage(Kind::kNotice, {flow_.refusal_line}, extra);
      break;
    }
    case kRepStepStartCheck: {
      // No message while the store is as it should be: the check is done
      // before the first frame shows it.
      flow_.read = RepData_ReadStore(&flow_.store, &message_);
      flow_.newer = flow_.read == RepDataRead::kLoaded && RepData_HasNewerFormat(flow_.store.data());
      flow_.store.clear();
      flow_.store.shrink_to_fit();
      if (flow_.read == RepDataRead::kDamaged) std::fprintf(stderr, "%s\n", message_.c_str());
      break;
    }
    case kRepStepStartUnusable: ShowMessage(Kind::kQuestion, {kRepLineUnusable}, message_); break;
    case kRepStepStartGoOn: ShowMessage(Kind::kQuestion, {kRepLineGoOnWithout}); break;
    case kRepStepStartNewer: ShowMessage(Kind::kNotice, {kRepLineNewer}, RepData_FileName()); break;
    case kRepStepStartCreate: {
      ShowMessage(Kind::kProgress, {kRepLineCreating});
      // The old bytes stay beside the new store: the player may have them
      // looked at, and nothing stored is gone for good.
      std::string kept;
      flow_.created = false;
      if (!StoreIsThere() || RepData_KeepDamagedCopy(&kept)) {
        if (!kept.empty()) std::fprintf(stderr, "replay store: the file that could not be read is kept as %s\n", kept.c_str());
        flow_.store.assign(kRepDataBytes, 0);
        flow_.created = WriteStore();
        flow_.store.clear();
        flow_.store.shrink_to_fit();
      } else {
        Say("replay store " + RepData_FileName() + ": its old bytes could not be kept aside, so it is not replaced");
      }
      break;
    }
    case kRepStepSaveDone:
    case kRepStepStartDone: break;
    case kRepStepFinish:
    default:
      flow_.step = kRepStepFinish;
      if (flow_.state != kRepFlowRefused) flow_.state = flow_.saving && !flow_.written ? kRepFlowRefused : kRepFlowIdle;
      flow_.store.clear();
      flow_.store.shrink_to_fit();
      flow_.prepared.clear();
      flow_.prepared.shrink_to_fit();
      break;
  }
}

int32_t ReplayStoreFlow::UpdateReplayDataDialog() {
  if (flow_.state != kRepFlowRunning) return flow_.state;
  if (dialog_ && !dialog_->IsIdle()) dialog_->Update();
  ++flow_.step_frames;
  const int32_t step = flow_.step;
  switch (step) {
    case kRepStepSaveCheck:
      if (flow_.exists) {
        RepData_RunDialogStep(kRepStepSaveRead);
        break;
      }
      // A store that was there in this run and has gone is asked about; one
      // never seen is made with this save.
      if (flow_.next == kRepStepFinish) {
        if (standing_ == StoreStanding::kPresent) {
          flow_.next = kRepStepSaveMissing;
        } else {
          PickInEmptyStore();
          flow_.next = kRepStepSaveWrite;
        }
      }
      if (CloseMessage()) RepData_RunDialogStep(flow_.next);
      break;
    case kRepStepSaveRead:
      if (CloseMessage()) RepData_RunDialogStep(flow_.next);
      break;
    case kRepStepSaveMissing:
      if (flow_.auto_mode) {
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
      if (flow_.auto_mode) {
        if (flow_.step_frames >= kRepAutoCloseFrames && CloseMessage()) RepData_RunDialogStep(kRepStepFinish);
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
      flow_.next = flow_.written ? kRepStepSaveDone : kRepStepSaveGiveUp;
      if (CloseMessage()) RepData_RunDialogStep(flow_.next);
      break;
    case kRepStepSaveDone:
    case kRepStepStartDone: RepData_RunDialogStep(kRepStepFinish); break;
    case kRepStepRefused: {
      const bool shut = flow_.auto_mode ? flow_.step_frames >= kRepAutoCloseFrames && CloseMessage() : Answer() != 0;
      if (shut) {
        flow_.state = kRepFlowRefused;
        RepData_RunDialogStep(kRepStepFinish);
      }
      break;
    }
    case kRepStepStartCheck:
      switch (flow_.read) {
        // Nothing to tell: the flow ends on this frame, so a start with a
        // sound store (or none) takes no longer than one without the check.
        case RepDataRead::kLoaded:
          standing_ = flow_.newer ? StoreStanding::kRefused : StoreStanding::kPresent;
          RepData_RunDialogStep(flow_.newer ? kRepStepStartNewer : kRepStepFinish);
          break;
        case RepDataRead::kMissing:
          // A new player has no replays to lose: the first save makes it.
          standing_ = StoreStanding::kNotSeen;
          RepData_RunDialogStep(kRepStepFinish);
          break;
        case RepDataRead::kDamaged:
          standing_ = StoreStanding::kNotSeen;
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
          standing_ = StoreStanding::kRefused;
          RepData_RunDialogStep(kRepStepFinish);
          break;
        case kChoiceNo: RepData_RunDialogStep(kRepStepStartCheck); break;
        default: break;
      }
      break;
    case kRepStepStartCreate:
      if (CloseMessage()) {
        if (flow_.created) {
          message_.clear();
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
  return flow_.state;
}

void ReplayStoreFlow::Draw() const {
  if (!dialog_ || dialog_->IsIdle()) return;
  dialog_->SetPriority(999);
  dialog_->Draw();
}

void ReplayStoreFlow::Reset() {
  flow_ = Run{};
  standing_ = StoreStanding::kNotSeen;
  saved_slot_ = -1;
  message_.clear();
  dialog_.reset();
}

}  // namespace save
