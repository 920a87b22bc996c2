// The two sides' own state machines on the character select: choose a
// character, a colour, pass the control-type step, finish, and lend the pad
// to a side nobody holds.
#include <algorithm>

#include "audio/se_manager.h"
#include "battle/battle_setup.h"
#include "battle/data/stage_table.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "scene/scene_control.h"
#include "select/battle_slot_list.h"
#include "select/chara_select.h"
#include "select/select_setting_window.h"
#include "select/net_vs_picks.h"
#include "select/control_type.h"
#include "select/select_colors.h"
#include "select/select_grid.h"
#include "select/select_keyboard.h"
#include "select/select_resources.h"
#include "battle/battle_state.h"

using namespace battle;

namespace selection {

CharaSelectPlayer g_CharaSelectPlayer[kCharaSelectPlayers];

namespace {

constexpr int32_t kSeSideMove = 152;
constexpr int32_t kSeSideDecide = 151;
constexpr int32_t kSeSideCancel = 143;

// Side states.
enum : int32_t {
  kSideWait = -1,
  kSideChoose = 0,
  kSideControlType = 1,
  kSideColor = 3,
  kSideColorDone = 4,
  kSideDone = 5,
  kSideReturned = 6,
  kSideFinished = 7,
};
// Hold-offs and waits, in frames.
constexpr int32_t kDecideHoldOff = 4;
constexpr int32_t kColorHoldOff = 30;
constexpr int32_t kLendWait = 3;
constexpr int32_t kRemoteDecideWait = 60;
constexpr int32_t kRemoteKeepPickWait = 90;
// The fighter flashes this long when its colour is confirmed.
constexpr int32_t kColorFlashFrames = 16;

// The side's select status hears of its decision: the decide line waits
// for the fighter's voices and the fighter plays a decide motion.
void TellStatusDecided(int32_t side, int32_t chara) {
  CharaSelStatus* st = CharaSelect_GetStatus(side);
  if (st == nullptr) return;
  CharaSelStatus_Decide(st, chara);
  st->decidedFrames = 1;
  if (st->slot.motionStep == kSelMotionNone) st->slot.motionStep = kSelMotionDecide;
}

void ResetStatusSlot(int32_t side) {
  CharaSelStatus* st = CharaSelect_GetStatus(side);
  if (st != nullptr) CharaSelSlot_Reset(&st->slot, side, st->slotHeader);
}

void SideSe(int32_t se) { audio::SoundEffectManager().PlayNormal(se); }

void Enter(CharaSelectPlayer& p, int32_t state) {
  p.state = state;
  p.entered = 1;
}

void WaitThen(CharaSelectPlayer& p, int32_t frames, int32_t next) {
  p.state = kSideWait;
  p.wait = frames;
  p.nextState = next;
  p.entered = 1;
}

bool SideCvcFlag() { return scene::AutoCvcFlag != 0; }

int32_t SideGameMode() { return core::g_BtlSetting.GetGameMode(); }

// The random-pick memory of a computer-versus-computer series.
struct RandomPickMemory {
  uint8_t requested[kCharaSelectPlayers] = {};
  int32_t color[kCharaSelectPlayers] = {};
};
RandomPickMemory g_random_memory;

// The select default of a side (the grid's default pick list).
int32_t SideSelectDefault(int32_t side) {
  const std::vector<int32_t>& d = BtlCharaTable().select_default;
  return static_cast<size_t>(side) < d.size() ? d[static_cast<size_t>(side)] : 0;
}

// What the side's step does for its character this frame.
struct StepResult {
  bool show = false;
  int32_t chara = 0;
};

void DecideCharacter(CharaSelect& self, int32_t side, CharaSelectPlayer& p, CharaSelectInput* in,
                     bool time_up_at_start, StepResult* shown) {
  const bool on_random = SelectGrid_CellValue(p.cursor) == kRandomCell;
  p.roulette = 0;
  p.roulettePick = 0;
  if (on_random) {
    p.chara = PickRandomCharaFromGrid(-1);
    shown->show = false;
  }
  CharaSelectSlot_SetChara(side, p.chara);
  if (SideCvcFlag()) g_random_memory.requested[side] = on_random ? 1 : 0;
  if (in != nullptr) in->holdOff = kDecideHoldOff;
  SelectRules& rules = self.Rules();
  if (!rules.IsOnline()) CharaSelect_ApplyPickToBattle(self.Battle(), self.Carried(), side);
  rules.ValidateColor(side);
  Enter(p, kSideColor);
  CharaSelectScene& s = self.Record();
  const bool local = rules.IsLocalSide(side);
  if (local && s.timeUp == 0 && s.timeLeft >= kSelNoLimit && s.timeLeft < kSelLateDecisionTime)
    s.timeLeft = kSelLateDecisionTime;
  if (p.keepPick == 0) {
    TellStatusDecided(side, p.chara);
    SideSe(kSeSideDecide);
  }
  if (in != nullptr) in->forceDecide = 0;
  if (time_up_at_start && s.timeUp != 0 && local && s.timeLeft >= kSelNoLimit) {
    s.timeUp = 0;
    s.timeLeft = kSelAfterTimeUpTime;
  }
}

void StepChoose(CharaSelect& self, int32_t side, CharaSelectPlayer& p, CharaSelectInput* in, bool time_up_at_start,
                StepResult* shown) {
  p.entered = 0;
  if (p.wait > 0) {
    if (in != nullptr) *in = CharaSelectInput{in->holdOff};
    return;
  }
  if (p.keepPick == 0) p.locked = 0;
  const int32_t direction = in != nullptr ? in->direction : 0;
  const int32_t before = p.cursor;
  const bool moved = CharaSelect_MoveCursor(direction, &p.cursor);
  if (p.roulette > 0) {
    if (moved) {
      p.roulette = 0;
      p.roulettePick = 0;
      SideSe(kSeSideMove);
    } else {
      ++p.roulette;
      if (p.roulette % kSelRouletteFrames == 0) {
        p.chara = PickRandomCharaFromGrid(p.chara);
        p.roulettePick = p.chara;
        SideSe(kSeSideMove);
      }
    }
  } else if (moved) {
    SideSe(kSeSideMove);
  }
  const int32_t cell_value = SelectGrid_CellValue(p.cursor);
  if (p.cursor != before) {
    shown->show = true;
    shown->chara = cell_value;
    if (cell_value == kRandomCell) {
      p.roulette = 1;
      p.color = 0;
    } else {
      p.color = self.Rules().FavouriteColor(side, cell_value);
    }
  } else if (p.roulette == 0 && cell_value == kRandomCell) {
    p.roulette = 1;
  }
  const uint32_t buttons = in != nullptr ? in->buttons | (in->forceDecide != 0 ? kSelDecide : 0u) : 0u;
  const bool decide = (buttons & kSelAnyDecide) != 0 || (buttons & kSelStartKind) != 0 || p.keepPick != 0;
  if (!decide) {
    if ((buttons & kSelCancel) == 0) return;
    if (p.lender >= 0) {
      // The pad goes back to the side that lent it, which chooses again.
      CharaSelectPlayer& lender = g_CharaSelectPlayer[p.lender];
      lender.controller = p.controller;
      lender.locked = 0;
      Enter(lender, kSideReturned);
      p.lender = -1;
      p.controller = kControllerNone;
      SideSe(kSeSideCancel);
    } else if (!self.ExitOpen()) {
      self.OpenExit();
      SideSe(kSeSideCancel);
    }
    return;
  }
  if (!CharaSelect_CanDecide(cell_value)) return;
  if (shown->show && cell_value != kRandomCell) p.chara = cell_value;
  DecideCharacter(self, side, p, in, time_up_at_start, shown);
}

void StepColor(CharaSelect& self, int32_t side, CharaSelectPlayer& p, CharaSelectInput* in) {
  if (p.entered != 0) p.entered = 0;
  SelectRules& rules = self.Rules();
  const int32_t r = rules.StepColor(side, p.controller >= 0 ? &self.Input(p.controller) : nullptr);
  if (r == kSelGoDecided) {
    Enter(p, kSideColorDone);
    if (in != nullptr) {
      in->holdOff = kColorHoldOff;
      in->forceDecide = 0;
    }
    p.locked = 1;
    if (SideCvcFlag()) g_random_memory.color[side] = p.color;
  } else if (r == -1) {
    Enter(p, kSideChoose);
    p.color = rules.FavouriteColor(side, p.chara);
  }
}

void StepColorDone(int32_t side, CharaSelectPlayer& p, CharaSelectInput* in) {
  if (p.entered != 0) {
    p.entered = 0;
    if (in != nullptr) in->holdOff = kColorHoldOff;
    if (CharaSelSlot* slot = CharaSelStatus_GetSlot(side)) {
      slot->flash = kColorFlashFrames;
      slot->flashLength = kColorFlashFrames;
    }
    return;
  }
  if (in == nullptr || in->holdOff <= 0) WaitThen(p, 1, kSideControlType);
}

void StepControlType(int32_t side, CharaSelectPlayer& p, CharaSelectInput* in) {
  ControlTypeWindow* w = ControlTypeWindows_Get(side);
  if (p.entered != 0) {
    p.entered = 0;
    if (w != nullptr) ControlTypeWindow_Reset(w);
    return;
  }
  if (w != nullptr && in != nullptr) {
    w->direction = in->direction;
    w->decide = (in->buttons & kSelAnyDecide) != 0 ? 1 : 0;
    w->cancel = (in->buttons & kSelCancel) != 0 ? 1 : 0;
  }
  // Every side hands over control type 0: the window starts running at 0
  // and the side moves on once it has.
  if (w == nullptr || ControlTypeWindow_IsRunning(w)) WaitThen(p, kLendWait, kSideDone);
}

void StepDone(CharaSelectScene& s, int32_t side, CharaSelectPlayer& p) {
  s.activeSide = p.controller == 1 ? 1 : 0;
  p.locked = 1;
  Enter(p, kSideFinished);
  for (int32_t other = 0; other < 2; ++other) {
    if (other == side || g_CharaSelectPlayer[other].controller != kControllerNone) continue;
    CharaSelectPlayer& o = g_CharaSelectPlayer[other];
    WaitThen(o, kLendWait, kSideChoose);
    o.controller = p.controller;
    o.lender = side;
    ResetStatusSlot(other);
    p.controller = kControllerLent;
    break;
  }
}

void StepReturned(SelectRules& rules, int32_t side, CharaSelectPlayer& p) {
  p.locked = 0;
  p.chara = SelectGrid_CellValue(p.cursor);
  p.selecting = 0;
  p.color = rules.FavouriteColor(side, p.chara);
  ResetStatusSlot(side);
  WaitThen(p, kLendWait, kSideChoose);
}

void StepFinished(int32_t side, CharaSelectPlayer& p, CharaSelectInput* in) {
  p.entered = 0;
  if (in == nullptr || (in->buttons & kSelCancel) == 0) return;
  const CharaSelectPlayer& other = g_CharaSelectPlayer[side ^ 1];
  // The cancel of a pad this side lent belongs to the side that holds it.
  if (p.controller == kControllerLent || (other.controller >= 0 && other.controller == p.controller)) return;
  p.locked = 0;
  Enter(p, kSideChoose);
}

void StepRemote(online::SelectMatchLink& match, int32_t side, CharaSelectPlayer& p) {
  p.followsRemote = 1;
  const NetVsPick pick = match.RemotePick(side);
  // The side's record follows the peer until its decision; after that the
  // colour rule may part it from the other side's.
  NetVsPickRecord& record = g_NetVsPicks[side];
  if (record.decided == 0) {
    record.chara = pick.chara;
    record.color = pick.color;
    if (pick.decided != 0) NetVsPicks_SetDecided(side);
  }
  switch (p.state) {
    case kSideChoose: {
      const int32_t cell = CharaSelect_FindCell(pick.chara, nullptr, nullptr);
      if (cell >= 0 && cell != p.cursor) {
        p.cursor = cell;
        SideSe(kSeSideMove);
      }
      p.color = pick.color;
      if (pick.decided != 0) {
        SideSe(kSeSideDecide);
        p.chara = pick.chara;
        CharaSelectSlot_SetChara(side, p.chara);
        TellStatusDecided(side, p.chara);
        p.locked = 1;
        WaitThen(p, p.keepPick != 0 ? kRemoteKeepPickWait : kRemoteDecideWait, kSideControlType);
      }
      break;
    }
    // The peer never tells this machine its control type: a remote side
    // passes the step as a local one does, with type 0, instead of waiting
    // there for ever.
    case kSideControlType: WaitThen(p, kLendWait, kSideDone); break;
    case kSideDone:
      p.locked = 1;
      Enter(p, kSideFinished);
      break;
    case kSideReturned:
      p.locked = 0;
      WaitThen(p, kLendWait, kSideChoose);
      break;
    default: break;
  }
}

}  // namespace

void CharaSelectPlayer_Reset(int32_t side) {
  CharaSelectPlayer& p = g_CharaSelectPlayer[side];
  p = CharaSelectPlayer{};
  p.controller = side;
  p.chara = SideSelectDefault(side);
}

void CharaSelect::InitPlayers(bool restore) {
  const int32_t mode = SideGameMode();
  const int32_t active = record_.activeSide;
  for (int32_t side = 0; side < 2; ++side) {
    CharaSelectPlayer_Reset(side);
    CharaSelectPlayer& p = g_CharaSelectPlayer[side];
    // The selection record holds the side's last pick (remembered_picks.h),
    // or the pick being chosen again after a cancelled stage select.
    const int32_t remembered = CharaSelectSlot_GetChara(side);
    const int32_t remembered_color = CharaSelectSlot_GetColor(side);
    CharaSelectSlot_SetColor(side, 0);
    CharaSelectSlot_SetInput(side, 0);
    CharaSelectSlot_SetKind(side, 0);
    if (remembered >= 0) p.chara = remembered;
    if (side != active) {
      switch (mode) {
        case 0:
        case 4:
        case 5:
        case 6:
          p.controller = kControllerAbsent;
          CharaSelectSlot_SetKind(side, 1);
          break;
        case 1:
          if (SideCvcFlag()) {
            p.controller = kControllerNone;
            if (!restore) p.chara = side;
          }
          break;
        case 2:
          p.controller = kControllerNone;
          CharaSelectSlot_SetKind(side, 1);
          break;
        case 3: p.controller = kControllerNone; break;
        default: break;
      }
    } else if (mode == 1 && SideCvcFlag() && !restore) {
      p.chara = side;
    }
    if (mode == 1 && SideCvcFlag()) CharaSelectSlot_SetKind(side, 1);
    int32_t placed = p.chara;
    p.cursor = CharaSelect_PlaceCursor(side, p.chara, &placed);
    p.chara = SelectGrid_CellValue(p.cursor) == kRandomCell ? kRandomCell : placed;
    if (restore) {
      p.color = p.chara == kRandomCell ? 0 : remembered_color;
    } else {
      p.color = rules_.FavouriteColor(side, p.chara);
    }
    if (rules_.IsOnlineVersus()) StartSharedSide(side);
  }
}

void CharaSelect::StartSharedSide(int32_t side) {
  CharaSelectPlayer& p = g_CharaSelectPlayer[side];
  // This machine's player holds its side with its own first pad; the
  // peer's side holds none here (nor may it be lent one) and follows the
  // peer's picks.
  p.controller = rules_.IsLocalSide(side) ? 0 : kControllerLent;
  CharaSelectSlot_SetKind(side, 0);
  // Each cursor starts on the fighter its player brought to the match.
  const NetVsPick start = Match().StartPick(side);
  if (start.chara < 0 || CharaSelect_FindCell(start.chara, nullptr, nullptr) < 0) return;
  int32_t placed = start.chara;
  p.cursor = CharaSelect_PlaceCursor(side, start.chara, &placed);
  p.chara = placed;
  p.color = start.color;
}

void CharaSelect::PublishNetPicks() {
  for (int32_t side = 0; side < 2; ++side) {
    if (!rules_.IsLocalSide(side)) continue;
    const NetVsPickRecord& record = g_NetVsPicks[side];
    Match().PublishPick(side, record.chara, record.color, record.decided);
  }
}

void CharaSelect::ReadInput() {
  for (CharaSelectInput& in : input_) {
    const int32_t hold = in.holdOff;
    const int32_t force = in.forceDecide;
    in = CharaSelectInput{};
    in.holdOff = hold;
    in.forceDecide = force;
  }
  if (record_.directStart || ExitOpen() || setting_window_->IsOpen()) return;
  // Two machines picking together: a pick once sent is the peer's too, and
  // nobody backs out of a match the other is picking for.
  const bool cancel_read = !rules_.IsOnlineVersus();
  for (int32_t side = 0; side < 2; ++side) {
    CharaSelectInput& in = input_[side];
    setting_window_->ReadRequest(side, &in);
    input::CPadSnapshot snap;
    if (snap.ReadPlayerPad(side, 0)) {
      in.direction = snap.Direction();
      if (snap.IsDecidePushed(1)) in.buttons |= kSelDecide;
      if (cancel_read && snap.IsCancelPushed(1)) in.buttons |= kSelCancel;
      if (snap.TestStartButton(1)) {
        in.buttons |= kSelStartKind;
        in.extra |= kSelStartKind;
      }
    }
    SelectKeys keys;
    if (SelectKeyboard_Read(input::GetPlayerPad(side), &keys)) {
      if (in.direction == 0) in.direction = keys.direction;
      if (keys.decide) in.buttons |= kSelDecide;
      if (cancel_read && keys.cancel) in.buttons |= kSelCancel;
    }
    if (in.holdOff > 0) {
      --in.holdOff;
      in.direction = 0;
      in.buttons = 0;
      in.extra = 0;
    }
  }
}

int32_t CharaSelect::LowestActiveState() {
  int32_t lowest = 1 << 30;
  for (int32_t side = 0; side < 2; ++side) {
    const CharaSelectPlayer& p = g_CharaSelectPlayer[side];
    if (p.cursor < 0 || (p.state != kSideChoose && p.state != kSideColor)) continue;
    // The peer's side keeps the peer's own time: the rule is this machine's.
    if (rules_.IsRemoteSide(side)) continue;
    lowest = std::min(lowest, p.state);
  }
  return lowest;
}

int32_t CharaSelect::StepPlayers() {
  CharaSelectScene& s = record_;
  const int32_t lowest = LowestActiveState();
  for (int32_t side = 0; side < 2; ++side) {
    CharaSelectPlayer& p = g_CharaSelectPlayer[side];
    if (p.cursor < 0 || p.controller == kControllerAbsent) continue;
    StepResult shown;
    if (p.refreshChara != 0) {
      shown.show = true;
      shown.chara = SelectGrid_CellValue(p.cursor);
      p.refreshChara = 0;
    }
    CharaSelectInput* in = nullptr;
    if (p.controller >= 0 && s.inputEnabled != 0) in = &Input(p.controller);
    const bool time_up_at_start = s.timeUp != 0;
    if (!rules_.IsLocalSide(side)) {
      StepRemote(Match(), side, p);
      continue;
    }
    p.followsRemote = 0;
    if (in != nullptr && s.timeUp != 0 && p.state == lowest) in->forceDecide = 1;
    switch (p.state) {
      case kSideChoose: StepChoose(*this, side, p, in, time_up_at_start, &shown); break;
      case kSideControlType: StepControlType(side, p, in); break;
      case kSideColor: StepColor(*this, side, p, in); break;
      case kSideColorDone: StepColorDone(side, p, in); break;
      case kSideDone: StepDone(s, side, p); break;
      case kSideReturned: StepReturned(rules_, side, p); break;
      case kSideFinished: StepFinished(side, p, in); break;
      default: break;
    }
    if (shown.show && p.state == kSideChoose) {
      p.chara = shown.chara;
      if (!rules_.IsColorAllowed(side, p.chara, p.color)) p.color = 0;
    }
  }
  int32_t unfinished = 2;
  for (int32_t side = 0; side < 2; ++side) {
    const CharaSelectPlayer& p = g_CharaSelectPlayer[side];
    if (p.state == kSideFinished || p.controller == kControllerAbsent) --unfinished;
  }
  if (unfinished != 0) return 1;
  const int32_t mode = SideGameMode();
  if (mode == 4 || mode == 5) return kSelGoLessonSelect;
  // Both machines' picks are the battle's: its stage came with the match.
  if (rules_.IsOnlineVersus()) return kSelGoDecided;
  // A network menu's match has its stage chosen too: it is the one the
  // match is fought on when this player makes the lobby.
  if (mode == 0 && !record_.menuMatch) return kSelGoDecided;
  return kSelGoStageSelect;
}

void CharaSelect::PostStep() {
  for (int32_t side = 0; side < 2; ++side) {
    CharaSelectPlayer& p = g_CharaSelectPlayer[side];
    p.selecting = record_.state == kSelStateChoosing ? 1 : 0;
    if (p.wait > 0 && --p.wait == 0) Enter(p, p.nextState);
  }
}

void CharaSelect::SyncNetPicks() {
  for (int32_t side = 0; side < 2; ++side) {
    if (!rules_.IsLocalSide(side)) continue;
    NetVsPickRecord& record = g_NetVsPicks[side];
    if (record.decided != 0) continue;
    const CharaSelectPlayer& p = g_CharaSelectPlayer[side];
    // A cursor on the random cell shows there to the peer, not on the
    // faces its roulette turns through.
    const bool on_random = p.state == kSideChoose && p.cursor >= 0 && SelectGrid_CellValue(p.cursor) == kRandomCell;
    record.chara = on_random ? kRandomCell : p.chara;
    record.color = p.color;
    // Decided once the colour is: the character alone may still change.
    if (p.locked != 0 && p.state != kSideChoose && p.state != kSideColor) NetVsPicks_SetDecided(side);
  }
}

void CharaSelect::CommitPicks() {
  const int32_t mode = SideGameMode();
  for (int32_t side = 0; side < 2; ++side) {
    const CharaSelectPlayer& p = g_CharaSelectPlayer[side];
    CharaSelectSlot_SetChara(side, p.chara);
    CharaSelectSlot_SetColor(side, p.color);
    CharaSelectSlot_SetInput(side, p.option);
    CharaSelectSlot_SetTeam(side, side);
  }
  for (int32_t side = 0; side < 2; ++side) {
    CBtlPcInfo& info = Carried().BtlPcInfo[side];
    bool computer = false;
    int32_t action = 1;
    if (mode == 0) {
      if (side == record_.activeSide) {
        action = info.chara_no == CharaSelectSlot_GetChara(side) ? 0 : 1;
      } else {
        computer = true;
        action = 0;
      }
    } else if (mode == 3) {
      action = 2;
    }
    info.colour = CharaSelectSlot_GetColor(side);
    if (!computer) BtlPcInfo_TakeSelection(&info, side);
    record_.carryAction[side] = action;
  }
}

}  // namespace selection
