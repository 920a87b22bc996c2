/*
 * Keeps a player's profile in one fixed-size little-endian block and moves it between files,
 * network member records and the two side slots. Load takes the online member, then the session,
 * then the file; Save writes the block and, for a card user, an INI with the texts. Accessors
 * change the block without renewing its check value. StampCheckValue must therefore follow a
 * change before Validate runs, because Validate replaces a block that does not match with a new
 * one. The play bonus table and the level arithmetic at the end feed the profile's grade counters.
 */
#include "save/player_result.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/byte_order.h"
#include "core/ini_file.h"
#include "core/local_time.h"
#include "core/settings.h"
#include "core/save_file.h"
#include "core/script_handle.h"
#include "core/script_host.h"
#include "online/net_member.h"
#include "online/online_state.h"
#include "save/custom_color.h"
#include "save/save_data_files.h"

using namespace profile_block;

namespace {

// The row and column with this index hold totals. ValidChara accepts it, so loops over real
// characters stop below it.
constexpr int32_t kTotal = CPlayerResult::kTotalRow;
constexpr uint16_t kCountCap = 65535;
constexpr const char* kLocalProfilePath = "./winsave/PlayerResult.dat";
constexpr const char* kUserFolder = "./winsave/userdata/";
constexpr const char* kIniSection = "data";
constexpr size_t kDisplayNameChars = 32;
// A counter word holding this value tells PlayerRecord_UnpackBytes that its move has been done.
constexpr int32_t kUnpackMark = 123456;

bool ValidChara(int32_t c) { return c >= 0 && c < CPlayerResult::kCharas; }

size_t RowAt(int32_t row) { return kMatrix + static_cast<size_t>(row) * kRowBytes; }

// Fields are read byte by byte in a fixed order, so the file format does not depend on the
// machine's byte order or on alignment.
uint32_t Le32(const CPlayerResult& p, size_t at) { return core::GetLe32(p.block.data() + at); }
void SetLe32(CPlayerResult& p, size_t at, uint32_t v) { core::PutLe32(p.block.data() + at, v); }
uint16_t Le16(const CPlayerResult& p, size_t at) { return core::GetLe16(p.block.data() + at); }
void SetLe16(CPlayerResult& p, size_t at, uint16_t v) { core::PutLe16(p.block.data() + at, v); }

std::string TextAt(const CPlayerResult& p, size_t at, size_t capacity) {
  // A text that fills its field without a terminator ends at the field.
  const char* s = reinterpret_cast<const char*>(p.block.data() + at);
  return std::string(s, strnlen(s, capacity));
}

// The field spans keep + 1 bytes and is cleared first. That leaves a terminator behind the text
// and no remains of a longer old one, which would otherwise enter the check value.
void PutText(CPlayerResult& p, size_t at, size_t keep, const std::string& text) {
  uint8_t* field = p.block.data() + at;
  std::memset(field, 0, keep + 1);
  std::memcpy(field, text.data(), std::min(keep, text.size()));
}

// INI values are one line each: a line break in a player's text would
// start a key of its own.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// The user name becomes part of the path, so callers test it with IsUsableUserName before using a
// card's path.
std::string ProfilePath(const CPlayerResult& p) {
  if (p.local_flag == 1) return kLocalProfilePath;
  return std::string(kUserFolder) + p.user_name + ".dat";
}

std::string UserIniPath(const std::string& user) { return std::string(kUserFolder) + user + ".ini"; }

std::string g_profile_message;

// The last message stays readable through LastProfileMessage; each one also goes to the error
// stream.
void NoteProfileMessage(const std::string& message) {
  g_profile_message = message;
  std::fprintf(stderr, "%s\n", message.c_str());
}

// Writes a file whole beside its folder; false when it could not be.
bool WriteWhole(const std::string& host, const void* data, size_t size) {
  const size_t slash = host.find_last_of('/');
  // The folder is created first, so that a first save has somewhere to go.
  if (slash != std::string::npos) core::CreateHostFolders(host.substr(0, slash));
  return core::ReplaceHostFile(host, data, size);
}

}  // namespace

// Does less than InitNew: no time stamp and no custom colours. The static profile slots are built
// at program start, and this path does not need the colour defaults by then.
CPlayerResult::CPlayerResult() {
  std::fill(std::begin(runtime_words), std::end(runtime_words), -1);
  SetLe32(*this, kVersion, kFormatVersion);
  StampCheckValue();
}

// ---- check value ----

uint32_t CPlayerResult::ComputeCheckValue() const {
  uint32_t byte_sum = 0;
  uint32_t word_sum = 0;
  // The first four bytes hold the check value and are left out, or stamping would change the sum
  // it stores.
  for (size_t i = 4; i < kBytes; ++i) byte_sum += block[i];
  for (size_t i = 4; i + 1 < kBytes; i += 2) word_sum += core::GetLe16(block.data() + i);
  // The low byte is fixed, the next holds the low 8 bits of the byte sum, and the upper half the
  // low 16 bits of the word sum. Sums of 0x1234 and 0x56789 give 0x678934AA.
  return 0xAAu | (byte_sum & 0xFFu) << 8 | (word_sum & 0xFFFFu) << 16;
}

void CPlayerResult::StampCheckValue() { SetLe32(*this, kCheck, ComputeCheckValue()); }

int32_t CPlayerResult::IsValid() const {
  return block[kCheck] == 0xAA && Le32(*this, kCheck) == ComputeCheckValue() ? 1 : 0;
}

