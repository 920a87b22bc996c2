// Public header of src/online (namespace online): the online mode flow.
//
// The one sequence that takes the game from offline into an online-ready
// state and back: it signs the player in, starts the network services and
// their threads, reads the match counters and the player's data from the
// title cloud storage, and, when the player leaves online play, stops it
// all again. It has no screen: the scene that owns it resets it with the
// dialog layer, calls StepNetModeFlow once a frame, DrawNetModeFlow once a
// frame, and reads GetNetModeFlowResult once the step reports that it
// rests: 0 online and ready, 1 sign-in cancelled, 2 stopped, 4 network layer
// unavailable, 3 anything else (the owner then calls BeginNetStop and waits
// for 2). What the player sees while waiting is the shared network dialog.
// Game thread only; the connection-type thread only measures the link.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace online {

class NetworkServices;

// Sign-in error kinds (the outcome of a failed sign-in).
enum : int32_t {
  kSignInRefused = -10000,
  kSignInFailed = -9999,
  kSignInNoResult = -9998,
  kSignInUserFailed = -9995,
  kSignInOffline = -9992,
};
// Start-step codes.
enum : int32_t {
  kStartRegistrationFailed = -995,
  kStartReceiveFailed = -994,
  kStartBoardsFailed = -992,
  kStartCloudReadFailed = -985,
  kStartCounterWriteFailed = -984,
  kStartCounterWriteRefused = -983,
  kStartDownloadRefused = -982,
  kStartDownloadFailed = -981,
  kStartCloudOffForAccount = -978,
  kStartCloudOffForApp = -977,
};
// Flow states.
enum : int32_t {
  kFlowIdle = 0,
  kFlowSigningIn = 1,
  kFlowStarting = 2,
  kFlowOnline = 4,
  kFlowCancelled = 5,
  kFlowFailed = 6,
  kFlowUnavailable = 8,
  kFlowStopping = 11,
  kFlowStopped = 12,
};

struct NetSignInStep {
  int32_t state = -1;  // -1 not started, 0 running, 1 finished, 2 showing its error
  int32_t frameCounter = 0;
  int32_t outcome = 0;  // 0 signed in, 1 cancelled, 3 network refused, or an error kind
  int32_t detail = 0;
  int32_t dialogLayer = 0;
  uint8_t active = 0;  // the sign-in dialog of the network layer runs
  int32_t storefrontWait = 0;  // frames waited on the storefront's own sign-in
};

// Frames the sign-in waits, its message up, for a storefront that is still
// signing in to its service (its first try can miss its deadline on a slow
// or lossy link, or come before the server is up); then it has failed.
inline constexpr int32_t kStorefrontSignInWaitFrames = 1800;

struct NetStartStep {
  int32_t state = 0;  // 0 .. 9
  uint8_t readCloudData = 0;
  int32_t frameCounter = 0;
  int32_t result = 0;
  int32_t detail = 0;
  int32_t dialogLayer = 0;
};

struct NetStopStep {
  int32_t state = 0;  // 0 idle, 1 .. 3 running, 4 finished
  int32_t frameCounter = 0;
  int32_t outcome = 0;
  int32_t dialogLayer = 0;
};

class NetModeFlow {
 public:
  explicit NetModeFlow(NetworkServices& services);
  ~NetModeFlow();
  NetModeFlow(const NetModeFlow&) = delete;
  NetModeFlow& operator=(const NetModeFlow&) = delete;

  // The arcade result passes layer 500 without the cloud read; the network
  // menu 200 or 520 and the replay menu 520, both with it.
  void ResetNetModeFlow(int32_t dialog_layer, bool read_cloud_data);
  void BeginNetSignIn();
  // The player called the sign-in off (the cancel button while "signing
  // in" shows): the sign-in ends as cancelled, result 1, with no message.
  // The storefront here shows no sign-in screen of its own to cancel.
  void CancelNetSignIn();
  void BeginNetStop();
  // True while the flow is busy; false once it rests.
  bool StepNetModeFlow();
  int32_t GetNetModeFlowResult() const;
  void DrawNetModeFlow();

  int32_t state() const { return state_; }
  const NetSignInStep& sign_in() const { return sign_in_; }
  const NetStartStep& start() const { return start_; }
  const NetStopStep& stop() const { return stop_; }
  // The player's country (two letters, the first in the high byte; 0
  // unknown) and the link kind measured after the start (1 wireless).
  uint16_t country_code() const { return country_code_; }
  int32_t connection_flag() const { return connection_flag_; }

 private:
  bool StepSignIn();
  // Whether the storefront has not signed in to its service yet: 1 while
  // it still tries (and the wait lasts), -1 once it gave up or the wait
  // ran out, 0 when signed in or it has no service to sign in to.
  int32_t StorefrontSignInPending();
  void SignInSucceeded();
  void SignInError(int32_t kind, int32_t detail);
  void BeginStart();
  bool StepStart();
  void StartError(int32_t code, int32_t detail);
  void StartDownload();
  bool StepStop();
  void JoinConnectionThread();

  NetworkServices& services_;
  int32_t state_ = kFlowIdle;
  NetSignInStep sign_in_;
  NetStartStep start_;
  NetStopStep stop_;
  uint16_t country_code_ = 0;
  int32_t connection_flag_ = 0;
  bool cancel_requested_ = false;
  std::thread connection_thread_;
  std::atomic<bool> connection_done_{true};
};

}  // namespace online
