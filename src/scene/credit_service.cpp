/*
 * Moves two per-side records through numbered states, one frame for each Update call, and draws a
 * status line for each side. The start and leave calls set a state and a frame count; UpdateRecord
 * counts down and decides what follows. A countdown in state 2 or 3 that runs out leads to state 5
 * for 180 more frames, then Finish returns the side to 0. Draw reads the same records through
 * status_list. The system messages work apart from this: Show opens a numbered message, and its
 * Update acts on the answer.
 */
#include "scene/credit_service.h"

#include <algorithm>
#include <cstdio>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "gfx/sys_font.h"
#include "core/perf_timer.h"
#include "input/pad_input.h"
#include "scene/scene_dlg.h"

namespace scene {

namespace {

template <typename F, typename... A>
void CallHook(const F& f, A... a) {
  if (f) f(a...);
}

constexpr const char* kSaveFailedNotice =
    "\x83\x76\x83\x8C\x83\x43\x83\x66\x81\x5B\x83\x5E\x82\xF0\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
    "\x82\xF1\x82\xC5\x82\xB5\x82\xBD";  // "could not save the play data", Shift-JIS

// Decide on the side's assigned pad, pushed this frame.
bool IsSideDecidePushed(int side) {
  input::CPadSnapshot snap;
  snap.ReadPlayerPad(side, 0);
  return snap.IsDecidePushed(1);
}

}  // namespace

CreditServiceHooks& GetCreditServiceHooks() {
  static CreditServiceHooks hooks;
  return hooks;
}

// ---- Player status ----

void CAppCreditPlayerStatus::StartCountdown(int32_t frames) {
  // The length is kept beside the remaining frames because UpdateRecord uses it to tell how long
  // the countdown has run before a press may shorten it.
  countdown_length = frames;
  countdown_remaining = frames;
  expired = 0;
  countdown_running = 1;
}

// Starts the leaving phase, not an idle record: state 5 with 180 frames, after which UpdateRecord
// calls Finish. The side number and entry kind survive.
void CAppCreditPlayerStatus::Reset() {
  countdown_remaining = 180;
  expired = 0;
  reserved3 = 0;
  state = 5;
  message.clear();
  second_word = 0;
  second_text.clear();
}

void CAppCreditPlayerStatus::Finish() {
  CreditServiceHooks& h = GetCreditServiceHooks();
  if (h.UsesPlayerResults && h.UsesPlayerResults()) CallHook(h.SavePlayerResult, side);
  // The side's stopwatch stops and one play is counted.
  core::StopPlayTimeCount(side);
  CallHook(h.ResetBattleInfo, side);
  input::SetPlayerPad(side, -1);
  input::SetPlayerPadFlag(side, 0);
  state = 0;
  message.clear();
  second_text.clear();
}

void CAppCreditPlayerStatus::GetTimeLeft(int32_t* seconds, int32_t* hundredths) const {
  int32_t s = 0, h = 0;
  if (countdown_remaining > 0) {
    s = countdown_remaining / 60;
    // Counts 60 frames to a second: 100 frames left give 1 second and 40 * 100 / 60 = 66
    // hundredths.
    h = (countdown_remaining % 60) * 100 / 60;
  }
  if (seconds) *seconds = s;
  if (hundredths) *hundredths = h;
}

// ---- CAppCredit ----

void CAppCredit::Reset() {
  counter_a = counter_b = counter_c = 0;
  notice_counter = 0;
  free_play = 0;
  blocks[0] = blocks[1] = CreditBlock{};
  previous[0] = previous[1] = CreditBlock{};
  per_side = 1;
  display_mode = 0;
  status_list = nullptr;
  for (int i = 0; i < 2; ++i) {
    players[i] = CAppCreditPlayerStatus{};
    // A fresh record has side 0, so the index is written back; pads and hooks are addressed
    // through it.
    players[i].side = i;
    players[i].message.reserve(256);
    players[i].second_text.reserve(64);
  }
}

bool CAppCredit::CanPlayerStart(int side) const {
  if (!ValidSide(side)) return false;
  const CAppCreditPlayerStatus& p = players[side];
  if (p.state == 0) return p.entry_kind == 0;
  return p.state == 2 || p.state == 3;
}

// Leaves one frame, not zero: UpdateRecord marks expiry on the step from 1 to 0, so a count set
// straight to 0 would never expire.
void CAppCredit::CutCountdowns() {
  for (auto& p : players)
    if (p.countdown_remaining > 0) p.countdown_remaining = 1;
}

bool CAppCredit::IsCoinFlagSet() const { return blocks[0].coin != 0 || (per_side && blocks[1].coin != 0); }

// Moves the side to state 1 and drops the second text; `message` is kept, and GetStatusText shows
// it in that state.
void CAppCredit::ClearPlayerMessage(int side) {
  if (!ValidSide(side)) return;
  players[side].state = 1;
  players[side].second_word = 0;
  players[side].second_text.clear();
}

void CAppCredit::SetPlayerIdle(int side) {
  if (ValidSide(side)) players[side].state = 0;
}

void CAppCredit::SetEntryKind(int32_t kind) {
  players[0].entry_kind = kind;
  players[1].entry_kind = kind;
}

void CAppCredit::StartLongCountdown(int side) {
  if (!ValidSide(side)) return;
  CallHook(GetCreditServiceHooks().SavePlayerResult, side);
  players[side].StartCountdown(1200);
  players[side].state = 3;
  players[side].second_text.clear();
}

void CAppCredit::EndOtherSide(int side) {
  // Comes before the side check, so the entry kind becomes 1 for both players even when the side
  // is invalid.
  SetEntryKind(1);
  if (!ValidSide(side)) return;
  CAppCreditPlayerStatus& other = players[1 - side];
  if (other.state == 1 || other.state == 3) other.Reset();
}

void CAppCredit::StartPlayerMessage(int side) {
  EndOtherSide(side);
  if (!ValidSide(side)) return;
  players[side].StartCountdown(600);
  players[side].state = 2;
  players[side].second_text.clear();
}

void CAppCredit::LeavePlayer(int side, int32_t) {
  if (!ValidSide(side)) return;
  CAppCreditPlayerStatus& p = players[side];
  p.countdown_remaining = 180;
  p.expired = 0;
  p.state = 5;
  p.message.clear();
  p.second_text.clear();
}

void CAppCredit::FinishPlayer(int side) {
  if (ValidSide(side)) players[side].Finish();
}

std::string CAppCredit::GetCreditText(int side) const {
  if (free_play) return "FREE PLAY";
  char text[32];
  std::snprintf(text, sizeof text, "CREDIT(S) %02d", BlockOf(ValidSide(side) ? side : 0).credits);
  return text;
}

std::string CAppCredit::GetCoinText(int side, bool blink) const {
  if (!ValidSide(side)) return {};
  // Shown for 30 frames, hidden for 30: blink 0 to 29 gives the text, 30 to 59 an empty one.
  if (blink && (players[side].blink / 30) % 2 != 0) return {};
  switch (GetEntryMode(side)) {
    case 1: return "INSERT MORE COIN(S)";
    case 0: return "INSERT COIN(S)";
    default: return {};
  }
}

std::string CAppCredit::GetCoinTextSteady(int side) const {
  if (GetEntryMode(side) == 2) return {};
  return GetCoinText(side, true);
}

std::string CAppCredit::GetStatusText(int side) const {
  if (!ValidSide(side)) return {};
  const CAppCreditPlayerStatus& p = players[side];
  switch (p.state) {
    case 0:
      if (p.entry_kind == 0) return GetCoinText(side, true);
      if (p.entry_kind == 1) return GetCoinTextSteady(side);
      return "UnSTATUS";
    case 1: return p.message;
    case 2:
    case 3:
      // Lets the coin text through for the last 30 of every 90 frames (blink 60 to 89).
      // GetCoinText gets false below because this test already does the timing.
      if (p.countdown_remaining > 0 && (p.blink / 30) % 3 == 2) {
        if (p.state == 3 && p.entry_kind == 1 && GetEntryMode(side) == 2) return GetCoinTextSteady(side);
        return GetCoinText(side, false);
      }
      return {};
    default: return {};
  }
}

void CAppCredit::UpdateRecord(CAppCreditPlayerStatus& p) {
  CreditServiceHooks& h = GetCreditServiceHooks();
  if (p.state == 4) {
    CallHook(h.NameEntry_UpdatePlayer, p.side);
    // An unset running hook counts as finished. Reset puts the side in state 5, and the countdown
    // below takes off its first frame in the same call: 180 becomes 179.
    if (!(h.NameEntry_IsRunning && h.NameEntry_IsRunning(p.side))) p.Reset();
  }
  // State 3 with entry kind 1 holds its countdown: it neither runs nor can be shortened by a
  // press.
  const bool frozen = p.state == 3 && p.entry_kind == 1;
  if (p.state == 2 || p.state == 3) {
    if (p.coin_flag && !p.expired) p.StartCountdown(600);
    // A press counts once more than 120 frames have run: a 600-frame countdown accepts it from 479
    // down.
    if (!frozen && IsSideDecidePushed(p.side) && p.countdown_remaining < p.countdown_length - 120) {
      // Drops to just under the current whole second: 479 becomes 7 * 60 - 1 = 419. The floor
      // turns 100 into 60, not 59. From 60 or less a press leaves 1, which the decrement below
      // expires in the same frame.
      if (p.countdown_remaining > 60)
        p.countdown_remaining = std::max(60, (p.countdown_remaining / 60) * 60 - 1);
      else if (p.countdown_remaining > 1)
        p.countdown_remaining = 1;
    }
  }
  if (!frozen && p.countdown_remaining > 0) {
    if (--p.countdown_remaining == 0) p.expired = 1;
  }
  if (p.expired) {
    // Cleared before the branch because Reset loads a new 180 frames; zeroing afterwards would
    // leave the side stuck in state 5.
    p.countdown_remaining = 0;
    p.expired = 0;
    p.reserved3 = 0;
    if (p.state == 2 || p.state == 3)
      p.Reset();
    else if (p.state == 5)
      p.Finish();
  }
}

void CAppCredit::Update() {
  blocks[0].coin = blocks[1].coin = 0;
  for (int i = 0; i < 2; ++i) {
    CAppCreditPlayerStatus& p = players[i];
    CreditBlock& b = BlockOf(i);
    p.blink = counter_c;
    p.coin_flag = b.coin;
    p.start_pushed = 0;
    if (GetEntryMode(i) == 2) {
      // A modal screen's input level holds the start button back too. Start
      // is read from pad number i, not from the side's assigned pad: a
      // player who has no pad yet joins by pressing start.
      const bool locked = input::InputLockCount() > 0;
      const bool pushed = !locked && input::IsPadStartPushed(i);
      if (pushed || b.coin) p.start_pushed = 1;
    }
    UpdateRecord(p);
  }
  previous[0] = blocks[0];
  previous[1] = blocks[1];
  if (notice_counter > 0) --notice_counter;
  ++counter_c;
  ++counter_a;
  ++counter_b;
}

int32_t CAppCredit::DrawAll() {
  Draw();
  return GetDisplayMode();
}

void CAppCredit::Draw() {
  // Mode 1 hides everything, the notice included; mode 2 hides just the status lines.
  if (display_mode == 1) return;
  gfx::CBMFont* font = gfx::GetBMFont(-1);
  if (display_mode != 2 && IsAnyPlayerActive()) {
    const bool both = per_side || IsAnyPlayerActive();
    const int count = both ? 2 : 1;
    const int32_t y = 10;
    for (int i = 0; i < count; ++i) {
      const int32_t x = count == 1 ? 640 : (i == 0 ? 300 : 980);
      const CAppCreditPlayerStatus& p = players[i];
      const std::string status = GetStatusText(i);
      if (p.state == 4) {
        CallHook(GetCreditServiceHooks().NameEntry_DrawForPlayer, i, x - 157, y, status_list);
        continue;
      }
      const CAppCreditPlayerStatus& other = players[1 - i];
      // Shown while this side plays and the other is idle. If there is a status text too, the two
      // alternate: blink 0 to 89 status, 90 to 179 second text.
      if (p.state == 1 && other.state == 0 && p.entry_kind != 1 && !p.second_text.empty() &&
          (status.empty() || (p.blink / 90) % 2 != 0) && font) {
        font->DrawTextCentered(status_list, x, y, p.second_text.c_str(), 0xFFFFFFFFu, 2);
        font->draw_scale_x = font->draw_scale_y = 100;
        continue;
      }
      // Centres by taking 14 pixels per byte: the 14 characters of INSERT COIN(S) make 196, so at
      // x 300 drawing starts at 202.
      const int32_t width = 14 * static_cast<int32_t>(status.size());
      gfx::GetSysGrpFont().Entry(1).DrawString(status_list, x - width / 2, y, status.c_str(), -1, -1, 0xFFFFFFFFu,
                                               -256);
    }
  }
  // The notice goes where the status lines go: the frame's own lists are
  // drawn by the time the credit service draws.
  if (notice_counter > 0) {
    if (font) font->DrawTextCentered(status_list, 640, 548, kSaveFailedNotice, 0xFFFFFFFFu, 3);
    gfx::DrawColorQuad(status_list, 0, 546, 1280, 28, 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u, 2, 1);
  }
}

CAppCredit& GetAppCredit() {
  static CAppCredit credit;
  return credit;
}

void ResetAppCreditState() { GetAppCredit().Reset(); }

// ---- System messages ----

AppSysMessageState& GetAppSysMessageState() {
  static AppSysMessageState state;
  return state;
}

void AppSysMessage_Show(int32_t kind) {
  struct Row {
    int dialog_kind, message, mask;
  };
  static const Row kRows[11] = {{1, 0, 15}, {4, 2, 0}, {4, 3, 0}, {2, 4, 15}, {4, 5, 0}, {2, 6, 15},
                                {2, 1, 15}, {2, 7, 15}, {4, 8, 15}, {4, 9, 0}, {2, 10, 15}};
  // Kind 11 passes although the table ends at 10, so it must return before the lookup; it reopens
  // the dialog as it stands. Kind 12 means no message and changes nothing.
  if (kind < 0 || kind > 11) return;
  CSceneMessageDlg& d = GetSystemMessageDlg();
  AppSysMessageState& s = GetAppSysMessageState();
  s.current = kind;
  s.pending = 1;
  if (kind == 11) {
    d.BeginOpen();
    return;
  }
  const Row& r = kRows[kind];
  d.Open(r.dialog_kind, 1);
  const char* text = static_cast<size_t>(r.message) < s.texts.size() ? s.texts[static_cast<size_t>(r.message)].c_str() : "";
  d.AddMessage(text, 0);
  if (kind == 0) d.SelectById(1);
  if (kind == 2) d.CopyText("%CANCEL%\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B");
  d.pad_mask = r.mask;
  d.input_mode = 0;
  d.BeginOpen();
}

void AppSysMessage_Update() {
  CSceneMessageDlg& d = GetSystemMessageDlg();
  AppSysMessageState& s = GetAppSysMessageState();
  d.Update();
  const int result = d.result;
  switch (s.current) {
    case 12:
    case 11:
      return;
    case 0:
    case 8:
      if (result == 2) {
        AppSysMessage_Show(s.current == 0 ? 1 : 9);
      } else if (result == 1) {
        s.pending = 0;
      }
      return;
    case 1:
    case 2:
    case 4:
    case 9:
      if (result != 0) {
        // Any answer moves on to the queued kind. The queue is emptied first so that the kind is
        // not shown twice; with 12 queued, Show returns without touching `pending`, hence the
        // clear below.
        const int32_t next = s.queued;
        s.queued = 12;
        s.current = next;
        AppSysMessage_Show(next);
        if (next == 12) s.pending = 0;
      }
      return;
    default:
      if (result != 0) {
        s.pending = 0;
        s.current = 12;
      }
      return;
  }
}

}  // namespace scene
