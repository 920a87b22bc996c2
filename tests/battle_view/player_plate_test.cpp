/*
 * Checks the player plate from its text up to the cards shown after a battle. The first tests feed
 * plain values to the formatters, colour and grade tables and part loader. The drawing tests then
 * queue into a CDrawList and read the quads back, or hand a recording drawer to the card functions
 * and look at what it was given. The battle tests work on shared state: they set the globals, call
 * Cockpit_UpdatePlayerPlates so that the cockpit's records follow, and then ask what each side
 * shows. Since that state outlives a test, the fixtures and some test bodies put it back at the
 * end.
 */
#include "battle_view/player_plate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/objects/chara_data.h"
#include "core/system_text.h"
#include "save/player_result.h"
#include "battle/battle_words.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "online/net_member.h"
#include "online/online_state.h"
#include "battle_view/round_info_view.h"
#include "battle/battle_state.h"

using namespace battle_view;
using namespace core;
using namespace battle;

namespace {

// System words 115..119, 152, 153 and 199 as a test table.
class PlateTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 200 entries make 199 the last valid index, the highest word the tests set; the rest stay
    // empty strings rather than null pointers.
    texts_.assign(200, "");
    texts_[115] = "Matches";
    texts_[116] = "Wins";
    texts_[117] = "Ratio";
    texts_[118] = " / ";
    texts_[119] = "%";
    texts_[152] = "match";
    texts_[153] = "matches";
    texts_[199] = "PTS";
    SetSystemTextTable(texts_.data(), static_cast<uint32_t>(texts_.size()));
  }
  // The registered table points into texts_, which dies with the fixture, so it is taken out while
  // the vector still exists.
  void TearDown() override { SetSystemTextTable(nullptr, 0); }
  std::vector<const char*> texts_;
};

// The ratio is in thousandths and cut, not rounded: 1 win of 3 gives 333, printed as 33.3%. No
// matches, or a negative count, gives 0 instead of a division.
TEST_F(PlateTextTest, RatioCases) {
  EXPECT_EQ(Fmt_RatioPerMille(0, 0), 0);
  EXPECT_EQ(Fmt_RatioPerMille(3, 3), 1000);
  EXPECT_EQ(Fmt_RatioPerMille(3, 1), 333);
  EXPECT_EQ(Fmt_RatioPerMille(3, 0), 0);
  EXPECT_EQ(Fmt_RatioPerMille(-2, 1), 0);
  EXPECT_EQ(Fmt_Ratio(3, 3, 1), "3 Matches 3 Wins / Ratio 100.0%");
  EXPECT_EQ(Fmt_Ratio(3, 1, 5), "3 Matches 1 Wins / Ratio 33.3%");
  EXPECT_EQ(Fmt_Ratio(0, 0, 0), "0 Matches 0 Wins / Ratio 0.0%");
  // The last argument selects the format: 0, 1 and 5 give the full line, while 9 gives an empty
  // string.
  EXPECT_EQ(Fmt_Ratio(3, 1, 9), "") << "a language kind without the format";
  EXPECT_EQ(Fmt_Ratio(-1, 0, 1), "");
  // Wins of 0x7FFF drop the wins and the ratio. This holds even for kind 9, which gives nothing
  // with ordinary wins.
  EXPECT_EQ(Fmt_Ratio(12, 0x7FFF, 9), "12 Matches") << "the count alone";
  EXPECT_EQ(Fmt_CountWord(4), "4 Matches");
  // Zero is shown as dashes; 1 takes the singular word 152, and 2 the plural word 153.
  EXPECT_EQ(Fmt_Count(0), "-----");
  EXPECT_EQ(Fmt_Count(1), "1 match");
  EXPECT_EQ(Fmt_Count(2), "2 matches");
}

TEST_F(PlateTextTest, ScoreRankCases) {
  // Points right-aligned in eight places, then grouped.
  EXPECT_EQ(Fmt_ScoreRank(1234567, 0, 21), "PTS  1,234,567");
  // The rank is added for 20 but not for 21, and a rank of 0 adds nothing either.
  EXPECT_EQ(Fmt_ScoreRank(1234567, 0, 20), "PTS  1,234,567  RANK 20");
  // 1500 fills eight places as four blanks and four digits, and the comma then widens it by one.
  // With a change of points the bracket follows, and rank 3 is not printed.
  EXPECT_EQ(Fmt_ScoreRank(1500, -2500, 3), "PTS     1,500(-2,500)");
  EXPECT_EQ(Fmt_ScoreRank(0, 0, 0), "PTS        0");
  // Negative points give an empty string, not a signed number.
  EXPECT_EQ(Fmt_ScoreRank(-1, 0, 1), "");
}

TEST_F(PlateTextTest, LongWordsAreCutAt255) {
  std::string long_word(300, 'x');
  texts_[115] = long_word.c_str();
  SetSystemTextTable(texts_.data(), static_cast<uint32_t>(texts_.size()));
  // The limit is on the whole line, not on the word: "3 " takes two characters, which leaves room
  // for 253 of the 300 x's.
  EXPECT_EQ(Fmt_Ratio(3, 1, 1).size(), 255u);
}

