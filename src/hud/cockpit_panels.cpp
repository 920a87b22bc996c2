/*
 * Draws the panels around the gauges from plain public fields: callers set values, Update moves
 * the blink and shake counters on, and Draw turns the current fields into cells queued on the
 * owning cockpit or, for the player lines, into font strings. Display mode 2 draws none of them,
 * and the cockpit's slide offset is subtracted from their heights so they move off together. Save
 * and Load of a panel form a pair that must name the same fields in the same order, since the
 * reader goes by position. Only the portrait owns a resource, its texture.
 */
#include "hud/cockpit_panels.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/system_text.h"
#include "gfx/draw_list.h"
#include "gfx/sys_font.h"

using namespace core;
using namespace battle;

namespace hud {

namespace {

constexpr uint32_t kPanelWhite = 0xFFFFFFFFu;
constexpr uint32_t kTextColour = 0xFFFFFFFFu;

// A missing text becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string SysText(uint32_t number) {
  const char* text = GetSystemText(number);
  return text != nullptr ? text : "";
}

// Without a usable font the width is taken as ten pixels a byte, so "abc" gives 30. Layout can
// then still place its texts although Draw would show none.
int32_t TextWidth(const std::string& text) {
  const gfx::SysGrpFontEntry& font = gfx::GetSysGrpFont().Entry(0);
  return font.valid != 0 ? font.GetStringWidth(text.c_str()) : static_cast<int32_t>(text.size()) * 10;
}

}  // namespace

// ---- round and timer panel ----

CBCockpit_Info::CBCockpit_Info(CBattleCockpit* cockpit, int32_t side) : IBCockpit_Interface(cockpit, side) {}

void CockpitCounter_Set(CBCockpit_Info* counter, int32_t value) {
  CBCockpit_Info& c = *counter;
  // Only a change of value resets the blink, so setting the same round again leaves a running
  // blink alone. The timer itself is not touched: if it is still under the warning, the next
  // SetTimer finds blinking at 0 and starts it from level 0.
  if (value != c.round) {
    c.blinking = 0;
    c.blink_level = 0;
    c.blink_step = 0;
    c.spare = 0;
    c.toggle = 0;
    c.toggle_counter = 0;
    c.toggle_state = 0;
    c.last = -1;
  }
  c.round = value;
}

void CBCockpit_Info::SetTimer(float seconds) {
  timer = seconds;
  // Without a time limit the blink fields stay as they are; Draw shows a fixed cell then and does
  // not use the blink level.
  if (seconds < 0.0f) return;
  if (blinking != 0) {
    if (seconds >= kTimerWarning) {
      blinking = 0;
      // Draw adds blink_level whether or not blinking is set, so a level left behind would keep
      // the digits tinted.
      blink_level = 0;
    }
  } else if (seconds < kTimerWarning) {
    // Set up only on the way into the warning. Calls with a falling timer take the branch above,
    // so they do not restart the pulse.
    blinking = 1;
    blink_step = 16;
    blink_level = 0;
  }
}

void CBCockpit_Info::SetToggle(uint8_t on) {
  if (toggle == on) return;
  toggle = on;
  toggle_counter = 0;
  // State 1 marks a switch to on and 2 a switch to off. A call with the value already held returns
  // earlier and leaves the counter running.
  toggle_state = on != 0 ? 1 : 2;
}

void CBCockpit_Info::Update() {
  ++frame_count;
  if (blinking == 0) return;
  // The level bounces between 0 and 255. With a step of 16 it goes 16, 32 up to 240, then 256 is
  // cut to 255 and the step turns to -16; sixteen updates later -1 is cut to 0 and it turns again,
  // so a full pulse takes 32 updates.
  blink_level += blink_step;
  if (blink_level >= 255) {
    blink_level = 255;
    blink_step = -blink_step;
  } else if (blink_level <= 0) {
    blink_level = 0;
    blink_step = -blink_step;
  }
}

