// Public header of src/battle/records (namespace battle).
// The battle's random draws. The battle draws from the current record's
// master generator (record_words.h), whose image travels in the battle
// state image, so that rollback, training slots, tutorials and replays
// repeat the same draws; the numbered generators are the record's too.
// Defined with the record they draw from (records_state.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/base/rand_state.h"

namespace battle {

struct BtlRecordsState;

// The master generator's image (the battle state image's part).
int32_t SaveMasterRandState(BtlRecordsState& records, uint8_t* buffer, size_t capacity);
int32_t LoadMasterRandState(BtlRecordsState& records, const uint8_t* buffer, size_t size);

// One step of the master: the raw value, 0 to 0x7FFFFFFE.
int32_t MasterRandStep(BtlRecordsState& records);
// One step of the master as a double in [0, 1): raw x 4.656612875028957e-10.
double MasterRandFloat(BtlRecordsState& records);
int32_t MasterRandDraw(BtlRecordsState& records, int32_t n);
void MasterRandSeed(BtlRecordsState& records, int32_t seed);

// The same on numbered generator k (0 to 9); any other k draws 0 and seeds
// nothing.
int32_t RandStep(BtlRecordsState& records, int32_t k);
int32_t RandDraw(BtlRecordsState& records, int32_t k, int32_t n);
void RandSeed(BtlRecordsState& records, int32_t k, int32_t seed);

}  // namespace battle