// Not a plain test: a block with version 0 or a wrong check value is thrown away for a new one,
// and -1 reports that.
int32_t CPlayerResult::Validate() {
  if (Version() != 0 && IsValid() != 0) return 1;
  InitNew();
  return -1;
}

uint32_t CPlayerResult::Version() const { return Le32(*this, kVersion); }

// Stores the low 32 bits of the seconds since 1970. This changes the block, so the check value has
// to be stamped afterwards.
void CPlayerResult::StampTime() {
  const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
  PlayerRecord_SetCounter(this, kCounterTime, static_cast<int32_t>(static_cast<uint32_t>(now)));
}

// ---- life cycle ----

void CPlayerResult::Reset(int32_t new_side, uint32_t new_local_flag) {
  local_flag = new_local_flag;
  // Set before InitNew, which derives the first byte of the character record from it.
  side = new_side;
  active = 0;
  fresh = 1;
  begin_count = 0;
  rating_change = 0;
  reserved = 0;
  InitNew();
}

// Makes the block that of a new player and clears the persona and info fields beside it. The
// display name, user name, flags and file_damaged stay as they were, so a failed load still knows
// whose profile it is.
void CPlayerResult::InitNew() {
  block.fill(0);
  SetLe32(*this, kVersion, kFormatVersion);
  std::fill(std::begin(runtime_words), std::end(runtime_words), -1);
  block[kCharaRecord] = side != 0 ? 1 : 0;
  // A new player's custom colours are the defaults of the colour edit
  // information, already at the current version (nothing to upgrade). The
  // shell reads that information before it makes any profile.
  save::CustomColorTable defaults = save::CustomColor_Defaults();
  defaults.rows[save::kCustomColorVersionChara][0][0] = save::kCustomColorCurrentVersion;
  save::PackCustomColorTable(block.data() + kColorTable, defaults);
  StampTime();
  // Comes after the last change to the block, so that a new profile passes Validate.
  StampCheckValue();
  name_refresh = 0;
  persona_name.clear();
  persona_value = 0;
  for (auto& line : info_values) std::fill(std::begin(line), std::end(line), 0);
  header_words[0] = -1;
  header_words[1] = header_words[2] = 0;
}

// A nonzero fresh_flag starts from a new profile, zero loads one. The flag stays in fresh, where
// SavePlayerResult later uses it to decide whether the profile may be saved.
int32_t CPlayerResult::Begin(int32_t fresh_flag) {
  if (fresh_flag != 0) {
    const uint8_t kept = block[kCharaRecord];
    InitNew();
    block[kCharaRecord] = kept;
    // InitNew stamped the block before the kept byte went back in, so the check value is renewed.
    StampCheckValue();
  } else {
    Load();
  }
  active = 1;
  fresh = fresh_flag;
  ++begin_count;
  return fresh_flag;
}

// Fills the block from the .dat file, then lays a card user's INI over it. True means a sound file
// for the local profile but a readable INI for a card user. A failure leaves a usable new profile
// in the block.
bool CPlayerResult::LoadFile() {
  file_damaged = 0;
  if (local_flag != 1 && !IsUsableUserName(user_name)) {
    InitNew();
    return false;
  }
  const std::string host = core::ResolveSavePath(ProfilePath(*this));
  std::vector<uint8_t> bytes;
  std::string why;
  // The limit is one byte above the right size, so a file one byte too long can still reach the
  // size test and be reported.
  if (!core::ReadHostFileBounded(host, kBytes + 1, &bytes, &why)) {
    // A missing file is a new player, not an error.
    if (why != "missing")
      NoteProfileMessage("profile: " + host + " " + why + "; a new profile is used");
    InitNew();
    return false;
  }
  if (bytes.size() != kBytes) {
    NoteProfileMessage("profile: " + host + " is " + std::to_string(bytes.size()) + " bytes, not " +
                       std::to_string(kBytes) + "; a new profile is used and the file is kept until it is saved");
    // Tells Save to keep a copy of the bad file before it writes over it.
    file_damaged = 1;
    InitNew();
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), block.begin());
  // Checked before a card user's INI is applied: that stamps the block
  // anew, and a damaged block would then pass as sound.
  if (Validate() < 0) {
    NoteProfileMessage("profile: " + host +
                       " is damaged (its check does not match); a new profile is used and the file is kept until it is "
                       "saved");
    file_damaged = 1;
  }
  bool read = local_flag == 1 && file_damaged == 0;
  if (local_flag != 1) {
    std::vector<uint8_t> text;
    const std::string ini_host = core::ResolveSavePath(UserIniPath(user_name));
    core::CIniFile ini;
    // A card without a readable INI is not reported; the result just stays false.
    if (core::ReadHostFileBounded(ini_host, 1 << 16, &text, nullptr) &&
        ini.LoadText(std::string(text.begin(), text.end()), ini_host)) {
      read = true;
      char value[256] = {};
      // Keys that are absent leave the value from before. The player name goes to display_name,
      // while the other texts are written into the block.
      if (ini.FindKey(kIniSection, "playername") != nullptr) {
        ini.GetString(kIniSection, "playername", value, sizeof value);
        display_name = std::string(value, strnlen(value, kDisplayNameChars));
      }
      if (ini.FindKey(kIniSection, "comment") != nullptr) {
        ini.GetString(kIniSection, "comment", value, sizeof value);
        SetComment(value);
      }
      if (ini.FindKey(kIniSection, "title") != nullptr) {
        ini.GetString(kIniSection, "title", value, sizeof value);
        SetTitle(value);
      }
      if (ini.FindKey(kIniSection, "guild") != nullptr) {
        ini.GetString(kIniSection, "guild", value, sizeof value);
        SetGuild(value);
      }
      for (int32_t c = 0; c < kCharas; ++c) {
        char key[16];
        std::snprintf(key, sizeof key, "RIP_%02d", c);
        const int32_t rating = ini.GetInt(kIniSection, key, 0);
        // A rating of 0 cannot be told from a missing key and leaves the block's rating alone.
        // Ratings lie 8 bytes apart, the value in the first four.
        if (rating != 0) SetLe32(*this, kCharaRecord + kCrRatings + 8 * static_cast<size_t>(c), static_cast<uint32_t>(rating));
      }
      // The INI values changed the block; without a new stamp the Validate below would discard the
      // profile just loaded.
      StampCheckValue();
    }
  }
  Validate();
  return read;
}

