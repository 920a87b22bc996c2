#include "battle/chara_update.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <iterator>

#include "battle/hits/attack_catch.h"
#include "battle/battle_round.h"
#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/hits/capture.h"
#include "battle/capture_bound.h"
#include "battle/hits/chara_bound.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_end.h"
#include "battle/objects/chara_frame.h"
#include "battle/input/chara_input.h"
#include "battle/chara_recover.h"
#include "battle/objects/chara_motion.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/chara_timers.h"
#include "battle/input/command_check.h"
#include "battle/life_gauge.h"
#include "battle/objects/move_phase.h"
#include "battle/objects/pair_switch.h"
#include "battle/objects/pc_aura_effect.h"
#include "battle/records/side_block.h"
#include "battle/hits/training_counters.h"
#include "battle/objects/update_list.h"
#include "battle/objects/update_walk.h"
#include "battle/battle_state.h"

namespace battle {

using namespace chardata;

namespace {

// Effect-object flags that exempt an object from the stop list.
constexpr uint32_t kStopExempt = 0x10000000u | 0x00400000u;
// Object flags of an object that shares the hit-stop freeze of the object it
// follows.
constexpr uint32_t kSharesFreeze = 0x00020000u | 0x00000008u;
constexpr int32_t kUpdateEffectObjectNo = 240;
// Finalize state a stopped animation asks for, and the one after "Finalize".
constexpr int32_t kFinalizeAsked = 1;
constexpr int32_t kFinalizeDone = 255;
// Linked objects that end with their owner's pattern, and at its landing.
constexpr uint32_t kLinkPattern = 0x20;
constexpr uint32_t kLinkLanding = 0x4020;
// The press window of the fighter pre-step: its length and cool-down.
constexpr int32_t kPressWindow = 4;
constexpr int32_t kPressCoolDown = 6;
constexpr int32_t kFrameStepCap = 200;
constexpr int32_t kArmourRecoverDelay = 6;

bool IsEffectObject(const CHARA_DATA* o) { return o->object_no >= kUpdateEffectObjectNo; }
bool IsBody(const CHARA_DATA* o) { return o->object_no == 0 && ObjectKind(o) == 1; }

bool Exempt(const CHARA_DATA* o) { return o->object_no != 0 && (o->object_flags & kStopExempt) != 0; }

// Held: the object is gone, or a stop holds it and it is not exempt.
[[gnu::always_inline]] inline bool Held(const CHARA_DATA* o, bool include_new) {
  const BattleState& s = BtlState();
  if (!ObjectExistsIn(s, o)) return true;
  // Without a stop (the usual step) nothing more of the object is read.
  if (s.StopTimeList.entries.empty()) return false;
  return !Exempt(o) && Btl_IsObjectStopped(&s.StopTimeList, o->stop_id, include_new);
}

// Held for an object known to exist (its entry was found live just before
// and nothing since could end it): only a stop holds it.
bool StoppedIn(const BattleState& s, const CHARA_DATA* o) {
  if (s.StopTimeList.entries.empty()) return false;
  return !Exempt(o) && Btl_IsObjectStopped(&s.StopTimeList, o->stop_id, false);
}

// The move may change: the object is not in hit stop, or its lead counter
// lets a move start during it (the wall bounce does this).
bool FreeOfHitStop(const CHARA_DATA* o) { return o->hit_stop == 0 || o->hit_shake != 0; }

// The list the step walks: the live objects, fighters first, then the
// standby partners' bodies, then the effect objects, each group in pool
// order, and of these the bodies (object number 0) ahead of the rest, each
// part in that order. One pass over the pools writes it (a full pool is
// 2,000 objects): the bodies straight into the list, the others into a
// local list appended after them; the entries past the end are cleared as
// an emptied list has them.
void UpdateList_Rebuild() {
  BtlUpdateList& list = BtlState().BtlUpdateList;
  const bool view_off = BtlState().BtlStateWords.chara_view_off != 0;
  CHARA_DATA* rest[BtlUpdateList::kCapacity];
  int32_t bodies = 0, others = 0;
  auto add = [&](CHARA_DATA* o) {
    // While a talk hides the characters only the objects of player slots 4
    // to 10 (the talk's own) run.
    if (view_off) {
      const CHARA_DATA* slot_of = o->object_no >= kUpdateEffectObjectNo && o->owner != nullptr ? o->owner : o;
      if (slot_of->player_no < 4 || slot_of->player_no > 10) return;
    }
    if (bodies + others >= BtlUpdateList::kCapacity) return;
    if (o->object_no == 0) {
      list.entries[bodies++] = BtlUpdateEntry{o, 0};
    } else {
      rest[others++] = o;
    }
  };
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0 && !(p.object_no == 0 && (p.player_flags & kPairStandbyBit) != 0)) add(&p);
  }
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0 && p.object_no == 0 && (p.player_flags & kPairStandbyBit) != 0) add(&p);
  }
  // The effect objects in slot order, from the slots that may be in play;
  // after a load or a reset every slot is read once to mark them again.
  BattleState& s = BtlState();
  if (!s.EffectMaybeLiveValid) {
    std::fill(std::begin(s.EffectMaybeLive), std::end(s.EffectMaybeLive), uint64_t{0});
    for (int32_t i = 0; i < kPlEffectCount; ++i) {
      if (s.PlEffect[i].exist != 0) s.EffectMaybeLive[i / 64] |= uint64_t{1} << (i % 64);
    }
    s.EffectMaybeLiveValid = true;
  }
  for (int32_t w = 0; w < BattleState::kEffectLiveWords; ++w) {
    for (uint64_t bits = s.EffectMaybeLive[w]; bits != 0; bits &= bits - 1) {
      const int32_t bit = std::countr_zero(bits);
      PL_EFFECT& e = s.PlEffect[w * 64 + bit];
      if (e.exist != 0) {
        add(&e);
      } else {
        s.EffectMaybeLive[w] &= ~(uint64_t{1} << bit);
      }
    }
  }
  for (int32_t i = 0; i < others; ++i) list.entries[bodies + i] = BtlUpdateEntry{rest[i], 0};
  list.count = bodies + others;
  std::fill(list.entries + list.count, list.entries + BtlUpdateList::kCapacity, BtlUpdateEntry{});
  UpdateList_NoteRewritten();
}