std::string CBCockpit_Info::TimerText(float seconds) {
  if (seconds < 0.0f) return "";
  // The fraction is cut off, not rounded: 10.9 reads "10". That is why a warning limit of 11.0
  // starts the blink just as "10" appears.
  const auto t = static_cast<int32_t>(seconds);
  char text[16];
  std::snprintf(text, sizeof text, t < 100 ? "%02d" : "%03d", t);
  return text;
}

void CBCockpit_Info::Draw() {
  if (cockpit_->display_mode == 2) return;
  const int32_t s = cockpit_->GetSlideOffset();
  DrawCell(0, 624, 36 - s, 384, 232, 32, 16, 1);
  const int32_t y = 48 - s;
  // Copies the level into the three low bytes to make a grey, so 128 gives 0x808080. A level above
  // 255 would carry into the neighbouring byte, which the limits in Update prevent.
  const uint32_t add = static_cast<uint32_t>(blink_level) * 0x010101u;
  const std::string digits = TimerText(timer);
  if (timer < 0.0f) {
    DrawCell(0, 608, y, 320, 208, 64, 40, 1);
  } else if (digits.size() == 2) {
    // Digit cells are 32 wide in one row, so '7' is taken from x 224. The second digit stands 28
    // to the right of the first, overlapping it by 4.
    DrawCellFaded(0, 610, y, (digits[0] - '0') * 32, 208, 32, 40, add, 1);
    DrawCellFaded(0, 638, y, (digits[1] - '0') * 32, 208, 32, 40, add, 1);
  } else {
    // Three digits stand closer: filtered, and not faded with the display.
    gfx::SetDrawFilter(2);
    for (size_t i = 0; i < 3 && i < digits.size(); ++i)
      cockpit_->QueueCell(CockpitCell{0, 596 + 28 * static_cast<int32_t>(i), y, 32, 40, (digits[i] - '0') * 32, 208,
                                      32, 40, kPanelWhite, add, cockpit_->draw_priority + 1, 0, 0});
    // The filter is a setting of the drawing layer and not part of a cell, so it is set to 1 again
    // for whatever is queued next.
    gfx::SetDrawFilter(1);
  }
  const int32_t ry = 88 - s;
  if (round >= 0 && round <= 8) {
    // Rounds 0, 1 and 2 have a suffix cell each, while 3 to 8 share the fourth. For round 4 the
    // number comes from x 336 and the suffix from x 448.
    const int32_t suffix = std::min(round, 3);
    DrawCell(0, 600, ry, (round + 17) * 16, 304, 16, 16, 1);
    DrawCell(0, 610, ry, (suffix + 11) * 32, 192, 32, 16, 1);
    DrawCell(0, 626, ry, 192, 304, 64, 16, 1);
  } else if (round == 10) {
    // Other values, such as -1 or 9, draw no round text at all.
    DrawCell(0, 583, ry, 352, 176, 114, 16, 1);
  }
}

void CBCockpit_Info::Save(BtlStateWriter& w) const {
  w.I32("mode_word", mode_word);
  w.I32("round", round);
  w.FloatRaw("timer", timer);
  w.I32("counter", counter);
  w.I32("blinking", blinking);
  w.I32("blink_level", blink_level);
  w.I32("blink_step", blink_step);
  w.I32("spare", spare);
  w.Flag("toggle", toggle != 0);
  w.I32("toggle_counter", toggle_counter);
  w.I32("toggle_state", toggle_state);
  w.I32("side", side_);
}

void CBCockpit_Info::Load(BtlStateReader& r) {
  mode_word = r.I32();
  round = r.I32();
  timer = r.FloatRaw();
  // The list order is the order in which Save writes these fields; moving an entry would swap
  // values without any error.
  for (int32_t* v : {&counter, &blinking, &blink_level, &blink_step, &spare}) *v = r.I32();
  toggle = r.Flag() ? 1 : 0;
  toggle_counter = r.I32();
  toggle_state = r.I32();
  r.I32();  // the side is the element's own
  last = -1;
}

// ---- round-win panel ----

