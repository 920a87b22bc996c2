/*
 * Keeps the settings and records as seven fixed-size byte images, each paired with a file, and
 * supplies defaults when a file cannot be used. Load reads a file once, has Check judge or mend
 * the image, and copies the chart and play time out to their live objects; Write pulls those back
 * in and replaces the file. Two flags steer this: loaded must be set before Write does anything,
 * and kept_damaged holds back automatic writes over an unusable file until the player chooses to
 * save.
 */
#include "save/save_data_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "core/perf_timer.h"
#include "core/save_file.h"
#include "save/chara_result.h"

using namespace core;

namespace save {

namespace {

constexpr size_t kMarkerOffset = 4;
// Both rank tables start after the first eight bytes. Ten score entries end at 8 + 10 * 24 = 248
// and ten win entries at 8 + 10 * 20 = 208, just where Reset places those records' tails.
constexpr size_t kRankTable = 8;
constexpr size_t kScoreEntryBytes = 24;
constexpr size_t kVsWinEntryBytes = 20;
constexpr size_t kChartOffset = 8;

struct Range {
  size_t offset;
  int32_t low;
  int32_t high;
  int32_t value;  // the default
};
// The system settings' ranged fields with their defaults.
constexpr Range kGameSettingRanges[] = {
    {kGsDifficulty, 0, 4, 2}, {kGsWinCount, 1, 3, 2},     {kGsWinCountVs, 1, 3, 2}, {kGsTimeSpeed, 0, 4, 2},
    {kGsDamageLevel, 0, 4, 2}, {kGsCharaSelectTime, 0, 5, 4}, {kGsDemoSound, 0, 1, 1}, {kGsVsModeType, 0, 5, 0},
    {kGsFlag, 0, 1, 0},        {kGsGameSpeed, 0, 4, 0},   {kGsScreenFilter, 0, 1, 0}, {kGsAspectRatio, 0, 8, 0},
};
// Indexed by the stored value less one: the default 4 gives 600 seconds here and 30 in the bonus
// table.
constexpr int32_t kStartSeconds[9] = {240, 360, 480, 600, 720, 900, 1200, 1500, 1800};
constexpr int32_t kTimeBonusSeconds[9] = {0, 10, 15, 30, 45, 60, 90, 120, 240};

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

void GameSettingDefaults(SaveRecord* r) {
  // The words at 0, 32 and 36 are not settings: they keep what they hold.
  r->SetWord(kMarkerOffset, kRecordMarker);
  // Clears the seven words from 40 to 64, ending where the tail begins at 68. It runs before the
  // defaults so that it cannot wipe one out.
  for (size_t off = 40; off < 68; off += 4) r->SetWord(off, 0);
  for (const Range& range : kGameSettingRanges)
    if (range.offset <= kGsDemoSound) r->SetInt(range.offset, range.value);
  r->WriteTail();
}

void ExtensionDefaults(SaveRecord* r) {
  std::fill(r->Data(), r->Data() + r->Size(), uint8_t{0});
  r->SetWord(kMarkerOffset, kRecordMarker);
  r->SetInt(kGxFlag, 1);
  r->SetInt(kGxStartTime, 4);
  r->SetInt(kGxTimeBonus, 4);
  r->WriteTail();
}

void SoundDefaults(SaveRecord* r) {
  std::fill(r->Data(), r->Data() + r->Size(), uint8_t{0});
  r->SetWord(kMarkerOffset, kRecordMarker);
  // Forcing the normalizer fills in the volumes, 100 for master and music and 80 for the
  // categories, so these values stand in one place.
  SoundSetting_Normalize(r, true);
  r->WriteTail();
}

void PlainDefaults(SaveRecord* r, bool marker) {
  std::fill(r->Data(), r->Data() + r->Size(), uint8_t{0});
  if (marker) r->SetWord(kMarkerOffset, kRecordMarker);
  r->WriteTail();
}

ScoreEntry ReadScoreEntry(const uint8_t* p) {
  ScoreEntry e;
  e.score = static_cast<int64_t>(static_cast<uint64_t>(GetLe32(p)) | static_cast<uint64_t>(GetLe32(p + 4)) << 32);
  std::memcpy(e.name, p + 8, sizeof e.name);
  e.chara = static_cast<int32_t>(GetLe32(p + 16));
  e.zero = static_cast<int32_t>(GetLe32(p + 20));
  return e;
}

void WriteScoreEntry(const ScoreEntry& e, uint8_t* p) {
  const uint64_t score = static_cast<uint64_t>(e.score);
  PutLe32(p, static_cast<uint32_t>(score));
  PutLe32(p + 4, static_cast<uint32_t>(score >> 32));
  std::memcpy(p + 8, e.name, sizeof e.name);
  PutLe32(p + 16, static_cast<uint32_t>(e.chara));
  PutLe32(p + 20, static_cast<uint32_t>(e.zero));
}

VsWinEntry ReadVsWinEntry(const uint8_t* p) {
  VsWinEntry e;
  e.wins = static_cast<int32_t>(GetLe32(p));
  std::memcpy(e.name, p + 4, sizeof e.name);
  e.chara = static_cast<int32_t>(GetLe32(p + 12));
  e.zero = static_cast<int32_t>(GetLe32(p + 16));
  return e;
}

void WriteVsWinEntry(const VsWinEntry& e, uint8_t* p) {
  PutLe32(p, static_cast<uint32_t>(e.wins));
  std::memcpy(p + 4, e.name, sizeof e.name);
  PutLe32(p + 12, static_cast<uint32_t>(e.chara));
  PutLe32(p + 16, static_cast<uint32_t>(e.zero));
}

void SetDefaultName(char name[8]) {
  std::memset(name, 0, 8);
  std::memcpy(name, "ZAV", 3);
}

// PlainDefaults has to come first because it clears the whole image. The scores run down from
// 1000000 in steps of 50000, which gives the descending order ScoreTable_Insert relies on.
void ScoreRankDefaults(SaveRecord* r) {
  PlainDefaults(r, true);
  for (int32_t i = 0; i < kRankEntries; ++i) {
    ScoreEntry e;
    RankScore_Set(&e, i);
    WriteScoreEntry(e, r->Data() + kRankTable + static_cast<size_t>(i) * kScoreEntryBytes);
  }
}

void VsWinRankDefaults(SaveRecord* r) {
  PlainDefaults(r, true);
  for (int32_t i = 0; i < kRankEntries; ++i) {
    VsWinEntry e;
    e.wins = 2;
    SetDefaultName(e.name);
    e.chara = i;
    WriteVsWinEntry(e, r->Data() + kRankTable + static_cast<size_t>(i) * kVsWinEntryBytes);
  }
}

void CharaResultDefaults(SaveRecord* r) {
  PlainDefaults(r, true);
  CSaveData_CharaResult chart;
  chart.Reset();
  chart.ToImage(r->Data() + kChartOffset);
}

}  // namespace

// Copies instead of moving, so the file itself stays in place for the caller to replace. The line
// is printed only when the copy was made.
void KeepBadCopy(const std::string& host) {
  std::vector<uint8_t> bytes;
  if (ReadHostFileBounded(host, kMaxHostFileBytes, &bytes, nullptr) &&
      ReplaceHostFile(host + ".bad", bytes.data(), bytes.size()))
    std::fprintf(stderr, "%s: the file that could not be used is kept as %s.bad\n", host.c_str(), host.c_str());
}

SaveRecord::SaveRecord(RecordKind kind, const char* file_name, size_t size, size_t tail)
    : kind_(kind), file_name_(file_name), tail_(tail), image_(size, 0) {
  SetDefaults();
}

// An offset whose four bytes do not fit the image reads as 0; SetWord ignores such an offset.
uint32_t SaveRecord::Word(size_t offset) const { return offset + 4 <= image_.size() ? GetLe32(&image_[offset]) : 0; }

void SaveRecord::SetWord(size_t offset, uint32_t value) {
  if (offset + 4 <= image_.size()) PutLe32(&image_[offset], value);
}

void SaveRecord::WriteTail() {
  for (size_t i = tail_; i < image_.size(); ++i) image_[i] = RecordTailByte(i - tail_);
}

// Compares just the first two pattern bytes; the rest of the tail is not examined.
bool SaveRecord::TailIsSound() const {
  return tail_ + 2 <= image_.size() && image_[tail_] == RecordTailByte(0) && image_[tail_ + 1] == RecordTailByte(1);
}

void SaveRecord::SetDefaults() {
  switch (kind_) {
    case kRecordGameSetting: GameSettingDefaults(this); break;
    case kRecordGameSettingEx: ExtensionDefaults(this); break;
    case kRecordSoundSetting: SoundDefaults(this); break;
    case kRecordPlayTime: PlainDefaults(this, false); break;
    case kRecordScoreRank: ScoreRankDefaults(this); break;
    case kRecordVsWinRank: VsWinRankDefaults(this); break;
    case kRecordCharaResult: CharaResultDefaults(this); break;
    case kRecordKinds: break;
  }
}

// Not a pure test: it may rewrite values in the image, and then answers kClamped. Marker and tail
// are judged first, so a foreign image is left untouched. Only the game settings answer
// kOutOfRange, and nothing in them is mended. Play time and the rank tables get no check of their
// values.
RecordCheck SaveRecord::Check() {
  const bool marker = kind_ == kRecordPlayTime || Word(kMarkerOffset) == kRecordMarker;
  if (!marker || !TailIsSound()) return RecordCheck::kForeign;
  switch (kind_) {
    case kRecordGameSetting:
      for (const Range& r : kGameSettingRanges)
        if (!InRange(Int(r.offset), r.low, r.high)) return RecordCheck::kOutOfRange;
      return RecordCheck::kSound;
    case kRecordGameSettingEx: {
      bool clamped = false;
      if (Word(kGxFlag) > 1) {
        SetInt(kGxFlag, 1);
        clamped = true;
      }
      for (size_t off : {size_t{kGxStartTime}, size_t{kGxTimeBonus}}) {
        if (!InRange(Int(off), 1, 9)) {
          SetInt(off, 4);
          clamped = true;
        }
      }
      return clamped ? RecordCheck::kClamped : RecordCheck::kSound;
    }
    case kRecordSoundSetting: return SoundSetting_Normalize(this, false) ? RecordCheck::kSound : RecordCheck::kClamped;
    case kRecordCharaResult: {
      CSaveData_CharaResult chart;
      chart.FromImage(Data() + kChartOffset);
      if (chart.NormalizeShares()) return RecordCheck::kSound;
      chart.ToImage(Data() + kChartOffset);
      return RecordCheck::kClamped;
    }
    case kRecordPlayTime:
    case kRecordScoreRank:
    case kRecordVsWinRank:
    case kRecordKinds: break;
  }
  return RecordCheck::kSound;
}

// Returns true only when the image holds the same values as before. A format other than 100 resets
// all ten volumes; without force, just those above 100 are replaced. A music volume of 150 becomes
// 100 and gives false, while forcing volumes already at their defaults still gives true.
bool SoundSetting_Normalize(SaveRecord* r, bool force) {
  bool unchanged = true;
  if (r->Int(kSsFormat) != 100) {
    r->SetInt(kSsFormat, 100);
    force = true;
    unchanged = false;
  }
  // Volumes are read as unsigned: a negative one from a file is out of
  // range like one above 100.
  for (size_t off : {size_t{kSsMaster}, size_t{kSsMusic}}) {
    if (force || r->Word(off) > 100) {
      unchanged = unchanged && r->Word(off) == 100;
      r->SetInt(off, 100);
    }
  }
  for (size_t i = 0; i < 8; ++i) {
    const size_t off = kSsCategories + 4 * i;
    if (force || r->Word(off) > 100) {
      unchanged = unchanged && r->Word(off) == 80;
      r->SetInt(off, 80);
    }
  }
  return unchanged;
}

int32_t GetVsWinLimit(int32_t vs_mode_type) {
  switch (vs_mode_type) {
    case 2: return 3;
    case 3: return 5;
    case 4: return 8;
    case 5: return 10;
    default: return 0;
  }
}

namespace {
// Takes a value from 1 to 9 as a place in the table, so 1 gives its first entry and 9 its last. A
// stored 0 is replaced by 4 in the record as well; another value outside the range is read as 4
// but stays stored.
int32_t ExtensionSeconds(SaveRecord* r, size_t offset, const int32_t (&table)[9]) {
  int32_t index = r->Int(offset);
  if (index == 0) {
    index = 4;
    r->SetInt(offset, index);
  }
  if (!InRange(index, 1, 9)) index = 4;
  return table[index - 1];
}
}  // namespace

int32_t GameSettingEx_StartSeconds(SaveRecord* r) { return ExtensionSeconds(r, kGxStartTime, kStartSeconds); }
int32_t GameSettingEx_TimeBonusSeconds(SaveRecord* r) { return ExtensionSeconds(r, kGxTimeBonus, kTimeBonusSeconds); }

// Place 0 gives 1000000 points and place 9 gives 550000. A negative place yields an entry with
// just the default name set.
void RankScore_Set(ScoreEntry* e, int32_t place) {
  *e = ScoreEntry{};
  SetDefaultName(e->name);
  if (place < 0) return;
  e->score = 1000000 - int64_t{50000} * place;
  e->chara = place % 10;
}

// Needs a table sorted from high to low. With 1000000, 950000 and 900000 on top, a new 950000
// lands at place 2 and the last entry drops off; -1 means it did not get in and the table is
// unchanged.
int32_t ScoreTable_Insert(ScoreTable* table, const ScoreEntry& entry) {
  int32_t place = 0;
  // An equal score ranks below the one already there.
  while (place < kRankEntries && (*table)[static_cast<size_t>(place)].score >= entry.score) ++place;
  if (place == kRankEntries) return -1;
  for (int32_t i = kRankEntries - 1; i > place; --i) (*table)[static_cast<size_t>(i)] = (*table)[static_cast<size_t>(i - 1)];
  (*table)[static_cast<size_t>(place)] = entry;
  return place;
}

// Ranks by wins, in a VsWinTable despite the name, under the same rules as ScoreTable_Insert:
// sorted input, ties below, -1 when the entry does not get in.
int32_t ScoreRankTable_Insert(VsWinTable* table, const VsWinEntry& entry) {
  int32_t place = 0;
  while (place < kRankEntries && (*table)[static_cast<size_t>(place)].wins >= entry.wins) ++place;
  if (place == kRankEntries) return -1;
  for (int32_t i = kRankEntries - 1; i > place; --i) (*table)[static_cast<size_t>(i)] = (*table)[static_cast<size_t>(i - 1)];
  (*table)[static_cast<size_t>(place)] = entry;
  return place;
}

CSaveDataFiles::CSaveDataFiles() { Reset(); }

// records_ is indexed by RecordKind, so the order here has to match the enum's values. Rebuilding
// drops what was loaded, and a reference to an earlier record is no longer valid.
void CSaveDataFiles::Reset() {
  records_.clear();
  records_.reserve(kRecordKinds);
  records_.emplace_back(kRecordGameSetting, "./winsave/_save_gamesetting.dat", 512, 68);
  records_.emplace_back(kRecordGameSettingEx, "./winsave/_save_gamesettingEx.dat", 4096, 4088);
  records_.emplace_back(kRecordSoundSetting, "./winsave/_save_soundsetting.dat", 512, 488);
  records_.emplace_back(kRecordPlayTime, "./winsave/_save_playtime.dat", 512, 24);
  records_.emplace_back(kRecordScoreRank, "./winsave/_save_scorerank.dat", 512, 248);
  records_.emplace_back(kRecordVsWinRank, "./winsave/_save_vswinrank.dat", 512, 208);
  records_.emplace_back(kRecordCharaResult, "./winsave/_save_chararesult.dat", 66560, 66056);
  messages_.clear();
}

// Returns false when defaults had to take over; mended values still count as true. Only the first
// call reads the file, later ones check the image in memory again. A missing file is no failure:
// what the image holds, defaults or a copy taken from the save buffer, goes through the same
// check.
bool CSaveDataFiles::Load(RecordKind kind) {
  SaveRecord& r = Record(kind);
  const std::string host = ResolveSavePath(r.FileName());
  if (!r.loaded) {
    // Set before reading, so that a missing file also counts as read and Write may create it
    // later.
    r.loaded = true;
    // What a write killed before its rename left behind.
    RemoveStaleReplaceFiles(host);
    std::vector<uint8_t> bytes;
    std::string why;
    // A file larger than the record is not one of ours: read one byte more
    // than the record so that it is seen.
    if (ReadHostFileBounded(host, r.Size() + 1, &bytes, &why)) {
      if (bytes.size() == r.Size()) {
        std::memcpy(r.Data(), bytes.data(), bytes.size());
      } else {
        why = "it is " + std::to_string(bytes.size()) + " bytes, not " + std::to_string(r.Size());
      }
    } else if (why == "missing") {
      why.clear();  // no file: the record keeps what it holds
    }
    if (!why.empty()) {
      r.SetDefaults();
      r.kept_damaged = true;
      messages_.push_back(host + " could not be used (" + why + "); its defaults are used and the file is kept until you save");
      std::fprintf(stderr, "%s\n", messages_.back().c_str());
      if (kind == kRecordCharaResult) GetCharaResult().FromImage(r.Data() + kChartOffset);
      return false;
    }
  }
  // The defaults now in the image would pass the check, so this keeps later calls reporting that
  // the file could not be used.
  if (r.kept_damaged) return false;
  const RecordCheck check = r.Check();
  bool sound = true;
  switch (check) {
    case RecordCheck::kSound:
    case RecordCheck::kClamped: break;
    case RecordCheck::kOutOfRange:
      // The stored settings cannot be taken: the record starts over and its
      // file holds the defaults from now on.
      sound = false;
      r.SetDefaults();
      // The copy must be made before Write replaces the file. kept_damaged is still false here, so
      // the automatic write is not refused.
      KeepBadCopy(host);
      Write(kind, false);
      break;
    case RecordCheck::kForeign:
      sound = false;
      r.SetDefaults();
      r.kept_damaged = true;
      messages_.push_back(host + " could not be used (not a record of this game, or damaged); its defaults are used and the file is kept until you save");
      std::fprintf(stderr, "%s\n", messages_.back().c_str());
      break;
  }
  // The live copies of the chart and the play time follow the record.
  if (kind == kRecordCharaResult) GetCharaResult().FromImage(r.Data() + kChartOffset);
  // RefreshImage writes the same four fields back, so the two lists have to stay matched.
  if (kind == kRecordPlayTime) {
    PlayTimeFields& pt = PlayTimeRecord();
    pt.play_count = r.Int(kPtPlays);
    pt.total_seconds = r.Int(kPtSeconds);
    pt.second_count = r.Int(kPtVsCount);
    pt.stopwatch2_seconds = r.Int(kPtVsSeconds);
  }
  return sound;
}

bool CSaveDataFiles::LoadGameSettings() {
  const bool settings = Load(kRecordGameSetting);
  // Only the extension's marker and pattern count; its values are mended in
  // place.
  const bool extension = Load(kRecordGameSettingEx);
  return settings && extension;
}

bool CSaveDataFiles::LoadRecordFiles() {
  bool all = true;
  // Load stands before all, so a failed record does not keep the next ones from being read.
  for (RecordKind k : {kRecordPlayTime, kRecordScoreRank, kRecordVsWinRank, kRecordCharaResult}) all = Load(k) && all;
  return all;
}

bool CSaveDataFiles::LoadSoundSetting() { return Load(kRecordSoundSetting); }

bool CSaveDataFiles::LoadAll() {
  const bool a = LoadGameSettings();
  const bool b = LoadRecordFiles();
  const bool c = LoadSoundSetting();
  return a && b && c;
}

// The chart and play time change outside their records, so their images are brought up to date
// here; for the other kinds nothing happens.
void CSaveDataFiles::RefreshImage(RecordKind kind) {
  SaveRecord& r = Record(kind);
  if (kind == kRecordCharaResult) GetCharaResult().ToImage(r.Data() + kChartOffset);
  if (kind == kRecordPlayTime) {
    const PlayTimeFields& pt = PlayTimeRecord();
    r.SetInt(kPtPlays, pt.play_count);
    r.SetInt(kPtSeconds, pt.total_seconds);
    r.SetInt(kPtVsCount, pt.second_count);
    r.SetInt(kPtVsSeconds, pt.stopwatch2_seconds);
  }
}

// player_chose is the permission to replace a file that could not be used; without it such a
// record is refused. Returns true only once the file has been replaced.
bool CSaveDataFiles::Write(RecordKind kind, bool player_chose) {
  SaveRecord& r = Record(kind);
  // A record not read in this run would replace the file with defaults.
  if (!r.loaded) return false;
  const std::string host = ResolveSavePath(r.FileName());
  if (r.kept_damaged) {
    if (!player_chose) return false;
    KeepBadCopy(host);
  }
  RefreshImage(kind);
  const size_t slash = host.find_last_of('/');
  if (slash != std::string::npos) CreateHostFolders(host.substr(0, slash));
  if (!ReplaceHostFile(host, r.Data(), r.Size())) {
    std::fprintf(stderr, "%s: could not be written; the file is left as it was\n", host.c_str());
    return false;
  }
  // Cleared only after a successful write, so a failed one leaves the old file still held back
  // from automatic saves.
  r.kept_damaged = false;
  return true;
}

bool CSaveDataFiles::SaveSettingFiles() {
  const bool a = Write(kRecordGameSetting, false);
  const bool b = Write(kRecordGameSettingEx, false);
  return a && b;
}

// Play time is not among these records, and each write is tried even when one before it fails.
bool CSaveDataFiles::SaveMatchFiles() {
  bool all = true;
  for (RecordKind k : {kRecordScoreRank, kRecordVsWinRank, kRecordCharaResult}) all = Write(k, false) && all;
  return all;
}

// Returns a decoded copy: changes to it reach the record through SetScores, and the file only
// through a later Write.
ScoreTable CSaveDataFiles::Scores() const {
  ScoreTable t;
  const SaveRecord& r = records_[kRecordScoreRank];
  for (size_t i = 0; i < t.size(); ++i) t[i] = ReadScoreEntry(r.Data() + kRankTable + i * kScoreEntryBytes);
  return t;
}

void CSaveDataFiles::SetScores(const ScoreTable& t) {
  SaveRecord& r = records_[kRecordScoreRank];
  for (size_t i = 0; i < t.size(); ++i) WriteScoreEntry(t[i], r.Data() + kRankTable + i * kScoreEntryBytes);
}

VsWinTable CSaveDataFiles::VsWins() const {
  VsWinTable t;
  const SaveRecord& r = records_[kRecordVsWinRank];
  for (size_t i = 0; i < t.size(); ++i) t[i] = ReadVsWinEntry(r.Data() + kRankTable + i * kVsWinEntryBytes);
  return t;
}

void CSaveDataFiles::SetVsWins(const VsWinTable& t) {
  SaveRecord& r = records_[kRecordVsWinRank];
  for (size_t i = 0; i < t.size(); ++i) WriteVsWinEntry(t[i], r.Data() + kRankTable + i * kVsWinEntryBytes);
}

CSaveDataFiles& GetSaveDataFiles() {
  static CSaveDataFiles files;
  return files;
}

}  // namespace save
