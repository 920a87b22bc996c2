#include "battle/combo_state.h"

int32_t Btl_IsComboDisplayActive(int32_t) { return 0; }

void Chara_SettleProration(CHARA_DATA*) {}
