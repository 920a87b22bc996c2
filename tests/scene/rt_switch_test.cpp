// Render-target switches of the blur pass: what the helpers queue, and on a
// headless device that the pass's drawing lands in blur texture A while the
// screen target comes back afterwards.
#include "scene/rt_switch.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/gfx_fixture.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"

using namespace scene;

namespace {

using gfx::DxTexHandle;

// Checks the render-target switches on two levels. The device tests queue or call the callbacks
// and then read back pixels or the bound surface, while the last test walks the draw list without
// a device. Everything goes through the one global BlurPassTargets record, which serves both as
// the helpers' input and as the user argument of the callbacks, so each test fills it first and
// clears it afterwards. Order matters throughout: inside a bucket the command queued last runs
// first, so a pass is queued as restore, drawing, then copy and switch.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// Leaves the saved set alone, so surfaces still held there must be released separately, as
// TearDown does.
void Fill(int32_t priority, DxTexHandle source, DxTexHandle a, DxTexHandle b, DxTexHandle mask) {
  BlurPassTargets.priority = priority;
  BlurPassTargets.source = source;
  BlurPassTargets.blur_a = a;
  BlurPassTargets.blur_b = b;
  BlurPassTargets.mask = mask;
  BlurPassTargets.width = 1280;
  BlurPassTargets.height = 720;
  BlurPassTargets.texel_scale = 1.0f;
}

void Square(int32_t x, int32_t y, uint32_t colour, int32_t bucket) {
  gfx::DrawColorQuad(nullptr, x, y, 16, 16, colour, colour, colour, colour, bucket, 0);
}

class RtSwitchDeviceTest : public gfx::GfxDeviceTest {
 protected:
  void TearDown() override {
    // Saved surfaces go first, then the record's handles are cleared, so that nothing in the
    // global record still refers to the textures when they are deleted. The base teardown comes
    // last because deleting them belongs before the device fixture winds down.
    BlurPassTargets.saved.ReleaseAll();
    Fill(0, nullptr, nullptr, nullptr, nullptr);
    for (DxTexHandle t : textures_) gfx::DeleteDxTexture(t);
    gfx::GfxDeviceTest::TearDown();
  }
  // Same size as Fill's width and height, so a pixel position means the same place in the texture
  // as on the screen. The handle is also kept in textures_ for TearDown to delete.
  DxTexHandle Target() {
    DxTexHandle t = gfx::CreateRenderTargetTexture(1280, 720, vrk::kFmtA8R8G8B8);
    textures_.push_back(t);
    return t;
  }
  DxTexHandle Solid(uint32_t argb) {
    DxTexHandle t = SolidTexture(64, 64, argb);
    textures_.push_back(t);
    return t;
  }
  std::vector<uint32_t> Read(DxTexHandle t) {
    std::vector<uint32_t> px;
    // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that returns
    // a value. Callers check the size before they index the result.
    EXPECT_TRUE(gfx::GetD3DDevice()->ReadSurface(gfx::GetDxTexSurface(t), &px));
    return px;
  }
  std::vector<DxTexHandle> textures_;
};

TEST_F(RtSwitchDeviceTest, PassDrawsIntoBlurAAndTheScreenTargetComesBack) {
  DxTexHandle a = Target();
  Fill(10, Solid(kRed), a, Target(), Target());
  // Back to front within the bucket: the restore runs last, the copy and
  // switch first.
  BlurPass_QueueRestore();
  Square(200, 100, kGreen, 10);  // the pass's own drawing
  BlurPass_QueueCopyAndSwitch();
  Square(400, 100, kBlue, 11);  // a later bucket, after the restore

  // The queued commands take effect here. Bucket 10 runs save, switch, copy, green square and
  // restore; bucket 11 then draws the blue square.
  const std::vector<uint32_t> screen = RenderScreen();
  const std::vector<uint32_t> blur = Read(a);
  ASSERT_EQ(blur.size(), 1280u * 720u);
  EXPECT_EQ(At(blur, 10, 10), kRed);      // the source copy
  // The square covers x 200 to 215 and y 100 to 115, so (205, 105) lies well inside it.
  EXPECT_EQ(At(blur, 205, 105), kGreen);  // the drawing went to the texture
  EXPECT_NE(At(blur, 405, 105), kBlue);
  EXPECT_EQ(At(screen, 405, 105), kBlue);  // the screen target is back
  EXPECT_NE(At(screen, 205, 105), kGreen);
  EXPECT_NE(At(screen, 10, 10), kRed);
  EXPECT_TRUE(BlurPassTargets.saved.targets.empty());  // references given back
}

TEST_F(RtSwitchDeviceTest, SwitchesBindTheirTexturesAndSkipMissingOnes) {
  DxTexHandle a = Target(), b = Target(), mask = Target();
  Fill(10, nullptr, a, b, mask);
  vrk::Device* d = gfx::GetD3DDevice();
  // Pairs a callback with the texture it must bind. The mask case stays last, because the checks
  // after the loop expect the mask to be still bound.
  struct Case {
    gfx::DrawCallback fn;
    DxTexHandle expected;
  };
  const Case cases[] = {{RTSwitch_ToBlurA, a}, {RTSwitch_ToBlurB, b}, {RTSwitch_ToMask, mask}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.fn(1, &BlurPassTargets), 1);
    vrk::GpuSurface* bound = nullptr;
    d->GetRenderTarget(0, &bound);
    EXPECT_EQ(bound, gfx::GetDxTexSurface(c.expected));
    // The getter hands out a reference of its own, so each query is paired with a Release.
    if (bound) bound->Release();
    EXPECT_EQ(c.fn(1, nullptr), 0);
  }
  // A missing texture leaves the target where it is.
  BlurPassTargets.blur_b = nullptr;
  // The result is still 1 with no texture to bind: 0 is the answer to a null record, not to a
  // skipped switch.
  EXPECT_EQ(RTSwitch_ToBlurB(1, &BlurPassTargets), 1);
  vrk::GpuSurface* bound = nullptr;
  d->GetRenderTarget(0, &bound);
  EXPECT_EQ(bound, gfx::GetDxTexSurface(mask));
  if (bound) bound->Release();
  // A released list (flag 0) switches nothing.
  EXPECT_EQ(RTSwitch_ToBlurA(0, &BlurPassTargets), 1);
  d->GetRenderTarget(0, &bound);
  EXPECT_EQ(bound, gfx::GetDxTexSurface(mask));
  if (bound) bound->Release();
  // Table entries: the screen target set.
  EXPECT_EQ(RTSwitch_ToTableEntry(1, RTSwitch_TableEntryArg(1)), 1);
  d->GetRenderTarget(0, &bound);
  EXPECT_EQ(bound, gfx::GetDxTexSurface(gfx::GetScreenTargetSet().textures[1]));
  if (bound) bound->Release();
  // Entries 4 and -1 are refused with 0, whereas entry 1 above returns 1 and binds.
  EXPECT_EQ(RTSwitch_ToTableEntry(1, RTSwitch_TableEntryArg(4)), 0);
  EXPECT_EQ(RTSwitch_ToTableEntry(1, RTSwitch_TableEntryArg(-1)), 0);
}