CBCockpit_WinCount::CBCockpit_WinCount(CBattleCockpit* cockpit, int32_t side) : IBCockpit_Interface(cockpit, side) {}

// Marks run from the outer end towards the centre, 20 apart: 490, 510, 530 for side 0 and 766,
// 746, 726 for side 1. The height leaves out the slide, which Draw subtracts itself. On false, x
// and y are not written.
bool CBCockpit_WinCount::GetMarkPos(int32_t side, int32_t k, int32_t* x, int32_t* y) const {
  if (side < 0 || side > 1 || k < 0 || k > 3 || marks[side].needed > 3) return false;
  *x = side == 0 ? 490 + 20 * k : 766 - 20 * k;
  *y = 76;
  return true;
}

// Starts a flash for a side whose win count has grown, then stores the new marks. The comparison
// needs the old counts, so the copy must stay last. A jump from 0 to 2 wins flashes only the
// second mark, and a skipped flash does not stop the marks from being stored.
void CBCockpit_WinCount::SetMarks(const CockpitWinMarks in[2]) {
  for (int32_t side = 0; side < 2; ++side) {
    // The newest win is the last one counted, so its index is won - 1. The range check on the next
    // line also keeps kinds[k] inside its four entries.
    const int32_t k = in[side].won - 1;
    if (in[side].won <= marks[side].won || k < 0 || k >= kMaxMarks) continue;
    if (marks[side].needed < 0 || marks[side].needed > 3) continue;
    int32_t x = 0, y = 0;
    if (!GetMarkPos(side, k, &x, &y)) continue;
    // The newest mark's kind picks the flash: the special wins have their own.
    const int32_t kind = in[side].kinds[k];
    char name[16];
    std::snprintf(name, sizeof name, "winmk_%d_%d", side, kind >= 4 && kind <= 6 ? 1 : 0);
    // A second win of side 0 has k = 1 and mark x 510, so its flash plays at 528, 90.
    cockpit_->RestartAnime(name, x + 18, 90);
  }
  marks[0] = in[0];
  marks[1] = in[1];
}

void CBCockpit_WinCount::Draw() {
  if (cockpit_->display_mode == 2) return;
  const int32_t s = cockpit_->GetSlideOffset();
  for (int32_t side = 0; side < 2; ++side) {
    const CockpitWinMarks& m = marks[side];
    // A side that needs more than three wins has no mark places: its panel
    // shows nothing.
    if (m.needed <= 0 || m.needed > 3) continue;
    const int32_t base = side == 0 ? 490 : 766;
    DrawCell(0, base + (side == 0 ? -40 : 16), 75 - s, 384, 208, 48, 24, 1);
    for (int32_t k = 0; k < m.needed; ++k) {
      int32_t x = 0, y = 0;
      if (!GetMarkPos(side, k, &x, &y)) break;
      y -= s;
      if (k < m.won) {
        const int32_t kind = m.kinds[k];
        // Only kinds 1, 2, 3, 4 and 6 have a picture here. A win of another kind leaves its place
        // empty rather than showing the open mark, and the loop goes on to the next one.
        if (kind == 0 || kind == 5 || kind == 7 || kind < 0 || kind > 7) continue;  // no picture
        DrawCell(0, x, y, 24 * kind, 472, 24, 24, 2);
      } else {
        DrawCell(0, x, y, 0, 472, 24, 24, 1);
      }
    }
  }
}

void CBCockpit_WinCount::Save(BtlStateWriter& w) const {
  w.I32("side", side_);
  for (const CockpitWinMarks& m : marks) {
    w.I32("won", m.won);
    w.I32("needed", m.needed);
    w.Name("kinds", 'i');
    // The four kinds are written however many rounds are won, so the amount of data stays fixed
    // and Load needs no count.
    for (int32_t k : m.kinds) w.I32(k);
  }
}

