// Public header of src/online (namespace online): the peer's ping and the
// online battle's overlays that read it.
//
// The rollback session measures the round trip to the peer on its own
// link; each online frame the battle asks for the ping status, which takes
// the session's latest measurement as this frame's ping record, keeps a
// ring of the last 120 of them with the statistics of every 30, and draws
// the ping and the frame delay at the lower right. Offline nothing is asked
// and nothing is drawn. The frame-delay notice and the searching
// animations are the other overlays the battle frame reaches.
//
// The ring is shared with the session workers: ClearPingTable and the
// records are used under PingTableMutex(). Everything else runs on the game
// thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "gfx/dx_texture.h"
#include "scene/part_anime_manager.h"

namespace online {

inline constexpr int32_t kPingRecords = 120;
// Calls that make one statistics period.
inline constexpr int32_t kPingPeriod = 30;

struct PingRecord {
  int32_t sequence = 0;
  // Round trip in milliseconds; -1 while the peer has not answered.
  int32_t round_trip = -1;
};

struct PingTable {
  PingRecord records[kPingRecords];
  int32_t write_index = 0;
  int32_t next_sequence = 0;
  int32_t reply_count = 0;
  int32_t period_left = kPingPeriod;
  // Records without an answer in a row.
  int32_t no_answer = 0;
  // The last period's average round trip (ms) and its lost records
  // (percent); -1 before a period has ended.
  int32_t average = -1;
  int32_t lost = -1;
  // The last period's jitter (ms): the mean change between answered
  // records that follow each other; -1 before a period has ended or when
  // fewer than two records of it were answered.
  int32_t jitter = -1;
  // Pings are not taken while set (the session ended).
  uint8_t stopped = 0;
};
PingTable& GetPingTable();
std::mutex& PingTableMutex();
// Every record empty, the counters and statistics back to their start; the
// caller holds PingTableMutex().
void ClearPingTable();
// The round trip (ms) of the newest record, what the status bar showed
// last; -1 before any record or when it had no answer. The caller holds
// PingTableMutex().
int32_t PingTable_LastRoundTrip();
// One ping's record (round trip in ms, -1 unanswered); each kPingPeriod-th
// record ends a period: its average over the answered records and its lost
// share. The caller holds PingTableMutex().
void PingTable_Add(int32_t round_trip);

// The connection's quality as text, into `dst` of `size` bytes; returns the
// length written. Round trip and jitter in microseconds, loss in percent:
// the round trip as "%3dms" in whole milliseconds (1 to 999; "---ms" when
// negative); the jitter as " +-%d" in milliseconds (at most 99, padded to
// two digits with a trailing space; -1 " +-" and two spaces, -2 nothing);
// the loss as " (%2d%)" (at most 99; -1 " (--%)", -2 nothing).
int32_t FormatPingText(char* dst, size_t size, int32_t round_trip_us, int32_t jitter_us, int32_t loss);
// The text of the ping status: the ping text of a round trip in ms (-1
// before an answer), the jitter in ms and the loss in percent (-1 before a
// period's statistics), then the frame delay, "%s %uF".
std::string NetPingStatusText(int32_t round_trip, int32_t jitter, int32_t loss, uint32_t frame_delay);
// The bar the status sits on: a room match (online mode 2) shows it on the
// alternative button sheet, every other online battle on the default one.
gfx::DxTexHandle NetPingBarSheet(int32_t online_mode);
// In online play (a network battle with its rollback session): takes the
// peer's ping into the table and, with `draw`, draws the status at the
// lower right with the battle's frame delay `delay` (below 0 counts as
// none). Returns 0 when a ping was taken, -1 offline or without a peer
// (nothing drawn then).
int32_t DrawNetPingStatus(bool draw, int32_t delay);
// The status's drawing: the framed bar at priority 1116 ending at x 1305,
// 40 pixels wider than 16 per character, and the text on it with the fixed
// 16 x 16 system font from x 1285 - 16 x length on the bottom line.
void DrawNetPingStatusLine(const std::string& text);

// In a matchmaking battle whose frame delay `delay` (the battle's; below 0
// counts as none) is 2 or more and while the notice is not hidden, draws
// the delay notice centred at the bottom. Returns the delay (0 in any other
// battle).
int32_t DrawNetDelayNotice(int32_t delay);
void SetNetDelayNoticeHidden(bool hidden);

// The "searching" and "stop" animations a battle shows while it waits for
// an online match (training while searching). The matching screens build
// them; each battle frame steps both once built and until the online
// battle begins. Returns whether they were stepped.
struct SearchingAnimSet {
  uint8_t built = 0;
  scene::CPaniData_AnimeManager searching;
  scene::CPaniData_AnimeManager stop;
};
SearchingAnimSet& GetSearchingAnims();
bool SearchingAnims_UpdateInBattle();

}  // namespace online
