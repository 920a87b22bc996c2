/*
 * Runs the frame around a board: a header made of two named animations, and five fading parts with
 * a sliding cursor. BoardLayoutParts owns the header and passes Open, BeginClose and Update on to
 * it, so one Update per frame moves everything. Each part and the header keep their own state, and
 * the frame's state is derived from theirs after they have been stepped. Closing is a request the
 * parts pick up by themselves, while the header starts its closing run at once. Build and Draw of
 * the header are separate from this counting.
 */
#include "netmenu/net_board_layout.h"

#include <cmath>
#include <cstdio>

namespace netmenu {

namespace {

constexpr const char* kHeaderBgRanking = "Network_Header_BG_Ranking";
constexpr const char* kHeaderOpenRanking = "Network_Header_OpenRanking";
constexpr const char* kHeaderBgReplay = "Network_Header_BG_ReplayBoard";
constexpr const char* kHeaderOpenReplay = "Network_Header_OpenReplayBoard";
// The band's cells: 0..7 growing, 8 whole.
constexpr int32_t kHeaderBandCells = 9;
// The ranking's band is blue, the replay board's green.
constexpr uint32_t kHeaderTints[2] = {0x60A0FFu, 0x60E0A0u};

// The band: held whole from "SHOWN", grown from the opening tag, shrunk
// away from the closing tag; the sweep plays once and hides.
void AddHeaderAnims(scene::CPaniData_AnimeManager* set, scene::CPaniData* parts, const char* bg, const char* open,
                    const char* open_tag, const char* close_tag) {
  // The script below comes to 25 entries: 9 growing and 9 shrinking cells, the held cell, three
  // tags, two jumps and the end. That fits in 2 * 9 + 8 = 26; further entries need the number
  // raised with them.
  scene::CPaniData_Anime* band = scene::AddNamedAnime(set, parts, bg, 2 * kHeaderBandCells + 8);
  band->AddTag("SHOWN");
  band->AddFrame("network_header_bg008", 1.0f / 60.0f);
  band->AddTagJump("SHOWN");
  band->AddTag(open_tag);
  scene::AddAnimeFramesByFormat(band, "network_header_bg%03d", 0, kHeaderBandCells - 1, 1);
  band->AddTagJump("SHOWN");
  band->AddTag(close_tag);
  // Lists the cells from 008 down to 000, the growing run reversed, so the band narrows as it
  // plays.
  for (int32_t c = kHeaderBandCells - 1; c >= 0; --c) {
    char cell[32];
    std::snprintf(cell, sizeof cell, "network_header_bg%03d", static_cast<int>(c));
    band->AddFrame(cell, 1.0f / 60.0f);
  }
  band->AddEnd(false);
  scene::CPaniData_Anime* sweep = scene::AddNamedAnime(set, parts, open, BoardHeaderAnims::kOpenFrames + 1);
  scene::AddAnimeFramesByFormat(sweep, "network_header_open%03d", 0, BoardHeaderAnims::kOpenFrames, 1);
  sweep->AddEnd(false);
}

}  // namespace

void BoardHeaderAnims::Build(scene::CPaniData* parts) {
  // Released before the null test, so a call with null leaves the header unbuilt, and a rebuild
  // does not add to a set that is already filled.
  Release();
  if (parts == nullptr) return;
  AddHeaderAnims(&set_, parts, kHeaderBgRanking, kHeaderOpenRanking, "OPEN_RANKING", "CLOSE_RANKING");
  AddHeaderAnims(&set_, parts, kHeaderBgReplay, kHeaderOpenReplay, "OPEN_REPLAYBOARD", "CLOSE_REPLAYBOARD");
  for (size_t i = 0; i < set_.animations.size(); ++i) set_.animations[i]->SetView(0);
  // Has to be set before the lookup below, because Find returns null while built_ is false.
  built_ = true;
  // A header already showing keeps showing.
  if (state_ != 0) {
    if (scene::CPaniData_Anime* band = Find(kHeaderBgRanking, kHeaderBgReplay)) {
      band->SetPosition(640, 360);
      band->SetView(1);
    }
  }
}

void BoardHeaderAnims::Release() {
  if (built_) set_.Finalize();
  built_ = false;
}

scene::CPaniData_Anime* BoardHeaderAnims::Find(const char* ranking, const char* replay) const {
  // The choice follows mode_ at the moment of the call, so the same two names give a different
  // animation once mode_ changes.
  return built_ ? set_.FindByName(mode_ == 1 ? replay : ranking) : nullptr;
}

bool BoardHeaderAnims::BandVisible() const {
  const scene::CPaniData_Anime* a = Find(kHeaderBgRanking, kHeaderBgReplay);
  return a != nullptr && a->GetView() != 0;
}

bool BoardHeaderAnims::SweepVisible() const {
  const scene::CPaniData_Anime* a = Find(kHeaderOpenRanking, kHeaderOpenReplay);
  return a != nullptr && a->GetView() != 0;
}

bool BoardHeaderAnims::Animating() const { return state_ == Base() || state_ == Base() + 2; }

void BoardHeaderAnims::Open(int32_t mode) {
  const int32_t m = mode == 1 ? 1 : 0;
  const int32_t base = m == 1 ? kReplayOpening : kRankingOpening;
  if (state_ >= base && state_ <= base + 2 && m == mode_) return;
  // The other board's header gives way at once.
  if (scene::CPaniData_Anime* old = Find(kHeaderBgRanking, kHeaderBgReplay)) old->SetView(0);
  if (scene::CPaniData_Anime* old = Find(kHeaderOpenRanking, kHeaderOpenReplay)) old->SetView(0);
  // Changed only after the hiding above: Find goes by mode_, so switching earlier would look up
  // the new board's animations and leave the old ones visible.
  mode_ = m;
  state_ = base;
  frames_ = 0;
  if (scene::CPaniData_Anime* band = Find(kHeaderBgRanking, kHeaderBgReplay)) {
    band->ResetPlay();
    band->SetPosition(640, 360);
    band->SetFrameByTag(m == 1 ? "OPEN_REPLAYBOARD" : "OPEN_RANKING");
    band->SetView(1);
  }
  if (scene::CPaniData_Anime* sweep = Find(kHeaderOpenRanking, kHeaderOpenReplay)) {
    sweep->ResetPlay();
    sweep->SetPosition(640, 360);
    sweep->SetView(1);
  }
}

void BoardHeaderAnims::BeginClose() {
  // Taken only while opening or shown. A second call during the closing run therefore does not
  // restart its count, and a hidden header (state 0) stays hidden.
  if (state_ != Base() && state_ != Base() + 1) return;
  state_ = Base() + 2;
  frames_ = 0;
  if (scene::CPaniData_Anime* band = Find(kHeaderBgRanking, kHeaderBgReplay))
    band->SetFrameByTag(mode_ == 1 ? "CLOSE_REPLAYBOARD" : "CLOSE_RANKING");
  if (scene::CPaniData_Anime* sweep = Find(kHeaderOpenRanking, kHeaderOpenReplay)) sweep->SetView(0);
}

// The state follows frames_ and not the animations, so it advances the same with or without part
// data. For the ranking, 19 becomes 20 on the 12th update; after a close, 21 becomes 0 on the
// 10th, and both boards' animations are hidden.
void BoardHeaderAnims::Update() {
  if (state_ == 0) return;
  if (built_) set_.Update();
  if (state_ == Base()) {
    if (++frames_ >= kOpenFrames) state_ = Base() + 1;
  } else if (state_ == Base() + 2) {
    if (++frames_ >= kCloseFrames) {
      state_ = 0;
      for (size_t i = 0; built_ && i < set_.animations.size(); ++i) set_.animations[i]->SetView(0);
    }
  }
}

void BoardHeaderAnims::Draw() const {
  if (!built_ || state_ == 0) return;
  for (scene::CPaniData_Anime* a : {Find(kHeaderBgRanking, kHeaderBgReplay), Find(kHeaderOpenRanking, kHeaderOpenReplay)}) {
    if (a == nullptr) continue;
    // The tint holds only red, green and blue, so full alpha is added here: mode 0 gives
    // 0xFF60A0FF.
    a->colour = 0xFF000000u | kHeaderTints[mode_];
    a->SetPrio(kLayer);
  }
  set_.Render();
}

void BoardLayoutParts::Part::Open() {
  alpha.Clear();
  alpha.SetTarget(0.0f, 255.0f, kFadeFrames, 1.0f);
  close = false;
  state = kOpening;
}

void BoardLayoutParts::Part::Clear() {
  alpha.Clear();
  close = false;
  state = kIdle;
}

void BoardLayoutParts::Part::Update() {
  switch (state) {
    case kOpening:
      alpha.Update();
      if (alpha.IsStopped()) state = kShown;
      return;
    case kShown:
      // The close flag is looked at only here, which is how a request made during the fade in
      // waits. This step just turns the mover round; the mover is next updated on the following
      // call.
      if (!close) return;
      close = false;
      alpha.StartBack();
      state = kClosing;
      return;
    case kClosing:
      alpha.Update();
      if (alpha.IsStopped()) state = kClosed;
      return;
    default:
      return;
  }
}

int32_t BoardLayoutParts::Part::Alpha() const {
  // Rounded to the nearest whole number and held to 0 .. 255, so the result fits an alpha byte
  // even if the mover's float lies slightly outside.
  const long a = std::lround(alpha.position);
  return static_cast<int32_t>(a < 0 ? 0 : a > 255 ? 255 : a);
}

// Leaves header_ alone. Open calls this first, and a header already showing the same board must
// keep its state for its own Open to leave it running.
void BoardLayoutParts::Clear() {
  mode_ = 0;
  state_ = kIdle;
  cursor_row_ = 0;
  cursor_moved_ = false;
  cursor_x_.Clear();
  cursor_y_.Clear();
  for (Part* p : {&cursor_, &index_, &sort_, &dots_, &strip_}) p->Clear();
}

void BoardLayoutParts::Open(int32_t mode, int32_t row) {
  Clear();
  mode_ = mode == 1 ? 1 : 0;
  cursor_row_ = row;
  // Start and target are equal, so the cursor stands in place without a slide; row 3 gives y = 60
  // * 3 + 192 = 372.
  cursor_x_.SetTargetInt(kCursorX, kCursorX, 1, 1.0f);
  cursor_y_.SetTargetInt(RowCentreY(row), RowCentreY(row), 1, 1.0f);
  for (Part* p : {&cursor_, &index_, &sort_, &strip_}) p->Open();
  if (HasDots()) dots_.Open();
  header_.Open(mode_);
  state_ = kOpening;
}

void BoardLayoutParts::SetCursorRow(int32_t row) {
  if (row == cursor_row_) return;
  cursor_row_ = row;
  cursor_moved_ = true;
}

void BoardLayoutParts::BeginClose() {
  // An idle or closed frame has nothing to fade out; going on would put it in kClosing with parts
  // that are not shown.
  if (state_ == kIdle || state_ == kClosed) return;
  for (Part* p : {&cursor_, &index_, &sort_, &strip_}) p->close = true;
  if (HasDots()) dots_.close = true;
  header_.BeginClose();
  state_ = kClosing;
}

void BoardLayoutParts::UpdateParts() {
  index_.Update();
  sort_.Update();
  cursor_.Update();
  if (HasDots()) dots_.Update();
  strip_.Update();
  cursor_x_.Update();
  cursor_y_.Update();
  header_.Update();
}

void BoardLayoutParts::Update() {
  switch (state_) {
    case kOpening:
      UpdateParts();
      // The header is not part of this test: its opening takes 12 updates against the parts'
      // 7-frame fade, so the frame can count as shown while the band still grows.
      if (index_.Settled() && sort_.Settled() && cursor_.state == kShown && DotsSettled() && strip_.Settled())
        state_ = kShown;
      return;
    case kShown:
      UpdateParts();
      if (cursor_moved_) {
        // Starts from the present position, not from the old row's centre, so a change made in the
        // middle of a slide carries on without a jump. Being set after UpdateParts, the new slide
        // takes its first step on the next call.
        cursor_y_.SetTarget(cursor_y_.position, static_cast<float>(RowCentreY(cursor_row_)), kSlideFrames, 0.0f);
        cursor_moved_ = false;
      }
      return;
    case kClosing:
      UpdateParts();
      // Settled also holds for a part that is still kShown, so it alone does not prove a fade out.
      // The cursor is tested for kClosed itself; the parts open together and fade over equal
      // times, so it stands for the others.
      if (index_.Settled() && sort_.Settled() && cursor_.state == kClosed && DotsSettled() && strip_.Settled() &&
          !header_.Animating())
        state_ = kClosed;
      return;
    default:
      return;
  }
}

int32_t BoardLayoutParts::CursorX() const { return static_cast<int32_t>(std::lround(cursor_x_.position)); }
int32_t BoardLayoutParts::CursorY() const { return static_cast<int32_t>(std::lround(cursor_y_.position)); }

}  // namespace netmenu
