/*
 * Maps board kinds to leaderboard numbers, converts the attached bytes of entries to and from
 * structs, and formats the decoded values as text. RankingLayoutOf picks the byte layout for
 * DecodeRankingData, while replay records have one fixed form that EncodeReplayRecord and
 * DecodeReplayRecord share. Numbers are read and written byte by byte, so neither the host's byte
 * order nor the odd field offsets matter. The caller supplies the score, which is not part of the
 * attached data, before using the win, loss and value text functions. No state is shared between
 * calls.
 */
#include "netmenu/net_board_entries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace netmenu {

namespace {

// Each byte is widened to uint32_t before its shift; a plain uint8_t would promote to int, and a
// first byte of 0x80 or more would then shift into the sign bit.
uint32_t U32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
int16_t S16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }
uint64_t U64(const uint8_t* p) { return (uint64_t{U32(p)} << 32) | U32(p + 4); }

void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v >> 32));
  Put32(p + 4, static_cast<uint32_t>(v));
}

// A name field: its bytes up to the first NUL, never past the field.
void Name(const uint8_t* p, char out[kBoardNameBytes + 1]) {
  // A name may fill all 48 bytes with no NUL, so the length test must come before the read of
  // p[n]. The output has one byte more than the field, which leaves room for the terminator even
  // then.
  size_t n = 0;
  while (n < static_cast<size_t>(kBoardNameBytes) && p[n] != 0) ++n;
  std::memcpy(out, p, n);
  out[n] = '\0';
}

// Reads 14 bytes, seven signed 16-bit values. The valid flag only says that a colour was decoded;
// the values themselves are not checked.
void Colour(const uint8_t* p, BoardColour* out) {
  for (int32_t i = 0; i < 7; ++i) out->values[i] = S16(p + 2 * i);
  out->valid = true;
}

void PutColour(uint8_t* p, const BoardColour& c) {
  for (int32_t i = 0; i < 7; ++i) Put16(p + 2 * i, static_cast<uint16_t>(c.values[i]));
}

constexpr int64_t kWinLossCap = 999999;

}  // namespace

int32_t GetOverallBoardNumber(int32_t group, int32_t kind) {
  static constexpr int32_t kRanking[kRankingBoardKinds] = {27, 30, 180, 150, 60, 120, 90, 510};
  static constexpr int32_t kReplay[kReplayBoardKinds] = {2099, 2199, 2299, 2399};
  if (group == 0 && kind >= 0 && kind < kRankingBoardKinds) return kRanking[kind];
  if (group == 1 && kind >= 0 && kind < kReplayBoardKinds) return kReplay[kind];
  return -1;
}

// Characters from 27 on sit in a separate block, because the numbers after the first 27 are taken
// by overall boards: for kind 0, character 26 is board 26, but 27 becomes 1000, since board 27 is
// that kind's overall one. Likewise kind 4 runs 61 to 87, then jumps to 1100. Kind 7 has no such
// split and runs on from 511. A replay kind has a hundred numbers ending in its overall board, so
// c must stay below 99 there. No upper limit on c is checked here.
int32_t GetCharacterBoardNumber(int32_t group, int32_t kind, int32_t c) {
  if (c < 0) return -1;
  if (group == 1) return kind >= 0 && kind < kReplayBoardKinds ? 2000 + 100 * kind + c : -1;
  if (group != 0) return -1;
  switch (kind) {
    case 0:
      return c < 27 ? c : c + 973;
    case 4:
      return c < 27 ? c + 61 : c + 1073;
    case 5:
      return c < 27 ? c + 121 : c + 1273;
    case 6:
      return c < 27 ? c + 91 : c + 1173;
    case 7:
      return c + 511;
    default:
      return -1;
  }
}

// Asks for character 0 as a probe. The test must include zero, as kind 0 gives that character
// board number 0.
bool BoardKindHasCharacters(int32_t group, int32_t kind) { return GetCharacterBoardNumber(group, kind, 0) >= 0; }

