// The demo fighters as the data build makes them: loaded through the game
// files, played, and one drawn on the headless device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/file_buffer.h"
#include "core/game_file.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/chara_set.h"
#include "gfx/chara_sprite.h"
#include "chardata/mrv6_playback.h"
#include "support/gfx_fixture.h"

using namespace chardata;
using namespace gfx;
using namespace core;

namespace {

struct DemoSet {
  Mrv6Project* project = nullptr;
  Mrv6Set set;
  bool Load(const char* name) {
    SetDataRoot(GAME_DATA_ROOT);
    project = LoadMrv6ProjectIni((std::string("data/") + name + "/" + name + "_0.txt").c_str());
    return project != nullptr && Mrv6Set_Load(&set, project);
  }
  ~DemoSet() {
    Mrv6Set_Release(&set);
    delete project;
  }
};

// Steps a state over the demo's stand pattern and returns the images.
std::vector<uint8_t> PlayImages(const Mrv6DataList* list) {
  CMrv6AnimState s;
  s.Init();
  s.patterns = list;
  std::vector<uint8_t> images;
  for (int i = 0; i < 90; ++i) {
    if (i == 30) s.patternRequest = 2;  // punch
    if (i == 60) s.patternRequest = 1;  // walk
    Mrv6AdvanceInfo info;
    s.Advance(&info);
    uint8_t img[65];
    s.SaveState(img);
    images.insert(images.end(), img, img + 65);
  }
  return images;
}

}  // namespace

TEST(DemoFighters, LoadAndPlayAlike) {
  for (const char* name : {"demo_a", "demo_b"}) {
    DemoSet d;
    ASSERT_TRUE(d.Load(name)) << name;
    ASSERT_NE(d.set.list, nullptr);
    ASSERT_NE(d.set.sheet, nullptr);
    for (const char* pattern : {"Stand", "Walk", "Punch", "Hit", "Guard"})
      EXPECT_GE(Mrv6_FindPattern(pattern, d.set.list, 0), 0) << pattern;
    const Mrv6Pattern* punch = d.set.list->patterns[2];
    ASSERT_EQ(punch->frames.size(), 3u);
    ASSERT_FALSE(punch->frames[1]->attack_rects.empty());
    EXPECT_TRUE(IsNonEmptyRect16(punch->frames[1]->attack_rects[0]));
    EXPECT_EQ(punch->frames[1]->attack->atat, 1000);  // its damage
    for (const Mrv6Pattern* p : d.set.list->patterns) {
      if (p == nullptr) continue;
      for (const Mrv6Frame* f : p->frames) EXPECT_NE(d.set.sheet->CellAt(f->image.layers[0].cell), nullptr);
    }
    // Two runs give the same state images frame by frame.
    EXPECT_EQ(PlayImages(d.set.list), PlayImages(d.set.list));
  }
}

// The two are built differently: demo_b stands lower and broader, in its
// pictures and in its body box, and reaches further with its punch. Both
// fireballs carry point 0 (box slot 9, a box of no size) at the end of their
// trail on every frame, where the fire's embers head.
TEST(DemoFighters, DifferInShapeAndCarryTheFireballPoint) {
  struct Shape {
    int32_t stand_width = 0, stand_height = 0, body_width = 0, body_height = 0, reach = 0;
  } shapes[2];
  const char* names[2] = {"demo_a", "demo_b"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    DemoSet d;
    ASSERT_TRUE(d.Load(names[i]));
    const Mrv6Frame* stand = d.set.list->patterns[0]->frames[0];
    const BmpCutCell* cell = d.set.sheet->CellAt(stand->image.layers[0].cell);
    ASSERT_NE(cell, nullptr);
    shapes[i].stand_width = cell->right() - cell->left();
    shapes[i].stand_height = cell->bottom() - cell->top();
    const Mrv6HitRect* body = stand->body_rects[0];
    shapes[i].body_width = body->right - body->left;
    shapes[i].body_height = body->bottom - body->top;
    shapes[i].reach = d.set.list->patterns[2]->frames[1]->attack_rects[0]->right;
    const int32_t fireball = Mrv6_FindPattern("Fireball", d.set.list, 0);
    ASSERT_GE(fireball, 0);
    for (const Mrv6Frame* f : d.set.list->patterns[static_cast<size_t>(fireball)]->frames) {
      ASSERT_GT(std::min<size_t>(f->body_count, f->body_rects.size()), 9u);
      const Mrv6HitRect* point = f->body_rects[9];
      ASSERT_NE(point, nullptr);
      EXPECT_EQ(point->left, -24);
      EXPECT_EQ(point->right, -24);
      EXPECT_EQ(point->top, 0);
      EXPECT_EQ(point->bottom, 0);
      for (size_t k = 0; k < 9; ++k) EXPECT_FALSE(IsNonEmptyRect16(f->body_rects[k])) << k;  // nothing to hit
    }
  }
  EXPECT_GT(shapes[1].stand_width, shapes[0].stand_width);
  EXPECT_GT(shapes[1].body_width, shapes[0].body_width);
  EXPECT_LT(shapes[1].body_height, shapes[0].body_height);
  EXPECT_GT(shapes[1].reach, shapes[0].reach);
  EXPECT_LE(shapes[1].stand_height, shapes[0].stand_height);
}

namespace {
std::vector<Mrv6QuadOut> g_guard_quads;
void CollectGuard(const CharaDrawParam& param) {
  Mrv6QuadBuffer built;
  CMrv6LayerDrawer::BuildFrame(param, &built);
  g_guard_quads = built.quads;
}
}  // namespace

