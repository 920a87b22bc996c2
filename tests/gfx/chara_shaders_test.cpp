// The shader registry over the demo data set's effect files: every
// technique compiles and is found by its number and name.
#include "gfx/chara_shaders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/gfx_fixture.h"

namespace gfx {
namespace {

TEST_F(GfxDeviceTest, EveryRegisteredTechniqueLoadsFromTheDemoData) {
  DemoDataRoot demo;
  RegisterCharaShaders();
  int32_t count = 0;
  const CharaShaderEntry* table = GetCharaShaderTable(&count);
  ASSERT_EQ(count, 47);
  for (int32_t i = 0; i < count; ++i) {
    const DxEffectEntry* e = GetDxEffectEntry(table[i].number);
    ASSERT_NE(e, nullptr) << table[i].technique;
    EXPECT_NE(e->technique, 0u) << table[i].technique;
    EXPECT_EQ(e->technique_name, table[i].technique);
  }
  EXPECT_EQ(CountLoadedDxEffectFiles(), 20u);
  // A second registration replaces the entries and shares the loaded files.
  RegisterCharaShaders();
  EXPECT_EQ(GetDxEffectSlotCount(), 48u);
  EXPECT_EQ(CountLoadedDxEffectFiles(), 20u);
  CDxEffTag* tag = CDxEffTag::CreateByName("TecCharaPtMaskCopy");
  EXPECT_NE(tag, nullptr);
  PushDxEffTag(nullptr);
}

TEST_F(GfxDeviceTest, PartBlurHooksQueueTheirSequenceWithTexelSteps) {
  RegisterDemoShaders();
  EXPECT_EQ(PartBlurDraw(20), 1);
  DrawColorQuad(nullptr, 0, 0, 4, 4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 20, 0);
  EXPECT_EQ(PartBlurBegin(0), 1);
  // Two tags, each with two textures (4 bytes each) and two floats.
  EXPECT_EQ(GetFrameDxEffDataBytes(), 32u);
  int callbacks = 0, quads = 0;
  GetDefaultDrawList()->ForEachCommand([&](CDrawCmd* c) {
    callbacks += c->kind == kCmdCallback;
    quads += c->kind == kCmdQuad2D;
  });
  EXPECT_EQ(callbacks, 3 + 3);
  EXPECT_EQ(quads, 2 + 1 + 2);
  RenderScreen();
}

}  // namespace
}  // namespace gfx
