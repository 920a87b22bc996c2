// Public header of src/online (namespace online): the notice the network
// menu shows when it takes over again after an online battle or a failed
// match.
//
// The notice opens the shared network dialog with the message that fits
// what happened (by the entry kind), keeps the screen's notice bar and
// avatar panel moving meanwhile, and settles a result word from the
// member's answer and the online layer's battle wait state. What it shows
// and reads goes through BattleEntryHost, handed in at construction (the
// network menu's return flow owns both). Game thread only.
#pragma once

#include <cstdint>

namespace online {

// The shared dialog's layer for the notice.
inline constexpr int32_t kBattleEntryDialogLayer = 200;
// Entry kinds with their own handling.
inline constexpr int32_t kEntryAfterBattle = 0;
inline constexpr int32_t kEntryNoDialog = 20;

class BattleEntryHost {
 public:
  virtual ~BattleEntryHost() = default;
  // The online layer's words.
  virtual bool NoticeWordSet() = 0;
  virtual int32_t OnlineMode() = 0;
  virtual int32_t OnlineSubMode() = 0;
  virtual int32_t StoredMessageId() = 0;
  virtual int32_t BattleWaitState() = 0;
  virtual bool BattleFlag() = 0;
  // The battle wait values back to none (three -1, one 0).
  virtual void ResetBattleWaitValues() = 0;
  // The screen's notice bar and avatar panel, lent for the notice.
  virtual void StepBorrowed() = 0;
  virtual void ClearDialogBusy() = 0;
  // The shared dialog: open a message; one step, true while it has no
  // answer; its answer; whether it is the two-line text window (which
  // answers nothing but that it was seen).
  virtual void OpenDialog(int32_t message, int32_t layer) = 0;
  virtual bool StepDialog() = 0;
  virtual int32_t DialogAnswer() = 0;
  virtual bool DialogIsTextWindow() = 0;
};

class NetBattleEntry {
 public:
  enum State : int32_t { kIdle = 0, kResultDialog = 1, kEntryDialog = 2, kFinished = 3 };

  explicit NetBattleEntry(BattleEntryHost& host) : host_(host) {}
  // player_flag: 1 when the local member was the first side.
  void OpenDialog(int32_t player_flag, int32_t kind, bool show_result);
  // The message table without the special kinds 0 and 20.
  void OpenByKind(int32_t kind);
  // One frame: true while the entry runs.
  bool Update();
  void Reset();
  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  int32_t word() const { return word_; }

  // The message a kind opens (0 and 20 open none here: -1).
  static int32_t MessageForKind(int32_t kind, int32_t online_mode, int32_t sub_mode, int32_t stored_message);

 private:
  void Open(int32_t message, int32_t state);
  void Finish();

  BattleEntryHost& host_;
  int32_t state_ = kIdle;
  int32_t word_ = 0;
  int32_t player_flag_ = 0;
  int32_t result_ = -1;
  int32_t preset_ = -1;
  bool show_result_ = false;
};

}  // namespace online
