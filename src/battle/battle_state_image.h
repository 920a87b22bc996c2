// Public header of src/battle (namespace battle).
// The battle state image: one contiguous big-endian byte image of everything
// that decides how a battle goes on. Rollback saves it every frame and loads
// an older one when a late input differs from the prediction; training mode
// and tutorials keep a slot of it; replay seeking keeps snapshots of it.
//
// The image is a private format of one running process: no header, no
// version, no lengths; blocks follow each other in a fixed order, and a load
// must run under the same conditions (network flag, slot flags, the hosts)
// as the save that wrote it. Object references are pool handles, so an image
// means the same thing after a load.
//
// Bounds: every caller hands a 1 MiB buffer and the image stays well below
// it, but both operations are told the size anyway. A save that would pass
// the end fails (returns 0) and writes nothing past the capacity; a load of
// a short or damaged image fails and leaves the running battle untouched:
// load-all first reads the whole image into scratch records, and only when
// every block reads cleanly does it read it again into the battle.
//
// Game thread only (the battle frame or the rollback session's callbacks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/records/battle_state_stream.h"

namespace battle {

struct BattleState;

// Room for the largest image: with the effect pool full (2,000 live
// effects: the demo fighters' spark burst) the image is 2,978,065 bytes,
// 2,978,329 in the rollback form.
inline constexpr size_t kBtlStateBufferSize = 4194304;

// The training mode sets this around its slot save and load (the training
// dummy recorder's block is written then and in every rollback image); the
// tutorial sets its own around its slot save and load.
struct BtlStateSlotFlags {
  bool training_slot = false;
  bool tutorial_in_save = false;
};

// Writes the image; returns its length, or 0 when it does not fit in
// capacity. network is true only for the rollback session's save.
size_t BtlState_Save(bool network, uint8_t* buffer, size_t capacity = kBtlStateBufferSize);
// Restores every block; true when the whole image read cleanly, false (the
// battle untouched) otherwise. Bytes after the image are ignored.
bool BtlState_Load(bool network, const uint8_t* buffer, size_t size = kBtlStateBufferSize);

// ---- The rollback session's snapshot ----------------------------------------
//
// What the rollback session saves every frame and loads to go back: the
// same state as the image, kept the fast way. The object pools and the
// update list are copied as they lie in memory (their links are addresses
// inside this battle record), and so are a few plain records whose image
// blocks carry every word (the sides' script variables, the random
// generator, the training recorder); every other block is in its image
// form. So a
// snapshot means something only to the battle record that took it, under
// the conditions it was taken under, and never leaves the process: peers,
// checksums, replays and logs take the image.
//
// A header names the record, the conditions, the length and a seal over
// the bytes; a load refuses a snapshot whose header or seal does not match
// or that another battle took, then reads it once changing nothing and only
// then for real, so a refused snapshot leaves the battle untouched.
size_t BtlSnapshot_Save(bool network, uint8_t* buffer, size_t capacity = kBtlStateBufferSize);
bool BtlSnapshot_Load(bool network, const uint8_t* buffer, size_t size);
// The snapshot's own length from its header; 0 when the bytes start no
// snapshot. Bytes after it (the session glue keeps an image there) are not
// the snapshot's.
size_t BtlSnapshot_Size(const uint8_t* buffer, size_t size);
// The header's bytes; the sealed body follows them.
inline constexpr size_t kBtlSnapshotHeaderSize = 40;

// One 64-bit hash (XXH3) of an image's bytes, the checksum the battle
// runner and the rollback session compare.
uint64_t BtlState_Checksum(const uint8_t* image, size_t size);
// The checksum of the match an image holds, leaving out what says only
// how its inputs came: the replay recorder's own words (its mode, and its
// logs filling up while a match is recorded against the logs read back
// while it plays) and the pads' raw lines (at rest while a replay plays:
// the replay's inputs stand in for them before any fighter reads them);
// and the head-up display's state, whose player lines show the records of
// the machine the match plays on (none in an online match, this machine's
// counts in its replay played back); and the achievement queue, which holds
// back what the match's players earn while a session or a recording runs
// (an online matchmaking match feeds its statistics; a replay played back
// holds nothing back). A match and its replay played back
// have the same one on every frame; 0 for an image that does not read.
uint64_t BtlState_MatchChecksum(const uint8_t* image, size_t size);
// A save and the checksum of what it wrote in one go, as the rollback
// session and the battle runner take them every frame: the same bytes as
// BtlState_Save and the same value as BtlState_Checksum of them, each
// stretch hashed right after it is written instead of in a second pass over
// an image that has left the cache. Returns the image's length; 0 when it
// does not fit, with the checksum of no bytes.
size_t BtlState_SaveAndChecksum(bool network, uint8_t* buffer, size_t capacity, uint64_t* checksum);

// ---- Blocks ----------------------------------------------------------------

// The award queue: the battle's own (battle/battle_stats.h), in the image
// of a battle that has a keeper of the counters.
inline constexpr int32_t kBtlBlockAchievementQueue = 1;
// The blocks kept by the battle's hosts, each written by the host that
// keeps it: the display's (BtlHud::SaveCockpitImage) and the online flows'
// network status (BtlOnlineHost::SaveNetworkStatus, network form only).
inline constexpr int32_t kBtlBlockCockpit = 18;
inline constexpr int32_t kBtlBlockNetworkStatus = 23;
// The training's blocks ride in every image of a training or lesson battle
// and in the training state slot; both are the battle's own: its input
// display, and its dummy's words and read-outs (battle/training_words.h).
inline constexpr int32_t kBtlBlockInputDisplay = 36;
inline constexpr int32_t kBtlBlockTrainingMode = 41;
// The input display a room's battle shares (its watchers see it): the
// battle's own (battle/net_battle.h), in the network images of a room's
// battle only.
inline constexpr int32_t kBtlBlockNetInputDisplay = 38;
// The lesson's words: the battle's own (battle/lesson_words.h), in the
// tutorial slot's image and in every image of a lesson battle or of a
// single-play battle whose hint set follows the player's hits.
inline constexpr int32_t kBtlBlockTutorialManager = 43;
// The computer players' records: written by the battle's own CPU host
// (CpuInputSource::SaveRecords), not handed in.
inline constexpr int32_t kBtlBlockCpuControllers = 37;
// The blocks' start (the award queue's, the room's input display's, then
// the display's own, which comes in as `battle` says), step and finish.
void BtlState_StartHostBlocks(BattleState& battle);
void BtlState_StepHostBlocks();
void BtlState_FinishHostBlocks();

// The blocks of today's image in their order. Every block of battle state
// is one of these: a subsystem that keeps battle state adds its block here,
// at its number, with a save and a load that are exact inverses (the
// battle's state tests walk this list).
struct BtlStateBlockInfo {
  int32_t number;    // its place in the image's order
  const char* name;
  bool network_only;
  bool host;         // handed in by the shell
};
const std::vector<BtlStateBlockInfo>& BtlState_Blocks();
// Where each block of an image starts and its length (for tests and tools);
// empty when the image does not read.
struct BtlStateBlockSpan {
  int32_t number;
  size_t offset;
  size_t size;
};
std::vector<BtlStateBlockSpan> BtlState_Layout(bool network, const uint8_t* buffer, size_t size);

// What differs between two images of one frame (the rollback self-test's
// saved and re-simulated states): each differing field with its block, its
// name and both values, one line each, at most max_fields of them. The names
// come from a save of the running battle made now with its field map
// recorded, so the running battle must be the state of one of the two
// images (the self-test calls it right after it saved the re-simulated
// frame). Empty when the images are the same.
std::string BtlState_DescribeDifference(bool network, const uint8_t* original, size_t original_size,
                                        const uint8_t* replay, size_t replay_size, int32_t max_fields = 12);

// ---- Snapshot pairs of the display parts --------------------------------------

// A 6,144-byte snapshot with a valid flag. Parts that draw one frame behind
// the battle keep two: the current and the previous snapshot of their own
// state. Not part of the battle state image.
class CBtlStateBuffer {
 public:
  static constexpr size_t kDataSize = 6144;

  CBtlStateBuffer() { Clear(); }
  void Clear();
  // Clears, copies at most 6,144 bytes in and sets the flag.
  void Store(const uint8_t* data, size_t size);
  void CopyFrom(const CBtlStateBuffer& other);
  // Copies at most 6,144 bytes out; false (nothing copied) when not valid.
  bool Read(uint8_t* out, size_t size) const;
  bool IsValid() const { return valid_ != 0; }
  const uint8_t* Data() const { return data_; }

 private:
  uint8_t data_[kDataSize];
  uint8_t valid_ = 0;
};

// The current (0) and previous (1) snapshot.
struct CBtlStateBufferPair {
  CBtlStateBuffer buffers[2];
  // The current one goes to the previous one, flag and all; the data
  // becomes the current one.
  void Push(const uint8_t* data, size_t size);
  bool ReadCurrent(uint8_t* out, size_t size) const { return buffers[0].Read(out, size); }
  bool ReadPrevious(uint8_t* out, size_t size) const { return buffers[1].Read(out, size); }
  void ClearBoth();
};

}  // namespace battle
