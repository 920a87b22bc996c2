/*
 * Runs one frame at a time of a settings screen: it draws the play statistics and the setting
 * rows, then turns a pad press into a step of the row under the cursor, a reset to defaults or the
 * exit. One table lists the rows, and a row's kind decides how its value is read, limited, shown
 * and stored. Values live in shared save records and partly in the system save data, so a change
 * goes through SetValue, which updates the copies and then applies them. Files are written on
 * exit, on a reset and after a display switch changes, not on other steps.
 */
#include "menus/system_setting_scene.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "battle/battle_state.h"
#include "battle/data/vector_table.h"
#include "battle/records/battle_info.h"
#include "battle/records/records_state.h"
#include "core/script_host.h"
#include "core/perf_timer.h"
#include "gfx/draw_list.h"
#include "gfx/sys_font.h"
#include "input/pad_input.h"
#include "options/options_scene.h"
#include "save/save_data_files.h"
#include "save/sys_save_data.h"
#include "save/sysdata_save_request.h"
#include "save/sysdata_settings.h"
#include "scene/scene_control.h"

namespace menus {

namespace {

namespace sd = save::sysdata;

constexpr int32_t kSeMove = 152, kSeSample = 2;
constexpr int32_t kInfoX = 650;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The record word after the aspect ratio: the secret flags.
constexpr size_t kGsSecretFlags = 64;

// The kinds from kMaster to kVoices must stay next to each other, since Update picks the rows
// drawn as bars by that range. The numbers are neither row positions nor record words.
enum Kind : int32_t {
  kDifficulty = 0, kDamage = 1, kTimeSpeed = 2, kWinCount = 3, kWinCountVs = 4, kSelectTime = 6,
  kMaster = 7, kMusic = 8, kEffects = 9, kVoices = 10, kVsMode = 12, kDemoSound = 13, kGameSpeed = 14,
  kBgmTest = 16, kFilter = 17, kAspect = 18, kTrainingStart = 19, kTrainingBonus = 20, kDefault = 21, kExit = 22,
};

struct Item {
  int32_t y;
  Kind kind;
  const char* label;
};
// The cursor and the public functions take an index into this table, not a Kind: row 2 is
// kWinCount, whose kind number is 3.
constexpr Item kItems[kSystemSettingItems] = {
    {88, kDifficulty, "Difficulty"},
    {106, kDamage, "DamageLevel"},
    {124, kWinCount, "WinCount"},
    {142, kWinCountVs, "WinCountVS"},
    {160, kTimeSpeed, "TimeSpeed"},
    {178, kSelectTime, "CharaSelectTime"},
    {202, kMaster, "MasterVolume"},
    {226, kMusic, "BgmVolume"},
    {244, kEffects, "SeVolume"},
    {262, kVoices, "VoiceVolume"},
    {286, kVsMode, "VS MODE TYPE"},
    {304, kDemoSound, "DemoSound"},
    {328, kTrainingStart, "AcTraining Start Time"},
    {346, kTrainingBonus, "AcTraining Time Bonus"},
    {370, kGameSpeed, "GameSpeed"},
    {394, kFilter, "ScreenFilter"},
    {412, kAspect, "Display AspectRatio"},
    {436, kBgmTest, "BGM"},
    {468, kDefault, "Default"},
    {496, kExit, "Exit"},
};
constexpr int32_t kItemX = 48;

// Indexed by the stored word, 0 to 5. The negative first entry is printed as Infinity, and the
// default index 4 reads 40.
constexpr int32_t kSelectSeconds[6] = {-100, 15, 20, 30, 40, 60};
// Entry 0 here and in kBonusSeconds is not shown, because TrainingIndex turns a stored 0 into 4.
// That default index gives 600 seconds to start with and a bonus of 30.
constexpr int32_t kStartSeconds[10] = {0, 240, 360, 480, 600, 720, 900, 1200, 1500, 1800};
constexpr int32_t kBonusSeconds[10] = {30, 0, 10, 15, 30, 45, 60, 90, 120, 240};
constexpr const char* kTimeSpeeds[5] = {"Infinity", "Slow", "Normal", "Fast", "Fastest"};
constexpr const char* kVsModes[6] = {"OFF", "1 MATCH(EVENT MODE)", "Limit 3 Win", "Limit 5 Win", "Limit 8 Win",
                                     "Limit 10 Win"};
constexpr const char* kAspects[8] = {"AUTO", "STRETCH", "4:3", "16:9", "16:10", "5:4", "15:9", "DESKTOP"};

save::SaveRecord& Game() { return save::GetSaveDataFiles().Record(save::kRecordGameSetting); }
save::SaveRecord& Extra() { return save::GetSaveDataFiles().Record(save::kRecordGameSettingEx); }
save::SaveRecord& Sound() { return save::GetSaveDataFiles().Record(save::kRecordSoundSetting); }

// A stored value outside its range shows (and steps from) the range's end.
int32_t Clamped(int32_t v, int32_t low, int32_t high) { return std::clamp(v, low, high); }

// The record word of a kind kept only in the records.
size_t GameWord(Kind k) {
  switch (k) {
    case kDamage: return save::kGsDamageLevel;
    case kSelectTime: return save::kGsCharaSelectTime;
    case kVsMode: return save::kGsVsModeType;
    case kDemoSound: return save::kGsDemoSound;
    case kGameSpeed: return save::kGsGameSpeed;
    case kFilter: return save::kGsScreenFilter;
    case kAspect: return save::kGsAspectRatio;
    // Difficulty, the win counts and the time speed have their own cases in ValueOf and SetValue
    // and do not come here. A new kind left to their default branches needs a case above, or it
    // would read and write word 0.
    default: return 0;
  }
}

struct Range {
  int32_t low, high;
};
// Both ends are inclusive, and for the kinds shown from a table the upper end is its last index: 4
// for kTimeSpeeds, 5 for kVsModes, 7 for kAspects. Widening a range without its table would read
// past the end.
Range RangeOf(Kind k) {
  switch (k) {
    case kWinCount:
    case kWinCountVs: return {1, 3};
    case kSelectTime:
    case kVsMode: return {0, 5};
    case kAspect: return {0, 7};
    case kTrainingStart:
    case kTrainingBonus: return {1, 9};
    case kDemoSound:
    case kFilter: return {0, 1};
    case kMaster:
    case kMusic:
    case kEffects:
    case kVoices: return {0, 100};
    default: return {0, 4};
  }
}

// A training index of 0 (never written) reads as 4 and is stored so.
int32_t TrainingIndex(size_t word) {
  if (Extra().Int(word) == 0) Extra().SetInt(word, 4);
  return Clamped(Extra().Int(word), 1, 9);
}

// Brings the stored value into the kind's range, so callers can index the tables with it. Volumes
// come from the system save data, not from the sound record. Reading a training row can also
// write: a stored 0 becomes 4 in the extra record, although `data` is const.
int32_t ValueOf(const sd::SysSaveData& data, Kind k) {
  const Range r = RangeOf(k);
  const uint8_t* block = data.settings;
  switch (k) {
    case kDifficulty: return Clamped(Game().Int(save::kGsDifficulty), r.low, r.high);
    case kWinCount: return Clamped(Game().Int(save::kGsWinCount), r.low, r.high);
    case kWinCountVs: return Clamped(Game().Int(save::kGsWinCountVs), r.low, r.high);
    case kTimeSpeed: return Clamped(Game().Int(save::kGsTimeSpeed), r.low, r.high);
    case kMaster: return Clamped(data.master_volume, 0, 100);
    case kMusic: return Clamped(block[sd::kSetVolumeA], 0, 100);
    case kEffects: return Clamped(block[sd::kSetVolumeB], 0, 100);
    case kVoices: return Clamped(block[sd::kSetVolumeC], 0, 100);
    case kTrainingStart: return TrainingIndex(save::kGxStartTime);
    case kTrainingBonus: return TrainingIndex(save::kGxTimeBonus);
    case kBgmTest: case kDefault: case kExit: return 0;
    default: return Clamped(Game().Int(GameWord(k)), r.low, r.high);
  }
}

// The options keep the rules and volumes too: both copies change, and the
// options' apply brings the live game and the sound records along.
void SetValue(sd::SysSaveData& data, Kind k, int32_t v) {
  uint8_t* block = data.settings;
  switch (k) {
    case kDifficulty:
      Game().SetInt(save::kGsDifficulty, v);
      block[6] = static_cast<uint8_t>(v + 1);  // kept one up there
      break;
    case kWinCount:
      Game().SetInt(save::kGsWinCount, v);
      block[7] = static_cast<uint8_t>(v);
      break;
    case kWinCountVs:
      Game().SetInt(save::kGsWinCountVs, v);
      block[8] = static_cast<uint8_t>(v);
      break;
    case kTimeSpeed:
      Game().SetInt(save::kGsTimeSpeed, v);
      block[9] = static_cast<uint8_t>(v);
      break;
    // The volumes change in the system save data alone here; the apply at the end carries them on
    // to the sound record.
    case kMaster: data.master_volume = static_cast<uint8_t>(v); break;
    case kMusic: block[sd::kSetVolumeA] = static_cast<uint8_t>(v); break;
    case kEffects: block[sd::kSetVolumeB] = static_cast<uint8_t>(v); break;
    case kVoices: block[sd::kSetVolumeC] = static_cast<uint8_t>(v); break;
    case kTrainingStart: Extra().SetInt(save::kGxStartTime, v); break;
    case kTrainingBonus: Extra().SetInt(save::kGxTimeBonus, v); break;
    // These rows hold no value, so they return before anything is applied.
    case kBgmTest: case kDefault: case kExit: return;
    default: Game().SetInt(GameWord(k), v); break;
  }
  options::COptionCS::ApplySettings(data);
}

void Se(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

// Both writes are tried before either result is looked at, so a failed settings file does not keep
// the sound file from being written. The system save is marked pending in either case.
bool WriteRecords() {
  save::CSaveDataFiles& files = save::GetSaveDataFiles();
  const bool settings = files.SaveSettingFiles();
  const bool sound = files.Write(save::kRecordSoundSetting, false);
  // The options' block rides in the system save data, saved once the menus
  // are back.
  save::MarkSysDataSavePending();
  if (!settings || !sound) std::fprintf(stderr, "system settings: a settings file could not be written\n");
  return settings && sound;
}

// Hours are not wrapped into days: 3661 gives 0001h 01m 01s and 90000 gives 0025h 00m 00s.
std::string Hms(uint32_t s) {
  char text[48];
  std::snprintf(text, sizeof text, "%04uh %02um %02us", s / 3600u, s / 60u % 60u, s % 60u);
  return text;
}

void Text(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t priority) {
  gfx::GetSysGrpFont().Entry(0).DrawString(nullptr, x, y, text.c_str(), -1, -1, colour, priority);
}

void Quad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, c, c, c, c, priority, 1);
}

void DrawInfo() {
  char line[96];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr) {
    std::snprintf(line, sizeof line, "SYSTEM TIME   : %04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    Text(kInfoX, 100, line, kWhite, 3);
    std::snprintf(line, sizeof line, "LOCAL TIME    : %04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    Text(kInfoX, 82, line, kWhite, 3);
  } else {
    Text(kInfoX, 100, "GetTime Error !!!", kWhite, 3);
  }
  const core::PlayTimeFields& pt = core::PlayTimeRecord();
  // Negative counters are raised to 0 before the cast, since -1 would turn into 4294967295
  // seconds. Two values from the int32 range also add up within uint32 for the total.
  const uint32_t play = static_cast<uint32_t>(std::max(pt.total_seconds, 0));
  const uint32_t vs = static_cast<uint32_t>(std::max(pt.stopwatch2_seconds, 0));
  Text(kInfoX, 118, "TOTAL TIME    : " + Hms(play + vs), kWhite, 3);
  std::snprintf(line, sizeof line, "PLAY COUNT    : %u", static_cast<unsigned>(std::max(pt.play_count, 0)));
  Text(kInfoX, 136, line, kWhite, 3);
  Text(kInfoX, 154, "PLAY TIME     : " + Hms(play), kWhite, 3);
  std::snprintf(line, sizeof line, "PLAY VS COUNT : %u", static_cast<unsigned>(std::max(pt.second_count, 0)));
  Text(kInfoX, 172, line, kWhite, 3);
  Text(kInfoX, 190, "PLAY VS TIME  : " + Hms(vs), kWhite, 3);
  std::snprintf(line, sizeof line, "SECRET : %08X", static_cast<unsigned>(Game().Word(kGsSecretFlags)));
  Text(kInfoX, 220, line, kWhite, 3);
}

// Maps 0 to 100 onto 256 pixels in whole numbers: 50 gives 128 and 33 gives 84. The black plate of
// 260 by 12 leaves an edge of two pixels around a full bar.
void DrawBar(int32_t x, int32_t y, int32_t value) {
  const int32_t w = std::clamp(value * 256 / 100, 0, 256);
  Quad(x, y + 4, w, 8, 0xFFFFFF00u, 4);
  Quad(x - 2, y + 2, 260, 12, 0xFF000000u, 4);
}

}  // namespace

const char* SystemSettingLabel(int32_t item) {
  return item >= 0 && item < kSystemSettingItems ? kItems[item].label : "";
}

// Levels are stored from 0 and shown from 1, so a stored difficulty of 2 reads 3, while win counts
// are shown as stored. The table lookups rely on the range ValueOf has put on v.
std::string SystemSettingValueText(const sd::SysSaveData& data, int32_t item) {
  if (item < 0 || item >= kSystemSettingItems) return "";
  const Kind k = kItems[item].kind;
  const int32_t v = ValueOf(data, k);
  char text[96];
  switch (k) {
    case kDifficulty: case kDamage: case kGameSpeed: return std::to_string(v + 1);
    case kWinCount: case kWinCountVs: return std::to_string(v);
    case kTimeSpeed: return kTimeSpeeds[v];
    case kSelectTime: return kSelectSeconds[v] < 0 ? "Infinity" : std::to_string(kSelectSeconds[v]);
    case kMaster: case kMusic: case kEffects: case kVoices: return std::to_string(v);
    case kVsMode: return kVsModes[v];
    case kDemoSound: case kFilter: return v != 0 ? "ON" : "OFF";
    case kAspect: return kAspects[v];
    case kTrainingStart: std::snprintf(text, sizeof text, "%d sec.", kStartSeconds[v]); return text;
    case kTrainingBonus: std::snprintf(text, sizeof text, "%d sec.", kBonusSeconds[v]); return text;
    case kBgmTest:
      std::snprintf(text, sizeof text, "No.%02d  %s", 0, audio::GetBgmFileName(0).c_str());
      return text;
    default: return "";
  }
}

// Steps from the clamped value and stops at the ends instead of wrapping: a stored difficulty of 9
// counts as 4, so a step of -1 stores 3. Rows without a value are left alone.
void SystemSetting_Change(sd::SysSaveData& data, int32_t item, int32_t step) {
  if (item < 0 || item >= kSystemSettingItems) return;
  const Kind k = kItems[item].kind;
  if (k == kBgmTest || k == kDefault || k == kExit) return;
  const Range r = RangeOf(k);
  int32_t v = ValueOf(data, k);
  if (k == kDemoSound || k == kFilter) {
    // A switch flips whichever way the step goes, so left and right do the same.
    v = v != 0 ? 0 : 1;
  } else {
    // Effects and voices move by 10, the master and music volumes by 1. The clamp cuts the last
    // step short: effects at 95 go up to 100, and from there down to 90.
    v = std::clamp(v + (k == kEffects || k == kVoices ? 10 * step : step), r.low, r.high);
  }
  SetValue(data, k, v);
  // The display switches take effect on the next start: saved at once.
  if (k == kFilter || k == kAspect) WriteRecords();
}

// The order matters: records first, then the copies in the system save data, then the apply, then
// the files. Applying while the copies still held the old volumes would carry those back into the
// sound record.
void SystemSetting_Defaults(sd::SysSaveData& data) {
  save::SaveRecord& g = Game();
  // The first entry spells out the pair type so that the braced entries after it can convert to
  // it. The values are the stored forms: select time 4 is shown as 40.
  for (const auto& [word, value] : {std::pair<size_t, int32_t>{save::kGsDifficulty, 2}, {save::kGsWinCount, 2},
                                    {save::kGsWinCountVs, 2}, {save::kGsTimeSpeed, 2}, {save::kGsDamageLevel, 2},
                                    {save::kGsCharaSelectTime, 4}, {save::kGsDemoSound, 1}, {save::kGsVsModeType, 0},
                                    {save::kGsFlag, 0}, {save::kGsGameSpeed, 0}, {save::kGsScreenFilter, 0},
                                    {save::kGsAspectRatio, 0}, {kGsSecretFlags, 0}})
    g.SetInt(word, value);
  Extra().SetInt(save::kGxFlag, 1);
  Extra().SetInt(save::kGxStartTime, 4);
  Extra().SetInt(save::kGxTimeBonus, 4);
  // Must come before the volumes are read below, so that the copies take what it leaves in the
  // record.
  save::SoundSetting_Normalize(&Sound(), true);
  // The options' copies follow the records.
  uint8_t* b = data.settings;
  // Same offsets as in SetValue: the difficulty copy is one above its record, 2 becoming 3, while
  // the win counts and time speed are equal to theirs.
  b[6] = 3;
  b[7] = b[8] = b[9] = 2;
  data.master_volume = static_cast<uint8_t>(Clamped(Sound().Int(save::kSsMaster), 0, 100));
  b[sd::kSetVolumeA] = static_cast<uint8_t>(Clamped(Sound().Int(save::kSsMusic), 0, 100));
  b[sd::kSetVolumeB] = static_cast<uint8_t>(Clamped(Sound().Int(save::kSsCategories), 0, 100));
  b[sd::kSetVolumeC] = static_cast<uint8_t>(Clamped(Sound().Int(save::kSsCategories + 4), 0, 100));
  options::COptionCS::ApplySettings(data);
  WriteRecords();
}

// Returns 0 while the screen stays and -1 when it is left. The cursor and frame count live in the
// shared scene words, not in the object. Rows are drawn before the input is handled, so a change
// shows in the next frame. One input acts per frame: a direction wins over decide, and decide on
// Default or Exit wins over cancel.
int32_t CSystemSettingScene::Update() {
  int32_t& cursor = scene::g_SceneWords.sys_setting_state[0];
  int32_t& frames = scene::g_SceneWords.sys_setting_state[1];
  // The cursor indexes kItems further down, so whatever the shared word holds is brought into
  // range first.
  cursor = Clamped(cursor, 0, kSystemSettingItems - 1);
  DrawInfo();
  input::CPadSnapshot s;
  s.ReadAllPads();
  for (int32_t i = 0; i < kSystemSettingItems; ++i) {
    const Item& it = kItems[i];
    Text(kItemX, it.y, it.label, kWhite, 10);
    if (i == cursor) Quad(0, it.y + 16, 640, 2, 0xFFEBEBEBu, 1);
    if (it.kind >= kMaster && it.kind <= kVoices) {
      DrawBar(kItemX + 300, it.y, ValueOf(sysdata_, it.kind));
    } else {
      Text(kItemX + 300, it.y, SystemSettingValueText(sysdata_, i), kWhite, 10);
    }
  }
  const Kind kind = kItems[cursor].kind;
  int32_t result = 0;
  const int32_t dir = input::DirByte(s.dir, 1);
  if (dir == 6 || dir == 4) {
    SystemSetting_Change(sysdata_, cursor, dir == 6 ? 1 : -1);
    Se(kSeMove);
    // Played after the change has been applied, so the sample lets the player judge the new level.
    if (kind == kEffects || kind == kVoices) Se(kSeSample);
  } else if (dir == 8 || dir == 2) {
    // Adding the row count less one goes up a row without a negative remainder: with 20 rows, row
    // 0 goes to 19, and down from 19 comes back to 0.
    cursor = (cursor + (dir == 8 ? kSystemSettingItems - 1 : 1)) % kSystemSettingItems;
    Se(kSeMove);
    if (kItems[cursor].kind == kEffects) Se(kSeSample);
  } else if (s.IsDecidePushed(1) && kind == kDefault) {
    SystemSetting_Defaults(sysdata_);
  } else if (s.IsDecidePushed(1) && kind == kExit) {
    WriteRecords();
    // The operator's way to take up edited battle rules and vectors without
    // a restart; a file that does not load keeps the table in force.
    battle::VectorTable_Load();
    // The rules are tried on a record of their own first: battles refuse
    // rules that did not load, so a broken file leaves those in force.
    const auto trial = std::make_unique<battle::BtlRecordsState>();
    core::CSquirrel vm(1024);
    // A non-zero result means the trial load worked, and the rules are then loaded a second time
    // for real. The trial record is dropped when this branch ends.
    if (battle::BattleInfo_LoadFile(*trial, &vm) != 0) {
      battle::BattleInfo_Load();
    } else {
      std::fprintf(stderr, "system settings: the battle rules in force stay\n");
    }
    result = -1;
  } else if (s.IsCancelPushed(1)) {
    // Cancel leaves without writing files here; changes made so far stay in the records in memory
    // and stay applied.
    result = -1;
  }
  // The full-screen background is issued last but has the lowest priority, 0, against 1 for the
  // cursor line, 3 for the statistics, 4 for the bars and 10 for the row texts. The priority, not
  // the order of calls, keeps it behind them.
  Quad(0, 0, 1280, 720, 0xFF003C3Cu, 0);
  ++frames;
  return result;
}

}  // namespace menus