// Levels 1 to 20 replace the red, green and blue but keep the alpha passed in: 0x80123456 at level
// 1 becomes 0x80C896FF. Levels 0 and 21 lie outside the table and return the colour unchanged.
TEST(PlateLevel, Colours) {
  EXPECT_EQ(PlateLevel_GetColour(1, 0x80123456u), 0x80C896FFu);
  EXPECT_EQ(PlateLevel_GetColour(5, 0xFF000000u), 0xFF5096FFu);
  EXPECT_EQ(PlateLevel_GetColour(6, 0xFF000000u), 0xFFFF5050u);
  EXPECT_EQ(PlateLevel_GetColour(15, 0x00000000u), 0x00E18C00u);
  EXPECT_EQ(PlateLevel_GetColour(20, 0xFF000000u), 0xFFE1E100u);
  EXPECT_EQ(PlateLevel_GetColour(0, 0x11223344u), 0x11223344u);
  EXPECT_EQ(PlateLevel_GetColour(21, 0x11223344u), 0x11223344u);
}

TEST(SinglePlayRank, Grades) {
  // Three groups of five limits, each running from grade 5 down to grade 1. A value that meets
  // none of its group's limits gets grade 0.
  int32_t values[kSinglePlayRankValues] = {500, 400, 300, 200, 100,     // higher is better
                                           60, 120, 180, 240, 300,      // times, lower is better
                                           9000, 7000, 5000, 3000, 1000};
  SinglePlayRankText_Set(values);
  EXPECT_EQ(SinglePlayRank_GetScoreGrade(9000), 5);
  // 6999 misses the 7000 of grade 4 by one and so falls to grade 3, whose limit is 5000; a value
  // equal to a limit earns that grade.
  EXPECT_EQ(SinglePlayRank_GetScoreGrade(6999), 3);
  EXPECT_EQ(SinglePlayRank_GetScoreGrade(999), 0);
  // This uses the first group: 250 reaches 200 but not 300, hence grade 2. With the flag set the
  // grade is 5 whatever the value.
  EXPECT_EQ(SinglePlayRank_GetGradeForced(250, false), 2);
  EXPECT_EQ(SinglePlayRank_GetGradeForced(0, true), 5);
  // A time of 0 gets grade 0 although it is below every limit; otherwise it would count as the
  // best time.
  EXPECT_EQ(SinglePlayRank_GetTimeGrade(0), 0);
  EXPECT_EQ(SinglePlayRank_GetTimeGrade(60), 5);
  EXPECT_EQ(SinglePlayRank_GetTimeGrade(61), 4);
  EXPECT_EQ(SinglePlayRank_GetTimeGrade(301), 0);
  const int32_t zeros[kSinglePlayRankValues] = {};
  // The limits stay set after the test, so zeros are written over them to keep these numbers out
  // of later tests.
  SinglePlayRankText_Set(zeros);
}

// Collects the names the loader below was asked for, in order. The list lasts for the whole run,
// so a test clears it before each load it wants to check.
std::vector<std::string>& Asked() {
  static std::vector<std::string> names;
  return names;
}
// A loader that finds only the 0000 parts.
gfx::DxTexHandle OnlyZeroParts(const char* name) {
  Asked().push_back(name);
  // Static, so that the returned handle stays valid after the call. A handle is the address of a
  // texture pointer; the pointer itself may be null here, since the tests only compare the handle
  // with null.
  static gfx::CDxTex* fake = nullptr;
  return std::string(name).ends_with("_0000") ? &fake : nullptr;
}

// The third argument allows the fallback: with true, part 17 is tried and then part 0; with false,
// the search ends after the first name.
TEST(PlateParts, MissingPartFallsBackToItsZeroPart) {
  Asked().clear();
  EXPECT_NE(Plate_LoadPartWith(kPlatePanel, 17, true, OnlyZeroParts), nullptr);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"./grpdat/Customize/plate/pa_0017", "./grpdat/Customize/plate/pa_0000"}));
  Asked().clear();
  EXPECT_EQ(Plate_LoadPartWith(kPlateBase, 17, false, OnlyZeroParts), nullptr);
  EXPECT_EQ(Asked().size(), 1u);
  Asked().clear();
  EXPECT_EQ(Plate_LoadPartWith(kPlateFrame, -1, true, OnlyZeroParts), nullptr);
  EXPECT_TRUE(Asked().empty()) << "a negative id loads nothing";
  // The number is padded to at least four digits, and a longer one is kept whole: 3 becomes 0003,
  // 12345 stays 12345.
  EXPECT_EQ(Plate_PartPath(kPlateChara, 12345), "./grpdat/Customize/plate/ch_12345");
  EXPECT_EQ(Plate_PartPath(kPlateFrame, 3), "./grpdat/Customize/plate/fr_0003");
}