// The fighters' bodies in list order, the order input is handed out in.
void DistributeInput() {
  PLAYER_DATA* bodies[kPlayerDataCount];
  int32_t count = 0;
  const BtlUpdateList& list = BtlState().BtlUpdateList;
  for (int32_t i = 0; i < list.count && count < kPlayerDataCount; ++i) {
    CHARA_DATA* o = list.entries[i].object;
    if (!EffectSlotAt(o) && EntryIsLive(list.entries[i]) && IsBody(o))
      bodies[count++] = static_cast<PLAYER_DATA*>(o);
  }
  // The input layer hands input out only while it sees a round running; the
  // round flow is the one that knows.
  BattleState& s = BtlState();
  s.BattleInput.round_state = s.BtlRoundFlow.round_state;
  Input_PackSides(s, Input_GetDelay(s));
  Input_DistributeToCharas(s, bodies, count);
}

// A list walk: entries in index order, the count read again before each
// (objects appended during the walk are visited by it), dead entries skipped.
// The record is looked up once: a step runs on one record throughout. No
// lines are asked for ahead: the step is bound by its instructions, and the
// prefetches cost more than the misses they hid.
template <class F>
void ListWalk(F&& f) {
  BattleState& s = BtlState();
  BtlUpdateList& list = s.BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    BtlUpdateEntry& e = list.entries[i];
    if (EntryIsLiveIn(s, e)) f(e);
  }
}

void ClearNew(BtlUpdateEntry& e) { e.flags = static_cast<uint8_t>(e.flags & ~kUpdateEntryNew); }

void StepPressWindow(PLAYER_DATA* p) {
  int32_t& window = p->pwork_3[0];
  int32_t& cool_down = p->pwork_3[1];
  int32_t& request = p->pwork_3[2];
  const bool pressed = (InputRecord_Word(p->input_a, 2) & 0xFu) != 0;
  if (window > 0 && request == 0) {
    if (--window == 0) cool_down = kPressCoolDown;
  } else if (window > 0) {
    window = cool_down = 0;
    if (pressed) window = kPressWindow;
  } else if (cool_down > 0) {
    if (--cool_down == 0) window = 0;
  } else if (pressed) {
    window = kPressWindow;
    cool_down = 0;
  }
  request = 0;
}

