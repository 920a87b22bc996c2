// Public header of src/save (namespace save): the players' profiles.
//
// A profile (`CPlayerResult`) keeps a player's texts, card parts, points,
// level, per-character match counts, ratings, colour unlocks, custom colour
// table and bests. What outlives the run is one block of exactly 16,384
// bytes (little-endian, read and written byte by byte, so it has no
// alignment): it is copied whole into the system save's save buffer
// (save/save_buffer.h), into a card user's file and between profiles. The
// rest of the object is run-time state.
//
// Three kinds exist: the local profile (PlayerResult_GetLocal), carried in
// the system save; the two side profiles (save::GetProfileSlot), which the
// match results write into (match/match_record.h); and a card user's
// profile, whose files are "./winsave/userdata/<user>.dat" and ".ini".
// Every file goes through the save root of the game-file layer and is
// replaced whole (temporary file, rename): a crash never leaves half a
// profile. A damaged profile file is named on stderr, the profile goes on
// fresh, and the file is kept as "<file>.bad" before it is first saved over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The block's layout: offsets from its start.
namespace profile_block {
inline constexpr size_t kBytes = 16384;
inline constexpr size_t kCheck = 0;
inline constexpr size_t kVersion = 4;
inline constexpr size_t kTitle = 104;  // 64
inline constexpr size_t kComment = 168;  // 128
inline constexpr size_t kGuild = 296;  // 64
inline constexpr size_t kCounters = 360;  // 64 x u32
inline constexpr size_t kMatrix = 616;  // 40 rows of 168
inline constexpr size_t kRowBytes = 168;
inline constexpr size_t kRowBest = 2;
inline constexpr size_t kRowCurrent = 4;
inline constexpr size_t kRowBattles = 8;  // 40 x u16
inline constexpr size_t kRowWins = 88;  // 40 x u16
inline constexpr size_t kCarried = 7336;  // 16
inline constexpr size_t kCharaRecord = 7352;  // 512
inline constexpr size_t kCrBytesA = 1;  // 40
inline constexpr size_t kCrRatings = 44;  // 40 x (i32, i32)
inline constexpr size_t kCrTimeOfDay = 364;  // 4 x u32
inline constexpr size_t kCrBytesB = 380;  // 40
inline constexpr size_t kValueRecord = 8192;  // 1,056
inline constexpr size_t kVrPairs = 0;  // 40 x (i32, i32)
inline constexpr size_t kVrValuesA = 320;  // 40 x u32
inline constexpr size_t kVrColorMasks = 480;  // 40 x u32
inline constexpr size_t kVrWords = 640;  // 64 x u32
inline constexpr size_t kVrValuesB = 896;  // 40 x u32
inline constexpr size_t kColorTable = 10240;  // 4,096
inline constexpr size_t kColorTableBytes = 4096;
inline constexpr size_t kBestScore = 14336;  // 40 x u64
inline constexpr size_t kBestTime = 14656;  // 40 x u32
inline constexpr size_t kBestCount = 14816;  // 40 x u32
inline constexpr size_t kCharaBytes1 = 14976;  // 40
inline constexpr size_t kCharaBytes2 = 15016;  // 40
inline constexpr size_t kCharaBytes3 = 15056;  // 40
inline constexpr uint32_t kFormatVersion = 3;
inline constexpr size_t kTitleChars = 63;
inline constexpr size_t kCommentChars = 127;
inline constexpr size_t kGuildChars = 63;
}  // namespace profile_block

// Counter words by index.
inline constexpr int32_t kCounterTime = 0;
inline constexpr int32_t kCounterLevel = 1;
inline constexpr int32_t kCounterGradePoints = 2;
inline constexpr int32_t kCounterPointsToNext = 3;
inline constexpr int32_t kCounterBestChara = 4;
inline constexpr int32_t kCounterTimeOfDay = 5;
inline constexpr int32_t kCounterFrame = 6;
inline constexpr int32_t kCounterPanel = 7;
inline constexpr int32_t kCounterCharaPicture = 8;
inline constexpr int32_t kCounterPlayPoints = 9;
inline constexpr int32_t kCounterSpecialTitle = 10;  // 1 while the card shows a special title
inline constexpr int32_t kCounterPlateBase = 11;
inline constexpr int32_t kCounterInfoKinds = 52;  // 52, 53, 54

struct CPlayerResult {
  static constexpr int32_t kCounterCount = 64;
  static constexpr int32_t kCharas = 40;
  static constexpr int32_t kTotalRow = 39;
  static constexpr size_t kBlockBytes = profile_block::kBytes;

  // A profile as the side slots hold it at start: a new block (no time
  // stamp, so that two runs build equal profiles), active, local flag 0.
  CPlayerResult();

