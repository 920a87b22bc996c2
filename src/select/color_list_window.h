// The colour window beside each side's fighter while the side chooses a
// colour: where the colour stands in the fighter's offered colours
// ("(%03d/%03d)"), its three swatches and its name. The windows fade in
// over 9 frames and out over 3. The swatch drawing is shared with the
// other screens that show a colour.
//
// A fighter's colours and names come from its colour bar
// (battle_view/color_bar.h); a custom colour (42-46) shows the swatches of
// the colour it was built on. A fighter without a colour bar gets no
// window and no swatch. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/dx_texture.h"

namespace selection {

class SelectRules;

inline constexpr int32_t kColorListSize = 47;
inline constexpr int32_t kColorListFirstCustom = 42;
inline constexpr const char* kColorSwatchTexture = "./grpdat/CSel/csel_color_temp00";

// Fade states.
inline constexpr int32_t kColorWindowHidden = 0;
inline constexpr int32_t kColorWindowOpening = 1;
inline constexpr int32_t kColorWindowShown = 100;
inline constexpr int32_t kColorWindowClosing = 255;

struct ColorListWindows;

struct ColorListWindow {
  int32_t side = 0;
  int32_t chara = 0;
  int32_t color = 0;
  int32_t offered[kColorListSize] = {};
  int32_t fadeState = kColorWindowHidden;
  int32_t fadeFrames = 0;
  int32_t page = 0;
  int32_t lastColor = -1;
  int32_t shownFrames = 0;
  int32_t pageFrames = 0;
  int32_t alpha = 0;
  int32_t position = 0;
  int32_t count = 0;
  int32_t list[kColorListSize] = {};
  ColorListWindows* owner = nullptr;
  int32_t words[3] = {0, 0, 1};
};

struct ColorListWindows {
  ColorListWindow window[2];
  // The swatch cells' picture (the select's colour template), not owned.
  gfx::DxTexHandle swatches = nullptr;
  // The arrow each side's last colour step flashes (+1 right, -1 left) and
  // the frames it has left; the colour it stepped from (-1 none yet).
  int32_t arrow[2] = {0, 0};
  int32_t arrowFrames[2] = {0, 0};
  int32_t previousColor[2] = {-1, -1};
  // The swatches were asked for (a missing picture is not asked again).
  bool loaded = false;
};

void ColorListWindows_Reset(ColorListWindows* pair);
void ColorListWindow_Reset(ColorListWindow* window);
void ColorListWindow_ClearList(ColorListWindow* window);
// Marks colour `color` offered; colours outside 0-46 are left out.
void ColorListWindow_Offer(ColorListWindow* window, int32_t color);
void ColorListWindow_SetFade(ColorListWindow* window, int32_t state);
int32_t ColorListWindows_Update(ColorListWindows* pair);
int32_t ColorListWindow_Update(ColorListWindow* window);
int32_t ColorListWindow_RebuildList(ColorListWindow* window);

// A colour's look: its three swatch colours (0xRRGGBB) and name.
struct ColorSwatchEntry {
  bool valid = false;
  uint32_t rgb[3] = {0, 0, 0};
  std::string name;
};
// The entry a character's colour shows (a custom colour: its base's);
// invalid without a colour bar or such an entry.
ColorSwatchEntry ColorList_Entry(SelectRules& rules, int32_t chara, int32_t color);
// "(%03d/%03d)" of the window's place in its list.
std::string ColorListWindow_CounterText(const ColorListWindow& window);
// "%03d  %s" with the colour's number and name, or "Custom Color %d".
std::string ColorListWindow_LabelText(const ColorListWindow& window, const ColorSwatchEntry& entry);

// `arrows`: the step arrows in the system font, where the screen parts
// have none of their own.
void ColorListWindows_Draw(const ColorListWindows& pair, SelectRules& rules, bool arrows = true);
void ColorListWindow_Draw(const ColorListWindow& window, gfx::DxTexHandle swatches, SelectRules& rules);
void DrawColorSwatch(SelectRules& rules, gfx::DxTexHandle swatches, bool big, int32_t x, int32_t y, int32_t chara,
                     int32_t color);
void DrawColorSwatchValues(gfx::DxTexHandle swatches, bool big, int32_t x, int32_t y, const uint32_t colors[3]);

// The select's pair (the select object keeps it): made and freed with the
// select's visit.
void CharaSelect_LoadColorWindows(ColorListWindows& pair);
void CharaSelect_FreeColorWindows(ColorListWindows& pair);
// Opens the window of a side choosing its colour and closes the others,
// follows each side's fighter and colour, flashes the arrow of a colour
// step on an open window, and steps both.
void CharaSelect_StepColorWindows(ColorListWindows& pair, SelectRules& rules);

}  // namespace selection
