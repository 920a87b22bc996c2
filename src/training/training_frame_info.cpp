#include "training/training_frame_info.h"

#include <algorithm>
#include <cstdio>

#include "battle/base/attack_data.h"
#include "battle/battle_mode.h"
#include "battle/battle_state.h"
#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/hits/chara_opponents.h"
#include "battle/hits/combo_disp.h"
#include "battle/hits/combo_state.h"
#include "battle/hits/guard_check.h"
#include "battle/hits/hit_detect.h"
#include "battle/hits/training_counters.h"
#include "core/battle_setting.h"
#include "core/byte_order.h"
#include "gfx/bmfont.h"
#include "training/training_dummy.h"
#include "training/training_mode.h"

using namespace battle;

namespace training {

namespace {

constexpr int32_t kReadoutRightX[2] = {433, 979};
constexpr int32_t kReadoutRowTop = 150;
constexpr int32_t kReadoutRowPitch = 24;
constexpr int32_t kReadoutPriority = 287;
constexpr uint32_t kReadoutWhite = 0xFFFFFFFFu;
constexpr uint32_t kReadoutGrey = 0xFF808080u;

constexpr int32_t kOpponentReeling = 2;
constexpr int32_t kOpponentBusy = 4;

// The side's fighter may act: it has a frame and the frame lets it.
bool IsFree(const CHARA_DATA* c) { return c != nullptr && c->CurrentFrame() != nullptr && Chara_IsMoveAble(c); }

// Frozen this frame: its own hit-stop, or a stop of the battle that holds it.
bool IsStopped(const BattleView& view, const CHARA_DATA* c) {
  if (Chara_IsHeldByHitStop(c)) return true;
  const StopTimeList* list = &view.Record().StopTimeList;
  return Btl_IsObjectStopped(list, -2, false) || Btl_IsObjectStopped(list, c->stop_id, false);
}

int32_t OpponentBits(int32_t side) {
  const PLAYER_DATA* o = Btl_GetActiveFighter(1 - side);
  if (o == nullptr) return 0;
  // A fighter that may act again is out of the exchange, even while its
  // knock-back still slides it.
  if (Chara_IsMoveAble(o)) return 0;
  return kOpponentBusy | (Training_IsReeling(o) ? kOpponentReeling : 0);
}

bool AttackActive(const CHARA_DATA* c) { return c != nullptr && Chara_HasFlagInSetA(c); }

// The side's attack objects (projectiles and the like) with an active
// attack box: pool indices, in pool order.
int32_t ActiveObjects(const BattleView& view, int32_t side, int32_t* out, int32_t room) {
  int32_t n = 0;
  for (int32_t i = 0; i < kPlEffectCount && n < room; ++i) {
    const PL_EFFECT& e = view.Record().PlEffect[i];
    if (e.exist == 0 || (e.side & 1) != side || !AttackActive(&e)) continue;
    out[n++] = i;
  }
  return n;
}

bool IsTracked(const TmFramePanel& p, int32_t index) {
  return std::find(p.tracked, p.tracked + p.trackedCount, index) != p.tracked + p.trackedCount;
}

int32_t GuardKindsOf(const CHARA_DATA* attacker) {
  const uint32_t flags = Chara_GetFrameAttrFlags(attacker);
  int32_t kinds = 0;
  if ((flags & _GuardFlag_Stand) != 0) kinds |= 1;
  if ((flags & _GuardFlag_Crouch) != 0) kinds |= 2;
  if ((flags & _GuardFlag_Air) != 0) kinds |= 4;
  return kinds != 0 ? kinds : 8;
}

bool BattleHeld(const BattleView& view) { return view.Record().BtlHoldWords.pause_state != 0 || view.HoldKind() != 0; }

std::string Frames(int32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%dF", v);
  return text;
}

std::string Advantage(int32_t v) {
  if (v == 0) return "0F";
  char text[16];
  std::snprintf(text, sizeof text, "%+dF", v);
  return text;
}

void PutReadoutWord(uint8_t*& at, int32_t v) {
  core::PutBe32(at, static_cast<uint32_t>(v));
  at += 4;
}
int32_t GetReadoutWord(const uint8_t*& at) {
  const int32_t v = static_cast<int32_t>(core::GetBe32(at));
  at += 4;
  return v;
}

template <class F>
void PanelWords(int32_t& shown, TmFramePanel& p, F&& f) {
  for (int32_t* w : {&shown, &p.active, &p.side, &p.phase, &p.startup, &p.total, &p.curStartup, &p.curFrames,
                     &p.contact, &p.advantage, &p.advCounter, &p.lastAdvValid, &p.lastAdv, &p.lastAdvRunning,
                     &p.trackedCount}) {
    f(*w);
  }
  for (int32_t& w : p.tracked) f(w);
  f(p.guardKinds);
  f(p.attackAttr);
}
constexpr int32_t kPanelWords = 15 + TmFramePanel::kMaxTracked + 2;

template <class F>
void DamageWords(CBtlTmDamageInfo& d, F&& f) {
  for (int32_t* w : {&d.shown, &d.active, &d.hitSerial, &d.storedComboDamage, &d.storedComboBracket, &d.hitDamage,
                     &d.hitBracket, &d.bestDamage, &d.bestBracket, &d.comboDamage, &d.comboBracket, &d.comboSerial,
                     &d.hitRatio, &d.comboRatio, &d.bestRatio, &d.hitPercent, &d.comboPercent, &d.bestPercent,
                     &d.resetRequest, &d.seenEvents, &d.seenRunning}) {
    f(*w);
  }
}
constexpr int32_t kDamageWords = 21;

// The battle's training log, which the damage readouts read their events
// from: a frame stepped again logs its events again, so the log goes back
// with the readouts.
template <class F>
void LogWords(BtlTrainingLog& log, F&& f) {
  f(log.count);
  for (BtlTrainingEvent& e : log.entries) {
    for (int32_t& w : e.words) f(w);
    f(e.kind);
  }
}
constexpr int32_t kLogWords = 1 + BtlTrainingLog::kEntries * (6 + 1);
static_assert(sizeof(BtlTrainingEvent) == (6 + 1) * sizeof(int32_t), "every word of an event is in the log's words");

int32_t Clamp(int32_t v, int32_t hi) { return std::clamp(v, 0, hi); }

}  // namespace

void TmFramePanel::Clear() {
  const int32_t keep_side = side;
  *this = TmFramePanel{};
  side = keep_side;
}

void TmFramePanel::Update(const BattleView& view) {
  if (side < 0) return;
  const PLAYER_DATA* c = Btl_GetActiveFighter(side);
  if (c == nullptr) return;
  const bool free = IsFree(c);
  const int32_t opp = OpponentBits(side);
  int32_t objects[kMaxTracked];
  const int32_t object_count = ActiveObjects(view, side, objects, kMaxTracked);
  // 1. What flies while the fighter is free belongs to no new action.
  if (free) {
    for (int32_t i = 0; i < object_count && trackedCount < kMaxTracked; ++i) {
      if (!IsTracked(*this, objects[i])) tracked[trackedCount++] = objects[i];
    }
  }
  // 2-3. The attack seen this frame gives the guard kinds.
  const bool own_attack = AttackActive(c);
  const CHARA_DATA* attacker = nullptr;
  if (own_attack) {
    attacker = c;
  } else if (object_count > 0) {
    attacker = &view.Record().PlEffect[objects[0]];
  }
  if (attacker != nullptr) {
    guardKinds = GuardKindsOf(attacker);
    attackAttr = 1;
  }
  // 4. An action starts.
  if (phase == 0 && !free && Btl_CheckModeFlags() == 0) {
    phase = 1;
    startup = total = 0;
    advantage = kUnknownAdvantage;
    guardKinds = attackAttr = 0;
    curFrames = curStartup = advCounter = 0;
    if (lastAdvValid != 0 && lastAdvRunning == 0) lastAdvValid = 0;
  }
  // 5. The action is measured until the fighter is free again.
  if (phase == 1) {
    if (opp != 0) contact = 1;
    if (free) {
      startup = curStartup;
      total = curFrames;
      phase = 0;
      // What still flies as the action ends stays known as old: emptied
      // here, an action starting on the very next frame (a buffered input)
      // would take a projectile of this one for its own start-up.
      trackedCount = 0;
      std::fill(std::begin(tracked), std::end(tracked), -1);
      for (int32_t i = 0; i < object_count; ++i) tracked[trackedCount++] = objects[i];
    } else {
      if (!IsStopped(view, c)) curFrames = std::min(curFrames + 1, kMaxFrames);
      bool new_object = false;
      for (int32_t i = 0; i < object_count; ++i) new_object = new_object || !IsTracked(*this, objects[i]);
      if (curStartup == 0 && (own_attack || new_object)) curStartup = curFrames;
    }
  }
  // 6-7. The advantage once the two met.
  if (contact == 0) {
    if (opp == 0) return;
    advantage = kUnknownAdvantage;
    advCounter = 0;
    if (lastAdvValid != 0 && lastAdvRunning == 0) lastAdvValid = 0;
    contact = 1;
  }
  const bool opp_free = (opp & kOpponentBusy) == 0;
  if (free && opp == 0) {
    advantage = lastAdv = advCounter;
    lastAdvValid = 1;
    lastAdvRunning = 0;
    contact = 0;
    return;
  }
  if (free && !opp_free) {
    ++advCounter;
  } else if (!free && opp_free) {
    --advCounter;
  } else if (!free && !opp_free) {
    advCounter = 0;
  }
  if (advCounter != 0) {
    lastAdv = advCounter;
    lastAdvValid = 1;
    lastAdvRunning = 1;
  }
}

FramePanelRows FramePanel_Rows(const TmFramePanel& p) {
  FramePanelRows rows;
  if (p.startup != 0) {
    rows.text[0] = Frames(p.startup);
  } else if (p.curStartup != 0) {
    rows.text[0] = Frames(p.curStartup);
    rows.grey[0] = true;
  }
  if (p.total != 0) {
    rows.text[1] = Frames(p.total);
  } else if (p.curFrames != 0) {
    rows.text[1] = Frames(p.curFrames);
    rows.grey[1] = true;
  }
  if (p.advantage != TmFramePanel::kUnknownAdvantage) {
    rows.text[2] = Advantage(p.advantage);
  } else if (p.lastAdvValid != 0) {
    rows.text[2] = Advantage(p.lastAdv);
    rows.grey[2] = p.lastAdvRunning != 0;
  }
  if ((p.guardKinds & 8) != 0) {
    rows.text[3] = "- - -";
  } else if (p.guardKinds != 0) {
    rows.text[3] = std::string((p.guardKinds & 2) != 0 ? "L" : "-") + " " + ((p.guardKinds & 1) != 0 ? "H" : "-") +
                   " " + ((p.guardKinds & 4) != 0 ? "A" : "-");
  }
  return rows;
}

CBtlTmFrameInfo::CBtlTmFrameInfo(CBtlTrainingMode* owner_arg) : owner(owner_arg) {
  panel[0].side = 0;
  panel[1].side = 1;
}

void CBtlTmFrameInfo::Reset() {
  shown[0] = shown[1] = 0;
  panel[0].Clear();
  panel[1].Clear();
}

bool CBtlTmFrameInfo::IsShown(int32_t s) const {
  return s >= 0 && s < 2 && shown[s] != 0 && (owner == nullptr || owner->hideDisplays == 0);
}

void CBtlTmDamageInfo::Clear() {
  const int32_t keep_serial = comboSerial;
  const int32_t keep_hit = hitSerial;
  storedComboDamage = storedComboBracket = hitDamage = hitBracket = bestDamage = bestBracket = 0;
  comboDamage = comboBracket = hitRatio = comboRatio = bestRatio = 0;
  hitPercent = comboPercent = bestPercent = 0;
  comboSerial = keep_serial;
  hitSerial = keep_hit;
}

void CBtlTmDamageInfo::Start() {
  Clear();
  hitSerial = 0;
  comboSerial = -1;
  shown = 1;
}

void CBtlTmDamageInfo::Stop() {
  Start();
  shown = 0;
}

void CBtlTmDamageInfo::Update(const BattleView& view) {
  const int32_t side = core::g_BtlSetting.GetMainSide() & 1;
  const ComboRecord& r = Btl_GetComboRecord(view.Record(), side);
  const BtlTrainingLog& log = view.Record().BtlTrainingLog;
  // A new hit is a new damage event while the side's combo runs; a combo is
  // new when the record starts running again.
  const bool new_hit = log.count != seenEvents && r.running != 0;
  const bool new_combo = r.running != 0 && seenRunning == 0;
  seenEvents = log.count;
  seenRunning = r.running;
  if (r.running == 0 && resetRequest != 0) {
    Clear();
    resetRequest = 0;
  }
  if (!new_hit) return;
  if (new_combo) ++comboSerial;
  ++hitSerial;
  const BtlTrainingEvent* e = log.Recent(0);
  hitDamage = Clamp(e != nullptr ? e->words[5] : 0, kMaxFigure);
  hitBracket = hitDamage;
  hitRatio = Clamp(r.combo_rate, kMaxFigure) * 100;
  hitPercent = Clamp(r.combo_point, 100);
  comboDamage = Clamp(r.damage[2], kMaxFigure);
  comboBracket = Clamp(r.damage[0], kMaxFigure);
  comboRatio = hitRatio;
  comboPercent = hitPercent;
  if (comboDamage != storedComboDamage) {
    storedComboDamage = comboDamage;
    storedComboBracket = comboBracket;
  }
  if (comboDamage > bestDamage || (comboDamage == bestDamage && comboRatio > bestRatio)) {
    bestDamage = comboDamage;
    bestBracket = storedComboBracket;
    bestRatio = comboRatio;
    bestPercent = comboPercent;
  }
}

void TrainingFrameInfo_UpdateBoth(const BattleView& view) {
  CBtlTmFrameInfo* info = CBtlTrainingMode_Get().frameInfo.get();
  if (info == nullptr || BattleHeld(view)) return;
  for (int32_t s = 0; s < 2; ++s) {
    info->panel[s].active = info->shown[s];
    info->panel[s].Update(view);
  }
}

void TrainingDamageInfo_Update(const BattleView& view) {
  CBtlTmDamageInfo* info = CBtlTrainingMode_Get().damageInfo.get();
  if (info == nullptr || BattleHeld(view)) return;
  info->Update(view);
}

void TrainingFrameInfo_DrawBoth(gfx::CBMFont* font) {
  const CBtlTmFrameInfo* info = CBtlTrainingMode_Get().frameInfo.get();
  if (font == nullptr || info == nullptr) return;
  for (int32_t s = 0; s < 2; ++s) {
    const TmFramePanel& p = info->panel[s];
    if (p.active == 0 || !info->IsShown(s)) continue;
    const FramePanelRows rows = FramePanel_Rows(p);
    for (int32_t r = 0; r < 4; ++r) {
      if (rows.text[r].empty()) continue;
      font->DrawTextRight(nullptr, kReadoutRightX[s], kReadoutRowTop + kReadoutRowPitch * r, rows.text[r].c_str(),
                          rows.grey[r] ? kReadoutGrey : kReadoutWhite, kReadoutPriority);
    }
  }
}

void TrainingDamageInfo_Draw(gfx::CBMFont* font) {
  const CBtlTrainingMode& mode = CBtlTrainingMode_Get();
  const CBtlTmDamageInfo* d = mode.damageInfo.get();
  if (font == nullptr || d == nullptr || d->active == 0 || mode.hideDisplays != 0) return;
  struct Row {
    int32_t damage, bracket, ratio, percent;
  };
  const Row rows[3] = {{d->hitDamage, d->hitBracket, d->hitRatio, d->hitPercent},
                       {d->comboDamage, d->comboBracket, d->comboRatio, d->comboPercent},
                       {d->bestDamage, d->bestBracket, d->bestRatio, d->bestPercent}};
  constexpr int32_t kDamageColumns[4] = {586, 656, 703, 760};
  for (int32_t r = 0; r < 3; ++r) {
    char text[4][32];
    std::snprintf(text[0], sizeof text[0], "%8d", rows[r].damage);
    std::snprintf(text[1], sizeof text[1], "(%5d)", rows[r].bracket);
    if (rows[r].ratio == 0) {
      std::snprintf(text[2], sizeof text[2], "    0");
    } else {
      std::snprintf(text[2], sizeof text[2], " %d.%02d", rows[r].ratio / 10000, rows[r].ratio % 10000 / 100);
    }
    std::snprintf(text[3], sizeof text[3], "%4d%%", rows[r].percent);
    for (int32_t c = 0; c < 4; ++c) {
      font->DrawTextRight(nullptr, kDamageColumns[c], kReadoutRowTop + kReadoutRowPitch * r, text[c], kReadoutWhite, kReadoutPriority);
    }
  }
}

int32_t TrainingFrameInfo_StateBytes() { return (2 * kPanelWords + kDamageWords + kLogWords) * 4; }

void TrainingFrameInfo_SaveState(uint8_t*& at) {
  CBtlTrainingMode& mode = CBtlTrainingMode_Get();
  // A battle without the displays writes them as just made.
  CBtlTmFrameInfo empty(nullptr);
  CBtlTmDamageInfo empty_damage;
  CBtlTmFrameInfo& info = mode.frameInfo != nullptr ? *mode.frameInfo : empty;
  CBtlTmDamageInfo& damage = mode.damageInfo != nullptr ? *mode.damageInfo : empty_damage;
  for (int32_t s = 0; s < 2; ++s) PanelWords(info.shown[s], info.panel[s], [&](int32_t& w) { PutReadoutWord(at, w); });
  DamageWords(damage, [&](int32_t& w) { PutReadoutWord(at, w); });
  LogWords(BtlState().BtlTrainingLog, [&](int32_t& w) { PutReadoutWord(at, w); });
}

void TrainingFrameInfo_LoadState(const uint8_t*& at) {
  CBtlTrainingMode& mode = CBtlTrainingMode_Get();
  CBtlTmFrameInfo scratch(nullptr);
  CBtlTmDamageInfo scratch_damage;
  CBtlTmFrameInfo& info = mode.frameInfo != nullptr ? *mode.frameInfo : scratch;
  CBtlTmDamageInfo& damage = mode.damageInfo != nullptr ? *mode.damageInfo : scratch_damage;
  for (int32_t s = 0; s < 2; ++s) {
    PanelWords(info.shown[s], info.panel[s], [&](int32_t& w) { w = GetReadoutWord(at); });
    // A pool index is only kept when it names a pool slot: a damaged image
    // must not send the panel outside the pool.
    TmFramePanel& p = info.panel[s];
    p.trackedCount = std::clamp(p.trackedCount, 0, TmFramePanel::kMaxTracked);
    for (int32_t& t : p.tracked) {
      if (t < -1 || t >= kPlEffectCount) t = -1;
    }
  }
  DamageWords(damage, [&](int32_t& w) { w = GetReadoutWord(at); });
  BtlTrainingLog& log = BtlState().BtlTrainingLog;
  LogWords(log, [&](int32_t& w) { w = GetReadoutWord(at); });
  // The count places the next event in the ring: never below 0.
  log.count = std::max(log.count, 0);
}

}  // namespace training
