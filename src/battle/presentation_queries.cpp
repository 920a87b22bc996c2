#include "battle/presentation_queries.h"

#include <cstdio>

#include "battle/battle_setup.h"
#include "battle/chara_data.h"
#include "battle/chara_end.h"
#include "battle/move_phase.h"

namespace {

constexpr int32_t kLifeWithoutStatus = 10000;
constexpr uint32_t kLinkedObjectsOnNeutral = 32;

const CBtlCharaTable::Entry* ValidEntry(int32_t number) {
  const auto index = static_cast<uint32_t>(number);
  if (index >= g_BtlCharaTable.entries.size()) return nullptr;
  const CBtlCharaTable::Entry& e = g_BtlCharaTable.entries[index];
  return e.valid != 0 ? &e : nullptr;
}

}  // namespace

int32_t Chara_GetLifeMax(const CHARA_DATA* chara) {
  const CHARA_STATUS* status = chara != nullptr ? chara->GetStatus() : nullptr;
  if (status == nullptr) return kLifeWithoutStatus;
  int64_t sum = status->words[CHARA_STATUS::kLifeBase];
  for (int i = 0; i < 4; ++i) sum += status->words[CHARA_STATUS::kLifeBands + i];
  if (sum < 0) return 0;
  return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

PLAYER_DATA* PlayerIter_Next(PlayerIter* it) {
  it->current = nullptr;
  while (it->next < kPlayerDataCount) {
    PLAYER_DATA* p = &g_PlayerData[it->next++];
    if (p->exist != 0) {
      it->current = p;
      return p;
    }
  }
  return nullptr;
}

void Chara_ReturnToNeutral(CHARA_DATA* chara, const char* reason) {
  if (chara == nullptr) return;
  std::fprintf(stderr, "%s: \"%s\" ran away; back to neutral\n", reason != nullptr ? reason : "update",
               chara->move.name.c_str());
  if (chara->push_apart != 0) {
    for (CHARA_VECTOR_SET* v : {&chara->vec, &chara->vec_b, &chara->vec_c, &chara->vec_d, &chara->vec_e}) {
      *v = CHARA_VECTOR_SET{};
    }
    return;
  }
  if (chara->object_no == 0) {
    CBtlMoveRequest request;
    request.name = "Mv_Neutral";
    request.priority = 0;
    chara->next_move.Assign(request, false);
    return;
  }
  Chara_EndObject(chara);
  Chara_ProcessLinkedObjects(chara, kLinkedObjectsOnNeutral, 0);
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
