// The battle the network menu hands over, in one process: the set-up words
// of a menu match (the own pick beside the shared parts' digests) and the
// parts two of them differ in; the agreement of two linked sessions, each
// stepping its own, which crosses the picks or gives up on a pick this
// game cannot fight; and the battle made from a hand-over, by side, with
// its refusals and the way back when the preparation leaves.
#include "app/menu_online_battle.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "app/battle_online_host.h"
#include "app/lobby_match.h"
#include "app/shell_net_session.h"
#include "app/shell_steps.h"
#include "battle/battle.h"
#include "battle/battle_state.h"
#include "battle/data/chara_table.h"
#include "battle/data/stage_list.h"
#include "core/mode_words.h"
#include "gfx/draw_list.h"
#include "online/net_game_packets.h"
#include "online/net_session.h"
#include "online/online_standing.h"
#include "online/online_state.h"
#include "scene/now_loading.h"
#include "scene/scene_context.h"
#include "scene/scene_control.h"
#include "select/battle_slot_list.h"
#include "storefront/storefront.h"
#include "support/two_fighter_table.h"
#include "vs_screen/battle_prep.h"

namespace app {
namespace {

using testsupport::TwoFighterTable;

TEST(MenuMatchSetUp, ThePickTravelsBesideTheSharedPartsAndABadPickIsAFighterDifference) {
  TwoFighterTable table;
  uint32_t a[online::kSetUpWords], b[online::kSetUpWords];
  MenuMatchSetUpWords(MenuMatchPick{0, 3}, a);
  MenuMatchSetUpWords(MenuMatchPick{1, 46}, b);
  MenuMatchPick read;
  ASSERT_TRUE(ReadMenuMatchPick(b, &read));
  EXPECT_EQ(read.chara, 1);
  EXPECT_EQ(read.colour, 46);
  EXPECT_FALSE(read.cpu);
  // The computer's side goes with the pick, whatever the shared parts.
  uint32_t by_cpu[online::kSetUpWords];
  MenuMatchSetUpWords(MenuMatchPick{1, 46, true}, by_cpu);
  ASSERT_TRUE(ReadMenuMatchPick(by_cpu, &read));
  EXPECT_TRUE(read.cpu);
  EXPECT_EQ(MenuMatchSetUpDifference(a, by_cpu), 0);
  // Two picks of their own, the rest alike: nothing differs.
  EXPECT_EQ(MenuMatchSetUpDifference(a, b), 0);
  EXPECT_EQ(MenuMatchSetUpDifference(b, a), 0);

  struct Case {
    const char* what;
    int32_t word;
    uint32_t value;
    int32_t mask;
  };
  const uint32_t mark = b[0] & 0xFFFF0000u;
  for (const Case& c : {Case{"a fighter the table lacks", 0, mark | 2u, 1 << kSetUpPartFighters},
                        Case{"a fighter number past 16 bits", 0, mark | 0xFFFFu, 1 << kSetUpPartFighters},
                        Case{"a colour out of range", 1, 47u, 1 << kSetUpPartFighters},
                        Case{"a negative colour", 1, 0xFFFFFFFFu, 1 << kSetUpPartFighters},
                        Case{"a computer word past 1", 3, 2u, 1 << kSetUpPartFighters},
                        Case{"no pick at all (a run's digest)", 0, 0x12345678u, 1 << kSetUpPartFighters},
                        Case{"another stage", 4, b[4] ^ 1u, 1 << 2},
                        Case{"other data files", 9, b[9] ^ 1u, 1 << 4},
                        Case{"another program", 14, 6u, 1 << 5}}) {
    uint32_t theirs[online::kSetUpWords];
    std::copy(b, b + online::kSetUpWords, theirs);
    theirs[c.word] = c.value;
    EXPECT_EQ(MenuMatchSetUpDifference(a, theirs), c.mask) << c.what;
  }
}

// Two machines' sessions over a wire in this process, each with its own
// agreement stepped before its session, as the shell's frame steps them.
struct Wire : online::PeerPacketLink {
  explicit Wire(uint64_t id) : id(id) {}
  uint64_t LocalId() const override { return id; }
  int32_t SendPeerPacket(uint64_t to, const uint8_t* data, uint32_t length) override {
    outbox.push_back({to, std::vector<uint8_t>(data, data + length)});
    return online::kPeerSendOk;
  }
  struct Packet {
    uint64_t to;
    std::vector<uint8_t> bytes;
  };
  uint64_t id;
  std::deque<Packet> outbox;
};

struct Host : online::NetSessionHost {
  explicit Host(uint32_t seed) : seed(seed) {}
  uint32_t DrawSeed() override { return seed; }
  bool CancelPushed() override { return false; }
  bool DisconnectRequested() override { return false; }
  void PlaySystemSound(int32_t) override {}
  uint32_t seed;
};

struct Machine {
  Machine(uint64_t id, uint32_t seed, MenuMatchPick pick) : wire(id), host(seed), session(wire, host, nullptr, nullptr), pick(pick) {
    // No kind the cloud records: the test has no services.
    session.SetSessionType(1, 0);
  }
  void Receive(uint64_t from, const std::vector<uint8_t>& p) {
    if (p.empty()) return;
    if (p[0] == online::NET_REQUEST_TYPE__LINK_REQUEST) {
      online::LinkRequest r;
      if (online::DecodeLinkRequest(p.data(), p.size(), from, &r)) session.OnLinkRequest(r);
    } else if (p[0] == online::NET_REQUEST_TYPE__LINK_RESPONSE) {
      online::LinkResponse r;
      if (online::DecodeLinkResponse(p.data(), p.size(), from, &r)) session.OnLinkResponse(r);
    } else {
      session.OnQueuePacket(from, p.data(), p.size());
    }
  }
  Wire wire;
  Host host;
  online::NetSession session;
  SetUpAgreement agreement;
  MenuMatchPick pick;
};

void Frame(Machine& a, Machine& b) {
  for (Machine* m : {&a, &b}) {
    const MenuMatchPick pick = m->pick;
    m->agreement.Step(m->session, [pick] { return pick; });
    m->session.UpdateNetworkSession();
  }
  for (Machine* from : {&a, &b}) {
    Machine* to = from == &a ? &b : &a;
    while (!from->wire.outbox.empty()) {
      Wire::Packet p = std::move(from->wire.outbox.front());
      from->wire.outbox.pop_front();
      if (p.to == to->wire.id) to->Receive(from->wire.id, p.bytes);
    }
  }
}

void Link(Machine& a, Machine& b, int32_t frames) {
  a.session.BeginNetLink(0, b.wire.id);
  b.session.BeginNetLink(1, a.wire.id);
  for (int32_t f = 0; f < frames; ++f) {
    Frame(a, b);
    if (a.session.state() >= online::kNetSessionInSession && b.session.state() >= online::kNetSessionInSession) return;
    if (a.session.state() >= online::kNetSessionEnded || b.session.state() >= online::kNetSessionEnded) return;
  }
}

TEST(MenuMatchSetUp, TwoLinkedMenusCrossTheirPicksAndTheHandOverCarriesTheOther) {
  TwoFighterTable table;
  Machine a(0x500, 7000, MenuMatchPick{0, 2}), b(0x400, 9000, MenuMatchPick{1, 5});
  Link(a, b, 2000);
  ASSERT_EQ(a.session.state(), online::kNetSessionInSession) << a.session.end_reason();
  ASSERT_EQ(b.session.state(), online::kNetSessionInSession) << b.session.end_reason();
  EXPECT_TRUE(a.agreement.decided());
  EXPECT_EQ(a.agreement.differs(), 0);
  online::NetBattleHandOver battle;
  ASSERT_TRUE(a.session.TakeBattleHandOver(&battle));
  MenuMatchPick theirs;
  ASSERT_TRUE(ReadMenuMatchPick(battle.peer_words, &theirs));
  EXPECT_EQ(theirs.chara, 1);
  EXPECT_EQ(theirs.colour, 5);
  EXPECT_EQ(battle.local_side, 0) << "the smaller seed";
}

// A match the matching screen answers: both set-ups agree, and still the
// session waits until each player has accepted; then it starts.
TEST(MenuMatchSetUp, AMatchLeftToThePlayersStartsOnlyOnceBothAccept) {
  TwoFighterTable table;
  Machine a(0x500, 7000, MenuMatchPick{0, 2}), b(0x400, 9000, MenuMatchPick{1, 5});
  a.agreement.LeaveAnswerToPlayer();
  b.agreement.LeaveAnswerToPlayer();
  Link(a, b, 400);
  ASSERT_EQ(a.session.state(), online::kNetSessionStartExchange);
  ASSERT_EQ(b.session.state(), online::kNetSessionStartExchange);
  EXPECT_TRUE(a.agreement.awaiting_player());
  EXPECT_TRUE(b.agreement.awaiting_player());
  // One accept alone starts nothing.
  a.session.SetAgreeStage(2);
  for (int f = 0; f < 200; ++f) Frame(a, b);
  EXPECT_EQ(a.session.state(), online::kNetSessionStartExchange);
  EXPECT_EQ(b.session.peer_choice(), 2) << "the opponent's screen shows the accept";
  b.session.SetAgreeStage(2);
  for (int f = 0; f < 400 && a.session.state() != online::kNetSessionInSession; ++f) Frame(a, b);
  EXPECT_EQ(a.session.state(), online::kNetSessionInSession);
  EXPECT_EQ(b.session.state(), online::kNetSessionInSession);
}

TEST(MenuMatchSetUp, APickThisGameCannotFightIsGivenUpBeforeTheMatchIsRecorded) {
  TwoFighterTable table;
  // The other side claims a fighter past the table's end.
  Machine a(0x500, 7000, MenuMatchPick{0, 0}), b(0x400, 9000, MenuMatchPick{7, 0});
  Link(a, b, 700);
  EXPECT_TRUE(a.agreement.decided());
  EXPECT_EQ(a.agreement.differs(), 1 << kSetUpPartFighters);
  EXPECT_EQ(a.session.state(), online::kNetSessionEnded);
  EXPECT_EQ(a.session.end_reason(), online::kEndGaveUp);
  EXPECT_NE(b.session.state(), online::kNetSessionInSession);
  // The next link arms afresh: the words of the ended one are dropped.
  Frame(a, b);
  EXPECT_FALSE(a.agreement.decided());
}

// The menu's battle from a hand-over whose peer words carry `theirs`.
online::NetBattleHandOver HandOver(int32_t side, MenuMatchPick theirs) {
  online::NetBattleHandOver battle;
  battle.local_side = side;
  battle.opponent = 0x1234;
  battle.session_type = 1;
  battle.match_sub_kind = 2;
  MenuMatchSetUpWords(theirs, battle.peer_words);
  return battle;
}

TEST(MenuOnlineBattleTest, TheBattleIsMadeBySideAndRefusesWhatItCannotFight) {
  TwoFighterTable table;
  uint32_t own[online::kSetUpWords];
  MenuMatchSetUpWords(MenuMatchPick{0, 4}, own);
  struct Refused {
    const char* what;
    online::NetBattleHandOver battle;
  };
  online::NetBattleHandOver bad_colour = HandOver(0, MenuMatchPick{1, 0});
  bad_colour.peer_words[1] = 99;
  for (const Refused& r : {Refused{"a watcher's side", HandOver(-1, MenuMatchPick{1, 0})},
                           Refused{"a side past 1", HandOver(2, MenuMatchPick{1, 0})},
                           Refused{"a fighter the table lacks", HandOver(0, MenuMatchPick{9, 0})},
                           Refused{"a colour out of range", bad_colour}}) {
    MenuOnlineBattle battle(ScreensContext().replay_store, ScreensContext().sysdata);
    EXPECT_FALSE(battle.Prepare(r.battle, own)) << r.what;
    EXPECT_FALSE(battle.HoldsBattle()) << r.what;
  }
  // Side 1: this side's pick is the second slot's.
  MenuOnlineBattle battle(ScreensContext().replay_store, ScreensContext().sysdata);
  ASSERT_TRUE(battle.Prepare(HandOver(1, MenuMatchPick{1, 7}), own));
  EXPECT_EQ(battle.phase(), MenuOnlineBattle::kArmed);
  EXPECT_EQ(selection::g_CharaSelectSlot[0].chara, 1);
  EXPECT_EQ(selection::g_CharaSelectSlot[0].color, 7);
  EXPECT_EQ(selection::g_CharaSelectSlot[1].chara, 0);
  EXPECT_EQ(selection::g_CharaSelectSlot[1].color, 4);
  EXPECT_FALSE(battle.Prepare(HandOver(0, MenuMatchPick{1, 0}), own)) << "one battle at a time";
}

// The computer's sides are the battle's set-up on every machine alike:
// each side's pick says whether the computer plays it, and the battle is
// built with those sides (its fighters and its replay's players), not only
// handed them in the input words once the session runs.
TEST(MenuOnlineBattleTest, TheComputersSidesComeFromBothPicks) {
  TwoFighterTable table;
  struct Case {
    bool own_cpu, their_cpu;
    int32_t side;
  };
  for (const Case& c : {Case{false, false, 0}, Case{true, false, 0}, Case{false, true, 0}, Case{true, false, 1},
                        Case{true, true, 1}}) {
    uint32_t own[online::kSetUpWords];
    MenuMatchSetUpWords(MenuMatchPick{0, 4, c.own_cpu}, own);
    MenuOnlineBattle battle(ScreensContext().replay_store, ScreensContext().sysdata);
    ASSERT_TRUE(battle.Prepare(HandOver(c.side, MenuMatchPick{1, 7, c.their_cpu}), own));
    const bool by_side[2] = {c.side == 0 ? c.own_cpu : c.their_cpu, c.side == 0 ? c.their_cpu : c.own_cpu};
    for (int32_t s = 0; s < 2; ++s) {
      EXPECT_EQ(selection::CharaSelectSlot_GetKind(s), by_side[s] ? 1 : 0)
          << "side " << s << " of " << c.own_cpu << c.their_cpu << c.side;
    }
  }
  TakeShellNetEvents();
}

// Stages 1 and 2 offered by the stage select, 3 there but not offered.
struct ThreeStages {
  ThreeStages() {
    battle::BgList_LoadText(
        "BgList <- { Bg_001 = {}, Bg_002 = {}, Bg_003 = { SelectDisable = 1 }, BgSelectList = [1, 2, 3] };");
  }
  ~ThreeStages() { battle::BtlBg_FreeList(); }
};

// The pick's stage travels in its words; a peer's stage that this game's
// stage select does not offer is refused as the stage's difference, and
// the random entry is drawn by the sender, never sent.
TEST(MenuMatchSetUp, TheStageTravelsWithThePickAndAStageThisGameLacksIsAStageDifference) {
  TwoFighterTable table;
  ThreeStages stages;
  uint32_t a[online::kSetUpWords], b[online::kSetUpWords];
  MenuMatchSetUpWords(MenuMatchPick{0, 3, false, 1}, a);
  MenuMatchSetUpWords(MenuMatchPick{1, 5, false, 2}, b);
  MenuMatchPick read;
  ASSERT_TRUE(ReadMenuMatchPick(b, &read));
  EXPECT_EQ(read.stage, 2);
  EXPECT_EQ(MenuMatchSetUpDifference(a, b), 0) << "each side's own stage: nothing differs";
  struct Case {
    const char* what;
    int32_t word;
    uint32_t value;
  };
  const uint32_t mark = b[2] & 0xFFFF0000u;
  for (const Case& c : {Case{"the random entry", 2, mark | 0u}, Case{"a stage not offered", 2, mark | 3u},
                        Case{"a stage this game lacks", 2, mark | 9u}, Case{"no stage", 2, mark | 0xFFFFu},
                        Case{"no mark", 2, 2u}}) {
    uint32_t theirs[online::kSetUpWords];
    std::copy(b, b + online::kSetUpWords, theirs);
    theirs[c.word] = c.value;
    EXPECT_EQ(MenuMatchSetUpDifference(a, theirs), 1 << kSetUpPartStage) << c.what;
    EXPECT_FALSE(ReadMenuMatchPick(theirs, &read)) << c.what;
  }
  // Another stage list on the other machine: the shared stage part.
  uint32_t other[online::kSetUpWords];
  battle::BgList_LoadText("BgList <- { Bg_001 = {}, Bg_002 = {}, BgSelectList = [2, 1] };");
  MenuMatchSetUpWords(MenuMatchPick{1, 5, false, 2}, other);
  battle::BgList_LoadText(
      "BgList <- { Bg_001 = {}, Bg_002 = {}, Bg_003 = { SelectDisable = 1 }, BgSelectList = [1, 2, 3] };");
  EXPECT_EQ(MenuMatchSetUpDifference(a, other), 1 << kSetUpPartStage);
  // What a pick's words carry: an offered stage as it is, the random entry
  // drawn among the offered ones, anything else the first one offered.
  EXPECT_EQ(SettleMenuMatchStage(2), 2);
  EXPECT_EQ(SettleMenuMatchStage(-1), 1);
  EXPECT_EQ(SettleMenuMatchStage(3), 1);
  EXPECT_EQ(SettleMenuMatchStage(42), 1);
  for (int32_t i = 0; i < 8; ++i) EXPECT_TRUE(IsMenuMatchStage(SettleMenuMatchStage(0)));
  // The battle's own digests: two stages are the stage's difference.
  BattleSetUpSubject one, two;
  one.fighters[0] = two.fighters[0] = "demo_a";
  one.fighters[1] = two.fighters[1] = "demo_b";
  one.stage = 1;
  two.stage = 2;
  uint32_t wa[online::kSetUpWords], wb[online::kSetUpWords];
  SetUpWordsOf(BattleSetUpDigests(one), wa);
  SetUpWordsOf(BattleSetUpDigests(two), wb);
  EXPECT_EQ(SetUpWordsDifference(wa, wb), 1 << kSetUpPartStage);
  EXPECT_EQ(SetUpDifferenceText(SetUpWordsDifference(wa, wb)), "stage");
}

// The match is fought on side 0's stage on both machines, whichever side
// this one is.
TEST(MenuOnlineBattleTest, BothSidesFightOnSideZerosStage) {
  TwoFighterTable table;
  ThreeStages stages;
  for (const int32_t side : {0, 1}) {
    uint32_t own[online::kSetUpWords];
    MenuMatchSetUpWords(MenuMatchPick{0, 4, false, side == 0 ? 2 : 1}, own);
    MenuOnlineBattle battle(ScreensContext().replay_store, ScreensContext().sysdata);
    ASSERT_TRUE(battle.Prepare(HandOver(side, MenuMatchPick{1, 7, false, side == 0 ? 1 : 2}), own)) << side;
    EXPECT_EQ(battle::BtlBg_GetSelected(), 2) << "side " << side;
  }
  TakeShellNetEvents();
}

// Every machine's battle takes its sides' fighters from the picks, whatever
// this machine's earlier scenes left in its battle records: a return to the
// title leaves none (-1), and a fighter made from that differed from the
// other machines' on the first frame.
TEST(MenuOnlineBattleTest, TheBattleRecordsTakeThePicksWhateverTheMachineLeftInThem) {
  TwoFighterTable table;
  uint32_t own[online::kSetUpWords];
  MenuMatchSetUpWords(MenuMatchPick{0, 4}, own);
  RoomBattlePlan plan;
  plan.seat = 0;
  plan.peer = 0x1234;
  plan.watchers = 1;
  plan.picks[0] = MenuMatchPick{1, 7};
  plan.picks[1] = MenuMatchPick{0, 4};
  for (const int32_t left : {-1, 5}) {
    for (const bool room : {false, true}) {
      for (battle::CBtlPcInfo& info : battle::BtlState().BtlPcInfo) {
        info.chara_no = left;
        info.colour = left;
      }
      MenuOnlineBattle battle(ScreensContext().replay_store, ScreensContext().sysdata);
      scene::SceneChange change;
      ASSERT_TRUE(room ? battle.PrepareRoom(plan, &change) : battle.Prepare(HandOver(1, MenuMatchPick{1, 7}), own));
      const battle::CBtlPcInfo* info = battle::BtlState().BtlPcInfo;
      EXPECT_EQ(info[0].chara_no, 1) << left << " " << room;
      EXPECT_EQ(info[0].colour, 7) << left << " " << room;
      EXPECT_EQ(info[1].chara_no, 0) << left << " " << room;
      EXPECT_EQ(info[1].colour, 4) << left << " " << room;
      battle.ReleaseRoom();
    }
  }
  // The cues the preparations played are left for no other test.
  TakeShellNetEvents();
}

// The battle the preparation makes is set up as the match the hand-over or
// the room gave: its network kind and matchmaking kind, and this machine's
// seat in a room; the set-up digests cover the kinds (a ranked match on one
// machine and a casual one on the other is a difference of the rules),
// never the seat.
TEST(MenuOnlineBattleTest, TheBattleIsSetUpAsTheMatchItWasHandedOver) {
  TwoFighterTable table;
  uint32_t own[online::kSetUpWords];
  MenuMatchSetUpWords(MenuMatchPick{0, 4}, own);
  struct Case {
    const char* what;
    bool room;
    int32_t side, sub_kind;
    battle::BattleMatchKind kind;
  };
  const Case cases[] = {
      {"ranked, player 2", false, 1, 1, {1, battle::kNetMatchRanked, 0}},
      {"casual, player 1", false, 0, 2, {1, battle::kNetMatchCasual, 0}},
      {"room, player 2", true, 1, 0, {2, 0, 1}},
      {"room, watching", true, -1, 0, {2, 0, -1}},
  };
  for (const Case& c : cases) {
    MenuOnlineBattle battle(ScreensContext().replay_store, ScreensContext().sysdata);
    scene::SceneChange change;
    if (c.room) {
      RoomBattlePlan plan;
      plan.seat = c.side;
      plan.peer = 0x1234;
      plan.picks[0] = MenuMatchPick{1, 7};
      plan.picks[1] = MenuMatchPick{0, 4};
      ASSERT_TRUE(battle.PrepareRoom(plan, &change)) << c.what;
    } else {
      online::NetBattleHandOver hand_over = HandOver(c.side, MenuMatchPick{1, 7});
      hand_over.match_sub_kind = c.sub_kind;
      ASSERT_TRUE(battle.Prepare(hand_over, own)) << c.what;
    }
    const battle::BattleMatchKind kind = vs_screen::BattlePrep_OnlineMatchKind();
    EXPECT_EQ(kind.network_kind, c.kind.network_kind) << c.what;
    EXPECT_EQ(kind.sub_kind, c.kind.sub_kind) << c.what;
    EXPECT_EQ(kind.room_seat, c.kind.room_seat) << c.what;
    battle.ReleaseRoom();
    online::NetOnline_EndBattle();
  }
  const battle::BattleMatchKind offline = vs_screen::BattlePrep_OnlineMatchKind();
  EXPECT_EQ(offline.network_kind, 0) << "no online match once the words are cleared";
  EXPECT_EQ(offline.sub_kind, 0);
  EXPECT_EQ(offline.room_seat, 0);
  // The digests: the kinds are the rules' part, the seat no part at all.
  BattleSetUpSubject ranked, casual, room;
  for (BattleSetUpSubject* s : {&ranked, &casual, &room}) {
    s->fighters[0] = "demo_a";
    s->fighters[1] = "demo_b";
    s->network_kind = 1;
  }
  ranked.network_sub_kind = battle::kNetMatchRanked;
  casual.network_sub_kind = battle::kNetMatchCasual;
  room.network_kind = 2;
  uint32_t wr[online::kSetUpWords], wc[online::kSetUpWords], wm[online::kSetUpWords];
  SetUpWordsOf(BattleSetUpDigests(ranked), wr);
  SetUpWordsOf(BattleSetUpDigests(casual), wc);
  SetUpWordsOf(BattleSetUpDigests(room), wm);
  EXPECT_EQ(SetUpDifferenceText(SetUpWordsDifference(wr, wc)), "rules");
  EXPECT_EQ(SetUpDifferenceText(SetUpWordsDifference(wr, wm)), "rules");
  TakeShellNetEvents();
}

// The battle keeps what its replay says of the match from the hand-over:
// the kind, the sides, the lobby and each side's player (id and ratio
// test), and it still says so once the battle's online words are gone, as
// they are when the menus keep the replay after the battle.
TEST(MenuOnlineBattleTest, TheReplayNamesTheHandedOverMatchAfterItsWordsAreGone) {
  TwoFighterTable table;
  uint32_t own[online::kSetUpWords];
  MenuMatchSetUpWords(MenuMatchPick{0, 4}, own);
  online::OnlineStanding& standing = ShellStanding();
  // This player fails the ratio test (20 disconnects in 50 matches); the
  // other side's record passes it.
  standing.own().SetDisconnectCount(20);
  standing.own().SetMatchCount(50);
  standing.side(0).SetDisconnectCount(0);
  const uint64_t own_id = storefront::Default().UserId();
  {
    MenuOnlineBattle battle(ScreensContext().replay_store, ScreensContext().sysdata);
    online::NetBattleHandOver hand_over = HandOver(1, MenuMatchPick{1, 7});
    hand_over.match_sub_kind = 1;
    hand_over.lobby = 0x0186000000000051ull;
    ASSERT_TRUE(battle.Prepare(hand_over, own));
    online::NetOnline_EndBattle();
    const save::RepDataMatchOrigin& o = battle.replay_origin();
    EXPECT_EQ(o.kind, save::kRepDataKindMatchRanked);
    EXPECT_EQ(o.roles[0], 2);
    EXPECT_EQ(o.roles[1], 1);
    EXPECT_EQ(o.lobby, hand_over.lobby);
    EXPECT_EQ(o.over_ratio, 1);
    EXPECT_EQ(o.players[0].id, hand_over.opponent);
    EXPECT_EQ(o.players[1].id, own_id);
    EXPECT_EQ(o.players[0].card_flag, 0u);
    EXPECT_EQ(o.players[1].card_flag, 1u);
  }
  standing.own().SetDisconnectCount(0);
  {
    MenuOnlineBattle battle(ScreensContext().replay_store, ScreensContext().sysdata);
    RoomBattlePlan plan;
    plan.seat = -1;
    plan.peer = 0x1234;
    plan.lobby = 0x0186000000000052ull;
    plan.ids[0] = 0x1234;
    plan.ids[1] = 0x5678;
    plan.over_ratio[1] = true;
    plan.picks[0] = MenuMatchPick{1, 7};
    plan.picks[1] = MenuMatchPick{0, 4};
    scene::SceneChange change;
    ASSERT_TRUE(battle.PrepareRoom(plan, &change));
    battle.ReleaseRoom();
    EXPECT_EQ(online::NetOnlineFlag, 0) << "the words are gone";
    const save::RepDataMatchOrigin& o = battle.replay_origin();
    EXPECT_EQ(o.kind, save::kRepDataKindRoom);
    EXPECT_EQ(o.roles[0], 2);
    EXPECT_EQ(o.roles[1], 2);
    EXPECT_EQ(o.lobby, plan.lobby);
    EXPECT_EQ(o.over_ratio, 0);
    EXPECT_EQ(o.players[0].id, 0x1234u);
    EXPECT_EQ(o.players[1].id, 0x5678u);
    EXPECT_EQ(o.players[0].card_flag, 0u);
    EXPECT_EQ(o.players[1].card_flag, 1u);
  }
  standing.own().SetMatchCount(0);
  TakeShellNetEvents();
}

TEST(MenuOnlineBattleTest, APreparationThatLeavesForAnotherSceneEndsTheBattleUnfought) {
  TwoFighterTable table;
  const int32_t scene_before = scene::g_SceneControl.scene_no;
  MenuOnlineBattle battle(ScreensContext().replay_store, ScreensContext().sysdata);
  ASSERT_TRUE(battle.Prepare(HandOver(0, MenuMatchPick{1, 0}), nullptr));
  // The exit's own frame and the preparation's keep it armed.
  for (const int32_t scene_now : {scene::scene_no::kNetworkMenu, scene::scene_no::kVsScreen}) {
    scene::g_SceneControl.scene_no = scene_now;
    battle.AfterFrame();
    EXPECT_EQ(battle.phase(), MenuOnlineBattle::kArmed) << scene_now;
  }
  // A refused fighter sends the preparation back to the select.
  scene::g_SceneControl.scene_no = scene::scene_no::kCharaSelect;
  battle.AfterFrame();
  EXPECT_EQ(battle.phase(), MenuOnlineBattle::kIdle);
  EXPECT_EQ(battle.outcome(), 4);
  EXPECT_FALSE(battle.HoldsBattle());
  scene::g_SceneControl.scene_no = scene_before;
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// The online screens' wait over the battle: the battle's online host moves
// and draws the overlay once a frame while the switch is on, and leaves it
// alone once it is off.
TEST(MenuOnlineBattleTest, TheWaitOverlayIsDrawnOverTheBattleOnlyWhileSwitchedOn) {
  scene::CNowLoading& overlay = scene::GetNowLoading();
  // The shell keeps what its online screens did until the scene log takes
  // it: what earlier steps of this process did (an armed battle's cue, a
  // wait left on) is not this test's.
  SwitchShellNetLoading(false);
  TakeShellNetEvents();
  SwitchShellNetLoading(true);
  EXPECT_EQ(overlay.frame_counter, scene::CNowLoading::kShownFrame) << "shown at once";
  BattleOnlineHost().DrawWaitOverlays();
  BattleOnlineHost().DrawWaitOverlays();
  EXPECT_EQ(overlay.frame_counter, scene::CNowLoading::kShownFrame + 2);
  SwitchShellNetLoading(false);
  BattleOnlineHost().DrawWaitOverlays();
  EXPECT_EQ(overlay.frame_counter, scene::CNowLoading::kShownFrame + 2);
  SwitchShellNetLoading(false);
  // The scene log hears of each change once.
  const std::vector<ShellNetEvent> events = TakeShellNetEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, ShellNetEvent::kWaitOn);
  EXPECT_EQ(events[1].kind, ShellNetEvent::kWaitOff);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
}

}  // namespace
}  // namespace app
