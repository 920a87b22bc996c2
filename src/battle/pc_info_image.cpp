// A side's battle information in the battle state image, and the
// end-of-stage bookkeeping that moves a stage's score and time into the
// side's totals.
#include <algorithm>
#include <cstring>

#include "battle/battle_setup.h"
#include "battle/records/battle_state_stream.h"
#include "core/byte_order.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

int32_t StageValues::Get(int32_t index) const { return index >= 0 && index < kEntries ? entries[index] : 0; }

void StageValues::SetCurrent(int32_t index) {
  if (index >= 0 && index < kEntries) entries[index] = current;
}

int32_t StageValues::Commit() {
  const int32_t v = current;
  total += v;
  current = 0;
  return v;
}

int32_t StageValues::SaveState(uint8_t* out) const {
  PutBe32(out, static_cast<uint32_t>(total));
  PutBe32(out + 4, static_cast<uint32_t>(current));
  for (int32_t i = 0; i < kEntries; ++i) PutBe32(out + 8 + 4 * i, static_cast<uint32_t>(entries[i]));
  return 8 + 4 * kEntries;
}

int32_t StageValues::LoadState(const uint8_t* in) {
  total = static_cast<int32_t>(GetBe32(in));
  current = static_cast<int32_t>(GetBe32(in + 4));
  for (int32_t i = 0; i < kEntries; ++i) entries[i] = static_cast<int32_t>(GetBe32(in + 8 + 4 * i));
  return 8 + 4 * kEntries;
}

namespace {

void PutBe64(uint8_t* p, int64_t v) {
  PutBe32(p, static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
  PutBe32(p + 4, static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

int64_t GetBe64(const uint8_t* p) {
  return static_cast<int64_t>(static_cast<uint64_t>(GetBe32(p)) << 32 | GetBe32(p + 4));
}

// The image walks the record in one order for both directions: Io is a
// writer or a reader of words at a running offset.
// The long word arrays go through Words: a swap and a copy per word in a
// loop of its own, which the compiler turns into whole-vector shuffles.
struct ImageWriter {
  uint8_t* p;
  void Word(const int32_t& v) {
    PutBe32(p, static_cast<uint32_t>(v));
    p += 4;
  }
  template <size_t N>
  void Words(const int32_t (&v)[N]) {
    for (size_t i = 0; i < N; ++i) {
      const uint32_t word = BigEndianWord(static_cast<uint32_t>(v[i]));
      std::memcpy(p + 4 * i, &word, 4);
    }
    p += 4 * N;
  }
  void Long(const int64_t& v) {
    PutBe64(p, v);
    p += 8;
  }
};

struct ImageReader {
  const uint8_t* p;
  void Word(int32_t& v) {
    v = static_cast<int32_t>(GetBe32(p));
    p += 4;
  }
  template <size_t N>
  void Words(int32_t (&v)[N]) {
    for (size_t i = 0; i < N; ++i) {
      uint32_t word;
      std::memcpy(&word, p + 4 * i, 4);
      v[i] = static_cast<int32_t>(BigEndianWord(word));
    }
    p += 4 * N;
  }
  void Long(int64_t& v) {
    v = GetBe64(p);
    p += 8;
  }
};

template <class Io, class Info>
void Walk(Io& io, Info& info) {
  io.Word(info.side);
  io.Word(info.tag);
  for (auto& m : info.members) io.Word(m);
  io.Word(info.member_index);
  for (auto& w : info.member_words) io.Word(w);
  io.Word(info.is_player);
  io.Word(info.chara_no);
  io.Word(info.colour);
  for (auto& w : info.colour_words) io.Word(w);
  io.Word(info.reset_word);
  io.Long(info.total_score);
  io.Long(info.bonus_score);  // the stage score
  for (auto& s : info.stage_scores) io.Long(s);
  for (auto& w : info.time_words) io.Word(w);
  for (auto& w : info.timer_words) io.Word(w);
  io.Word(info.streak_word);
  io.Word(info.route_mode);
  io.Word(info.route_word);
  io.Word(info.route_index);
  io.Word(info.survival_wins);
  io.Word(info.carried_life);
  io.Word(info.carried_sp);
  io.Word(info.perfect_wins);
  io.Word(info.special_finishes);
  io.Word(info.timeup_wins);
  io.Word(info.ex_special_finishes);
  io.Words(info.round_history);
  for (auto& w : info.history_words) io.Word(w);
  io.Word(info.stage_time.total);
  io.Word(info.stage_time.current);
  io.Words(info.stage_time.entries);
}

// Where the side timer's words sit (after the thirty-two stage times) and
// the five words after the score bonus words that close the block.
constexpr int32_t kTimerOffset = 1436;
constexpr int32_t kTailOffset = kTimerOffset + kSideTimerImageSize;

}  // namespace

int32_t CBtlPcInfo::SaveState(uint8_t* out) const {
  ImageWriter w{out};
  Walk(w, *this);
  SideTimer_SaveState(timer, out + kTimerOffset);
  for (int32_t i = 0; i < 5; ++i) PutBe32(out + kTailOffset + 4 * i, static_cast<uint32_t>(bonus_tail_words[i]));
  return kImageSize;
}

int32_t CBtlPcInfo::LoadState(const uint8_t* in) {
  ImageReader r{in};
  Walk(r, *this);
  // Frames left and the active word are not in the image: the countdown
  // runs in every scene, not with the battle.
  SideTimer_LoadState(&timer, in + kTimerOffset);
  for (int32_t i = 0; i < 5; ++i) bonus_tail_words[i] = static_cast<int32_t>(GetBe32(in + kTailOffset + 4 * i));
  return kImageSize;
}

void CBtlPcInfo::AddRoundTime(int32_t keep) {
  total_score += bonus_score;
  if (route_index >= 0 && route_index < kStageScoreSlots) stage_scores[route_index] = bonus_score;
  bonus_score = 0;
  if (keep == 0) {
    if (route_mode == 4) {
      // The survival run: the opponent just beaten joins the list, and the
      // first route entry becomes the next opponent, someone else.
      const CBtlPcInfo& main = BtlState().BtlPcInfo[BtlSetting().GetMainSide()];
      const CBtlStageTable& r = main.stage_route;
      int32_t beaten = 0;
      if (r.loaded != 0 && main.route_index >= 0 && main.route_index < std::min(r.count, kBtlStageMaxEntries)) {
        beaten = r.entries[main.route_index].enemy;
      }
      // The list holds a run's 1,000 wins; later wins are still counted.
      if (survival_wins >= 0 && survival_wins < kSurvivalOpponents) {
        if (survival_opponents.size() <= static_cast<size_t>(survival_wins)) {
          survival_opponents.resize(static_cast<size_t>(survival_wins) + 1, 0);
        }
        survival_opponents[static_cast<size_t>(survival_wins)] = beaten;
      }
      ++survival_wins;
      if (stage_route.count >= 1) stage_route.RerollFirst(BtlState(), true);
    } else {
      if (route_index >= 0 && route_index < StageValues::kEntries) stage_time.entries[route_index] = stage_time.current;
      if (stage_route.loaded != 0 && route_index + 1 < stage_route.count) ++route_index;
    }
    stage_time.total += stage_time.current;
  }
  stage_time.current = 0;
}

}  // namespace battle
