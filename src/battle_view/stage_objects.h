// The stage's two-dimensional objects (flags, lamps, crowds): up to 100 part
// animations cut from one picture file, described by the stage folder's
// "object.txt" script. They move and zoom with the battle camera like the
// fighters, take the scripts' background colours, darken under cut-ins and
// turn grey in a monochrome talk.
//
// They are the presentation's alone: not in the battle state image, stepped
// once per battle frame (`BtlBgObject_Update`) and drawn by the stage draw
// after the 3D model. A stage without the file, its table or its picture
// simply has no objects.
#pragma once

#include <cstdint>

#include "battle/objects/battle_camera.h"
#include "battle/view.h"

namespace scene { class CPaniData_AnimeManager; }
namespace scene { class CPaniData; }

namespace battle_view {

// The object flags word: 1 "zenable" (not drawn by the object pass), 2 "alpha".
inline constexpr int32_t kBgObjectZEnable = 1;
inline constexpr int32_t kBgObjectAlpha = 2;

// Releases the objects, then reads "bg/<data file>/object.txt" of the current
// stage: false when no stage is current or the file is missing.
bool BtlBgObject_Load();
// The same from a script's text (tests and tools); `name` labels messages.
bool BtlBgObject_LoadText(const char* text, const char* name);
// Frees the animations and the picture; the colour words back to -1 and 0.
void BtlBgObject_Release();

void BtlBgObject_SetColor(int32_t argb);
void BtlBgObject_SetSpecular(int32_t argb);
void BtlBgObject_SetMono(bool on);

// The battle's halt state as the objects see it: -1 while paused,
// fast-forwarding or seeking, else 0.
int32_t BtlBgObject_HaltState(const battle::BattleView& view);
// Once per battle frame before drawing: places the picture in the space of
// the battle's camera and, unless `halt` is not 0 or a global stop holds the
// battle, advances every object by a frame.
void BtlBgObject_Update(const battle::BattleView& view, int32_t halt);
// Queues the objects (from the stage draw). `base_priority` -1 lets each
// object use its own priority and darkens those above the cut-in blackout's
// base priority by the blackout's stage level, both of `battle`, the battle
// the stage is drawn for.
int32_t BtlBgObject_Draw(float depth, int32_t base_priority, const battle::BattleView& battle);

// Read access for tests.
scene::CPaniData_AnimeManager& BtlBgObject_Manager();
scene::CPaniData& BtlBgObject_Picture();
// The flags word of object i ("flag" items), 0 for an unknown index.
int32_t BtlBgObject_Flags(int32_t i);
// The effect technique the object pass uses: "TecBgObjectMono" while
// monochrome, else "TecBgPaniSpecular" with a specular colour, else null.
const char* BtlBgObject_Technique();

}  // namespace battle_view
