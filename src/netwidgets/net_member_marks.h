// The win and lose marks over a room's two player slots after a match
// (namespace netwidgets). The resource set builds one animation set per
// slot and kind from the menu's part data when it loads it and lets them
// go when it unloads; a screen keeps one `RoomMemberMark` per slot, which
// plays its mark's opening, holds the last cell and stays drawn, frozen,
// until the screen clears, hides or replaces it. Two marks of one kind on
// one slot share that slot's animation. Game thread, once loaded.
#pragma once

#include <array>
#include <cstdint>

#include "scene/part_anime_manager.h"

namespace netwidgets {

inline constexpr int32_t kMarkLife = 80;
inline constexpr int32_t kMarkY = 478;
inline constexpr int32_t kMarkLayer = 62;
// Where the room screens put the marks of slots 0 and 1.
inline constexpr int32_t kMarkSlotX[2] = {912, 1012};

class NetMemberMarkSets {
 public:
  NetMemberMarkSets() = default;
  ~NetMemberMarkSets() { Release(); }
  NetMemberMarkSets(const NetMemberMarkSets&) = delete;
  NetMemberMarkSets& operator=(const NetMemberMarkSets&) = delete;

  // The win sets, then the lose sets, each built afresh: one "Main" a set.
  void Build(scene::CPaniData* parts);
  void Release();
  bool Loaded(bool win) const { return win ? winLoaded_ : loseLoaded_; }
  scene::CPaniData_AnimeManager& Set(bool win, int32_t slot) {
    const size_t s = slot == 1 ? 1 : 0;
    return win ? win_[s] : lose_[s];
  }

 private:
  std::array<scene::CPaniData_AnimeManager, 2> win_, lose_;
  bool winLoaded_ = false, loseLoaded_ = false;
};

// One mark: 0 idle, 1 playing, 2 finished (still drawn).
class MemberRowMark {
 public:
  enum State : int32_t { kIdle = 0, kPlaying = 1, kFinished = 2 };
  MemberRowMark(NetMemberMarkSets& sets, bool win) : sets_(&sets), win_(win) {}

  // Nothing before the sets are built.
  void Start(int32_t slot, int32_t x);
  // The placement again from the stored fields, playing (life kept).
  void Restart();
  // One frame: false when not loaded or finished (a finished win mark
  // still runs its set).
  bool Update();
  void Draw();
  // The slot's animation hidden; false when it has none.
  bool Hide(int32_t slot);
  void Finish() { state = kFinished; }
  void Stop() { state = kIdle; }
  void Clear() { state = slot = x = y = layer = life = 0; }

  int32_t state = 0, slot = 0, x = 0, y = 0, layer = 0, life = 0;

 private:
  void Tick();
  void Place();
  scene::CPaniData_Anime* Main();
  NetMemberMarkSets* sets_;
  bool win_;
};

// What a room screen keeps a slot: kind 1 win, 2 lose, 0 none.
struct RoomMemberMark {
  explicit RoomMemberMark(NetMemberMarkSets& sets) : win(sets, true), lose(sets, false) {}
  // Cleared, then the kind's mark started; any other kind stays cleared.
  void Set(int32_t kind, int32_t slot, int32_t x);
  bool Update();
  void Draw();
  void Hide(int32_t kind, int32_t slot);
  void Clear() {
    kind = 0;
    win.Clear();
    lose.Clear();
  }

  int32_t kind = 0;
  MemberRowMark win, lose;
};

}  // namespace netwidgets