// An empty record cannot be drawn. Once all its textures are set, the second argument, which marks
// a guest, still hides it unless forced_visible is set.
TEST(PlateParts, CanDrawNeedsAllPartsAndAVisibleProfile) {
  PlateTextures record;
  EXPECT_FALSE(PlayerPlate_CanDraw(record, false));
  static gfx::CDxTex* fake = nullptr;
  for (gfx::DxTexHandle& t : record.textures) t = &fake;
  EXPECT_TRUE(PlayerPlate_CanDraw(record, false));
  EXPECT_FALSE(PlayerPlate_CanDraw(record, true)) << "a guest's plate";
  record.forced_visible = 1;
  EXPECT_TRUE(PlayerPlate_CanDraw(record, true));
  PlateTextures_Clear(&record);
  EXPECT_EQ(record.textures[0], nullptr);
}

}  // namespace

namespace {

// Four stand-in textures (no device: the handles only have to differ).
struct FakePlate {
  // The record points at this object's own slots and owner, so a FakePlate must stay where it was
  // built; a copy's record would still point into the original.
  gfx::CDxTex* slots[kPlatePartCount] = {};
  CBtlPcInfo owner;
  PlateTextures record;
  FakePlate() {
    owner.chara_no = 3;
    record.owner = &owner;
    for (int32_t k = 0; k < kPlatePartCount; ++k) record.textures[k] = &slots[k];
  }
};

struct PlateQuadSeen {
  gfx::DxTexHandle texture;
  float x, y, w, h;
  uint32_t colour;
};

// Reads the 2D quads back out of the list and skips the other commands. Corners 0 and 3 are
// opposite, so their difference gives width and height; the colour is corner 0's, and the texture
// is left null.
std::vector<PlateQuadSeen> PlateQuads(gfx::CDrawList& list) {
  std::vector<PlateQuadSeen> out;
  list.ForEachCommand([&](gfx::CDrawCmd* c) {
    if (c->kind != gfx::kCmdQuad2D) return;
    const auto& v = c->quad2d.v;
    out.push_back({nullptr, v[0].x, v[0].y, v[3].x - v[0].x, v[3].y - v[0].y, v[0].diffuse});
  });
  return out;
}

class PlateDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { gfx::CDrawList::Create(&list_, 1000, 64); }
  void TearDown() override {
    gfx::CDrawList::Reset(&list_);
    gfx::CDrawList::Release(&list_);
  }
  gfx::CDrawList list_;
};

TEST_F(PlateDrawTest, PartsAreFourFullPlatesInOrder) {
  FakePlate plate;
  // The alpha 0x80 goes into the top byte over white, giving 0x80FFFFFF. All four parts share the
  // position (80, 48) and the full size of 512 x 192, with no offset of their own.
  PlayerPlate_DrawParts(&list_, plate.record, 80, 48, 0x80, 500);
  const std::vector<PlateQuadSeen> quads = PlateQuads(list_);
  ASSERT_EQ(quads.size(), 4u);
  for (const PlateQuadSeen& q : quads) {
    EXPECT_FLOAT_EQ(q.x, 80.0f);
    EXPECT_FLOAT_EQ(q.y, 48.0f);
    EXPECT_FLOAT_EQ(q.w, 512.0f);
    EXPECT_FLOAT_EQ(q.h, 192.0f);
    EXPECT_EQ(q.colour, 0x80FFFFFFu);
  }
}

TEST_F(PlateDrawTest, AGuestsPlateShowsOnlyWhenForcedAndANoCharacterOwnerNever) {
  struct Case {
    const char* name;
    bool guest, forced, missing_part, no_owner;
    int32_t chara;
    bool drawn;
  };
  const Case cases[] = {
      {"a player's plate", false, false, false, false, 3, true},
      {"a guest's plate", true, false, false, false, 3, false},
      {"a guest's plate forced visible", true, true, false, false, 3, true},
      {"a part missing", false, false, true, false, 3, false},
      {"no owner", false, false, false, true, 3, false},
      {"an owner without character", false, false, false, false, -1, false},
  };
  for (const Case& c : cases) {
    // A new plate for each case, so that a texture or owner removed in one row does not carry over
    // to the next.
    FakePlate plate;
    plate.record.forced_visible = c.forced ? 1 : 0;
    if (c.missing_part) plate.record.textures[kPlatePanel] = nullptr;
    if (c.no_owner) plate.record.owner = nullptr;
    plate.owner.chara_no = c.chara;
    PlatePlayerView view;
    view.guest = c.guest;
    // Empties the list first, so that the quad count below belongs to this case alone: four when
    // drawn, none when refused.
    gfx::CDrawList::Reset(&list_);
    EXPECT_EQ(PlayerPlate_Draw(&list_, plate.record, view, 688, 48, 255, 400), c.drawn) << c.name;
    EXPECT_EQ(PlateQuads(list_).size(), c.drawn ? 4u : 0u) << c.name;
  }
}

}  // namespace

namespace {

// Only runs of more than three digits get commas; signs, blanks and letters pass through. In the
// fifth case 1000 becomes 1,000 while the 12 after RANK stays, and the text grows by one
// character.
TEST(PlateFormats, DigitGroupingGroupsEveryLongRunOfDigits) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"1234567", "1,234,567"}, Case{"-123456", "-123,456"}, Case{"+1234", "+1,234"},
                        Case{"999", "999"}, Case{"PTS     1000  RANK 12", "PTS     1,000  RANK 12"}, Case{"", ""}}) {
    EXPECT_EQ(FormatDigitGrouping(c.in), c.out) << c.in;
  }
}

