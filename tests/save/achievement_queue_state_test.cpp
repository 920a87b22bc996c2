// The deferred achievement queue: its lifecycle, its block of the battle
// state image, and an unlock across rollbacks of the real self-test session
// (reported once, and every re-simulated frame saves the same bytes).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rollback/sync_test_backend.h"
#include "online/online_state.h"
#include "save/achievement_queue.h"
#include "save/play_records.h"
#include "storefront/steam_achievements.h"
#include "storefront/storefront.h"
#include "achievement_list_backend.h"

using namespace save;

namespace {

using QueueImage = std::vector<uint8_t>;

// Counts the achievements the storefront was told about.
class UnlockCountBackend final : public AchievementListBackend {
 public:
  explicit UnlockCountBackend(std::vector<std::string>* unlocked)
      : AchievementListBackend([unlocked](const std::string& name) { unlocked->push_back(name); }) {}
};

class AchievementQueueStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AchievementQueue_Reset();
    BattleActivity_Clear();
    store_ = std::make_unique<storefront::Client>(std::make_unique<UnlockCountBackend>(&unlocked_));
    ASSERT_TRUE(store_->Init(storefront::Config{}));
    achievements_ = std::make_unique<vrk::SteamAchievements>(*store_);
    // The unlocks wait for the statistics, as the game's do.
    ASSERT_TRUE(achievements_->RequestStats());
    store_->RunCallbacks();
    saved_ = vrk::ReplaceSteamAchievements(achievements_.get());
  }
  void TearDown() override {
    vrk::ReplaceSteamAchievements(saved_);
    achievements_.reset();
    store_.reset();
    AchievementQueue_Reset();
    BattleActivity_Clear();
  }

  static QueueImage Save() {
    QueueImage image(4096);
    const int32_t n = AchievementQueue_SaveState(image.data(), image.size());
    image.resize(static_cast<size_t>(n));
    return image;
  }
  static void Steps(int32_t n) {
    for (int32_t i = 0; i < n; ++i) AchievementQueue_Step();
  }

  std::vector<std::string> unlocked_;

 private:
  std::unique_ptr<storefront::Client> store_;
  std::unique_ptr<vrk::SteamAchievements> achievements_;
  vrk::SteamAchievements* saved_ = nullptr;
};

TEST_F(AchievementQueueStateTest, EmptyQueueIsItsTwoCounts) {
  EXPECT_EQ(Save(), QueueImage(8, 0));
}

TEST_F(AchievementQueueStateTest, AnUnlockIsAppliedAfter60FramesAndFreed31Later) {
  AchievementQueue_QueueUnlock(7);
  Steps(59);
  EXPECT_TRUE(unlocked_.empty());
  Steps(1);
  ASSERT_EQ(unlocked_, std::vector<std::string>{"007"});
  EXPECT_EQ(AchievementQueue()[0].applied, 1);
  Steps(29);
  EXPECT_EQ(AchievementQueue()[0].active, 1);
  EXPECT_EQ(AchievementQueue()[0].age, 30);
  Steps(1);
  EXPECT_EQ(AchievementQueue()[0].active, 0);
  EXPECT_EQ(AchievementQueueFreeList(), std::vector<int32_t>{0});
  Steps(100);
  EXPECT_EQ(unlocked_.size(), 1u);
}

TEST_F(AchievementQueueStateTest, ClearedIndexIsReusedAndListedOnce) {
  EXPECT_EQ(AllocAchievementQueueEntry(), 0);
  EXPECT_EQ(AllocAchievementQueueEntry(), 1);
  AchievementQueue_ClearEntry(0);
  AchievementQueue_ClearEntry(0);
  EXPECT_EQ(AchievementQueueFreeList(), std::vector<int32_t>{0});
  EXPECT_EQ(AllocAchievementQueueEntry(), 0);
  EXPECT_EQ(AllocAchievementQueueEntry(), 2);
}

TEST_F(AchievementQueueStateTest, StatisticKindsApplyOnceAndAddTakesSixteenBits) {
  AchievementQueue_QueueIncrement(4);
  AchievementQueue_QueueSet(5, 1234);
  AchievementQueue_QueueAdd(6, 70000);
  Steps(60);
  EXPECT_EQ(BattleActivity_Get(4), 1);
  EXPECT_EQ(BattleActivity_Get(5), 1234);
  EXPECT_EQ(BattleActivity_Get(6), 4464);
  AchievementQueue_Apply(0);  // already applied: nothing
  EXPECT_EQ(BattleActivity_Get(4), 1);
}

