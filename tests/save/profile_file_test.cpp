// The player profile's block and files: the check value, the counters and
// tables it keeps, a card user's .dat and .ini, and what a missing or
// damaged file gives (a new profile, the file named and kept).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_game_folder.h"
#include "core/byte_order.h"
#include "core/save_file.h"
#include "online/net_member.h"
#include "online/online_state.h"
#include "save/player_result.h"

namespace {

namespace pb = profile_block;

// The check rule written out once more, independently of the code under
// test: 0xAA, the byte sum, the 16-bit word sum, over bytes 4 on.
uint32_t ExpectedCheck(const CPlayerResult& p) {
  uint8_t bytes = 0;
  uint16_t words = 0;
  for (size_t i = 4; i < pb::kBytes; ++i) bytes = static_cast<uint8_t>(bytes + p.block[i]);
  for (size_t i = 4; i < pb::kBytes; i += 2) words = static_cast<uint16_t>(words + (p.block[i] | p.block[i + 1] << 8));
  return 0xAAu | uint32_t{bytes} << 8 | uint32_t{words} << 16;
}

TEST(ProfileBlock, CheckValueAndValidity) {
  CPlayerResult p;
  p.block[200] = 0xFF;
  p.block[201] = 0x01;
  p.block[16383] = 0x80;
  EXPECT_EQ(p.ComputeCheckValue(), ExpectedCheck(p));
  p.StampCheckValue();
  EXPECT_EQ(p.IsValid(), 1);
  EXPECT_EQ(core::GetLe32(p.block.data()), ExpectedCheck(p));
  // Only the first byte differs: still invalid.
  p.block[0] = 0xAB;
  EXPECT_EQ(p.IsValid(), 0);
  p.block[0] = 0xAA;
  // A changed byte after the stamp.
  p.block[9000] ^= 1;
  EXPECT_EQ(p.IsValid(), 0);
  p.block[9000] ^= 1;
  // Version 0 is never sound, even stamped: Validate makes it new.
  core::PutLe32(p.block.data() + pb::kVersion, 0);
  p.SetTitle("gone");
  p.StampCheckValue();
  EXPECT_EQ(p.IsValid(), 1);
  EXPECT_EQ(p.Validate(), -1);
  EXPECT_EQ(p.Version(), 3u);
  EXPECT_EQ(p.Title(), "");
  EXPECT_EQ(p.Validate(), 1);
}

TEST(ProfileBlock, TablesAndTheirTotals) {
  CPlayerResult p;
  p.AddCharaCount(2, 5, 1);
  p.AddCharaCount(2, 5, 0);
  p.AddCharaCount(7, 39, 1);  // an offline match: the all-matches column
  EXPECT_EQ(p.Battles(2, 5), 2);
  EXPECT_EQ(p.Wins(2, 5), 1);
  EXPECT_EQ(p.Battles(2, 39), 2);
  EXPECT_EQ(p.Battles(7, 39), 1);
  EXPECT_EQ(p.Wins(7, 39), 1);
  EXPECT_EQ(p.Battles(39, 5), 2) << "column sum";
  EXPECT_EQ(p.Battles(39, 39), 3) << "grand total";
  EXPECT_EQ(p.Wins(39, 39), 2);
  // The win count the card shows sits at block offset 7,334.
  EXPECT_EQ(core::GetLe16(p.block.data() + 7334), 2);

  // Best clear time: 0 is none, any time replaces it; entry 39 the lowest.
  EXPECT_TRUE(p.UpdateBestTime(4, 900));
  EXPECT_FALSE(p.UpdateBestTime(4, 950));
  EXPECT_TRUE(p.UpdateBestTime(6, 800));
  EXPECT_EQ(p.BestTime(39), 800u);
  EXPECT_TRUE(p.UpdateBestScore(3, uint64_t{1} << 33));
  EXPECT_FALSE(p.UpdateBestScore(3, 5));
  EXPECT_EQ(p.BestScore(39), uint64_t{1} << 33);
  EXPECT_TRUE(p.UpdateBestCount(1, 7));
  EXPECT_EQ(p.BestCount(39), 7u);
  // Nothing while inactive.
  p.active = 0;
  EXPECT_FALSE(p.UpdateBestCount(1, 9));
  p.AddCharaCount(2, 5, 1);
  EXPECT_EQ(p.Battles(2, 5), 2);
  p.active = 1;

  // Time of day: slots by the hour, word 5 the most played (first of equals).
  for (int32_t hour : {7, 13, 13, 22, 22}) p.CountTimeOfDayPlayAt(hour);
  EXPECT_EQ(p.TimeOfDayCount(1), 2u);
  EXPECT_EQ(PlayerRecord_GetCounter(p, kCounterTimeOfDay), 1);

  // Colours 0-9 and above 41 always; 10-41 by the mask.
  EXPECT_TRUE(p.IsColorUnlocked(3, 9));
  EXPECT_TRUE(p.IsColorUnlocked(3, 42));
  EXPECT_FALSE(p.IsColorUnlocked(3, 10));
  p.SetColorUnlocked(3, 41);
  p.SetColorUnlocked(3, 42);  // outside the mask: ignored
  EXPECT_TRUE(p.IsColorUnlocked(3, 41));
  EXPECT_EQ(core::GetLe32(p.block.data() + pb::kValueRecord + pb::kVrColorMasks + 12), 1u << 31);
  p.active = 0;
  EXPECT_FALSE(p.IsColorUnlockedIfActive(3, 41));
  EXPECT_FALSE(p.IsColorUnlockedIfActive(3, 45));
  EXPECT_TRUE(p.IsColorUnlockedIfActive(3, 4));

  // Part kinds 0-3 are words 6, 7, 8, 11; any other the time word.
  const CPlayerResult q;
  CPlayerResult r = q;
  r.SetCountByKind(3, 2);
  r.SetCountByKind(4, 77);
  EXPECT_EQ(PlayerRecord_GetCounter(r, kCounterPlateBase), 2);
  EXPECT_EQ(PlayerRecord_GetCounter(r, kCounterTime), 77);
}

TEST(ProfileBlock, TextsAreBoundedAndUnpackRunsOnce) {
  CPlayerResult p;
  p.SetTitle(std::string(100, 't'));
  EXPECT_EQ(p.Title().size(), 63u);
  // An unterminated comment read from a file ends at its field.
  std::memset(p.block.data() + pb::kComment, 'c', 128);
  EXPECT_EQ(p.Comment().size(), 128u);
  p.SetComment(p.Comment());
  EXPECT_EQ(p.Comment().size(), 127u);

  PlayerRecord_SetCounter(&p, 15, 5);
  PlayerRecord_SetCounter(&p, 16, 6);
  PlayerRecord_UnpackBytes(&p);
  EXPECT_EQ(PlayerRecord_GetCounter(p, 15), 123456);
  EXPECT_EQ(PlayerRecord_GetCounter(p, 16), 5);
  EXPECT_EQ(PlayerRecord_GetCounter(p, 17), 6);
  PlayerRecord_UnpackBytes(&p);
  EXPECT_EQ(PlayerRecord_GetCounter(p, 16), 5);
}

class ProfileFileTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = std::make_unique<TempGameFolder>(); }
  void TearDown() override { folder_.reset(); }
  std::string ReadText(const std::string& relative) {
    std::vector<uint8_t> bytes;
    core::ReadHostFile(folder_->root() + "/" + relative, &bytes);
    return std::string(bytes.begin(), bytes.end());
  }
  std::unique_ptr<TempGameFolder> folder_;
};