// Not frozen by hit stop, nor is any object up its follow chain that shares
// its freeze (up to the first object that shares nothing).
bool NotFrozen(const CHARA_DATA* o) {
  if (o->hit_stop_state == 0) return false;
  const CHARA_DATA* c = o;
  while ((c->object_flags & kSharesFreeze) != 0 && c->parent != nullptr) {
    c = c->parent;
    if (c->hit_stop_state == 0) return false;
  }
  return true;
}

// Chara_IsUpdateActive for an object already found not held, with nothing
// run since that could change it.
bool ActiveOnceFree(const CHARA_DATA* o) { return o->obj_flag_byte == 0 && NotFrozen(o); }

// Chara_PreUpdate for an object known to exist.
int32_t PreUpdateExisting(const BattleState& s, CHARA_DATA* object) {
  if (StoppedIn(s, object)) return 0;
  Chara_StepHitStop(object);
  Chara_UpdateFacing(object);
  // Neither step can end the object or change a stop: it is still free.
  if (!ActiveOnceFree(object)) return 0;
  Chara_StepTimedFlags(object);
  return 1;
}

// Armour damage (a percentage armoured hits set; 0 none) wears off: after six
// unfrozen frames it rises by 1 a frame until it is whole again.
void StepArmourRecovery(PLAYER_DATA* p) {
  int32_t& rate = p->pwork_4;
  int32_t& frames = p->pwork_5;
  if (rate == 0 || !NotFrozen(p)) return;
  ++frames;
  if (frames > kArmourRecoverDelay) ++rate;
  if (rate >= 100) rate = frames = 0;
}

// The pattern-change work inside the animation loop (its own frame check).
void EnterPatternInLoop(CHARA_DATA* o) {
  Chara_ProcessLinkedObjects(o, kLinkPattern, 0);
  Chara_ValidateAnimFrame(o);
  o->anim.stamp = static_cast<int32_t>(++BtlState().PatternSerial);
  o->work_byte_6 = 2;
  o->counter_hit = 0;
  Chara_RefreshFrameFlags(o);
  o->work_byte_17 = 0;
  Chara_ClearTimersByMask(o, kTimedEndPatternChange);
}

}  // namespace

int32_t Chara_ReturnToNeutral(CHARA_DATA* object, const char* message) {
  if (object == nullptr) return 0;
  std::fprintf(stderr, "\n>>>> %s : [%d-%d]\n", message, object->anim.pattern, object->anim.frame);
  if (object->work_byte_17 != 0) {
    Chara_ClearTriVector(object, false, true);
    return 0;
  }
  if (IsEffectObject(object)) {
    Chara_EndObject(object);
    return 0;
  }
  if (object->object_no == 0) return Chara_ReserveMove(object, "Mv_Neutral", 0);
  return 0;
}

void UpdateList_Compact() {
  BtlUpdateList& list = BtlState().BtlUpdateList;
  int32_t kept = 0;
  for (int32_t i = 0; i < list.count; ++i) {
    const BtlUpdateEntry& e = list.entries[i];
    if (e.object == nullptr || !ObjectExists(e.object)) continue;
    list.entries[kept++] = e;
  }
  for (int32_t i = kept; i < list.count; ++i) list.entries[i] = BtlUpdateEntry{};
  list.count = kept;
  std::stable_partition(list.entries, list.entries + kept,
                        [](const BtlUpdateEntry& e) { return e.object->object_no == 0; });
}

int32_t Chara_IsHeldByStopTime(const CHARA_DATA* object) {
  return object == nullptr || Held(object, false) ? 1 : 0;
}

int32_t Chara_IsUpdateActive(const CHARA_DATA* object) {
  if (object == nullptr || Held(object, false)) return 0;
  // An object sharing the freeze of the one it follows waits for it.
  return ActiveOnceFree(object) ? 1 : 0;
}

