// Public header of src/save (namespace save): the seven record files under
// "./winsave" below the save root (settings, their extension, sound
// settings, play time, the score and versus-win rankings and the matchup
// chart).
//
// Each record is a fixed-size little-endian image with the marker word
// 0xFFF00000 at byte 4 (not the play time) and the tail pattern
// byte i = NOT(7 x i) from its pattern offset to its end, so that a foreign
// or damaged file is recognised. What holds:
// - a missing file keeps the record as it is (defaults at start);
// - a file of the wrong size or whose marker or pattern is wrong is named on
//   stderr and the record goes on with its defaults, and the file is kept as
//   it is: the automatic writes (after a match, leaving the options, at
//   exit) skip it, and only a save the player asks for replaces it, its old
//   bytes kept beside it as "<file>.bad";
// - values out of range are clamped in place (extension, sound); in the
//   system settings any such value resets the whole record, which is written
//   back at once (the old bytes kept as "<file>.bad");
// - every write replaces the file whole (temporary file, flush, rename) and
//   reports failure.
// Game thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace save {

inline constexpr uint32_t kRecordMarker = 0xFFF00000u;

// Byte i of the tail pattern, counted from the pattern's start.
inline constexpr uint8_t RecordTailByte(size_t i) { return static_cast<uint8_t>(~(7u * i)); }

enum RecordKind : int32_t {
  kRecordGameSetting = 0,
  kRecordGameSettingEx = 1,
  kRecordSoundSetting = 2,
  kRecordPlayTime = 3,
  kRecordScoreRank = 4,
  kRecordVsWinRank = 5,
  kRecordCharaResult = 6,
  kRecordKinds = 7,
};

// What a check found.
enum class RecordCheck {
  kSound,       // as stored
  kClamped,     // values out of range set in place; the file stays as it is
  kOutOfRange,  // system settings: reset to defaults and written back
  kForeign,     // wrong size, marker or pattern: defaults, the file kept
};

// One record's image with its file.
class SaveRecord {
 public:
  SaveRecord(RecordKind kind, const char* file_name, size_t size, size_t tail);
  RecordKind Kind() const { return kind_; }
  const char* FileName() const { return file_name_; }
  size_t Size() const { return image_.size(); }
  size_t TailOffset() const { return tail_; }
  uint8_t* Data() { return image_.data(); }
  const uint8_t* Data() const { return image_.data(); }
  uint32_t Word(size_t offset) const;
  void SetWord(size_t offset, uint32_t value);
  int32_t Int(size_t offset) const { return static_cast<int32_t>(Word(offset)); }
  void SetInt(size_t offset, int32_t value) { SetWord(offset, static_cast<uint32_t>(value)); }

  // The record's defaults (what a new game has).
  void SetDefaults();
  // Checks the image as read and mends it as the record's rules say.
  RecordCheck Check();
  // Writes the tail pattern from the pattern offset to the end.
  void WriteTail();
  bool TailIsSound() const;

  // The file's state in this run.
  bool loaded = false;        // a read was attempted
  bool kept_damaged = false;  // the file failed its check and is kept as it is

 private:
  RecordKind kind_;
  const char* file_name_;
  size_t tail_;
  std::vector<uint8_t> image_;
};

// ---- the records' fields ----
// System settings (512 bytes).
enum GameSettingField : size_t {
  kGsDifficulty = 8,
  kGsWinCount = 12,
  kGsWinCountVs = 16,
  kGsTimeSpeed = 20,
  kGsDamageLevel = 24,
  kGsCharaSelectTime = 28,
  kGsDemoSound = 40,
  kGsVsModeType = 44,
  kGsFlag = 48,
  kGsGameSpeed = 52,
  kGsScreenFilter = 56,
  kGsAspectRatio = 60,
};
// Extension (4,096 bytes).
enum GameSettingExField : size_t { kGxFlag = 8, kGxStartTime = 12, kGxTimeBonus = 16 };
// Sound settings (512 bytes): eight category volumes from 20.
enum SoundSettingField : size_t { kSsFormat = 8, kSsMaster = 12, kSsMusic = 16, kSsCategories = 20 };
// Play time (512 bytes).
enum PlayTimeField : size_t { kPtValue = 4, kPtPlays = 8, kPtSeconds = 12, kPtVsCount = 16, kPtVsSeconds = 20 };

