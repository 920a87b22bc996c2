/*
 * Turns the life and EXM numbers held by each side's elements into cells queued on the cockpit and
 * into named animations. Update must run before Draw each frame: it copies, eases or counts down
 * what Draw shows, such as the trailing bar, the digits' value and the label fade. The elements
 * share the cockpit's loaded flag, display mode, priorities and slide offset, which moves the life
 * gauge up and the EXM gauge down. Save and Load carry this animation state, so a restored battle
 * continues the same scrolls and fades.
 */
#include "hud/cockpit_gauges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gfx/draw_list.h"
#include "scene/part_anime_manager.h"

using namespace scene;
using namespace battle;

namespace hud {

namespace {

// Scroll clocks advance by this fixed step per Update rather than by measured time, so the same
// number of frames gives the same picture.
constexpr float kFrameSeconds = 0.016666668f;
// Both scroll widths exceed their bar's length (512 against 440, 336 against 296), which is why
// ScrollStrip needs no third piece.
constexpr int32_t kLifeScrollWidth = 512;
constexpr int32_t kExmScrollWidth = 336;
constexpr uint32_t kGaugeWhite = 0xFFFFFFFFu;
constexpr uint8_t kBlendAdd = 2, kBlendNormal = 1;

// The remainder of a negative number is negative in C++, so it is lifted back into 0..n-1:
// Wrap(-5, 512) gives 507.
int32_t Wrap(int32_t v, int32_t n) {
  const int32_t r = v % n;
  return r < 0 ? r + n : r;
}

float Fraction(float v) { return v - std::floor(v); }

// A scrolling strip of `length` drawn from a looping source row: one piece,
// or two where the source wraps.
void ScrollStrip(CBattleCockpit* c, int32_t slot, int32_t x, int32_t y, int32_t length, int32_t h, int32_t u,
                 int32_t row, int32_t source_h, int32_t wrap, int32_t priority) {
  // Needs u in 0..wrap-1 and a length no greater than wrap. With u 400, length 300 and wrap 512
  // the first piece is 112 wide, and the second takes the other 188 from source column 0.
  const int32_t w1 = std::min(wrap - u, length);
  c->QueueCell(CockpitCell{slot, x, y, w1, h, u, row, w1, source_h, kGaugeWhite, 0u, priority, 0, 0});
  if (length > w1)
    c->QueueCell(CockpitCell{slot, x + w1, y, length - w1, h, (u + w1) % wrap, row, length - w1, source_h, kGaugeWhite, 0u,
                             priority, 0, 0});
}

}  // namespace

// ---- life gauge ----

CBCockpit_HP::CBCockpit_HP(CBattleCockpit* cockpit, int32_t side) : IBCockpit_Interface(cockpit, side) {}

void CBCockpit_HP::Update() {
  if (cockpit_->resources_loaded == 0) return;
  displayed_ratio = life_ratio;
  // A rising target is taken over at once. Only a loss is eased, which leaves the lost part
  // visible behind the life bar.
  if (trailing_target > trailing_ratio) {
    trailing_ratio = trailing_target;
  } else if (trailing_target < trailing_ratio) {
    // Closes 15% of the gap each frame: from 1.0 towards 0.5 the first step is 0.075. The 0.001
    // minimum takes over once the gap is under about 0.0067, so the bar arrives instead of
    // creeping, and the next line stops that step from overshooting.
    trailing_ratio -= std::max((trailing_ratio - trailing_target) * 0.15f, 0.001f);
    trailing_ratio = std::max(trailing_ratio, trailing_target);
  }
  scroll_time += kFrameSeconds;
}

// Queues the frames of both sides in one call, so calling it for each element would draw them
// twice.
void CBCockpit_HP::DrawFrame() {
  if (cockpit_->resources_loaded == 0 || cockpit_->display_mode == 2) return;
  const int32_t s = cockpit_->GetSlideOffset();
  DrawCell(3, 0, 60 - s, 0, 240, 512, 56, 0);
  DrawCell(3, 768, 60 - s, 0, 296, 512, 56, 0);
  DrawCell(3, 0, -s, 0, 0, 512, 112, -1);
  DrawCell(3, 768, -s, 0, 128, 512, 112, -1);
}

void CBCockpit_HP::Draw() {
  if (cockpit_->resources_loaded == 0 || cockpit_->display_mode == 2) return;
  // Drawn with the values of the previous draw.
  const Cockpit_PreviousValuesScope<kLifeImageSize, CBCockpit_HP> previous(*this, snapshots_);

  const int32_t s = cockpit_->GetSlideOffset();
  const int32_t y = 59 - s;
  const int32_t x0 = kLifeBarX[side_];
  const int32_t prio = cockpit_->draw_priority;
  // Truncated to whole pixels, so the full-bar row chosen below needs a ratio that really reaches
  // 440 pixels; 0.999 gives 439 and counts as not full.
  const auto length = static_cast<int32_t>(displayed_ratio * static_cast<float>(kLifeBarLength));
  if (length > 0) {
    const auto u0 = static_cast<int32_t>(Fraction(scroll_time * 0.04f) * static_cast<float>(kLifeScrollWidth));
    // Each bar keeps its end nearest the screen centre and drains from the outer end. At half life
    // (220 pixels) side 0 covers 364 to 584 and side 1 covers 696 to 916.
    const int32_t x = side_ == 0 ? x0 + kLifeBarLength - length : x0;
    // Side 0 adds the drained length to the source column, so the pattern at a given screen
    // position does not jump when the bar shortens. The opposite signs of u0 make the two patterns
    // run in mirrored directions.
    const int32_t u = side_ == 0 ? Wrap(u0 + kLifeBarLength - length, kLifeScrollWidth) : Wrap(-u0, kLifeScrollWidth);
    gfx::SetDrawBlendMode(kBlendAdd);
    ScrollStrip(cockpit_, 2, x, y, length, 18, u, 160, 40, kLifeScrollWidth, prio);
    // Set back at once so that only the scrolling strip is queued under additive blending.
    gfx::SetDrawBlendMode(kBlendNormal);
    // The alternate colour wins over the full-bar row, whatever the length.
    const int32_t row = alternate_colour != 0 ? 32 : (length >= kLifeBarLength ? 0 : 16);
    // The negative source width reads the picture backwards from column length - 1, so side 0 is
    // the mirror image of side 1 and column 0 lies at the fixed end.
    if (side_ == 0)
      cockpit_->QueueCell(CockpitCell{2, x, y, length, 18, length - 1, row, -length, 16, kGaugeWhite, 0u, prio, 0, 0});
    else
      cockpit_->QueueCell(CockpitCell{2, x, y, length, 18, 0, row, length, 16, kGaugeWhite, 0u, prio, 0, 0});
  }
  // Only the part beyond the life bar is drawn, against its outer end. Life 0.5 with a trailing
  // ratio of 0.75 gives 330 - 220 = 110 pixels, at x 254 for side 0. When the life is level or
  // higher, nothing is drawn.
  const int32_t trail = static_cast<int32_t>(trailing_ratio * static_cast<float>(kLifeBarLength)) - length;
  if (trail > 0) {
    const int32_t tx = side_ == 0 ? x0 + kLifeBarLength - length - trail : x0 + length;
    cockpit_->QueueCell(CockpitCell{2, tx, y, trail, 18, 0, 48, 448, 16, kGaugeWhite, 0u, prio, 0, 0});
  }
  if (side_ == 0)
    cockpit_->QueueCell(CockpitCell{0, 124, 54 - s, 480, 32, 0, 0, 480, 32, kGaugeWhite, 0u, prio, 0, 0});
  else
    cockpit_->QueueCell(CockpitCell{0, 676, 54 - s, 480, 32, 0, 32, 480, 32, kGaugeWhite, 0u, prio, 0, 0});
}

// The fields add up to kLifeImageSize: seven 4-byte values, four flag bytes and the side make 36.
// Draw's snapshot scope is given that size, so a new field must change the constant and Load as
// well.
void CBCockpit_HP::Save(BtlStateWriter& w) const {
  w.I32("alternate_colour", alternate_colour);
  w.FloatRaw("life_ratio", life_ratio);
  w.FloatRaw("displayed_ratio", displayed_ratio);
  w.FloatRaw("second_ratio", second_ratio);
  w.FloatRaw("trailing_target", trailing_target);
  w.FloatRaw("trailing_ratio", trailing_ratio);
  w.FloatRaw("scroll_time", scroll_time);
  w.Name("flags", 'i');
  for (uint8_t f : flags) w.Flag(f != 0);
  w.I32("side", side_);
}

void CBCockpit_HP::Load(BtlStateReader& r) {
  alternate_colour = r.I32();
  // The list must keep the order in which Save writes, since values are read by position and not
  // by name.
  for (float* v : {&life_ratio, &displayed_ratio, &second_ratio, &trailing_target, &trailing_ratio, &scroll_time})
    *v = r.FloatRaw();
  for (uint8_t& f : flags) f = r.Flag() ? 1 : 0;
  r.I32();  // the side is the element's own
}

// ---- EXM digits ----

CNumFont_BCReactor::CNumFont_BCReactor() {
  // Glyphs stand 24 pixels apart in two rows. Entries 0 to 9 are the digits, and Layout takes
  // entry 11 for the point.
  for (int32_t i = 0; i < 12; ++i) {
    large_x[i] = small_x[i] = 24 * i;
    large_y[i] = 400;
    small_y[i] = 432;
  }
}

std::string CNumFont_BCReactor::Text(int32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%03d.%02d", value / 100, value % 100);
  return text;
}

// Here x is the left edge of the last glyph placed, and each later glyph first steps on from it.
// From x 110, the value 12345 ("123.45") puts its digits at 110, 125 and 140, the point at 150 and
// the small digits at 158 and 170.
std::vector<CNumFont_BCReactor::Glyph> CNumFont_BCReactor::Layout(int32_t x, int32_t y) const {
  std::vector<Glyph> glyphs;
  const std::string text = Text(value);
  int32_t step = 15;
  enum { kLarge, kPoint, kSmall } phase = kLarge;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    // No step is added here because the next character adds its own: 5000 ("050.00") still puts
    // its 5 at x + 15, where the tens digit of a longer number stands.
    if (i == 0 && value < 10000) continue;
    if (i == 1 && value < 1000) {
      x += step;
      continue;
    }
    if (ch == '.') {
      glyphs.push_back(Glyph{x + 10, y + 8, small_x[11], small_y[11], small_w, small_h});
      x += 10;
      phase = kPoint;
      continue;
    }
    if (ch < '0' || ch > '9') continue;  // a negative value's sign has no glyph
    const int32_t d = ch - '0';
    if (phase == kPoint) {
      phase = kSmall;
      step = 12;
      // Pulls the decimals 4 pixels closer to the point; this runs once, as the phase leaves
      // kPoint at the first of them.
      x -= 4;
    }
    const int32_t gx = i == 0 && phase == kLarge ? x : x + step;
    if (phase == kSmall)
      glyphs.push_back(Glyph{gx, y + 8, small_x[d], small_y[d], small_w, small_h});
    else
      glyphs.push_back(Glyph{gx, y, large_x[d], large_y[d], large_w, large_h});
    x = gx;
  }
  return glyphs;
}

