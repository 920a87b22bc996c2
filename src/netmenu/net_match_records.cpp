/*
 * Fills, copies and clears the match records, and appends to and resets the lobby member list. The
 * record setters and copies that clear their target first take a local copy of their arguments, so
 * a record may be passed its own parts. Records nest: a holder copies its condition, which copies
 * its setting and item, and the item its player entry.
 */
#include "netmenu/net_match_records.h"

#include <cstring>

namespace netmenu {

// A 300-character text leaves its first 255, with out[255] still zero from the memset. The buffer
// is wiped before the text is read, so text must not point into out.
void CopyMenuText(char out[kMenuTextBytes], const char* text) {
  std::memset(out, 0, kMenuTextBytes);
  if (text == nullptr) return;
  const size_t n = strnlen(text, kMenuTextBytes - 1);
  std::memcpy(out, text, n);
}

void CNetEntry::Set(uint64_t user, uint8_t f0, uint8_t f1, uint8_t f2) {
  Clear();
  user_id = user;
  flag0 = f0;
  flag1 = f1;
  flag2 = f2;
  valid = 1;
}

void CNetEntry::CopyFrom(const CNetEntry& other) {
  const CNetEntry source = other;
  Clear();
  user_id = source.user_id;
  flag0 = source.flag0;
  flag1 = source.flag1;
  flag2 = source.flag2;
  valid = source.valid;
}

void CMenuItem::Clear() {
  valid = 0;
  item_a = item_b = -1;
  entry.Clear();
}

// The player may be this item's own entry, which Clear wipes, hence the copy taken first. The
// entry ends up valid even if the player passed in was not.
void CMenuItem::Init(const CNetEntry& player, int32_t a, int32_t b) {
  const CNetEntry source = player;
  Clear();
  entry.CopyFrom(source);
  entry.valid = 1;
  item_a = a;
  item_b = b;
  valid = 1;
}

void CMenuItem::Init(const CNetEntry& player, int32_t a, int32_t b, int32_t v) {
  Init(player, a, b);
  value = v;
}

void CMenuItem::CopyFrom(const CMenuItem& other) {
  const CMenuItem source = other;
  Clear();
  entry.CopyFrom(source.entry);
  entry.valid = 1;
  item_a = source.item_a;
  item_b = source.item_b;
  value = source.value;
  valid = 1;
}

// CopyFrom passes another record's text here, possibly this record's own, so the text is saved
// before Clear zeroes it.
void CMenuItemText::Set(const CNetEntry& player, const char* source) {
  const CNetEntry e = player;
  char copy[kMenuTextBytes];
  CopyMenuText(copy, source);
  Clear();
  entry.CopyFrom(e);
  entry.valid = 1;
  std::memcpy(text, copy, kMenuTextBytes);
}

void CMenuItemText::CopyFrom(const CMenuItemText& other) { Set(other.entry, other.text); }

void CMatchSetting::Set(const uint8_t kinds[3], const int32_t values[3][3], const char* source) {
  CMatchSetting s;
  for (int32_t i = 0; i < 3; ++i) {
    s.slot_kind[i] = kinds[i];
    for (int32_t j = 0; j < 3; ++j) s.slots[i][j] = values[i][j];
  }
  CopyMenuText(s.text, source);
  *this = s;
}

// The item's value outlives this, and so also Clear and Reset, because CMenuItem::Clear does not
// touch it.
void CMatchCondition::ClearSettings() {
  setting.Clear();
  item.Clear();
}

void CMatchCondition::Clear() {
  for (int32_t& h : header) h = 0;
  ClearSettings();
  side_flag = 0;
}

CMatchCondition& CMatchCondition::Reset() {
  ClearSettings();
  Clear();
  return *this;
}

// Built in a local and assigned last, so s and i may be this condition's own members.
void CMatchCondition::Set(const int32_t values[4], const CMatchSetting& s, const CMenuItem& i, uint8_t side) {
  CMatchCondition c;
  c.item.value = item.value;
  for (int32_t k = 0; k < 4; ++k) c.header[k] = values[k];
  c.setting.CopyFrom(s);
  c.item.CopyFrom(i);
  c.side_flag = side;
  *this = c;
}

void CMatchConditionHolder::Set(const int32_t v[2], const CMatchCondition& c) {
  const CMatchCondition source = c;
  condition.Reset();
  condition.Reset();
  values[0] = v[0];
  values[1] = v[1];
  condition.CopyFrom(source);
}

void CMatchConditionHolder::Clear() {
  condition.Clear();
  values[0] = values[1] = 0;
}

void CRankMatchCharaSelectDrawData::Reset() {
  selected = -1;
  value = 0;
  flag = 0;
  for (Entry& e : entries) e = Entry();
}

void LobbyMemberEntry::Init() {
  for (int32_t& v : values) v = 0;
  values[0] = values[11] = values[12] = -1;
  setting.Clear();
  value14 = 0;
  member_id.Clear();
  value15 = 0;
}

void LobbyMemberEntry::Set(const int32_t v[kLobbyMemberValues], const CMatchSetting& s, int32_t v14,
                           const online::CNetMemberId& id, int32_t v15, int32_t v16) {
  for (int32_t i = 0; i < kLobbyMemberValues; ++i) values[i] = v[i];
  setting.CopyFrom(s);
  value14 = v14;
  member_id = id;
  value15 = v15;
  value16 = v16;
}

bool LobbyMemberList::Add(const LobbyMemberEntry& entry) {
  if (count_ < 0 || count_ >= kLobbyMemberEntries) return false;
  entries_[count_++] = entry;
  return true;
}

// Resets the slots past the count as well, since entry() bounds its index by the 32 slots and not
// by the count.
void LobbyMemberList::ResetEntries() {
  for (LobbyMemberEntry& e : entries_) e.Init();
  count_ = 0;
}

void LobbyMemberList::ResetAll() {
  ResetEntries();
  owner_value_ = 0;
  owner_id_.Clear();
}

}  // namespace netmenu
