#include "online/net_ping.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "battle/input/chara_input.h"
#include "battle/net_battle.h"
#include "gfx/draw_list.h"
#include "gfx/sys_font.h"
#include "online/online_state.h"
#include "rollback/rollback.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"

using namespace scene;
using namespace battle;

namespace online {

namespace {

PingTable g_ping_table;
bool g_delay_notice_hidden = false;
// The delay at which the notice shows.
constexpr int32_t kDelayNoticeFrames = 2;
// The status sits at the lower right, its bar behind it.
constexpr int32_t kStatusRight = 1285;
constexpr int32_t kGlyphAdvance = 16;
constexpr int32_t kStatusBarPriority = 1116;
constexpr uint32_t kStatusBarColour = 0xFFFFFFFFu;
constexpr int32_t kStatusBarRight = 1305;
constexpr int32_t kStatusBarY = 690;
constexpr int32_t kStatusBarMargin = 40;
constexpr int32_t kNoticeY = 660;
constexpr int32_t kNoticePriority = 1372;

// The peer this machine plays against, from the session's table.
int32_t RemoteHandle() {
  for (int32_t i = 0; i < NetBattle_PeerCount(); ++i) {
    const RollbackPeerEntry& e = NetBattle_PeerEntry(i);
    if (e.in_use != 0 && e.kind == RollbackPeerEntry::kRemote) return e.handle;
  }
  return -1;
}

}  // namespace

void PingTable_Add(int32_t round_trip) {
  PingTable& t = g_ping_table;
  PingRecord& r = t.records[t.write_index];
  r.sequence = t.next_sequence++;
  r.round_trip = round_trip;
  t.write_index = (t.write_index + 1) % kPingRecords;
  if (round_trip >= 0) {
    ++t.reply_count;
    t.no_answer = 0;
  } else {
    ++t.no_answer;
  }
  if (--t.period_left > 0) return;
  // The period's statistics over its last kPingPeriod records.
  t.period_left = kPingPeriod;
  int64_t sum = 0;
  int32_t answered = 0;
  for (int32_t k = 1; k <= kPingPeriod; ++k) {
    const PingRecord& p = t.records[(t.write_index - k + kPingRecords) % kPingRecords];
    if (p.round_trip < 0) continue;
    sum += p.round_trip;
    ++answered;
  }
  t.average = answered > 0 ? static_cast<int32_t>(sum / answered) : -1;
  t.lost = (kPingPeriod - answered) * 100 / kPingPeriod;
  // The jitter: how much one answered round trip differs from the answered
  // one before it, on average over the period (oldest first).
  int64_t change = 0;
  int32_t pairs = 0;
  int32_t previous = -1;
  for (int32_t k = kPingPeriod; k >= 1; --k) {
    const int32_t rt = t.records[(t.write_index - k + kPingRecords) % kPingRecords].round_trip;
    if (rt < 0) continue;
    if (previous >= 0) {
      change += rt > previous ? rt - previous : previous - rt;
      ++pairs;
    }
    previous = rt;
  }
  t.jitter = pairs > 0 ? static_cast<int32_t>(change / pairs) : -1;
}

namespace {

void DrawSysText(int32_t x, int32_t y, const std::string& text, int32_t priority) {
  gfx::GetSysGrpFont().Entry(0).DrawString(nullptr, x, y, text.c_str(), -1, -1, 0xFFFFFFFFu, priority);
}

}  // namespace

PingTable& GetPingTable() { return g_ping_table; }

std::mutex& PingTableMutex() {
  static std::mutex m;
  return m;
}

void ClearPingTable() { g_ping_table = PingTable{}; }

int32_t PingTable_LastRoundTrip() {
  const PingTable& t = g_ping_table;
  if (t.next_sequence == 0) return -1;
  return t.records[(t.write_index + kPingRecords - 1) % kPingRecords].round_trip;
}

int32_t FormatPingText(char* dst, size_t size, int32_t round_trip_us, int32_t jitter_us, int32_t loss) {
  if (dst == nullptr || size == 0) return 0;
  std::string text;
  char field[16];
  if (round_trip_us < 0) {
    text = "---ms";
  } else {
    // A round trip under a millisecond still shows as one.
    std::snprintf(field, sizeof field, "%3dms", std::clamp(round_trip_us / 1000, 1, 999));
    text = field;
  }
  if (jitter_us == -1) {
    text += " +-  ";
  } else if (jitter_us != -2) {
    const uint32_t d = std::min(static_cast<uint32_t>(jitter_us) / 1000u, 99u);
    std::snprintf(field, sizeof field, " +-%u", d);
    text += field;
    // One digit keeps the field's width.
    if (d < 10) text += ' ';
  }
  if (loss == -1) {
    text += " (--%)";
  } else if (loss != -2) {
    std::snprintf(field, sizeof field, " (%2d%%)", std::min(loss, 99));
    text += field;
  }
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(dst, text.data(), n);
  dst[n] = '\0';
  return static_cast<int32_t>(n);
}

std::string NetPingStatusText(int32_t round_trip, int32_t jitter, int32_t loss, uint32_t frame_delay) {
  // Milliseconds to microseconds; a round trip of over half an hour is
  // shown as the cap all the same.
  auto us = [](int32_t ms) { return ms < 0 ? -1 : static_cast<int32_t>(std::min<int64_t>(int64_t{ms} * 1000, INT32_MAX)); };
  char ping[48];
  FormatPingText(ping, sizeof ping, us(round_trip), jitter < 0 ? -1 : us(jitter), loss < 0 ? -1 : loss);
  char text[64];
  std::snprintf(text, sizeof text, "%s %uF", ping, frame_delay);
  return text;
}

gfx::DxTexHandle NetPingBarSheet(int32_t online_mode) {
  return GetSysSheet(online_mode == 2 ? kSysSheetButtonType2 : kSysSheetButtonType1);
}

void DrawNetPingStatusLine(const std::string& text) {
  const int32_t width = kGlyphAdvance * static_cast<int32_t>(text.size());
  // The guide's rounded bar, its body 40 pixels wider than the text and
  // ending at the screen's lower right.
  const int32_t bar_width = width + kStatusBarMargin;
  DrawFramedBar(NetPingBarSheet(NetOnlineMode), kStatusBarRight - bar_width, kStatusBarY, bar_width, kStatusBarColour,
                kStatusBarPriority);
  // The characters sit on the bar with the fixed font's narrower pen, so the
  // text starts a full glyph width per character left of its right edge.
  gfx::SysFontTexture_DrawText(kStatusRight - width, text.c_str());
}

int32_t DrawNetPingStatus(bool draw, int32_t delay) {
  if (NetOnlineFlag == 0) return -1;
  rollback::Session* session = NetBattle_Session();
  const int32_t handle = RemoteHandle();
  if (session == nullptr || handle < 0) return -1;
  rollback::PeerStats stats;
  // Until the session's first quality reply its round trip is -1 too: the
  // bar shows "---ms", not a made-up millisecond.
  const bool answered = session->GetPeerStats(&stats, handle) == rollback::kOk;
  int32_t round_trip = answered ? stats.ping : -1;
  int32_t jitter = -1;
  int32_t loss = -1;
  {
    std::lock_guard<std::mutex> lock(PingTableMutex());
    if (g_ping_table.stopped != 0) return -1;
    PingTable_Add(round_trip);
    jitter = g_ping_table.jitter;
    loss = g_ping_table.lost;
  }
  if (draw) {
    DrawNetPingStatusLine(NetPingStatusText(round_trip, jitter, loss, static_cast<uint32_t>(std::max(delay, 0))));
  }
  return 0;
}

int32_t DrawNetDelayNotice(int32_t battle_delay) {
  if (NetOnlineFlag == 0 || NetOnlineMode != 1) return 0;
  const int32_t delay = std::max(battle_delay, 0);
  if (delay >= kDelayNoticeFrames && !g_delay_notice_hidden) {
    char text[48];
    std::snprintf(text, sizeof text, "FRAME DELAY %d", delay);
    gfx::SysGrpFontEntry& font = gfx::GetSysGrpFont().Entry(0);
    DrawSysText(640 - font.GetStringWidth(text) / 2, kNoticeY, text, kNoticePriority);
  }
  return delay;
}

void SetNetDelayNoticeHidden(bool hidden) { g_delay_notice_hidden = hidden; }

SearchingAnimSet& GetSearchingAnims() {
  static SearchingAnimSet set;
  return set;
}

bool SearchingAnims_UpdateInBattle() {
  SearchingAnimSet& set = GetSearchingAnims();
  // Once the online battle has begun nothing is searched for.
  if (NetOnlineFlag != 0 || set.built == 0) return false;
  set.searching.Update();
  set.stop.Update();
  return true;
}

}  // namespace online
