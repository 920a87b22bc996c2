// Public header of src/netmenu (namespace netmenu): the plain records the
// network menus pass players around in (player entry, menu item, menu item
// text, match setting, match condition and their holders), the rank-match
// result records and the lobby member list.
//
// Every record is a plain value with an explicit cleared state; a copy
// goes field by field into a cleared target. Identifiers not set are -1.
// Texts are kept to 255 characters and always end; a list holds at most
// its fixed number of entries and refuses more. The screens own them (no
// process-wide instance here). Game thread only.
#pragma once

#include <cstdint>

#include "online/net_select_entry.h"

namespace netmenu {

inline constexpr size_t kMenuTextBytes = 256;

// Copies at most 255 characters of `text` (null: none) and ends them;
// the rest of the buffer is zeroed.
void CopyMenuText(char out[kMenuTextBytes], const char* text);

struct CNetEntry {
  uint8_t valid = 0;
  uint64_t user_id = 0;
  uint8_t flag0 = 0;
  uint8_t flag1 = 0;
  uint8_t flag2 = 0;
  int32_t extra = 0;

  void Set(uint64_t user, uint8_t f0, uint8_t f1, uint8_t f2);
  // Copies the id, the flags and valid; extra stays 0.
  void CopyFrom(const CNetEntry& other);
  void Clear() { *this = CNetEntry(); }
  bool SameUser(const CNetEntry& other) const { return user_id == other.user_id; }
};

struct CMenuItem {
  uint8_t valid = 0;
  int32_t item_a = -1;
  int32_t item_b = -1;
  CNetEntry entry;
  int32_t value = 0;  // left as it was by clears and by Init without a value

  void Init(const CNetEntry& player, int32_t a, int32_t b);
  void Init(const CNetEntry& player, int32_t a, int32_t b, int32_t v);
  void CopyFrom(const CMenuItem& other);
  void Clear();
};

struct CMenuItemText {
  CNetEntry entry;
  char text[kMenuTextBytes] = {};

  void Set(const CNetEntry& player, const char* source);
  void CopyFrom(const CMenuItemText& other);
  void Clear() { *this = CMenuItemText(); }
};

struct CMatchSetting {
  uint8_t slot_kind[3] = {};
  int32_t slots[3][3] = {};
  char text[kMenuTextBytes] = {};

  void Set(const uint8_t kinds[3], const int32_t values[3][3], const char* source);
  void CopyFrom(const CMatchSetting& other) { *this = other; }
  void Clear() { *this = CMatchSetting(); }
};

struct CMatchCondition {
  int32_t header[4] = {};
  CMatchSetting setting;
  CMenuItem item;
  uint8_t side_flag = 0;

  // The setting and the item cleared (not the header, the side flag or
  // the item's value).
  void ClearSettings();
  // Header and side flag zeroed too.
  void Clear();
  CMatchCondition& Reset();
  void Set(const int32_t values[4], const CMatchSetting& s, const CMenuItem& i, uint8_t side);
  void CopyFrom(const CMatchCondition& other) { Set(other.header, other.setting, other.item, other.side_flag); }
  void SetItems(int32_t a, int32_t b) {
    item.item_a = a;
    item.item_b = b;
  }
};

struct CMatchConditionHolder {
  int32_t values[2] = {};
  CMatchCondition condition;

  void Set(const int32_t v[2], const CMatchCondition& c);
  void Clear();
  void Reset() { condition.Reset(); }
  void SetSecondAndItems(int32_t second, int32_t a, int32_t b) {
    values[1] = second;
    condition.SetItems(a, b);
  }
};

// ---- rank-match result records ----

struct CRankMatchCharaSelectResult {
  virtual ~CRankMatchCharaSelectResult() = default;
  int32_t value_a = 0;
  int32_t value_b = 0;
  int32_t limit_a = 2147483647;
  int32_t limit_b = 2147483647;
  // The values only; the limits stay.
  void Reset() { value_a = value_b = 0; }
};

struct CRankMatchCharaSelectDrawData {
  struct Entry {
    int32_t a = 0;
    int32_t b = 0;
    uint8_t bytes[16] = {};
  };
  CRankMatchCharaSelectDrawData() { Reset(); }
  virtual ~CRankMatchCharaSelectDrawData() = default;
  int32_t selected = -1;
  uint64_t value = 0;
  uint8_t flag = 0;
  Entry entries[32];
  void Reset();
};

struct CRankMatchSearchModeResult {
  virtual ~CRankMatchSearchModeResult() = default;
  int32_t mode = 0;  // 0 no mode chosen
  void Reset() { mode = 0; }
};

// ---- the lobby member list ----

inline constexpr int32_t kLobbyMemberValues = 13;
inline constexpr int32_t kLobbyMemberEntries = 32;

struct LobbyMemberEntry {
  LobbyMemberEntry() { Init(); }
  int32_t values[kLobbyMemberValues] = {};
  CMatchSetting setting;
  int32_t value14 = 0;
  online::CNetMemberId member_id;
  int32_t value15 = 0;
  int32_t value16 = 0;  // set only by Set and copies

  // The first, twelfth and thirteenth values -1, the rest 0.
  void Init();
  // The setting and the member id only.
  void ResetListEntry() {
    setting.Clear();
    member_id.Clear();
  }
  void Set(const int32_t v[kLobbyMemberValues], const CMatchSetting& s, int32_t v14, const online::CNetMemberId& id,
           int32_t v15, int32_t v16);
};

class LobbyMemberList {
 public:
  LobbyMemberList() { ResetAll(); }
  // False, and nothing kept, once 32 members are held.
  bool Add(const LobbyMemberEntry& entry);
  void SetOwner(int32_t value, const online::CNetMemberId& id) {
    owner_value_ = value;
    owner_id_ = id;
  }
  // Every entry, the count and the owner.
  void ResetAll();
  // Every entry and the count; the owner stays.
  void ResetEntries();
  int32_t count() const { return count_; }
  const LobbyMemberEntry& entry(int32_t i) const { return entries_[i >= 0 && i < kLobbyMemberEntries ? i : 0]; }
  int32_t owner_value() const { return owner_value_; }
  const online::CNetMemberId& owner_id() const { return owner_id_; }

 private:
  LobbyMemberEntry entries_[kLobbyMemberEntries];
  int32_t count_ = 0;
  int32_t owner_value_ = 0;
  online::CNetMemberId owner_id_;
};

}  // namespace netmenu