void CNumFont_BCReactor::Draw(CBattleCockpit* cockpit, int32_t x, int32_t y, int32_t priority) const {
  for (const Glyph& g : Layout(x, y))
    cockpit->QueueCell(CockpitCell{0, g.x, g.y, g.w, g.h, g.sx, g.sy, g.w, g.h, kGaugeWhite, 0u, priority, 0, 0});
}

// Writes each glyph's four coordinates together, not array by array; Load repeats this
// interleaving. The 53 words make 212 bytes of the 240 in kReactorImageSize.
void CNumFont_BCReactor::Save(BtlStateWriter& w) const {
  w.Name("glyphs", 'i');
  for (int32_t i = 0; i < 12; ++i)
    for (int32_t v : {large_x[i], small_x[i], large_y[i], small_y[i]}) w.I32(v);
  w.I32("large_w", large_w);
  w.I32("large_h", large_h);
  w.I32("small_w", small_w);
  w.I32("small_h", small_h);
  w.I32("value", value);
}

void CNumFont_BCReactor::Load(BtlStateReader& r) {
  for (int32_t i = 0; i < 12; ++i)
    for (int32_t* v : {&large_x[i], &small_x[i], &large_y[i], &small_y[i]}) *v = r.I32();
  for (int32_t* v : {&large_w, &large_h, &small_w, &small_h, &value}) *v = r.I32();
}

