// Where the framed windows, the fixed-size menu window and the menu header
// bar put every piece: destination and source rectangles worked out by hand
// from the layouts, so that a moved column, a height scaled by the open
// factor or a wrong sheet shows up as one differing piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <tuple>
#include <vector>

#include "scene/sys_window.h"
#include "window_piece.h"

using namespace scene;

namespace {

using namespace sys_window_test;


class SysWindowPiecesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kSysSheetCount; ++i) {
      ptrs_[i] = &tex_[i];
      GetSysWindowSheets().sheets[i] = &ptrs_[i];
    }
  }
  void TearDown() override {
    for (gfx::DxTexHandle& h : GetSysWindowSheets().sheets) h = nullptr;
  }
  void Record(const SysWindowPieces& built) {
    for (const SysWindowQuad& q : built) {
      int32_t sheet = -1;
      for (int i = 0; i < kSysSheetCount; ++i)
        if (GetSysWindowSheets().sheets[i] == q.sheet) sheet = i;
      pieces_.push_back({sheet, q.x, q.y, q.w, q.h, q.u, q.v, q.sw, q.sh});
    }
  }
  // The pieces queued so far, in a fixed order: the layouts say where each
  // piece goes, not in which order they are queued.
  std::vector<Piece> Sorted() const {
    std::vector<Piece> out = pieces_;
    std::sort(out.begin(), out.end());
    return out;
  }
  static CSceneWindowFrame Frame(float open) {
    CSceneWindowFrame f;
    f.centre_x = 640;
    f.centre_y = 360;
    f.width = 800;
    f.height = 400;
    f.open = open;
    f.colour = 0xFFFFFFFFu;
    f.priority = 10;
    return f;
  }
  gfx::CDxTex tex_[kSysSheetCount];
  gfx::CDxTex* ptrs_[kSysSheetCount] = {};
  std::vector<Piece> pieces_;
};