// The second argument is the banner's progress in thousandths, and the result is the part of the
// change still to come: -100 at 250 leaves -100 * 750 / 1000 = -75.
TEST(PlateFormats, TheBannerCountsTheChangeIn) {
  EXPECT_EQ(PlayerPlate_ChangeToCome(200, 0), 200);
  EXPECT_EQ(PlayerPlate_ChangeToCome(200, 500), 100);
  EXPECT_EQ(PlayerPlate_ChangeToCome(-100, 250), -75);
  EXPECT_EQ(PlayerPlate_ChangeToCome(200, 1000), 0);
}

// Which sides show a plate in a battle, and how: hidden plates, a replay
// (unless the waiting room is up), the versus modes, training's guests and
// the player side alone elsewhere; a side without a name is a guest.
class BattlePlateTest : public ::testing::Test {
 protected:
  // Side 0 is the player's side and has a name; side 1 has none, which makes it a guest in versus.
  // Tests that need two named sides set the second name themselves.
  void SetUp() override {
    g_BattlePlateSides = BattlePlateSides{};
    BtlState().BtlSideNames.name[0] = "AKIRA";
    BtlState().BtlSideNames.name[1] = "";
    g_BtlSetting.main_side = 0;
    g_BtlSetting.SetMode(0, 0);
  }
  void TearDown() override {
    g_BattlePlateSides = BattlePlateSides{};
    BtlState().BtlSideNames = BtlSideNames{};
    g_BtlSetting.SetMode(0, 0);
    // The cockpit tests mark both fighters as existing, so the marks are cleared here; the
    // character numbers are not, and tests that change them put them back.
    for (int32_t s = 0; s < 2; ++s) BtlState().PlayerData[s].exist = 0;
  }
};

TEST_F(BattlePlateTest, DisplayModeBySideAndPlayerMode) {
  struct Case {
    const char* what;
    int32_t hidden, player_mode, side;
    bool shown, guest, versus;
  };
  const Case cases[] = {
      {"the player side", 0, 0, 0, true, false, false},
      {"not the other side", 0, 0, 1, false, false, false},
      {"hidden", 1, 1, 0, false, false, false},
      {"versus: the named side", 0, 1, 0, true, false, true},
      {"versus: a side without a name is a guest", 0, 2, 1, true, true, true},
      {"training: the player side as a guest", 0, 3, 0, true, true, false},
      {"no side 2", 0, 1, 2, false, false, false},
  };
  // Player modes 1 and 2 are versus, mode 3 is training, and mode 0 shows the main side alone. The
  // hidden word wins over the mode, as the third row shows with mode 1.
  for (const Case& c : cases) {
    g_BattlePlateSides.hidden = c.hidden;
    g_BattlePlateSides.player_mode = c.player_mode;
    // A new mode for each case: a side that is refused must also end with guest and versus false,
    // so these are checked even when nothing is shown.
    PlateDisplayMode mode;
    EXPECT_EQ(PlayerPlate_GetDisplayMode(BattleView(BtlState()), c.side, &mode), c.shown) << c.what;
    EXPECT_EQ(mode.guest, c.guest) << c.what;
    EXPECT_EQ(mode.versus, c.versus) << c.what;
  }
}

// A replay shows no plates, unless a room match's waiting room is up for
// both members.
TEST_F(BattlePlateTest, AReplayShowsPlatesOnlyWithTheWaitingRoomUp) {
  // Mode 1 would show side 0 by itself, so the first refusal below comes from the replay alone.
  g_BattlePlateSides.player_mode = 1;
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  PlateDisplayMode mode;
  EXPECT_FALSE(PlayerPlate_GetDisplayMode(BattleView(BtlState()), 0, &mode));
  // The waiting room needs online mode 2 and both members' flags; the steps below add one
  // condition at a time and then take the mode away again.
  online::NetOnlineMode = 2;
  online::g_NetRoom.waiting_flags[0] = 1;
  EXPECT_FALSE(online::Net_IsWaitingRoomActive()) << "one member waiting";
  EXPECT_FALSE(PlayerPlate_GetDisplayMode(BattleView(BtlState()), 0, &mode));
  online::g_NetRoom.waiting_flags[1] = 1;
  EXPECT_TRUE(online::Net_IsWaitingRoomActive());
  EXPECT_TRUE(PlayerPlate_GetDisplayMode(BattleView(BtlState()), 0, &mode));
  online::NetOnlineMode = 1;
  EXPECT_FALSE(online::Net_IsWaitingRoomActive()) << "matchmaking has no waiting room";
  // The fixture's TearDown does not touch the online state or the replay mode, so both are put
  // back here.
  online::ResetNetOnlineState();
  BtlState().BtlSessionWords.replay_mode = 0;
}

