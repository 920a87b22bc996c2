// Public header of src/netmenu (namespace netmenu): going online from a
// scene outside the network menu.
//
// `CNetworkConnectDialog` drives the online mode flow's sign-in and then
// watches the connection while its owner's scene runs: a lost connection
// (69), the network layer's status bit (68) or the session's event bit
// outside the sign-in (67) opens an error message, and every error leads
// to the flow's shut-down; the owner reads four result bytes and may ask
// it to end. Game thread only.
#pragma once

#include <cstdint>

#include "online/screen_side_dialog.h"

namespace netmenu {

// What the connect dialog drives.
class ConnectDialogLink {
 public:
  virtual ~ConnectDialogLink() = default;
  // The flow reset into its sign-in with the services started and the
  // sign-in begun (false: a start failed; the flow's own step reports it).
  virtual bool BeginSignIn() = 0;
  virtual bool SignInSilent() = 0;
  // One step of the online flow: true while it runs; then its result
  // (0 signed in, 2 and above 6 failed, 4 session lost, 1, 3, 5, 6 ended).
  virtual bool StepFlow() = 0;
  virtual int32_t FlowResult() = 0;
  // 1 while the flow is in its sign-in state.
  virtual int32_t FlowState() = 0;
  virtual bool ConnectionLost() = 0;
  virtual bool NetworkStatusBit() = 0;
  virtual bool SessionEventBit() = 0;
  // The flow's shut-down begun (its message 7 unless that step is silent;
  // the network workers asked to stop).
  virtual void BeginShutdown() = 0;
  // The shared network dialog: open a message, step it (true while it
  // runs), close it.
  virtual void OpenMessage(int32_t id, int32_t layer) = 0;
  virtual bool StepMessage() = 0;
  virtual void CloseMessage() = 0;
};

inline constexpr int32_t kConnectDialogLayer = 520;
inline constexpr int32_t kConnectMsgSigningIn = 88;
inline constexpr int32_t kConnectMsgLost = 69;
inline constexpr int32_t kConnectMsgStatus = 68;
inline constexpr int32_t kConnectMsgSession = 67;
inline constexpr int32_t kConnectMsgFailed = 89;

class CNetworkConnectDialog {
 public:
  enum State : int32_t {
    kIdle = -1, kConnecting = 0, kConnected = 1, kWatching = 2, kErrorShown = 3, kShuttingDown = 4, kFinished = 5,
  };
  explicit CNetworkConnectDialog(ConnectDialogLink& link) : link_(link) {}

  void Start();
  void Update();
  void Cancel() { cancel_ = true; }
  void Reset();

  int32_t state() const { return state_; }
  int32_t layer() const { return layer_; }
  bool active() const { return active_; }
  bool finished() const { return finished_; }
  bool connected() const { return connected_; }
  bool error() const { return error_; }

 private:
  void OpenError(int32_t id);
  void BeginShutdown(bool with_error);
  bool CheckErrors();

  ConnectDialogLink& link_;
  int32_t state_ = kIdle;
  int32_t layer_ = 0;
  bool active_ = false;
  bool cancel_ = false;
  bool finished_ = true;
  bool connected_ = false;
  bool error_ = false;
};

// The notice presentation of the network screens' messages.
using online::CScreenSideDialog;
using online::ScreenSideHoldFrames;
using online::ScreenSideLineX;

}  // namespace netmenu