int32_t Chara_ApplyMoveAndUpdate(CHARA_DATA* object, int32_t apply) {
  if (object == nullptr) return 0;
  int32_t changed = 0;
  for (int32_t pass = 1;; ++pass) {
    const bool may_change = FreeOfHitStop(object);
    if (may_change) {
      const bool was_bound = Chara_IsInBound(object);
      changed = Chara_CallLastUpdate(object, apply);
      if (changed != 0 && apply != 0) {
        object->mv_unique[0] = object->mv_unique[1] = object->mv_unique[2] = 0;
        if (was_bound && !Chara_IsInBound(object)) Chara_LeaveBound(object);
      }
    }
    if (apply == 0) {
      if (!may_change || object->next_move.name.empty()) break;
      apply = 1;
      continue;
    }
    if (!ObjectExists(object)) break;
    Chara_CallUpdateExisting(object);
    if (object->next_move.name.empty() || !FreeOfHitStop(object)) break;
    // A script whose "Update" always asks for another move would hold the
    // battle for good; it is stopped and put at rest instead.
    if (pass == kMoveLoopLimit) {
      Chara_ReturnToNeutral(object, "Chara_ApplyMoveAndUpdate() が無限ループしてそうです");
      break;
    }
  }
  return changed;
}

namespace {

// Chara_TickCounters; `known_to_exist` spares the existence test for an
// object whose entry was just found live.
template <bool known_to_exist>
int32_t TickCountersOf(const BattleState& s, CHARA_DATA* object) {
  if (object->work_byte_14[1] != 0) --object->work_byte_14[1];
  object->work_short_3 = object->obj_flag_byte != 0 ? static_cast<uint16_t>(object->work_short_3 + 1) : 0;
  if (object->obj_flag_byte != 0) CharaRamp_Step(&object->held_ramp);
  if (object->flash_time > 0) --object->flash_time;
  if (object->color_time > 0) --object->color_time;
  if (object->hit_status != 0) ++object->work_short_1;
  if (IsBody(object)) PcAuraEffect_Update(BtlState(), static_cast<PLAYER_DATA*>(object)->aura);
  if (object->work_byte_14[3] != 0) --object->work_byte_14[3];
  ++object->work_word_6;
  object->frame_update_calls = 0;
  if (known_to_exist ? StoppedIn(s, object) : Held(object, false)) return 0;
  Chara_StepBound(object);
  Chara_ApplyMoveAndUpdate(object, 1);
  return 1;
}

}  // namespace

int32_t Chara_TickCounters(CHARA_DATA* object) {
  if (object == nullptr) return 0;
  return TickCountersOf<false>(BtlState(), object);
}

int32_t Chara_PreUpdate(CHARA_DATA* object) {
  if (object == nullptr || !ObjectExists(object)) return 0;
  return PreUpdateExisting(BtlState(), object);
}

int32_t Chara_FrameUpdate_CountPlus(CHARA_DATA* object, Mrv6AdvanceInfo* step, int32_t* stop) {
  if (object == nullptr || !ObjectExists(object)) return 0;
  const int32_t stepped = object->anim.Advance(step);
  const int32_t pattern = object->anim.pattern, frame = object->anim.frame;
  // The step of the animation cannot end the object.
  Chara_CallFrameUpdateExisting(object);
  if (stepped != 0) {
    *stop = object->move.finalize_flag == kFinalizeDone && pattern == object->anim.pattern &&
                    frame == object->anim.frame && object->anim.elapsed >= 0
                ? 1
                : 0;
  }
  return stepped;
}