void CBCockpit_WinCount::Load(BtlStateReader& r) {
  r.I32();
  // Writes the fields directly instead of going through SetMarks, so restoring a state does not
  // start a win flash.
  for (CockpitWinMarks& m : marks) {
    m.won = r.I32();
    m.needed = r.I32();
    for (int32_t& k : m.kinds) k = r.I32();
  }
}

// ---- portraits ----

CBCockpit_CharaGrp::CBCockpit_CharaGrp(CBattleCockpit* cockpit, int32_t side) : IBCockpit_Interface(cockpit, side) {}

CBCockpit_CharaGrp::~CBCockpit_CharaGrp() { ReleaseTexture(); }

// The element owns its texture, and both the destructor and SetChara come through here. Clearing
// the handle keeps it from being deleted twice.
void CBCockpit_CharaGrp::ReleaseTexture() {
  if (texture_ != nullptr) gfx::DeleteDxTexture(texture_);
  texture_ = nullptr;
  character = -1;
}

void CBCockpit_CharaGrp::SetChara(int32_t chara, int32_t colour) {
  // Has to come before the assignments below, because it also sets the character back to -1. The
  // old picture goes even when the same character is chosen again.
  ReleaseTexture();
  char path[64];
  // Character 7 gives "gauge_chr007". A negative number formats a path too, but nothing is loaded
  // from it.
  std::snprintf(path, sizeof path, "./grpdat/Cockpit/chara/gauge_chr%03d", chara);
  texture_ = chara >= 0 ? gfx::LoadTextureFromFile(path) : nullptr;
  // The battle state holds the pick, never whether its picture loaded: a
  // missing or damaged picture changes what is shown, not the battle.
  character = chara;
  colour_value = colour;
}

void CBCockpit_CharaGrp::ResetShake() {
  shake_counter = 0;
  shake_frame = 0;
  // Draw works with these two snapshots, so they are emptied together with the shake counters.
  snapshots_.ClearBoth();
}

// The counter is the shake's remaining strength and stops at 0, while the frame number keeps
// running and only selects the phase of the movement.
void CBCockpit_CharaGrp::Update() {
  if (shake_counter > 0) --shake_counter;
  ++shake_frame;
}

// Adds to the position passed in, so the caller must fill x and y first; with no shake left they
// stay unchanged. Side 0 is pushed left and side 1 right. With counter 20 and frame 2, dx is 10
// and dy is -2, so side 0 moves by (-10, -2) and side 1 by (10, -2).
void CBCockpit_CharaGrp::GetShakeOffset(int32_t* x, int32_t* y) const {
  const int32_t c = shake_counter;
  if (c <= 0) return;
  const int32_t f = shake_frame;
  // The width is at most 10 and follows the counter below that, so the shake dies down over its
  // last ten updates.
  int32_t dx = std::min(c, 10);
  switch (f % 4) {
    case 1:
    case 3:
      dx /= 2;
      break;
    case 2:
      break;
    default:
      dx = 0;
  }
  int32_t dy = 0;
  // This second cycle of three runs against the cycle of four above, so the pattern repeats after
  // 12 frames. Its middle phase cancels the sideways shift as well, which puts the panel at rest.
  switch (f % 3) {
    case 0:
      dy = std::min(c, 2);
      break;
    case 1:
      dx = 0;
      break;
    default:
      dy = -std::min(c, 2);
  }
  *x += side_ == 0 ? -dx : dx;
  *y += dy;
}