namespace {

// Online the profile is the member's, as the session keeps it: its name,
// title, card and counts; ratings only count in a ranked session.
void FillFromNetMember(CPlayerResult& p, const online::NetMemberRecord& m, bool rated) {
  p.persona_name = m.persona_name.substr(0, 63);
  // Makes the next PlayerRecord_GetDisplayName take the persona name just set.
  p.name_refresh = 1;
  p.SetTitle(m.title);
  for (int32_t c = 0; c < CPlayerResult::kCharas; ++c) {
    SetLe32(p, kCharaRecord + kCrRatings + 8 * static_cast<size_t>(c),
            static_cast<uint32_t>(rated ? m.ratings[c] : -1));
    for (int32_t o = 0; o < CPlayerResult::kCharas; ++o) {
      p.SetBattles(c, o, m.battles[c][o]);
      p.SetWins(c, o, m.wins[c][o]);
    }
  }
  // The ids of the card's parts go through PartWord, which gives each of the kinds 0 to 3 its own
  // counter word.
  for (int32_t kind = 0; kind < 4; ++kind) p.SetCountByKind(kind, m.part_ids[kind]);
  for (int32_t i = 0; i < 3; ++i) {
    PlayerRecord_SetCounter(&p, kCounterInfoKinds + i, m.info_kinds[i]);
    for (int32_t v = 0; v < 3; ++v) p.info_values[i][v] = m.info_values[i][v];
  }
}

// In a session with no battle running nobody's record is shown: no name,
// no ratings, counts unknown (0xFFFF). This machine's side keeps its own
// card; both sides wear the local profile's colours.
void FillForSession(CPlayerResult& p, bool local_side, const online::NetMemberRecord* local) {
  p.display_name.clear();
  p.SetTitle(local_side && local != nullptr ? local->title : std::string());
  for (int32_t c = 0; c < CPlayerResult::kCharas; ++c) {
    SetLe32(p, kCharaRecord + kCrRatings + 8 * static_cast<size_t>(c), static_cast<uint32_t>(-1));
    for (int32_t o = 0; o < CPlayerResult::kCharas; ++o) {
      p.SetBattles(c, o, 0xFFFF);
      p.SetWins(c, o, 0xFFFF);
    }
  }
  for (int32_t kind = 0; kind < 4; ++kind)
    p.SetCountByKind(kind, local_side && local != nullptr ? local->part_ids[kind] : -1);
  for (int32_t i = 0; i < 3; ++i) {
    PlayerRecord_SetCounter(&p, kCounterInfoKinds + i, local_side && local != nullptr ? local->info_kinds[i] : 0);
    for (int32_t v = 0; v < 3; ++v) p.info_values[i][v] = local_side && local != nullptr ? local->info_values[i][v] : 0;
  }
  const CPlayerResult& own = PlayerResult_GetLocal();
  // The local profile may itself be the one being filled; it already has its colours, and memcpy
  // must not be given overlapping memory.
  if (&own != &p) {
    std::memcpy(p.block.data() + kColorTable, own.block.data() + kColorTable, kColorTableBytes);
    std::memcpy(p.block.data() + kValueRecord + kVrColorMasks, own.block.data() + kValueRecord + kVrColorMasks,
                4 * CPlayerResult::kCharas);
    std::memcpy(p.block.data() + kCharaRecord + kCrBytesB, own.block.data() + kCharaRecord + kCrBytesB,
                CPlayerResult::kCharas);
  }
}

}  // namespace

// Fills the profile from the best source at hand and returns 1 in each case. The network branches
// return before any file is read, so what they show comes from the session and not from the disk.
int32_t CPlayerResult::Load() {
  online::NetMemberSource& net = online::NetMembers();
  if (online::NetOnlineFlag != 0) {
    // A battle's side with no record (none kept yet) loads as offline.
    online::NetMemberRecord member;
    if (net.Member(side, &member)) {
      // Network state 1 is the ranked one; in other states the member's ratings are hidden.
      FillFromNetMember(*this, member, net.NetworkState() == 1);
      StampCheckValue();
      return 1;
    }
  } else if (net.SessionActive()) {
    online::NetMemberRecord local;
    // In a session without a battle this machine is side 0, so side 1 is filled without a local
    // record.
    const bool have_local = side == 0 && net.LocalMember(&local);
    FillForSession(*this, side == 0, have_local ? &local : nullptr);
    StampCheckValue();
    return 1;
  }
  LoadFile();
  // Online, or with a refresh pending, the persona name replaces the name from the INI. If it is
  // empty, the fallback below supplies one.
  if (online::NetOnlineFlag != 0 || name_refresh != 0) display_name = persona_name;
  // A card whose INI is gone keeps the block its .dat held: making it new
  // here would lose it for good at the next save. A missing or damaged file
  // has already given a new block.
  Validate();
  if (display_name.empty()) display_name = "[UNKNOWN]";
  // The current run of each row starts again at 0 with a load; the best run beside it is kept.
  for (int32_t row = 0; row < kCharas; ++row) SetLe16(*this, RowAt(row) + kRowCurrent, 0);
  StampCheckValue();
  return 1;
}

