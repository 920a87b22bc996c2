// A headless run of a small test scene: it opens a yes/no message dialog
// in the demo data set's fonts, moves the cursor and answers with scripted
// pad input, and three of its frames must match the reference pictures
// kept beside this test (quarter size). After a meant change, regenerate
// them with:
//   GFX_WRITE_REFERENCE=1 build/test/tests/scene/scene_tests --gtest_filter='*DialogScene*'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "audio/sound_call_log.h"
#include "support/gfx_fixture.h"
#include "support/mrv6_fixture.h"
#include "support/reference_image.h"
#include "core/game_file.h"
#include "gfx/bmfont.h"
#include "gfx/image_codec.h"
#include "gfx/pat_file.h"
#include "input/pad_input.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_text.h"
#include "scene/pani_drawer.h"
#include "scene/scene_dlg.h"
#include "scene/sys_window.h"
#include "scene/system_strings.h"
#include "guide_sheet.h"

using namespace audio;
using namespace input;
using namespace gfx;
using namespace core;
using namespace scene;

namespace gfx {
namespace {

DxTexHandle g_sheet = nullptr;

// A glyph sheet: the circle, cross and up/down pictures in their cells,
// the guide bar pieces a dark slate, everything else clear.
DxTexHandle MarkedGuideSheet() {
  DxTexHandle t = CreateManagedTexture(256, 256, vrk::kFmtA8R8G8B8);
  auto* bits = static_cast<uint8_t*>(LockDxTex(t));
  const struct {
    int32_t glyph;
    uint32_t colour;
  } pictures[] = {{4, 0xFFE04040u}, {5, 0xFF40C040u}, {2, 0xFFE0C040u}};
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      uint32_t c = (y >= 96 && y < 128 && x >= 96) ? 0xFF303848u : 0x00000000u;
      for (const auto& p : pictures) {
        const GlyphRect& r = *GetGlyphRect(p.glyph);
        if (x >= r.source_x + 2 && x < r.source_x + r.width - 2 && y >= r.source_y + 2 &&
            y < r.source_y + r.height - 2)
          c = p.colour;
      }
      vrk::EncodePixel(vrk::kFmtA8R8G8B8, c, bits + (y * 256 + x) * 4);
    }
  }
  UnlockDxTex(t);
  return t;
}

// The cursor cut data: four cells of a 384 x 40 bar centred on the cursor
// position, each a little brighter than the one before.
CPatData* CursorCells(DxTexHandle texture) {
  auto* d = new CPatData();
  mrv6test::AddPart(d, 0, 4, 4);
  d->pages[0]->texture = texture;
  const uint32_t tints[4] = {0x90406080u, 0x90507090u, 0x906080A0u, 0x907090B0u};
  for (int i = 0; i < 4; ++i) {
    PatPlacement* p = mrv6test::AddPlacement(d, i, 0);
    std::snprintf(d->patterns[static_cast<size_t>(i)]->name, sizeof d->patterns[0]->name, "cursor384_ac_%d", 100 + i);
    p->x = -192;
    p->y = -20;
    p->scale_x = 96.0f;
    p->scale_y = 10.0f;
    p->colour = tints[i];
  }
  return d;
}

// One scripted pad frame: pad 0 holds a direction and buttons.
struct PadStep {
  int frame;
  uint8_t dir;
  std::vector<int> buttons;
};