// A card user's profile: the block in its .dat, the texts in its .ini
// ("playername" only when the card is new), read back as written.
TEST_F(ProfileFileTest, ACardUserRoundTrips) {
  auto p = std::make_unique<CPlayerResult>();
  p->Reset(0, 0);
  p->user_name = "alice";
  p->Begin(1);
  p->SetTitle("Champion");
  p->SetComment("hello\r\nrating=5");  // a line break cannot start a key
  p->SetGuild("Night Owls");
  p->SetCountByKind(3, 2);
  p->AddCharaCount(4, 39, 1);
  EXPECT_EQ(p->Save(), 1);
  const std::string ini = ReadText("winsave/userdata/alice.ini");
  EXPECT_NE(ini.find("playername=alice"), std::string::npos) << ini;
  EXPECT_NE(ini.find("guild=Night Owls"), std::string::npos) << ini;
  EXPECT_NE(ini.find("comment=hellorating=5"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("\nrating"), std::string::npos) << ini;

  // The card's name and a rating given in the INI; a rating of 0 overrides
  // nothing.
  folder_->Put("winsave/userdata/alice.ini",
               "[data]\r\nplayername=Alice A.\r\ntitle=Champion\r\nRIP_04=250000\r\nRIP_05=0\r\n");
  auto q = std::make_unique<CPlayerResult>();
  q->Reset(0, 0);
  q->user_name = "alice";
  q->Begin(0);
  EXPECT_EQ(q->display_name, "Alice A.");
  EXPECT_EQ(q->Title(), "Champion");
  EXPECT_EQ(q->Battles(4, 39), 1);
  EXPECT_EQ(q->GetRating(4), 250000);
  EXPECT_EQ(q->GetRating(5), 0);
  EXPECT_EQ(q->IsValid(), 1);
  EXPECT_EQ(q->fresh, 0);
  // A later save keeps the card's first name.
  q->SetTitle("Legend");
  EXPECT_EQ(q->Save(), 1);
  const std::string again = ReadText("winsave/userdata/alice.ini");
  EXPECT_NE(again.find("playername=Alice A."), std::string::npos) << again;
  EXPECT_NE(again.find("title=Legend"), std::string::npos) << again;
  EXPECT_NE(again.find("RIP_04=250000"), std::string::npos) << again;
  std::string name;
  EXPECT_TRUE(ReadUserCardName("alice", &name));
  EXPECT_EQ(name, "Alice A.");
  EXPECT_FALSE(ReadUserCardName("nobody", &name));

  // With the INI gone the block of the .dat still holds, and an empty
  // display name shows as unknown.
  std::filesystem::remove(folder_->root() + "/winsave/userdata/alice.ini");
  auto r = std::make_unique<CPlayerResult>();
  r->Reset(0, 0);
  r->user_name = "alice";
  r->Load();
  EXPECT_EQ(r->Title(), "Legend");
  EXPECT_EQ(r->display_name, "[UNKNOWN]");
}

// What the files' names may hold, and a profile with no name: stamped,
// nothing written.
TEST_F(ProfileFileTest, UserNamesThatCannotNameAFileWriteNothing) {
  for (const char* bad : {"", "..", ".", "a/b", "a\\b", "../up", "x\ny"}) {
    EXPECT_FALSE(IsUsableUserName(bad)) << bad;
    auto p = std::make_unique<CPlayerResult>();
    p->Reset(0, 0);
    p->user_name = bad;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(p->Save(), 0) << bad;
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(p->IsValid(), 1);
  }
  EXPECT_FALSE(folder_->Exists("winsave"));
  EXPECT_FALSE(folder_->Exists("up.dat"));
  EXPECT_TRUE(IsUsableUserName("_pdata_261216103000"));
}

// A missing file is a new player without a word; a damaged one is named,
// gives a new profile and is kept as ".bad" before the save replaces it.
TEST_F(ProfileFileTest, ADamagedFileIsNamedAndKept) {
  auto p = std::make_unique<CPlayerResult>();
  p->Reset(0, 0);
  p->user_name = "bob";
  ::testing::internal::CaptureStderr();
  p->Load();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(p->Version(), 3u);

  struct Case {
    const char* what;
    size_t size;
    bool flip;
  } cases[] = {{"short", 100, false}, {"long", pb::kBytes + 1, false}, {"check", pb::kBytes, true}};
  for (const Case& c : cases) {
    CPlayerResult good;
    good.SetTitle("Kept");
    good.StampCheckValue();
    std::vector<uint8_t> bytes(good.block.begin(), good.block.end());
    bytes.resize(c.size, 0);
    if (c.flip) bytes[500] ^= 0x40;
    folder_->PutBytes("winsave/userdata/bob.dat", bytes);
    auto q = std::make_unique<CPlayerResult>();
    q->Reset(0, 0);
    q->user_name = "bob";
    ::testing::internal::CaptureStderr();
    q->Load();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("bob.dat"), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(q->Title(), "") << c.what;
    EXPECT_EQ(q->IsValid(), 1) << c.what;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(q->Save(), 1);
    ::testing::internal::GetCapturedStderr();
    std::vector<uint8_t> kept;
    ASSERT_TRUE(core::ReadHostFile(folder_->root() + "/winsave/userdata/bob.dat.bad", &kept)) << c.what;
    EXPECT_EQ(kept, bytes) << c.what;
    std::filesystem::remove(folder_->root() + "/winsave/userdata/bob.dat.bad");
  }
}

}  // namespace