// ---- EXM gauge ----

ExmGaugeLayout MakeExmGaugeLayout(int32_t value, int32_t maximum, bool unleash) {
  ExmGaugeLayout l;
  // A gauge without a maximum shows empty rather than dividing by zero.
  const float ratio =
      value == 0 || maximum == 0 ? 0.0f : static_cast<float>(value) / static_cast<float>(maximum);
  // For a value of 25000 and a maximum of 30000 there are 3 blocks, the exact length is 246 pixels
  // and the drawn length is 197, two thirds of the bar. In unleash the value is a time, so blocks
  // mean nothing and the exact length is drawn.
  l.blocks = maximum / kExmBlock;
  const float whole = value > 0 && l.blocks > 0
                          ? static_cast<float>(value / kExmBlock) / static_cast<float>(l.blocks)
                          : 0.0f;
  l.exact = static_cast<int32_t>(ratio * static_cast<float>(kExmBarLength));
  l.drawn = unleash ? l.exact : static_cast<int32_t>(whole * static_cast<float>(kExmBarLength));
  l.all_full = l.blocks == value / kExmBlock;
  if (l.blocks > 1) {
    // Separators are placed by adding up this step: three blocks give 98 - 4 = 94, so they stand
    // at 94 and 188. The check above also keeps a gauge with no blocks from dividing by zero.
    const int32_t step = kExmBarLength / l.blocks - 4;
    int32_t x = 0;
    for (int32_t k = 0; k < l.blocks - 1; ++k) {
      x += step;
      l.separators.push_back(x);
    }
  }
  return l;
}

