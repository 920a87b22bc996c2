/*
 * Keeps the loaded data in one function-local static, which both table accessors reach into.
 */
#include "battle/data/battle_data.h"

namespace battle {

BtlLoadedData& BtlData() {
  static BtlLoadedData data;
  return data;
}

CBtlCharaTable& BtlCharaTable() { return BtlData().chara_table; }

CBtlVectorTable*& BtlVectorTable() { return BtlData().vector_table; }

}  // namespace battle