namespace {

class FakeNetMembers : public online::NetMemberSource {
 public:
  int32_t NetworkState() override { return state; }
  int32_t NetworkEntryKind() override { return 0; }
  bool SessionActive() override { return session; }
  bool Member(int32_t side, online::NetMemberRecord* out) override {
    if (!has_member[side & 1]) return false;
    *out = members[side & 1];
    return true;
  }
  bool LocalMember(online::NetMemberRecord* out) override {
    *out = members[0];
    return has_member[0];
  }
  int32_t state = 1;
  bool session = false;
  bool has_member[2] = {false, false};
  online::NetMemberRecord members[2];
};

// A side profile of a card user "alice" whose file says "FromFile".
std::unique_ptr<CPlayerResult> AliceOnSide(int32_t side) {
  auto p = std::make_unique<CPlayerResult>();
  p->Reset(side, 0);
  p->user_name = "alice";
  return p;
}

}  // namespace

// Online a battle's side is the member the session names, not a file: its
// name, title, counts, card and info lines; its ratings only in a ranked
// session. A side with no record loads its file as offline. In a session
// with no battle running nobody's record shows: no name, no ratings,
// counts unknown; this machine's side keeps its own card, and both wear
// the local profile's colours.
TEST_F(ProfileFileTest, OnlineProfilesComeFromTheSessionsMemberRecords) {
  {
    auto file = AliceOnSide(0);
    file->Begin(1);
    file->SetTitle("FromFile");
    ASSERT_EQ(file->Save(), 1);
  }
  FakeNetMembers net;
  online::NetMemberRecord& bob = net.members[1];
  bob.persona_name = "Bob";
  bob.title = "Ace";
  bob.ratings[4] = 123456;
  bob.battles[4][5] = 7;
  bob.wins[4][5] = 3;
  const int32_t parts[4] = {1, 2, 3, 2};
  std::memcpy(bob.part_ids, parts, sizeof parts);
  bob.info_kinds[1] = 10;
  bob.info_values[2][1] = 77;
  online::SetNetMemberSource(&net);
  online::NetOnlineFlag = 1;
  net.has_member[1] = true;
  for (const int32_t state : {1, 2}) {
    net.state = state;
    auto p = AliceOnSide(1);
    EXPECT_EQ(p->Load(), 1);
    EXPECT_EQ(PlayerRecord_GetDisplayName(p.get()), "Bob");
    EXPECT_EQ(p->Title(), "Ace");
    EXPECT_EQ(p->GetRating(4), state == 1 ? 123456 : -1) << state;
    EXPECT_EQ(p->Battles(4, 5), 7);
    EXPECT_EQ(p->Wins(4, 5), 3);
    for (int32_t kind = 0; kind < 4; ++kind) EXPECT_EQ(p->GetPartIdByKind(kind), parts[kind]) << kind;
    EXPECT_EQ(PlayerRecord_GetCounter(*p, kCounterInfoKinds + 1), 10);
    EXPECT_EQ(p->info_values[2][1], 77);
    EXPECT_EQ(p->IsValid(), 1);
  }
  auto mine = AliceOnSide(0);
  mine->Load();
  EXPECT_EQ(mine->Title(), "FromFile") << "no record for side 0: its file";

  online::NetOnlineFlag = 0;
  net.session = true;
  net.has_member[0] = true;
  net.members[0] = bob;
  net.members[0].title = "Mine";
  CPlayerResult& local = PlayerResult_GetLocal();
  const CPlayerResult kept = local;
  local.active = 1;
  local.SetColorUnlocked(4, 12);
  for (const int32_t side : {0, 1}) {
    auto p = AliceOnSide(side);
    p->display_name = "stale";
    EXPECT_EQ(p->Load(), 1);
    EXPECT_EQ(p->display_name, "") << side;
    EXPECT_EQ(p->Title(), side == 0 ? "Mine" : "") << side;
    EXPECT_EQ(p->GetRating(4), -1) << side;
    EXPECT_EQ(p->Battles(4, 5), 0xFFFF) << side;
    EXPECT_EQ(p->Wins(0, 0), 0xFFFF) << side;
    EXPECT_EQ(p->GetPartIdByKind(1), side == 0 ? 2 : -1) << side;
    EXPECT_EQ(PlayerRecord_GetCounter(*p, kCounterInfoKinds + 1), side == 0 ? 10 : 0) << side;
    EXPECT_EQ(p->info_values[2][1], side == 0 ? 77 : 0) << side;
    EXPECT_TRUE(p->IsColorUnlocked(4, 12)) << side;
    EXPECT_EQ(p->IsValid(), 1) << side;
  }
  local = kept;
  online::SetNetMemberSource(nullptr);
  online::NetOnlineFlag = 0;
}