CBCockpit_Reactor::CBCockpit_Reactor(CBattleCockpit* cockpit, int32_t side) : IBCockpit_Interface(cockpit, side) {}

int32_t CBCockpit_Reactor::BasePriority() const { return cockpit_->exm_priority; }

void CBCockpit_Reactor::ResetState() {
  unleash_state = 0;
  // Cleared together with the current state, so the next Update sees no change and does not start
  // a label fade in the new battle.
  prev_unleash_state = 0;
  value = 0;
  maximum = 0;
  label_fade = 0;
  // No Liberate runs: its glows go too. A battle's display starts slid
  // away, and a glow left showing would stand where it was never placed.
  char glow[16], glow_second[16];
  std::snprintf(glow, sizeof glow, "unleash_g%d", side_);
  std::snprintf(glow_second, sizeof glow_second, "unleashc_g%d", side_);
  for (const char* name : {glow, glow_second})
    if (CPaniData_Anime* a = cockpit_->MainSet().FindByName(name)) a->SetView(0);
}

void CBCockpit_Reactor::PlaceUnleashGlows() {
  char glow[16], glow_second[16];
  std::snprintf(glow, sizeof glow, "unleash_g%d", side_);
  std::snprintf(glow_second, sizeof glow_second, "unleashc_g%d", side_);
  // Their visibility changes only while the display stands in place, so a
  // sliding display keeps what it showed.
  const bool in_place = cockpit_->GetSlideOffset() == 0;
  const int32_t x = side_ == 0 ? 260 : 1020;
  for (const char* name : {glow, glow_second}) {
    CPaniData_Anime* a = cockpit_->MainSet().FindByName(name);
    if (a == nullptr) continue;
    a->SetPrio(cockpit_->exm_priority - 10);
    if (!in_place) continue;
    // Comparing pointers is enough here, because the loop walks these same two buffers. State 3
    // shows the second glow and states 1 and 2 the first, so the two are never shown together.
    const bool shown = name == glow_second ? unleash_state == 3 : unleash_state == 1 || unleash_state == 2;
    a->SetView(shown ? 1 : 0);
    if (shown) a->SetPosition(x, 676);
  }
}