// Returns 0 when no usable user name is set and 1 once writing was tried. A failed write is told
// through the profile message, not through the result.
int32_t CPlayerResult::Save() {
  StampTime();
  // Follows the time stamp, which alters the block. With the check value fresh, only a version of
  // 0 can make the Validate below start a new block.
  StampCheckValue();
  Validate();
  // Holds for the local profile too, although its path does not contain the name: without a user
  // name nothing is saved.
  if (user_name.empty()) return 0;
  if (local_flag != 1 && !IsUsableUserName(user_name)) {
    NoteProfileMessage("profile: the card user name \"" + user_name + "\" cannot name a file; nothing is written");
    return 0;
  }
  const std::string host = core::ResolveSavePath(ProfilePath(*this));
  // The copy must be taken before the write below replaces the damaged file.
  if (file_damaged != 0) save::KeepBadCopy(host);
  if (WriteWhole(host, block.data(), block.size())) {
    // Cleared only after a successful write, so after a failure the next save still takes care of
    // the damaged file.
    file_damaged = 0;
  } else {
    NoteProfileMessage("profile: " + host + " could not be written; the file is left as it was");
  }
  if (local_flag == 1) return 1;
  // The card user's texts: the whole INI is written anew, "playername" only
  // for a new card (a later save keeps the name the card was made with).
  const std::string ini_host = core::ResolveSavePath(UserIniPath(user_name));
  std::vector<uint8_t> old;
  core::CIniFile ini;
  std::string name = user_name;
  bool had_file = false;
  // An existing INI supplies the name, even one that differs from the user name. If it reads as
  // empty, no playername line is written.
  if (core::ReadHostFileBounded(ini_host, 1 << 16, &old, nullptr)) {
    had_file = true;
    ini.LoadText(std::string(old.begin(), old.end()), ini_host);
    char value[256] = {};
    ini.GetString(kIniSection, "playername", value, sizeof value);
    name = value;
  }
  std::string text = "[data]\r\n";
  if (!had_file || !name.empty()) text += "playername=" + OneLine(name) + "\r\n";
  text += "title=" + OneLine(Title()) + "\r\n";
  // The guild line has text only while the plate base counter is 2; otherwise its value is empty.
  text += "guild=" + OneLine(PlayerRecord_GetNameIfKind2(*this).name) + "\r\n";
  text += "comment=" + OneLine(Comment()) + "\r\n";
  if (had_file) {
    // Keys this game does not write (the ratings a card was given) stay.
    for (int32_t c = 0; c < kCharas; ++c) {
      char key[16];
      std::snprintf(key, sizeof key, "RIP_%02d", c);
      if (ini.FindKey(kIniSection, key) != nullptr)
        text += std::string(key) + "=" + std::to_string(ini.GetInt(kIniSection, key, 0)) + "\r\n";
    }
  }
  if (!WriteWhole(ini_host, text.data(), text.size()))
    NoteProfileMessage("profile: " + ini_host + " could not be written; the file is left as it was");
  return 1;
}

// Copies the block with its check value and nothing else: side, names and flags remain those of
// the target.
void CPlayerResult::CopyBlock(const CPlayerResult& source) { block = source.block; }

// ---- typed views ----

