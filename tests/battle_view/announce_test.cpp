// The announcers: the calls' timing as the battle keeps it, the animations
// the view builds from it, and the round call heard from the mixer.
#include "battle_view/announce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_call_log.h"
#include "audio/sound_device.h"
#include "audio/sound_volumes.h"
#include "battle/announcers.h"
#include "battle/battle_words.h"
#include "battle/hits/chara_calls.h"
#include "battle/objects/chara_data.h"
#include "battle/records/win_mark.h"
#include "battle_view/battle_presenter.h"
#include "content/content_catalogue.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "battle/base/runner_input.h"
#include "support/demo_battle.h"
#include "support/offline_presenter.h"
#include "platform/al_sound.h"
#include "battle/battle_state.h"

using namespace audio;
using namespace core;
using namespace battle;

namespace {

using battle_view::g_BtlAnnounce;

class Announcers : public ::testing::Test {
 protected:
  void SetUp() override {
    g_BtlSetting.game_mode = 0;
    g_BtlSetting.single_play_kind = kSinglePlayNormal;
    BtlAnnounce_Reset();
  }
  void TearDown() override { g_BtlAnnounce.ReleaseBattle(); }
  BtlAnnouncers& A() { return Btl_GetAnnouncers(); }
  // Builds a round call of `kind` the way the round start does.
  void StartRound(int32_t kind, int32_t rounds_to_win = 2) {
    A().round.kind = kind;
    A().round.rounds_to_win = rounds_to_win;
    if (kind == -3) A().fight.ended = 1;
    A().round.Build();
    if (A().round.IsFirstCall()) A().round.version_stage = 1;
  }
};

TEST_F(Announcers, ALaterRoundIsCalledAtOnceAndTheFightCallFollowsItsEnd) {
  StartRound(1);
  BtlAnnounce_Step();
  EXPECT_EQ(A().round.called, 0);
  BtlAnnounce_Step();
  EXPECT_EQ(A().round.called, 1) << "called on the second update (frame 1)";
  int32_t step = 2;
  for (; A().round.active != 0 && step < 200; ++step) {
    EXPECT_EQ(A().fight.active, 0) << step;
    BtlAnnounce_Step();
  }
  EXPECT_EQ(step, 81) << "the update of frame 80 turns the call off";
  EXPECT_EQ(A().fight.active, 1) << "the FIGHT call starts in the same step";
  int32_t fight_steps = 0;
  while (A().fight.ended == 0 && fight_steps < 200) {
    BtlAnnounce_Step();
    ++fight_steps;
  }
  EXPECT_EQ(A().fight.frame, 41) << "ended once its frame reached 40";
  while (A().fight.active != 0 && fight_steps < 200) {
    BtlAnnounce_Step();
    ++fight_steps;
  }
  EXPECT_EQ(A().fight.frame, 61) << "gone at frame 60";
  for (int32_t i = 0; i < 100; ++i) BtlAnnounce_Step();
  EXPECT_EQ(A().fight.active, 0) << "built once a round";
}

TEST_F(Announcers, TrainingHasNoRoundCallAndNoFightCall) {
  StartRound(-3);
  EXPECT_EQ(A().round.intro_stage, 255);
  BtlAnnounce_Step();
  EXPECT_EQ(A().round.active, 0);
  EXPECT_TRUE(A().round.IsIntroDone());
  for (int32_t i = 0; i < 10; ++i) BtlAnnounce_Step();
  EXPECT_EQ(A().fight.active, 0);
  g_BtlAnnounce.Follow(A());
  EXPECT_EQ(g_BtlAnnounce.Round().set.FindIndex("ROUND_CALL"), -1);
}

TEST_F(Announcers, AFirstRoundWaitsForItsIntroAndItsRelease) {
  // A fighter still in its entrance: the recording phase is not over.
  PLAYER_DATA& fighter = BtlState().PlayerData[0];
  fighter.exist = 1;
  fighter.round_move_flags = 0;
  BtlState().BtlActiveFighter[0] = &fighter;
  A().round.kind = 0;
  A().round.Build();
  for (int32_t i = 0; i < 200; ++i) BtlAnnounce_Step();
  EXPECT_EQ(A().round.called, 0) << "never released: the call waits";
  EXPECT_EQ(A().round.version_stage, 0);
  EXPECT_EQ(A().round.active, 1);
  // The entrance ends: the next step releases the call, which starts at once
  // as the intro is long over.
  fighter.round_move_flags = kRoundMoveEntranceDone;
  BtlAnnounce_Step();
  EXPECT_EQ(A().round.version_stage, 100);
  EXPECT_EQ(A().round.call_frame, A().round.frame);
  // An entrance that never ends holds the call for 900 frames at most.
  BtlAnnounce_Reset();
  fighter.round_move_flags = 0;
  A().round.kind = 0;
  A().round.Build();
  while (A().round.frame <= 900) BtlAnnounce_Step();
  EXPECT_EQ(A().round.version_stage, 0);
  BtlAnnounce_Step();
  EXPECT_EQ(A().round.version_stage, 100) << "released past the entrances' limit, and the call starts";
  fighter.exist = 0;
  BtlState().BtlActiveFighter[0] = nullptr;
  BtlAnnounce_Reset();
  StartRound(0);
  EXPECT_TRUE(A().round.IsFirstCall());
  for (int32_t i = 0; i <= 91; ++i) BtlAnnounce_Step();
  EXPECT_EQ(A().round.call_frame, 92) << "started by the update of frame 91";
  EXPECT_EQ(A().round.end_frame, 171);
  EXPECT_EQ(A().round.version_stage, 100);
}

// The round set-up holds the fighters (no input); the round call lets them
// take their round-start commands, and the FIGHT call's finish lets them go.
TEST_F(Announcers, TheFightersAreHeldUntilTheFightCallEnds) {
  EXPECT_EQ(Btl_GetRoundCallState(), kMoveModeDisable) << "the round set-up holds them";
  StartRound(1);
  BtlAnnounce_Step();
  EXPECT_EQ(Btl_GetRoundCallState(), kMoveModeLimit) << "a later round's call starts at once";
  int32_t steps = 1;
  for (; A().fight.ended == 0 && steps < 400; ++steps) {
    EXPECT_EQ(Btl_GetRoundCallState(), kMoveModeLimit) << steps;
    BtlAnnounce_Step();
  }
  EXPECT_EQ(Btl_GetRoundCallState(), kMoveModeEnable) << "free once the FIGHT call reached its finish time";
  EXPECT_EQ(A().fight.frame, 41);
  EXPECT_EQ(steps, 81 + 41);
  // Without a round call the first step lets them go.
  BtlAnnounce_Reset();
  StartRound(-3);
  BtlAnnounce_Step();
  EXPECT_EQ(Btl_GetRoundCallState(), kMoveModeEnable);
  // A first round holds them through its intro.
  BtlAnnounce_Reset();
  StartRound(0);
  for (int32_t i = 0; i <= 90; ++i) {
    BtlAnnounce_Step();
    ASSERT_EQ(Btl_GetRoundCallState(), kMoveModeDisable) << i;
  }
  BtlAnnounce_Step();
  EXPECT_EQ(Btl_GetRoundCallState(), kMoveModeLimit) << "the call starts with the update of frame 91";
  // A lesson has no round call: the lesson lets them go once its start talk
  // is over (the headless battle's lessons have none: at the first step).
  g_BtlSetting.game_mode = 4;
  BtlAnnounce_Reset();
  BtlAnnounce_StartRound();
  EXPECT_EQ(Btl_GetRoundCallState(), kMoveModeDisable);
  BtlAnnounce_Step();
  EXPECT_EQ(Btl_GetRoundCallState(), kMoveModeEnable);
  Btl_SetRoundCallState(kMoveModeDisable);
  BtlAnnounce_Step();
  EXPECT_EQ(Btl_GetRoundCallState(), kMoveModeDisable) << "let go once a round: a hold after it stays";
  Btl_SetRoundCallState(kMoveModeEnable);
}

TEST_F(Announcers, SkipIntroStopsWhenTheCallGoesOff) {
  StartRound(-3);
  A().round.SkipIntro();
  EXPECT_EQ(A().round.active, 0);
  StartRound(0);
  A().round.SkipIntro();
  EXPECT_EQ(A().round.frame, 91);
}

// A battle that skips the first round's recording phase hides the
// recording marks and is past the intro at once; a later round's call has
// no marks to hide and only skips.
TEST_F(Announcers, HidingTheRecordingMarksSkipsTheFirstRoundsIntro) {
  StartRound(0);
  g_BtlAnnounce.Follow(A());
  const auto rec_view = [&](const char* name) {
    const scene::CPaniData_Anime* a = g_BtlAnnounce.Round().set.FindByName(name);
    return a == nullptr ? -1 : a->GetView();
  };
  ASSERT_EQ(rec_view("REC_CALL"), 1) << "a first call shows its recording marks";
  A().round.HideRecordingMarks();
  EXPECT_EQ(A().round.marks_hidden, 1);
  EXPECT_EQ(A().round.frame, 91);
  g_BtlAnnounce.Follow(A());
  EXPECT_EQ(rec_view("REC_CALL"), 0);
  EXPECT_EQ(rec_view("REC_CALL_T"), 0);
  BtlAnnounce_Step();
  EXPECT_EQ(A().round.version_stage, 100) << "the call starts with the next step";
  BtlAnnounce_Reset();
  EXPECT_EQ(A().round.marks_hidden, 0) << "the next round shows them again";
  StartRound(1);
  A().round.HideRecordingMarks();
  EXPECT_EQ(A().round.marks_hidden, 0);
}

// The round start of a battle whose entrances are skipped (a replay
// recorded or played back) skips the recording phase with the marks: the
// first call is past its intro and released at once. Otherwise the call
// waits for the entrances.
TEST_F(Announcers, TheRoundStartSkipsTheRecordingPhaseOnlyWhereTheEntrancesAreSkipped) {
  const int32_t rounds_to_win = Btl_GetRoundsToWin();
  Btl_SetRoundsToWin(2);
  for (const int32_t replay_mode : {0, kReplayModeRecord, kReplayModePlayback}) {
    BtlState().BtlSessionWords.replay_mode = replay_mode;
    BtlAnnounce_Reset();
    BtlAnnounce_StartRound();
    ASSERT_EQ(A().round.kind, 0);
    const bool skipped = replay_mode != 0;
    EXPECT_EQ(A().round.marks_hidden, skipped ? 1 : 0) << replay_mode;
    EXPECT_EQ(A().round.frame, skipped ? 91 : 0) << replay_mode;
    EXPECT_EQ(A().round.version_stage, skipped ? 1 : 0) << replay_mode;
  }
  BtlState().BtlSessionWords.replay_mode = 0;
  Btl_SetRoundsToWin(rounds_to_win);
}

TEST_F(Announcers, RoundKindFollowsTheMatch) {
  RoundCallContext c;
  c.round_index = 2;
  EXPECT_EQ(BtlAnnounce_RoundKind(c), 2);
  c.both_match_point = true;
  EXPECT_EQ(BtlAnnounce_RoundKind(c), -1);
  c.extra_round = true;
  EXPECT_EQ(BtlAnnounce_RoundKind(c), -2);
  c.training = true;
  EXPECT_EQ(BtlAnnounce_RoundKind(c), -3);
  A().round.kind = -1;
  A().round.rounds_to_win = 1;
  EXPECT_TRUE(A().round.IsFirstCall()) << "a one-round match";
  A().round.rounds_to_win = 2;
  EXPECT_FALSE(A().round.IsFirstCall());
}

TEST_F(Announcers, KoWithoutAnnouncementKeepsThePreviousTimes) {
  A().ko.variant = 9;
  A().ko.Build();
  EXPECT_EQ(A().ko.finish_time, 180);
  A().ko.Reset();
  A().ko.no_announce = 1;
  A().ko.variant = 0;
  A().ko.Build();
  EXPECT_EQ(A().ko.finish_time, 180);
  A().win.kind = 0;
  A().win.Build();
  BtlAnnounce_Step();
  EXPECT_EQ(A().win.done, 1) << "no winner call ends at its first update";
}

TEST_F(Announcers, StateImageRoundTrips) {
  StartRound(2);
  A().win.kind = 1;
  A().win.side = 1;
  A().win.chara = 1;
  A().win.Build();
  for (int32_t i = 0; i < 30; ++i) BtlAnnounce_Step();
  std::vector<uint8_t> image(kBtlAnnouncersImageSize);
  ASSERT_EQ(BtlAnnounce_SaveState(image.data()), 140);
  const BtlAnnouncers saved = A();
  for (int32_t i = 0; i < 30; ++i) BtlAnnounce_Step();
  ASSERT_EQ(BtlAnnounce_LoadState(image.data()), 140);
  EXPECT_EQ(A().round.frame, saved.round.frame);
  EXPECT_EQ(A().win.frame, saved.win.frame);
  EXPECT_EQ(A().win.chara, 1);
  // The view catches up with a loaded state quietly and lands on its frame.
  g_BtlAnnounce.Follow(A());
  EXPECT_EQ(g_BtlAnnounce.Round().frames, A().round.frame);
  EXPECT_EQ(g_BtlAnnounce.Winner().frames, A().win.frame);
}

TEST_F(Announcers, TheViewBuildsEachCallsParts) {
  StartRound(1);
  A().win.kind = 4;
  A().win.Build();
  g_BtlAnnounce.Follow(A());
  for (const char* name : {"ROUND_CALL_BACK", "ROUND_CALL_EFFECT", "ROUND_CALL"})
    EXPECT_GE(g_BtlAnnounce.Round().set.FindIndex(name), 0) << name;
  EXPECT_EQ(g_BtlAnnounce.Round().set.FindIndex("REC_CALL"), -1) << "only a first call shows the recording mark";
  EXPECT_GE(g_BtlAnnounce.Winner().set.FindIndex("KOWINNER_CALL"), 0);
  EXPECT_GE(g_BtlAnnounce.Winner().set.FindIndex("BACK_LINE"), 0);
  EXPECT_EQ(g_BtlAnnounce.Winner().set.FindIndex("KOWINNERCHARA_CALL"), -1) << "a draw calls no name";
  A().win.kind = 1;
  A().win.Build();
  g_BtlAnnounce.Follow(A());
  EXPECT_GE(g_BtlAnnounce.Winner().set.FindIndex("KOWINNERCHARA_CALL"), 0);
}

TEST(AnnounceVersion, OffsetsOfTheVersionParts) {
  int32_t o[6];
  battle_view::BtlAnnounce_VersionOffsets(7, o);
  const int32_t seven[6] = {0, -1, 0, 7, 14, 23};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(o[i], seven[i]) << i;
  battle_view::BtlAnnounce_VersionOffsets(12, o);
  const int32_t twelve[6] = {-9, -9, 0, 7, 14, 23};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(o[i], twelve[i]) << i;
}

// The first round call's music title comes from the demo data's music list
// by the battle music number; a number without a title shows none.
TEST(AnnounceMusicTitle, TheBattleMusicsTitleFromTheMusicList) {
  SetDataRoot(GAME_DATA_ROOT);
  ASSERT_TRUE(content::ContentCatalogue_LoadMusicList());
  const int32_t saved = BattleBgmNumber_Get();
  BattleBgmNumber_Set(1);
  ASSERT_NE(battle_view::GetMusicTitle(), nullptr);
  EXPECT_STREQ(battle_view::GetMusicTitle(), "Sawtooth Tide");
  for (int32_t number : {-1, 2, 39, 100, 5000}) {
    BattleBgmNumber_Set(number);
    EXPECT_EQ(battle_view::GetMusicTitle(), nullptr) << number;
  }
  BattleBgmNumber_Set(0);
  EXPECT_STREQ(battle_view::GetMusicTitle(), "Square Steps");
  content::ContentCatalogue_Release();
  EXPECT_EQ(battle_view::GetMusicTitle(), nullptr) << "no list, no title";
  EXPECT_FALSE(content::ContentCatalogue_LoadMusicList("./System/NoSuchList.ini"));
  EXPECT_EQ(content::ContentCatalogue_GetMusicTitle(0), nullptr);
  BattleBgmNumber_Set(saved);
  SetDataRoot(".");
  // The title fades in over the call's first 30 frames (end frame - 80 on).
  EXPECT_EQ(battle_view::BtlAnnounce_MusicTitleAlpha(100, 200), 0);
  EXPECT_EQ(battle_view::BtlAnnounce_MusicTitleAlpha(120, 200), 0);
  EXPECT_EQ(battle_view::BtlAnnounce_MusicTitleAlpha(135, 200), 127);
  EXPECT_EQ(battle_view::BtlAnnounce_MusicTitleAlpha(149, 200), 246);
  EXPECT_EQ(battle_view::BtlAnnounce_MusicTitleAlpha(150, 200), 255);
  EXPECT_EQ(battle_view::BtlAnnounce_MusicTitleAlpha(400, 200), 255);
}

TEST(AnnounceLoad, NamePicturesOnlyForTheTwoSides) {
  EXPECT_FALSE(battle_view::BtlAnnounce_LoadCharaNamePat(2, "demo_a"));
  EXPECT_FALSE(g_BtlAnnounce.LoadChara(-1, "demo_a"));
}

// The round start builds the call; the battle's announcer step and the
// battle view's part of the frame (what the battle process calls every
// frame) then run it. The spoken round number is heard in the mix.
TEST(AnnounceSound, TheRoundCallIsHeardAtRoundStart) {
  SetDataRoot(GAME_DATA_ROOT);
  ASSERT_TRUE(CreateSoundDevice(vrk::SoundOutput::kLoopback));
  ASSERT_TRUE(GetSoundDevice()->has_output);
  SoundEffectManager().effects_muted = 0;
  // As the sound start-up loads the system sounds, at the options' volumes.
  SetSeListStrParam("");
  ASSERT_TRUE(LoadNormalSeList());
  ReloadNormalSeFiles();
  ApplyBgmVolume();
  CSEff_ElementList* list = SoundEffectManager().FindList("normal_se");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->At(78), nullptr) << "the demo data's \"round two\" call";

