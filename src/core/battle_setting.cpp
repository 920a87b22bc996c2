/*
 * Resets the settings record and turns it into two byte images and back. The 144-byte image goes
 * through one list of words shared by SaveState and LoadState; the 12-byte one holds the main side
 * and both kinds, which the first leaves out. A kind moves between two fields: ResetMode parks it
 * in remembered_kind with nothing running, and CommitRememberedKind puts the running one back
 * there.
 */
#include "core/battle_setting.h"

#include <array>
#include <initializer_list>

#include "core/byte_order.h"

namespace core {

CBtlSetting g_BtlSetting;

namespace {

// The image's words in their order. The per-slot tables go in as pairs (an
// entry of table A, then the same entry of table B) and only their first six
// entries; the main side and the mode set-up words stay out.
template <typename Record, typename Word>
std::array<Word*, CBtlSetting::kImageSize / 4> ImageWords(Record& s) {
  // The order here is the image's layout: game_mode is word 21, so it sits at bytes 84 to 87. All
  // 36 places must be filled, since a short list would leave null pointers that SaveState and
  // LoadState then follow.
  return {&s.lead[0],          &s.lead[1],
          &s.lead[2],          &s.lead[3],
          &s.demo_battle,      &s.flag_word,
          &s.word6,            &s.table_a[0],
          &s.table_b[0],       &s.table_a[1],
          &s.table_b[1],       &s.table_a[2],
          &s.table_b[2],       &s.table_a[3],
          &s.table_b[3],       &s.table_a[4],
          &s.table_b[4],       &s.table_a[5],
          &s.table_b[5],       &s.word_after_tables,
          &s.word_after_main_side, &s.game_mode,
          &s.arcade_variant[0], &s.arcade_variant[1],
          &s.stored_cpu_level, &s.remember_flag,
          &s.word_after_remember, &s.round_settings[0],
          &s.round_settings[1], &s.round_settings[2],
          &s.round_settings[3], &s.start_param.cpu_level,
          &s.start_param.damage_level, &s.start_param.rounds_to_win,
          &s.start_param.round_time, &s.start_param.fifth};
}

}  // namespace

// Touches only the fields named here; round_settings, setup_value and word_after_tables, for
// example, keep their values.
CBtlSetting& CBtlSetting::ResetAll() {
  start_param = BtlStartParam{};
  main_side = 0;
  game_mode = 0;
  single_play_kind = kSinglePlayNone;
  remembered_kind = -1;
  arcade_variant[0] = arcade_variant[1] = 0;
  stored_cpu_level = 4;
  setup_kind = -1;
  remember_flag = 0;
  word_after_remember = 0;
  demo_battle = 0;
  flag_word = 0;
  for (int32_t& w : lead) w = 0;
  word6 = 0;
  for (int32_t i = 0; i < kSlots; ++i) table_a[i] = table_b[i] = 12;
  return *this;
}

void CBtlSetting::ResetMode(int32_t kind) {
  game_mode = 0;
  single_play_kind = kSinglePlayNone;
  remembered_kind = kind;
  arcade_variant[0] = arcade_variant[1] = 0;
  setup_kind = -1;
  setup_value = -1;
  word_before_remember = 0;
  // Kind 0 is a real kind, so -1 is what marks none: ResetMode(0) sets the flag and ResetMode(-1)
  // clears it.
  remember_flag = kind != -1 ? 1 : 0;
}

void CBtlSetting::ResetModeDefault() { ResetMode(kSinglePlayNormal); }

void CBtlSetting::CommitRememberedKind() {
  // With the flag set and kind 4 running, 4 is remembered and the running kind becomes -1; a
  // second call finds -1 and leaves the 4 alone.
  if (remember_flag != 0 && single_play_kind != kSinglePlayNone) remembered_kind = single_play_kind;
  single_play_kind = kSinglePlayNone;
}

int32_t CBtlSetting::SetMainSide(int32_t flag) { return main_side = flag != 0 ? 1 : 0; }

int32_t CBtlSetting::SaveState(uint8_t* out) const {
  const auto words = ImageWords<const CBtlSetting, const int32_t>(*this);
  for (size_t i = 0; i < words.size(); ++i) PutBe32(out + 4 * i, static_cast<uint32_t>(*words[i]));
  return kImageSize;
}

int32_t CBtlSetting::LoadState(const uint8_t* in) {
  const auto words = ImageWords<CBtlSetting, int32_t>(*this);
  for (size_t i = 0; i < words.size(); ++i) *words[i] = static_cast<int32_t>(GetBe32(in + 4 * i));
  return kImageSize;
}

int32_t CBtlSetting::SaveModeState(uint8_t* out) const {
  // Written through the getter, so the image holds 0 or 1 even if main_side holds another nonzero
  // value, as CheckModeState demands.
  PutBe32(out, static_cast<uint32_t>(GetMainSide()));
  PutBe32(out + 4, static_cast<uint32_t>(single_play_kind));
  PutBe32(out + 8, static_cast<uint32_t>(remembered_kind));
  return kModeImageSize;
}

int32_t CBtlSetting::LoadModeState(const uint8_t* in) {
  main_side = static_cast<int32_t>(GetBe32(in));
  single_play_kind = static_cast<int32_t>(GetBe32(in + 4));
  remembered_kind = static_cast<int32_t>(GetBe32(in + 8));
  return kModeImageSize;
}

int32_t CBtlSetting::CheckModeState(const uint8_t* in, size_t available) {
  if (in == nullptr || available < static_cast<size_t>(kModeImageSize)) return 0;
  const int32_t side = static_cast<int32_t>(GetBe32(in));
  if (side != 0 && side != 1) return 0;
  for (int32_t at : {4, 8}) {
    const int32_t kind = static_cast<int32_t>(GetBe32(in + at));
    // Only the range is tested, so 6 and 7 pass although no single-play constant names them.
    if (kind < kSinglePlayNone || kind > kSinglePlayCpuBattle) return 0;
  }
  return kModeImageSize;
}

int32_t CheckBattleSetupFlags(const CBtlSetting& s) {
  return s.IsNormalBattle() && (s.arcade_variant[0] != 0 || s.arcade_variant[1] != 0) ? 1 : 0;
}

}  // namespace core