void CBCockpit_CharaGrp::Draw() {
  if (cockpit_->display_mode == 2) return;
  // Has to be a named local: it then lasts until Draw returns, whereas a temporary would end on
  // this line.
  const Cockpit_PreviousValuesScope<kCharaGrpImageSize, CBCockpit_CharaGrp> previous(*this, snapshots_);
  const int32_t s = cockpit_->GetSlideOffset();
  const int32_t prio = cockpit_->draw_priority;
  // Cells name their texture by number: 10 or 11 for the portrait's side, where the other panels
  // use 0.
  const int32_t tex = 10 + side_;
  int32_t sx = side_ == 0 ? 144 : 1008, sy = 40 - s;
  GetShakeOffset(&sx, &sy);
  cockpit_->QueueCell(CockpitCell{tex, sx, sy, 128, 16, side_ == 0 ? 0 : 128, 224, 128, 16, kPanelWhite, 0u, prio, 0, 0});
  int32_t px = side_ == 0 ? -8 : 1032, py = -8 - s;
  GetShakeOffset(&px, &py);
  // One picture holds both sides' art: the upper 112 rows for side 0 and the next 112 for side 1.
  // Both places reach 8 pixels past a 1280 wide screen, from -8 on the left and to 1288 on the
  // right.
  cockpit_->QueueCell(CockpitCell{tex, px, py, 256, 112, 0, side_ == 0 ? 0 : 112, 256, 112, kPanelWhite, 0u, prio, 0, 0});
}

// Eight values of four bytes make the 32 of kCharaGrpImageSize, which Draw passes to its scope, so
// a new field has to change that constant too.
void CBCockpit_CharaGrp::Save(BtlStateWriter& w) const {
  w.I32("character", character);
  w.I32("colour_value", colour_value);
  w.I32("state_words[0]", state_words[0]);
  w.I32("state_words[1]", state_words[1]);
  w.I32("state_words[2]", state_words[2]);
  w.I32("shake_counter", shake_counter);
  w.I32("shake_frame", shake_frame);
  w.I32("side", side_);
}

void CBCockpit_CharaGrp::Load(BtlStateReader& r) {
  // The character number follows the picture that is loaded, not the image.
  r.I32();
  colour_value = r.I32();
  for (int32_t& v : state_words) v = r.I32();
  shake_counter = r.I32();
  shake_frame = r.I32();
  r.I32();
}

// ---- player lines ----

CBCockpit_PlayerInfo::CBCockpit_PlayerInfo(CBattleCockpit* cockpit, int32_t side) : IBCockpit_Interface(cockpit, side) {}

// Gives nine digits with leading zeros, so 12345 reads 000,012,345. Units stand at x + 172 and
// each digit 11 further left; a comma takes 6 more, which puts the fourth digit at x + 133. A
// negative score counts as 0, and digits above the ninth are dropped.
std::vector<PlayerInfoText> ScoreDigits(int64_t score, int32_t x, int32_t y) {
  std::vector<PlayerInfoText> out;
  int64_t rest = score < 0 ? 0 : score;
  int32_t at = x + 172;
  for (int32_t digit = 1; digit <= 9; ++digit) {
    if (digit == 4 || digit == 7) {
      out.push_back(PlayerInfoText{at + 6, y, ","});
      at -= 6;
    }
    char text[4];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(rest % 10));
    out.push_back(PlayerInfoText{at, y, text});
    rest /= 10;
    at -= 11;
  }
  return out;
}

// Counts 60 frames to the second and cuts fractions: 3725 frames are 1 minute, 2 seconds and 5
// frames, and 5 * 100 / 60 gives 8 hundredths. Negative counts are taken as 0.
void TimeParts(int32_t frames, uint32_t* minutes, uint32_t* seconds, uint32_t* hundredths) {
  const auto f = static_cast<uint32_t>(std::max(frames, 0));
  *minutes = f / 3600;
  *seconds = f % 3600 / 60;
  *hundredths = f % 60 * 100 / 60;
  if (*minutes >= 100) {
    *minutes = 99;
    *seconds = 59;
    *hundredths = 99;
  }
}