char RankingLayoutOf(int32_t kind) {
  switch (kind) {
    case 0:
    case 7:
      return 'A';
    case 4:
    case 5:
    case 6:
      return 'B';
    case 3:
      return 'C';
    case 1:
    case 2:
      return 'D';
    default:
      return 0;
  }
}

// The required size is the end of the layout's last field: A and C end with the colour at 66 + 14
// = 80, B with the mark at 78 + 2 = 80, D with the colour at 70 + 14 = 84. Longer data is accepted
// and its tail ignored. On false nothing in *out has been written.
bool DecodeRankingData(int32_t kind, const uint8_t* d, size_t size, RankingEntry* out) {
  const char layout = RankingLayoutOf(kind);
  const size_t need = layout == 'D' ? kBoardLayoutDBytes : kBoardLayoutBytes;
  if (layout == 0 || d == nullptr || size < need) return false;
  out->tag = U32(d);
  switch (layout) {
    case 'A':
      out->mark = U16(d + 4) != 0;
      out->chara = static_cast<int32_t>(U32(d + 6));
      out->icon_kind = S16(d + 10);
      out->icon_variant = S16(d + 12);
      out->extra = U32(d + 14);
      Name(d + 18, out->name);
      Colour(d + 66, &out->colour);
      break;
    case 'B':
      out->chara = static_cast<int32_t>(U32(d + 4));
      out->extra = U32(d + 8);
      Name(d + 12, out->name);
      Colour(d + 60, &out->colour);
      out->icon_kind = S16(d + 74);
      out->icon_variant = S16(d + 76);
      out->mark = U16(d + 78) != 0;
      break;
    case 'C':
      out->mark = U16(d + 4) != 0;
      out->icon_kind = S16(d + 6);
      out->icon_variant = S16(d + 8);
      out->extra = U32(d + 10);
      Name(d + 14, out->name);
      out->chara = static_cast<int32_t>(U32(d + 62));
      Colour(d + 66, &out->colour);
      break;
    // Only layout D gets here, since a kind without a layout was refused above. It is also the one
    // layout that sets games; after the others that field keeps whatever the caller had in it.
    default:
      out->mark = U16(d + 4) != 0;
      out->games = U32(d + 6);
      out->icon_kind = S16(d + 10);
      out->icon_variant = S16(d + 12);
      out->extra = U32(d + 14);
      Name(d + 18, out->name);
      out->chara = static_cast<int32_t>(U32(d + 66));
      Colour(d + 70, &out->colour);
      break;
  }
  return true;
}

bool DecodeReplayRecord(const uint8_t* d, size_t size, ReplayEntry* out) {
  if (d == nullptr || size < kReplayRecordBytes) return false;
  // A match nobody won (even life at its end) says -1.
  const uint32_t winner = U32(d + 178);
  // Checked before the first write, so a refused record leaves *out untouched. The winner follows
  // the tag and both players: 4 + 2 * 87 = 178, and its four bytes end the record at 182.
  if (winner > 1 && winner != 0xFFFFFFFFu) return false;
  out->tag = U32(d);
  for (int32_t side = 0; side < 2; ++side) {
    const uint8_t* b = d + 4 + side * kReplayPlayerBytes;
    ReplayPlayer& p = out->players[side];
    p.chara = static_cast<int32_t>(U32(b));
    p.value_a = U32(b + 4);
    p.value_b = U32(b + 8);
    Name(b + 12, p.name);
    p.icon_kind = S16(b + 60);
    if (p.icon_kind < 0 || p.icon_kind > 9) p.icon_kind = 0;
    p.icon_variant = S16(b + 62);
    Colour(b + 64, &p.colour);
    p.user = U64(b + 78);
    p.mark = b[86] != 0;
  }
  // Past the check above, a value over 1 can only be the all-ones word, which becomes -1.
  out->winner = winner > 1 ? -1 : static_cast<int32_t>(winner);
  return true;
}