uint16_t CPlayerResult::Battles(int32_t c, int32_t o) const {
  return ValidChara(c) && ValidChara(o) ? Le16(*this, RowAt(c) + kRowBattles + 2 * static_cast<size_t>(o)) : 0;
}
uint16_t CPlayerResult::Wins(int32_t c, int32_t o) const {
  return ValidChara(c) && ValidChara(o) ? Le16(*this, RowAt(c) + kRowWins + 2 * static_cast<size_t>(o)) : 0;
}
// Writes one cell. Neither the totals in row and column 39 nor the check value follow, so a caller
// that sets cells has to see to both.
void CPlayerResult::SetBattles(int32_t c, int32_t o, uint16_t n) {
  if (ValidChara(c) && ValidChara(o)) SetLe16(*this, RowAt(c) + kRowBattles + 2 * static_cast<size_t>(o), n);
}
void CPlayerResult::SetWins(int32_t c, int32_t o, uint16_t n) {
  if (ValidChara(c) && ValidChara(o)) SetLe16(*this, RowAt(c) + kRowWins + 2 * static_cast<size_t>(o), n);
}
uint16_t CPlayerResult::SessionBest(int32_t c) const { return ValidChara(c) ? Le16(*this, RowAt(c) + kRowBest) : 0; }
uint16_t CPlayerResult::SessionCurrent(int32_t c) const {
  return ValidChara(c) ? Le16(*this, RowAt(c) + kRowCurrent) : 0;
}
int32_t CPlayerResult::GetRating(int32_t c) const {
  // The word is read back as signed, so a stored 0xFFFFFFFF appears as -1, no rating.
  return ValidChara(c) ? static_cast<int32_t>(Le32(*this, kCharaRecord + kCrRatings + 8 * static_cast<size_t>(c))) : 0;
}
uint64_t CPlayerResult::BestScore(int32_t c) const {
  if (!ValidChara(c)) return 0;
  const size_t at = kBestScore + 8 * static_cast<size_t>(c);
  // The score is stored as two 32-bit words, the low one first.
  return static_cast<uint64_t>(Le32(*this, at)) | static_cast<uint64_t>(Le32(*this, at + 4)) << 32;
}
uint32_t CPlayerResult::BestTime(int32_t c) const {
  return ValidChara(c) ? Le32(*this, kBestTime + 4 * static_cast<size_t>(c)) : 0;
}
uint32_t CPlayerResult::BestCount(int32_t c) const {
  return ValidChara(c) ? Le32(*this, kBestCount + 4 * static_cast<size_t>(c)) : 0;
}
namespace {
// Does not check its argument: anything but 0 and 1 means the third set. The two callers test the
// range first.
size_t CharaByteSet(int32_t set) {
  return set == 0 ? kCharaBytes1 : set == 1 ? kCharaBytes2 : kCharaBytes3;
}
}  // namespace
uint8_t CPlayerResult::CharaByte(int32_t set, int32_t c) const {
  return set >= 0 && set < 3 && ValidChara(c) ? block[CharaByteSet(set) + static_cast<size_t>(c)] : 0;
}
void CPlayerResult::SetCharaByte(int32_t set, int32_t c, uint8_t value) {
  if (set >= 0 && set < 3 && ValidChara(c)) block[CharaByteSet(set) + static_cast<size_t>(c)] = value;
}
uint8_t CPlayerResult::FavouriteColour(int32_t c) const {
  return ValidChara(c) ? block[kCharaRecord + kCrBytesA + static_cast<size_t>(c)] : 0;
}
void CPlayerResult::SetFavouriteColour(int32_t c, uint8_t value) {
  if (ValidChara(c)) block[kCharaRecord + kCrBytesA + static_cast<size_t>(c)] = value;
}
uint32_t CPlayerResult::TimeOfDayCount(int32_t slot) const {
  return slot >= 0 && slot < 4 ? Le32(*this, kCharaRecord + kCrTimeOfDay + 4 * static_cast<size_t>(slot)) : 0;
}
std::string CPlayerResult::Title() const { return TextAt(*this, kTitle, kTitleChars + 1); }
std::string CPlayerResult::Comment() const { return TextAt(*this, kComment, kCommentChars + 1); }
std::string CPlayerResult::Guild() const { return TextAt(*this, kGuild, kGuildChars + 1); }
void CPlayerResult::SetTitle(const std::string& text) { PutText(*this, kTitle, kTitleChars, text); }
void CPlayerResult::SetComment(const std::string& text) { PutText(*this, kComment, kCommentChars, text); }
void CPlayerResult::SetGuild(const std::string& text) { PutText(*this, kGuild, kGuildChars, text); }

namespace {
// Maps a card part to its counter word. Kinds outside 0 to 3 end at the time word, so callers
// should pass only those four.
int32_t PartWord(int32_t kind) {
  switch (kind) {
    case 0: return kCounterFrame;
    case 1: return kCounterPanel;
    case 2: return kCounterCharaPicture;
    case 3: return kCounterPlateBase;
    default: return kCounterTime;
  }
}
// Colours 10 to 41 are the 32 bits of a character's unlock mask; colours below 10 need no unlock.
constexpr int32_t kFirstMaskColour = 10;
constexpr int32_t kLastMaskColour = 41;
}  // namespace

int32_t CPlayerResult::GetPartIdByKind(int32_t kind) const { return PlayerRecord_GetCounter(*this, PartWord(kind)); }
void CPlayerResult::SetCountByKind(int32_t kind, int32_t id) { PlayerRecord_SetCounter(this, PartWord(kind), id); }

// Colours outside the mask count as unlocked before the character is even looked at. Colour 12
// tests bit 2 of the character's mask.
bool CPlayerResult::IsColorUnlocked(int32_t c, int32_t colour) const {
  if (colour < kFirstMaskColour || colour > kLastMaskColour) return true;
  if (!ValidChara(c)) return false;
  const uint32_t mask = Le32(*this, kValueRecord + kVrColorMasks + 4 * static_cast<size_t>(c));
  return (mask >> (colour - kFirstMaskColour) & 1u) != 0;
}
// A profile that is not active offers just the colours 0 to 9, whatever its mask says.
bool CPlayerResult::IsColorUnlockedIfActive(int32_t c, int32_t colour) const {
  if (active == 0) return colour >= 0 && colour < kFirstMaskColour;
  return IsColorUnlocked(c, colour);
}
void CPlayerResult::SetColorUnlocked(int32_t c, int32_t colour) {
  if (!ValidChara(c) || colour < kFirstMaskColour || colour > kLastMaskColour) return;
  const size_t at = kValueRecord + kVrColorMasks + 4 * static_cast<size_t>(c);
  // The one is unsigned because colour 41 uses bit 31.
  SetLe32(*this, at, Le32(*this, at) | 1u << (colour - kFirstMaskColour));
}

// ---- counters ----

namespace {

// Stops at 65,535, where one more would wrap the 16-bit word to 0.
void AddCapped(CPlayerResult& p, size_t at) {
  const uint16_t n = Le16(p, at);
  if (n < kCountCap) SetLe16(p, at, static_cast<uint16_t>(n + 1));
}

// Row 39 from rows 0 to 38: each opponent's column sum, and in column 39
// the sum of every character's total.
void SumTotals(CPlayerResult& p, size_t field) {
  for (int32_t o = 0; o < CPlayerResult::kCharas; ++o) {
    uint32_t column = 0;
    // Added in 32 bits, since 39 full cells come to 2,555,865; the total is capped when it is
    // stored.
    for (int32_t c = 0; c < kTotal; ++c) column += Le16(p, RowAt(c) + field + 2 * static_cast<size_t>(o));
    SetLe16(p, RowAt(kTotal) + field + 2 * static_cast<size_t>(o),
            static_cast<uint16_t>(std::min<uint32_t>(column, kCountCap)));
  }
}

}  // namespace

