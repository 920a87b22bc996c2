// The seven record files under "./winsave": each reads back what was
// written, a file that is not one of ours is named and kept until the
// player saves, values out of range are mended as each record's rules say,
// and the rankings and the chart keep their order and shares.
#include "save/save_data_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_game_folder.h"
#include "core/byte_order.h"
#include "core/perf_timer.h"
#include "core/save_file.h"
#include "save/chara_result.h"

using namespace save;

namespace {

class SaveDataFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempGameFolder>();
    GetSaveDataFiles().Reset();
    GetCharaResult().Reset();
    core::PlayTimeRecord() = core::PlayTimeFields{};
  }
  void TearDown() override {
    GetSaveDataFiles().Reset();
    GetCharaResult().Reset();
    core::PlayTimeRecord() = core::PlayTimeFields{};
    folder_.reset();
  }
  std::string Host(RecordKind kind) const {
    return core::ResolveSavePath(GetSaveDataFiles().Record(kind).FileName());
  }
  std::vector<uint8_t> FileBytes(RecordKind kind) const {
    std::vector<uint8_t> bytes;
    core::ReadHostFile(Host(kind), &bytes);
    return bytes;
  }
  // A record image as the game writes it: its defaults with some changes.
  static std::vector<uint8_t> Image(RecordKind kind, size_t offset = 0, uint32_t value = 0) {
    CSaveDataFiles files;
    SaveRecord& r = files.Record(kind);
    if (offset != 0) r.SetWord(offset, value);
    return std::vector<uint8_t>(r.Data(), r.Data() + r.Size());
  }
  void PutRecord(RecordKind kind, const std::vector<uint8_t>& bytes) {
    folder_->PutBytes(std::string("winsave/") + (GetSaveDataFiles().Record(kind).FileName() + 10), bytes);
  }
  static bool LoadAll(std::string* err) {
    ::testing::internal::CaptureStderr();
    const bool ok = GetSaveDataFiles().LoadAll();
    *err = ::testing::internal::GetCapturedStderr();
    return ok;
  }
  std::unique_ptr<TempGameFolder> folder_;
};

TEST_F(SaveDataFilesTest, DefaultsCarryTheMarkerAndThePattern) {
  CSaveDataFiles files;
  const SaveRecord& gs = files.Record(kRecordGameSetting);
  EXPECT_EQ(gs.Word(4), 0xFFF00000u);
  EXPECT_EQ(gs.Int(kGsDifficulty), 2);
  EXPECT_EQ(gs.Int(kGsCharaSelectTime), 4);
  EXPECT_EQ(gs.Int(kGsDemoSound), 1);
  EXPECT_EQ(gs.Int(kGsVsModeType), 0);
  const uint8_t tail[] = {0xFF, 0xF8, 0xF1, 0xEA, 0xE3, 0xDC, 0xD5, 0xCE};
  EXPECT_EQ(std::memcmp(gs.Data() + 68, tail, sizeof tail), 0);
  EXPECT_EQ(gs.Data()[511], RecordTailByte(511 - 68));
  const SaveRecord& snd = files.Record(kRecordSoundSetting);
  EXPECT_EQ(snd.Int(kSsFormat), 100);
  EXPECT_EQ(snd.Int(kSsMaster), 100);
  EXPECT_EQ(snd.Int(kSsCategories + 28), 80);
  EXPECT_EQ(files.Record(kRecordPlayTime).Word(4), 0u);  // the play time has no marker
  EXPECT_EQ(files.Record(kRecordCharaResult).Size(), 66560u);
  EXPECT_EQ(files.Record(kRecordCharaResult).Data()[66056], 0xFF);
  const ScoreTable scores = files.Scores();
  EXPECT_EQ(scores[0].score, 1000000);
  EXPECT_EQ(scores[9].score, 550000);
  EXPECT_STREQ(scores[3].name, "ZAV");
  EXPECT_EQ(scores[7].chara, 7);
  const VsWinTable wins = files.VsWins();
  EXPECT_EQ(wins[4].wins, 2);
  EXPECT_EQ(wins[4].chara, 4);
}

