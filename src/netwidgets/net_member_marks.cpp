/*
 * Builds the win and lose animations of two slots and plays them as marks. A mark holds only its
 * state and placement; the animation lives in the shared NetMemberMarkSets, which must outlive it.
 * Start places the animation, Update runs it and counts life down, and Draw renders it while
 * playing or finished. RoomMemberMark passes each call to its win or lose mark by kind.
 */
#include "netwidgets/net_member_marks.h"

namespace netwidgets {

namespace {

constexpr const char* kMarkAnime = "Main";

// Opening over cells 0..4 (65 frames), a long hold on cell 4, then the
// "END" tail that shrinks away and keeps the last cell visible.
void BuildMark(scene::CPaniData_AnimeManager& set, scene::CPaniData* parts, const char* cells) {
  // The 8 matches the frames added below: 1 + 4 + 1 + 2.
  scene::CPaniData_Anime* a = scene::AddNamedAnime(&set, parts, kMarkAnime, 8);
  scene::AddAnimeFramesByFormat(a, cells, 0, 1, 25);
  scene::AddAnimeFramesByFormat(a, cells, 1, 4, 10);
  scene::AddAnimeFramesByFormat(a, cells, 4, 1, 10000);
  a->AddTag("END");
  scene::AddAnimeFramesByFormat(a, cells, 4, 2, 10);
  a->AddEnd(true);
}

}  // namespace

void NetMemberMarkSets::Build(scene::CPaniData* parts) {
  Release();
  // Without part data both flags stay false, and Start, Update and Draw then do nothing.
  if (parts == nullptr) return;
  for (auto& set : win_) BuildMark(set, parts, "network_ef_win%03d");
  winLoaded_ = true;
  for (auto& set : lose_) BuildMark(set, parts, "network_ef_lose%03d");
  loseLoaded_ = true;
}

void NetMemberMarkSets::Release() {
  if (winLoaded_)
    for (auto& set : win_) set.Finalize();
  if (loseLoaded_)
    for (auto& set : lose_) set.Finalize();
  winLoaded_ = loseLoaded_ = false;
}

scene::CPaniData_Anime* MemberRowMark::Main() { return sets_->Set(win_, slot).FindByName(kMarkAnime); }

void MemberRowMark::Place() {
  if (scene::CPaniData_Anime* a = Main()) {
    a->ResetPlay();
    a->SetPosition(x, y);
    a->SetPrio(layer);
    a->SetView(1);
  }
}

void MemberRowMark::Start(int32_t s, int32_t px) {
  if (!sets_->Loaded(win_)) return;
  state = kIdle;
  slot = s == 1 ? 1 : 0;
  x = px;
  y = kMarkY;
  layer = kMarkLayer;
  life = kMarkLife;
  // Place reads the stored fields, so they have to be set first.
  Place();
  state = kPlaying;
}

void MemberRowMark::Restart() {
  Place();
  state = kPlaying;
}

void MemberRowMark::Tick() {
  sets_->Set(win_, slot).Update();
  if (Main() == nullptr) {
    state = kFinished;
    return;
  }
  // Finishes on the 80th tick, when life goes from 1 to 0. That Update still returns true; the
  // next one returns false.
  if (life-- == 1) state = kFinished;
}

bool MemberRowMark::Update() {
  if (!sets_->Loaded(win_)) return false;
  switch (state) {
    case kIdle: return true;
    case kPlaying: Tick(); return true;
    case kFinished:
      // A finished win mark still runs its set.
      if (win_) Tick();
      return false;
    default: return false;
  }
}

void MemberRowMark::Draw() {
  if (!sets_->Loaded(win_) || (state != kPlaying && state != kFinished)) return;
  sets_->Set(win_, slot).Render();
}

bool MemberRowMark::Hide(int32_t s) {
  scene::CPaniData_Anime* a = sets_->Set(win_, s).FindByName(kMarkAnime);
  if (a == nullptr) return false;
  // The state is kept; Place shows the animation again on the next Start or Restart.
  a->SetView(0);
  return true;
}

void RoomMemberMark::Set(int32_t k, int32_t slot, int32_t x) {
  Clear();
  kind = k;
  if (k == 1) win.Start(slot, x);
  if (k == 2) lose.Start(slot, x);
}

bool RoomMemberMark::Update() {
  if (kind == 1) return win.Update();
  if (kind == 2) return lose.Update();
  return false;
}

void RoomMemberMark::Draw() {
  if (kind == 1) win.Draw();
  if (kind == 2) lose.Draw();
}

void RoomMemberMark::Hide(int32_t k, int32_t slot) {
  kind = k;
  if (k == 1) win.Hide(slot);
  if (k == 2) lose.Hide(slot);
}

}  // namespace netwidgets
