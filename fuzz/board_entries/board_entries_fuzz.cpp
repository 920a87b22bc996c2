// A board entry's attached data comes from the service, written by any
// player's upload: every decoder must refuse data short of its layout or
// read it without reading past it, keep its names within their field and
// its icon kinds within their table. A replay record that reads writes
// back to the same record.
//
// The input's first byte picks the ranking kind (0 to 9, two past the
// table); the rest is the data.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "netmenu/net_board_entries.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace netmenu;
  if (size == 0) return 0;
  const int32_t kind = data[0] % 10;
  const uint8_t* d = data + 1;
  const size_t n = size - 1;
  RankingEntry e;
  if (DecodeRankingData(kind, d, n, &e)) {
    Check(kind < kRankingBoardKinds);
    Check(n >= kBoardLayoutBytes);
    Check(std::strlen(e.name) <= static_cast<size_t>(kBoardNameBytes));
    Check(!RankingValueText(kind, e).empty());
  }
  ReplayEntry r;
  if (DecodeReplayRecord(d, n, &r)) {
    Check(n >= kReplayRecordBytes);
    Check(r.winner >= -1 && r.winner <= 1);  // -1: nobody won
    uint8_t again[kReplayRecordBytes];
    EncodeReplayRecord(r, again);
    ReplayEntry back;
    Check(DecodeReplayRecord(again, sizeof again, &back));
    for (int32_t side = 0; side < 2; ++side) {
      Check(r.players[side].icon_kind >= 0 && r.players[side].icon_kind <= 9);
      Check(std::strcmp(back.players[side].name, r.players[side].name) == 0);
      Check(back.players[side].user == r.players[side].user);
      Check(back.players[side].chara == r.players[side].chara);
    }
  }
  return 0;
}
