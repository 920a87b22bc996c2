// Public header of src/netmenu (namespace netmenu): the search state line,
// what a player waiting for a network match outside the menus sees of the
// search (over the character select, a training or the versus screen).
//
// A small mark, the turning "Searching" one while the search runs or the
// still "Stop" one, and a line of the battle state texts (battle.csv)
// beside it, centred at the top of the screen on layer 1200 in yellow.
// The marks are the window parts' (network_win00, the widget kit's pattern
// set 4) "network_search000..003" and "network_search100..103", a cell
// every half second; while that set is not loaded the line is drawn
// without its mark. Which line shows comes from the online words
// (`ChooseSearchStateLine`). Game thread only.
#pragma once

#include <cstdint>

#include "scene/part_anime_manager.h"

namespace gfx {
struct CPatData;
}
namespace netwidgets {
class NetworkText;
class NetworkCsvTables;
class CNetworkMenuResourceData;
}  // namespace netwidgets

namespace netmenu {

// The online words the line is chosen by.
struct SearchStateWords {
  bool battle_begun = false;  // an online battle has begun: no line
  int32_t match_type = 0;     // the lobby's match type: 1 ranked, 2 casual
  bool direct_match = false;  // a direct match's search runs
  bool room_member = false;   // the player waits as a room's member
  int32_t room_wait = 0;      // the room's wait word: 0 waits for a turn
  bool searching = false;     // the search runs (else it has stopped)
};

// The line's kind (0 casual, 1 ranked, 2 a room's member; -1 none), the
// battle.csv row it shows and whether its mark turns.
struct SearchStateChoice {
  int32_t kind = -1;
  int32_t row = -1;
  bool searching = false;
};
SearchStateChoice ChooseSearchStateLine(const SearchStateWords& words);

inline constexpr int32_t kSearchStateLayer = 1200;
inline constexpr uint32_t kSearchStateColour = 0xFFFFE800u;

class SearchStateLine {
 public:
  SearchStateLine(netwidgets::NetworkText& text, const netwidgets::NetworkCsvTables& tables,
                  netwidgets::CNetworkMenuResourceData& resources)
      : text_(text), tables_(tables), resources_(resources) {}
  SearchStateLine(const SearchStateLine&) = delete;
  SearchStateLine& operator=(const SearchStateLine&) = delete;

  // One frame of the turning mark.
  void Update();
  // The line the words choose, centred (nothing when they choose none).
  void Draw(const SearchStateWords& words);
  // The line of a kind at x: the mark at (x, 26), its text at (x + 32, 16).
  void DrawAt(int32_t kind, int32_t x, bool searching);
  // Where the centred line of a kind starts: 640 less half of its text's
  // width and the mark's 32 (x 624 for a kind without text).
  int32_t CentredX(int32_t kind, bool searching);
  // A battle state line's text ("" when missing).
  const char* Text(int32_t row) const;
  // The marks are built from a loaded window parts set.
  bool HasMarks();

 private:
  // The marks follow the window parts set: built when it is (re)loaded,
  // let go when it is.
  void FollowParts();

  netwidgets::NetworkText& text_;
  const netwidgets::NetworkCsvTables& tables_;
  netwidgets::CNetworkMenuResourceData& resources_;
  scene::CPaniData_AnimeManager searching_, stop_;
  const gfx::CPatData* built_for_ = nullptr;
};

}  // namespace netmenu
