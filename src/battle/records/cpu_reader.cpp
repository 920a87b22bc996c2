/*
 * Looks up a player slot's recovery record and settles an undecided air recovery by random draws.
 * The record's own settings pick the generator, so both draws of one decision come from the same
 * one.
 */
#include "battle/records/cpu_reader.h"

#include "battle/records/battle_random.h"
#include "battle/records/records_state.h"

namespace battle {

namespace {

constexpr int32_t kTrainingEnabledWord = 0;
constexpr int32_t kTrainingGenerator = 1;

int32_t ReaderDraw(BtlRecordsState& records, const CBtlComDat_Reader& r, int32_t n) {
  return r.settings[kTrainingEnabledWord] == 0 ? MasterRandDraw(records, n) : RandDraw(records, kTrainingGenerator, n);
}

}  // namespace

CBtlComDat_Reader* Btl_GetComDatReader(BtlRecordsState& records, int32_t player_no) {
  return player_no >= 0 && player_no < kReaderSlots ? &records.readers[player_no] : nullptr;
}

int32_t ComDat_RecoverDirection(int32_t mode) { return mode == 2 ? 4 : mode == 3 ? 6 : 0; }

void ComDat_DecideAirRecover(BtlRecordsState& records, CBtlComDat_Reader* reader) {
  if (reader == nullptr) return;
  if (ReaderDraw(records, *reader, 2) != 0) {
    reader->air_recover_choice = ReaderDraw(records, *reader, 4) + 1;
  } else {
    // Draws of 0 to 9 give -2 to -11, which stays clear of 0, the undecided value.
    reader->air_recover_choice = -2 - ReaderDraw(records, *reader, 10);
  }
}

}  // namespace battle