// A flash refused here is dropped, not kept for later.
bool CBCockpit_Reactor::FlashAllowed() const {
  return cockpit_->resources_loaded != 0 && cockpit_->start_countdown == 0 && cockpit_->GetSlideOffset() == 0;
}

void CBCockpit_Reactor::StartUnleashFlash() {
  if (!FlashAllowed()) return;
  char name[16];
  std::snprintf(name, sizeof name, "unleash_%d", side_);
  cockpit_->RestartAnime(name, side_ == 0 ? 180 : 1100, 652);
}

void CBCockpit_Reactor::StartChargeFlash() {
  if (!FlashAllowed()) return;
  char name[16];
  std::snprintf(name, sizeof name, "charge_%d", side_);
  cockpit_->RestartAnime(name, side_ == 0 ? 262 : 1018, 676);
}

void CBCockpit_Reactor::Update() {
  if (cockpit_->resources_loaded == 0) return;
  // Draw prints the digits' own copy, so the value has to be handed over each frame.
  digits.value = value;
  PlaceUnleashGlows();
  // The label fades out over 16 frames after unleash ends, however long it
  // ran: a fade started only when unleash began had run out by the end of
  // any unleash of 16 frames or more, and the label vanished at once.
  auto running = [](int32_t state) { return state >= 1 && state <= 3; };
  if (unleash_state != prev_unleash_state && (running(unleash_state) || running(prev_unleash_state))) label_fade = 16;
  prev_unleash_state = unleash_state;
  // Counts down in the same frame that sets it, so the first faded label is drawn at 15/16, not at
  // full strength.
  if (label_fade > 0) --label_fade;
  scroll_time += kFrameSeconds;
}

void CBCockpit_Reactor::DrawSub() {
  if (cockpit_->resources_loaded == 0 || cockpit_->display_mode == 2) return;
  const int32_t s = cockpit_->GetSlideOffset();
  DrawCell(0, 98, 658 + s, 0, 64, 320, 32, 0);
  DrawCell(0, 862, 658 + s, 96, 96, 320, 32, 0);
  const int32_t prio = cockpit_->exm_priority;
  cockpit_->QueueCell(CockpitCell{10, 82, 669 + s, 32, 16, 64, 240, 32, 16, kGaugeWhite, 0u, prio, 0, 0});
  cockpit_->QueueCell(CockpitCell{11, 1168, 669 + s, 32, 16, 64, 240, 32, 16, kGaugeWhite, 0u, prio, 0, 0});
}

