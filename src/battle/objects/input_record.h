// Header of src/battle/objects (namespace battle).
// An object's input record: the 16 bytes each object carries for the frame's
// input it acts on (input_a, input_b), read and written as four
// little-endian words, and mirrored for a fighter facing left through the
// record's direction table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace battle {

struct BtlObjectsState;

// ---- input records (four little-endian words in the 16 bytes) ----
uint32_t InputRecord_Word(const uint8_t rec[16], int word);
void InputRecord_SetWord(uint8_t rec[16], int word, uint32_t value);
void InputRecord_Reset(uint8_t rec[16]);
void InputRecord_SetDirection(uint8_t rec[16], int32_t dir);
void InputRecord_SetButtons(uint8_t rec[16], uint32_t bits);
void Input_MirrorRecord(BtlObjectsState& objects, uint8_t rec[16]);
// Big-endian words; 16 (0 when the buffer is too short).
int32_t InputRecord_Save(const uint8_t rec[16], uint8_t* out, size_t capacity);
int32_t InputRecord_Load(uint8_t rec[16], const uint8_t* in, size_t size);

}  // namespace battle
