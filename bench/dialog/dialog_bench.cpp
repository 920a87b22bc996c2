// One frame of an open message dialog: its update and the queueing of its
// lines, choices and key-guide line (measured again every frame), with an
// in-memory font and no device. Run: build/<dir>/bench/dialog/dialog_bench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "scene/glyph_draw.h"
#include "scene/scene_dlg.h"
#include "scene/select_cursor.h"

using namespace input;
using namespace scene;

namespace {

// Printable ASCII, 12 pixels apart, in font slots 0 and 3.
void InstallFonts() {
  gfx::BMFontFileData f;
  f.font_size = 20;
  f.font_name = "bench";
  f.line_height = 24;
  f.base = 18;
  f.scale_w = f.scale_h = 256;
  f.pages = {"bench_0.png"};
  for (uint32_t c = 0x20; c < 0x7F; ++c) {
    gfx::BMFontCharRecord r;
    r.id = c;
    r.width = r.height = 10;
    r.xadvance = 12;
    f.chars.push_back(r);
  }
  const std::vector<uint8_t> bytes = gfx::WriteBMFontFile(f);
  for (int32_t slot : {0, 3}) {
    auto* font = new gfx::CBMFont();
    font->kind_ = 5;
    font->LoadFromMemory(bytes.data(), bytes.size(), "", false);
    gfx::BMFontTable(slot) = font;
  }
}

void BM_DialogFrame(benchmark::State& state) {
  InstallFonts();
  gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 1600, 12000);
  SetGlyphTextDrawList(gfx::GetDefaultDrawList());
  ResetPadInputState();
  CSceneMessageDlg dialog;
  dialog.Open(kDlgCustomChoices, 1);
  dialog.AddMessage("Save the replay of this match?\r\nIt takes one of the twenty slots.", 0);
  for (int i = 0; i < 4; ++i) dialog.AddChoice(("Slot " + std::to_string(i + 1)).c_str(), nullptr, 10 + i, 1);
  dialog.CopyText("%DPAD_V%Select %OK%Accept %CANCEL%Back %START%Details");
  dialog.SetInputSource(0, 0);
  dialog.BeginOpen();
  for (int i = 0; i < 8; ++i) dialog.Update();
  for (auto _ : state) {
    dialog.Update();
    dialog.Draw();
    DrawGuideLineRight(640, "%L1%%R1%Page %OK%Accept", 0xFFFFFFFFu, 10, 0);
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  }
  SetGlyphTextDrawList(nullptr);
  gfx::UnloadBMFont(3);
  gfx::UnloadBMFont(0);
  gfx::CDrawList::Release(gfx::GetDefaultDrawList());
}
BENCHMARK(BM_DialogFrame);

}  // namespace

BENCHMARK_MAIN();