TEST_F(RtSwitchDeviceTest, SavingTwiceHoldsOneSetAndRestoreBindsIt) {
  vrk::Device* d = gfx::GetD3DDevice();
  DxTexHandle a = Target();
  Fill(10, nullptr, a, nullptr, nullptr);
  // Binds a known surface first, so the check after the restore has something definite to compare
  // with.
  gfx::SetRenderTargetSurface(0, gfx::GetDxTexSurface(gfx::GetScreenTargetSet().textures[0]));
  EXPECT_EQ(RTSwitch_SaveTargets(1, &BlurPassTargets), 1);
  EXPECT_EQ(RTSwitch_SaveTargets(1, &BlurPassTargets), 1);
  // Still three after two saves; a second set on top would make six.
  EXPECT_EQ(BlurPassTargets.saved.targets.size(), 3u);
  // Moves target 0 away from the saved surface, otherwise the check would pass even if the restore
  // did nothing.
  RTSwitch_ToBlurA(1, &BlurPassTargets);
  EXPECT_EQ(RTSwitch_RestoreTargets(1, &BlurPassTargets), 1);
  EXPECT_TRUE(BlurPassTargets.saved.targets.empty());
  vrk::GpuSurface* bound = nullptr;
  d->GetRenderTarget(0, &bound);
  EXPECT_EQ(bound, gfx::GetDxTexSurface(gfx::GetScreenTargetSet().textures[0]));
  if (bound) bound->Release();
  EXPECT_EQ(RTSwitch_SaveTargets(1, nullptr), 0);
  EXPECT_EQ(RTSwitch_RestoreTargets(1, nullptr), 0);
}

TEST(RtSwitch, HelpersQueueTheirCommandsAtTheRecordPriority) {
  gfx::CDrawList* list = gfx::GetDefaultDrawList();
  gfx::CDrawList::Create(list, 1600, 32);
  gfx::CDrawList::Reset(list);
  Fill(37, nullptr, nullptr, nullptr, nullptr);
  // Differs from Fill's 1280 x 720, so the quad corner checked below can only match if the helper
  // reads the size from the record.
  BlurPassTargets.width = 640;
  BlurPassTargets.height = 360;
  BlurPass_QueueRestore();
  BlurPass_QueueCopyAndSwitch();
  // The renderer's order: the command queued last comes first.
  std::vector<gfx::CDrawCmd*> cmds;
  // Each node command opens the next bucket, so counting starts at -1: the first node makes it 0
  // and the 38th makes it 37.
  int32_t bucket = -1;
  list->ForEachCommand([&](gfx::CDrawCmd* c) {
    if (c->kind == gfx::kCmdNode) {
      ++bucket;
      return;
    }
    EXPECT_EQ(bucket, 37);
    cmds.push_back(c);
  });
  ASSERT_EQ(cmds.size(), 4u);
  EXPECT_EQ(cmds[0]->kind, gfx::kCmdCallback);
  EXPECT_EQ(cmds[0]->callback.fn, &RTSwitch_SaveTargets);
  EXPECT_EQ(cmds[1]->callback.fn, &RTSwitch_ToBlurA);
  EXPECT_EQ(cmds[1]->callback.user, &BlurPassTargets);
  // Stops the test on another kind, since the lines below read the quad's own data.
  ASSERT_EQ(cmds[2]->kind, gfx::kCmdQuad2D);
  EXPECT_FLOAT_EQ(cmds[2]->quad2d.v[3].x, 640.0f);
  EXPECT_FLOAT_EQ(cmds[2]->quad2d.v[3].y, 360.0f);
  EXPECT_EQ(cmds[2]->quad2d.v[0].diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(cmds[3]->callback.fn, &RTSwitch_RestoreTargets);
  // Without a device the callbacks run and do nothing.
  EXPECT_EQ(RTSwitch_ToBlurA(1, &BlurPassTargets), 1);
  EXPECT_EQ(RTSwitch_SaveTargets(1, &BlurPassTargets), 1);
  EXPECT_EQ(RTSwitch_RestoreTargets(1, &BlurPassTargets), 1);
  gfx::CDrawList::Release(list);
  Fill(0, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