void CPlayerResult::AddCharaCount(int32_t chara, int32_t opponent, int32_t won) {
  // Row 39 is made from the others and cannot be counted into. As an opponent 39 is allowed and
  // stands for an offline match.
  if (!ValidChara(chara) || chara == kTotal || !ValidChara(opponent) || active == 0) return;
  // A character's column 39 counts every match it played, offline ones
  // (opponent 39) among them: summing columns 0 to 38 again would lose them.
  // Counts stop at 65,535: a player's 65,536th match must not read as none.
  const size_t row = RowAt(chara);
  if (opponent != kTotal) AddCapped(*this, row + kRowBattles + 2 * static_cast<size_t>(opponent));
  AddCapped(*this, row + kRowBattles + 2 * kTotal);
  if (won != 0) {
    if (opponent != kTotal) AddCapped(*this, row + kRowWins + 2 * static_cast<size_t>(opponent));
    AddCapped(*this, row + kRowWins + 2 * kTotal);
  }
  // The column totals come last, built from the cells just raised. If character 3 beats 5, cells 5
  // and 39 of row 3 go up, and row 39 is summed again.
  SumTotals(*this, kRowBattles);
  SumTotals(*this, kRowWins);
}

// Sets the current run and raises the best. An inactive profile still takes the current value, but
// its bests do not move.
void CPlayerResult::SetCharaCounter(int32_t chara, int32_t value) {
  if (!ValidChara(chara)) return;
  // Held to the 16-bit range before the cast: 70,000 becomes 65,535 and -1 becomes 0.
  const uint16_t v = static_cast<uint16_t>(std::clamp(value, 0, static_cast<int32_t>(kCountCap)));
  SetLe16(*this, RowAt(chara) + kRowCurrent, v);
  if (active == 0) return;
  const uint16_t best = std::max(SessionBest(chara), v);
  SetLe16(*this, RowAt(chara) + kRowBest, best);
  SetLe16(*this, RowAt(kTotal) + kRowBest, std::max(SessionBest(kTotal), best));
}

// Stores a rating and looks for the best-rated character again. The search also runs when the
// character is invalid or the profile inactive; only the store is skipped then.
void CPlayerResult::SetCharaValueAndTotal(int32_t chara, int32_t value) {
  const size_t ratings = kCharaRecord + kCrRatings;
  if (ValidChara(chara) && active != 0) SetLe32(*this, ratings + 8 * static_cast<size_t>(chara), static_cast<uint32_t>(value));
  int32_t best = 0;
  int32_t best_chara = -1;
  for (int32_t c = 0; c < kTotal; ++c) {
    // Only ratings above 0 can win, and a tie stays with the lower index. If none is above 0, the
    // best-character counter keeps its old value.
    if (GetRating(c) > best) {
      best = GetRating(c);
      best_chara = c;
    }
  }
  if (best_chara >= 0) PlayerRecord_SetCounter(this, kCounterBestChara, best_chara);
  for (int32_t row = 0; row < kCharas; ++row) SetLe16(*this, RowAt(row), 0);
  SetLe32(*this, ratings + 8 * kTotal, 0);
  SetLe32(*this, ratings + 8 * kTotal + 4, 0);
}

void CPlayerResult::CountTimeOfDayPlay() {
  core::CSysTimeAccess now;
  now.Update();
  CountTimeOfDayPlayAt(now.hour);
}

void CPlayerResult::CountTimeOfDayPlayAt(int32_t hour) {
  if (active == 0) return;
  // Hours 6 to 11 are slot 0, 12 to 15 slot 1, 16 to 19 slot 2. The rest, from 20 over midnight to
  // 5, is slot 3.
  const int32_t slot = hour >= 6 && hour <= 11 ? 0 : hour >= 12 && hour <= 15 ? 1 : hour >= 16 && hour <= 19 ? 2 : 3;
  const size_t at = kCharaRecord + kCrTimeOfDay;
  SetLe32(*this, at + 4 * static_cast<size_t>(slot), TimeOfDayCount(slot) + 1);
  int32_t most = 0;
  for (int32_t s = 1; s < 4; ++s)
    if (TimeOfDayCount(s) > TimeOfDayCount(most)) most = s;
  // The most-used slot is stored as a counter; on a tie the lower slot stays.
  PlayerRecord_SetCounter(this, kCounterTimeOfDay, most);
}

// Keeps the higher score and tells whether it was raised; an equal score does not count as a new
// best.
bool CPlayerResult::UpdateBestScore(int32_t chara, uint64_t score) {
  if (active == 0 || !ValidChara(chara)) return false;
  const bool raised = score > BestScore(chara);
  auto put = [this](int32_t c, uint64_t v) {
    const size_t at = kBestScore + 8 * static_cast<size_t>(c);
    SetLe32(*this, at, static_cast<uint32_t>(v));
    SetLe32(*this, at + 4, static_cast<uint32_t>(v >> 32));
  };
  if (raised) put(chara, score);
  uint64_t top = 0;
  // The overall best is worked out from all characters on each call, so it comes right even when
  // this score raised nothing.
  for (int32_t c = 0; c < kTotal; ++c) top = std::max(top, BestScore(c));
  put(kTotal, top);
  return raised;
}

