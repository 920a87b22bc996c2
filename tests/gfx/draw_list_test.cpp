// Draw lists: order, pool growth, release of references, queueing maths.
#include "gfx/draw_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gfx/pass_probe.h"

#include "support/gfx_fixture.h"

namespace gfx {
namespace {

// Within a bucket the last queued is drawn first, so earlier quads paint over later ones. The
// first quad covers 10 to 30 and the second 15 to 35 on both axes: (20, 20) lies in both, (32, 32)
// in the second alone and (12, 12) in the first alone.
TEST_F(GfxDeviceTest, LaterQueuedQuadInABucketDrawsUnderneath) {
  DrawColorQuad(nullptr, 10, 10, 20, 20, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 5, 0);
  DrawColorQuad(nullptr, 15, 15, 20, 20, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 5, 0);
  auto px = RenderScreen();
  EXPECT_EQ(At(px, 20, 20), 0xFFFF0000u);  // overlap: the first queued is on top
  EXPECT_EQ(At(px, 32, 32), 0xFF00FF00u);
  EXPECT_EQ(At(px, 12, 12), 0xFFFF0000u);
}

TEST_F(GfxDeviceTest, HigherBucketDrawsOverLowerWhateverTheQueueOrder) {
  DrawColorQuad(nullptr, 0, 0, 8, 8, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 10, 0);
  DrawColorQuad(nullptr, 0, 0, 8, 8, 0xFFFFFF00u, 0xFFFFFF00u, 0xFFFFFF00u, 0xFFFFFF00u, 5, 0);
  auto px = RenderScreen();
  EXPECT_EQ(At(px, 4, 4), 0xFF0000FFu);
}

TEST_F(GfxDeviceTest, RenderingTwiceDrawsOnceAndReleasesOnce) {
  DxTexHandle t = SolidTexture(4, 4, 0xFFFFFFFFu);
  vrk::GpuTexture* raw = GetDxTexTexture(t);
  // The count is taken once the handle exists, so the checks below measure what queueing and
  // rendering add, however many references the handle itself holds.
  uint32_t base = raw->RefCount();
  DrawTexQuad(nullptr, t, 0, 0, 4, 4, 0, 0, 4, 4, 0xFFFFFFFFu, 0, 1, 0);
  EXPECT_EQ(raw->RefCount(), base + 1);
  uint64_t before = GetD3DDevice()->DrawCallCount();
  RenderMainScene();
  uint64_t after_first = GetD3DDevice()->DrawCallCount();
  // The command gave its reference back; the device may still have the
  // texture bound on stage 0.
  uint32_t bound = GetD3DDevice()->GetTexture(0) == raw ? 1u : 0u;
  EXPECT_EQ(raw->RefCount(), base + bound);
  // The first render used the commands up: a second one still succeeds but finds nothing to draw.
  EXPECT_TRUE(CDrawList::Render(GetDefaultDrawList()));
  EXPECT_EQ(GetD3DDevice()->DrawCallCount(), after_first);
  EXPECT_GT(after_first, before);
  CDrawList::Reset(GetDefaultDrawList());
  EXPECT_EQ(raw->RefCount(), base + bound);
  DeleteDxTexture(t);
}

int g_callback_flags[2];
// Slot 0 counts calls with flag 0, slot 1 those with any other flag. The counters outlive a test,
// so a test that reads them zeroes them first.
int32_t CountingCallback(int32_t flag, void*) {
  ++g_callback_flags[flag ? 1 : 0];
  return 0;
}

TEST_F(GfxDeviceTest, ResetWithoutRenderReleasesAndCallsCallbacksWithZero) {
  g_callback_flags[0] = g_callback_flags[1] = 0;
  DxTexHandle t = SolidTexture(4, 4, 0xFFFFFFFFu);
  vrk::GpuTexture* raw = GetDxTexTexture(t);
  // The test's own reference keeps raw readable after the handle is deleted and the command
  // discarded. Together with the command's it makes the 2 below, and the reset brings that to 1.
  raw->AddRef();
  DrawTexQuad(nullptr, t, 0, 0, 4, 4, 0, 0, 4, 4, 0xFFFFFFFFu, 0, 1, 0);
  PrimList_AddCallback(CountingCallback, nullptr, 2);
  // The queued command keeps the texture alive after its handle is gone.
  DeleteDxTexture(t);
  EXPECT_EQ(raw->RefCount(), 2u);
  CDrawList::Reset(GetDefaultDrawList());
  EXPECT_EQ(raw->RefCount(), 1u);
  EXPECT_EQ(g_callback_flags[0], 1);
  EXPECT_EQ(g_callback_flags[1], 0);
  raw->Release();
  PrimList_AddCallback(CountingCallback, nullptr, 2);
  RenderMainScene();
  EXPECT_EQ(g_callback_flags[1], 1);
  // A rendered callback hears twice, once with a nonzero flag and once with zero, so slot 0 goes
  // from the 1 of the earlier reset to 2.
  EXPECT_EQ(g_callback_flags[0], 2);
}

// A run that never renders queues no drawing: a quad is dropped as it is
// queued (no texture reference kept), nothing is drawn, and a callback
// stays until the reset tells it of its discard, as ever (when it runs is
// part of the game). Lists draw again once it is over.
TEST_F(GfxDeviceTest, ListsOffQueueNoDrawingAndKeepCallbacksToTheReset) {
  g_callback_flags[0] = g_callback_flags[1] = 0;
  DxTexHandle t = SolidTexture(4, 4, 0xFFFFFFFFu);
  vrk::GpuTexture* raw = GetDxTexTexture(t);
  const uint32_t base = raw->RefCount();
  // The switch takes no list and is turned back further down. The checks in between use EXPECT,
  // which carries on after a failure, so a failed check does not leave the lists off.
  SetDrawListsOff(true);
  DrawTexQuad(nullptr, t, 0, 0, 4, 4, 0, 0, 4, 4, 0xFFFFFFFFu, 0, 1, 0);
  DrawColorQuad(nullptr, 0, 0, 8, 8, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 5, 0);
  PrimList_AddCallback(CountingCallback, nullptr, 2);
  int quads = 0, callbacks = 0;
  GetDefaultDrawList()->ForEachCommand([&](CDrawCmd* c) {
    quads += c->kind == kCmdQuad2D || c->kind == kCmdQuad3D;
    callbacks += c->kind == kCmdCallback;
  });
  EXPECT_EQ(quads, 0) << "a quad went into a list that nobody renders";
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(raw->RefCount(), base);
  EXPECT_EQ(g_callback_flags[0], 0) << "the callback was told before the list's reset";
  CDrawList::Reset(GetDefaultDrawList());
  EXPECT_EQ(g_callback_flags[0], 1);
  const uint64_t before = GetD3DDevice()->DrawCallCount();
  DrawColorQuad(nullptr, 0, 0, 8, 8, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 5, 0);
  RenderMainScene();
  EXPECT_EQ(GetD3DDevice()->DrawCallCount(), before);
  SetDrawListsOff(false);
  CDrawList::Reset(GetDefaultDrawList());
  // Quads queued while the lists were off were dropped, not held back, so this one is what puts
  // red at (4, 4).
  DrawColorQuad(nullptr, 0, 0, 8, 8, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 5, 0);
  EXPECT_EQ(At(RenderScreen(), 4, 4), 0xFFFF0000u);
  DeleteDxTexture(t);
}

// A list reset with nothing queued since its last reset is the bare
// buckets again, in order, ready for the next frame's commands.
TEST(DrawListQueue, AResetOfAnUntouchedListKeepsItsBucketsInOrder) {
  CDrawList list;
  CDrawList::Create(&list, 4, 8);
  DrawColorQuad(&list, 0, 0, 1, 1, 0, 0, 0, 0, 3, 0);
  CDrawList::Reset(&list);
  CDrawList::Reset(&list);
  DrawColorQuad(&list, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0);
  std::vector<int> kinds;
  list.ForEachCommand([&](CDrawCmd* c) { kinds.push_back(c->kind == kCmdQuad2D ? 1 : 0); });
  // The walk visits the four bucket entries too, in ascending order, with a bucket's commands
  // behind its entry: 0, 1, the quad, 2, 3. The bucket 3 quad from before the resets must not show
  // up.
  EXPECT_EQ(kinds, (std::vector<int>{0, 0, 1, 0, 0}));
}

TEST_F(GfxDeviceTest, LostDeviceDiscardsTheListAndReportsFalse) {
  DxTexHandle t = SolidTexture(4, 4, 0xFFFFFFFFu);
  vrk::GpuTexture* raw = GetDxTexTexture(t);
  uint32_t base = raw->RefCount();
  DrawTexQuad(nullptr, t, 0, 0, 4, 4, 0, 0, 4, 4, 0xFFFFFFFFu, 0, 1, 0);
  GetDxDevice()->lost = true;
  EXPECT_FALSE(CDrawList::Render(GetDefaultDrawList()));
  // Nothing was drawn, so the device cannot have bound the texture and the count returns exactly
  // to base, without the allowance for stage 0 made in the render test.
  EXPECT_EQ(raw->RefCount(), base);
  GetDxDevice()->lost = false;
  DeleteDxTexture(t);
}

// The pool grows when a request finds it full, not when the last block is handed out, so 12000
// requests leave the size alone. The next one adds half the size plus one: 12000 + 6000 + 1 =
// 18001.
TEST(DrawListPool, GrowsByHalfPlusOneWhenFull) {
  CDrawList list;
  CDrawList::Create(&list, 4, 12000);
  for (int i = 0; i < 12000; ++i) ASSERT_NE(CDrawList::AllocBlock(&list), nullptr);
  EXPECT_EQ(list.PoolSize(), 12000u);
  ASSERT_NE(CDrawList::AllocBlock(&list), nullptr);
  EXPECT_EQ(list.PoolSize(), 18001u);
  CDrawList::Reset(&list);
  // Reset rewinds the cursor but keeps the grown pool, so a later frame of the same size need not
  // grow it again.
  EXPECT_EQ(list.Cursor(), 0u);
  EXPECT_EQ(list.PoolSize(), 18001u);
}

// A list made with 4 buckets takes 0 to 3, so 4 is the first past the end and -1 the first below.
TEST(DrawListQueue, OutOfRangeBucketIsDropped) {
  CDrawList list;
  CDrawList::Create(&list, 4, 8);
  DrawColorQuad(&list, 0, 0, 1, 1, 0, 0, 0, 0, 4, 0);
  DrawColorQuad(&list, 0, 0, 1, 1, 0, 0, 0, 0, -1, 0);
  int quads = 0;
  list.ForEachCommand([&](CDrawCmd* c) { quads += c->kind == kCmdQuad2D; });
  EXPECT_EQ(quads, 0);
}

TEST_F(GfxDeviceTest, TexQuadCoordinatesHaveHalfTexelInsetTopLeft) {
  DxTexHandle t = CreateManagedTexture(64, 32, vrk::kFmtA8R8G8B8);
  CDrawList list;
  CDrawList::Create(&list, 2, 4);
  DrawTexQuad(&list, t, 0, 0, 64, 32, 0, 0, 64, 32, 0xFFFFFFFFu, 0, 0, 0);
  CDrawCmd* q = nullptr;
  list.ForEachCommand([&](CDrawCmd* c) {
    if (c->kind == kCmdQuad2D) q = c;
  });
  ASSERT_NE(q, nullptr);
  // Half a texel of a 64 by 32 texture is 0.5 / 64 across and 0.5 / 32 down. The top left corner
  // moves in by that much while the bottom right stays at exactly 1.
  EXPECT_FLOAT_EQ(q->quad2d.v[0].u, 0.5f / 64);
  EXPECT_FLOAT_EQ(q->quad2d.v[0].v, 0.5f / 32);
  EXPECT_FLOAT_EQ(q->quad2d.v[3].u, 1.0f);
  EXPECT_FLOAT_EQ(q->quad2d.v[3].v, 1.0f);
  EXPECT_FLOAT_EQ(q->quad2d.v[1].x, 64.0f);
  EXPECT_FLOAT_EQ(q->quad2d.v[2].y, 32.0f);
  CDrawList::Reset(&list);
  DeleteDxTexture(t);
}

TEST(DrawListQueue, ClippedQuadLeftOfTheClipQueuesNothing) {
  // This test runs without the device fixture, so it sets up the shared default list itself and
  // releases it at the end.
  CDrawList::Create(GetDefaultDrawList(), 16, 8);
  CDrawList::Reset(GetDefaultDrawList());
  const int32_t clip[4] = {100, 0, 200, 100};
  // The quad spans 10 to 30 across, wholly left of the clip's edge at 100: the call still returns
  // 1 but takes no block from the pool. The one below spans 90 to 110, straddles the edge and
  // takes one.
  EXPECT_EQ(DrawTexQuadClipped(nullptr, 10, 10, 20, 20, 0, 0, 20, 20, 0xFFFFFFFFu, 1, clip), 1);
  EXPECT_EQ(GetDefaultDrawList()->Cursor(), 0u);
  DrawTexQuadClipped(nullptr, 90, 10, 20, 20, 0, 0, 20, 20, 0xFFFFFFFFu, 1, clip);
  EXPECT_EQ(GetDefaultDrawList()->Cursor(), 1u);
  CDrawList::Release(GetDefaultDrawList());
}

// These settings are shared state: the test relies on blend mode and filter both being 1 at the
// start, and puts both back to 1.
TEST(DrawState, SettersReturnThePreviousValue) {
  EXPECT_EQ(SetDrawBlendMode(2), 1);
  EXPECT_EQ(SetDrawBlendMode(1), 2);
  EXPECT_EQ(SetDrawFilter(15), 1);
  EXPECT_EQ(GetDrawFilter(), 15);
  SetDrawFilter(1);
}

TEST(ColourHelpers, ScaleAndModulate) {
  struct Case {
    uint32_t a, b, expected;
  };
  const Case modulate[] = {{0x80FF4020u, 0xFFFFFFFFu, 0x80FF4020u},
                           {0xFFFFFFFFu, 0x80808080u, 0x80808080u},
                           {0xFF804020u, 0xFF000000u, 0xFF000000u}};
  for (const auto& c : modulate) EXPECT_EQ(ModulateColor(c.a, c.b), c.expected) << std::hex << c.a;
  // Scaling cuts fractions off and leaves alpha alone: 0xFF * 0.5 = 127.5 gives 0x7F, 0x80 gives
  // 0x40 and 0x40 gives 0x20, while alpha stays 0x80.
  EXPECT_EQ(ScaleColorRgb(0x80FF8040u, 0.5f), 0x807F4020u);
  EXPECT_EQ(ScaleColorRgb(0x12345678u, 1.0f), 0x12345678u);
}

// What a pass probe heard: the passes entered, the frame list's buckets in
// the order reached and the device's draw calls made by then.
class RecordingProbe final : public PassProbe {
 public:
  void Enter(const char* pass) override { entered.emplace_back(pass); }
  void Bucket(const CDrawList* list, int32_t bucket) override {
    if (list != GetDefaultDrawList()) return;
    buckets.push_back(bucket);
    // The count is read as the bucket is reached, before its own drawing, so the draw calls of
    // bucket n first show under n + 1.
    calls_at[bucket] = GetD3DDevice()->DrawCallCount();
  }
  std::vector<std::string> entered;
  std::vector<int32_t> buckets;
  std::map<int32_t, uint64_t> calls_at;
};

// Two quads of one state in two buckets go out in one batch; with a probe
// set, each bucket's drawing reaches the device before the probe hears of
// the next, and the picture stays the same.
TEST_F(GfxDeviceTest, PassProbeHearsEachBucketAfterTheEarlierOnesAreDrawn) {
  const auto queue = [] {
    DrawColorQuad(nullptr, 0, 0, 8, 8, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 5, 0);
    DrawColorQuad(nullptr, 4, 4, 8, 8, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 9, 0);
  };
  queue();
  const uint64_t before = GetD3DDevice()->DrawCallCount();
  const std::vector<uint32_t> plain = RenderScreen();
  EXPECT_EQ(GetD3DDevice()->DrawCallCount() - before, 1u);
  RecordingProbe probe;
  SetPassProbe(&probe);
  queue();
  const std::vector<uint32_t> probed = RenderScreen();
  // The probe is a local object, so it is taken off before the ASSERT below, which leaves the test
  // on failure.
  SetPassProbe(nullptr);
  EXPECT_EQ(probed, plain);
  EXPECT_EQ(At(probed, 6, 6), 0xFF00FF00u);
  ASSERT_EQ(probe.buckets.size(), static_cast<size_t>(GetDefaultDrawList()->BucketCount()));
  EXPECT_TRUE(std::is_sorted(probe.buckets.begin(), probe.buckets.end()));
  EXPECT_EQ(probe.calls_at[5], probe.calls_at[0]);
  EXPECT_EQ(probe.calls_at[6], probe.calls_at[5] + 1);
  EXPECT_EQ(probe.calls_at[10], probe.calls_at[9] + 1);
}

TEST(PassProbe, TellsEachChangeOfPassAndAScopeGoesBackToThePassBefore) {
  static const char* const kOuter = "outer";
  static const char* const kInner = "inner";
  RecordingProbe probe;
  SetPassProbe(&probe);
  // EnterPass returns the pass it replaces, so this keeps the one active before the test, to be
  // entered again at the end.
  const char* const was = EnterPass(kOuter);
  {
    const ScopedPass inner(kInner);
    EXPECT_EQ(EnterPass(kInner), kInner);  // already in it: nothing to tell
  }
  EXPECT_EQ(EnterPass(was), kOuter);
  SetPassProbe(nullptr);
  // The second "outer" comes from the end of the scope; entering inner twice adds a single entry.
  EXPECT_EQ(probe.entered, (std::vector<std::string>{"outer", "inner", "outer", was}));
}

}  // namespace
}  // namespace gfx