int32_t Chara_FrameUpdate(CHARA_DATA* object) {
  if (object == nullptr) return 0;
  if (object->pattern_data != nullptr) object->anim.patterns = object->pattern_data;
  object->frame_step_count = 0;
  int32_t result = 0;
  for (int32_t outer = 1;; ++outer) {
    Mrv6AdvanceInfo step;
    if (object->work_byte_18 != 0 && object->work_byte_17 != 0) {
      // The landing step of the animation, unless the landing turned into a
      // ground recovery.
      step.mode = Chara_TryGroundRecover(object) != 0 ? 0 : 1;
      Chara_ClearTimersByMask(object, kTimedEndLanding);
      Chara_ProcessLinkedObjects(object, kLinkLanding, 0);
      object->work_byte_18 = 0;
    }
    int32_t inner = 0;
    int32_t stop = 0;
    auto count_plus = [object, &step, &stop] {
      const int32_t stepped = Chara_FrameUpdate_CountPlus(object, &step, &stop);
      if (object->frame_step_count < kFrameStepCap) ++object->frame_step_count;
      return stepped;
    };
    for (int32_t stepped = count_plus(); stepped != 0; stepped = count_plus()) {
      if (step.stopped != 0) {
        object->move.finalize_flag = kFinalizeAsked;
        Chara_ProcessLinkedObjects(object, kLinkPattern, 0);
      } else {
        if (step.patternChanged != 0 || step.frameChanged != 0) {
          object->anim.EnterFrame();
          if (step.patternChanged != 0) EnterPatternInLoop(object);
          if (step.frameChanged != 0) Chara_EnterFrame(object);
        }
        // The landing is handled once it has played its landing frame.
        if (step.mode == 1 && step.frameChanged != 0) object->work_byte_17 = 0;
        if (step.mode == 1) Chara_BoundOnLanding(object);
      }
      step = Mrv6AdvanceInfo{};
      if (++inner >= kMoveLoopLimit || stop != 0) break;
    }
    if (!ObjectExists(object)) {
      ++object->mv_unique[0];
      return 0;
    }
    Chara_AfterFrame(object);
    result = object->next_move.name.empty() ? 0 : Chara_ApplyMoveAndUpdate(object, 1);
    const bool inner_ran_away = inner >= kMoveLoopLimit;
    if (outer == kMoveLoopLimit) {
      if (inner_ran_away) Chara_ReturnToNeutral(object, "Chara_FrameUpdate_CountPlus() が無限ループしてそうです");
      result = Chara_ReturnToNeutral(object, "Chara_FrameUpdate() が無限ループしてそうです");
      break;
    }
    if (inner_ran_away) {
      result = Chara_ReturnToNeutral(object, "Chara_FrameUpdate_CountPlus() が無限ループしてそうです");
      break;
    }
    if (result == 0) break;
  }
  ++object->mv_unique[0];
  return result;
}

void UpdateCharaData_Func(CHARA_DATA* object) {
  if (object == nullptr) return;
  for (int32_t pass = 1;; ++pass) {
    Chara_FrameUpdate(object);
    if (object->hit_stop_state == kHitStopShaking) {
      Chara_SyncFollowersAndCapture(object);
    } else {
      Chara_ApplyMotion(object);
    }
    Chara_CheckWallBound(object);
    // Only a fighter is kept on screen: an effect object is passed by its
    // slot without the call.
    if (!EffectSlotAt(object)) Chara_ClampToScreen(object, 1);
    Chara_FeedLineTrail(object);
    if (pass == kMoveLoopLimit) {
      Chara_ReturnToNeutral(object, "UpdateCharaData_Func() が無限ループしてそうです");
      break;
    }
    if (object->work_byte_17 == 0 || !ObjectExists(object)) break;
  }
  if (object->capture_chara != nullptr) Chara_ApplyMotion(object->capture_chara);
}

void Chara_FighterPreStep(PLAYER_DATA* body, bool held) {
  if (body == nullptr) return;
  if (!held) {
    Chara_TryAirRecover(body);
    StepPressWindow(body);
    Chara_RecoverLife(BtlState(), body);
    StepArmourRecovery(body);
  }
  if (body->air_skill[0] == 1) ++body->air_skill[1];
  ++body->train_a.words[kTrainFrames];
  if (held) return;
  if ((body->player_flags & kPairStandbyBit) != 0 && Chara_IsMoveAble(body)) Chara_SetDrawPriority(2, body, 0);
  // A command taken now starts its move in this same step.
  Chara_CheckCommandInput(BtlState(), body, 0);
  if (body->side < 2) BoundCapture_Update(&BtlState().BoundCapture[body->side], body);
}

void Chara_FeedLineTrail(CHARA_DATA* object) {
  if (object == nullptr || object->line_prim == nullptr || object->hit_stop_state == kHitStopShaking) return;
  object->line_prim->Update(object->ofs_x + object->pos_x, object->ofs_y + object->pos_y, 0);
  object->line_prim->StepAndMeasure();
}

void Chara_StepMessage(CHARA_DATA* object) {
  if (object == nullptr || object->object_no != 0 || ObjectKind(object) != 1) return;
  static_cast<PLAYER_DATA*>(object)->talk.Step();
}

