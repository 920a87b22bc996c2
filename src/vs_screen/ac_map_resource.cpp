/*
 * Empties the one shared picture set, which is built when first asked for.
 */
#include "vs_screen/ac_map_resource.h"

namespace vs_screen {

// The step, shown-entry and character fields keep their values.
void CAcMapResource::Release() {
  state = 0;
  for (scene::CPaniData* sheet : {&mapSheet, &stageSheet, &playerSheet, &opponentSheet}) sheet->FreePat();
  animations.Finalize();
  bindCount = 0;
  frames = 0;
}

CAcMapResource& AcMapResource() {
  static CAcMapResource resource;
  return resource;
}

}  // namespace vs_screen
