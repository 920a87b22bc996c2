// Public header of src/battle (namespace battle).
// The rollback snapshot's seal (battle_state_image.h's BtlSnapshot): a
// wrapping sum of the body's 64-bit words in eight lanes (lane k sums the
// words whose index in the body is k modulo eight), weighted apart at the
// end and folded with the tail bytes and the length. Cheap enough to run
// over every snapshot, and any single damaged word or a body cut short
// changes it.
//
// A pass over megabytes costs about as much as the copy that wrote them, so
// the save seals the effect objects' records as it copies them (the words
// are summed from the registers they pass through): SnapshotSeal_CopyWords.
#pragma once

#include <cstddef>
#include <cstdint>

namespace battle {

inline constexpr size_t kSnapshotSealLanes = 8;
// The bytes of one word per lane: a stretch that starts on a multiple of
// this in the body feeds its n-th word to lane n modulo eight.
inline constexpr size_t kSnapshotSealGroup = 8 * kSnapshotSealLanes;
using SnapshotSealLanes = uint64_t[kSnapshotSealLanes];

// Adds whole groups of words to the lanes (word n of the stretch to lane
// n modulo eight).
void SnapshotSeal_AddGroups(const uint8_t* at, size_t groups, SnapshotSealLanes& lanes);
// The seal from the lanes of the groups before `from` and the body's bytes
// from there to `size`.
uint64_t SnapshotSeal_Fold(const SnapshotSealLanes& lanes, const uint8_t* body, size_t from, size_t size);
// The seal of a whole body.
uint64_t SnapshotSeal_Of(const uint8_t* body, size_t size);

// Copies `size` bytes, a multiple of eight, and adds the n-th word copied to
// lanes[n % 8]. The stretch's place in the body decides which of the seal's
// lanes those are: the caller turns them (see SnapshotSeal_AddTurned).
void SnapshotSeal_CopyWords(uint8_t* to, const uint8_t* from, size_t size, SnapshotSealLanes& lanes);
// A record's stretch: where it starts in the record and its bytes, both
// multiples of eight.
struct SnapshotSealSpan {
  uint32_t offset;
  uint32_t size;
};
// The record's spans one after another into `to`, span k's words summed
// into sums[k] as SnapshotSeal_CopyWords sums them (one call for a record:
// a full pool copies 2,000 of them).
void SnapshotSeal_CopySpans(uint8_t* to, const uint8_t* record, const SnapshotSealSpan* spans, size_t count,
                            SnapshotSealLanes* sums);
// The same spans copied without a seal, out of a record into one piece and
// back: each span a run of 32-byte moves in line (an object's spans are a
// few hundred bytes, where a library call per span costs as much as its
// copy). Spans whose sizes are not whole words are copied plainly.
void SnapshotSeal_GatherSpans(uint8_t* to, const uint8_t* record, const SnapshotSealSpan* spans, size_t count);
void SnapshotSeal_ScatterSpans(uint8_t* record, const uint8_t* from, const SnapshotSealSpan* spans, size_t count);
// The same for spans the caller knows to be whole words (a record's
// layout, found once): no test of the spans on every call.
void SnapshotSeal_GatherWords(uint8_t* to, const uint8_t* record, const SnapshotSealSpan* spans, size_t count);
void SnapshotSeal_ScatterWords(uint8_t* record, const uint8_t* from, const SnapshotSealSpan* spans, size_t count);
// Moves `size` bytes: a record of a size the compiler knows is otherwise
// expanded into a string move (rep movs), whose start-up on this game's
// processors costs two to three times the move of a few hundred bytes.
void SnapshotSeal_Move(void* to, const void* from, size_t size);
// Adds lanes summed from a stretch whose first word is word `phase` modulo
// eight of its group into the body's lanes.
void SnapshotSeal_AddTurned(const SnapshotSealLanes& from, size_t phase, SnapshotSealLanes& into);

}  // namespace battle
