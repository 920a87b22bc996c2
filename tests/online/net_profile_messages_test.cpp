// The selection entry, colour choice, member summary and profile message
// forms: their lengths, round trips, and the peer's bytes refused when a
// length or an index is out of range.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "online/net_profile_messages.h"
#include "online/standing_bytes.h"

namespace online {
namespace messages_test {

// Fills records, writes them out as big-endian bytes, then reads those bytes, intact or damaged,
// into other objects and compares the fields. FakeGameData supplies the game's tables with answers
// a test can work out by hand. Each test makes its own records and buffers, so none depends on
// another having run. Within a test the order does matter, since buffers are damaged in place and
// some objects are used again.
class FakeGameData : public StandingGameData {
 public:
  bool GetCustomColorEntry(int32_t chara, int32_t slot, int32_t words[kColourWords]) override {
    // Character 5 with slot 1 gives 510 to 515, so a wrong character, slot or word order shows up
    // as a different number.
    for (int32_t i = 0; i < kColourWords; ++i) words[i] = chara * 100 + slot * 10 + i;
    return true;
  }
  bool IsCharaSelectable(int32_t chara) override { return chara != 13; }
  bool IsColourAvailable(int32_t, int32_t number) override { return number < 20; }
  void UnlockItemsByPoints(int32_t, int32_t) override {}
  uint32_t LocalPanelFigure(int32_t) override { return 0; }
};

TEST(NetSelectEntry, ShortAndLongFormsRoundTrip) {
  VsSelectEntry e;
  e.Set(12, 44, 0, 7, true, 0x1F, 3);
  EXPECT_EQ(e.a_is_default, 1);
  // 0x1F comes back as 15, the largest four-bit value, and the 3 stored beside it is undisturbed.
  EXPECT_EQ(e.PackedLow(), 15);
  EXPECT_EQ(e.PackedHigh(), 3);
  // Setting only the top and bottom bits exposes a write or read that loses either half of the
  // 64-bit value.
  e.option_bits = 0x8000000000000001ull;
  e.content_bits = 5;
  e.option_word1 = 9;
  e.option_word2 = 10;
  e.extended_valid = 1;
  uint8_t buf[kSelectLongBytes] = {};
  BeWriter w(buf, sizeof buf);
  e.WriteShort(w);
  EXPECT_EQ(w.pos(), 58u);
  e.WriteLong(w);
  EXPECT_FALSE(w.ok());  // 58 + 84 do not fit in 84
  // The failed attempt had only 26 bytes left after the short form. A fresh writer starts at 0
  // again, so the long form replaces whatever the buffer held.
  BeWriter w2(buf, sizeof buf);
  e.WriteLong(w2);
  EXPECT_EQ(w2.pos(), 84u);

  VsSelectEntry a;
  BeReader r(buf, sizeof buf);
  ASSERT_TRUE(a.ReadLong(r));
  EXPECT_EQ(a.chara, 12);
  EXPECT_EQ(a.colour, 44);
  EXPECT_EQ(a.choice_b, 7);
  EXPECT_EQ(a.option_bits, e.option_bits);
  EXPECT_EQ(a.extended_valid, 1);
  // The short form leaves the extended part as reset.
  VsSelectEntry b;
  // These are the first 58 bytes of the long form, so this also holds the short form to being a
  // prefix of the long one.
  BeReader r2(buf, 58);
  ASSERT_TRUE(b.ReadShort(r2));
  EXPECT_EQ(b.chara, 12);
  EXPECT_EQ(b.option_bits, 0u);
  EXPECT_EQ(b.extended_valid, 0);
  // Short bytes or indexes out of range are refused.
  VsSelectEntry c;
  BeReader r3(buf, 57);
  EXPECT_FALSE(c.ReadShort(r3));
  EXPECT_EQ(c.chara, -1);
  // The character is a big-endian word at offset 0, so byte 3 is its low byte and 12 becomes 41.
  // The colour's low byte is at 7 in the same way.
  buf[3] = 41;
  BeReader r4(buf, sizeof buf);
  EXPECT_FALSE(c.ReadLong(r4));
  // The good character goes back first, so that only the colour can cause the next refusal.
  buf[3] = 12;
  buf[7] = 47;
  BeReader r5(buf, sizeof buf);
  EXPECT_FALSE(c.ReadShort(r5));
}

TEST(NetSelectEntry, SetWordAUnlocks) {
  VsSelectEntry e;
  e.NetMemberStatus_Reset();
  e.choice_b = 4;
  e.SetWordA(3);
  EXPECT_EQ(e.locked, 0);
  EXPECT_EQ(e.choice_b, -1);
  // The call with 3 cleared this to -1, so it is set again to show that 5 leaves it alone.
  e.choice_b = 4;
  e.SetWordA(5);
  EXPECT_EQ(e.choice_b, 4);
}

TEST(NetColourChoice, CustomColoursCarryTheirWords) {
  FakeGameData game;
  CNetMemberId id;
  // Colour 43 is custom slot 1, as 42 is slot 0, which is why the first word is 5 * 100 + 1 * 10 =
  // 510.
  id.Build(&game, 5, 43);
  EXPECT_EQ(id.valid, 1);
  EXPECT_EQ(id.words[0], 510);
  EXPECT_EQ(id.words[5], 515);
  CNetMemberId plain;
  plain.Build(&game, 5, 12);
  // The fake would give non-zero words for character 5, so zeros show that a plain colour takes
  // none from it.
  for (int32_t w : plain.words) EXPECT_EQ(w, 0);
  uint8_t buf[kColourChoiceBytes];
  BeWriter w(buf, sizeof buf);
  id.Write(w);
  EXPECT_EQ(w.pos(), 14u);
  EXPECT_EQ(buf[1], 43);
  CNetMemberId back;
  BeReader r(buf, sizeof buf);
  ASSERT_TRUE(back.ReadFromPacket(r));
  EXPECT_TRUE(back.Equals(id));
  buf[1] = 47;
  BeReader r2(buf, sizeof buf);
  EXPECT_FALSE(back.ReadFromPacket(r2));
  BeReader r3(buf, 13);
  EXPECT_FALSE(back.ReadFromPacket(r3));
}

TEST(NetProfileMessages, SummaryAndProfileRoundTripIntoASide) {
  FakeGameData game;
  auto own = std::make_unique<OnlinePlayerRecord>();
  own->select.Set(6, 42, 1, 2, false, 1, 1);
  LocalCardSettings s;
  s.user_id = 0x0110000100001234ull;
  s.name = "Player One";
  s.card_items[2] = 77;
  s.panel_kinds[1] = 6;
  s.panel_values[2][1] = 88;
  // This has to follow select.Set: character 6 and colour 42 come from there, and give slot 0's
  // first word, 600, and the entry in colours.
  BuildLocalSummary(s, &game, own.get());
  EXPECT_EQ(own->summary.card_word, 5u);
  EXPECT_EQ(own->stored.id, s.user_id);
  EXPECT_STREQ(own->stored.name, "Player One");
  EXPECT_EQ(own->select.colour_words[0], 600);
  EXPECT_EQ(own->colours[6].number, 42);
  own->SetDisconnectCount(3);
  own->SetMatchCount(40);
  own->SetClass(8, 1, 20);
  own->RaiseGames(6);
  own->SetCharaRating(6, 1777);
  own->SetRankingPoints(6, 4321);

  uint8_t summary[kMemberSummaryBytes];
  WriteMemberSummary(*own, false, summary);
  std::vector<uint8_t> profile(kProfileMessageBytes);
  WriteProfileMessage(*own, profile.data());

  // The receiving record starts fresh, so the values set above can reach it only through the two
  // messages.
  auto side = std::make_unique<OnlinePlayerRecord>();
  ASSERT_TRUE(ReadMemberSummary(summary, sizeof summary, side.get()));
  ASSERT_TRUE(ReadProfileMessage(profile.data(), profile.size(), side.get()));
  EXPECT_EQ(side->disconnect_count, 3u);
  EXPECT_EQ(side->match_count, 40u);
  EXPECT_STREQ(side->summary.name, "Player One");
  EXPECT_EQ(side->summary.card_items[2], 77u);
  EXPECT_EQ(side->summary.panel_values[2][1], 88u);
  EXPECT_EQ(side->class_level, 8u);
  EXPECT_EQ(side->entries[6].w[kWRating], 1777);
  EXPECT_EQ(side->entries[kEntryAll].w[kWRating], 1777);
  EXPECT_EQ(side->entries[6].w[kWPoints], 4321);
  EXPECT_EQ(side->select.chara, 6);

  // A hidden name goes as zeros.
  WriteMemberSummary(*own, true, summary);
  // The same side still holds "Player One", so an empty name shows that the read replaces the old
  // one.
  ASSERT_TRUE(ReadMemberSummary(summary, sizeof summary, side.get()));
  EXPECT_STREQ(side->summary.name, "");
}

TEST(NetProfileMessages, BadMessagesAreDroppedWhole) {
  auto own = std::make_unique<OnlinePlayerRecord>();
  own->SetClass(5, 2, 10);
  std::vector<uint8_t> profile(kProfileMessageBytes);
  WriteProfileMessage(*own, profile.data());
  uint8_t summary[kMemberSummaryBytes] = {};
  struct Case {
    const char* what;
    size_t offset;  // in the profile, or SIZE_MAX for its length
    uint8_t value;
    size_t length;
  } cases[] = {
      {"short profile", SIZE_MAX, 0, kProfileMessageBytes - 1},
      {"long profile", SIZE_MAX, 0, kProfileMessageBytes + 1},
      {"class level 200", 135, 200, kProfileMessageBytes},
      {"class points 101", 139, 101, kProfileMessageBytes},
      {"frame-rate grade 6", 147, 6, kProfileMessageBytes},
      {"selected character 99", 41504 + 3, 99, kProfileMessageBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = profile;
    b.resize(c.length);
    // The two length cases leave the content alone, so only their size can be at fault.
    if (c.offset != SIZE_MAX) b[c.offset] = c.value;
    auto side = std::make_unique<OnlinePlayerRecord>();
    side->SetClass(1, 1, 1);
    EXPECT_FALSE(ReadProfileMessage(b.data(), b.size(), side.get()));
    // The message carries level 5 and the side starts at 1. In the last case the bad byte lies far
    // beyond the class level, so a reader that stored fields as it went would already have left 5
    // here.
    EXPECT_EQ(side->class_level, 1u);
  }
  auto side = std::make_unique<OnlinePlayerRecord>();
  EXPECT_FALSE(ReadMemberSummary(summary, sizeof summary - 1, side.get()));
}

TEST(NetProfileMessages, NameFilterAndSnapshot) {
  char out[kPlayerNameBytes];
  // The fill tells an untouched buffer from a cut-off copy. It has no terminator, so the checks
  // after the refused name look at single bytes.
  std::memset(out, 'x', sizeof out);
  const std::string long_name(64, 'a');
  FilterPlayerName(out, long_name.c_str());
  EXPECT_EQ(out[0], 'x');
  EXPECT_EQ(out[63], 'x');
  // 63 characters and the terminator take 64 bytes, the longest name tried that is copied.
  const std::string fits(63, 'b');
  FilterPlayerName(out, fits.c_str());
  EXPECT_EQ(std::string(out), fits);

  RankingPointsSnapshot snap;
  // Before Take there is nothing to compare with, so both questions answer false whatever the
  // points.
  EXPECT_FALSE(snap.Changed(3, 100));
  EXPECT_FALSE(snap.Suspicious(3, 100000));
  auto own = std::make_unique<OnlinePlayerRecord>();
  own->SetRankingPoints(3, 20000);
  EXPECT_EQ(snap.Take(*own), 41);
  EXPECT_TRUE(snap.Changed(3, 20001));
  // Measured from 20000, a drop of 9999 passes and 10000 is flagged; a gain of 49999 passes and
  // 50000 is flagged.
  EXPECT_FALSE(snap.Suspicious(3, 10001));
  EXPECT_TRUE(snap.Suspicious(3, 10000));
  EXPECT_FALSE(snap.Suspicious(3, 69999));
  EXPECT_TRUE(snap.Suspicious(3, 70000));
}

TEST(NetProfileMessages, OwnColourChoicesAreValidated) {
  FakeGameData game;
  auto own = std::make_unique<OnlinePlayerRecord>();
  NetMemberTable_SetEntry(own.get(), &game, 2, 25);  // not available
  NetMemberTable_SetEntry(own.get(), &game, 3, 44);  // custom
  NetMemberTable_SetEntry(own.get(), &game, 13, 30);  // not selectable: kept
  NetMemberTable_SetEntry(own.get(), &game, 4, 19);
  // The fake calls 25, 44 and 30 all unavailable, yet only 25 falls back to 0: custom colours and
  // characters that can't be selected are left as they are. 19 is the highest number the fake
  // allows.
  ValidateOwnColourChoices(own.get(), &game);
  EXPECT_EQ(own->colours[2].number, 0);
  EXPECT_EQ(own->colours[3].number, 44);
  EXPECT_EQ(own->colours[13].number, 30);
  EXPECT_EQ(own->colours[4].number, 19);
}

}  // namespace messages_test
}  // namespace online
