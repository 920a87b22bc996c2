/*
 * Loads and frees the network menu's pictures, pattern sets, sounds and tables by numbered step
 * codes. The codes in steps_ go through RunStep, either on the loading thread (StartLoad) or in
 * the caller (LoadInCaller), and ReleaseCode is the counterpart that Unload calls for the codes
 * its mode selects. After StartLoad the owner calls PollLoadFinished until it returns true; that
 * call joins the thread and does the one-time work after a load. A picture or pattern file that
 * cannot be read is logged and left out, and the remaining steps still run.
 */
#include "netwidgets/net_resources.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "scene/not_built.h"

namespace netwidgets {

namespace {

// Indexed by step code minus one: code 1 loads entry 0 into icon sheet 0, code 5 loads entry 4
// into sheet 4. A list shorter than the count would still compile and leave null paths at its end.
constexpr const char* kIconSheetPaths[kNetIconSheetCount] = {
    "grpdat/Network/network_icon00",     "grpdat/Network/new/network_icon00", "grpdat/Network/new/network_icon01",
    "grpdat/Network/new/network_icon02", "grpdat/Network/new/network_icon03",
};
constexpr const char* kListSheetPath = "grpdat/Network/new/network_list00";
constexpr const char* kFrameRateIconsPath = "grpdat/Network/new/network_icon_fpslevel_steam";
constexpr const char* kIllustrationPattern = "grpdat/Network/chr_illust/network_chr%03d";
constexpr const char* kStageSamplePath = "grpdat/Network/network_stage_sam00";
constexpr const char* kRoomChipPattern = "grpdat/Network/room_chip/room%02d";
constexpr const char* kTableSheetPath = "grpdat/Network/network_table00";
constexpr const char* kRoomIconSheetPath = "grpdat/Network/new/room_icon00";
constexpr const char* kSystemFontSheetPath = "grpdat/System/sys_font02";
constexpr const char* kMenuPartsPath = "grpdat/Network/new/network00.pat";
constexpr const char* kReplayPartsPath = "grpdat/Network/new/replay00.pat";
// The pattern loader adds ".pat" to a name without one: code 17's
// "cursor_ef00" is code 16's file again.
constexpr const char* kCursorEffectsPath = "grpdat/System/cursor_ef00.pat";
constexpr const char* kWindowPartsPath = "grpdat/Network/new/network_win00.pat";

// The value texts' labels: rank_match.csv rows 15, 16, 17, ranking.csv rows
// 48, 49, rank_match.csv rows 18, 19, ranking.csv row 50, rank_match.csv
// rows 20, 21, 22; the extra label rank_match.csv row 23.
struct LabelCell {
  int32_t table, row;
};
constexpr int32_t kRankingTable = 9;
// Entry i fills labels_[i], so the order here is the order of the labels: entry 3 is row 48 of
// table 9. An entry missing at the end would read as table 0, row 0.
constexpr LabelCell kLabelCells[kNetValueLabelCount] = {
    {kRankMatchTable, 15}, {kRankMatchTable, 16}, {kRankMatchTable, 17}, {kRankingTable, 48},
    {kRankingTable, 49},   {kRankMatchTable, 18}, {kRankMatchTable, 19}, {kRankingTable, 50},
    {kRankMatchTable, 20}, {kRankMatchTable, 21}, {kRankMatchTable, 22},
};
constexpr int32_t kExtraLabelRow = 23;
constexpr int32_t kNumberLabelGap = 8;

}  // namespace

void PlainNetMenuResourceHost::LoadMenuMusic(uint8_t, int32_t) {
  scene::ReportNotBuiltOnce("The network menu's music load step");
}

void PlainNetMenuResourceHost::RunScreenStep(int32_t, scene::CPaniData*) {
  scene::ReportNotBuiltOnce("The network menu screens' parts, cards and backgrounds");
}

// The clock in whole seconds, so two loads within the same second get the same seed.
int32_t MenuBgmListSeed() { return static_cast<int32_t>(std::time(nullptr)); }

CNetworkMenuResourceData::CNetworkMenuResourceData(NetMenuResourceHost& host, NetPictureSource& pictures,
                                                   NetworkMenuTextCells& cells, NetworkCsvTables& tables,
                                                   NetworkText& text, MenuBgmList& bgm_list, MenuMusic& music,
                                                   MenuBgmSelection& bgm_selection)
    : host_(host),
      pictures_(pictures),
      cells_(cells),
      tables_(tables),
      text_(text),
      bgmList_(bgm_list),
      music_(music),
      bgmSelection_(bgm_selection),
      profiles_(pictures),
      thread_(*this) {
  ResetAll();
}

CNetworkMenuResourceData::~CNetworkMenuResourceData() {
  // The thread first: releasing under a running load would free what it
  // is writing. The host and the music may be gone already at exit: only
  // the set's own slots are released here.
  thread_.Join();
  ResetAll();
}

// The steps, and the host calls inside them, run here on the loading thread and not on the one
// that polls. Done is set after the last step, when the slots have their final values.
int32_t CNetworkMenuResourceData::CLoadThread::Run() {
  owner_.RunLoadSteps();
  SetDone();
  return 1;
}

// Puts the set back to its empty state without touching the host, the music, the music list or the
// text tables, which belong to others. That is why it does its own releases and does not go
// through Unload or ReleaseCode, which reach those objects.
void CNetworkMenuResourceData::ResetAll() {
  displayReset_ = false;
  finishHandled_ = false;
  Release(slots_.listSheet);
  Release(slots_.frameRateIcons);
  Release(slots_.stageSample);
  Release(slots_.tableSheet);
  Release(slots_.roomIconSheet);
  Release(slots_.systemFontSheet);
  for (gfx::DxTexHandle& h : slots_.iconSheets) Release(h);
  for (gfx::DxTexHandle& h : slots_.illustrations) Release(h);
  for (gfx::DxTexHandle& h : slots_.roomChips) Release(h);
  // The marks' animations point into pattern set 1: they go first.
  memberMarks_.Release();
  for (int32_t i = 0; i < kNetPatternSetCount; ++i) patterns_[static_cast<size_t>(i)].Release();
  chatSounds_.ReleaseAll();
  avatars_.Release();
  dotFaces_.ClearAll();
  avatarOffsets_.Free();
  activityTable_.Clear();
  profiles_.ReleaseAll();
}

// Returns 0 both when a load is already running and when the thread does not start. The full
// unload happens here, before the thread exists, so the two never work on the slots at once; it
// also clears finishHandled_, so the next poll handles this load as a new one.
int32_t CNetworkMenuResourceData::StartLoad(bool display_reset) {
  if (thread_.IsRunning()) {
    std::fprintf(stderr, "network menu: a resource load was asked for while one runs; it waits for that one\n");
    return 0;
  }
  Unload(0, false);
  displayReset_ = display_reset;
  return thread_.Start() ? 1 : 0;
}

// Runs the same steps without the thread and returns when they are done. The caller must make sure
// no threaded load is running, as both would write the same slots. Without unload_first, what the
// steps do not reload stays as it was.
void CNetworkMenuResourceData::LoadInCaller(bool display_reset, bool unload_first) {
  if (unload_first) Unload(0, false);
  displayReset_ = display_reset;
  RunLoadSteps();
}

// Can be called every frame: false while the thread runs, then true. The display states are reset
// on the calling thread, once per load, because finishHandled_ short-cuts later calls until an
// Unload clears it.
bool CNetworkMenuResourceData::PollLoadFinished() {
  if (finishHandled_) return true;
  if (thread_.IsRunning()) return false;
  // Ended, or never started: the join publishes what the thread wrote.
  thread_.Join();
  finishHandled_ = true;
  if (displayReset_) host_.ResetDisplayStates();
  return true;
}

// Steps run in the order of the list, and a code outside 0 to kNetLastStepCode is skipped.
void CNetworkMenuResourceData::RunLoadSteps() {
  for (int32_t code : steps_) {
    if (code >= 0 && code <= kNetLastStepCode) RunStep(code);
  }
}

gfx::DxTexHandle CNetworkMenuResourceData::Picture(const char* path) {
  gfx::DxTexHandle h = pictures_.LoadPicture(path);
  if (h == nullptr) std::fprintf(stderr, "network menu: the picture %s cannot be read; it is left out\n", path);
  return h;
}

void CNetworkMenuResourceData::LoadPattern(int32_t set, const char* path) {
  if (!patterns_[static_cast<size_t>(set)].Load(path))
    std::fprintf(stderr, "network menu: the pattern file %s cannot be read; its parts are left out\n", path);
}

// Takes the handle by reference and nulls it, so releasing the same slot again does nothing.
// ReleaseCode relies on this when it is called for a code that was never loaded.
void CNetworkMenuResourceData::Release(gfx::DxTexHandle& handle) {
  if (handle != nullptr) pictures_.ReleasePicture(handle);
  handle = nullptr;
}

// The old picture goes first, so a repeated step does not leak it; if the new one cannot be read
// the slot ends up null, not holding the old picture.
void CNetworkMenuResourceData::Reload(gfx::DxTexHandle& handle, const char* path) {
  Release(handle);
  handle = Picture(path);
}

// Loads what one code stands for. Steps that only the screens can do are passed to the host, with
// the pattern set they build from or null when there is none.
void CNetworkMenuResourceData::RunStep(int32_t code) {
  char path[96];
  switch (code) {
    case 0:
      bgmList_.Load(MenuBgmListSeed());
      host_.LoadMenuMusic(bgmSelectionByte_, bgmSelection_.GetMenuBgmContext());
      break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
      Reload(slots_.iconSheets[static_cast<size_t>(code - 1)], kIconSheetPaths[code - 1]);
      break;
    case 6:
      Reload(slots_.listSheet, kListSheetPath);
      break;
    case 7:
      Reload(slots_.frameRateIcons, kFrameRateIconsPath);
      break;
    case 8:
      for (int32_t n : host_.DisplayOrderCharacters()) {
        // The table lists more characters than the menu has slots for:
        // the extra ones have no illustration.
        if (n < 0 || n >= kNetIllustrationCount) continue;
        // The number is padded to three digits: character 7 reads network_chr007.
        std::snprintf(path, sizeof path, kIllustrationPattern, static_cast<int>(n));
        Reload(slots_.illustrations[static_cast<size_t>(n)], path);
      }
      break;
    case 9:
      Reload(slots_.stageSample, kStageSamplePath);
      break;
    case 10:
      for (int32_t i = 0; i < kNetRoomChipCount; ++i) {
        std::snprintf(path, sizeof path, kRoomChipPattern, static_cast<int>(i));
        Reload(slots_.roomChips[static_cast<size_t>(i)], path);
      }
      break;
    case 11:
      Reload(slots_.tableSheet, kTableSheetPath);
      break;
    case 12:
      Reload(slots_.roomIconSheet, kRoomIconSheetPath);
      break;
    case 13:
      Reload(slots_.systemFontSheet, kSystemFontSheetPath);
      break;
    case 14:
      host_.RunScreenStep(code, nullptr);
      break;
    case 15:
      // The marks point into set 1, so they must be gone before the set is loaded again, and they
      // are built anew only if that load succeeded. The host step runs either way.
      memberMarks_.Release();
      LoadPattern(1, kMenuPartsPath);
      if (patterns_[1].IsLoaded()) memberMarks_.Build(&patterns_[1].Data());
      host_.RunScreenStep(code, &patterns_[1].Data());
      break;
    case 16:
      LoadPattern(2, kReplayPartsPath);
      // Code 16 fills two sets, 2 and 3, but hands the host only set 2. Code 17 loads the same
      // file into set 3 and hands that one over.
      LoadPattern(3, kCursorEffectsPath);
      host_.RunScreenStep(code, &patterns_[2].Data());
      break;
    case 17:
      LoadPattern(3, kCursorEffectsPath);
      host_.RunScreenStep(code, &patterns_[3].Data());
      break;
    case 18:
      LoadPattern(4, kWindowPartsPath);
      host_.RunScreenStep(code, &patterns_[4].Data());
      break;
    case 19:
    case 22:
    case 23:
    case 24:
      host_.RunScreenStep(code, nullptr);
      break;
    case 20:
      LoadCsvStep();
      break;
    case 21:
      break;
    case 25:
    case 26:
      // Without character files the step is reported and skipped; the load goes on without avatars
      // or dot faces.
      if (NetCharaFiles* files = host_.CharaFiles()) {
        if (code == 25)
          avatars_.LoadAll(host_.DisplayOrderCharacters(), *files);
        else
          dotFaces_.LoadAll(*files, host_.DisplayOrderCharacters());
      } else {
        scene::ReportNotBuiltOnce(code == 25 ? "The network menu's avatars (no character files)"
                                             : "The network menu's dot faces (no character files)");
      }
      break;
    case 27:
      if (!activityTable_.Load())
        std::fprintf(stderr, "network menu: %s cannot be read: the information page lists nothing\n",
                     BattleActivityTable::kPath);
      break;
    case 28:
      chatSounds_.LoadAll();
      break;
    case 29:
      avatarOffsets_.Load();
      break;
    case 30:
      profiles_.LoadAll();
      break;
    case 31:
      host_.RunScreenStep(code, nullptr);
      break;
    default:
      break;
  }
}

// The cells have to be read before the labels are taken from them below. Each label goes into
// labels_ at the index of its kLabelCells entry.
void CNetworkMenuResourceData::LoadCsvStep() {
  cells_.LoadAll();
  tables_.LoadAll();
  host_.RunScreenStep(kNetCsvStepCode, nullptr);
  for (int32_t i = 0; i < kNetValueLabelCount; ++i) {
    // A missing cell keeps the label it had.
    const char* cell = cells_.TableCell(kLabelCells[i].table, kLabelCells[i].row);
    if (cell != nullptr) labels_[static_cast<size_t>(i)] = cell;
  }
  if (const char* extra = cells_.TableCell(kRankMatchTable, kExtraLabelRow)) extraLabel_ = extra;
  text_.State().labelGap = kNumberLabelGap;
}

// Frees what RunStep loaded for the same code. Codes without a case, such as 19 or 22 to 24, hold
// nothing in this set: their work went to the host, and Unload has the host undo it through
// UnloadScreenSteps.
void CNetworkMenuResourceData::ReleaseCode(int32_t code) {
  switch (code) {
    case 0:
      music_.StopAndFree();
      bgmList_.ClearLoaded();
      break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
      Release(slots_.iconSheets[static_cast<size_t>(code - 1)]);
      break;
    case 6: Release(slots_.listSheet); break;
    case 7: Release(slots_.frameRateIcons); break;
    case 8:
      for (gfx::DxTexHandle& h : slots_.illustrations) Release(h);
      break;
    case 9: Release(slots_.stageSample); break;
    case 10:
      for (gfx::DxTexHandle& h : slots_.roomChips) Release(h);
      break;
    case 11: Release(slots_.tableSheet); break;
    case 12: Release(slots_.roomIconSheet); break;
    case 13: Release(slots_.systemFontSheet); break;
    case 14: patterns_[0].Release(); break;
    case 15:
      memberMarks_.Release();
      patterns_[1].Release();
      break;
    case 16: patterns_[2].Release(); break;
    case 17: patterns_[3].Release(); break;
    case 18: patterns_[4].Release(); break;
    case 20:
      // Mode 3 with a list of just the csv code, not steps_, so the request covers this one step
      // whatever else the menu loaded.
      cells_.Unload(3, false, {kNetCsvStepCode});
      tables_.ReleaseAll();
      break;
    case 25: avatars_.Release(); break;
    case 26: dotFaces_.ClearAll(); break;
    case 27: activityTable_.Clear(); break;
    case 28:
      chatSounds_.ReleaseAll();
      break;
    case 29: avatarOffsets_.Free(); break;
    case 30: profiles_.ReleaseAll(); break;
    default:
      break;
  }
}

// Mode 0 frees the whole set, modes 1 and 2 a part of it, and mode 3 just the codes in steps_. A
// higher mode frees nothing and only makes the next poll handle a finish again. No load may be
// running, since the thread writes the slots freed here.
void CNetworkMenuResourceData::Unload(uint32_t mode, bool keep) {
  if (mode > 3) {
    finishHandled_ = false;
    return;
  }
  // The screens first: their parts point into the pattern sets below.
  host_.UnloadScreenSteps(mode, keep, steps_);
  // Every unload ends the rooms' win and lose marks.
  memberMarks_.Release();
  if (mode == 3) {
    for (int32_t code : steps_) ReleaseCode(code);
    finishHandled_ = false;
    return;
  }
  // From here on the mode is 0, 1 or 2: the music, dot faces, activity table, chat sounds, avatar
  // offsets and profiles go in each of them.
  ReleaseCode(0);
  for (int32_t code : {26, 27, 28, 29, 30}) ReleaseCode(code);
  if (mode == 0) {
    for (int32_t code = 1; code <= 18; ++code) ReleaseCode(code);
    // Modes 1 and 2 keep the avatars: the room they leave for draws them.
    ReleaseCode(25);
    cells_.Unload(0, keep, steps_);
    tables_.ReleaseAll();
  } else {
    // Modes 1 and 2 keep what the lobby still shows while a match starts:
    // icon sheets 0..3, the frame-rate icons, the stage sample, the system
    // font, pattern sets 0 and 4, the battle lines. Set 1 stays too: the
    // header animations built from it are still published and shown.
    for (int32_t code : {5, 6, 8, 10, 11, 12, 16, 17}) ReleaseCode(code);
    cells_.Unload(1, keep, steps_);
  }
  // Lets the next PollLoadFinished join and run its one-time work again.
  finishHandled_ = false;
}

}  // namespace netwidgets