void UpdateList_RunLatePass() {
  // An older entry matters only for a body, so the number is looked at
  // before the entry's liveness (a full pool passes 2,000 older effect
  // objects here).
  BattleState& s = BtlState();
  BtlUpdateList& list = s.BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    BtlUpdateEntry& e = list.entries[i];
    CHARA_DATA* o = e.object;
    if (o == nullptr) continue;
    const bool is_new = (e.flags & kUpdateEntryNew) != 0;
    if (!is_new && o->object_no != 0) continue;
    if (!EntryIsLiveIn(s, e)) continue;
    if (o->object_no != 0) Chara_PreUpdate(o);
    if (Held(o, false)) continue;
    if (Chara_IsUpdateActive(o) != 0) {
      if (o->object_no != 0) {
        UpdateCharaData_Func(o);
      } else if (IsBody(o) && Chara_IsMoveAble(o)) {
        // A body the motion pass left free to act may take a command at once.
        Chara_CheckCommandInput(s, static_cast<PLAYER_DATA*>(o), 1);
      }
    }
    Chara_WatchStaleCapture(BtlState(), o);
  }
}

void Btl_UpdateCharas() {
  if (Btl_IsTalkHolding() != 0) return;
  UpdateList_Rebuild();
  if (Btl_GetHoldKind() != 0) return;

  // The walks below see each entry found live just before its object's
  // turn: an object nothing has run for since is known to exist, and only
  // a stop can hold it.
  const BattleState& s = BtlState();

  // Counters and move changes, then hit stop, facing and overrides. The
  // list is not compacted again before the end of the update.
  const FacingSearchRun facing_run(BtlState());
  ListWalk([&s](BtlUpdateEntry& e) {
    CHARA_DATA* o = e.object;
    if ((e.flags & kUpdateEntryNew) != 0 && !o->next_move.name.empty()) {
      Chara_ApplyMoveAndUpdate(o, 1);
      Chara_TickCounters(o);
    } else {
      TickCountersOf<true>(s, o);
    }
    ClearNew(e);
  });
  {
    // Each object here steps only its own timers and facing.
    const FacingOpponentsFixed fixed(BtlState());
    ListWalk([&s](BtlUpdateEntry& e) { PreUpdateExisting(s, e.object); });
  }
  StopTimeList_Update(&BtlState().StopTimeList);

  DistributeInput();

  // Main pass: animation and motion.
  ListWalk([&s](BtlUpdateEntry& e) {
    CHARA_DATA* o = e.object;
    const bool is_new = (e.flags & kUpdateEntryNew) != 0;
    if (is_new) {
      Chara_TickCounters(o);
      Chara_PreUpdate(o);
      ClearNew(e);
    }
    const bool held = is_new ? Held(o, false) : StoppedIn(s, o);
    const bool body = IsBody(o);
    if (body) {
      Chara_FighterPreStep(static_cast<PLAYER_DATA*>(o), held);
    }
    if (held) return;
    // A body's pre-step may change what holds it; for any other object
    // nothing ran since the hold test.
    if (body ? Chara_IsUpdateActive(o) != 0 : ActiveOnceFree(o)) UpdateCharaData_Func(o);
    Chara_WatchStaleCapture(BtlState(), o);
  });
  UpdateList_ApplyMovement(0);

  UpdateList_RunLatePass();
  UpdateList_ApplyMovement(1);

  // End pass.
  ListWalk([&s](BtlUpdateEntry& e) {
    CHARA_DATA* o = e.object;
    const bool body = IsBody(o);
    if (body) {
      Chara_StepMessage(o);
      Chara_RefreshLifeGauge(o);
      ReverseCorrect_Step(static_cast<PLAYER_DATA*>(o));
    }
    if (IsEffectObject(o) && (o->work_short_2 == 23 || o->work_short_2 == 24) && o->parent != nullptr)
      o->sp_prio = static_cast<int16_t>(o->parent->sp_prio + (o->work_short_2 == 23 ? 1 : -1));
    if (!(body ? Held(o, false) : StoppedIn(s, o))) ++o->mv_unique[1];
    o->sp_gauge.Tick();
  });
  for (BtlSideBlock& side : BtlState().BtlSideBlock) GuardRec_Step(&side.guard);
  TrainingCounters_Step(BtlState());
}

}  // namespace battle
