/*
 * Packs a player's record into two fixed-length messages, unpacks the peer's, and prepares the
 * local data they carry. Each reader decodes into a temporary and assigns to the side record only
 * after its last check. The summary's writer and reader must handle the same fields in the same
 * order, since its bytes hold no field tags. The local summary takes its colour words from the
 * selection entry's character and colour, so those have to be set first.
 */
#include "online/net_profile_messages.h"

#include <cstring>
#include <memory>

#include "core/text_filter.h"
#include "online/standing_bytes.h"

namespace online {

void WriteMemberSummary(const OnlinePlayerRecord& r, bool hide_name, uint8_t out[kMemberSummaryBytes]) {
  BeWriter w(out, kMemberSummaryBytes);
  w.U64(r.disconnect_count);
  w.U64(r.match_count);
  w.U64(r.summary.id);
  if (hide_name) {
    w.Zeros(sizeof r.summary.name);
  } else {
    w.Bytes(r.summary.name, sizeof r.summary.name);
  }
  for (uint32_t v : r.summary.card_items) w.U32(v);
  for (uint8_t k : r.summary.panel_kinds) w.U8(k);
  // This byte carries nothing, but ReadMemberSummary skips it; leaving it out on one side alone
  // would shift the panel values and all that follows.
  w.U8(0);
  for (const auto& panel : r.summary.panel_values) {
    for (uint32_t v : panel) w.U32(v);
  }
  w.Bytes(r.summary.chara_bytes, sizeof r.summary.chara_bytes);
  w.U32(r.summary.card_word);
}

bool ReadMemberSummary(const uint8_t* data, size_t size, OnlinePlayerRecord* side) {
  if (data == nullptr || size != kMemberSummaryBytes) return false;
  BeReader r(data, size);
  const uint64_t disconnects = r.U64();
  const uint64_t matches = r.U64();
  MemberSummary s;
  s.id = r.U64();
  r.Bytes(s.name, sizeof s.name);
  // The peer's name may fill the whole array, so the last byte is forced to zero to keep string
  // reads inside it.
  s.name[sizeof s.name - 1] = '\0';
  for (uint32_t& v : s.card_items) v = r.U32();
  for (uint8_t& k : s.panel_kinds) k = static_cast<uint8_t>(r.U8());
  r.Skip(1);
  for (auto& panel : s.panel_values) {
    for (uint32_t& v : panel) v = r.U32();
  }
  r.Bytes(s.chara_bytes, sizeof s.chara_bytes);
  s.card_word = r.U32();
  if (!r.ok()) return false;
  side->disconnect_count = disconnects;
  side->match_count = matches;
  side->summary = s;
  // The stored copy is kept in step with the summary for the fields copied here; chara_bytes and
  // card_word go into the summary alone.
  side->stored.id = s.id;
  std::memcpy(side->stored.card_items, s.card_items, sizeof s.card_items);
  std::memcpy(side->stored.panel_kinds, s.panel_kinds, sizeof s.panel_kinds);
  std::memcpy(side->stored.panel_values, s.panel_values, sizeof s.panel_values);
  std::memcpy(side->stored.name, s.name, sizeof s.name);
  return true;
}

void WriteProfileMessage(const OnlinePlayerRecord& record, uint8_t out[kProfileMessageBytes]) {
  BeWriter w(out, kProfileMessageBytes);
  record.WriteProfileSection(w);
}

bool ReadProfileMessage(const uint8_t* data, size_t size, OnlinePlayerRecord* side) {
  if (data == nullptr || size != kProfileMessageBytes) return false;
  BeReader r(data, size);
  // The section is read into a heap copy of the side, so a failure halfway leaves the caller's
  // record as it was.
  auto t = std::make_unique<OnlinePlayerRecord>(*side);
  if (!t->ReadProfileSection(r, kStoredRecordVersion) || r.left() != 0) return false;
  t->RefreshBest();
  *side = *t;
  return true;
}

void FilterPlayerName(char out[kPlayerNameBytes], const char* name) {
  if (name == nullptr) return;
  const size_t len = std::strlen(name);
  // The terminator counts: a name of 63 bytes fits, one of 64 does not.
  if (len + 1 > kPlayerNameBytes) return;
  std::memset(out, 0, kPlayerNameBytes);
  std::memcpy(out, name, len);
  uint32_t marks[core::kFilterTextCapacity] = {};
  core::CheckAndMaskText(true, out, marks);
  out[kPlayerNameBytes - 1] = '\0';
}

void BuildLocalSummary(const LocalCardSettings& s, StandingGameData* game, OnlinePlayerRecord* own) {
  own->SetStoredId(s.user_id);
  // Zeroed first because FilterPlayerName returns without writing when the name is too long; the
  // record then gets an empty name.
  char name[kPlayerNameBytes] = {};
  FilterPlayerName(name, s.name.c_str());
  own->SetName(name);
  for (int32_t i = 0; i < 4; ++i) own->SetCardItem(i, s.card_items[i]);
  for (int32_t i = 0; i < 3; ++i) {
    own->SetPanelKind(i, s.panel_kinds[i]);
    for (int32_t j = 0; j < 3; ++j) own->SetPanelValue(i, j, s.panel_values[i][j]);
  }
  own->summary.card_word = kLocalCardWord;
  const int32_t c = own->select.chara;
  NetMember_SetCustomColor(&own->select, game, c, own->select.colour);
  if (c >= 0 && c < kNetEntries) NetMemberTable_SetEntry(own, game, c, own->select.colour);
}

void NetMemberTable_SetEntry(OnlinePlayerRecord* own, StandingGameData* game, int32_t chara, int32_t number) {
  if (chara < 0 || chara >= kNetEntries) return;
  own->colours[chara].Build(game, chara, number);
}

void NetMember_SetCustomColor(VsSelectEntry* select, StandingGameData* game, int32_t chara, int32_t number) {
  // Below the first custom colour, the words already in the entry stay as they are.
  if (number < kFirstCustomColour) return;
  CNetMemberId id;
  id.Build(game, chara, number);
  for (int32_t i = 0; i < kColourWords; ++i) select->colour_words[i] = id.words[i];
}

void ValidateOwnColourChoices(OnlinePlayerRecord* own, StandingGameData* game) {
  for (int32_t c = 0; c < kNetEntries; ++c) {
    CNetMemberId& id = own->colours[c];
    if (id.valid == 0) continue;
    // A character that is not selectable keeps its choice unchecked. Without game data the
    // number's range is the only test.
    if (game != nullptr && !game->IsCharaSelectable(c)) continue;
    const bool custom = id.number >= kFirstCustomColour && id.number < kColourNumbers;
    const bool available = id.number >= 0 && id.number < kColourNumbers &&
                           (game == nullptr || game->IsColourAvailable(c, id.number));
    if (!custom && !available) id.Build(game, c, 0);
  }
}

namespace {

// Reading past the end as 0 lets callers ask for byte 90 even when the option table is shorter.
uint8_t OptionByte(const NetOptionSource& s, size_t i) {
  return s.options != nullptr && i < s.option_count ? s.options[i] : 0;
}

}  // namespace

uint64_t NetOptionBits(const NetOptionSource& s) {
  uint64_t bits = 0;
  for (size_t i = 0; i < kNetOptionTableBytes; ++i) {
    if (OptionByte(s, i) != 0) bits |= uint64_t{1} << i;
  }
  if (OptionByte(s, 90) != 0) bits |= uint64_t{1} << 62;
  return bits;
}

uint64_t NetContentBits(const NetOptionSource& s) {
  uint64_t bits = 0;
  if (s.catalogue == nullptr || s.catalogue_count >= 64) return 0;
  for (size_t i = 3; i < s.catalogue_count; ++i) {
    const int32_t id = s.catalogue[i];
    if (s.excluded != nullptr && s.excluded(id)) continue;
    // Bits 62 and 63 belong to ids 90 and 91, so the direct mapping ends at 61; ids 62 to 89 set
    // no bit.
    if (id >= 0 && id <= 61) bits |= uint64_t{1} << id;
    if (id == 90) bits |= uint64_t{1} << 62;
    if (id == 91) bits |= uint64_t{1} << 63;
  }
  return bits;
}

void NetMenu_ApplyOptionFlags(const NetOptionSource& s, VsSelectEntry* select) {
  // The valid flag is down while the fields are rewritten and goes up last, so it marks a complete
  // set.
  select->extended_valid = 0;
  bool progressed = true;
  for (uint32_t w : s.progress) progressed = progressed && w != 0;
  uint32_t word = 0;
  if (OptionByte(s, 0) != 0 || progressed) word |= 1u << 0;
  // Each byte keeps its index as its bit: bytes 3 and 13 alone give 8 + 8192 = 8200.
  for (size_t b : {3, 4, 5, 13}) {
    if (OptionByte(s, b) != 0) word |= 1u << b;
  }
  select->option_word1 = word;
  select->option_word2 = word;
  select->option_bits = NetOptionBits(s);
  select->content_bits = NetContentBits(s);
  select->extended_valid = 1;
}

void NetMenuFlags_Clear(VsSelectEntry* select) {
  select->option_bits = 0;
  select->content_bits = 0;
  select->option_word1 = 0;
  select->option_word2 = 0;
  select->extended_valid = 0;
}

void ResetSideStats(OnlinePlayerRecord* side, int32_t matches, int32_t wins, int32_t streak) {
  for (OnlineCharaEntry& e : side->entries) {
    e.w[kWPoints] = 0;
    for (int32_t j = 0; j < kNetEntries; ++j) {
      e.w[kWMatches + j] = matches;
      e.w[kWWins + j] = wins;
      e.w[kWStreak + j] = streak;
    }
    e.w[kWRating] = kInitialRating;
    e.w[kWGames] = 0;
  }
  side->overall = kInitialRating;
  side->RefreshBest();
}

int32_t RankingPointsSnapshot::Take(const OnlinePlayerRecord& own) {
  for (int32_t k = 0; k < kNetEntries; ++k) points[k] = own.entries[k].w[kWPoints];
  return kNetEntries;
}

bool RankingPointsSnapshot::Changed(int32_t k, int32_t value) const {
  return k >= 0 && k < kNetEntries && points[k] != -1 && value != points[k];
}

bool RankingPointsSnapshot::Suspicious(int32_t k, int32_t value) const {
  if (k < 0 || k >= kNetEntries || points[k] == -1) return false;
  // Widened to 64 bits because the difference of two int32 values can overflow. From a snapshot of
  // 1000, a value of 51000 gives 50000 and is reported, while 50999 is not.
  const int64_t d = static_cast<int64_t>(value) - points[k];
  return d <= -10000 || d >= 50000;
}

}  // namespace online
