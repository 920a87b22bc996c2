// Public header of src/battle/hits (namespace battle).
// The bound effect table: the repeating effect and the cycling tint that a
// character shows while it is bound after a burning, electric or similar hit.
//
// "./data/BoundEff.txt" is read once at start-up (BoundEff_Load). A hit
// selects an entry for a character (Select); the character keeps the entry
// index and its remaining step count in its own record, which the battle
// state image saves, so the table itself holds nothing that changes in a
// battle except each entry's resolved effect pattern, a cache of the shared
// effect data's lookup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core { class CSquirrel; }

namespace battle {

struct BtlObjectsState;

struct BtlHitsState;
struct BtlRecordsState;

struct CHARA_DATA;

struct BoundEffEntry {
  static constexpr int32_t kMaxColours = 8;
  int32_t times = 0;
  int32_t interval = 0;
  int32_t pattern = -1; // -1: resolve `name` in the shared effect data
  std::string name;
  int32_t colour_type = 0; // 2: blend towards the next colour
  int32_t colour_interval = 0;
  int32_t colour_count = 0;
  int32_t colours[kMaxColours] = {}; // 0xRRGGBB; -1 for a null element
};

class CPcBoundEff {
public:
  CPcBoundEff() = default;
  ~CPcBoundEff() { Release(); }
  CPcBoundEff(const CPcBoundEff &) = delete;
  CPcBoundEff &operator=(const CPcBoundEff &) = delete;

  // Reads the file in a temporary VM; returns the loaded flag. A missing
  // file or a script error leaves the table unloaded (a message says so);
  // a file without `Chara_BoundEff_Table` gives a loaded, empty table.
  bool Load(const char *path = "./data/BoundEff.txt");
  // The same from a script text (tools and tests).
  bool LoadText(const char *text);
  void Release();

  bool IsLoaded() const { return loaded_; }
  int32_t GetCount() const { return static_cast<int32_t>(entries_.size()); }
  // Null for an empty slot or an index out of range.
  const BoundEffEntry *GetEntry(int32_t index) const;

  // Gives the character entry `index` and the entry's step count (its low 8
  // bits); nothing when index is not an entry.
  void Select(CHARA_DATA *chara, int32_t index) const;
  // One step of the character's bound effect (the object pass runs it while
  // the count is not 0, then counts down): on every interval-th count a
  // spark of the entry's pattern at a random point of a random non-empty
  // push or hurt box (the origin without one), with the master generator; an
  // entry with a name found in the common effect data spawns it, calls the
  // character's function "Mv_" + name and spawns it once more. Gives the
  // pattern spawned, count / interval between spawns, 0 without an entry or
  // count, -1 without a character.
  // `records` is the part that holds the character (its draws and its
  // effect pool).
  int32_t SpawnStep(BtlObjectsState& records, CHARA_DATA *chara) const;
  // The tint of the character's bound effect as 0xAARRGGBB with alpha 255,
  // or -1 when it shows none; frame is the character's frame counter.
  int32_t Colour(const CHARA_DATA *chara, int32_t frame) const;
  // The same for an entry index and a remaining count.
  int32_t Colour(int32_t index, int32_t count, int32_t frame) const;

private:
  bool ReadLoaded(core::CSquirrel *vm, bool loaded);

  bool loaded_ = false;
  std::vector<BoundEffEntry *> entries_; // null: a slot that was not a table
};

// The object's bound effect runs this step: it has an entry and steps left,
// no stop holds it and the step is not a slow-down hold frame.
bool BoundEffect_IsActive(BtlHitsState& hits, const CHARA_DATA *object);
// The object pass's step of a bound effect while the battle runs freely
// (the caller leaves out paused, fast and seeking steps): when active, one
// step of the entry (CPcBoundEff::SpawnStep) and one step fewer left.
// True when it ran.
bool BoundEffect_Step(BtlHitsState& hits, CHARA_DATA *object);

}  // namespace battle
