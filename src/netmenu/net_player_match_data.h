// Public header of src/netmenu (namespace netmenu): what the player-match
// menus keep between their screens: the root, search and create menus'
// results, the room data block with its nine member rows, the block of up
// to 32 search results, the room detail assembled part by part for the
// room under the cursor, and the small records beside them.
//
// Every record has a reset to the values listed with it; copies go field
// by field into a reset target, counts are bounded by the rows they index
// (9 member rows, 32 search results) and texts by 255 characters. The
// screens own one set of them (no process-wide instance). Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "netmenu/net_match_records.h"
#include "netmenu/net_menu_records.h"
#include "online/net_select_entry.h"

namespace netmenu {

inline constexpr int32_t kRoomMemberRows = 9;
inline constexpr int32_t kSearchResultRooms = 32;
inline constexpr size_t kMenuTextChars = kMenuTextBytes - 1;

// 0 nothing chosen, 1 open, 2..6 entry 1..5 of the root menu chosen.
struct CPlayerMatchRootMenuResult {
  virtual ~CPlayerMatchRootMenuResult() = default;
  int32_t result = 0;
  void Open() { result = 1; }
  void Choose(int32_t entry) { result = entry + 1; }
  void Reset() { result = 0; }
};

struct CPlayerMatchRootMenuConfig {
  virtual ~CPlayerMatchRootMenuConfig() = default;
  uint8_t compact = 0;
  uint8_t preset_a = 0, preset_b = 0, preset_c = 0, preset_d = 0;
  int32_t value1 = 0, value2 = 0;
  void Reset() {
    compact = preset_a = preset_b = preset_c = preset_d = 0;
    value1 = value2 = 0;
  }
  // The entry the first preset set puts the cursor on (A 2, B and C 1,
  // D 0), that preset cleared; -1 when none is set.
  int32_t TakePreset();
};

struct CPlayerMatchSearchMenuResult {
  enum State : int32_t { kNone = 0, kOpen = 1, kDecided = 2, kCancelled = 3, kThirdWay = 4 };
  static constexpr int32_t kValues = 11;
  virtual ~CPlayerMatchSearchMenuResult() = default;
  int32_t state = kNone;
  int32_t condition[kValues] = {};
  void Begin() {
    Reset();
    state = kOpen;
  }
  void Reset() {
    state = kNone;
    for (int32_t& v : condition) v = 0;
  }
  // The menu closes: rows 3..9 of the menu, then 0, 1, 0, then row 1.
  void Close(int32_t closing_state, const int32_t rows3to9[7], int32_t row1);
  void Read(int32_t out[kValues]) const;
  void Write(const int32_t in[kValues]);
};

struct CPlayerMatchCreateMenuDrawData {
  virtual ~CPlayerMatchCreateMenuDrawData() = default;
  std::string room_text1;
  std::string room_text2;
  void SetTexts(const std::string& a, const std::string& b) {
    room_text1 = a.substr(0, kMenuTextChars);
    room_text2 = b.substr(0, kMenuTextChars);
  }
  void Clear() {
    room_text1.clear();
    room_text2.clear();
  }
};

// ---- small records ----

struct NetMenuPairEntry {
  uint8_t valid = 0;
  int32_t a = 0;
  int32_t b = 0;
  void Set(int32_t x, int32_t y) {
    a = x;
    b = y;
    valid = 1;
  }
};
struct NetMenuStatusRecord {
  uint8_t valid = 0;
  NetMenuPairEntry first;
  NetMenuPairEntry second;
  void Set(const NetMenuPairEntry& x, const NetMenuPairEntry& y) {
    first = x;
    second = y;
    valid = 1;
  }
  void Clear() { *this = NetMenuStatusRecord(); }
};
struct NetMenuFiveValues {
  int32_t values[5] = {0, -1, 2, 0, 0};
  void Reset() { *this = NetMenuFiveValues(); }
};

// ---- the room data block ----

struct LocalMemberRecord {
  int32_t selection_a[6] = {-1, 0, 0, -1, 0, 0};
  int32_t value_a[3] = {0, -1, 0};
  uint8_t flag_a = 0;
  int32_t selection_b[6] = {-1, 0, 0, -1, 0, 0};
  uint8_t flag_b = 0;
  int32_t value_b[3] = {-1, 0, 0};
  void Reset() { *this = LocalMemberRecord(); }
};

struct PlayerMatchSlotRow {
  int32_t slot = -1;
  int32_t ids[5] = {};
  uint16_t short_value = 0;
  int32_t value0 = 0, value1 = 0;
  int32_t index1 = -1;
  uint8_t flag0 = 0;
  int32_t value2 = 0, value3 = 0;
  uint8_t flag1 = 0;
  int32_t value4 = 0;
  online::CNetMemberId member_id;
  int32_t value5 = 0;
  int32_t value6 = 0, value7 = 0;  // left as they were by the reset
  int32_t index2 = -1;
  uint16_t times[6] = {};
  void Reset();
};

struct PlayerMatchMemberRow {
  int32_t slot = -1;
  int32_t value0 = -1;
  int32_t value1 = 0;
  int32_t value2 = 0;  // left as it was by the reset
  int32_t value3 = 0;
  online::CNetMemberId member_id;
  CMenuItem item;
  int32_t value4 = 0;
  NetDateRecord date;
  uint8_t flag = 0;
  int32_t value5 = 0;
  int32_t value6 = 0;  // left as it was by the reset
  void Reset();
  void Init(int32_t s, int32_t v0) {
    Reset();
    slot = s;
    value0 = v0;
  }
  // The rows' building was abandoned: date, item and member id only.
  void Cleanup() {
    date.Clear();
    item.Clear();
    member_id.Clear();
  }
};

class PlayerMatchRoomData {
 public:
  PlayerMatchRoomData() { FullReset(); }
  void Reset();
  // The owner entry and text too.
  void FullReset();
  // Stores b, c, d, e, a, f, g in field order.
  void SetRules(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g);
  void SetOwner(const CMenuItemText& owner, int32_t mode) {
    owner_.CopyFrom(owner);
    mode_ = mode;
  }
  // False once nine rows are held.
  bool AddRow(const PlayerMatchSlotRow& row);
  // Copies the rows in use (at most nine); their number.
  int32_t CollectRoomMemberRows(PlayerMatchSlotRow out[kRoomMemberRows]) const;
  void ResetRows();
  const LocalMemberRecord& local() const { return local_; }
  void SetLocal(const LocalMemberRecord& r) { local_ = r; }
  int32_t row_count() const { return row_count_; }
  const int32_t* rule_values() const { return rules_; }
  bool rule_valid() const { return rule_valid_ != 0; }
  int32_t mode() const { return mode_; }
  const CMenuItemText& owner() const { return owner_; }
  NetMenuStatusRecord& status() { return status_; }