// demo_a's guard raises a barrier from its part pictures: a donut of 24
// segments in front of the fighter, drawn additively.
TEST(DemoFighters, GuardShowsThePartBarrier) {
  DemoSet d;
  ASSERT_TRUE(d.Load("demo_a"));
  ASSERT_NE(d.set.parts, nullptr);
  const int32_t guard = Mrv6_FindPattern("Guard", d.set.list, 0);
  ASSERT_GE(guard, 0);
  const Mrv6Layer& layer = d.set.list->patterns[static_cast<size_t>(guard)]->frames[0]->image.layers[1];
  EXPECT_EQ(layer.kind, 1);
  const PatRectSet* prim = d.set.parts->RectSetAtSlot(0);
  ASSERT_NE(prim, nullptr);
  EXPECT_EQ(prim->values[0], 4);
  Mrv6FrameDrawInfo info;
  info.pattern = guard;
  CharaDrawParam param;
  InitCharaDrawParam(&param);
  for (auto& l : param.layers) l.colour = 0xFFFFFFFFu;
  param.patterns = d.set.list;
  param.sheet = d.set.sheet;
  param.parts = d.set.parts;
  param.frameInfo = &info;
  Mrv6Matrix screen;
  screen.m[3][0] = 400;
  screen.m[3][1] = 500;
  param.matrix2D = &screen;
  CollectGuard(param);
  ASSERT_EQ(g_guard_quads.size(), 25u);  // the barrier (layer 1) first, then the body
  for (size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(g_guard_quads[i].partPalette, 0);
    EXPECT_EQ(g_guard_quads[i].blendMode, 2);
    EXPECT_EQ(g_guard_quads[i].colour >> 24, 0xC0u);
  }
  // The first segment starts straight above the barrier's centre, 50 out.
  EXPECT_NEAR(g_guard_quads[0].x[1], 400 + 36, 0.5);
  EXPECT_NEAR(g_guard_quads[0].y[1], 500 - 70 - 50, 0.5);
  EXPECT_EQ(g_guard_quads[24].cell, 40);
}

namespace gfx {

class DemoFighterDraw : public GfxDeviceTest {};

TEST_F(DemoFighterDraw, DrawnWithItsPaletteFlippedAndTinted) {
  // Indexed pages with the palette baked in (no palette technique).
  SetSheetFormatFacts(false, false);
  {
  DemoSet d;
  ASSERT_TRUE(d.Load("demo_a"));
  std::vector<uint8_t> pal;
  ASSERT_TRUE(ReadGameFileWhole("data/demo_a/demo_a_pal.bin", &pal));
  ASSERT_EQ(pal.size(), 1024u);
  uint8_t* pals[1] = {pal.data()};
  ASSERT_TRUE(CBmpCutSheet::CreatePages(d.set.sheet, pals, 1));
  EnableMrv6TextureCache();

  Mrv6FrameDrawInfo info;
  info.pattern = 2;  // punch, the arm stretched out
  info.frame = 1;
  CharaDrawParam param;
  InitCharaDrawParam(&param);
  for (auto& l : param.layers) l.colour = 0xFFFFFFFFu;
  param.layers[0].colour = 0xFFFF8080u;  // colour effect: green and blue halved
  param.patterns = d.set.list;
  param.sheet = d.set.sheet;
  param.frameInfo = &info;
  param.priorities[0] = 100;
  Mrv6Matrix m;
  m.m[0][0] = -1.0f;  // facing left
  m.m[3][0] = 400.0f;
  m.m[3][1] = 500.0f;
  param.matrix2D = &m;
  // A grey floor behind everything.
  DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u, 10, 1);
  CMrv6LayerDrawer::DrawFrame(param);
  // The shadow: the same frame squashed, black at half alpha, behind.
  CharaDrawParam shadow = param;
  for (auto& l : shadow.layers) l.colour = 0x80000000u;
  Mrv6Matrix sm = m;
  sm.m[1][1] = 0.25f;
  sm.m[3][1] = 530.0f;
  shadow.matrix2D = &sm;
  shadow.priorities[0] = 90;
  CMrv6LayerDrawer::DrawFrame(shadow);
  std::vector<uint32_t> px = RenderScreen();

  // Torso (palette 1, red 200 60 40) tinted: (200, 30, 20).
  auto near = [](uint32_t got, uint32_t want) {
    for (int s = 0; s < 24; s += 8)
      if (std::abs(static_cast<int>((got >> s) & 0xFF) - static_cast<int>((want >> s) & 0xFF)) > 10) return false;
    return true;
  };
  const uint32_t torso = At(px, 400 - 4, 500 - 80);
  EXPECT_TRUE(near(torso, 0xC81E14u)) << std::hex << torso;
  // Flipped: the punching fist lands left of the origin, not right.
  const uint32_t fist_left = At(px, 400 - 52, 500 - 84), fist_right = At(px, 400 + 52, 500 - 84);
  EXPECT_TRUE(near(fist_left, 0xF0641Eu)) << std::hex << fist_left;  // palette 2 (240 200 60) tinted
  EXPECT_FALSE(near(fist_right, 0xF0641Eu)) << std::hex << fist_right;
  // The shadow darkens the floor below the feet.
  const uint32_t floor_shadow = At(px, 400 - 6, 528), floor_clear = At(px, 600, 528);
  EXPECT_EQ(floor_clear & 0xFFFFFF, 0x808080u);
  EXPECT_LT(floor_shadow & 0xFF, 0x70u) << std::hex << floor_shadow;
  ClearMrv6TextureCache();
  }
  ResetMrv6TextureCache();
  SetSheetFormatFacts(true, false);
}

}  // namespace gfx
