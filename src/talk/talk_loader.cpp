// The talk's loads: the script with its includes and tables on the loader
// thread, then the companion script and the hand-over on the game thread.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/csv_table.h"
#include "core/game_file.h"
#include "core/script_host.h"
#include "scene/now_loading.h"
#include "scene/part_anime.h"
#include "talk/message_config.h"
#include "talk/talk_controller.h"

namespace talk {

namespace {

// The script's path without its extension: the companion script and the
// text table sit beside it under the same name.
std::string ScriptStem(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// Companion scripts name the files they use through this call; it reads
// what it is given and keeps nothing, so a script written for it runs.
squirrel::SQInteger UseFileInSquirrel(squirrel::HSQUIRRELVM v) {
  using namespace squirrel;
  SQInteger type = 0;
  const SQChar* file_name = "";
  sq_pushstring(v, "type", -1);
  if (SQ_SUCCEEDED(sq_get(v, 2))) {
    if (sq_gettype(v, -1) == OT_INTEGER) sq_getinteger(v, -1, &type);
    sq_pop(v, 1);
  }
  sq_pushstring(v, "file_name", -1);
  if (SQ_SUCCEEDED(sq_get(v, 2))) {
    if (sq_gettype(v, -1) == OT_STRING) sq_getstring(v, -1, &file_name);
    sq_pop(v, 1);
  }
  (void)type;
  (void)file_name;
  return 0;
}

bool ReadTable(const std::string& path, core::CCsvTable* table) {
  std::vector<uint8_t> bytes;
  if (!core::ReadGameFileWhole(path.c_str(), &bytes)) return false;
  table->Parse(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
  return true;
}

}  // namespace

int32_t CTalkStartResourceThread::Run() {
  const int32_t r = owner != nullptr ? owner->LoadByKind() : kLoadFailed;
  result_.store(r, std::memory_order_release);
  SetDone();
  return r;
}

bool CTalkController::LoadScriptFile() {
  scriptFile.Free();
  includedFiles.clear();
  if (!scriptFile.LoadFile(scriptPath.c_str())) return false;
  // Every script may call into the shared sub-script, so it must be there.
  return IncludeScriptFile(kTalkSubScriptPath);
}

const TalkIncludedFile* CTalkController::FindIncludedFile(const std::string& path) const {
  auto it = std::lower_bound(includedFiles.begin(), includedFiles.end(), path,
                             [](const TalkIncludedFile& e, const std::string& p) { return e.name < p; });
  for (; it != includedFiles.end(); ++it)
    if (it->name == path) return &*it;
  return nullptr;
}

bool CTalkController::IncludeScriptFile(const std::string& path) {
  if (FindIncludedFile(path) != nullptr) return true;
  if (scriptFile.Empty()) return false;
  std::vector<uint8_t> bytes;
  if (!core::ReadGameFileWhole(path.c_str(), &bytes) || bytes.empty()) return false;
  if (static_cast<uint64_t>(scriptFile.Size()) + bytes.size() >= 0x7FFFFFFFu) return false;
  const int32_t offset = static_cast<int32_t>(scriptFile.Size());
  scriptFile.Append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  includedFiles.push_back({path, offset});
  std::sort(includedFiles.begin(), includedFiles.end(),
            [](const TalkIncludedFile& a, const TalkIncludedFile& b) { return a.name < b.name; });
  return true;
}

int32_t CTalkController::LoadAll() {
  if (loadAbort != 0) return kLoadStopped;
  auto tables = std::make_unique<LoadedTables>();
  auto fail = [&](const std::string& path) {
    tables->failed_path = path;
    loaded_ = std::move(tables);
    return kLoadFailed;
  };
  // The selected message configuration, read again when it was let go (a
  // language reload unloads every slot but keeps the selection).
  CTalkMessageConfig& config = TalkMessageConfig();
  std::string config_name;
  if (config.GetCurrentFileName(&config_name) && !config.Used(config.Current()) && !config.Load(config_name))
    return fail(config_name);
  if (!LoadScriptFile()) return fail(scriptFile.Empty() ? scriptPath : std::string(kTalkSubScriptPath));

  // The character name table: a header row, then up to 128 names.
  core::CCsvTable names;
  if (!ReadTable(kTalkNameTablePath, &names)) return fail(kTalkNameTablePath);
  for (uint32_t row = 1; row < names.GetRowCount() && tables->names.size() < kTalkTableRows; ++row) {
    const char* key = names.GetCell(0, row);
    const char* name = names.GetCell(1, row);
    // The table ends at the first row without a key.
    if (key == nullptr) break;
    tables->names.push_back({key, name != nullptr ? name : ""});
  }

  // The notice banner's texts; a missing file leaves them empty.
  core::CCsvTable notices;
  if (ReadTable(kTalkNoticeTextPath, &notices)) {
    for (uint32_t row = 0; row < 3; ++row)
      if (const char* cell = notices.GetCell(0, row)) tables->notices[row] = cell;
  }

  // The script's own text table, up to the first row with a field missing
  // or empty (the table reader gives no cell for an empty one).
  core::CCsvTable texts;
  if (ReadTable(ScriptStem(scriptPath) + ".csv", &texts)) {
    for (uint32_t row = 0; row < static_cast<uint32_t>(kTalkTableRows); ++row) {
      const char* id = texts.GetCell(0, row);
      const char* first = texts.GetCell(1, row);
      const char* second = texts.GetCell(2, row);
      if (id == nullptr || first == nullptr || second == nullptr) break;
      tables->text_ids[row] = static_cast<int32_t>(std::atoi(id));
      tables->text_lines[row][0] = first;
      tables->text_lines[row][1] = second;
      tables->text_count = static_cast<int32_t>(row) + 1;
    }
  }
  ReadTalkTextTable(&tables->interface_texts);
  ReadTalkPauseHelpTexts(&tables->help_texts);

  if (loadAbort != 0) {
    loaded_ = std::move(tables);
    return kLoadStopped;
  }
  // The part-animation data is read here and made into pictures by the game
  // thread, which alone makes textures.
  std::vector<uint8_t> pani;
  if (!core::ReadGameFileWhole(kTalkPaniDataPath, &pani)) return fail(kTalkPaniDataPath);
  loaded_ = std::move(tables);
  return loadAbort != 0 ? kLoadStopped : kLoadDone;
}

int32_t CTalkController::LoadByKind() {
  switch (loadKind) {
    case 1: return LoadAll();
    // The ending's pictures are textures, which the game thread makes
    // when the thread's turn is over.
    case 2: return loadAbort != 0 ? kLoadStopped : kLoadDone;
    // A fighter for the stage: a load that fails is told after the join
    // and the talk goes on without it.
    case 4: {
      CharaLoadRequest& r = charaLoadRequest;
      TalkStageFighterProvider* provider = stage_fighters_;
      r.loaded = provider != nullptr && provider->Load(r.slot, r.chara, talkColours[r.slot], &r.why);
      return loadAbort != 0 ? kLoadStopped : kLoadDone;
    }
    // A battle stage as the talk's background: its model makes buffers,
    // which only the game thread may, so the thread's turn is empty and
    // the stage loads when the load finishes.
    case 5: return loadAbort != 0 ? kLoadStopped : kLoadDone;
    default: return kLoadFailed;
  }
}

int32_t CTalkController::RunLoadStep() {
  if (loadThreadPending != 0) {
    loadThreadPending = 0;
    loaderThread.owner = this;
    loaderThread.ClearResult();
    if (!loaderThread.Start()) {
      // No thread: a failed load rather than a wait for ever.
      loadError = "the loader thread could not start";
      state = kStateLoadFailed;
      loadBusy = 0;
      return 0;
    }
  }
  scene::GetNowLoading().Update();
  const int32_t r = loaderThread.Result();
  if (r == kLoadRunning || loadAbort != 0) return 0;
  loaderThread.Join();
  if (r == kLoadFailed) {
    loadError = loaded_ != nullptr ? loaded_->failed_path : std::string();
    if (loadError.empty()) loadError = scriptPath;
    std::fprintf(stderr, "talk: cannot load %s for the talk %s\n", loadError.c_str(), scriptPath.c_str());
    loaded_.reset();
    state = kStateLoadFailed;
    loadBusy = 0;
    return 0;
  }
  if (r == kLoadStopped) return 0;
  const int32_t kind = loadKind;
  if (kind == 1) LoadCompanion();
  FinishLoad();
  return kind == 4 || kind == 5 ? 1 : 0;
}

void CTalkController::SetScriptText(uint32_t start) {
  ApplyMessageFonts();
  messageDraw.SetText(scriptFile.Buffer(), scriptFile.Size(), start);
}

void CTalkController::FinishLoad() {
  const int32_t kind = loadKind;
  loadKind = 0;
  loadBusy = 0;
  switch (kind) {
    case 1: {
      if (loaded_ != nullptr) {
        nameTable = std::move(loaded_->names);
        for (int32_t i = 0; i < 3; ++i) noticeTexts[i] = std::move(loaded_->notices[i]);
        textCount = loaded_->text_count;
        for (int32_t i = 0; i < kTalkTableRows; ++i) {
          textIds[i] = loaded_->text_ids[i];
          textLines[i][0] = std::move(loaded_->text_lines[i][0]);
          textLines[i][1] = std::move(loaded_->text_lines[i][1]);
        }
        InstallTalkTextTable(std::move(loaded_->interface_texts));
        pauseMenu.SetHelpTexts(std::move(loaded_->help_texts));
        loaded_.reset();
      }
      ResetPauseMenu();
      BuildPauseMenuItems();
      LoadInterfacePicture();
      if (paniData == nullptr) paniData = new scene::CPaniData();
      if (!paniData->Load(kTalkPaniDataPath)) {
        loadError = kTalkPaniDataPath;
        std::fprintf(stderr, "talk: cannot load %s for the talk %s\n", kTalkPaniDataPath, scriptPath.c_str());
        state = kStateLoadFailed;
        return;
      }
      paniData->SetPosition(640, 360);
      CreateWindowAnimations();
      SetScriptText(0);
      std::vector<std::pair<std::string, std::string>> names;
      for (const NameEntry& e : nameTable) names.emplace_back(e.key, e.name);
      messageDraw.SetNameTable(std::move(names));
      ClearMessage();
      voicedMessage = 0;
      state = kStateReadOn;
      StepReadOn();
      break;
    }
    case 2: {
      const int32_t r = LoadEndingPictures();
      if (r == kLoadFailed) {
        loadError = "the ending's pictures";
        std::fprintf(stderr, "talk: cannot load the ending's pictures for the talk %s\n", scriptPath.c_str());
        state = kStateLoadFailed;
      } else if (r == kLoadDone) {
        RunStaffRoll();
      }
      break;
    }
    case 4: {
      const CharaLoadRequest& r = charaLoadRequest;
      if (r.loaded) {
        fighters[r.slot - kTalkFighterFirstSlot].Show(r.chara, r.x, r.y, r.facing, r.frames);
        // A fighter on the talk's stage stands in its talk move; one that
        // has none stands in its first pattern.
        std::string why;
        if (TalkStageFighterProvider* provider = stage_fighters_) provider->StartMove(r.slot, kTalkStandMove, &why);
      } else {
        std::fprintf(stderr, "talk: battle character %d for slot %d does not load (%s); the talk goes on without it\n",
                     r.chara, r.slot, r.why.c_str());
      }
      charaLoadPending = 0;
      state = kStateReadOn;
      break;
    }
    case 5: {
      TalkStageFighterProvider* provider = stage_fighters_;
      std::string why = "no stage can be shown here";
      if (provider != nullptr && provider->LoadStage(battleBgIndex, &why)) {
        stageShown = 1;
      } else {
        stageShown = 0;
        std::fprintf(stderr, "talk: stage %d does not load (%s); the talk goes on without it\n", battleBgIndex,
                     why.c_str());
      }
      battleBgLoadPending = 0;
      state = kStateReadOn;
      break;
    }
    default:
      break;
  }
}

void RegisterTalkSqCallback(core::CSquirrel* vm) {
  using namespace squirrel;
  if (vm == nullptr || vm->GetVM() == nullptr) return;
  HSQUIRRELVM v = vm->GetVM();
  const SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, "TalkSqCallback", -1);
  sq_newtable(v);
  sq_pushstring(v, "UseFileInSquirrel", -1);
  sq_newclosure(v, &UseFileInSquirrel, 0);
  sq_setparamscheck(v, 2, ".t");
  sq_setnativeclosurename(v, -1, "UseFileInSquirrel");
  sq_newslot(v, -3, SQFalse);
  sq_newslot(v, -3, SQFalse);
  sq_settop(v, top);
}

}  // namespace talk
