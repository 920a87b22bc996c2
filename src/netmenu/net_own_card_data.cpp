/*
 * Flattens the player's online record into the plain values that the own card's layouts draw.
 * Counters wider than the card's fields are capped rather than cut, and the card's look comes
 * wholly from the stored card or wholly from the summary.
 */
#include "netmenu/net_own_card_data.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "online/net_rating.h"
#include "online/online_player_record.h"

namespace netmenu {

namespace {

// Compared as 64-bit before the cast: 3000000000 becomes 2147483647, where a bare cast would give
// a negative number.
int32_t Clamp32(uint64_t v) {
  return static_cast<int32_t>(std::min<uint64_t>(v, static_cast<uint64_t>(std::numeric_limits<int32_t>::max())));
}

// The grade icons run from 0 to 9.
constexpr int32_t kTopGradeIcon = 9;

}  // namespace

netwidgets::OwnPlayerCardData OwnCardDataOf(const online::OnlinePlayerRecord& record) {
  netwidgets::OwnPlayerCardData d;
  d.abandonedCount = static_cast<int64_t>(std::min<uint64_t>(record.disconnect_count, INT64_MAX));
  d.matchCount = static_cast<int64_t>(std::min<uint64_t>(record.match_count, INT64_MAX));
  // Either an id or a name is enough to count as kept. The choice is made once, so that the id,
  // items, panels and name below belong to the same card.
  const bool stored = record.stored.id != 0 || record.stored.name[0] != '\0';
  d.userId = stored ? record.stored.id : record.summary.id;
  const uint32_t* items = stored ? record.stored.card_items : record.summary.card_items;
  const uint8_t* kinds = stored ? record.stored.panel_kinds : record.summary.panel_kinds;
  for (size_t i = 0; i < d.parts.size(); ++i) d.parts[i] = Clamp32(items[i]);
  for (size_t i = 0; i < d.infoKinds.size(); ++i) {
    d.infoKinds[i] = kinds[i];
    for (size_t k = 0; k < 3; ++k)
      d.infoValues[i][k] = Clamp32(stored ? record.stored.panel_values[i][k] : record.summary.panel_values[i][k]);
  }
  const char* name = stored ? record.stored.name : record.summary.name;
  // A name may fill its array with no terminator, so the length is bounded by the array's size.
  d.name.assign(name, strnlen(name, sizeof(record.stored.name)));
  d.iconKind = std::min<int32_t>(Clamp32(record.class_level), kTopGradeIcon);
  d.iconVariant = Clamp32(record.class_step);
  static_assert(netwidgets::kOwnCardCharacters == online::kNetEntries);
  for (int32_t c = 0; c < netwidgets::kOwnCardCharacters; ++c) {
    const online::OnlineCharaEntry& e = record.entries[c];
    netwidgets::OwnPlayerCardData::Character& out = d.characters[static_cast<size_t>(c)];
    out.points = e.w[online::kWPoints];
    // The column after the single opponents holds the count against all of them.
    out.counter1 = e.w[online::kWMatches + netwidgets::kOwnCardAllCharacters];
    out.counter2 = e.w[online::kWWins + netwidgets::kOwnCardAllCharacters];
    // The rating a card shows is the rating rule's: a character with no
    // battles yet stands at the player's default, one with few is shown
    // as provisional (negative), a player below the rated classes has none.
    out.rating = online::GetCharaRating(&record, c);
    out.valueA = record.player_match[c][0];
    out.valueB = record.casual[c];
  }
  // A pick out of range is treated as no pick, which leaves the selection fields at their
  // defaults.
  if (record.select.valid != 0 && record.select.chara >= 0 && record.select.chara < netwidgets::kOwnCardCharacters) {
    d.characterSelected = true;
    d.selectedCharacter = record.select.chara;
  }
  return d;
}

}  // namespace netmenu
