/*
 * Runs one online session as a state machine over the link: Start begins the sign-in, and each
 * Update does one step of the current state. A good sign-in passes through connected to watching;
 * an error or a cancel leads to the shut-down, and finished is set once that has run out. Cancel
 * only raises a flag that is read after the sign-in has ended, and Start clears it, so a cancel
 * must follow Start.
 */
#include "netmenu/net_connect_dialog.h"


namespace netmenu {

void CNetworkConnectDialog::Reset() {
  state_ = kIdle;
  layer_ = 0;
  active_ = cancel_ = connected_ = error_ = false;
  finished_ = true;
}

void CNetworkConnectDialog::Start() {
  layer_ = kConnectDialogLayer;
  active_ = true;
  cancel_ = finished_ = connected_ = error_ = false;
  // A start that fails is reported by the flow's own step, which ends it.
  if (link_.BeginSignIn() && !link_.SignInSilent()) link_.OpenMessage(kConnectMsgSigningIn, layer_);
  state_ = kConnecting;
}

void CNetworkConnectDialog::OpenError(int32_t id) {
  connected_ = false;
  error_ = true;
  link_.OpenMessage(id, layer_);
  state_ = kErrorShown;
}

// False leaves an earlier error standing, so the shut-down after an error message still ends with
// error set.
void CNetworkConnectDialog::BeginShutdown(bool with_error) {
  if (with_error) error_ = true;
  link_.BeginShutdown();
  state_ = kShuttingDown;
}

// The first condition that holds wins, so one message opens. True means the state has already
// changed and the caller must end its step.
bool CNetworkConnectDialog::CheckErrors() {
  if (link_.ConnectionLost()) {
    OpenError(kConnectMsgLost);
  } else if (link_.NetworkStatusBit()) {
    OpenError(kConnectMsgStatus);
  } else if (link_.SessionEventBit() && link_.FlowState() != 1) {
    // The sign-in raises the session's event bit itself: it is no error
    // while the flow is still signing in.
    OpenError(kConnectMsgSession);
  } else {
    return false;
  }
  return true;
}

void CNetworkConnectDialog::Update() {
  switch (state_) {
    case kConnecting: {
      if (CheckErrors()) return;
      if (link_.StepFlow()) return;
      const int32_t result = link_.FlowResult();
      if (result == 0) {
        connected_ = true;
        state_ = kConnected;
      } else if (result == 2 || result > 6) {
        // Results 2 and 7 come here; 1, 3, 5 and 6 fall to the last branch, an error without a
        // message of its own.
        OpenError(kConnectMsgFailed);
      } else if (result == 4) {
        OpenError(kConnectMsgSession);
      } else {
        BeginShutdown(true);
      }
      return;
    }
    case kConnected:
      if (cancel_) {
        BeginShutdown(false);
      } else {
        state_ = kWatching;
      }
      return;
    case kWatching:
      if (CheckErrors()) return;
      if (cancel_) BeginShutdown(false);
      return;
    case kErrorShown:
      if (cancel_) {
        BeginShutdown(false);
        return;
      }
      if (link_.StepMessage()) return;
      link_.CloseMessage();
      BeginShutdown(false);
      return;
    case kShuttingDown:
      if (link_.StepFlow()) return;
      active_ = false;
      finished_ = true;
      state_ = kFinished;
      return;
    default: return;
  }
}

}  // namespace netmenu
