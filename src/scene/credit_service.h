// Public header of src/scene (namespace scene).
// The credit and per-player status service and the system-message service.
//
// CAppCredit knows for each side whether a player is idle, playing, in a
// timed countdown, entering a name or leaving, and draws a one-line status
// for each side over the picture every frame. The system-message service
// shows numbered system messages in one shared dialog and acts on answers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gfx {
class CDrawList;
}

namespace scene {

// The calls the credit service makes into subsystems above it: the profiles
// (save data), the name entry (options screen) and the per-side battle
// information (battle). They sit higher in the layer order than the scene
// framework, so the shell installs them; everything below (pads, input lock,
// pad assignment, play time) the service calls directly. Unset calls do
// nothing and answer false.
struct CreditServiceHooks {
  std::function<void(int side)> NameEntry_UpdatePlayer;
  // True while the side's name entry is active and not finished.
  std::function<bool(int side)> NameEntry_IsRunning;
  std::function<void(int side, int x, int y, gfx::CDrawList* list)> NameEntry_DrawForPlayer;
  std::function<void(int side)> SavePlayerResult;
  std::function<bool()> UsesPlayerResults;
  // The side's battle information back to its first state.
  std::function<void(int side)> ResetBattleInfo;
};
CreditServiceHooks& GetCreditServiceHooks();

struct CAppCreditPlayerStatus {
  int32_t side = 0;
  int32_t state = 0;  // 0 idle, 1 playing, 2/3 countdowns, 4 name entry, 5 leaving
  int32_t entry_kind = 0;
  int32_t reserved0 = 0;
  int32_t coin_flag = 0;
  int32_t start_pushed = 0;
  int32_t reserved1 = 0;
  int32_t blink = 0;
  int32_t reserved2 = 0;
  int32_t countdown_length = 0;
  int32_t countdown_remaining = 0;
  int32_t expired = 0;
  int32_t reserved3 = 0;
  int32_t countdown_running = 0;
  std::string message;
  int32_t second_word = 0;
  std::string second_text;

  void Reset();
  void Finish();
  void GetTimeLeft(int32_t* seconds, int32_t* hundredths) const;
  void StartCountdown(int32_t frames);
};

class CAppCredit {
 public:
  struct CreditBlock {
    int32_t credits = 0, reserved = 0, coin = 0;
  };

  CAppCredit() { Reset(); }
  virtual ~CAppCredit() = default;

  virtual int32_t GetEntryMode(int side) const { return side >= 0 ? 2 : 2; }
  virtual bool IsAnyPlayerActive() const { return players[0].state != 0 || players[1].state != 0; }
  virtual bool IsAnyEntryModeSet() const { return GetEntryMode(0) != 0 || GetEntryMode(1) != 0; }
  virtual bool IsAnyFreeEntry() const { return GetEntryMode(0) == 2 || GetEntryMode(1) == 2; }
  virtual bool CanPlayerStart(int side) const;
  virtual bool IsFreePlay() const { return free_play != 0; }
  virtual void CutCountdowns();
  virtual bool IsReady() const { return true; }
  virtual bool IsCoinFlagSet() const;
  virtual bool IsStartPushed() const { return players[0].start_pushed || players[1].start_pushed; }
  virtual bool IsCoinOrStart() const { return IsCoinFlagSet() || IsStartPushed(); }
  virtual bool IsAccepted(int, int) const { return true; }
  virtual bool IsCreditPerSide() const { return per_side != 0; }
  virtual int32_t GetDisplayMode() const { return display_mode; }
  virtual void SetDisplayMode(int32_t mode) { display_mode = mode; }
  virtual void ClearPlayerMessage(int side);
  virtual void SetPlayerIdle(int side);
  virtual void SetEntryKind(int32_t kind);
  virtual int32_t GetEntryKind() const { return players[0].entry_kind; }
  virtual void SetEntryKind0() { SetEntryKind(0); }
  virtual void SetEntryKind1() { SetEntryKind(1); }
  virtual void StartLongCountdown(int side);
  virtual void EndOtherSide(int side);
  virtual void StartPlayerMessage(int side);
  virtual void LeavePlayer(int side, int32_t ignored);
  virtual void FinishPlayer(int side);
  virtual std::string GetCreditText(int side) const;
  virtual std::string GetStatusText(int side) const;
  virtual std::string GetCoinText(int side, bool blink) const;
  virtual std::string GetCoinTextSteady(int side) const;
  virtual void Update();
  virtual int32_t DrawAll();
  virtual void Draw();

  // The start block is the entry kind of both players: while it is set a
  // player whose status line is idle (state 0) may not start. Character
  // select sets it when a visit begins and when both sides have chosen, a
  // mode's start and a decided match without a winner set it, a won versus
  // session's match clears it, and so do the title and ranking scenes.
  void SetStartBlock(int32_t flag) { SetEntryKind(flag); }
  int32_t GetStartBlock() const { return GetEntryKind(); }
  void ClearStartBlock() { SetStartBlock(0); }
  void SetStartBlockOn() { SetStartBlock(1); }

  void Reset();
  bool ValidSide(int side) const { return side == 0 || side == 1; }
  CreditBlock& BlockOf(int side) { return blocks[per_side ? side : 0]; }
  const CreditBlock& BlockOf(int side) const { return blocks[per_side ? side : 0]; }

  int32_t counter_a = 0, counter_b = 0, counter_c = 0;
  int32_t notice_counter = 0;
  int32_t free_play = 0;
  int32_t per_side = 1;
  int32_t display_mode = 0;
  CreditBlock blocks[2];
  CreditBlock previous[2];
  CAppCreditPlayerStatus players[2];
  gfx::CDrawList* status_list = nullptr;

 private:
  void UpdateRecord(CAppCreditPlayerStatus& p);
};

CAppCredit& GetAppCredit();
void ResetAppCreditState();

// ---- System messages ----
// The messages show in the shared system-message dialog (GetSystemMessageDlg,
// scene_dlg.h).

struct AppSysMessageState {
  int32_t pending = 0;
  int32_t current = 12;
  int32_t queued = 12;
  std::vector<std::string> texts;
};
AppSysMessageState& GetAppSysMessageState();
void AppSysMessage_Show(int32_t kind);
void AppSysMessage_Update();

}  // namespace scene
