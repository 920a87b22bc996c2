/*
 * Checks how player board cards get their pictures from a worker thread, and how the table and its
 * loader start, step and close around it. A request first waits in the loader's pending list;
 * stepping hands it to the thread's queue, and the holder's state word moves from none through
 * queued and taken to ready. That word is what keeps a card from being queued twice or released
 * while in use. FakeCard and Gate let a test stop the worker in the middle of a card. The later
 * tests cover profile pictures and filling cards from a member record.
 */
#include "netwidgets/net_board_loader.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "netwidgets/net_resources.h"

namespace netwidgets {
namespace {

using namespace std::chrono_literals;

// A card whose part pictures are in the caches only when `cached`; while
// the gate holds, preparing from files waits, so a test can look at a card
// the worker has taken.
struct Gate {
  // Both fields are atomic because the test thread and the worker use them at the same time.
  std::atomic<bool> hold{false};
  std::atomic<int> prepares{0};
};

class FakeCard final : public NetBoardCard {
 public:
  explicit FakeCard(Gate& gate) : gate_(gate) {}
  void Clear() override { name.clear(); }
  bool PrepareTextures(bool cache_only) override {
    // These kinds succeed even for a cache-only call, so their holders become ready without the
    // worker, and prepares stays unchanged.
    if (kind == 6 || kind == 5) return true;  // kinds drawn without part pictures
    // A cache-only call returns before the counter and the gate, so it can neither block the
    // caller nor count as a preparation.
    if (cache_only) return cached;
    ++gate_.prepares;
    while (gate_.hold.load()) std::this_thread::sleep_for(1ms);
    owns = true;
    return true;
  }
  void ReleaseTextures(bool clear_ids) override {
    owns = false;
    // Releasing the pictures and forgetting the part ids are separate: a single item's release
    // keeps the ids, closing the table clears them.
    if (clear_ids) parts = {};
  }
  void SetKind(int32_t k) override { kind = k; }
  int32_t Kind() const override { return kind; }
  void SetPart(int32_t slot, int32_t id) override { parts[static_cast<size_t>(slot)] = id; }
  int32_t Part(int32_t slot) const override { return parts[static_cast<size_t>(slot)]; }
  void SetName(const std::string& n) override { name = n; }
  void SetInfo(int32_t line, int32_t k, int32_t a, int32_t b, int32_t c) override {
    info[static_cast<size_t>(line)] = {k, a, b, c};
  }
  void SetLines(const std::string&, const std::string&) override {}
  void Draw(int32_t, int32_t, int32_t, int32_t) override { ++draws; }
  int32_t PictureWidth() const override { return owns ? 512 : 0; }

  int32_t kind = 0;
  std::array<int32_t, 4> parts{};
  bool cached = false;
  std::array<std::array<int32_t, 4>, 3> info{};
  // Set by the worker in PrepareTextures and read by the test thread, hence atomic.
  std::atomic<bool> owns{false};
  std::string name;
  int draws = 0;