class DialogSceneTest : public GfxDeviceTest {
 protected:
  void SetUp() override {
    GfxDeviceTest::SetUp();
    SetDataRoot(GAME_DATA_ROOT);
    // The demo data set's fonts: the message font and the guide font.
    LoadBMFont("grpdat/Font/NewCezanne-B_22.fnt", 0, 0, 0);
    LoadBMFont("grpdat/Font/RodinCattleya-B_16.fnt", 0, 3, 3);
    ASSERT_TRUE(GetBMFont(0) != nullptr && GetBMFont(0)->IsLoaded());
    ASSERT_TRUE(GetBMFont(3) != nullptr && GetBMFont(3)->IsLoaded());
    SetGlyphTextDrawList(GetDefaultDrawList());
    KeyGuide_ResetAll();
    ResetPadInputState();
    SetButtonRole(1);
    LoadSystemStringTableFromText(
        "[STRINGTABLE]\r\nACCEPT=Accept\r\nCANCEL=Back\r\nYES_E=Yes\r\nNO_E=No\r\nSELECT=Select\r\n");
    g_sheet = MarkedGuideSheet();
    scene_test::PutGuideSheet(g_sheet);
    cursor_texture_ = SolidTexture(4, 4, 0xFFFFFFFFu);
    cursor_data_.Adopt(CursorCells(cursor_texture_));
    SetCursorCutData(&cursor_data_);
    // The compact window is the system panel cut from window sheet A: here
    // a plain dark slate sheet, so the panel shows as a plain block of its
    // size behind the texts.
    panel_sheet_ = SolidTexture(1024, 512, 0xFF18202Cu);
    GetSysWindowSheets().sheets[kSysSheetWindowA] = panel_sheet_;
  }
  void TearDown() override {
    GetSysWindowSheets().sheets[kSysSheetWindowA] = nullptr;
    DeleteDxTexture(panel_sheet_);
    SetCursorCutData(nullptr);
    cursor_data_.cut_data->pages[0]->texture = nullptr;  // the test owns the texture
    cursor_data_.FreePat();
    DeleteDxTexture(cursor_texture_);
    scene_test::PutGuideSheet(nullptr);
    DeleteDxTexture(g_sheet);
    g_sheet = nullptr;
    SystemStringTable_FreeAll();
    ResetPadInputState();
    SetGlyphTextDrawList(nullptr);
    UnloadBMFont(3);
    UnloadBMFont(0);
    SetDataRoot(".");
    GfxDeviceTest::TearDown();
  }

  static void Pads(uint8_t dir, const std::vector<int>& buttons) {
    PadRecord raw;
    raw.raw_dir = MakeDirWord(dir, 0xFF, 0xFF);
    raw.raw_device_dir = raw.raw_dir;
    for (int b : buttons) raw.raw_buttons[b] = 1;
    MainPadInput().SetRawRecord(0, raw);
    MainPadInput().UpdateLogicalStates();
  }

  SoundCallLog sounds_;
  DxTexHandle cursor_texture_ = nullptr;
  DxTexHandle panel_sheet_ = nullptr;
  CPaniData cursor_data_;
};

TEST_F(DialogSceneTest, DialogSceneFramesMatchReferences) {
  CSceneMessageDlg dialog;
  dialog.Open(kDlgYesNo, 0);
  dialog.AddMessage("Continue the demo?\r\nYour progress is kept.", 0);
  dialog.SetInputSource(0, 0);
  dialog.SetPriority(50);
  dialog.AcquireInputLock(1);
  dialog.BeginOpen();
  ASSERT_EQ(CurrentInputLockLevel(), 1);

  // The script: down on frame 14 moves to "No", decide on frame 22 answers.
  const std::map<int, PadStep> script = {
      {14, {14, 2, {}}},
      {22, {22, 0, {kPadFaceA}}},
  };
  const std::map<int, std::string> shots = {
      {12, "dialog_scene_open.png"},     // open, cursor on "Yes"
      {20, "dialog_scene_moved.png"},    // cursor on "No"
      {26, "dialog_scene_closing.png"},  // fading out after the answer
  };
  std::map<int, std::vector<uint32_t>> frames;
  int frame = 0;
  for (; frame < 60 && (frame < 2 || !dialog.IsIdle()); ++frame) {
    auto step = script.find(frame);
    if (step != script.end()) {
      Pads(step->second.dir, step->second.buttons);
    } else {
      Pads(0, {});
    }
    dialog.Update();
    DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0, 0);
    dialog.Draw();
    if (shots.count(frame)) {
      frames[frame] = RenderScreen();
    } else {
      CDrawList::Reset(GetDefaultDrawList());
    }
  }
  // The scene ran its course: "No" answered, the lock given back.
  EXPECT_EQ(frame, 31);  // answered on 22, the close ends 8 frames later
  EXPECT_EQ(dialog.answer, 1);
  EXPECT_EQ(dialog.result, kDlgResultNegative);
  EXPECT_EQ(CurrentInputLockLevel(), 0);
  EXPECT_EQ(sounds_.Elements(SoundCall::kStartAtOnce), std::vector<int32_t>({kSeCursorMove, kSeDecide}));

  ASSERT_EQ(frames.size(), 3u);
  // The cursor bar is under "Yes" first and under "No" after the move: the
  // rows 30 pixels apart swap between dark and lit.
  EXPECT_NE(frames[12], frames[20]);
  EXPECT_NE(frames[20], frames[26]);
  for (const auto& [at, name] : shots)
    EXPECT_EQ(CompareWithReference(QuarterSize(frames[at]), std::string(GAME_SOURCE_DIR) + "/tests/scene/data/" + name), 0) << name;
}

}  // namespace
}  // namespace gfx