 private:
  uint8_t flags_[2] = {};
  CMenuItemText owner_;
  LocalMemberRecord local_;
  PlayerMatchSlotRow rows_[kRoomMemberRows];
  int32_t row_count_ = 0;
  int32_t value0_ = 0;
  uint8_t rule_valid_ = 0;
  int32_t rules_[7] = {0, -1, -1, -1, -1, 0, 0};
  int32_t value1_ = 0;
  int32_t mode_ = 2;
  NetMenuStatusRecord status_;
};

// ---- the search results ----

struct PlayerMatchRoomEntry {
  int32_t room_index = -1;
  uint16_t flags16 = 0;
  uint8_t flag8 = 0;
  std::string name;
  int32_t data[4] = {};
  uint16_t data16 = 0;
  int32_t value0 = 0;
  online::CNetMemberId owner_id;
  int32_t value1 = 0;
  int32_t member_slots[kRoomMemberRows] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  online::CNetMemberId members[kRoomMemberRows];
  int32_t values[6] = {};
  int32_t extra[4] = {};  // left as they were by the reset
  int32_t owner_slot = -1;
  int32_t settings_head[5] = {0, 0, 2, 0, -1};
  uint8_t settings_byte = 0;
  int32_t settings[14] = {0, 0, 0, 0, 9, 0, 0, 0, 2, 2, 0, 0, 4, 1};
  void Reset();
};

class PlayerMatchSearchResults {
 public:
  PlayerMatchSearchResults() { Reset(); }
  void Reset();
  // Copies count entries of the session layer's room list, at most 32.
  int32_t ApplyToRows(const PlayerMatchRoomEntry* entries, int32_t count);
  // Copies the held entries (at most 32) into out; their number.
  int32_t Copy(PlayerMatchRoomEntry out[kSearchResultRooms]) const;
  int32_t count() const { return count_; }
  const PlayerMatchRoomEntry& entry(int32_t i) const { return entries_[i >= 0 && i < kSearchResultRooms ? i : 0]; }

 private:
  PlayerMatchRoomEntry entries_[kSearchResultRooms];
  int32_t count_ = 0;
  int32_t values_[4] = {};
  online::CNetMemberId searcher_;
};

// ---- the room detail of the room under the cursor ----

class PlayerMatchRoomDetail {
 public:
  enum Part : uint32_t { kValue = 1, kName = 2, kOwner = 4, kCounts = 8, kRules = 16, kAll = 31 };
  PlayerMatchRoomDetail() { Reset(); }
  void Reset();
  void SetValue(int32_t v) {
    value_ = v;
    parts_ |= kValue;
  }
  // At most 255 characters are kept.
  void SetName(const std::string& name) {
    name_ = name.substr(0, kMenuTextChars);
    parts_ |= kName;
  }
  void SetOwnerPart(int32_t owner_slot, const online::CNetMemberId& owner_id, const CMenuItem& item,
                    const NetDateRecord& date, int32_t date_value);
  void SetCounts(const int32_t counts[4]);
  void SetRules(const int32_t rules[15]);
  void SetOwnerText(const CMenuItemText& owner) { owner_.CopyFrom(owner); }
  bool IsComplete() const { return (parts_ & kAll) == kAll; }
  uint32_t parts() const { return parts_; }
  const std::string& name() const { return name_; }
  int32_t rule(int32_t i) const { return i >= 0 && i < 15 ? rules_[i] : 0; }
  int32_t owner_slot() const { return owner_slot_; }
  int32_t date_value() const { return date_value_; }

 private:
  uint32_t parts_ = 0;
  uint32_t spare_ = 0;
  int32_t value_ = 0;
  std::string name_;
  CMenuItem item_;
  NetDateRecord date_;
  int32_t date_value_ = -1;
  int32_t owner_slot_ = 0;
  online::CNetMemberId owner_id_;
  CMenuItemText owner_;
  int32_t counts_[4] = {};
  int32_t rules_[15] = {};
};

}  // namespace netmenu
