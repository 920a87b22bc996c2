// A replay menu host for the replay screens' tests: names from a small
// table, a menu pad and a playback set-up whose answer the test chooses,
// counting what the screens ask.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "replay/replay_menu.h"

class FakeReplayHost : public replay::ReplayMenuHost {
 public:
  int32_t MenuPad() override { return menu_pad; }
  const char* CharaName(int32_t chara) override {
    const auto it = names.find(chara);
    return it != names.end() ? it->second.c_str() : nullptr;
  }
  bool SetUpPlayback(const battle::ReplayHeader&, const battle::ReplayInputData&, std::string* why) override {
    ++set_ups;
    if (!set_up) *why = "refused here";
    return set_up;
  }
  bool CheckPlayback(const battle::ReplayHeader&, const battle::ReplayInputData&, std::string* why) override {
    ++checks;
    if (!check) *why = "checked here";
    return check;
  }

  bool OnlineReady() override {
    ++online_asks;
    return online;
  }
  void StartOnlineConnect() override {
    ++connects;
    connect_steps = 0;
    phase = kSigningIn;
  }
  // The sign-in takes connect_frames steps and ends as connect_result says;
  // online play ends end_frames steps after it is asked to.
  int32_t StepOnlineConnect() override {
    switch (phase) {
      case kSigningIn:
        if (++connect_steps < connect_frames) return 0;
        online = connect_result > 0;
        phase = online ? kOnline : kAtRest;
        return connect_result;
      case kOnline: return 1;
      case kEnding:
        if (++end_steps < end_frames) return 0;
        online = false;
        phase = kAtRest;
        return -1;
      default: return -1;
    }
  }
  void EndOnline() override {
    ++ends;
    if (phase != kOnline) return;
    end_steps = 0;
    phase = kEnding;
  }
  void DrawOnlineConnect() override {
    if (phase == kSigningIn) ++connect_draws;
  }

  int32_t menu_pad = -1;
  // Asked by every drawn row too: the list is up once this grows.
  int32_t online_asks = 0;
  // The sign-in: its frames and its end (1 online, -1 not).
  bool online = false;
  int32_t connect_frames = 3;
  int32_t connect_result = 1;
  int32_t end_frames = 4;
  int32_t connects = 0;
  int32_t connect_steps = 0;
  int32_t connect_draws = 0;
  int32_t ends = 0;
  int32_t end_steps = 0;
  enum Phase { kAtRest, kSigningIn, kOnline, kEnding };
  Phase phase = kAtRest;
  std::map<int32_t, std::string> names;
  bool set_up = true;
  bool check = true;
  int32_t set_ups = 0;
  int32_t checks = 0;
};
