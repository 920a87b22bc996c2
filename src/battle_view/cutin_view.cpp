/*
 * Draws the cut-in blackout from the battle's record and a view-side state kept in one static
 * object. That state holds the pictures and two animations, which are built after the battle
 * reports its resources built and then stepped to match the battle's frame counters. Overlays,
 * dimming, background and finish are queued after that step, because the finish's current item
 * decides what it covers. BtlCutIn_ReleaseView puts the state back to unbuilt, so a later draw can
 * load again.
 */
#include "battle_view/cutin_view.h"

#include <algorithm>
#include <cstdio>

#include "battle/cutin_blackout.h"
#include "gfx/draw_list.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "battle/battle_state.h"

using namespace scene;
using namespace battle;

namespace battle_view {

namespace {

constexpr int32_t kOverlayW = 1280, kOverlayH = 720;
constexpr uint8_t kOverlayBlend = 1;
constexpr const char* kCutInPictures = "./grpdat/cutinBG/cutinBG00.pat";
constexpr int32_t kCutInPicturesX = 640, kCutInPicturesY = 380;
// The special finish covers the screen until its last three items (its
// last pictures and the end that hides it).
constexpr int32_t kFinishUncoveredItems = 3;

// The cut-in pictures and the two animations the blackout's play states
// stand for, played up to the battle's frame counters.
struct CutInAnimations {
  CPaniData pictures;
  CPaniData_AnimeManager backgrounds, finishes;
  CPaniData_Anime* bg = nullptr;
  CPaniData_Anime* finish = nullptr;
  // Set before the load is attempted, so missing pictures are reported once and not looked for on
  // every draw; BtlCutIn_ReleaseView clears it.
  bool tried = false;
  int32_t bg_played = 0, finish_played = 0;
};

CutInAnimations& CutInAnims() {
  static CutInAnimations a;
  return a;
}

void CutInBuild(CutInAnimations& a) {
  a.tried = true;
  if (!a.pictures.Load(kCutInPictures)) {
    std::fprintf(stderr, "cut-in: %s is missing; cut-ins show their overlay only\n", kCutInPictures);
    return;
  }
  a.pictures.SetPosition(kCutInPicturesX, kCutInPicturesY);
  a.bg = a.backgrounds.Add(&a.pictures, "bg00");
  a.bg->AddFrame("cut_bg_S000", 4.0f);
  // The tag sits after the first picture, so the jump back repeats the cut_bg_k pictures and
  // leaves cut_bg_S000 out.
  a.bg->AddTag("Loop");
  AddAnimeFramesByFormat(a.bg, "cut_bg_k%03d", 0, 10, 240);
  a.bg->AddTagJump("Loop");
  a.bg->SetPrio(kCutInBasePriority + 1);
  a.bg->SetView(0);
  a.finish = a.finishes.Add(&a.pictures, "spfinish_00");
  AddAnimeFramesByFormat(a.finish, "ifw_finish%03d", 0, 10, 4);
  for (int32_t round = 0; round < 4; ++round) AddAnimeFramesByFormat(a.finish, "ifw_finish%03d", 100, 6, 4);
  AddAnimeFramesByFormat(a.finish, "ifw_finish%03d", 200, 2, 4);
  AddAnimeFramesByFormat(a.finish, "ifw_finish%03d", 202, 1, 40);
  AddAnimeFramesByFormat(a.finish, "ifw_finish%03d", 203, 1, 4);
  // The end has to stay the last item. kFinishUncoveredItems counts back from it, so a change to
  // the last items here moves the point where the overlay returns.
  a.finish->AddEnd(false);
  a.finish->SetPrio(kCutInBasePriority + 2);
  a.finish->SetView(0);
}

// Plays an animation up to the battle's frame count: from its start again
// when the battle restarted it (or a state load put it back).
void CutInFollow(CPaniData_Anime* anime, int32_t* played, int32_t frame, int32_t visible) {
  if (anime == nullptr) return;
  // With 30 updates played and a battle frame of 2, the animation resets and gets two updates; an
  // unchanged frame gives none.
  if (frame < *played) {
    anime->ResetPlay();
    *played = 0;
  }
  for (; *played < frame; ++*played) anime->Update();
  anime->SetView(visible);
}

void FullScreen(uint32_t colour, int32_t priority) {
  const uint8_t old = gfx::SetDrawBlendMode(kOverlayBlend);
  gfx::DrawColorQuad(nullptr, 0, 0, kOverlayW, kOverlayH, colour, colour, colour, colour,
                     std::clamp(priority, 0, 1599), 0);
  gfx::SetDrawBlendMode(old);
}

void Overlay(const BtlCutInProc& p) {
  if (p.finished != 0) return;
  FullScreen(CutInOverlayColour(p.level, p.colour), p.priority);
}

}  // namespace

uint32_t CutInOverlayColour(float level, uint32_t colour) {
  // Level 0.5 gives 127, and level 1.2 gives 306, held to 255; without the clamp the shift would
  // drop the high bit and leave a wrong alpha.
  const int32_t a = std::clamp(static_cast<int32_t>(level * 255.0f), 0, 255);
  return (static_cast<uint32_t>(a) << 24) | (colour & 0xFFFFFFu);
}

bool CutInFinishCovers(int32_t visible, int32_t item_index, int32_t item_count) {
  // With 10 items, index 6 still covers (9 < 10) and index 7 does not.
  return visible != 0 && item_index + kFinishUncoveredItems < item_count;
}

void BtlCutIn_Draw(const BattleView& view) {
  const CBtlCutInBlackOut& b = view.Record().BtlCutIn;
  CutInAnimations& a = CutInAnims();
  if (b.resources_built != 0 && !a.tried) CutInBuild(a);
  CutInFollow(a.bg, &a.bg_played, b.bg_frame, b.bg_visible);
  CutInFollow(a.finish, &a.finish_played, b.finish_frame, b.finish_visible);
  // A background whose hold has faded out entirely is drawn clear.
  if (a.bg != nullptr) a.bg->colour = b.dim_alpha >= 255 ? 0x00FFFFFFu : 0xFFFFFFFFu;
  const bool covered = a.finish != nullptr && CutInFinishCovers(b.finish_visible, a.finish->item_index,
                                                                static_cast<int32_t>(a.finish->items.size()));
  if (!covered && b.current >= 0 && b.current < static_cast<int32_t>(b.processes.size())) {
    const BtlCutInProc& d = b.processes[static_cast<size_t>(b.current)];
    // A cut-in's overlay waits for render_flag; a current process of another kind is drawn
    // regardless.
    if (b.render_flag != 0 || d.kind != kCutInKindCutIn) {
      Overlay(d);
      if (d.kind == kCutInKindCutIn) {
        // The search runs from the back of the list and stops at the first process of another
        // kind, even a finished one, for which Overlay draws nothing.
        for (auto it = b.processes.rbegin(); it != b.processes.rend(); ++it)
          if (it->kind != kCutInKindCutIn) {
            Overlay(*it);
            break;
          }
      }
    }
  }
  if (b.hold_count != 0 && b.render_flag != 0 && !covered) {
    if (b.dim_alpha != 0) FullScreen(static_cast<uint32_t>(b.dim_alpha) << 24, b.base_priority + 1);
    a.backgrounds.Render();
  }
  a.finishes.Render();
  if (b.fades_exist)
    for (const BtlCutInProc& f : b.fades) Overlay(f);
}

void BtlCutIn_ReleaseView() {
  CutInAnimations& a = CutInAnims();
  // The animations were added with the address of the pictures, so they go first and the pictures
  // after them.
  a.backgrounds.Finalize();
  a.finishes.Finalize();
  a.pictures.FreePat();
  a.bg = a.finish = nullptr;
  a.tried = false;
  a.bg_played = a.finish_played = 0;
}

}  // namespace battle_view