 private:
  Gate& gate_;
};

class BoardLoader : public ::testing::Test {
 protected:
  NetBoardCardMaker Maker() {
    // The maker captures the fixture, so all its cards share one gate and none may outlive the
    // test.
    return [this] { return std::make_unique<FakeCard>(gate); };
  }
  // The cast is unchecked; it holds because the cards in these tests are all made as FakeCard.
  static FakeCard& Fake(NetBoardCard& card) { return static_cast<FakeCard&>(card); }
  // A kind that needs all four parts, none of them in the caches.
  static void FillUncached(NetBoardCard& card) {
    card.SetKind(0);
    for (int32_t slot = 0; slot < 4; ++slot) card.SetPart(slot, 11 + slot);
  }
  // Polls about five seconds at least before failing. The ASSERT leaves just this helper, so the
  // calling test carries on after a failure.
  static void WaitFor(const BoardStateWord& word, int32_t value) {
    for (int i = 0; i < 5000 && word.load() != value; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(word.load(), value);
  }
  // Finishing is only a request; the table advances when it is submitted to, so the loop must keep
  // calling until it reports closed.
  static void StepUntilClosed(NetworkBoardTable& table) {
    table.FinishPlayerBoardRequests();
    for (int i = 0; i < 5000 && !table.IsBoardTableClosed(); ++i) {
      table.SubmitPlayerBoardRequests();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(table.IsBoardTableClosed());
  }
  Gate gate;
};

TEST_F(BoardLoader, PreloadsListEveryPreloadedIdAscendingWithTheirKinds) {
  NetworkBoardTable table(Maker());
  // The kind comes first, then the item id. It is set before the preloads are queued, to show that
  // they do not overwrite item 222.
  table.SetBoardItemKind(9, 222);
  table.ResetPlayerBoardRequests();
  table.QueuePlayerBoardPreloads();
  const BoardPrepareLists& lists = table.Lists();
  ASSERT_EQ(lists.idCount, 144);
  std::vector<int32_t> expected;
  for (int32_t id = 0; id < kBoardItemCount; ++id)
    if (IsPreloadedBoardItem(id)) expected.push_back(id);
  EXPECT_EQ(std::vector<int32_t>(lists.ids.begin(), lists.ids.begin() + 144), expected);
  EXPECT_EQ(lists.ids[144], kBoardEmptyId);
  EXPECT_EQ(table.Item(150).card->Kind(), 6);
  EXPECT_EQ(table.Item(222).card->Kind(), 9) << "the last of its range keeps its kind";
  EXPECT_EQ(table.Item(277).card->Kind(), 17);
  for (int32_t part = 0; part < kBoardCardParts; ++part) EXPECT_EQ(table.Item(277).card->Part(part), 0);
  // Twice without a reset: listed again up to the list's 256 slots.
  table.QueuePlayerBoardPreloads();
  // The second pass finds 144 slots used and adds 112 more ids, so slot 255 holds the entry with
  // index 111.
  EXPECT_EQ(table.Lists().idCount, kBoardListIdSlots);
  EXPECT_EQ(table.Lists().ids[255], expected[111]);
}

TEST_F(BoardLoader, PrepareListsIgnoreThe257thIdAndThe65thHolder) {
  BoardPrepareLists lists;
  for (int32_t i = 0; i < 257; ++i) lists.AddId(i);
  EXPECT_EQ(lists.idCount, 256);
  EXPECT_EQ(lists.ids[255], 255);
  std::vector<std::unique_ptr<PlayerBoardHolder>> holders;
  // Each holder has its own allocation, so the raw pointers kept by the list stay valid however
  // the vector grows.
  for (int i = 0; i < 65; ++i) holders.push_back(std::make_unique<PlayerBoardHolder>(Maker()()));
  for (auto& h : holders) lists.AddHolder(h.get());
  EXPECT_EQ(lists.holderCount, 64);
  EXPECT_EQ(lists.holders[63], holders[63].get());
  lists.Clear();
  EXPECT_EQ(lists.idCount, 0);
  EXPECT_EQ(lists.ids[0], kBoardEmptyId);
  EXPECT_EQ(lists.holders[0], nullptr);
}

TEST_F(BoardLoader, AHolderQueuedTwiceIsLoadedOnceThroughZeroOneTwoThree) {
  NetworkBoardTable table(Maker());
  table.ResetPlayerBoardRequests();
  CNetworkMenuPlayerBoardLoader& loader = table.Loader();
  PlayerBoardHolder holder(Maker()());
  FillUncached(*holder.card);
  EXPECT_EQ(holder.state.load(), kBoardNone);
  // Closed before the worker is started; otherwise the holder could pass from taken to ready
  // between two polls and the wait for taken would fail.
  gate.hold = true;
  loader.RequestHolderCard(holder);
  // The pending list accepts the same holder twice. Duplicates are dropped later, when the state
  // word shows that the holder is already queued.
  loader.AddHolderRequest(&holder);
  EXPECT_EQ(loader.PendingCount(), 2u);
  // Queued by hand first, so the worker has not taken it when we look.
  loader.Thread().Queue(PlayerBoardRequest{0, &holder, nullptr, nullptr});
  EXPECT_EQ(holder.state.load(), kBoardQueued);
  loader.Thread().Queue(PlayerBoardRequest{0, &holder, nullptr, nullptr});
  EXPECT_EQ(loader.Thread().Count(), 1u) << "a queued holder is not queued again";
  EXPECT_TRUE(table.SubmitPlayerBoardRequests());  // both pending requests skipped, the worker kicked
  EXPECT_EQ(loader.PendingCount(), 0u);
  WaitFor(holder.state, kBoardTaken);
  // The worker sleeps inside PrepareTextures until this is cleared, so it must come before
  // anything that waits for the worker to end.
  gate.hold = false;
  WaitFor(holder.state, kBoardReady);
  // The holder is declared after the table and so destroyed before it; closing first makes sure
  // the worker is done with it.
  StepUntilClosed(table);
  EXPECT_EQ(gate.prepares.load(), 1) << "one preparation";
}

TEST_F(BoardLoader, AReadyHolderIsNotQueuedAgainUntilReleased) {
  CNetworkMenuPlayerBoardLoader loader;
  PlayerBoardHolder holder(Maker()());
  FillUncached(*holder.card);
  holder.state = kBoardReady;
  // Queue accepts a holder only from the none state, so a ready one is refused until
  // ReleaseHolderCard resets its word.
  loader.Thread().Queue(PlayerBoardRequest{0, &holder, nullptr, nullptr});
  EXPECT_EQ(loader.Thread().Count(), 0u);
  ReleaseHolderCard(holder);
  EXPECT_EQ(holder.state.load(), kBoardNone);
  loader.Thread().Queue(PlayerBoardRequest{0, &holder, nullptr, nullptr});
  EXPECT_EQ(loader.Thread().Count(), 1u);
  // The queue still points at the holder, so the loader is shut down while the holder is alive.
  loader.Shutdown();
}

TEST_F(BoardLoader, ACardNeedingNoFilesIsReadyAtOnceAndNeverReachesTheWorker) {
  NetworkBoardTable table(Maker());
  table.ResetPlayerBoardRequests();
  PlayerBoardHolder holder(Maker()());
  holder.card->SetKind(6);  // a kind drawn without part pictures
  table.Loader().RequestHolderCard(holder);
  EXPECT_EQ(holder.state.load(), kBoardReady);
  EXPECT_EQ(table.Loader().PendingCount(), 0u);
  table.SetBoardItemKind(5, 10);
  table.QueuePlayerBoardTexture(10);
  EXPECT_TRUE(table.IsBoardItemReady(10));
  EXPECT_EQ(table.Loader().PendingCount(), 0u);
  EXPECT_FALSE(table.IsBoardLoaderThreadBusy());
}

TEST_F(BoardLoader, PreloadedAndOutOfRangeIdsAreNeverRequested) {
  NetworkBoardTable table(Maker());
  table.ResetPlayerBoardRequests();
  // 4, 150 and 287 belong to the preloaded ranges; 288, 1000 and -1 are no items at all.
  for (int32_t id : {4, 150, 287, 288, 1000, -1}) {
    table.QueuePlayerBoardTexture(id);
    EXPECT_EQ(table.Loader().PendingCount(), 0u) << id;
  }
  // Item 8 is the first id after the range 4 to 7; its request shows that the zeros above are not
  // just a table that ignores everything.
  FillUncached(*table.Item(8).card);
  table.QueuePlayerBoardTexture(8);
  EXPECT_EQ(table.Loader().PendingCount(), 1u);
}

TEST_F(BoardLoader, ARequestCardGoesThroughTheWorkerAndTheTableClosesAfterIt) {
  NetworkBoardTable table(Maker());
  EXPECT_NE(table.SubmitPlayerBoardRequests(), 0) << "never opened: nothing";
  table.ResetPlayerBoardRequests();
  FillUncached(*table.Item(20).card);
  table.QueuePlayerBoardTexture(20);
  // Queuing only fills the pending list; the item's state changes when the requests are submitted.
  EXPECT_TRUE(table.IsBoardItemIdle(20));
  EXPECT_EQ(table.SubmitPlayerBoardRequests(), 1);
  WaitFor(table.Item(20).state, kBoardReady);
  EXPECT_TRUE(Fake(*table.Item(20).card).owns);
  // While it steps, resetting the items changes nothing.
  EXPECT_TRUE(table.ResetBoardItems());
  EXPECT_TRUE(Fake(*table.Item(20).card).owns);
  table.FinishPlayerBoardRequests();
  int closes = 0;
  for (int i = 0; i < 5000 && !table.IsBoardTableClosed(); ++i) {
    // Submitting returns 0 for the one step that closes the table and nonzero before and after it,
    // so a caller can act on the closing once.
    if (table.SubmitPlayerBoardRequests() == 0) ++closes;
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(Fake(*table.Item(20).card).owns) << "closing releases every card";
  EXPECT_EQ(table.Item(20).card->Part(0), 0) << "with its part ids";
  EXPECT_EQ(table.SubmitPlayerBoardRequests(), 1) << "closed: nothing changes";
  EXPECT_EQ(table.GetStatus(), NetworkBoardTable::kClosed);
}

TEST_F(BoardLoader, SteppingWithNothingPendingStartsNoThread) {
  CNetworkMenuPlayerBoardLoader loader;
  loader.Start();
  EXPECT_TRUE(loader.Step());
  EXPECT_FALSE(IsResourceThreadBusy(&loader.Thread()));
  EXPECT_EQ(loader.Thread().GetState(), 0) << "never started";
  // Even with a thread that never ran, finishing takes three steps that return true; the fourth
  // returns false.
  loader.Finish();
  EXPECT_TRUE(loader.Step());   // 1 -> 2
  EXPECT_TRUE(loader.Step());   // 2 -> 3
  EXPECT_TRUE(loader.Step());   // 3 -> 4
  EXPECT_FALSE(loader.Step());  // finished
  EXPECT_EQ(loader.GetState(), CNetworkMenuPlayerBoardLoader::kFinished);
}

TEST_F(BoardLoader, TheLoaderIsNotDoneWhileRequestsAreStillQueued) {
  // A request left in the queue after the worker ended would point at a
  // holder its screen frees once the loader reports done.
  CNetworkMenuPlayerBoardLoader loader;
  PlayerBoardHolder holder(Maker()());
  FillUncached(*holder.card);
  loader.Thread().Queue(PlayerBoardRequest{0, &holder, nullptr, nullptr});
  // Setting the state by hand skips the earlier steps, so the loader starts out waiting with one
  // request still in the thread's queue. It has to get that request served, not dropped, before it
  // reports done.
  loader.SetState(CNetworkMenuPlayerBoardLoader::kWaiting);
  for (int i = 0; i < 5000 && loader.GetState() == CNetworkMenuPlayerBoardLoader::kWaiting; ++i) {
    loader.Step();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(loader.GetState(), CNetworkMenuPlayerBoardLoader::kDone);
  EXPECT_EQ(holder.state.load(), kBoardReady);
  EXPECT_EQ(loader.Thread().Count(), 0u);
}

TEST_F(BoardLoader, ACardInFlightIsNeitherReleasedNorRequeued) {
  NetworkBoardTable table(Maker());
  table.ResetPlayerBoardRequests();
  FillUncached(*table.Item(30).card);
  // Called directly so that the card owns pictures without the worker; the states below are then
  // set by hand.
  ASSERT_TRUE(table.Item(30).card->PrepareTextures(false));
  for (int32_t state : {kBoardQueued, kBoardTaken}) {
    table.Item(30).state = state;
    table.ReleaseBoardItem(30);
    EXPECT_TRUE(Fake(*table.Item(30).card).owns) << state;
    EXPECT_FALSE(table.IsBoardItemIdle(30));
  }
  // Ready is the state from which a release takes effect: the pictures go and the word returns to
  // none.
  table.Item(30).state = kBoardReady;
  table.ReleaseBoardItem(30);
  EXPECT_FALSE(Fake(*table.Item(30).card).owns);
  EXPECT_EQ(table.Item(30).state.load(), kBoardNone);
  EXPECT_EQ(table.Item(30).card->Part(0), 11) << "part ids kept";
}

TEST_F(BoardLoader, FieldSettersAndSmallQueries) {
  NetworkBoardTable table(Maker());
  table.SetBoardItemOwnCard(true, 3);
  EXPECT_EQ(table.Item(3).ownCard, 1);
  table.SetBoardItemOwnCard(false, 3);
  EXPECT_EQ(table.Item(3).ownCard, 2);
  table.SetBoardItemName(3, std::string(80, 'n').c_str());
  EXPECT_EQ(table.Item(3).name.size(), 63u);
  table.SetBoardItemName(3, nullptr);
  // A null name leaves the old one in place, whereas a null user id below clears both the id and
  // the warning, even though 1 is passed for it.
  EXPECT_EQ(table.Item(3).name.size(), 63u);
  const uint64_t user = 0x1122334455667788ull;
  table.SetBoardItemUserId(&user, 1, 3);
  EXPECT_EQ(table.Item(3).userId, user);
  EXPECT_EQ(table.Item(3).warning, 1);
  table.SetBoardItemUserId(nullptr, 1, 3);
  EXPECT_EQ(table.Item(3).userId, 0u);
  EXPECT_EQ(table.Item(3).warning, 0);
  table.SetBoardItemPartId(2, 40, 3);
  // Slots run from 0 to 3, so this call must change nothing, and the comparison below still finds
  // 40 in slot 2 alone.
  table.SetBoardItemPartId(4, 41, 3);  // no such slot
  const int32_t parts[4] = {0, 0, 40, 0};
  EXPECT_FALSE(table.BoardItemPartsDiffer(parts, 3));
  // An id past the last item compares as not different, so a caller sees no change to act on.
  EXPECT_FALSE(table.BoardItemPartsDiffer(parts, 288));
  const int32_t other[4] = {0, 0, 41, 0};
  EXPECT_TRUE(table.BoardItemPartsDiffer(other, 3));
  for (auto [n, stage] : std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 1}, {3, 2}, {4, 0}, {-1, 0}})
    EXPECT_EQ(BoardRequestStage(n), stage) << n;
  // Both sides of each range edge are tried. The ranges 4-7, 120-222, 249-274 and 277-287 hold 4 +
  // 103 + 26 + 11 = 144 ids, the count the preload test expects.
  for (auto [id, preloaded] : std::vector<std::pair<int32_t, bool>>{
           {3, false}, {4, true}, {7, true}, {8, false}, {119, false}, {120, true}, {222, true}, {223, false},
           {248, false}, {249, true}, {274, true}, {275, false}, {276, false}, {277, true}, {287, true}, {288, false}})
    EXPECT_EQ(IsPreloadedBoardItem(id), preloaded) << id;
}

class CountingPictures final : public NetPictureSource {
 public:
  gfx::DxTexHandle LoadPicture(const char* base_name) override {
    asked.emplace_back(base_name);
    // The one picture that cannot be loaded; it returns before live is raised, which leaves 38 of
    // 39.
    if (asked.back().find("prof_chr005") != std::string::npos) return nullptr;
    ++live;
    // The handle is a heap cell holding a null texture pointer, so it is non-null and can be
    // deleted without any graphics device.
    return new gfx::CDxTex*(nullptr);
  }
  void ReleasePicture(gfx::DxTexHandle handle) override {
    // Releasing the null entry as well would take live to -1, which the last check of the test
    // below would catch.
    --live;
    delete handle;
  }
  std::vector<std::string> asked;
  int live = 0;
};

TEST_F(BoardLoader, AMissingProfilePictureIsNamedAndTheSetStillLoads) {
  CountingPictures pictures;
  {
    ProfilePictureSet set(pictures);
    // Captured around LoadAll alone, so the text searched below comes from the loading.
    testing::internal::CaptureStderr();
    set.LoadAll();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("prof_chr005"), std::string::npos) << err;
    EXPECT_TRUE(set.Loaded());
    ASSERT_EQ(pictures.asked.size(), 39u);
    EXPECT_EQ(pictures.asked[38], "grpdat/Network/new/prof_chr/prof_chr038");
    EXPECT_EQ(set.Entry(5), nullptr);
    EXPECT_NE(set.Entry(4), nullptr);
    EXPECT_EQ(set.Entry(39), nullptr);
    EXPECT_EQ(pictures.live, 38);
  }
  // Checked after the inner block, since it is the set's destructor that has to release the
  // pictures.
  EXPECT_EQ(pictures.live, 0) << "the set frees what it loaded";
}

// A match member's card: the matchmaking layout (kind 9) hides the third
// value of a rating the player keeps hidden, the room layout (kind 11)
// has no value 1 or 3 and no such rule; a mode-2 card hands its fourth
// value to the matching screen; neither fill asks for pictures.
TEST_F(BoardLoader, MemberCardFillsFollowTheirLayout) {
  MatchMemberCardRecord record;
  for (int32_t i = 0; i < 4; ++i) record.parts[i] = 20 + i;
  // Kind 1 is the rating line whose third value, 7, may be hidden; the kind 3 line below must keep
  // its 6 in both layouts.
  record.lines[0] = {1, {1500, 1600, 7}};
  record.lines[1] = {3, {4, 5, 6}};
  record.name = "Ayumi";
  record.iconKind = 2;
  record.iconVariant = 1;
  record.userId = 77;
  record.warning = 1;
  record.value1 = 11;
  record.value2 = 12;
  record.value3 = 13;
  record.value4 = 14;
  struct Case {
    bool room;
    uint8_t rating_shown, mode_flag;
    int32_t third, value1, value3, mode, shared;
  };
  // A mode flag of 0 gives mode 2 and passes on value 4, which is 14; a flag of 1 gives mode 1 and
  // leaves the shared value alone. The room layout stores 0 and 2147483647 in place of values 1
  // and 3.
  const Case cases[] = {
      {false, 0, 0, 0, 11, 13, 2, 14},
      {false, 1, 0, 7, 11, 13, 2, 14},
      {false, 0, 1, 0, 11, 13, 1, -1},
      {true, 0, 0, 7, 0, 2147483647, 2, 14},
      {true, 0, 1, 7, 0, 2147483647, 1, -1},
  };
  for (const Case& c : cases) {
    PlayerBoardHolder holder(std::make_unique<FakeCard>(gate));
    FakeCard& card = Fake(*holder.card);
    record.ratingShown = c.rating_shown;
    record.modeFlag = c.mode_flag;
    // No case hands out -1, so finding it afterwards means that the fill did not write here.
    int32_t shared = -1;
    ASSERT_TRUE(c.room ? FillCardKind11(holder, record, &shared) : FillCardKind9(holder, record, &shared));
    const std::string at = std::string(c.room ? "room" : "match") + " shown " + std::to_string(c.rating_shown) +
                           " flag " + std::to_string(c.mode_flag);
    EXPECT_EQ(card.kind, c.room ? 11 : 9) << at;
    EXPECT_EQ(card.parts, (std::array<int32_t, 4>{20, 21, 22, 23})) << at;
    EXPECT_EQ(card.info[0], (std::array<int32_t, 4>{1, 1500, 1600, c.third})) << at;
    EXPECT_EQ(card.info[1], (std::array<int32_t, 4>{3, 4, 5, 6})) << at << ": only a rating line hides";
    EXPECT_EQ(card.name, "Ayumi") << at;
    EXPECT_EQ(holder.fields.value1, c.value1) << at;
    EXPECT_EQ(holder.fields.value2, 12) << at;
    EXPECT_EQ(holder.fields.value3, c.value3) << at;
    EXPECT_EQ(holder.fields.value4, 14) << at;
    EXPECT_EQ(holder.fields.userId, 77u) << at;
    EXPECT_EQ(holder.fields.warning, 1) << at;
    EXPECT_EQ(holder.fields.iconVariant, 1) << at;
    EXPECT_EQ(holder.fields.mode, c.mode) << at;
    EXPECT_EQ(shared, c.shared) << at;
    EXPECT_EQ(holder.state.load(), kBoardNone) << at << ": no pictures asked for";
  }
}

// A ready card is let go before it is filled again; a card the loader
// holds is not touched. The partial fills take only their fields.
TEST_F(BoardLoader, AMemberCardFillReleasesAReadyCardAndLeavesOneInFlight) {
  PlayerBoardHolder holder(std::make_unique<FakeCard>(gate));
  FakeCard& card = Fake(*holder.card);
  FillUncached(card);
  // Loads on the calling thread, with no loader involved; the gate is open by default, so this
  // does not wait.
  ASSERT_TRUE(PrepareHolderCard(holder, false));
  ASSERT_TRUE(card.owns.load());
  MatchMemberCardRecord record;
  record.name = "Kaede";
  // The shared value's pointer may be null.
  ASSERT_TRUE(FillCardKind9(holder, record, nullptr));
  EXPECT_FALSE(card.owns.load()) << "the old pictures went";
  EXPECT_EQ(holder.state.load(), kBoardNone);
  holder.state.store(kBoardTaken);
  record.name = "Other";
  // A refused fill returns false before it touches anything: name and kind stay those of the
  // earlier fill.
  EXPECT_FALSE(FillCardKind11(holder, record, nullptr));
  EXPECT_EQ(card.name, "Kaede");
  EXPECT_EQ(card.kind, 9);
  holder.state.store(kBoardNone);
  record.iconKind = 4;
  record.value1 = 1;
  record.value2 = 2;
  record.value3 = 3;
  // Takes the icons and value 2 and resets the others to 0 and 2147483647, although the record
  // holds 1 and 3.
  FillCardIconsAndValue2(holder, record);
  EXPECT_EQ(holder.fields.iconKind, 4);
  EXPECT_EQ(holder.fields.value1, 0);
  EXPECT_EQ(holder.fields.value2, 2);
  EXPECT_EQ(holder.fields.value3, 2147483647);
  FillCardIconsAndValues(holder, record);
  EXPECT_EQ(holder.fields.value1, 1);
  EXPECT_EQ(holder.fields.value3, 3);
  // The record's name has been Other since the refused fill, so Kaede shows that neither partial
  // fill wrote to the card.
  EXPECT_EQ(card.name, "Kaede") << "the card itself is left alone";
}

}  // namespace
}  // namespace netwidgets