TEST_F(BattlePlateTest, CockpitPlatesShowTheFightersThatHaveAPlate) {
  // In a versus mode both sides qualify, which leaves the character number as the only thing that
  // separates them.
  g_BattlePlateSides.player_mode = 1;
  for (int32_t s = 0; s < 2; ++s) {
    BtlState().PlayerData[s].exist = 1;
    BtlState().BtlPcInfo[s].chara_no = 2;
  }
  BtlState().BtlPcInfo[1].chara_no = -1;  // no character: no plate
  Cockpit_UpdatePlayerPlates(BattleView(BtlState()));
  EXPECT_EQ(Cockpit_GetPlate(0).show, 1);
  EXPECT_EQ(Cockpit_GetPlate(1).show, 0);
  EXPECT_EQ(Cockpit_GetPlate(2).show, 0) << "only the two sides have plates";
  EXPECT_EQ(Cockpit_GetPlate(0).state, 1);
  EXPECT_EQ(Cockpit_GetPlate(0).flag, 0);
  // A plate held up: state 0 in versus, 2 elsewhere.
  g_BattlePlateSides.plate_flag[0] = 1;
  // The battle mode is changed before the update because the cockpit's records are worked out
  // there; without a new update they would keep the earlier state.
  g_BtlSetting.SetMode(1, 0);
  Cockpit_UpdatePlayerPlates(BattleView(BtlState()));
  EXPECT_EQ(Cockpit_GetPlate(0).state, 0);
  EXPECT_EQ(Cockpit_GetPlate(1).state, 0) << "offline versus: state and flag follow the online flag";
  EXPECT_EQ(Cockpit_GetPlate(1).flag, 0);
  g_BtlSetting.SetMode(0, 0);
  Cockpit_UpdatePlayerPlates(BattleView(BtlState()));
  EXPECT_EQ(Cockpit_GetPlate(0).state, 2);
  // A side outside 0 and 1 reads as a plate that is not shown, so callers may pass -1.
  EXPECT_EQ(Cockpit_GetPlate(-1).show, 0);
  BtlState().BtlPcInfo[0].chara_no = BtlState().BtlPcInfo[1].chara_no = -1;
}

// The winner screen's plate: nothing without an owner or a character set
// for the player; else the side mark at (x, 314), 64 x 64.
TEST_F(PlateDrawTest, TheWinnersPlateNeedsACharacterAndShowsTheSideMark) {
  FakePlate plate;
  // The plate's player number picks both the character set for that player and the side mark, so
  // all three calls use 1.
  plate.record.player = 1;
  gfx::CDxTex* mark_stand_in = nullptr;
  Plate_SetSideMark(1, &mark_stand_in);
  PlatePlayerView view;
  // The two conditions are tried one at a time: first an owner but no character, then a character
  // but no owner, and last both.
  PlayerPlate_SetCharacter(1, -1);
  EXPECT_FALSE(PlayerPlate_DrawWinner(&list_, plate.record, view, 100, 0));
  PlayerPlate_SetCharacter(1, 4);
  EXPECT_EQ(PlayerPlate_GetCharacter(1), 4);
  plate.record.owner = nullptr;
  EXPECT_FALSE(PlayerPlate_DrawWinner(&list_, plate.record, view, 100, 0));
  plate.record.owner = &plate.owner;
  EXPECT_TRUE(PlayerPlate_DrawWinner(&list_, plate.record, view, 100, 0));
  const std::vector<PlateQuadSeen> quads = PlateQuads(list_);
  ASSERT_EQ(quads.size(), 1u) << "the screen's other pictures are not loaded here";
  EXPECT_FLOAT_EQ(quads[0].x, 100.0f);
  EXPECT_FLOAT_EQ(quads[0].y, 314.0f);
  EXPECT_FLOAT_EQ(quads[0].w, 64.0f);
  // Released without freeing the stand-in: it is not a texture.
  Plate_SetSideMark(1, nullptr);
  PlayerPlate_SetCharacter(1, -1);
}

}  // namespace

// The result card's fade, the cards a side shows and the side profile's
// state for the plates.
TEST_F(BattlePlateTest, TheResultCardIsClearUntilFrame120AndOpaqueFrom152) {
  struct Case {
    int32_t frame, alpha;
  };
  // The alpha grows by 8 a frame from 120: frame 121 gives 8 and 151 gives 248. Frame 152 would
  // give 256 and is held at 255.
  for (const Case c : {Case{0, 0}, Case{119, 0}, Case{120, 0}, Case{121, 8}, Case{151, 248}, Case{152, 255},
                       Case{100000, 255}})
    EXPECT_EQ(PlayerPlate_CardAlpha(c.frame), c.alpha) << c.frame;
}

