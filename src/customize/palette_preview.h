// Public header of src/customize (namespace customize): the palette
// preview, the character in the chosen colour on the right of the colour
// menus. It drives the run's colour edit preview (select/color_edit.h),
// which loads the character's palettes on its own thread: the preview
// chooses the character and the colour, hands a colour chosen while the
// edit loads over as a pending one, and fades the character in over eight
// updates once the edit is ready.
//
// Colour numbers: 0..41 a character's base colours (all eight parts the
// same number), 42..49 its custom colours 0..7 (the rows of the custom
// colour table, save/custom_color.h). Game thread only.
#pragma once

#include <cstdint>

namespace customize {

class CPalettePreview {
 public:
  static constexpr int32_t kFirstCustomColour = 42;

  // The character (negative: none, nothing drawn). A character restarts
  // the fade and becomes the edit's request.
  void SetCharacter(int32_t chara);
  // The colour's eight part values; given to the edit at once when it is
  // ready (palettes rebuilt with `apply`), else kept as its pending colour.
  void SetColor(int32_t colour, bool apply);
  // Steps the edit; once it is ready the alpha grows by 32 up to 255.
  void Update();
  // The character at (986, 604) over the screen parts, with the alpha;
  // nothing while the edit is busy or without a character.
  void Draw() const;
  // Starts the edit's loader with the preview's part values and shows
  // `chara` (0..63; another number shows no character).
  void Load(int32_t chara);
  // Stops the edit's loader and frees its palettes.
  void Release();
  // Release, then every field zero.
  void Reset();

  int32_t Character() const { return chara_; }
  int32_t Alpha() const { return alpha_; }
  const int32_t* Slots() const { return slots_; }

 private:
  int32_t chara_ = 0;
  int32_t slots_[8] = {};
  int32_t alpha_ = 0;
};

// The custom colour editor's preview (the customisation scene resets it
// when it opens the editor).
CPalettePreview& GlobalPalettePreview();

}  // namespace customize