  g_BtlSetting.game_mode = 0;
  g_BtlSetting.single_play_kind = kSinglePlayNormal;
  CBtlWinMark& marks = Btl_GetWinMark();
  marks.rounds_played = 1;
  marks.slots[0].match_point = marks.slots[1].match_point = 0;
  BtlAnnounce_Reset();
  const auto frame_peak = [] {
    SoundEffectManager().UpdateSoundRequests();
    std::vector<int16_t> pcm(735 * 2);
    EXPECT_TRUE(vrk::RenderSoundLoopback(pcm.data(), 735));
    int32_t peak = 0;
    for (int16_t v : pcm) peak = std::max(peak, std::abs(static_cast<int32_t>(v)));
    return peak;
  };
  EXPECT_LT(frame_peak(), 30) << "quiet before the round starts";
  BtlAnnounce_StartRound();
  EXPECT_EQ(Btl_GetAnnouncers().round.kind, 1);
  int32_t loudest = 0;
  bool heard_call = false;
  for (int32_t frame = 0; frame < 20; ++frame) {
    BtlAnnounce_Step();
    test_support::OfflinePresenter().DrawRoundInfo(BattleView(BtlState()));
    loudest = std::max(loudest, frame_peak());
    heard_call = heard_call || list->At(78)->IsPlaying();
  }
  EXPECT_TRUE(heard_call) << "the spoken round number plays";
  EXPECT_GT(loudest, 1000) << "and reaches the mix";