TEST_F(BattlePlateTest, CardsAndProfileStatesFollowTheSideProfiles) {
  // The slots are shared by the whole run; the expectations below start from their reset values,
  // and the last line resets them again.
  save::ResetProfileSlots();
  g_BattlePlateSides.player_mode = 1;
  EXPECT_TRUE(PlayerPlate_HasCard(BattleView(BtlState()), 0, -1));
  EXPECT_TRUE(PlayerPlate_HasCard(BattleView(BtlState()), 1, 3));
  // A stored value of -1 means the profile has no record with character 3, and that is enough to
  // take the card away.
  save::GetProfileSlot(1).profile.SetCharaValueAndTotal(3, -1);
  EXPECT_FALSE(PlayerPlate_HasCard(BattleView(BtlState()), 1, 3)) << "no record with that character";
  EXPECT_FALSE(PlayerPlate_HasCard(BattleView(BtlState()), -1, -1));
  g_BattlePlateSides.hidden = 1;
  EXPECT_FALSE(PlayerPlate_HasCard(BattleView(BtlState()), 0, -1));
  // A fresh profile gives 0, or 2 when the second argument is true; one that is no longer fresh
  // gives 1. Side 2 has no profile and gives 0 even with true.
  EXPECT_EQ(PlayerPlate_ProfileState(0, false), 0);
  EXPECT_EQ(PlayerPlate_ProfileState(0, true), 2);
  save::GetProfileSlot(0).profile.fresh = 0;
  EXPECT_EQ(PlayerPlate_ProfileState(0, false), 1);
  EXPECT_EQ(PlayerPlate_ProfileState(2, true), 0);
  save::ResetProfileSlots();
}