// Sound settings: a format value other than 100 (or force) resets every
// volume; otherwise master and music above 100 become 100 and category
// volumes above 100 become 80. True when nothing changed.
bool SoundSetting_Normalize(SaveRecord* record, bool force);

// The versus win limit of the system settings' "VS MODE TYPE": 2, 3, 4 and
// 5 give 3, 5, 8 and 10 wins; anything else no limit (0).
int32_t GetVsWinLimit(int32_t vs_mode_type);
// The extension's seconds: the start time and the time bonus of index 1..9
// (index 0 reads as 4 and is stored so).
int32_t GameSettingEx_StartSeconds(SaveRecord* record);
int32_t GameSettingEx_TimeBonusSeconds(SaveRecord* record);

// ---- rankings ----
inline constexpr int32_t kRankEntries = 10;
struct ScoreEntry {
  int64_t score = 0;
  char name[8] = {};
  int32_t chara = 0;
  int32_t zero = 0;
};
struct VsWinEntry {
  int32_t wins = 0;
  char name[8] = {};
  int32_t chara = 0;
  int32_t zero = 0;
};
using ScoreTable = std::array<ScoreEntry, kRankEntries>;
using VsWinTable = std::array<VsWinEntry, kRankEntries>;
// The default entry of place i: score 1,000,000 - 50,000 x i, "ZAV",
// character i mod 10; a negative place gives score 0 and character 0.
void RankScore_Set(ScoreEntry* entry, int32_t place);
// Inserts below every entry with a score (win count) greater than or equal
// to the new one, the last entry dropped; the place, or -1 when it ranks
// below all ten.
int32_t ScoreTable_Insert(ScoreTable* table, const ScoreEntry& entry);
int32_t ScoreRankTable_Insert(VsWinTable* table, const VsWinEntry& entry);

// ---- the owner of the seven records ----
class CSaveDataFiles {
 public:
  CSaveDataFiles();
  SaveRecord& Record(RecordKind kind) { return records_[static_cast<size_t>(kind)]; }

  // Reads (once per run) and checks each group; false when a record of the
  // group failed its check (for the extension only its marker or pattern).
  bool LoadGameSettings();
  bool LoadRecordFiles();
  bool LoadSoundSetting();
  bool LoadAll();
  // The group writes; false when a record was not written.
  bool SaveSettingFiles();
  bool SaveMatchFiles();
  // Writes one record. A file kept because it failed its check is replaced
  // only when `player_chose` (its bytes are first kept as "<file>.bad").
  bool Write(RecordKind kind, bool player_chose);
  // The record's image brought up to its live copy (the matchup chart, the
  // play time), as a write or the save buffer takes it.
  void RefreshImage(RecordKind kind);

  // The typed views of the rankings.
  ScoreTable Scores() const;
  void SetScores(const ScoreTable& table);
  VsWinTable VsWins() const;
  void SetVsWins(const VsWinTable& table);

  bool IsGameSettingFlagSet() const { return records_[kRecordGameSetting].Word(kGsVsModeType) == 1; }

  // The messages of the files that could not be used in this run.
  const std::vector<std::string>& Messages() const { return messages_; }
  // Every record back to its defaults, not loaded, no messages.
  void Reset();

 private:
  bool Load(RecordKind kind);
  std::vector<SaveRecord> records_;
  std::vector<std::string> messages_;
};

CSaveDataFiles& GetSaveDataFiles();

// The bytes of a save file that failed its check, kept beside it as
// "<file>.bad" before it is replaced: what the player had is never gone for
// good. Named on stderr.
void KeepBadCopy(const std::string& host);

}  // namespace save
