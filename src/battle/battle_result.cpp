#include "battle/battle_result.h"

namespace {
BtlResultRecord g_result;
}

BtlResultRecord& BtlResult_Get() { return g_result; }
void BtlResult_Reset() { g_result = BtlResultRecord{}; }
