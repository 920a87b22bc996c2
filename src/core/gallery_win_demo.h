// Public header of src/core (namespace core).
// The gallery's request for a win demo. The gallery's sound player fills it
// and changes to the win demo scene, which plays that demo in place of the
// one after a match and goes back to the gallery when it ends. It lives
// here, under both scenes, so that neither has to name the other.
//
// Plain words, game thread only.
#pragma once

#include <cstdint>
#include <string>

namespace core {

struct GalleryWinDemoRequest {
  // Set when the demo is asked for: the win demo scene plays it and then
  // returns to the gallery (scene 44, entry code 0). The sound player clears
  // it when it fades in again after the demo.
  uint8_t play = 0;
  // Set with `play`; cleared when the sound player closes.
  uint8_t open = 0;
  // The demo kind: the win message kind (0 a versus win, 1 and 2 the third
  // and tenth win in a row, 3 a single-play win).
  int32_t kind = 0;
  int32_t chara = -1;     // the winner's character
  std::string name;       // its name from the character table
  int32_t partner = -1;   // the other character
  int32_t message = 0;    // the win message number (0 for kinds 1 and 2)
};
GalleryWinDemoRequest& GalleryWinDemo();
// Both flags cleared (the request's values stay).
void GalleryWinDemo_Clear();

}  // namespace core