bool CPlayerResult::UpdateBestTime(int32_t chara, uint32_t time) {
  if (active == 0 || !ValidChara(chara)) return false;
  const uint32_t kept = BestTime(chara);
  // A kept time of 0 means none yet, so the first time is taken whatever it is.
  const bool raised = kept == 0 || time < kept;
  if (raised) SetLe32(*this, kBestTime + 4 * static_cast<size_t>(chara), time);
  uint32_t low = 0;
  for (int32_t c = 0; c < kTotal; ++c) {
    const uint32_t t = BestTime(c);
    // Zero entries are passed over; otherwise one character without a time would make the overall
    // best 0.
    if (t != 0 && (low == 0 || t < low)) low = t;
  }
  SetLe32(*this, kBestTime + 4 * kTotal, low);
  return raised;
}

bool CPlayerResult::UpdateBestCount(int32_t chara, uint32_t count) {
  if (active == 0 || !ValidChara(chara)) return false;
  const bool raised = count > BestCount(chara);
  if (raised) SetLe32(*this, kBestCount + 4 * static_cast<size_t>(chara), count);
  uint32_t top = 0;
  for (int32_t c = 0; c < kTotal; ++c) top = std::max(top, BestCount(c));
  SetLe32(*this, kBestCount + 4 * kTotal, top);
  return raised;
}

// ---- free functions ----

int32_t PlayerRecord_GetCounter(const CPlayerResult& record, int32_t index) {
  if (index < 0 || index >= CPlayerResult::kCounterCount) return 0;
  return static_cast<int32_t>(Le32(record, kCounters + 4 * static_cast<size_t>(index)));
}

// Ignores a null record or an index out of range. The check value is not renewed here; the caller
// stamps it after its last change.
void PlayerRecord_SetCounter(CPlayerResult* record, int32_t index, int32_t value) {
  if (record == nullptr || index < 0 || index >= CPlayerResult::kCounterCount) return;
  SetLe32(*record, kCounters + 4 * static_cast<size_t>(index), static_cast<uint32_t>(value));
}

// Reading the name can change the record: online the persona name is copied in on each call,
// offline once per pending refresh. The reference is to the record's own string and follows later
// changes.
const std::string& PlayerRecord_GetDisplayName(CPlayerResult* record) {
  if (online::NetOnlineFlag != 0 || record->name_refresh != 0) {
    record->display_name = record->persona_name;
    record->name_refresh = 0;
  }
  return record->display_name;
}

void PlayerRecord_SetDisplayName(CPlayerResult* record, const std::string& text) {
  // Called to use up a pending refresh, which would otherwise overwrite the new text at the next
  // read. While online the persona name still wins there.
  PlayerRecord_GetDisplayName(record);
  record->display_name = text;
}

PlayerRecordName PlayerRecord_GetNameIfKind2(const CPlayerResult& record) {
  const int32_t kind = PlayerRecord_GetCounter(record, kCounterPlateBase);
  return PlayerRecordName{kind == 2 ? record.Guild() : std::string(), kind};
}

// Moves words 15 and 16 up by one and marks word 15 as done. Values 5 and 8 in 15 and 16 become
// the mark in 15, 5 in 16 and 8 in 17; a second call finds the mark and changes nothing.
void PlayerRecord_UnpackBytes(CPlayerResult* record) {
  for (int32_t w : {17, 15, 16})
    if (PlayerRecord_GetCounter(*record, w) == kUnpackMark) return;
  // Word 16 has to move first, as the next line overwrites it.
  PlayerRecord_SetCounter(record, 17, PlayerRecord_GetCounter(*record, 16));
  PlayerRecord_SetCounter(record, 16, PlayerRecord_GetCounter(*record, 15));
  PlayerRecord_SetCounter(record, 15, kUnpackMark);
}

// Built on the first call and kept until the program ends, so the reference may be held. The flag
// 1 sends it to the fixed local file.
CPlayerResult& PlayerResult_GetLocal() {
  static CPlayerResult local = [] {
    CPlayerResult p;
    p.local_flag = 1;
    return p;
  }();
  return local;
}

// The name must work as one file name inside the user folder: no separators, no dot names, no line
// breaks or zero bytes, at most 64 bytes.
bool IsUsableUserName(const std::string& user) {
  if (user.empty() || user.size() > 64 || user == "." || user == "..") return false;
  return user.find_first_of("/\\\r\n") == std::string::npos && user.find('\0') == std::string::npos;
}

// Reads just the name from a card's INI, without loading a profile. A name that turns out empty
// gives false but has already replaced *out.
bool ReadUserCardName(const std::string& user, std::string* out) {
  if (out == nullptr || !IsUsableUserName(user)) return false;
  const std::string host = core::ResolveSavePath(UserIniPath(user));
  std::vector<uint8_t> text;
  core::CIniFile ini;
  if (!core::ReadHostFileBounded(host, 1 << 16, &text, nullptr) ||
      !ini.LoadText(std::string(text.begin(), text.end()), host))
    return false;
  char value[256] = {};
  ini.GetString(kIniSection, "playername", value, sizeof value);
  *out = std::string(value, strnlen(value, kDisplayNameChars));
  return !out->empty();
}

std::string StampLocalDateTime() {
  core::CSysTimeAccess now;
  now.Update();
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", now.year, now.month, now.day, now.hour, now.minute,
                now.second);
  const std::string out = text;
  // The stamp is 14 digits or nothing; a field wider than its format, such as a five-digit year,
  // gives an empty text.
  return out.size() == 14 ? out : std::string();
}

// ---- play bonus table and levels ----

PlayBonusTable& GetPlayBonusTable() {
  static PlayBonusTable table;
  return table;
}