  g_BtlAnnounce.ReleaseBattle();
  marks.rounds_played = 0;
  SoundEffectManager().DeleteAllLists();
  ReleaseSoundDevice();
  SetDataRoot(".");
}

}  // namespace

namespace {

// A headless demo battle, stepped as the rollback session steps it, with the
// battle view's round drawing after each step as the frame's drawing pass
// runs it: the first round's call is spoken once the fighters' entrances
// and the intro are over, and the voice reaches the mix.
TEST(AnnounceSound, AHeadlessDemoBattleCallsTheFirstRoundAloud) {
  ASSERT_TRUE(CreateSoundDevice(vrk::SoundOutput::kLoopback));
  SoundEffectManager().effects_muted = 0;
  DemoBattle battle_run;
  ASSERT_TRUE(battle_run.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
  SetSeListStrParam("");
  ASSERT_TRUE(LoadNormalSeList());
  ReloadNormalSeFiles();
  ApplyBgmVolume();
  CSEff_ElementList* list = SoundEffectManager().FindList("normal_se");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->At(77), nullptr) << "the demo data's \"round one\" call";
  ASSERT_EQ(Btl_GetAnnouncers().round.kind, 0);
  int32_t released_at = -1, heard_at = -1, loudest = 0;
  for (int32_t frame = 0; frame < 140 && heard_at < 0; ++frame) {
    battle_run.Step(battle::FrameInput{});
    test_support::OfflinePresenter().DrawRoundInfo(BattleView(BtlState()));
    SoundEffectManager().UpdateSoundRequests();
    std::vector<int16_t> pcm(735 * 2);
    ASSERT_TRUE(vrk::RenderSoundLoopback(pcm.data(), 735));
    for (int16_t v : pcm) loudest = std::max(loudest, std::abs(static_cast<int32_t>(v)));
    if (released_at < 0 && Btl_GetAnnouncers().round.version_stage != 0) released_at = frame;
    if (list->At(77)->IsPlaying()) heard_at = frame;
  }
  // The entrances take their 30 frames before the call is released; the
  // call itself waits for the intro's 90.
  EXPECT_GE(released_at, 25);
  EXPECT_LT(released_at, 40);
  EXPECT_GE(heard_at, 85) << "no call during the intro";
  EXPECT_LT(heard_at, 120);
  EXPECT_GT(loudest, 1000) << "the call reaches the mix";
  g_BtlAnnounce.ReleaseBattle();
  SoundEffectManager().DeleteAllLists();
  ReleaseSoundDevice();
}

}  // namespace