std::vector<PlayerInfoText> CBCockpit_PlayerInfo::Layout() const {
  std::vector<PlayerInfoText> out;
  if (hidden != 0) return out;
  const int32_t y = 38 - cockpit_->GetSlideOffset();
  // Side 0 texts end at left_x and side 1 texts start at right_x, so both grow away from the
  // centre. A text 50 wide with left_x 580 starts at 530.
  auto place = [&](const std::string& text, int32_t left_x, int32_t right_x) {
    if (text.empty()) return;
    out.push_back(PlayerInfoText{side_ == 0 ? left_x - TextWidth(text) : right_x, y, text});
  };
  if (line_hidden == 0) {
    static constexpr uint32_t kKindTexts[5] = {158, 156, 159, 160, 161};
    std::string text;
    if (game_mode == 3)
      text = SysText(156);
    else if (kind >= 0 && kind <= 4)
      text = SysText(kKindTexts[kind]);
    place(text, 580, 700);
  }
  // A count of zero wins is shown only when there is progress to go with it. Two wins at 1 of 5
  // give "2", text 153 and "(1/5)".
  if (wins > 0 || progress_total >= 0) {
    char text[128];
    std::snprintf(text, sizeof text, "%d %s", wins, SysText(wins < 2 ? 152 : 153).c_str());
    std::string line = text;
    if (progress_total >= 0) {
      std::snprintf(text, sizeof text, "(%d/%d)", progress_current, progress_total);
      line += " ";
      line += text;
    }
    place(line, 580, 710);
  }
  // The flag has three effects: 0 shows everything, 1 ends here after the wins, and other values
  // drop only the player kind.
  if (line_hidden == 1) return out;
  const int32_t x = side_ == 0 ? 700 : 580;
  auto second = [&](const std::string& text) {
    out.push_back(PlayerInfoText{side_ == 1 ? 580 - TextWidth(text) : x, y, text});
  };
  char text[160];
  // Only one of the four values is shown, the first that is not -1 in the order score, time,
  // count, stage. A score of 0 therefore still hides a time.
  if (score != -1) {
    out.push_back(PlayerInfoText{x, y, SysText(149)});
    for (const PlayerInfoText& t : ScoreDigits(score, x, y)) out.push_back(t);
  } else if (time != -1) {
    uint32_t m = 0, sec = 0, h = 0;
    TimeParts(time, &m, &sec, &h);
    std::snprintf(text, sizeof text, "%s  %02u'%02u\"%02u", SysText(151).c_str(), m, sec, h);
    second(text);
  } else if (count != -1) {
    std::snprintf(text, sizeof text, " %d %s", count, SysText(count <= 1 ? 152 : 153).c_str());
    second(text);
  } else if (stage != -1) {
    if (stage == INT32_MAX)
      std::snprintf(text, sizeof text, "%s", SysText(182).c_str());
    else
      std::snprintf(text, sizeof text, "%s %d", SysText(181).c_str(), stage);
    out.push_back(PlayerInfoText{x, y, text});
  }
  return out;
}

void CBCockpit_PlayerInfo::Draw() {
  if (cockpit_->display_mode == 2 || hidden != 0) return;
  const gfx::SysGrpFontEntry& font = gfx::GetSysGrpFont().Entry(0);
  if (font.valid == 0) return;
  // The priority is lowered by 255 but not below 0: 300 becomes 45, and 100 becomes 0.
  for (const PlayerInfoText& t : Layout())
    font.DrawString(nullptr, t.x, t.y, t.text.c_str(), -1, -1, kTextColour, std::max(cockpit_->draw_priority - 255, 0));
}

void CBCockpit_PlayerInfo::Save(BtlStateWriter& w) const {
  // The unset score of -1 passes through the unsigned form and comes back from Load as -1.
  w.U64("score", static_cast<uint64_t>(score));
  w.I32("time", time);
  w.I32("wins", wins);
  w.I32("progress_current", progress_current);
  w.I32("progress_total", progress_total);
  w.I32("count", count);
  w.I32("hidden", hidden);
  w.I32("line_hidden", line_hidden);
  w.I32("kind", kind);
  w.I32("game_mode", game_mode);
  w.I32("side", side_);
}

void CBCockpit_PlayerInfo::Load(BtlStateReader& r) {
  score = static_cast<int64_t>(r.U64());
  for (int32_t* v : {&time, &wins, &progress_current, &progress_total, &count, &hidden, &line_hidden, &kind,
                     &game_mode})
    *v = r.I32();
  r.I32();
}

}  // namespace hud