std::vector<Piece> SortedCopy(std::vector<Piece> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(SysWindowPiecesTest, EveryPieceOfTheFramedWindowsAndTheMenuWindow) {
  struct Case {
    const char* name;
    void (*build)(SysWindowPieces* out);
    std::vector<Piece> pieces;
  };
  const std::vector<Case> cases = {
      // Area 400 x 200 centred on (640, 360): left 440, top 260; the frame
      // reaches 192 beside and 80 above and below.
      {"centred frame",
       [](SysWindowPieces* out) { BuildCenteredWindowFrame(out, 640, 360, 400, 200, 0xFFFFFFFFu, 1); },
       {{B, 248, 180, 192, 80, 0, 64, 192, 80},
        {B, 440, 180, 400, 80, 192, 64, 128, 80},
        {B, 840, 180, 192, 80, 320, 64, 192, 80},
        {B, 248, 260, 192, 200, 0, 144, 192, 32},
        {B, 440, 260, 400, 200, 192, 144, 128, 32},
        {B, 840, 260, 192, 200, 320, 144, 192, 32},
        {B, 248, 460, 192, 80, 0, 176, 192, 48},
        {B, 440, 460, 400, 80, 192, 176, 128, 48},
        {B, 840, 460, 192, 80, 320, 176, 192, 48}}},
      // Inside the record's 800 width from x 240; rows hang from the centre
      // y (360), the body the record's full height.
      {"titled window",
       [](SysWindowPieces* out) { BuildTitledWindow(out, Frame(1.0f)); },
       {{B, 240, 280, 196, 80, 0, 64, 196, 80},
        {B, 436, 280, 408, 80, 196, 64, 128, 80},
        {B, 844, 280, 196, 80, 320, 64, 196, 80},
        {B, 240, 360, 196, 400, 0, 144, 196, 32},
        {B, 436, 360, 408, 400, 196, 144, 128, 32},
        {B, 844, 360, 196, 400, 320, 144, 196, 32},
        {B, 240, 760, 196, 80, 0, 176, 196, 48},
        {B, 436, 760, 408, 80, 196, 176, 128, 48},
        {B, 844, 760, 196, 80, 320, 176, 196, 48}}},
      // Half open: the top moves to 360 - 200 / 2 = 260 but the window keeps
      // its full size (middle 400 - 180 = 220, footer from y 544).
      {"fixed menu window, half open",
       [](SysWindowPieces* out) { WindowFrame_Build(out, Frame(0.5f)); },
       {{B, 240, 308, 176, 48, 0, 0, 32, 48},
        {B, 416, 308, 448, 48, 32, 0, 448, 48},
        {B, 864, 308, 176, 48, 480, 0, 32, 48},
        {T1, 512, 276, 256, 32, 0, 0, 256, 32},
        {A, 240, 260, 800, 64, 0, 0, 1024, 64},
        {A, 240, 324, 800, 220, 0, 64, 1024, 32},
        {A, 320, 548, 104, 64, 544, 448, 104, 64},
        {A, 424, 548, 8, 96, 648, 448, 8, 64},
        {A, 240, 544, 800, 108, 0, 96, 1024, 32},
        {A, 240, 652, 800, 8, 0, 128, 1024, 8}}},
      {"fixed menu window, footer part only",
       [](SysWindowPieces* out) { WindowFrame_BuildWithFooter(out, Frame(1.0f)); },
       {{A, 240, 160, 800, 64, 0, 0, 1024, 64},
        {A, 240, 224, 800, 220, 0, 64, 1024, 32},
        {A, 320, 448, 104, 64, 544, 448, 104, 64},
        {A, 424, 448, 8, 96, 648, 448, 8, 64},
        {A, 240, 444, 800, 108, 0, 96, 1024, 32},
        {A, 240, 552, 800, 8, 0, 128, 1024, 8}}},
      // x' = 640 - (800 - 100) / 2 = 290; middle 800 - 436 = 364 wide.
      {"menu header bar, variant 1",
       [](SysWindowPieces* out) { BuildMenuHeaderBar(out, Frame(1.0f), 1); },
       {{A, 0, 0, 1280, 48, 0, 146, 256, 48},
        {A, 0, 62, 368, 16, 0, 320, 368, 16},
        {T10, 320, 38, 256, 32, 0, 64, 256, 32},
        {I, 322, 14, 80, 80, 160, 0, 80, 80},
        {A, 290, 0, 320, 720, 656, 144, 320, 368},
        {A, 610, 0, 364, 720, 976, 144, 32, 368},
        {A, 974, 0, 16, 720, 1008, 144, 16, 368}}},
      {"menu header bar, variant 0 plate and icon",
       [](SysWindowPieces* out) { BuildMenuHeaderBar(out, Frame(1.0f), 0); },
       {{A, 0, 0, 1280, 48, 0, 146, 256, 48},
        {A, 0, 62, 368, 16, 0, 320, 368, 16},
        {T10, 320, 38, 256, 32, 0, 32, 256, 32},
        {I, 322, 14, 80, 80, 80, 0, 80, 80},
        {A, 290, 0, 320, 720, 656, 144, 320, 368},
        {A, 610, 0, 364, 720, 976, 144, 32, 368},
        {A, 974, 0, 16, 720, 1008, 144, 16, 368}}},
      {"wide band",
       [](SysWindowPieces* out) { BuildWideBandWindow(out, 0xFFFFFFFFu, 2); },
       {{A, 0, 160, 1280, 64, 0, 0, 1024, 64},
        {A, 0, 224, 1280, 294, 0, 64, 1024, 32},
        {A, 0, 518, 1280, 8, 0, 128, 1024, 8}}},
  };
  for (const Case& c : cases) {
    pieces_.clear();
    SysWindowPieces built;
    c.build(&built);
    Record(built);
    EXPECT_EQ(Sorted(), SortedCopy(c.pieces)) << c.name;
  }
}

}  // namespace
