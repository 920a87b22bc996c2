// Public header of src/battle/records (namespace battle).
// What the computer opponent has decided for a player slot, as the battle
// reads it (`CBtlComDat_Reader`): whether and which way it recovers in the
// air and on the ground, and its settings. The computer opponent writes the
// records; the battle's recoveries read them and settle an air recovery the
// computer left undecided. Every record starts with the recoveries off,
// which is what a battle without a computer opponent reads. Game thread
// only.
#pragma once

#include <cstdint>

namespace battle {

struct BtlRecordsState;

struct CHARA_DATA;

// A record per player slot.
inline constexpr int32_t kReaderSlots = 12;

struct CBtlComDat_Reader {
  // Recovery modes: 0 off; on, 2 recovers backwards (4), 3 forwards (6),
  // any other value in place.
  int32_t air_recover_mode = 0;
  // 0 undecided, 1 recover, any other value not.
  int32_t air_recover_choice = 0;
  int32_t ground_recover_mode = 0;
  // The first words of the slot's training-dummy settings (the CPU's
  // `dummySettings`). Word 0 (set in training) sends the battle's redraw of
  // an undecided air recovery to indexed generator 1, the training's own;
  // otherwise it draws from the battle's master generator.
  int32_t settings[8] = {};

  void Reset() { *this = CBtlComDat_Reader{}; }
};

// The reader of a player slot (0 to 11); null for any other.
CBtlComDat_Reader* Btl_GetComDatReader(BtlRecordsState& records, int32_t player_no);
// The direction a recovery mode asks for: 4 for mode 2, 6 for mode 3, else 0.
int32_t ComDat_RecoverDirection(int32_t mode);
// An undecided air recovery settled by a draw: half the time recover with a
// choice of 1 to 4, else not with a choice of -2 to -11.
void ComDat_DecideAirRecover(BtlRecordsState& records, CBtlComDat_Reader* reader);

}  // namespace battle
