// The screen colour fade: its alpha over time, its state image and the
// overlay it queues.
#include "scene/color_fade.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "gfx/draw_list.h"

using namespace scene;

namespace {

using Image = std::array<uint8_t, kScreenFadeStateSize>;

// The packed colour keeps alpha in its top byte, above red, green and blue.
uint32_t Alpha() { return ScreenColorFade.colour >> 24; }

// The image is zeroed first, so a save that wrote nothing would give zeros rather than stray
// bytes.
Image Save() {
  Image image{};
  EXPECT_EQ(ScreenFade_SaveState(image.data(), image.size()), kScreenFadeStateSize);
  return image;
}

// The fade lives in one global record, so it is reset on both sides of each test; a fade left
// running would reach the next one.
class ColorFadeTest : public ::testing::Test {
 protected:
  void SetUp() override { ScreenFade_Reset(); }
  void TearDown() override { ScreenFade_Reset(); }
};

TEST_F(ColorFadeTest, ResetGivesAnInactiveBlackFadeAtPriority1000) {
  // The fields are spoiled first, so that the values below can only come from the reset.
  ScreenColorFade.red = 9;
  ScreenColorFade.priority = 3;
  ScreenColorFade.active = 1;
  ScreenColorFadeRecord* f = ScreenFade_Reset();
  ASSERT_EQ(f, &ScreenColorFade);
  EXPECT_EQ(f->active, 0);
  // The colour is opaque black although no fade runs: alpha alone does not tell whether a fade is
  // active.
  EXPECT_EQ(f->colour, 0xFF000000u);
  EXPECT_EQ(f->red + f->green + f->blue, 0);
  EXPECT_EQ(f->priority, 1000);
  ScreenFade_SetPriority(600);
  EXPECT_EQ(f->priority, 600);
  ScreenFade_ResetPriority();
  EXPECT_EQ(f->priority, 1000);
  f->red = f->green = f->blue = 200;
  ScreenFade_SetBlack();
  EXPECT_EQ(f->red + f->green + f->blue, 0);
}

TEST_F(ColorFadeTest, AlphaOverTime) {
  struct Case {
    bool reveal;
    int32_t length;
    int32_t updates;
    uint32_t alpha;
    bool active;
  };
  // The alpha is 255 * frame / length with the fraction dropped: a cover of 30 gives 127 after 15
  // updates (127.5) and 246 after 29 (246.5). A reveal takes that result from 255, so 30 of 60
  // leaves 255 - 127 = 128 and 59 of 60 leaves 255 - 250 = 5. The update that reaches the length
  // also ends the fade, and further ones change nothing. With length 0 the alpha is 0 in both
  // directions.
  const Case cases[] = {
      {false, 30, 0, 0, true},     {false, 30, 1, 8, true},    {false, 30, 15, 127, true},
      {false, 30, 29, 246, true},  {false, 30, 30, 255, false}, {false, 30, 31, 255, false},
      {false, 0, 1, 0, false},     {false, 1, 1, 255, false},  {true, 60, 0, 255, true},
      {true, 60, 30, 128, true},   {true, 60, 59, 5, true},    {true, 60, 60, 0, false},
      {true, 0, 0, 0, true},       {true, 0, 1, 0, false},
  };
  for (const Case& c : cases) {
    ScreenFade_Reset();
    if (c.reveal) {
      StartColorFadeFrom(c.length);
    } else {
      StartColorFade(c.length);
    }
    for (int32_t i = 0; i < c.updates; ++i) UpdateColorFade();
    EXPECT_EQ(Alpha(), c.alpha) << (c.reveal ? "reveal " : "cover ") << c.length << " after " << c.updates;
    EXPECT_EQ(IsColorFadeActive(), c.active) << (c.reveal ? "reveal " : "cover ") << c.length << " after " << c.updates;
  }
}

TEST_F(ColorFadeTest, ZeroLengthCoverIsActiveForOneUpdate) {
  StartColorFade(0);
  EXPECT_TRUE(IsColorFadeActive());
  // The update returns 1 when it stepped a fade and 0 when none was running. The step that ends a
  // fade still counts as one.
  EXPECT_EQ(UpdateColorFade(), 1);
  EXPECT_FALSE(IsColorFadeActive());
  EXPECT_EQ(Alpha(), 0u);
  EXPECT_EQ(UpdateColorFade(), 0);  // nothing more once ended
  // The idle update must not advance the frame, so it stays at 1.
  EXPECT_EQ(ScreenColorFade.frame, 1);
}

TEST_F(ColorFadeTest, BaseColourShowsUnderTheAlpha) {
  ScreenColorFade.red = 0x12;
  ScreenColorFade.green = 0x34;
  ScreenColorFade.blue = 0x56;
  StartColorFade(2);
  // The start itself packs the colour, so a draw before the first update already has the right
  // base colour and alpha.
  EXPECT_EQ(ScreenColorFade.colour, 0x00123456u);
  UpdateColorFade();
  // One of two frames: 255 * 1 / 2 = 127, or 0x7F.
  EXPECT_EQ(ScreenColorFade.colour, 0x7F123456u);
  // The cover is still running here; a new start replaces it at once, from alpha 255.
  StartColorFadeFrom(4);
  EXPECT_EQ(ScreenColorFade.colour, 0xFF123456u);
}

TEST_F(ColorFadeTest, StateImageFieldsAreBigEndianInOrder) {
  ScreenColorFade.red = 0x11;
  ScreenColorFade.green = 0x22;
  ScreenColorFade.blue = 0x33;
  // Four different bytes, so that a wrong byte order would show in the image.
  ScreenFade_SetPriority(0x01020304);
  StartColorFade(30);
  for (int i = 0; i < 15; ++i) UpdateColorFade();
  const Image image = Save();
  // The 22 bytes are the active flag (0), the packed colour (1-4), base red, green and blue (5-7),
  // the priority (8-11), a zero and the end alpha 255 (12, 13), the frame 15 (14-17) and the
  // length 30 (18-21). The load reads the same positions, so a moved field breaks images saved
  // earlier.
  const Image expected = {1,    0x7F, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 1, 2, 3,
                          4,    0,    0xFF, 0,    0,    0,    15,   0,    0, 0, 30};
  EXPECT_EQ(image, expected);
}

TEST_F(ColorFadeTest, SaveLoadSaveGivesTheSameBytesAndTheSameFade) {
  ScreenColorFade.blue = 0x80;
  ScreenFade_SetPriority(600);
  StartColorFadeFrom(12);
  for (int i = 0; i < 5; ++i) UpdateColorFade();
  const Image saved = Save();
  // A plain copy of the record taken at the same moment as the image, for comparing the two after
  // the load.
  const ScreenColorFadeRecord before = ScreenColorFade;
  // Frame 9 of 12: the fade is still running, but its colour and frame have moved on, so the load
  // has something to undo.
  for (int i = 0; i < 4; ++i) UpdateColorFade();  // run on
  ScreenFade_SetPriority(7);
  ASSERT_EQ(ScreenFade_LoadState(saved.data(), saved.size()), kScreenFadeStateSize);
  EXPECT_EQ(Save(), saved);
  EXPECT_EQ(ScreenColorFade.colour, before.colour);
  EXPECT_EQ(ScreenColorFade.frame, before.frame);
  EXPECT_EQ(ScreenColorFade.priority, 600);
  // The loaded fade steps on exactly as the original did.
  UpdateColorFade();
  const uint32_t next = ScreenColorFade.colour;
  ScreenFade_LoadState(saved.data(), saved.size());
  // The copy replaces the loaded record, and the next step starts from the original state. Its
  // colour must match the step made from the loaded image.
  ScreenColorFade = before;
  UpdateColorFade();
  EXPECT_EQ(ScreenColorFade.colour, next);
}

// A rollback reloads the image of a frame before the fade started: the
// replayed frames decide anew whether it starts, so the load must stop it.
TEST_F(ColorFadeTest, InactiveImageStopsAFadeStartedSince) {
  const Image idle = Save();  // inactive
  StartColorFade(10);
  UpdateColorFade();
  ASSERT_EQ(ScreenFade_LoadState(idle.data(), idle.size()), kScreenFadeStateSize);
  EXPECT_FALSE(IsColorFadeActive());
  // The whole image is compared, so an inactive image brings back the colour, frame and length
  // too, not just the flag.
  EXPECT_EQ(Save(), idle);
  // Any nonzero stored flag reads as active.
  Image odd = idle;
  odd[0] = 7;
  ScreenFade_Reset();
  ScreenFade_LoadState(odd.data(), odd.size());
  EXPECT_EQ(ScreenColorFade.active, 1);
  // The flag is saved as 1 whatever nonzero value was loaded, so this image does not come back
  // byte for byte.
  EXPECT_EQ(Save()[0], 1);
}

TEST_F(ColorFadeTest, ShortOrMissingImagesAreRefusedAndChangeNothing) {
  StartColorFade(30);
  UpdateColorFade();
  const Image before = Save();
  std::vector<uint8_t> image(before.begin(), before.end());
  // A filler unlike the running fade, so that even one byte taken from a refused image would show
  // in the comparison below.
  std::memset(image.data(), 0xEE, image.size());
  // 21 is one byte short of a full image.
  for (size_t size : {size_t{0}, size_t{1}, size_t{21}}) {
    EXPECT_EQ(ScreenFade_LoadState(image.data(), size), 0) << size;
  }
  EXPECT_EQ(ScreenFade_LoadState(nullptr, 22), 0);
  EXPECT_EQ(Save(), before);
  uint8_t small[21];
  EXPECT_EQ(ScreenFade_SaveState(small, sizeof small), 0);
  EXPECT_EQ(ScreenFade_SaveState(nullptr, 22), 0);
}

TEST_F(ColorFadeTest, HostileFrameCountsStepWithoutFault) {
  // Counts no running fade can reach: the step must stay defined (the
  // sanitizer run fails on an overflow).
  Image image = Save();
  // The test patches a valid image, so only the fields named here are out of the ordinary.
  image[0] = 1;
  image[13] = 255;                          // end alpha
  image[14] = 0x7F;                         // frame INT32_MAX
  std::memset(image.data() + 15, 0xFF, 3);
  std::memset(image.data() + 18, 0, 3);     // length 1
  image[21] = 1;
  ASSERT_EQ(ScreenFade_LoadState(image.data(), image.size()), kScreenFadeStateSize);
  EXPECT_EQ(UpdateColorFade(), 1);
  image[18] = 0xFF;  // length negative
  image[19] = image[20] = image[21] = 0xFF;
  ScreenFade_LoadState(image.data(), image.size());
  EXPECT_EQ(UpdateColorFade(), 1);
  // The first step makes the frame 1, already above the length of -1, so the fade ends although
  // the two are never equal.
  std::memset(image.data() + 14, 0, 4);  // frame 0, length -1: ends at once
  ScreenFade_LoadState(image.data(), image.size());
  EXPECT_EQ(UpdateColorFade(), 1);
  EXPECT_FALSE(IsColorFadeActive());
}

TEST_F(ColorFadeTest, DrawQueuesOneFullScreenQuadAtTheFadePriority) {
  gfx::CDrawList* list = gfx::GetDefaultDrawList();
  gfx::CDrawList::Create(list, 1600, 64);
  gfx::CDrawList::Reset(list);
  ScreenColorFade.red = 0xFF;
  ScreenFade_SetPriority(999);
  StartColorFade(30);
  for (int i = 0; i < 15; ++i) UpdateColorFade();
  DrawColorFade();
  // Each node command opens the next bucket, so counting from -1 gives the bucket of the quad that
  // follows; priority 999 has to land in bucket 999.
  int32_t bucket = -1, quads = 0;
  const gfx::CDrawCmd* quad = nullptr;
  list->ForEachCommand([&](gfx::CDrawCmd* c) {
    if (c->kind == gfx::kCmdNode) ++bucket;
    if (c->kind == gfx::kCmdQuad2D) {
      ++quads;
      quad = c;
      EXPECT_EQ(bucket, 999);
    }
  });
  // Stops here on a wrong count, as quad would still be null without a match.
  ASSERT_EQ(quads, 1);
  EXPECT_EQ(quad->quad2d.s.texture, nullptr);
  EXPECT_FLOAT_EQ(quad->quad2d.v[0].x, 0.0f);
  EXPECT_FLOAT_EQ(quad->quad2d.v[0].y, 0.0f);
  EXPECT_FLOAT_EQ(quad->quad2d.v[3].x, 1280.0f);
  EXPECT_FLOAT_EQ(quad->quad2d.v[3].y, 720.0f);
  for (const auto& v : quad->quad2d.v) EXPECT_EQ(v.diffuse, 0x7FFF0000u);
  // An ended fade still queues its overlay: a finished cover keeps covering.
  for (int i = 0; i < 20; ++i) UpdateColorFade();
  // Empties the list; otherwise the first quad would be counted again.
  gfx::CDrawList::Reset(list);
  DrawColorFade();
  quads = 0;
  list->ForEachCommand([&](gfx::CDrawCmd* c) {
    if (c->kind == gfx::kCmdQuad2D) {
      ++quads;
      EXPECT_EQ(c->quad2d.v[0].diffuse, 0xFFFF0000u);
    }
  });
  EXPECT_EQ(quads, 1);
  gfx::CDrawList::Release(list);
}

}  // namespace