// Each record written and read in a fresh run comes back byte for byte,
// with the live chart and play time following it.
TEST_F(SaveDataFilesTest, EveryRecordReadsBackWhatWasWritten) {
  std::string err;
  ASSERT_TRUE(LoadAll(&err)) << err;
  CSaveDataFiles& files = GetSaveDataFiles();
  files.Record(kRecordGameSetting).SetInt(kGsDifficulty, 4);
  files.Record(kRecordGameSettingEx).SetInt(kGxStartTime, 9);
  files.Record(kRecordSoundSetting).SetInt(kSsMusic, 35);
  core::PlayTimeRecord().play_count = 12;
  ScoreTable scores = files.Scores();
  ScoreEntry e;
  e.score = 5000000000;  // beyond 32 bits
  std::memcpy(e.name, "AB", 2);
  EXPECT_EQ(ScoreTable_Insert(&scores, e), 0);
  files.SetScores(scores);
  GetCharaResult().SetRowInUse(1, true);
  GetCharaResult().SetRowInUse(2, true);
  ASSERT_TRUE(GetCharaResult().AddMatchup(1, 2, 3));
  std::vector<std::vector<uint8_t>> written;
  for (int k = 0; k < kRecordKinds; ++k) {
    ASSERT_TRUE(files.Write(static_cast<RecordKind>(k), false)) << k;
    written.push_back(FileBytes(static_cast<RecordKind>(k)));
    EXPECT_EQ(written.back().size(), files.Record(static_cast<RecordKind>(k)).Size());
  }
  files.Reset();
  GetCharaResult().Reset();
  core::PlayTimeRecord() = core::PlayTimeFields{};
  ASSERT_TRUE(LoadAll(&err)) << err;
  EXPECT_EQ(err, "");
  for (int k = 0; k < kRecordKinds; ++k) {
    const SaveRecord& r = files.Record(static_cast<RecordKind>(k));
    EXPECT_EQ(std::vector<uint8_t>(r.Data(), r.Data() + r.Size()), written[static_cast<size_t>(k)]) << k;
  }
  EXPECT_EQ(files.Scores()[0].score, 5000000000);
  EXPECT_EQ(files.Scores()[1].score, 1000000);
  EXPECT_EQ(core::PlayTimeRecord().play_count, 12);
  EXPECT_EQ(GetCharaResult().At(1, 2).matches, 1);
  EXPECT_EQ(GetCharaResult().At(1, 2).share + GetCharaResult().At(2, 1).share, 100);
  EXPECT_GT(GetCharaResult().At(1, 2).share, 50);
}

