// The replay file: its byte layout, the round trip through it, the quick
// header check, and a reader that refuses every damaged file whole,
// leaving the replay it was to fill as it was.
#include "battle/base/replay_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/base/replay_input.h"
#include "core/game_file.h"

using namespace battle;

namespace {

// Writes the lowest byte first, the order of the file's words: 0x01020304 becomes 04 03 02 01. It
// overwrites bytes in place and never grows the vector, so at + 3 must lie inside it.
void PutLe32(std::vector<uint8_t>* bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The fields mostly hold different values, so two of them swapped in the layout would show in the
// round trip.
ReplayHeader SampleHeader() {
  ReplayHeader h;
  const uint16_t date[6] = {2026, 12, 16, 17, 5, 42};
  std::copy(std::begin(date), std::end(date), h.date);
  h.winner = 1;
  h.stage = 3;
  h.music = 7;
  h.rules[0] = 4;
  h.rules[1] = 3;
  h.rules[2] = 1;
  h.rules[3] = 0;
  h.players[0].kind = 1;
  h.players[0].chara = 5;
  // Wider than 16 bits, so a writer that kept only the low half would lose the 2.
  h.players[0].color_word = 0x20003;
  std::fill(std::begin(h.players[0].colors), std::end(h.players[0].colors), 3u);
  h.players[1].chara = 6;
  h.players[1].color_word = 44;
  h.players[1].colors[2] = 9;
  // The reserved words have to survive the round trip too, even though they carry no meaning here.
  h.players[1].reserved[7] = 0xDEAD;
  return h;
}

// Two rounds: the first with inputs on both sides' logs, the second with a
// start of win marks and gauges and empty logs.
ReplayInputData SampleReplay() {
  ReplayInputData d;
  d.rounds.resize(2);
  ReplayRound& r0 = d.rounds[0];
  // Gives 17, 1017, 2017 and so on, a different word in each place, so a shifted or repeated one
  // is noticed.
  for (int k = 0; k < kReplayRoundSeeds; ++k) r0.words[k] = 1000u * static_cast<uint32_t>(k) + 17u;
  // The button is down on each third frame, which splits the 300 frames into runs of 1 and 2, or
  // 200 entries. The direction changes at frame 100, where a new run starts anyway.
  for (int f = 0; f < 300; ++f) InputRle_Push(&r0.streams[0], ReplayInputByte(f < 100 ? 6 : 2, f % 3 == 0 ? 1 : 0));
  // One input held for 300 frames is longer than a run may be, so it is stored as two entries, 248
  // and 52.
  for (int f = 0; f < 300; ++f) InputRle_Push(&r0.streams[1], ReplayInputByte(5, 0));
  ReplayRound& r1 = d.rounds[1];
  // The largest word, the flags with the top bit set and the negative gauge value below would each
  // show a conversion that lost a bit or a sign.
  r1.words[0] = 0xFFFFFFFFu;
  r1.start.round_flag = 1;
  r1.start.sides[1].win_count = 1;
  r1.start.sides[1].marks[0] = 4;
  r1.start.sides[1].flags = 0x80000003u;
  r1.start.sides[0].flags = 0x80000000u;
  r1.start.sp_values[0] = 1500;
  r1.start.sp_values[3] = -2;
  return d;
}

// Compares what the file stores. Cursors and the current round are left out, as they belong to
// playback. The size check has to be fatal: the loop indexes both lists by the first one's length.
void ExpectSameRounds(const ReplayInputData& a, const ReplayInputData& b) {
  ASSERT_EQ(a.rounds.size(), b.rounds.size());
  for (size_t i = 0; i < a.rounds.size(); ++i) {
    SCOPED_TRACE(i);
    const ReplayRound& x = a.rounds[i];
    const ReplayRound& y = b.rounds[i];
    EXPECT_TRUE(std::equal(std::begin(x.words), std::end(x.words), std::begin(y.words)));
    EXPECT_EQ(x.start.round_flag, y.start.round_flag);
    for (int s = 0; s < 2; ++s) {
      EXPECT_EQ(x.start.sides[s].win_count, y.start.sides[s].win_count);
      EXPECT_TRUE(std::equal(std::begin(x.start.sides[s].marks), std::end(x.start.sides[s].marks),
                             std::begin(y.start.sides[s].marks)));
      EXPECT_EQ(x.start.sides[s].flags, y.start.sides[s].flags);
    }
    EXPECT_TRUE(std::equal(std::begin(x.start.sp_values), std::end(x.start.sp_values), std::begin(y.start.sp_values)));
    for (int l = 0; l < 4; ++l) EXPECT_EQ(x.streams[l].entries, y.streams[l].entries) << "log " << l;
  }
}

// An empty round takes 3116 bytes, and each log entry adds two more, the run and the input byte.
TEST(ReplayFile, SizesFollowTheLayout) {
  ReplayInputData empty;
  EXPECT_EQ(ReplayFile_Serialize(ReplayHeader{}, empty).size(), kReplayEmptyBytes);
  empty.rounds.resize(1);
  EXPECT_EQ(ReplayFile_Serialize(ReplayHeader{}, empty).size(), kReplayEmptyBytes + 3116);

  // 600 frames of one input: runs of 248, 248 and 104, each written run
  // first, then the input byte.
  ReplayInputData d;
  d.rounds.resize(1);
  const uint8_t byte = ReplayInputByte(6, 3);
  EXPECT_EQ(byte, 0x36) << "the direction low, the buttons high";
  for (int f = 0; f < 600; ++f) InputRle_Push(&d.rounds[0].streams[0], byte);
  const std::vector<uint8_t> bytes = ReplayFile_Serialize(ReplayHeader{}, d);
  ASSERT_EQ(bytes.size(), kReplayEmptyBytes + 3116 + 6);
  // The first log's entry count stands 140 bytes into the round, and its entries begin right after
  // those four bytes.
  const size_t log0 = kReplayEmptyBytes + 140;
  EXPECT_EQ(bytes[log0], 3);  // entry count
  const uint8_t runs[6] = {248, 0x36, 248, 0x36, 104, 0x36};
  EXPECT_EQ(std::memcmp(&bytes[log0 + 4], runs, 6), 0);
  // The header's fixed fields.
  EXPECT_EQ(std::memcmp(bytes.data(), "QSVDReplayFile\0\0", 16), 0);
  // The version is a little-endian word at offset 16, behind the 16 bytes of the magic: its lowest
  // byte comes first and its highest, 0xC0, at offset 19.
  EXPECT_EQ(bytes[16], 0x03);
  EXPECT_EQ(bytes[19], 0xC0);
  EXPECT_EQ(bytes[40], 0xFF) << "winner -1 while undecided";
}

// Reading has to leave each cursor at 0, so a loaded replay plays from its first frame without any
// further reset.
TEST(ReplayFile, WrittenAndReadBackGivesTheSameReplayWithItsCursorsAtTheStart) {
  const ReplayHeader header = SampleHeader();
  const ReplayInputData replay = SampleReplay();
  const std::vector<uint8_t> bytes = ReplayFile_Serialize(header, replay);
  ReplayHeader read_header;
  ReplayInputData read;
  std::string why;
  ASSERT_TRUE(ReplayFile_Deserialize(bytes.data(), bytes.size(), &read_header, &read, &why)) << why;
  EXPECT_EQ(read_header, header);
  ExpectSameRounds(read, replay);
  for (const ReplayRound& round : read.rounds) {
    EXPECT_EQ(round.frame_counter, 0);
    for (const ReplayInputStream& s : round.streams) {
      EXPECT_EQ(s.read_index, 0);
      EXPECT_EQ(s.run_counter, 0);
      EXPECT_EQ(s.played_frames, 0);
    }
  }
  // Written again, the same bytes.
  EXPECT_EQ(ReplayFile_Serialize(read_header, read), bytes);
}

TEST(ReplayFile, TheQuickCheckReadsTheMagicAndTheVersion) {
  std::vector<uint8_t> good = ReplayFile_Serialize(ReplayHeader{}, ReplayInputData{});
  EXPECT_EQ(ReplayFile_CheckBytes(good.data(), good.size()), 1);
  // 20 bytes are enough, 16 for the magic and 4 for the version; nothing behind them is looked at.
  EXPECT_EQ(ReplayFile_CheckBytes(good.data(), 20), 1);

  std::vector<uint8_t> no_nul = good;
  // Bytes 14 and 15 are the two zeros that end the magic; with both overwritten the text fills its
  // field with no terminator.
  no_nul[14] = 'X';
  no_nul[15] = 'Y';
  EXPECT_EQ(ReplayFile_CheckBytes(no_nul.data(), no_nul.size()), -2) << "the magic must end within its field";
  std::vector<uint8_t> other = good;
  other[0] = 'q';
  EXPECT_EQ(ReplayFile_CheckBytes(other.data(), other.size()), -2);
  // Ten bytes cannot hold the magic, so this counts as a wrong magic and not as a wrong version.
  EXPECT_EQ(ReplayFile_CheckBytes(good.data(), 10), -2);

  // A version with more bits than this one's: the check says no, the reader
  // takes it whatever its magic says.
  std::vector<uint8_t> later = good;
  PutLe32(&later, 16, kReplayVersion | 0x100u);
  EXPECT_EQ(ReplayFile_CheckBytes(later.data(), later.size()), -3);
  later[0] = 'q';
  ReplayHeader h;
  ReplayInputData d;
  EXPECT_TRUE(ReplayFile_Deserialize(later.data(), later.size(), &h, &d, nullptr));
  std::vector<uint8_t> older = good;
  // This version lacks the lowest bit of the current one, whose low byte is 3. The reader refuses
  // it, while it took the version above, which had all the bits and one more.
  PutLe32(&older, 16, 0xC0000002u);
  EXPECT_EQ(ReplayFile_CheckBytes(older.data(), older.size()), -3);
  EXPECT_FALSE(ReplayFile_Deserialize(older.data(), older.size(), &h, &d, nullptr));
}

// Every damaged form of a good file is refused with a reason, and the
// replay and header it was to fill keep what they held.
TEST(ReplayFile, ADamagedFileIsRefusedAndLeavesTheReplayAsItWas) {
  // The replay has entries in its first round, so the run and count cases below have real data to
  // damage. Its two rounds take 2 x 3116 + 2 x 202 = 6636 bytes.
  const std::vector<uint8_t> good = ReplayFile_Serialize(SampleHeader(), SampleReplay());
  const size_t count_at = kReplayHeaderBytes;
  const size_t log0 = kReplayEmptyBytes + 140;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;  // a part of the reason given
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, "cut short"});
  cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 100), "cut short"});
  // 221 bytes hold the header but not the whole of the count word behind it.
  cases.push_back({"no round count", std::vector<uint8_t>(good.begin(), good.begin() + 221), "round count"});
  // Only the last byte is missing, so the first round still reads well and the reason has to name
  // the second.
  cases.push_back({"last round cut", std::vector<uint8_t>(good.begin(), good.end() - 1), "round 2 is cut short"});
  // Two rounds need at least 6232 bytes, so 4000 cannot hold them. That is told from the count
  // alone, which is why the reason names no single round.
  cases.push_back({"first round cut", std::vector<uint8_t>(good.begin(), good.begin() + 4000), "rounds do not fit"});
  {
    std::vector<uint8_t> b = good;
    // The limit itself is already too large; the greatest count allowed is one below it.
    PutLe32(&b, count_at, kReplayRoundCountLimit);
    cases.push_back({"count at the limit", b, kReplayTooLargeText});
    // Three rounds need at least 9348 bytes, more than the 6636 there are. The count is below the
    // limit, so the size has to refuse it.
    PutLe32(&b, count_at, 3);
    cases.push_back({"one round more than the file holds", b, "rounds do not fit"});
    PutLe32(&b, count_at, 0xFFFFFFFFu);
    cases.push_back({"count at its largest", b, kReplayTooLargeText});
  }
  {
    std::vector<uint8_t> b = good;
    // An entry takes two bytes, so this count asks for nearly 4 GB and must be refused before
    // anything is reserved or read for it.
    PutLe32(&b, log0, 0x7FFFFFFFu);
    cases.push_back({"entries past the end", b, "past the end"});
    // 10000 entries need 20000 bytes, a plausible number that still runs beyond the file.
    PutLe32(&b, log0, 10000);
    cases.push_back({"entries a little past the end", b, "past the end"});
  }
  {
    std::vector<uint8_t> b = good;
    // The first entry's run. A run must be 1 to 248, so 0 and 249 are the nearest values outside.
    b[log0 + 4] = 0;
    cases.push_back({"run of 0", b, "run of 0"});
    b[log0 + 4] = 249;
    cases.push_back({"run of 249", b, "run of 249"});
  }
  {
    std::vector<uint8_t> b = good;
    // The version is untouched here, and with the exact version the magic does have to match.
    b[3] = 'x';
    cases.push_back({"magic", b, "not a replay file"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The targets start with marker values unlike anything in the sample. A reader that filled
    // them as it went would have changed some by the time it found the damage.
    ReplayHeader header;
    header.stage = 99;
    ReplayInputData replay;
    replay.rounds.resize(5);
    replay.rounds[4].words[0] = 4242;
    replay.current_round = 3;
    std::string why;
    EXPECT_FALSE(ReplayFile_Deserialize(c.bytes.data(), c.bytes.size(), &header, &replay, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(header.stage, 99u);
    // This must be fatal, since the next line indexes round 4.
    ASSERT_EQ(replay.rounds.size(), 5u);
    EXPECT_EQ(replay.rounds[4].words[0], 4242u);
    EXPECT_EQ(replay.current_round, 3);
  }
}

// The files go through the game-file layer below the save root.
class ReplayFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer that
    // ends in a zero byte.
    std::string pattern = (std::filesystem::temp_directory_path() / "replay_file_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    ASSERT_NE(::mkdtemp(buf.data()), nullptr);
    root_ = buf.data();
    // The roots are global to the process. They are kept here so that TearDown can put them back
    // for later tests.
    old_save_ = core::GetSaveRoot();
    old_data_ = core::GetDataRoot();
    core::SetSaveRoot(root_);
    core::SetDataRoot(root_);
  }
  void TearDown() override {
    core::SetSaveRoot(old_save_);
    core::SetDataRoot(old_data_);
    // With an error code the removal reports a failure instead of throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string root_, old_save_, old_data_;
};

TEST_F(ReplayFileOnDisk, SavedLoadedCheckedAndDamagedFilesNamed) {
  const std::string path = "./Replay/a_x_b.rep";
  // Nothing has been saved yet, and a file that is not there answers -1, apart from the -2 and -3
  // for wrong contents.
  EXPECT_EQ(ReplayFile_Check(path), -1);
  ReplayHeader header;
  ReplayInputData replay;
  std::string message;
  EXPECT_FALSE(ReplayFile_Load(path, &header, &replay, &message));
  EXPECT_NE(message.find("a_x_b.rep"), std::string::npos) << message;

  // The new root is empty, so saving also has to make the Replay folder.
  ASSERT_TRUE(ReplayFile_Save(path, SampleHeader(), SampleReplay(), &message)) << message;
  EXPECT_EQ(ReplayFile_Check(path), 1);
  ASSERT_TRUE(ReplayFile_Load(path, &header, &replay, &message)) << message;
  EXPECT_EQ(header, SampleHeader());
  ExpectSameRounds(replay, SampleReplay());

  // Cut short on the disk, as a crash during a copy would leave it.
  const std::filesystem::path host = std::filesystem::path(root_) / "Replay" / "a_x_b.rep";
  // 3000 bytes keep the header and the count whole but are fewer than the 6232 that two rounds
  // need.
  std::filesystem::resize_file(host, 3000);
  // Cleared so that the text found below can only come from this load.
  message.clear();
  EXPECT_FALSE(ReplayFile_Load(path, &header, &replay, &message));
  EXPECT_NE(message.find("a_x_b.rep"), std::string::npos) << message;
  EXPECT_NE(message.find("rounds do not fit"), std::string::npos) << message;
  // The replay loaded before the cut must still be there after the failed load.
  ExpectSameRounds(replay, SampleReplay());
  EXPECT_EQ(ReplayFile_Check(path), 1) << "the quick check reads the header alone";

  // A folder in the file's place.
  std::filesystem::remove(host);
  // A folder of the same name exists but cannot be read as a file; the load has to fail with a
  // message that names it.
  std::filesystem::create_directories(host);
  EXPECT_FALSE(ReplayFile_Load(path, &header, &replay, &message));
  EXPECT_NE(message.find("a_x_b.rep"), std::string::npos) << message;
}

}  // namespace