namespace {

// The lobby as an online battle's result card reads it.
class FakeLobby : public online::NetMemberSource {
 public:
  int32_t NetworkState() override { return state; }
  int32_t NetworkEntryKind() override { return entry; }
  bool SessionActive() override { return false; }
  bool Member(int32_t side, online::NetMemberRecord* out) override {
    // Without a member the record is left as it was and false is returned. The mask keeps the
    // index within the two entries for any side.
    if (!has_member[side & 1]) return false;
    out->title = titles[side & 1];
    // The two sides get different kinds and values, 1 with 1500 and 10 with 1501, so a line drawn
    // from the wrong member shows up.
    out->info_kinds[0] = side == 0 ? 1 : 10;
    out->info_values[0][0] = 1500 + side;
    return true;
  }
  bool LocalMember(online::NetMemberRecord*) override { return false; }
  int32_t state = 0;
  int32_t entry = 0;
  bool has_member[2] = {false, false};
  std::string titles[2] = {"Zero", "One"};
};

struct CardSeen {
  int32_t side;
  bool with_info;
  int32_t x, alpha;
  gfx::DxTexHandle frame_part;
};

struct LineSeen {
  int32_t kind, a;
  std::string title;
  int32_t centre_x, alpha, priority;
};

// Takes the place of the real drawing and keeps the arguments, so the choice of card, place and
// alpha can be checked without fonts or textures. Of the textures it keeps the frame, which is
// enough to tell the sides apart.
class RecordingContents : public PlateCardDrawer {
 public:
  void DrawContents(int32_t side, bool with_info, int32_t x, const gfx::DxTexHandle textures[kPlatePartCount],
                    int32_t alpha) override {
    seen.push_back({side, with_info, x, alpha, textures[kPlateFrame]});
  }
  void DrawInfoLine(int32_t kind, const int32_t values[3], const std::string& title, int32_t centre_x,
                    int32_t alpha, int32_t priority) override {
    lines.push_back({kind, values[0], title, centre_x, alpha, priority});
  }
  std::vector<CardSeen> seen;
  std::vector<LineSeen> lines;
};

// An online versus battle whose two sides show plates with their pictures.
class ResultCardTest : public BattlePlateTest {
 protected:
  void SetUp() override {
    // The base comes first because it sets the battle mode to (0, 0) and clears the sides; run
    // later, it would undo the versus mode set below.
    BattlePlateTest::SetUp();
    save::ResetProfileSlots();
    online::SetNetMemberSource(&lobby_);
    BtlState().BtlSessionWords.online = 1;
    g_BtlSetting.SetMode(1, 0);
    for (int32_t side = 0; side < 2; ++side) {
      PlateTextures& plate = BattlePlate(side);
      for (int32_t k = 0; k < kPlatePartCount; ++k) plate.textures[k] = &stand_in_[side][k];
      plate.loaded = 1;
    }
    // The update comes last, since it reads the online flag and the battle mode set above.
    Cockpit_UpdatePlayerPlates(BattleView(BtlState()));
  }
  void TearDown() override {
    // The plates and the lobby source point at members of this fixture, so they are taken out
    // before it is destroyed.
    for (int32_t side = 0; side < 2; ++side) BattlePlate(side) = PlateTextures{};
    online::SetNetMemberSource(nullptr);
    BtlState().BtlSessionWords.online = 0;
    BtlState().result = BtlResultRecord{};
    save::ResetProfileSlots();
    BattlePlateTest::TearDown();
    // A last update, after the base has restored the battle, leaves the cockpit's records matching
    // the restored state.
    Cockpit_UpdatePlayerPlates(BattleView(BtlState()));
  }
  FakeLobby lobby_;
  RecordingContents drawer_;
  gfx::CDxTex* stand_in_[2][kPlatePartCount] = {};
};

// Ranked matchmaking shows the cards with their info lines; casual
// matchmaking and a room's player match without; anything else, or an
// offline battle, none.
TEST_F(ResultCardTest, TheLobbysStateAndEntryKindChooseTheCard) {
  struct Case {
    const char* what;
    int32_t online, state, entry, mode;
  };
  const Case cases[] = {
      {"ranked matchmaking", 1, 1, 1, 2},     {"casual matchmaking", 1, 1, 2, 1},
      {"an unknown entry", 1, 1, 3, 0},       {"no entry", 1, 1, 0, 0},
      {"a room's player match", 1, 2, 1, 1},  {"a room, no entry", 1, 2, 0, 1},
      {"no session", 1, 0, 1, 0},             {"offline", 0, 1, 1, 0},
  };
  // In a room the entry kind does not matter: 0 and 1 both give mode 1. In matchmaking it decides,
  // and kinds 0 and 3 give no card.
  for (const Case& c : cases) {
    BtlState().BtlSessionWords.online = c.online;
    lobby_.state = c.state;
    lobby_.entry = c.entry;
    drawer_.seen.clear();
    EXPECT_EQ(PlayerPlate_CardMode(), c.mode) << c.what;
    EXPECT_EQ(PlayerPlate_DrawCardIfShown(drawer_, BattleView(BtlState()), 0, 200), c.mode != 0) << c.what;
    // An assertion that stops the test, because seen[0] is read next and an empty list has no such
    // element.
    ASSERT_EQ(drawer_.seen.size(), c.mode != 0 ? 1u : 0u) << c.what;
    if (c.mode != 0) {
      EXPECT_EQ(drawer_.seen[0].with_info, c.mode == 2) << c.what;
    }
  }
}

// Each side's card at its own place with its own pictures, clear through
// frame 120 and opaque from 152.
TEST_F(ResultCardTest, EachSideAtItsPlaceFadingInAfterTwoSeconds) {
  lobby_.state = 1;
  lobby_.entry = 1;
  struct Case {
    int32_t side, frame, x, alpha;
  };
  // Frame 136 is 16 frames into the fade, so 16 * 8 = 128. A card with alpha 0 still counts as
  // shown: the call returns true and the drawer is called.
  for (const Case c : {Case{0, 0, 44, 0}, Case{0, 120, 44, 0}, Case{1, 136, 724, 128}, Case{1, 152, 724, 255},
                       Case{0, 5000, 44, 255}}) {
    drawer_.seen.clear();
    ASSERT_TRUE(PlayerPlate_DrawCardIfShown(drawer_, BattleView(BtlState()), c.side, c.frame))
        << c.side << " " << c.frame;
    ASSERT_EQ(drawer_.seen.size(), 1u);
    EXPECT_EQ(drawer_.seen[0].side, c.side);
    EXPECT_EQ(drawer_.seen[0].x, c.x);
    EXPECT_EQ(drawer_.seen[0].alpha, c.alpha) << c.frame;
    EXPECT_EQ(drawer_.seen[0].frame_part, &stand_in_[c.side][kPlateFrame]);
  }
  drawer_.seen.clear();
  EXPECT_FALSE(PlayerPlate_DrawCardIfShown(drawer_, BattleView(BtlState()), -1, 200));
  EXPECT_FALSE(PlayerPlate_DrawCardIfShown(drawer_, BattleView(BtlState()), 2, 200));
  EXPECT_TRUE(drawer_.seen.empty());
}

// A side the cockpit does not show as a card, a guest's plate and a plate
// missing a picture show none; the other side still does.
TEST_F(ResultCardTest, OnlyAShownSideWithAPlateItMayDrawHasACard) {
  // State 2 gives cards without needing an entry kind, so each refusal below comes from the side
  // or its plate.
  lobby_.state = 2;
  g_BattlePlateSides.plate_flag[1] = 1;  // held up: cockpit state and flag 0
  // Repeated after each change of plate_flag, because the side functions follow the cockpit's
  // records and not the flag itself.
  Cockpit_UpdatePlayerPlates(BattleView(BtlState()));
  EXPECT_EQ(PlayerPlate_SideState(1), -1);
  EXPECT_FALSE(PlayerPlate_SideFlag(1));
  EXPECT_FALSE(PlayerPlate_SideShown(1));
  EXPECT_FALSE(PlayerPlate_DrawCardIfShown(drawer_, BattleView(BtlState()), 1, 200));
  EXPECT_TRUE(PlayerPlate_DrawCardIfShown(drawer_, BattleView(BtlState()), 0, 200));
  g_BattlePlateSides.plate_flag[1] = 0;
  Cockpit_UpdatePlayerPlates(BattleView(BtlState()));
  save::GetProfileSlot(1).profile.guest = 1;
  EXPECT_FALSE(PlayerPlate_DrawCardIfShown(drawer_, BattleView(BtlState()), 1, 200)) << "a guest's plate";
  BattlePlate(1).forced_visible = 1;
  EXPECT_TRUE(PlayerPlate_DrawCardIfShown(drawer_, BattleView(BtlState()), 1, 200)) << "forced visible";
  BattlePlate(0).textures[kPlateChara] = nullptr;
  EXPECT_FALSE(PlayerPlate_DrawCardIfShown(drawer_, BattleView(BtlState()), 0, 200)) << "a part missing";
  // Offline the cockpit's plates are not cards: no flag, no waiting room.
  BtlState().BtlSessionWords.online = 0;
  g_BtlSetting.SetMode(0, 0);
  Cockpit_UpdatePlayerPlates(BattleView(BtlState()));
  EXPECT_EQ(PlayerPlate_SideState(0), -1);
  EXPECT_TRUE(PlayerPlate_SideFlag(0));
  // The flag alone does not show a side: it is true here, but the side state is -1.
  EXPECT_FALSE(PlayerPlate_SideShown(0));
}

// The battle's result shows the cards only once the round that decided
// the match has finished, counted from that finish.
TEST_F(ResultCardTest, TheResultShowsTheCardsAfterTheDecidingRoundsFinish) {
  lobby_.state = 1;
  lobby_.entry = 2;
  BtlResultRecord& r = BtlResult_Get();
  // 201 stands for a finished round and 0 for one still being fought. Each of the first two calls
  // has one of the two conditions unmet, and the third has both.
  r.finish_state = 201;
  r.frames_in_finish = 140;
  r.result_flag = 0;
  PlayerPlate_DrawResultCards(drawer_, BattleView(BtlState()));
  EXPECT_TRUE(drawer_.seen.empty()) << "a round that did not decide the match";
  r.result_flag = 1;
  r.finish_state = 0;
  PlayerPlate_DrawResultCards(drawer_, BattleView(BtlState()));
  EXPECT_TRUE(drawer_.seen.empty()) << "still fighting";
  r.finish_state = 201;
  PlayerPlate_DrawResultCards(drawer_, BattleView(BtlState()));
  ASSERT_EQ(drawer_.seen.size(), 2u);
  EXPECT_EQ(drawer_.seen[0].x, 44);
  EXPECT_EQ(drawer_.seen[1].x, 724);
  // The fade counts frames_in_finish, so 140 gives (140 - 120) * 8 = 160.
  EXPECT_EQ(drawer_.seen[1].alpha, PlayerPlate_CardAlpha(140));
}

// Online, each named side's top plate shows the first info line of the
// lobby's record of that player, centred over its half of the cockpit;
// offline, or without a record, none.
TEST_F(ResultCardTest, TheTopPlateShowsTheLobbysFirstInfoLineOnline) {
  gfx::CBMFont stand_in_font;
  stand_in_font.owner_slot = 20;
  gfx::CBMFont* const kept_font = gfx::BMFontTable(0);
  gfx::BMFontTable(0) = &stand_in_font;
  gfx::CDrawList list;
  gfx::CDrawList::Create(&list, 1000, 64);
  g_BattlePlateSides.player_mode = 1;
  for (int32_t s = 0; s < 2; ++s) {
    BtlState().PlayerData[s].exist = 1;
    BtlState().BtlPcInfo[s].chara_no = 2;
  }
  BtlState().BtlSideNames.name[1] = "BEN";
  Cockpit_UpdatePlayerPlates(BattleView(BtlState()));
  lobby_.has_member[0] = true;
  EXPECT_TRUE(PlayerPlate_DrawInBattle(BattleView(BtlState()), &list, 0, 0x80, 500, drawer_));
  // A missing record drops only the info line; the plate itself is still drawn and the call
  // returns true.
  EXPECT_TRUE(PlayerPlate_DrawInBattle(BattleView(BtlState()), &list, 1, 0x80, 500, drawer_));
  ASSERT_EQ(drawer_.lines.size(), 1u) << "side 1 has no record";
  EXPECT_EQ(drawer_.lines[0].kind, 1);
  EXPECT_EQ(drawer_.lines[0].a, 1500);
  EXPECT_EQ(drawer_.lines[0].title, "Zero");
  // The centres 364 and 916 lie 276 to either side of 640. The line's priority is one above the
  // 500 given for the plate.
  EXPECT_EQ(drawer_.lines[0].centre_x, 364);
  EXPECT_EQ(drawer_.lines[0].alpha, 0x80);
  EXPECT_EQ(drawer_.lines[0].priority, 501);
  lobby_.has_member[1] = true;
  drawer_.lines.clear();
  PlayerPlate_DrawInBattle(BattleView(BtlState()), &list, 1, 0x80, 500, drawer_);
  ASSERT_EQ(drawer_.lines.size(), 1u);
  EXPECT_EQ(drawer_.lines[0].centre_x, 916);
  EXPECT_EQ(drawer_.lines[0].title, "One");
  BtlState().BtlSessionWords.online = 0;
  drawer_.lines.clear();
  EXPECT_TRUE(PlayerPlate_DrawInBattle(BattleView(BtlState()), &list, 0, 0x80, 500, drawer_));
  EXPECT_TRUE(drawer_.lines.empty()) << "offline";
  gfx::BMFontTable(0) = kept_font;
  gfx::CDrawList::Reset(&list);
  gfx::CDrawList::Release(&list);
  // TearDown clears the names and the exist marks but not the character numbers, so they go back
  // to -1 here.
  for (int32_t s = 0; s < 2; ++s) BtlState().BtlPcInfo[s].chara_no = -1;
}

}  // namespace
