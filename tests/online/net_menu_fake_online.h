// A network menu's online side for in-process tests, with the demo data
// set's dialog table: every loss word, the board upload's answers and an
// outside lobby join set by the test; the rest answers "nothing happens".
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/game_file.h"
#include "netmenu/network_menu.h"
#include "online/network_dialog.h"

namespace netmenu::fake_online {

struct FakeOnline : NetMenuOnline {
  FakeOnline() {
    core::SetDataRoot(GAME_DATA_ROOT);
    EXPECT_TRUE(dialog.NetDialogTable_Load());
  }
  void UpdateFrame() override {}
  bool SessionLost() override { return session_lost; }
  bool NetworkLost() override { return network_lost; }
  bool StorefrontLost() override { return storefront_lost; }
  int32_t FlowState() override { return 0; }
  void BeginSignIn() override {}
  bool StepFlow() override { return false; }
  int32_t FlowResult() override { return 0; }
  void BeginFlowEnd() override {}
  void DrawFlow() override {}
  online::CNetworkCommonDialog& Dialog() override { return dialog; }
  bool StartRecordUpload() override {
    ++uploads;
    return upload_starts;
  }
  bool PollRecordUpload() override { return upload_polls-- > 0; }
  int32_t RecordUploadResult() override { return upload_result; }
  void EndRecordUpload() override { ++upload_ends; }
  bool IsSessionConnecting() override { return false; }
  void ResetAndLeaveSession() override {}
  bool IsTaskBusy() override { return false; }
  bool InRoom() override { return in_room; }
  void ClearBattleLeftovers(bool) override {}
  bool LobbyJoinPending() override { return lobby_join; }
  std::string PlayerName() override { return "Tester"; }

  online::CNetworkCommonDialog dialog;
  bool session_lost = false, network_lost = false, storefront_lost = false, lobby_join = false, in_room = false;
  bool upload_starts = true;
  int32_t uploads = 0, upload_ends = 0, upload_polls = 3, upload_result = 0;
};

}  // namespace netmenu::fake_online