  // ---- header (run-time) ----
  uint32_t local_flag = 0;  // 1: the local profile
  int32_t side = 0;
  int32_t active = 1;  // the counters change only while set
  int32_t fresh = 1;   // last begun as a new profile
  int32_t begin_count = 0;
  int32_t rating_change = 0;
  int32_t reserved = 0;
  int32_t header_words[3] = {-1, 0, 0};
  int32_t guest = 0;   // a guest is rated 0 and never saved
  int32_t in_use = 0;

  // ---- the persistent block ----
  std::array<uint8_t, kBlockBytes> block{};

  // ---- run-time state beside the block ----
  std::string display_name;
  int32_t runtime_words[40];
  // The card user's name: names the .dat and .ini files; while it is empty
  // a save stamps the block and writes no file.
  std::string user_name;
  // The storefront's persona name, and the request to take it over as the
  // display name.
  std::string persona_name;
  uint8_t name_refresh = 0;
  int32_t persona_value = 0;
  int32_t info_values[3][3] = {};
  // The profile's file failed its check in this run: its bytes are kept as
  // "<file>.bad" before the first save replaces it.
  uint8_t file_damaged = 0;

  // ---- life cycle ----
  void Reset(int32_t new_side, uint32_t new_local_flag);
  // A fresh block: version 3, zero elsewhere, the character record's first
  // byte from the side, the live custom colour table packed into the local
  // profile, counter word 0 the current time, the check value stamped.
  void InitNew();
  // Fresh (keeping the character record's first byte) or from the file;
  // then active, fresh = the flag, one more begin.
  int32_t Begin(int32_t fresh_flag);
  // From the profile's file (or fresh); the display name "[UNKNOWN]" when
  // empty; every current consecutive-win word 0. Returns 1.
  int32_t Load();
  // Reads the block (and a card user's INI). True when the local file was
  // read, or a card user's INI was.
  bool LoadFile();
  // Stamps and, with a user name, writes the file(s). 1 when the file step
  // ran, 0 without a user name.
  int32_t Save();
  // 1 when sound, else -1 after a fresh InitNew.
  int32_t Validate();
  int32_t IsValid() const;
  uint32_t ComputeCheckValue() const;
  void StampCheckValue();
  void CopyBlock(const CPlayerResult& source);
  void StampTime();

  // ---- typed views of the block ----
  uint32_t Version() const;
  uint16_t Battles(int32_t chara, int32_t opponent) const;
  uint16_t Wins(int32_t chara, int32_t opponent) const;
  void SetBattles(int32_t chara, int32_t opponent, uint16_t count);
  void SetWins(int32_t chara, int32_t opponent, uint16_t count);
  uint16_t SessionBest(int32_t chara) const;
  uint16_t SessionCurrent(int32_t chara) const;
  int32_t GetRating(int32_t chara) const;
  uint64_t BestScore(int32_t chara) const;
  uint32_t BestTime(int32_t chara) const;
  uint32_t BestCount(int32_t chara) const;
  // The three per-character byte sets (set 0, 1, 2).
  uint8_t CharaByte(int32_t set, int32_t chara) const;
  void SetCharaByte(int32_t set, int32_t chara, uint8_t value);
  // The colour a character starts in on this player's menus and select. It has
  // a byte set of its own: the three played sets belong to the attack results.
  uint8_t FavouriteColour(int32_t chara) const;
  void SetFavouriteColour(int32_t chara, uint8_t value);
  uint32_t TimeOfDayCount(int32_t slot) const;
  std::string Title() const;
  std::string Comment() const;
  std::string Guild() const;
  // Texts cut to 63, 127 and 63 bytes, always terminated.
  void SetTitle(const std::string& text);
  void SetComment(const std::string& text);
  void SetGuild(const std::string& text);
  // Card part ids by kind: 0 frame, 1 panel, 2 character picture, 3 plate
  // base; any other kind addresses counter word 0.
  int32_t GetPartIdByKind(int32_t kind) const;
  void SetCountByKind(int32_t kind, int32_t id);
  // Colours 0-9 and above 41 always; 10-41 by the character's mask bit.
  bool IsColorUnlocked(int32_t chara, int32_t colour) const;
  // The same for a profile that may be inactive: then 0-9 only.
  bool IsColorUnlockedIfActive(int32_t chara, int32_t colour) const;
  void SetColorUnlocked(int32_t chara, int32_t colour);