void CBCockpit_Reactor::Draw() {
  if (cockpit_->resources_loaded == 0 || cockpit_->display_mode == 2) return;
  const int32_t s = cockpit_->GetSlideOffset();
  const int32_t y = 670 + s;  // the bottom gauge slides down
  const int32_t x0 = kExmBarX[side_];
  const bool unleash = unleash_state >= 1 && unleash_state <= 3;
  const int32_t bar_prio = cockpit_->exm_priority + 1;
  const ExmGaugeLayout l = MakeExmGaugeLayout(value, maximum, unleash);

  const float t = unleash ? scroll_time * 3.0f : scroll_time;
  const auto u0 = static_cast<int32_t>(Fraction(t) * static_cast<float>(kExmScrollWidth));
  // Unleash reverses the scroll direction on both sides, and the tripled clock above makes it run
  // three loops a second instead of one.
  const bool from_right = (side_ == 0) != unleash;
  const int32_t u = from_right ? Wrap(u0 - l.drawn + kExmBarLength, kExmScrollWidth) : Wrap(-u0, kExmScrollWidth);
  const int32_t x = side_ == 0 ? x0 + kExmBarLength - l.drawn : x0;
  const int32_t row = unleash ? (unleash_state == 3 ? 80 : 64) : (l.all_full ? 128 : 112);
  if (l.drawn > 0) ScrollStrip(cockpit_, 2, x, y, l.drawn, 14, u, row, 16, kExmScrollWidth, bar_prio);

  if (!unleash) {
    // Shows progress into the unfinished block by drawing the exact length from the same fixed end
    // as the strip. In the 25000 of 30000 case it reaches 49 pixels past the completed blocks; on
    // a whole number of blocks it is left out.
    if (value % kExmBlock != 0 && l.exact > 0) {
      const int32_t px = side_ == 0 ? x0 + kExmBarLength - l.exact : x0;
      cockpit_->QueueCell(CockpitCell{2, px, y, l.exact, 14, 0, 96, 336, 16, kGaugeWhite, 0u, bar_prio, 0, 0});
    }
    digits.Draw(cockpit_, side_ == 0 ? 110 : 1088, 640 + s, cockpit_->exm_priority);
    for (int32_t sx : l.separators) DrawCell(0, x0 + sx, 658 + s, side_ == 0 ? 0 : 8, 128, 8, 32, 2);
  }

  if (label_fade > 0 || unleash) {
    // While unleash runs the label stays at full strength whatever the counter says. Afterwards it
    // fades and moves outwards: at half strength alpha is 127 and the label stands 12 pixels
    // further out.
    const float k = !unleash && label_fade > 0 ? static_cast<float>(label_fade) / 16.0f : 1.0f;
    const int32_t alpha = std::min(static_cast<int32_t>(k * 255.0f), 255);
    const auto shift = static_cast<int32_t>((k - 1.0f) * 24.0f);
    const int32_t lx = side_ == 0 ? 100 + shift : 1028 - shift;
    const uint32_t colour = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;
    cockpit_->QueueCell(
        CockpitCell{0, lx, 640 + s, 152, 32, 336, unleash_state == 3 ? 440 : 408, 152, 32, colour, 0u, bar_prio, 0, 0});
  }
}

// The previous state and the fade counter are saved too, so a restored gauge neither repeats nor
// misses a change of state.
void CBCockpit_Reactor::Save(BtlStateWriter& w) const {
  w.I32("unleash_state", unleash_state);
  w.I32("prev_unleash_state", prev_unleash_state);
  w.I32("value", value);
  w.I32("maximum", maximum);
  w.FloatRaw("scroll_time", scroll_time);
  w.I32("label_fade", label_fade);
  w.I32("side", side_);
  const BtlStateFieldScope scope("digits");
  digits.Save(w);
}

void CBCockpit_Reactor::Load(BtlStateReader& r) {
  for (int32_t* v : {&unleash_state, &prev_unleash_state, &value, &maximum}) *v = r.I32();
  scroll_time = r.FloatRaw();
  label_fade = r.I32();
  // Must still be read, or the digits after it would load from the wrong position.
  r.I32();  // the side is the element's own
  digits.Load(r);
}

}  // namespace hud