namespace {

// The battle view's answer to the round call's music request: the chosen
// music starts once and plays on through the next rounds' requests; another
// music that plays gives way to it; no music chosen leaves things as they
// are, as does a track a scene locked.
TEST(BattleMusic, TheChosenMusicStartsOnceAndPlaysOn) {
  SetDataRoot(GAME_DATA_ROOT);
  ASSERT_TRUE(CreateSoundDevice(vrk::SoundOutput::kLoopback));
  LoadBgmList();
  SoundCallLog log;
  battle_view::BattleViewPresenter& view = test_support::OfflinePresenter();
  const auto asked = [&log](SoundCall::Kind kind) {
    std::vector<int32_t> numbers;
    for (const SoundCall& call : log.Calls())
      if (call.kind == kind) numbers.push_back(call.element);
    return numbers;
  };
  view.StartBattleMusic(1);
  EXPECT_EQ(asked(SoundCall::kOpenMusic), std::vector<int32_t>{1});
  EXPECT_EQ(asked(SoundCall::kStartMusic), std::vector<int32_t>{1});
  EXPECT_EQ(GetPlayingBgmNo(), 1);
  log.Clear();
  view.StartBattleMusic(1);
  view.StartBattleMusic(-1);
  EXPECT_TRUE(log.Calls().empty()) << "the next round's call, and no music chosen, change nothing";
  EXPECT_EQ(GetPlayingBgmNo(), 1);
  view.StartBattleMusic(0);
  EXPECT_FALSE(asked(SoundCall::kStopMusic).empty()) << "the other music stops";
  EXPECT_EQ(asked(SoundCall::kStartMusic), std::vector<int32_t>{0});
  EXPECT_EQ(GetPlayingBgmNo(), 0);
  log.Clear();
  SetBgmLock(1);
  view.StartBattleMusic(1);
  EXPECT_TRUE(log.Calls().empty()) << "a locked track plays on";
  SetBgmLock(0);
  StopAndFreeBgm();
  ReleaseSoundDevice();
  SetDataRoot(".");
}

}  // namespace