bool PlayBonusTable_Load(const char* path) {
  PlayBonusTable& t = GetPlayBonusTable();
  // Back to the defaults first, so a script that fails to load does not leave values from an
  // earlier table.
  t = PlayBonusTable{};
  core::CSquirrel vm(1024);
  if (path == nullptr || !vm.LoadScriptFile(path, path)) return false;
  const Sqrat::Object table = core::GetSlotObject(Sqrat::RootTable(vm.GetVM()), "PlayBonus_Table");
  if (table.GetType() == squirrel::OT_TABLE) {
    t.bonus[0] = core::GetSlotInt(table, "GameStart", t.bonus[0]);
    t.bonus[2] = core::GetSlotInt(table, "VsStart", t.bonus[1]);
    t.bonus[1] = core::GetSlotInt(table, "VsWin", t.bonus[2]);
    t.bonus[3] = core::GetSlotInt(table, "DayBonus", t.bonus[3]);
    t.level_base = core::GetSlotInt(table, "LevelVal_Base", t.level_base);
    t.level_plus = core::GetSlotInt(table, "LevelVal_Plus", t.level_plus);
  }
  vm.UnloadScript(path);
  // With a negative step the thresholds would fall as the level rises.
  if (t.level_plus < 0) {
    std::fprintf(stderr, "%s: LevelVal_Plus %d is below 0; 0 is used\n", path, t.level_plus);
    t.level_plus = 0;
  }
  return true;
}

int32_t PlayBonus_Get(int32_t index) {
  if (index < 0 || index > 3) return 0;
  return GetPlayBonusTable().bonus[index];
}

namespace {

// The step grows with each level. With a base of 100 and a plus of 50, levels 1, 2 and 3 end at
// 100, 150 and 250 points. The 64-bit argument keeps the product from overflowing 32 bits.
int64_t Threshold64(int64_t level) {
  const PlayBonusTable& t = GetPlayBonusTable();
  return t.level_base + t.level_plus * level * (level - 1) / 2;
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

int32_t Level_Threshold(int32_t level) { return Clamp32(Threshold64(level)); }

// Finds the first level whose threshold lies above the points: with thresholds 100, 150 and 250,
// 120 points are level 2 and exactly 150 are level 3. Negative points stop at level 1.
int32_t Level_FromPoints(int32_t points) {
  if (points == 0) return 1;
  // The thresholds grow with the square of the level: a few tens of
  // thousands of steps reach any 32-bit total, and the cap keeps a table
  // whose step is 0 from searching for ever.
  constexpr int32_t kLevelCap = 1 << 20;
  for (int32_t level = 1; level < kLevelCap; ++level) {
    const int64_t threshold = Threshold64(level);
    // A threshold of 0 or less, as from an empty table, ends the search at that level.
    if (threshold <= 0 || points < threshold) return level;
  }
  return kLevelCap;
}

void CPlayerResult::AddGradePoints(int32_t index) {
  // The total wraps as the profile's 32-bit word does; it is not capped.
  const int32_t points = static_cast<int32_t>(static_cast<uint32_t>(PlayerRecord_GetCounter(*this, kCounterGradePoints)) +
                                              static_cast<uint32_t>(PlayBonus_Get(index)));
  const int32_t level = Level_FromPoints(points);
  PlayerRecord_SetCounter(this, kCounterGradePoints, points);
  PlayerRecord_SetCounter(this, kCounterLevel, level);
  // The distance to the end of the current level: 120 points at level 2 with a threshold of 150
  // leave 30. It is taken in 64 bits because a negative total could overflow the subtraction.
  PlayerRecord_SetCounter(this, kCounterPointsToNext, Clamp32(Threshold64(level) - points));
}

namespace save {

namespace {

ProfileSlot g_slots[2];

}  // namespace

// Any side other than 1 gives slot 0, so callers that must refuse a bad side check it themselves.
ProfileSlot& GetProfileSlot(int32_t side) { return g_slots[side == 1 ? 1 : 0]; }

void ResetProfileSlots() {
  for (ProfileSlot& slot : g_slots) slot = ProfileSlot{};
  // Slot 1 must know its side before it is used: InitNew and Load both read it.
  g_slots[1].profile.side = 1;
}

void ProfileCache_StoreSlot(int32_t slot) {
  if (slot == 0 || slot == 1) GetProfileSlot(slot).profile.CopyBlock(PlayerResult_GetLocal());
}

// Takes a block received for a side; received must hold kBytes bytes. InitNew is there for the
// fields outside the block, since the copy at the end replaces the block whole, check value
// included.
void RefillSideProfile(int32_t side, const uint8_t* received) {
  if ((side != 0 && side != 1) || received == nullptr) return;
  CPlayerResult& p = GetProfileSlot(side).profile;
  const uint8_t kept = p.block[kCharaRecord];
  p.InitNew();
  p.block[kCharaRecord] = kept;
  ++p.begin_count;
  p.active = 1;
  // Marks the profile as not loaded from a file, so SavePlayerResult does not write it out.
  p.fresh = 1;
  std::copy(received, received + kBytes, p.block.begin());
}

bool UsesPlayerResults() { return core::GetSystemSettings().Battle.UserCards != 0; }

void SavePlayerResult(int32_t side) {
  if (side != 0 && side != 1) return;
  CPlayerResult& p = GetProfileSlot(side).profile;
  // Only a profile that Begin loaded is saved; a fresh one would otherwise write over the player's
  // file.
  if (p.fresh == 0) p.Save();
}

const std::string& LastProfileMessage() { return g_profile_message; }

}  // namespace save
