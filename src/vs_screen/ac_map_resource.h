// Public header of src/vs_screen (namespace vs_screen): the arcade route
// map's picture set, one global object.
//
// It would hold the route map's sheets (the map, a stage background, the
// player's and the next opponent's character sheets) and animations. No
// screen of the game shows a route map: nothing loads the set, so it stays
// empty, and the end of the VS screen only releases it. Game thread only.
#pragma once

#include <cstdint>

#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"

namespace vs_screen {

class CAcMapResource {
 public:
  static constexpr int32_t kRouteEntries = 20;

  // 0 empty, 1 loaded, 2 finished: always 0, as nothing loads the set.
  int32_t IsLoaded() const { return state; }
  // Back to empty: the four sheets' part data freed, the animations
  // finalised, the rebinding count and the map's frame word 0.
  void Release();

  int32_t state = 0;
  int32_t frames = 0;
  scene::CPaniData mapSheet;          // ./grpdat/acmap/map00.pat
  scene::CPaniData stageSheet;        // ./grpdat/acmap/map_bg/map_bg%02d.pat
  scene::CPaniData playerSheet;       // ./grpdat/acmap/map_ch/map00_chr%03d.pat
  scene::CPaniData opponentSheet;     // the same, for the opponent
  scene::CPaniData_AnimeManager animations;
  int32_t stepCount = 0;
  int32_t currentStep = 0;
  int32_t shownOpponent[kRouteEntries] = {};
  int32_t shownStage[kRouteEntries] = {};
  int32_t playerChara = 0;
  int32_t currentOpponent = 0;
  int32_t bindCount = 0;
};

CAcMapResource& AcMapResource();

}  // namespace vs_screen
