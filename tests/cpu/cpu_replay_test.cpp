// A whole match of the computer against itself, recorded, written to a
// replay file, read back and played in a fresh battle: every frame of the
// playback sums as the recorded frame did, to the match's end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "battle/battle_finish.h"
#include "battle/battle_result.h"
#include "battle/battle_state_image.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/records/frame_input.h"
#include "battle/objects/pc_after_image.h"
#include "battle/base/replay_file.h"
#include "battle/replay_recorder.h"
#include "core/game_file.h"
#include "core/settings.h"
#include "cpu/btl_com.h"
#include "battle/battle_proc.h"
#include "cpu/cpu_controller.h"
#include "support/cpu_host.h"
#include "support/demo_battle.h"
#include "select/fighter_load.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

constexpr int32_t kReplayStateBlock = 24;

// The image's checksum without the recorder's own block, which a recording
// fills as it goes and a playback reads from.
uint64_t SumWithoutRecorder(const std::vector<uint8_t>& image) {
  std::vector<uint8_t> rest;
  for (const BtlStateBlockSpan& span : BtlState_Layout(false, image.data(), image.size())) {
    if (span.number == kReplayStateBlock) continue;
    rest.insert(rest.end(), image.begin() + static_cast<std::ptrdiff_t>(span.offset),
                image.begin() + static_cast<std::ptrdiff_t>(span.offset + span.size));
  }
  return BtlState_Checksum(rest.data(), rest.size());
}

// Both sides the computer's, the CPU's block in the image, the shortest
// match the settings give (one round to win at the highest damage, the
// 45-second timer), every battle from the same after-image trail.
class CpuReplayMatch {
 public:
  CpuReplayMatch() : saved_(core::GetSystemSettings().Battle) {
    core::BattleSettings& b = core::GetSystemSettings().Battle;
    b.Rounds = b.VsRounds = 1;
    b.RoundTime = b.VsRoundTime = 0;
    b.DamageLevel = 4;
    for (PLAYER_DATA& p : BtlState().PlayerData) {
      PcAfterImage_Clear(&p.after_image);
      p.after_image.range = 0;
    }
    selection::SetQuickBattleCpuSides(3);
  }
  ~CpuReplayMatch() {
    CReplayRecorder::Reset();
    selection::SetQuickBattleCpuSides(0);
    core::GetSystemSettings().Battle = saved_;
  }
  CpuReplayMatch(const CpuReplayMatch&) = delete;
  CpuReplayMatch& operator=(const CpuReplayMatch&) = delete;

 private:
  cpu::CpuController controller_{battle::BtlState()};
  test_support::WithCpuHost cpu_host_{controller_};
  core::BattleSettings saved_;
};

constexpr int64_t kMatchLimit = 4 * 45 * 60;

TEST(CpuReplay, ARecordedCpuMatchPlayedFromItsFileSumsAlikeEveryFrame) {
  CpuReplayMatch setup;
  std::vector<uint64_t> recorded;
  std::vector<uint8_t> first_image;
  int32_t winner = -2;
  std::string root;
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "cpu_replay_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    ASSERT_NE(::mkdtemp(buf.data()), nullptr);
    root = buf.data();
  }
  const std::string old_save = core::GetSaveRoot();
  core::SetSaveRoot(root);
  {
    CReplayRecorder::StartRecording();
    DemoBattle b;
    ASSERT_TRUE(b.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
    while (static_cast<int64_t>(recorded.size()) < kMatchLimit && !BtlRound_IsMatchOver()) {
      b.Step(FrameInput{});
      recorded.push_back(SumWithoutRecorder(b.Save()));
      if (recorded.size() == 1) first_image = b.Save();
    }
    ASSERT_TRUE(BtlRound_IsMatchOver()) << "the match did not end in " << recorded.size() << " frames";
    winner = BtlResult_Get().winner;
    std::string message;
    ASSERT_TRUE(ReplayFile_Save("./Replay/cpu_match.rep", Replay_GetHeader(), BtlState().ReplayInput, &message)) << message;
  }
  ASSERT_FALSE(BtlState().ReplayInput.rounds.empty());
  std::printf("recorded %zu frames, %zu rounds, winner %d\n", recorded.size(), BtlState().ReplayInput.rounds.size(), winner);

  // A fresh battle: nothing of the recording is left but the file.
  CReplayRecorder::Reset();
  for (int32_t& rule : BtlState().BtlSessionWords.replay_start_param) rule = 2;
  ReplayHeader header;
  ReplayInputData replay;
  std::string message;
  ASSERT_TRUE(ReplayFile_Load("./Replay/cpu_match.rep", &header, &replay, &message)) << message;
  core::SetSaveRoot(old_save);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  EXPECT_EQ(header.rules[1], 4u) << "the damage level the match was fought at";
  EXPECT_EQ(header.winner, winner);
  // The settings have changed since: the replay's own rules hold.
  core::BattleSettings& settings = core::GetSystemSettings().Battle;
  settings.Rounds = settings.VsRounds = 2;
  settings.RoundTime = settings.VsRoundTime = 2;
  settings.DamageLevel = 0;
  ASSERT_TRUE(CReplayRecorder::StartPlayback(header, replay));
  DemoBattle b;
  ASSERT_TRUE(b.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
  for (size_t f = 0; f < recorded.size(); ++f) {
    b.Step(FrameInput{});
    ASSERT_EQ(SumWithoutRecorder(b.Save()), recorded[f])
        << "frame " << f << (f == 0 ? ": " + FirstDifferingBlock(first_image, b.Save()) : std::string());
  }
  EXPECT_TRUE(BtlRound_IsMatchOver());
  EXPECT_EQ(BtlResult_Get().winner, winner);
}

}  // namespace
