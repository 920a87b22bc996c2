// Public header of src/hud (namespace hud).
// The panels around the gauges: the round number and timer in the top
// centre, the round-win marks beside them, each fighter's portrait and name
// strip (which shakes when the fighter is hit) and the text lines under
// each gauge (player kind, wins, score, time, stage).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hud/battle_cockpit.h"

namespace hud {

inline constexpr int32_t kInfoImageSize = 45;
inline constexpr int32_t kCharaGrpImageSize = 32;
inline constexpr int32_t kPlayerInfoImageSize = 48;
inline constexpr int32_t kMaxMarks = 4;
// The timer blinks below this many seconds.
inline constexpr float kTimerWarning = 11.0f;

class CBCockpit_Info : public IBCockpit_Interface {
 public:
  CBCockpit_Info(CBattleCockpit* cockpit, int32_t side);
  void Update() override;
  void Draw() override;
  void SetTimer(float seconds);
  void SetToggle(uint8_t on);

  void Save(battle::BtlStateWriter& w) const;
  void Load(battle::BtlStateReader& r);

  // The timer's digits as drawn ("%02d" below 100, "%03d" from there), ""
  // without a time limit.
  static std::string TimerText(float seconds);

  int32_t mode_word = 0;
  int32_t round = -1;    // 0..8 rounds 1 to 9, 10 the final round, -1 none
  float timer = -1.0f;   // seconds left; negative: no time limit
  int32_t counter = 0;
  int32_t blinking = 0;
  int32_t blink_level = 0;  // the blinking digits' additive grey
  int32_t blink_step = 0;
  int32_t spare = 0;
  uint8_t toggle = 0;
  int32_t toggle_counter = 0;
  int32_t toggle_state = 0;
  int32_t last = -1;
  int32_t frame_count = 0;
};

// The round counter shown: 0..8 rounds 1 to 9, 10 the final round, -1 none.
// A new value starts the counter's blink and toggle afresh.
void CockpitCounter_Set(CBCockpit_Info* counter, int32_t value);

// The won rounds of a side and what kind of win each was.
struct CockpitWinMarks {
  int32_t won = 0;
  int32_t needed = 3;
  int32_t kinds[kMaxMarks] = {0, 0, 0, 0};
};

class CBCockpit_WinCount : public IBCockpit_Interface {
 public:
  CBCockpit_WinCount(CBattleCockpit* cockpit, int32_t side);
  void Draw() override;
  // Where mark k of a side stands; false when the side needs more than 3
  // wins, k is above 3 or the side is not 0 or 1.
  bool GetMarkPos(int32_t side, int32_t k, int32_t* x, int32_t* y) const;
  void SetMarks(const CockpitWinMarks marks[2]);

  void Save(battle::BtlStateWriter& w) const;
  void Load(battle::BtlStateReader& r);

  CockpitWinMarks marks[2];
};

class CBCockpit_CharaGrp : public IBCockpit_Interface {
 public:
  CBCockpit_CharaGrp(CBattleCockpit* cockpit, int32_t side);
  ~CBCockpit_CharaGrp() override;
  void Update() override;
  void Draw() override;
  // Loads "./grpdat/Cockpit/chara/gauge_chr%03d" of the character; without
  // it the portrait shows nothing. The character is the pick either way.
  void SetChara(int32_t character, int32_t colour_value);
  void GetShakeOffset(int32_t* x, int32_t* y) const;
  void ResetShake();

  void Save(battle::BtlStateWriter& w) const;
  void Load(battle::BtlStateReader& r);
  gfx::DxTexHandle Texture() const { return texture_; }

  int32_t character = -1;
  int32_t colour_value = 0;
  int32_t state_words[3] = {0, 0, 0};
  int32_t shake_counter = 0;
  int32_t shake_frame = 0;

 private:
  void ReleaseTexture();
  gfx::DxTexHandle texture_ = nullptr;
  battle::CBtlStateBufferPair snapshots_;
};

// One text of a player line as drawn.
struct PlayerInfoText {
  int32_t x, y;
  std::string text;
};

class CBCockpit_PlayerInfo : public IBCockpit_Interface {
 public:
  CBCockpit_PlayerInfo(CBattleCockpit* cockpit, int32_t side);
  void Draw() override;
  // The texts the element draws, with their places (right-aligned texts
  // placed by the font's width).
  std::vector<PlayerInfoText> Layout() const;

  void Save(battle::BtlStateWriter& w) const;
  void Load(battle::BtlStateReader& r);

  int64_t score = -1;
  int32_t time = -1;  // frames
  int32_t wins = 0;
  int32_t progress_current = 0;
  int32_t progress_total = -1;
  int32_t count = -1;
  int32_t stage = -1;  // INT32_MAX: the final stage
  int32_t hidden = 0;
  int32_t line_hidden = 0;
  int32_t kind = -1;
  int32_t game_mode = 0;
};

// The nine score digits from the least significant, with a comma before the
// 4th and the 7th: each text and its x, starting from `x` + 172.
std::vector<PlayerInfoText> ScoreDigits(int64_t score, int32_t x, int32_t y);
// The shown time of a frame count: minutes, seconds, hundredths (99'59"99
// from 100 minutes on).
void TimeParts(int32_t frames, uint32_t* minutes, uint32_t* seconds, uint32_t* hundredths);

}  // namespace hud
