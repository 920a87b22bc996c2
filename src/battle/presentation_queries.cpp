/*
 * Answers small questions about a battle for its callers: a clamped life maximum, the next
 * existing fighter record and the names of a character-table entry. Both name queries go through
 * one validity check, and the fighter walk keeps its whole state in the caller's iterator.
 */
#include "battle/presentation_queries.h"

#include "battle/battle_setup.h"
#include "battle/objects/chara_data.h"
#include "battle/battle_state.h"

namespace battle {

namespace {

constexpr int32_t kLifeWithoutStatus = 10000;

// The unsigned cast lets one comparison reject negatives too: -1 becomes 4294967295.
const CBtlCharaTable::Entry* ValidEntry(int32_t number) {
  const auto index = static_cast<uint32_t>(number);
  if (index >= BtlCharaTable().entries.size()) return nullptr;
  const CBtlCharaTable::Entry& e = BtlCharaTable().entries[index];
  return e.valid != 0 ? &e : nullptr;
}

}  // namespace

int32_t Chara_GetLifeMax(const CHARA_DATA* chara) {
  const CHARA_STATUS* status = chara != nullptr ? chara->GetStatus() : nullptr;
  if (status == nullptr) return kLifeWithoutStatus;
  // Summed in 64 bits so large words reach the clamp below without wrapping.
  int64_t sum = status->words[CHARA_STATUS::kLifeBase];
  for (int i = 0; i < 4; ++i) sum += status->words[CHARA_STATUS::kLifeBands + i];
  if (sum < 0) return 0;
  return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

PLAYER_DATA* PlayerIter_Next(PlayerIter* it) {
  it->current = nullptr;
  while (it->next < kPlayerDataCount) {
    // The index moves before the exist test, so the next call resumes after this record, found or
    // skipped.
    PLAYER_DATA* p = &BtlState().PlayerData[it->next++];
    if (p->exist != 0) {
      it->current = p;
      return p;
    }
  }
  return nullptr;
}

std::optional<std::string> BtlCharaTbl_GetMasterName(int32_t number) {
  const CBtlCharaTable::Entry* e = ValidEntry(number);
  if (e == nullptr) return std::nullopt;
  return e->name_master;
}

std::optional<std::string> BtlCharaTbl_GetDisplayName(int32_t number) {
  const CBtlCharaTable::Entry* e = ValidEntry(number);
  if (e == nullptr) return std::nullopt;
  return e->name_display;
}

}  // namespace battle