// The battle reports a match's statistics by side; this machine's keeper
// takes them as the side its player plays in the online battle sees them,
// learned as the battle starts: the other side's damage mirrored, the
// other side's result and best combo not its own, a best combo only ever
// raised.
TEST_F(AchievementQueueStateTest, TheKeeperTakesTheChangesAsItsPlayersSideSeesThem) {
  using battle::BtlAward_Word;
  using battle::BtlAwardChange;
  online::NetOnline_BeginBattle(1, 0, 1);
  BattleActivityKeeper keeper;
  online::NetOnline_EndBattle();
  EXPECT_EQ(keeper.side(), 1) << "the side it learned when it was made";
  online::NetOnline_BeginBattle(1, 0, 0);
  keeper.BattleStarts();
  online::NetOnline_EndBattle();
  ASSERT_EQ(keeper.side(), 0);
  BattleActivity_Set(battle::kStatBestComboHits, 6);
  const BtlAwardChange changes[] = {
      {BtlAwardChange::kAdd, -1, battle::kStatDamageTaken, 300, BtlAward_Word(1)},     // side 1 was hit
      {BtlAwardChange::kAdd, -1, battle::kStatDamageTaken, 40, BtlAward_Word(0)},      // side 0 was hit
      {BtlAwardChange::kAdd, -1, battle::kStatDamageDealt, 9, BtlAward_Word(1)},       // side 1's chip
      {BtlAwardChange::kSet, -1, battle::kStatBestComboHits, 4, BtlAward_Word(0, true)},
      {BtlAwardChange::kSet, -1, battle::kStatBestComboDamage, 700, BtlAward_Word(0, true)},
      {BtlAwardChange::kSet, -1, battle::kStatBestComboDamage, 900, BtlAward_Word(1, true)},
      {BtlAwardChange::kSet, -1, battle::kStatLastResult, 1, BtlAward_Word(0)},  // side 0 won
      {BtlAwardChange::kSet, -1, battle::kStatLastResult, 0, BtlAward_Word(1)},
      {BtlAwardChange::kIncrement, -1, 3, 0, 0},  // every machine's
  };
  for (const BtlAwardChange& c : changes) keeper.Apply(c);
  EXPECT_EQ(BattleActivity_Get(battle::kStatDamageDealt), 300);
  EXPECT_EQ(BattleActivity_Get(battle::kStatDamageTaken), 49);
  EXPECT_EQ(BattleActivity_Get(battle::kStatBestComboHits), 6);
  EXPECT_EQ(BattleActivity_Get(battle::kStatBestComboDamage), 700);
  EXPECT_EQ(BattleActivity_Get(battle::kStatLastResult), 1);
  EXPECT_EQ(BattleActivity_Get(3), 1);
  // Outside an online battle this machine plays no side: all damage taken.
  keeper.BattleStarts();
  EXPECT_EQ(keeper.side(), -1);
  keeper.Apply(changes[0]);
  EXPECT_EQ(BattleActivity_Get(battle::kStatDamageTaken), 349);
}

TEST_F(AchievementQueueStateTest, FlushAppliesWhatIsPendingAndFreesEverything) {
  AchievementQueue_QueueUnlock(1);
  AchievementQueue_QueueIncrement(2);
  Steps(10);
  AchievementQueue_Flush();
  EXPECT_EQ(unlocked_, std::vector<std::string>{"001"});
  EXPECT_EQ(BattleActivity_Get(2), 1);
  for (const AchievementQueueEntry& e : AchievementQueue()) EXPECT_EQ(e.active, 0);
  EXPECT_EQ(AchievementQueueFreeList().size(), 2u);
}