// A file that is not one of ours, or damaged, is named, the record goes on
// with its defaults, and nothing but the player's own save replaces it;
// then its bytes are kept beside it.
TEST_F(SaveDataFilesTest, AForeignFileIsNamedAndKeptUntilThePlayerSaves) {
  struct Case {
    const char* name;
    RecordKind kind;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> bad_marker = Image(kRecordScoreRank, 4, 0x12345678u);
  std::vector<uint8_t> bad_tail = Image(kRecordCharaResult);
  bad_tail[66057] = 0;
  std::vector<uint8_t> bad_play_tail = Image(kRecordPlayTime);
  bad_play_tail[24] = 0;
  std::vector<uint8_t> short_file = Image(kRecordVsWinRank);
  short_file.resize(300);
  std::vector<uint8_t> long_file = Image(kRecordSoundSetting);
  long_file.push_back(0);
  const Case cases[] = {
      {"marker", kRecordScoreRank, bad_marker},      {"pattern", kRecordCharaResult, bad_tail},
      {"play time pattern", kRecordPlayTime, bad_play_tail}, {"short", kRecordVsWinRank, short_file},
      {"long", kRecordSoundSetting, long_file},      {"empty", kRecordGameSettingEx, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetSaveDataFiles().Reset();
    PutRecord(c.kind, c.bytes);
    std::string err;
    EXPECT_FALSE(LoadAll(&err));
    EXPECT_NE(err.find(Host(c.kind)), std::string::npos) << err;
    EXPECT_NE(err.find("kept until you save"), std::string::npos) << err;
    ASSERT_EQ(GetSaveDataFiles().Messages().size(), 1u);
    const std::vector<uint8_t> defaults = Image(c.kind);
    const SaveRecord& r = GetSaveDataFiles().Record(c.kind);
    EXPECT_EQ(std::vector<uint8_t>(r.Data(), r.Data() + r.Size()), defaults);
    // The automatic writes leave it alone.
    EXPECT_FALSE(GetSaveDataFiles().Write(c.kind, false));
    GetSaveDataFiles().SaveSettingFiles();
    GetSaveDataFiles().SaveMatchFiles();
    EXPECT_EQ(FileBytes(c.kind), c.bytes);
    // A second check in the same run keeps it so.
    EXPECT_FALSE(GetSaveDataFiles().LoadAll());
    EXPECT_EQ(FileBytes(c.kind), c.bytes);
    // The player's save replaces it and keeps the old bytes.
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(GetSaveDataFiles().Write(c.kind, true));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(FileBytes(c.kind), defaults);
    std::vector<uint8_t> kept;
    ASSERT_TRUE(core::ReadHostFile(Host(c.kind) + ".bad", &kept));
    EXPECT_EQ(kept, c.bytes);
  }
}

// Values out of range: the system settings start over and are written back
// at once (the old bytes kept); the extension and the sound settings are
// mended in memory and the file stays as it is.
TEST_F(SaveDataFilesTest, ValuesOutOfRangeAreMendedAsEachRecordSays) {
  const std::vector<uint8_t> settings = Image(kRecordGameSetting, kGsDifficulty, 5);
  PutRecord(kRecordGameSetting, settings);
  const std::vector<uint8_t> extension = Image(kRecordGameSettingEx, kGxStartTime, 0);
  PutRecord(kRecordGameSettingEx, extension);
  std::vector<uint8_t> sound = Image(kRecordSoundSetting, kSsFormat, 99);
  core::PutLe32(sound.data() + kSsMaster, 20);
  core::PutLe32(sound.data() + kSsCategories + 8, 7);
  PutRecord(kRecordSoundSetting, sound);
  std::string err;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(GetSaveDataFiles().LoadGameSettings());
  err = ::testing::internal::GetCapturedStderr();
  CSaveDataFiles& files = GetSaveDataFiles();
  EXPECT_EQ(files.Record(kRecordGameSetting).Int(kGsDifficulty), 2);
  EXPECT_EQ(FileBytes(kRecordGameSetting), Image(kRecordGameSetting));
  std::vector<uint8_t> kept;
  ASSERT_TRUE(core::ReadHostFile(Host(kRecordGameSetting) + ".bad", &kept));
  EXPECT_EQ(kept, settings);
  EXPECT_EQ(files.Record(kRecordGameSettingEx).Int(kGxStartTime), 4);
  EXPECT_EQ(GameSettingEx_StartSeconds(&files.Record(kRecordGameSettingEx)), 600);
  EXPECT_EQ(FileBytes(kRecordGameSettingEx), extension);
  // Format 99: every volume back to 100, 100 and eight times 80.
  EXPECT_TRUE(files.LoadSoundSetting());
  const SaveRecord& snd = files.Record(kRecordSoundSetting);
  EXPECT_EQ(snd.Int(kSsFormat), 100);
  EXPECT_EQ(snd.Int(kSsMaster), 100);
  EXPECT_EQ(snd.Int(kSsMusic), 100);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(snd.Int(kSsCategories + 4 * i), 80) << i;
  EXPECT_EQ(FileBytes(kRecordSoundSetting), sound);
  EXPECT_TRUE(files.Messages().empty());
}

TEST_F(SaveDataFilesTest, SoundVolumesAboveTheirRangeAloneAreCapped) {
  std::vector<uint8_t> sound = Image(kRecordSoundSetting);
  core::PutLe32(sound.data() + kSsMaster, 101);
  core::PutLe32(sound.data() + kSsMusic, 40);
  core::PutLe32(sound.data() + kSsCategories + 4, 0xFFFFFFFFu);
  core::PutLe32(sound.data() + kSsCategories, 10);
  PutRecord(kRecordSoundSetting, sound);
  ASSERT_TRUE(GetSaveDataFiles().LoadSoundSetting());
  const SaveRecord& snd = GetSaveDataFiles().Record(kRecordSoundSetting);
  EXPECT_EQ(snd.Int(kSsMaster), 100);
  EXPECT_EQ(snd.Int(kSsMusic), 40);
  EXPECT_EQ(snd.Int(kSsCategories), 10);
  EXPECT_EQ(snd.Int(kSsCategories + 4), 80);
}

TEST_F(SaveDataFilesTest, ExtensionIndexesSelectTheirSeconds) {
  SaveRecord& ex = GetSaveDataFiles().Record(kRecordGameSettingEx);
  const struct {
    int32_t index;
    int32_t start;
    int32_t bonus;
  } rows[] = {{1, 240, 0}, {4, 600, 30}, {9, 1800, 240}, {0, 600, 30}};
  for (const auto& row : rows) {
    ex.SetInt(kGxStartTime, row.index);
    ex.SetInt(kGxTimeBonus, row.index);
    EXPECT_EQ(GameSettingEx_StartSeconds(&ex), row.start) << row.index;
    EXPECT_EQ(GameSettingEx_TimeBonusSeconds(&ex), row.bonus) << row.index;
  }
  EXPECT_EQ(ex.Int(kGxStartTime), 4);  // index 0 is stored as 4
}

TEST_F(SaveDataFilesTest, VersusWinLimitFollowsTheModeType) {
  const int32_t want[] = {0, 0, 3, 5, 8, 10, 0};
  for (int32_t t = 0; t < 7; ++t) EXPECT_EQ(GetVsWinLimit(t), want[t]) << t;
  EXPECT_EQ(GetVsWinLimit(-1), 0);
}

TEST_F(SaveDataFilesTest, AnEqualScoreRanksBelowTheOneThere) {
  ScoreTable t = GetSaveDataFiles().Scores();
  ScoreEntry e;
  e.score = t[2].score;
  e.chara = 33;
  EXPECT_EQ(ScoreTable_Insert(&t, e), 3);
  EXPECT_EQ(t[3].chara, 33);
  EXPECT_EQ(t[4].score, 850000);   // the old fourth moved down
  EXPECT_EQ(t[9].score, 600000);   // the old tenth dropped
  ScoreEntry low;
  low.score = 600000;
  EXPECT_EQ(ScoreTable_Insert(&t, low), -1);
  ScoreEntry negative;
  negative.score = -1;
  EXPECT_EQ(ScoreTable_Insert(&t, negative), -1);
  ScoreEntry place;
  RankScore_Set(&place, -3);
  EXPECT_EQ(place.score, 0);
  EXPECT_EQ(place.chara, 0);

  VsWinTable w = GetSaveDataFiles().VsWins();
  VsWinEntry v;
  v.wins = 2;
  EXPECT_EQ(ScoreRankTable_Insert(&w, v), -1);  // equal to all ten
  v.wins = 3;
  v.chara = 20;
  EXPECT_EQ(ScoreRankTable_Insert(&w, v), 0);
  EXPECT_EQ(w[1].chara, 0);
  EXPECT_EQ(w[9].chara, 8);
}

// The chart's pairs whose shares do not add up to 100 are set right when
// it is read; rows not in use are left as they are.
TEST_F(SaveDataFilesTest, TheChartsSharesAreSetRightWhenRead) {
  CSaveData_CharaResult chart;
  chart.Reset();
  for (int32_t a : {0, 1, 2, 3}) chart.SetRowInUse(a, true);
  std::vector<uint8_t> image = Image(kRecordCharaResult);
  chart.ToImage(image.data() + 8);
  auto share = [&](int32_t a, int32_t b) {
    return image.data() + 8 + static_cast<size_t>(a) * CSaveData_CharaResult::kRowBytes + 8 + b * 16 + 12;
  };
  const struct {
    int32_t a, b, sa, sb, want_a, want_b;
  } rows[] = {{0, 1, 70, 70, 50, 50}, {0, 2, 120, 10, 100, 0}, {1, 3, 30, 60, 40, 60}, {2, 3, 64, 36, 64, 36}};
  for (const auto& r : rows) {
    core::PutLe32(share(r.a, r.b), static_cast<uint32_t>(r.sa));
    core::PutLe32(share(r.b, r.a), static_cast<uint32_t>(r.sb));
  }
  core::PutLe32(share(5, 6), 90);  // rows 5 and 6 are not in use
  PutRecord(kRecordCharaResult, image);
  ASSERT_TRUE(GetSaveDataFiles().LoadRecordFiles());
  const CSaveData_CharaResult& live = GetCharaResult();
  for (const auto& r : rows) {
    EXPECT_EQ(live.At(r.a, r.b).share, r.want_a) << r.a << "," << r.b;
    EXPECT_EQ(live.At(r.b, r.a).share, r.want_b) << r.a << "," << r.b;
  }
  EXPECT_EQ(live.At(5, 6).share, 90);
  EXPECT_EQ(live.At(0, 0).share, 50);
}

// A record not read in this run is never written over its file.
TEST_F(SaveDataFilesTest, ARecordNotReadIsNotWritten) {
  const std::vector<uint8_t> stored = Image(kRecordScoreRank, 8, 77);
  PutRecord(kRecordScoreRank, stored);
  EXPECT_FALSE(GetSaveDataFiles().Write(kRecordScoreRank, true));
  EXPECT_EQ(FileBytes(kRecordScoreRank), stored);
}

}  // namespace
