#include "options/option_page.h"

#include "audio/se_manager.h"
#include "input/pad_input.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/not_built.h"
#include "scene/sys_window.h"

namespace options {

namespace {

struct PageState {
  bool open = false;
  bool finished = false;
  bool accepted = false;
  int32_t page = 0;
  int32_t cursor = 0;
  int32_t frames = 0;
};
PageState g_page;

constexpr int32_t kPageSeCursor = 150, kPageSeDecide = 156, kPageSeCancel = 143;
constexpr int32_t kPriority = 50;

void PageSe(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

// The plain arcade page: start or the profile view.
void UpdateArcadePage() {
  // The push that opened the page is not taken for one of its own.
  if (g_page.frames++ == 0) return;
  input::CPadSnapshot snap;
  snap.ReadAllPads();
  const uint8_t dir = input::DirByte(snap.dir, 1);
  if (dir == 8 || dir == 2) {
    g_page.cursor ^= 1;
    PageSe(kPageSeCursor);
  } else if (snap.IsDecidePushed(1)) {
    PageSe(kPageSeDecide);
    if (g_page.cursor == 0) {
      g_page.finished = g_page.accepted = true;
    } else {
      ProfileViewRequest = 1;
    }
  } else if (snap.IsCancelPushed(1)) {
    PageSe(kPageSeCancel);
    g_page.finished = true;
  }
}

}  // namespace

uint8_t ProfileViewRequest = 0;

void COptionCS::Init(int32_t page, int32_t /*value*/) {
  g_page = PageState{};
  g_page.open = true;
  g_page.page = page;
  scene::ReportNotBuiltOnce("The battle settings page");
}

void COptionCS::Update() {
  if (!g_page.open || g_page.finished) return;
  // While the host shows the profile view the page waits under it.
  if (g_page.page == kOptionPageArcade) {
    if (ProfileViewRequest == 0) UpdateArcadePage();
    return;
  }
  g_page.finished = g_page.accepted = true;
}

void COptionCS::ApplySettings() {}

void COptionCS::Draw() {
  if (!g_page.open || g_page.page != kOptionPageArcade || ProfileViewRequest != 0) return;
  static const char* const kItems[2] = {"START", "CHARACTER PROFILE"};
  scene::DrawCenteredWindowFrame(640, 360, 420, 160, 0xFFFFFFFFu, kPriority);
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(kItems[i], 100, 100, 0));
    scene::DrawGlyphTextAligned(640 - w / 2, 330 + 50 * i, kItems[i], scene::GetGuideIconTexture(),
                                i == g_page.cursor ? 0xFFFFE800u : 0xFFB0B0B0u, kPriority + 1, true, 100, 100, 0);
  }
}

bool COptionCS::IsFinished() { return g_page.finished; }
bool COptionCS::IsAccepted() { return g_page.accepted; }
int32_t COptionCS::Page() { return g_page.page; }
int32_t COptionCS::Cursor() { return g_page.cursor; }
void COptionCS::Release() { g_page = PageState{}; }

}  // namespace options