// Writes the offsets DecodeReplayRecord reads, so the two must change together. Clearing the
// buffer first pads short names with NULs; a 48-byte name fills its field without one, which the
// decoder accepts. Rank, the entry's own user, ugc and the date are not part of the record.
void EncodeReplayRecord(const ReplayEntry& e, uint8_t out[kReplayRecordBytes]) {
  std::memset(out, 0, kReplayRecordBytes);
  Put32(out, e.tag);
  for (int32_t side = 0; side < 2; ++side) {
    uint8_t* b = out + 4 + side * kReplayPlayerBytes;
    const ReplayPlayer& p = e.players[side];
    Put32(b, static_cast<uint32_t>(p.chara));
    Put32(b + 4, p.value_a);
    Put32(b + 8, p.value_b);
    std::memcpy(b + 12, p.name, std::min(std::strlen(p.name), static_cast<size_t>(kBoardNameBytes)));
    Put16(b + 60, static_cast<uint16_t>(p.icon_kind));
    Put16(b + 62, static_cast<uint16_t>(p.icon_variant));
    PutColour(b + 64, p.colour);
    Put64(b + 78, p.user);
    b[86] = p.mark ? 1 : 0;
  }
  Put32(out + 178, static_cast<uint32_t>(e.winner));
}

std::string FormatGroupedCount(int64_t value) {
  const bool negative = value < 0;
  // Negating in unsigned arithmetic keeps the lowest int64_t value defined, as its positive
  // counterpart does not fit the signed type.
  uint64_t v = negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(v);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets one
    // before the 2 (six left) and one before the 5 (three left). The i > 0 test stops a leading
    // comma for lengths such as 3 or 6.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string FormatRatingValue(int64_t value) { return value < 0 ? std::string("-,---") : FormatGroupedCount(value); }

std::string FormatPercent(int64_t part, int64_t total) {
  if (total <= 0 || part <= 0) return "0";
  if (part >= total) return "100";
  // Rounds down, so 199 of 200 gives 99, and "100" appears only when part reaches total.
  return std::to_string(part * 100 / total);
}

std::string FormatBoardTime(int64_t hundredths) {
  int64_t minutes = 99, seconds = 59, rest = 99;
  // The limit is 100 minutes, or 600000 hundredths. 12345 splits into 2 minutes, 123 % 60 = 3
  // seconds and 45, shown as "02:03:45"; a negative time keeps the 99:59:99 defaults, as zero
  // does.
  if (hundredths > 0 && hundredths < 100 * 60 * 100) {
    minutes = hundredths / 6000;
    seconds = hundredths / 100 % 60;
    rest = hundredths % 100;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(minutes), static_cast<int>(seconds),
                static_cast<int>(rest));
  return text;
}

int64_t BoardWins(const RankingEntry& e) { return std::clamp<int64_t>(e.score, 0, kWinLossCap); }

int64_t BoardLosses(const RankingEntry& e) {
  return std::clamp<int64_t>(static_cast<int64_t>(e.games) - e.score, 0, kWinLossCap);
}

std::string BoardWinRate(const RankingEntry& e) {
  // Uses the raw score: 1,500,000 wins in 2,000,000 games give 75, where the capped count would
  // give 49.
  return FormatPercent(std::max<int64_t>(e.score, 0), static_cast<int64_t>(e.games));
}

// Negative scores are treated by kind: most are raised to 0, kind 5 shows its no-time text, and
// kind 7 passes them on unclamped because FormatRatingValue needs the sign to choose its
// placeholder. An unknown kind gives an empty text.
std::string RankingValueText(int32_t kind, const RankingEntry& e) {
  switch (kind) {
    case 0:
      return FormatGroupedCount(std::max<int64_t>(e.score, 0));
    case 1:
    case 2:
      return FormatGroupedCount(BoardWins(e)) + " / " + FormatGroupedCount(BoardLosses(e));
    case 3:
    case 6:
      return std::to_string(std::clamp<int64_t>(e.score, 0, 999));
    case 4:
      return FormatGroupedCount(std::clamp<int64_t>(e.score, 0, 99999999999LL));
    case 5:
      return FormatBoardTime(e.score);
    case 7:
      return FormatRatingValue(e.score);
    default:
      return std::string();
  }
}

}  // namespace netmenu