  // ---- counters ----
  // One more match of `chara` against `opponent` (a win with `won`); then
  // every total row and column is summed again. Nothing for a character
  // outside 0..38 or while not active.
  void AddCharaCount(int32_t chara, int32_t opponent, int32_t won);
  // The character's consecutive wins; its best (and row 39's) follows it
  // while active.
  void SetCharaCounter(int32_t chara, int32_t value);
  // The character's rating while active; then counter word 4 becomes the
  // first character with the highest rating above 0 (kept without one), and
  // every row's word 0 and row 39's rating pair become 0.
  void SetCharaValueAndTotal(int32_t chara, int32_t value);
  // Grade points of bonus `index` of the play bonus table (0 a game's
  // start, 1 a versus win, 2 a versus start, 3 the day's bonus; another
  // index adds nothing): the grade points gain them (never capped), the
  // level word becomes the level they reach and word 3 the points still
  // missing to the next level.
  void AddGradePoints(int32_t index);
  // The play counted in its time-of-day slot (6-11 h, 12-15, 16-19, other)
  // of the local hour; word 5 the slot played most (first of equals).
  void CountTimeOfDayPlay();
  void CountTimeOfDayPlayAt(int32_t hour);
  // Bests, each only while active; true when the entry changed. Score: a
  // greater value; time: when the entry is 0 or the time lower (0 = none);
  // count: a greater value. Entry 39 follows (greatest, lowest nonzero,
  // greatest of 0-38).
  bool UpdateBestScore(int32_t chara, uint64_t score);
  bool UpdateBestTime(int32_t chara, uint32_t time);
  bool UpdateBestCount(int32_t chara, uint32_t count);
};

// The play bonus table's grade points by index and the level rule: level
// L is reached at LevelVal_Base + LevelVal_Plus x L x (L - 1) / 2 points.
struct PlayBonusTable {
  int32_t bonus[4] = {24, 12, 0, 0};
  int32_t level_base = 100;
  int32_t level_plus = 1;
};
PlayBonusTable& GetPlayBonusTable();
inline constexpr const char* kPlayBonusTablePath = "./System/PlayBonusTbl.txt";
// Start-up: the table back to its defaults (24, 12, 0, 0; base 100, step
// 1), then read from the script's root table "PlayBonus_Table": "GameStart"
// (index 0), "VsStart" (index 2, by default the versus win's 12), "VsWin"
// (index 1, by default what "VsStart" gave), "DayBonus" (3),
// "LevelVal_Base" and "LevelVal_Plus", each keeping its value when missing.
// A file that cannot be run keeps the defaults (false). A negative step
// would make the levels never end: it is taken as 0 and named on stderr.
bool PlayBonusTable_Load(const char* path = kPlayBonusTablePath);
// The table's value of `index` (0 outside 0..3).
int32_t PlayBonus_Get(int32_t index);
int32_t Level_Threshold(int32_t level);
// 1 for 0 points; else the lowest level L >= 1 whose threshold lies above
// the points (a threshold of 0 or less stops the search at L).
int32_t Level_FromPoints(int32_t points);

// Writes counter number `index` (little-endian); nothing outside the block.
void PlayerRecord_SetCounter(CPlayerResult* record, int32_t index, int32_t value);
// Counter number `index` of the record's counter block; 0 for an index
// outside the block.
int32_t PlayerRecord_GetCounter(const CPlayerResult& record, int32_t index);
// The record's display name. Online, or when the record asks for it, the
// name is first refreshed from the persona name (the request is then
// answered).
const std::string& PlayerRecord_GetDisplayName(CPlayerResult* record);
void PlayerRecord_SetDisplayName(CPlayerResult* record, const std::string& text);
// The guild text only while the plate base (counter word 11) is 2, else an
// empty text; the plate base with it.
struct PlayerRecordName {
  std::string name;
  int32_t kind = 0;
};
PlayerRecordName PlayerRecord_GetNameIfKind2(const CPlayerResult& record);
// Moves counter words 15 and 16 up to 16 and 17 and marks word 15 with
// 123456, once (nothing when any of the three holds the mark).
void PlayerRecord_UnpackBytes(CPlayerResult* record);

// The local profile: one object for the run, carried in the system save.
CPlayerResult& PlayerResult_GetLocal();

// "playername" of a card user's INI, cut to 32 bytes; true when not empty.
bool ReadUserCardName(const std::string& user, std::string* out);
// Whether a card user's name can name its files: not empty, at most 64
// bytes, no "/", "\\" or line break, and not "." or "..".
bool IsUsableUserName(const std::string& user);
// The local date and time "YYYYMMDDhhmmss"; empty when it is not 14 long.
std::string StampLocalDateTime();

namespace save {

// Whether per-player results are in use: while the players take user
// cards ([Battle] UserCards in the settings file).
bool UsesPlayerResults();
// Saves the side's profile (0 or 1; any other side is ignored) unless it is
// fresh.
void SavePlayerResult(int32_t side);

// A side's profile slot (0 or 1; any other side reads side 0's): whether
// it holds a profile, whether its player plate is hidden, and the profile.
struct ProfileSlot {
  int32_t holds_profile = 1;
  int32_t plate_hidden = 0;
  CPlayerResult profile;
};
ProfileSlot& GetProfileSlot(int32_t side);
// Both slots back to their start (tests, a new profile store).
void ResetProfileSlots();
// The local profile's block copied into side profile 0 or 1.
void ProfileCache_StoreSlot(int32_t slot);
// Side profile `side` refilled from a received block: a fresh begin that
// keeps the character record's first byte, then the block taken whole.
void RefillSideProfile(int32_t side, const uint8_t* block);

// The messages of profile files that could not be used in this run.
const std::string& LastProfileMessage();

}  // namespace save
