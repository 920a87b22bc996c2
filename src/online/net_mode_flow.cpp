/*
 * Takes the game online and back with a state machine of three steps, sign-in, start and stop,
 * where state_ picks the one that StepNetModeFlow advances. A successful sign-in leads straight
 * into the start, while the stop runs only when the owner begins it. The steps share one network
 * dialog, and the cloud reads and writes of the start go one after another through request slot 0.
 * ResetNetModeFlow has to come before a Begin call, because it gives the steps their dialog layer
 * and the start its cloud choice. Failures are stored as codes in the steps and turned into a
 * resting state once their message is gone.
 */
#include "online/net_mode_flow.h"

#include <vector>

#include "online/network_layer.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "scene/scene_dlg.h"

namespace online {

namespace {

// Messages of the shared network dialog.
constexpr int32_t kMsgStopping = 7;
constexpr int32_t kMsgConnecting = 9;
constexpr int32_t kMsgStartFailed = 10;
constexpr int32_t kMsgCloudFailed = 12;
constexpr int32_t kMsgSigningIn = 88;
constexpr int32_t kMsgCloudOffForAccount = 194;
constexpr int32_t kMsgCloudOffForApp = 195;

// The sign-in dialog's results.
constexpr int32_t kSignInDone = 1;
constexpr int32_t kSignInCancelled = 2;

// The stop keeps its dialog at least this many frames after the session
// wait has ended, so that "leaving" never flashes by.
constexpr int32_t kStopDialogFrames = 60;

// Kinds without a case get message 3; kSignInNoResult (-9998) is one of them.
int32_t SignInErrorMessage(int32_t kind) {
  switch (kind) {
    case kSignInRefused: return 1;
    case kSignInFailed: return 2;
    case -9997:
    case kSignInUserFailed:
    case -9994:
    case -9993: return 4;
    case kSignInOffline: return 89;
    case -9991: return 90;
    case -9990: return 91;
    case -9989: return 92;
    case -9988: return 93;
    case -9987: return 94;
    case -9986: return 95;
    default: return 3;
  }
}

// Five cloud failures share message 12. Codes without a case, such as kStartReceiveFailed and
// kStartBoardsFailed, get the general message 10.
int32_t StartErrorMessage(int32_t code) {
  switch (code) {
    case kStartCloudReadFailed:
    case kStartCounterWriteFailed:
    case kStartCounterWriteRefused:
    case kStartDownloadRefused:
    case kStartDownloadFailed: return kMsgCloudFailed;
    case kStartCloudOffForAccount: return kMsgCloudOffForAccount;
    case kStartCloudOffForApp: return kMsgCloudOffForApp;
    default: return kMsgStartFailed;
  }
}

}  // namespace

NetModeFlow::NetModeFlow(NetworkServices& services) : services_(services) {}

// Destroying a std::thread that is still joinable ends the program, so the measuring thread is
// joined first.
NetModeFlow::~NetModeFlow() { JoinConnectionThread(); }

// May be called at any time and more than once: without a running thread it only marks the
// measurement as done. With one, it blocks until the thread returns.
void NetModeFlow::JoinConnectionThread() {
  if (connection_thread_.joinable()) connection_thread_.join();
  connection_done_.store(true);
}

// Replaces all three steps with fresh ones, which puts the sign-in back to -1 (not started). The
// country code and the measured link kind keep their last values.
void NetModeFlow::ResetNetModeFlow(int32_t dialog_layer, bool read_cloud_data) {
  state_ = kFlowIdle;
  sign_in_ = NetSignInStep();
  sign_in_.dialogLayer = dialog_layer;
  start_ = NetStartStep();
  start_.readCloudData = read_cloud_data ? 1 : 0;
  start_.dialogLayer = dialog_layer;
  stop_ = NetStopStep();
  stop_.dialogLayer = dialog_layer;
}

// Busy and idle states also fall into the 3 of the default case, so the value means something only
// after StepNetModeFlow has returned false.
int32_t NetModeFlow::GetNetModeFlowResult() const {
  switch (state_) {
    case kFlowOnline: return 0;
    case kFlowCancelled: return 1;
    case kFlowStopped: return 2;
    case kFlowUnavailable: return 4;
    default: return 3;
  }
}

// Draws only in step states that have a message up: a finished sign-in (1) and a finished start
// (8) are left out.
void NetModeFlow::DrawNetModeFlow() {
  bool draw = false;
  if (state_ == kFlowSigningIn) draw = sign_in_.state == 0 || sign_in_.state == 2;
  if (state_ == kFlowStarting) draw = start_.state >= 1 && start_.state <= 9 && start_.state != 8;
  if (state_ == kFlowStopping) draw = stop_.state >= 1 && stop_.state <= 5;
  if (draw) services_.dialog().Draw();
}

bool NetModeFlow::StepNetModeFlow() {
  switch (state_) {
    case kFlowSigningIn: return StepSignIn();
    case kFlowStarting: return StepStart();
    case kFlowStopping: return StepStop();
    default: return false;
  }
}

// ---- sign-in ----

void NetModeFlow::SignInError(int32_t kind, int32_t detail) {
  services_.dialog().Open(SignInErrorMessage(kind), sign_in_.dialogLayer, 0);
  sign_in_.outcome = kind;
  sign_in_.state = 2;
  sign_in_.detail = detail;
  sign_in_.frameCounter = 0;
}

// Only leaves a request that the next StepSignIn picks up. It is ignored once the sign-in has
// finished or shows an error.
void NetModeFlow::CancelNetSignIn() {
  if (state_ == kFlowSigningIn && sign_in_.state == 0) cancel_requested_ = true;
}

void NetModeFlow::BeginNetSignIn() {
  state_ = kFlowSigningIn;
  cancel_requested_ = false;
  sign_in_.state = 0;
  sign_in_.frameCounter = 0;
  sign_in_.active = 0;
  sign_in_.storefrontWait = 0;
  // The services come up before the message opens and the network layer is asked for its sign-in
  // dialog; a negative answer ends the attempt with an error message.
  const int32_t init = services_.InitNetworkServices();
  if (init < 0) {
    SignInError(kSignInRefused, init);
    return;
  }
  services_.dialog().Open(kMsgSigningIn, sign_in_.dialogLayer, 0);
  const int32_t opened = services_.network().OpenSignInDialog();
  if (opened < 0) {
    SignInError(kSignInFailed, -975);
    return;
  }
  // Only an answer of exactly 0 means a dialog to update. After a positive one StepSignIn goes
  // straight to reading the result.
  sign_in_.active = opened == 0 ? 1 : 0;
}

int32_t NetModeFlow::StorefrontSignInPending() {
  storefront::Client& client = services_.network().layer().client();
  if (client.friends().BLoggedOn()) return 0;
  const int32_t status = client.net_utils().GetRelayNetworkStatus();
  // Counts one per call while the storefront keeps trying: calls 1 to 1800 answer 1, call 1801
  // answers -1.
  if (status == storefront::kRelayAttempting) return ++sign_in_.storefrontWait <= kStorefrontSignInWaitFrames ? 1 : -1;
  return status == storefront::kRelayFailed ? -1 : 0;
}

void NetModeFlow::SignInSucceeded() {
  CNetwork& network = services_.network();
  network.StartOnlineStatusWatch();
  network.SetSignedIn();
  // The local player's record also names the player to the session manager.
  int32_t filled = network.FillLocalUser();
  // A storefront that has no signed-in user left (its client stopped under
  // the sign-in) has no network layer to offer.
  if (filled >= 0 && network.local_user().user.id == 0) filled = kServicesStartFailed;
  // Outcome 3 shows no error message: the next step turns it into kFlowUnavailable, which the
  // owner reads as result 4.
  if (filled == kServicesStartFailed) {
    sign_in_.outcome = 3;
    sign_in_.state = 1;
    return;
  }
  if (filled < 0) {
    SignInError(kSignInUserFailed, filled);
    return;
  }
  OnlineLayer& layer = *network.context();
  const UserRecord& me = network.local_user();
  layer.users().SetUserData(me.user.id, me.name, kProfileValiditySeconds, 0, layer.client().ServerRealTime());
  // The storefront tells no country here: the record says "unknown".
  country_code_ = 0;
  layer.UpdateConnectionType();
  // The session's members become reachable peers only through the
  // signalling: a room's member queues wait on it.
  network.session().ActivateSessionSignaling();
  // Only marks the success; the start begins on the next step, in state 1 of StepSignIn.
  sign_in_.outcome = 0;
  sign_in_.state = 1;
}

// Returns true while the sign-in runs, shows an error or has just handed over to the start, and
// false once the flow rests.
bool NetModeFlow::StepSignIn() {
  CNetworkCommonDialog& dialog = services_.dialog();
  switch (sign_in_.state) {
    case 0: {
      sign_in_.frameCounter = (sign_in_.frameCounter + 1) % 60;
      dialog.Tick();
      // Looked at before the sign-in result, so a cancel wins even if the sign-in completes in the
      // same frame.
      if (cancel_requested_) {
        cancel_requested_ = false;
        services_.network().dialog().CloseIfOpen();
        sign_in_.active = 0;
        sign_in_.outcome = 1;
        sign_in_.state = 1;
        services_.host().PlaySystemSound(scene::kSeCancel);
        return true;
      }
      if (sign_in_.active != 0 && services_.network().UpdateSignInDialog()) return true;
      const int32_t r = services_.network().GetSignInResult();
      if (r == kSignInDone) {
        // Without the service's account the start would read the offline
        // answers (and call the saved data damaged).
        const int32_t pending = StorefrontSignInPending();
        // State 0 is kept, so the same result is read again next frame while the message stays up.
        if (pending > 0) return true;
        if (pending < 0) {
          SignInError(kSignInFailed, -1);
          return true;
        }
        SignInSucceeded();
      } else if (r == kSignInCancelled) {
        sign_in_.outcome = 1;
        sign_in_.state = 1;
        services_.host().PlaySystemSound(scene::kSeCancel);
      } else if (r == 0) {
        SignInError(kSignInNoResult, r);
      } else if (r == kServicesOwned) {
        SignInError(kSignInRefused, r);
      } else if (r == kServicesStartFailed) {
        SignInError(kSignInOffline, r);
      } else {
        SignInError(kSignInFailed, r);
      }
      return true;
    }
    case 2:
      // The error message holds the flow here until Tick returns false; only then does state 1 act
      // on the outcome.
      if (!dialog.Tick()) sign_in_.state = 1;
      return true;
    case 1:
      switch (sign_in_.outcome) {
        case 0: BeginStart(); break;
        case 1: state_ = kFlowCancelled; break;
        case 3: state_ = kFlowUnavailable; break;
        default: state_ = kFlowFailed; break;
      }
      // The dialog stays open when the start takes over, since BeginStart has already put its own
      // message in it. That also holds when BeginStart failed at once: state_ is kFlowStarting
      // then too, and StepStart shows the error.
      if (state_ != kFlowStarting) dialog.Close();
      return state_ == kFlowStarting;
    default: return true;
  }
}

// ---- start ----

void NetModeFlow::StartError(int32_t code, int32_t detail) {
  services_.dialog().Open(StartErrorMessage(code), start_.dialogLayer, 0);
  start_.result = code;
  start_.detail = detail;
  start_.state = 9;
  start_.frameCounter = 0;
}

// Leaves the step in state 1, or in state 9 when the receive thread or the leaderboard requests
// fail; in those cases the session wait thread is not started.
void NetModeFlow::BeginStart() {
  state_ = kFlowStarting;
  start_.state = 0;
  start_.result = 0;
  start_.detail = 0;
  services_.dialog().Open(kMsgConnecting, start_.dialogLayer, 0);
  NetServicesHost& host = services_.host();
  const int32_t receive = services_.StartReceiveThread();
  if (receive != 0) {
    StartError(kStartReceiveFailed, receive);
    return;
  }
  if (host.SetupLeaderboardRequests() < 0) {
    StartError(kStartBoardsFailed, 0);
    return;
  }
  services_.EndAllRequestSlots();
  services_.StartSessionWaitThread();
  // The console network's push-event registration has no counterpart on
  // this storefront: it is done as soon as it starts, with nothing to fail.
  start_.state = 1;
}

// Leaves start_.result alone on success, so an earlier kStartCloudReadFailed survives the
// download.
void NetModeFlow::StartDownload() {
  if (!services_.CloudData_StartDownload()) {
    StartError(kStartDownloadRefused, 0);
    return;
  }
  start_.state = 5;
}

bool NetModeFlow::StepStart() {
  CNetworkCommonDialog& dialog = services_.dialog();
  bool dialog_running = true;
  if (start_.state != 0 && start_.state != 8) {
    dialog_running = dialog.Tick();
    start_.frameCounter = (start_.frameCounter + 1) % 60;
  }
  switch (start_.state) {
    case 1:
      start_.state = 2;
      return true;
    case 2:
      // The close in the branch without cloud data needs a fully open window, so the step waits
      // for it here.
      if (!dialog.IsFullyOpen()) return true;
      if (start_.readCloudData != 0) {
        // Set before the request, because StartError moves the step to 9 and a later assignment
        // would lose that.
        start_.state = 3;
        if (!services_.CloudVariables_StartRead()) StartError(kStartCloudReadFailed, 0);
      } else {
        start_.state = 7;
        start_.result = 0;
        dialog.BeginClose();
      }
      return true;
    case 3: {
      if (services_.PollNetRequestSlot(0)) return true;
      // Both answers are taken before slot 0 is ended, which frees it for the next request.
      const int32_t r = services_.RequestSlotResult(0);
      const bool finished_cleanly = services_.CloudData_PollDownload();
      services_.EndRequestSlot(0);
      // Unlike a failed read, a cloud that is switched off for the account or the app ends the
      // start as failed.
      if (r == kNpCloudOffForAccount) {
        StartError(kStartCloudOffForAccount, 0);
      } else if (r == kNpCloudOffForApp) {
        StartError(kStartCloudOffForApp, 0);
      } else if (r < 0) {
        // The player goes online without the counters: the message says so
        // and the start goes on with the download.
        dialog.Open(StartErrorMessage(kStartCloudReadFailed), start_.dialogLayer, 0);
        start_.result = kStartCloudReadFailed;
        StartDownload();
      } else if (!finished_cleanly) {
        // A match was started and never finished: it counts as played.
        services_.CloudMatchCountA = NetworkServices::Saturating(services_.CloudMatchCountA);
        services_.CloudMatchCountB = NetworkServices::Saturating(services_.CloudMatchCountB);
        start_.state = 4;
        if (!services_.CloudCounters_StartWrite()) StartError(kStartCounterWriteFailed, 0);
      } else {
        StartDownload();
      }
      return true;
    }
    case 4: {
      if (services_.PollNetRequestSlot(0)) return true;
      const int32_t r = services_.RequestSlotResult(0);
      services_.EndRequestSlot(0);
      if (r >= 0) {
        StartDownload();
      } else {
        StartError(kStartCounterWriteRefused, r);
      }
      return true;
    }
    case 5: {
      if (services_.PollNetRequestSlot(0)) return true;
      const int32_t r = services_.RequestSlotResult(0);
      if (r < 0) {
        services_.EndRequestSlot(0);
        StartError(kStartDownloadFailed, r);
        return true;
      }
      // The host gets the downloaded bytes before the slot they came through is ended.
      services_.host().OnCloudDataDownloaded(services_.CloudData_DownloadedBytes(), country_code_);
      services_.EndRequestSlot(0);
      // Cleared before the thread exists: done afterwards, it could overwrite the thread's own
      // true and state 6 would wait forever.
      connection_done_.store(false);
      OnlineLayer* layer = services_.network().context();
      connection_thread_ = std::thread([this, layer] {
        if (layer != nullptr) layer->UpdateConnectionType();
        connection_done_.store(true);
      });
      start_.state = 6;
      return true;
    }
    case 6:
      // Polled so that the game thread does not stall on the measurement; the link kind is read
      // only after the join.
      if (!connection_done_.load()) return true;
      JoinConnectionThread();
      if (OnlineLayer* layer = services_.network().context()) connection_flag_ = layer->GetConnectionType();
      start_.state = 7;
      // A failed counter read keeps its code for start(), though the flow still ends online.
      if (start_.result != kStartCloudReadFailed) start_.result = 0;
      dialog.BeginClose();
      return true;
    case 7:
      // A window still opening refused the close: it is asked again.
      if (dialog.dialog().close_requested == 0) dialog.BeginClose();
      // Uses the answer of this step's Tick, taken before any close asked for just above.
      if (dialog_running) return true;
      dialog.Close();
      start_.state = 8;
      break;
    case 9:
      if (dialog_running) return true;
      dialog.Close();
      start_.state = 8;
      break;
    default: break;
  }
  // The start is finished: the cloud's failures still leave the player
  // online without the data.
  const int32_t r = start_.result;
  // For example, kStartDownloadFailed (-981) ends in kFlowOnline and result 0, while
  // kStartCounterWriteRefused (-983) ends in kFlowFailed and result 3.
  state_ = (r == 0 || r == kStartCloudReadFailed || r == kStartDownloadRefused || r == kStartDownloadFailed)
               ? kFlowOnline
               : kFlowFailed;
  return false;
}

// ---- stop ----

void NetModeFlow::BeginNetStop() {
  CNetwork& network = services_.network();
  network.StopOnlineStatusWatch();
  network.ResetSignIn();
  state_ = kFlowStopping;
  services_.dialog().Open(kMsgStopping, stop_.dialogLayer, 0);
  services_.RequestSessionWaitStop();
  stop_.state = 1;
  stop_.outcome = 0;
  stop_.frameCounter = 0;
}

bool NetModeFlow::StepStop() {
  CNetworkCommonDialog& dialog = services_.dialog();
  const bool dialog_running = dialog.Tick();
  switch (stop_.state) {
    case 1:
      // The wait thread is joined before the session is reset, so it is no longer running when the
      // session changes.
      if (!services_.SessionWaitEnded()) return true;
      services_.JoinSessionWait();
      services_.ResetNetworkSession();
      stop_.state = 2;
      stop_.frameCounter = 0;
      return true;
    case 2:
      // The counter starts at 0 on entering state 2, so the close is asked for on the 60th step
      // spent here.
      if (++stop_.frameCounter >= kStopDialogFrames) {
        dialog.BeginClose();
        stop_.state = 3;
      }
      return true;
    case 3:
      if (dialog.dialog().close_requested == 0) dialog.BeginClose();
      if (dialog_running) return true;
      dialog.Close();
      // The services go down only after the dialog has finished closing; kFlowStopped then gives
      // the owner result 2.
      services_.ShutdownNetworkServices();
      JoinConnectionThread();
      stop_.state = 4;
      state_ = kFlowStopped;
      return false;
    default: return false;
  }
}

}  // namespace online
