// src/menus (namespace menus): the small menu that follows the end of an
// online matchmaking set, when a player chose to leave it. It asks where
// to go: back to waiting for a match, the replays, training with the two
// fighters of the match just played, or the end of the ranked or casual
// matches. The answer is left for the network menu as its return request;
// the win demo scene (win_demo_scene.h) opens the menu, steps and draws it
// and leaves once it is done.
//
// Only the local side's pad answers online (offline, with no local side,
// any pad does). Training is offered only when both fighters of the match
// can be played offline: each is in the character table and needs no
// unlock, or has been unlocked. Game thread only.
#pragma once

#include <cstdint>

#include "scene/scene_menu.h"
#include "scene/select_cursor.h"

namespace menus {

// What the network menu finds when the exit menu has answered: the item's
// kind (0 wait for a match, 1 replays, 2 training, 3 end the matches), the
// two further words of the request (-1 and 0), and whether the set was
// ranked (1) or casual (0).
struct NetExitReturnRequest {
  int32_t pending = 0;
  int32_t kind = -1;
  int32_t word_a = -1;
  int32_t word_b = 0;
  int32_t ranked = -1;
};
NetExitReturnRequest& NetExitReturn();

// The fighters the training item would take over: the local side first,
// then the other online side; the colour a custom one (42 and above) keeps
// its row. Valid once the win demo has filled it for the exit menu.
struct NetTrainingHandOver {
  int32_t valid = 0;
  int32_t chara[2] = {-1, -1};
  int32_t colour[2] = {0, 0};
  int32_t custom_row[2][8] = {};
  int32_t stage = 0;
  int32_t music = 0;
};
NetTrainingHandOver& NetExitTraining();
void ResetNetExitRecords();

inline constexpr int32_t kNetExitItemReturn = 0;
inline constexpr int32_t kNetExitItemReplay = 1;
inline constexpr int32_t kNetExitItemTraining = 2;
inline constexpr int32_t kNetExitItemEnd = 3;

class CVsNetExitMenu {
 public:
  enum State : int32_t { kIdle = 0, kFadingIn = 1, kSelecting = 2, kFadingOut = 3, kDone = 4 };

  CVsNetExitMenu() = default;
  ~CVsNetExitMenu();
  CVsNetExitMenu(const CVsNetExitMenu&) = delete;
  CVsNetExitMenu& operator=(const CVsNetExitMenu&) = delete;

  // The four items; the last names the ranked or the casual matches.
  void BuildItems(bool ranked);
  // Opens for the side whose pad answers (-1: any pad).
  void Start(int32_t local_side);
  void Step();
  void Draw();
  bool IsItemEnabled(int32_t item) const;

  int32_t state = kIdle;
  int32_t local_side = -1;
  int32_t alpha = 0;
  int32_t cursor_index = 0;
  int32_t ranked = 0;
  int32_t frames = 0;
  scene::CSceneMenuList items;
  scene::CSelectCursor cursor;
};

}  // namespace menus