TEST_F(AchievementQueueStateTest, TwoEntriesAndOneFreeIndexAre50Bytes) {
  AchievementQueue_QueueSet(4, -2);
  AchievementQueue_QueueUnlock(9);
  Steps(1);
  AchievementQueue_ClearEntry(1);
  const QueueImage image = Save();
  ASSERT_EQ(image.size(), 8u + 4u + 38u);
  const uint8_t head[12] = {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(QueueImage(image.begin(), image.begin() + 12), QueueImage(std::begin(head), std::end(head)));
  // Entry 0: active, id -1, word 0, statistic 4, value -2 (16 bits), delay 59.
  const uint8_t first[19] = {1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 4, 0xFF, 0xFE, 0, 0, 0, 59};
  EXPECT_EQ(QueueImage(image.begin() + 12, image.begin() + 31), QueueImage(std::begin(first), std::end(first)));
  // Entry 1: cleared (inactive, id -1, delay -1).
  const uint8_t second[19] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(QueueImage(image.begin() + 31, image.end()), QueueImage(std::begin(second), std::end(second)));

  // Back into a queue that changed since: the second index is free again,
  // and the next queued change takes it.
  AchievementQueue_QueueIncrement(8);
  AchievementQueue_QueueIncrement(8);
  ASSERT_EQ(AchievementQueue_CheckState(image.data(), image.size()), 50);
  ASSERT_EQ(AchievementQueue_LoadState(image.data(), image.size()), 50);
  EXPECT_EQ(Save(), image);
  ASSERT_EQ(AchievementQueue().size(), 2u);
  EXPECT_EQ(AchievementQueue()[0].value, -2);
  EXPECT_EQ(AllocAchievementQueueEntry(), 1);
}

TEST_F(AchievementQueueStateTest, ShortImagesBadIndicesAndRoomAreRefused) {
  AchievementQueue_QueueIncrement(2);
  AchievementQueue_QueueIncrement(3);
  AchievementQueue_ClearEntry(0);
  const QueueImage image = Save();
  QueueImage out(image.size() - 1);
  EXPECT_EQ(AchievementQueue_SaveState(out.data(), out.size()), 0);
  for (size_t len = 0; len < image.size(); ++len) {
    const QueueImage prefix(image.begin(), image.begin() + static_cast<long>(len));
    EXPECT_EQ(AchievementQueue_CheckState(prefix.data(), prefix.size()), 0) << len;
    EXPECT_EQ(AchievementQueue_LoadState(prefix.data(), prefix.size()), 0) << len;
  }
  // Counts far beyond the bytes there, and a free index naming no entry.
  QueueImage huge = image;
  huge[0] = 0x7F;
  EXPECT_EQ(AchievementQueue_LoadState(huge.data(), huge.size()), 0);
  huge = image;
  huge[4] = 0xFF;
  EXPECT_EQ(AchievementQueue_LoadState(huge.data(), huge.size()), 0);
  QueueImage stray = image;
  stray[11] = 2;
  EXPECT_EQ(AchievementQueue_CheckState(stray.data(), stray.size()), 0);
  EXPECT_EQ(AchievementQueue_LoadState(stray.data(), stray.size()), 0);
  EXPECT_EQ(Save(), image) << "a refused load changed the queue";
}

// A battle-like game: its state is a frame number and the queue's image; on
// frames its input marks it queues an unlock and an activity change, and
// every frame steps the queue. The real self-test session rolls it back.
struct QueueGame {
  rollback::SyncTestBackend* session = nullptr;
  int32_t frame = 0;

  QueueImage State() const {
    QueueImage s(4096);
    std::memcpy(s.data(), &frame, 4);
    const int32_t n = AchievementQueue_SaveState(s.data() + 4, s.size() - 4);
    s.resize(4 + static_cast<size_t>(n));
    return s;
  }
  void Step(const uint8_t* inputs) {
    ++frame;
    if (inputs[0] != 0) {
      AchievementQueue_QueueUnlock(inputs[0]);
      AchievementQueue_QueueIncrement(inputs[0]);
    }
    AchievementQueue_Step();
  }
  bool Advance() {
    uint8_t inputs[rollback::kMaxInputBytes] = {};
    int32_t flags = 0;
    if (session->ReadFrameInputs(inputs, sizeof inputs, &flags) != rollback::kOk) return false;
    Step(inputs);
    return session->EndFrame() == rollback::kOk;
  }
  rollback::SessionCallbacks Callbacks() {
    rollback::SessionCallbacks c;
    c.begin_game = [](const char*) { return true; };
    c.save_game_state = [this](uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t) {
      const QueueImage s = State();
      *buffer = new uint8_t[s.size()];
      std::memcpy(*buffer, s.data(), s.size());
      *length = static_cast<int32_t>(s.size());
      uint32_t sum = 2166136261u;
      for (uint8_t b : s) sum = (sum ^ b) * 16777619u;
      *checksum = static_cast<int32_t>(sum);
      return true;
    };
    c.load_game_state = [this](const uint8_t* buffer, int32_t length, int32_t, int32_t) {
      std::memcpy(&frame, buffer, 4);
      return AchievementQueue_LoadState(buffer + 4, static_cast<size_t>(length) - 4) == length - 4;
    };
    c.free_buffer = [](uint8_t* buffer) { delete[] buffer; };
    c.advance_frame = [this](int32_t) { return Advance(); };
    c.on_event = [](const rollback::SessionEvent&) { return true; };
    return c;
  }
};

TEST_F(AchievementQueueStateTest, AnUnlockAcrossRollbacksIsReportedOnceAndEveryReplayMatches) {
  // Queued at frames 5 and 40; 130 frames see both applied (65, 100) and
  // freed (95, 130) while every distance rolls back over each of those frames.
  for (int32_t d = 1; d <= 8; ++d) {
    AchievementQueue_Reset();
    BattleActivity_Clear();
    unlocked_.clear();
    QueueGame game;
    std::unique_ptr<rollback::SyncTestBackend> session = rollback::StartSyncTestSession(game.Callbacks(), "queue", d);
    ASSERT_NE(session, nullptr);
    game.session = session.get();
    for (int32_t f = 0; f < 136; ++f) {
      session->PollSession(false, rollback::kReasonIdle);
      const uint8_t mark = f == 5 ? 12 : f == 40 ? 13 : 0;
      uint8_t input[4] = {mark, 0, 0, 0};
      ASSERT_EQ(session->SubmitLocalInput(0, input, 4), rollback::kOk);
      ASSERT_TRUE(game.Advance()) << "distance " << d << ", frame " << f << ": " << session->sync_error();
    }
    EXPECT_EQ(unlocked_, (std::vector<std::string>{"012", "013"})) << "distance " << d;
    EXPECT_EQ(BattleActivity_Get(12), 1) << d;
    EXPECT_EQ(BattleActivity_Get(13), 1) << d;
    for (const AchievementQueueEntry& e : AchievementQueue()) EXPECT_EQ(e.active, 0) << d;
  }
}

}  // namespace
