// Reading SYS-DATA at start-up and saving it again: a file that is there
// comes back value for value, and a damaged one is named, leaves new data
// in the game and stays on the disk until the player saves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "support/temp_game_folder.h"
#include "core/gzip_file.h"
#include "core/save_file.h"
#include "core/byte_order.h"
#include "core/perf_timer.h"
#include "save/chara_result.h"
#include "save/progress_save_block.h"
#include "save/save_data_files.h"
#include "save/sys_save_data.h"
#include "save/sysdata_image.h"
#include "save/sysdata_save_flow.h"
#include "save/sysdata_save_request.h"
#include "save/sysdata_settings.h"
#include "save/training_save_block.h"
#include "scene/scene_dlg.h"
#include "sysdata_sample.h"

using namespace save;
using namespace core;

namespace {

constexpr const char* kFile = "Save/{0}/SYS-DATA";

class SysDataLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempGameFolder>();
    Clean();
  }
  void TearDown() override {
    Clean();
    scene::DeleteSaveDialog();
    folder_.reset();
  }
  void Clean() {
    sysdata::ClearSavePending();
    sysdata::InitNew(record_.get(), 1);
    flow_.Reset();
    flow_.FreeImageBuffer();
    SetReplaceHostFileInterrupted(false);
    GetSaveDataFiles().Reset();
    GetCharaResult().Reset();
    core::PlayTimeRecord() = core::PlayTimeFields{};
  }
  // The system data the flow writes from and reads into.
  const std::unique_ptr<sysdata::SysSaveData> record_ = sysdata::NewRecord();
  SysDataSaveFlow flow_{SaveBlockHosts{}, *record_};
  std::string Host() const { return folder_->root() + "/" + kFile; }
  std::vector<uint8_t> FileBytes() const {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadHostFile(Host(), &bytes));
    return bytes;
  }
  // The bytes the game writes for a sample record.
  static std::vector<uint8_t> SavedFile(uint32_t seed, std::vector<uint8_t>* image) {
    auto d = std::make_unique<sysdata::SysSaveData>();
    FillSampleRecord(d.get(), seed);
    image->assign(kSysDataImageBytes, 0);
    EXPECT_TRUE(SerializeSysDataRecord(*d, image->data(), image->size()));
    std::vector<uint8_t> file;
    EXPECT_TRUE(EncodeGzipStore(image->data(), static_cast<uint32_t>(image->size()), &file));
    return file;
  }
  std::vector<uint8_t> LiveImage() const {
    std::vector<uint8_t> image(kSysDataImageBytes);
    EXPECT_TRUE(SerializeSysDataRecord(*record_, image.data(), image.size()));
    return image;
  }
  // One automatic save, as a scene's safe point makes it; its result.
  int32_t AutoSave() {
    SysDataSaveRequest req;
    sysdata::MarkSavePending();
    if (!flow_.RequestSystemDataSave(&req)) return 0;
    ::testing::internal::CaptureStderr();
    PollSaveRequestToEnd(flow_, *record_, &req, 80, nullptr);
    ::testing::internal::GetCapturedStderr();
    return flow_.LastResult();
  }
  SysDataSource Load(std::string* err) {
    ::testing::internal::CaptureStderr();
    const SysDataSource source = flow_.LoadSysDataAtStartUp(1);
    *err = ::testing::internal::GetCapturedStderr();
    return source;
  }
  std::unique_ptr<TempGameFolder> folder_;
};

TEST_F(SysDataLoadTest, WithoutAFileTheGameStartsFromNewDataAndSavesIt) {
  record_->total_c = 5;
  std::string err;
  EXPECT_EQ(Load(&err), SysDataSource::kNoFile);
  EXPECT_EQ(err, "");
  EXPECT_EQ(record_->total_c, 0u);
  EXPECT_EQ(sysdata::SavePending(), 1);
  EXPECT_EQ(sysdata::Language(*record_), 1);
  record_->total_c = 1234;
  sysdata::SetLanguage(*record_, 4);
  EXPECT_EQ(AutoSave(), 1);
  sysdata::InitNew(record_.get(), 1);
  flow_.Reset();
  EXPECT_EQ(Load(&err), SysDataSource::kLoaded);
  EXPECT_EQ(record_->total_c, 1234u);
  EXPECT_EQ(sysdata::Language(*record_), 4);
  EXPECT_EQ(sysdata::SavePending(), 0);
}

// A block of the save buffer whose owner sits above the save data.
template <class Host>
class FakeBlock : public Host {
 public:
  FakeBlock(size_t size, uint8_t fill) : size(size), fill(fill) {}
  void Write(uint8_t* out) override { std::memset(out, fill, size); }
  void Read(const uint8_t* in) override { read.assign(in, in + size); }
  size_t size;
  uint8_t fill;
  std::vector<uint8_t> read;
};

// The training's and the lessons' blocks go into the file through the
// hosts the flow was built with, and back to them at the next start.
TEST_F(SysDataLoadTest, TheHostsTheFlowIsBuiltWithWriteAndTakeTheirBlocks) {
  FakeBlock<TrainingSaveBlockHost> training(kTrainingSaveBlockBytes, 0xA1);
  FakeBlock<ProgressSaveBlockHost> progress(kProgressSaveBlockBytes, 0xB2);
  SysDataSaveFlow flow(SaveBlockHosts{&training, &progress}, *record_);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(flow.LoadSysDataAtStartUp(1), SysDataSource::kNoFile);
  ::testing::internal::GetCapturedStderr();
  std::vector<uint8_t> image(kSysDataImageBytes);
  ASSERT_TRUE(flow.SerializeSysData(image.data(), image.size()));
  const size_t buffer = sysimage::kSaveBuffer;
  EXPECT_EQ(image[buffer + save_buffer::kTraining], 0xA1);
  EXPECT_EQ(image[buffer + save_buffer::kTraining + kTrainingSaveBlockBytes - 1], 0xA1);
  EXPECT_EQ(image[buffer + save_buffer::kSinglePlay], 0xB2);
  EXPECT_EQ(image[buffer + save_buffer::kSinglePlay + kProgressSaveBlockBytes - 1], 0xB2);
  ASSERT_TRUE(flow.SaveSysDataAtFirstStart());

  sysdata::InitNew(record_.get(), 1);
  training.fill = 0;
  progress.fill = 0;
  SysDataSaveFlow next(SaveBlockHosts{&training, &progress}, *record_);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(next.LoadSysDataAtStartUp(1), SysDataSource::kLoaded);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(training.read, std::vector<uint8_t>(kTrainingSaveBlockBytes, 0xA1));
  EXPECT_EQ(progress.read, std::vector<uint8_t>(kProgressSaveBlockBytes, 0xB2));
}

TEST_F(SysDataLoadTest, AStoredFileComesBackValueForValue) {
  std::vector<uint8_t> image;
  folder_->PutBytes(kFile, SavedFile(21, &image));
  std::string err;
  EXPECT_EQ(Load(&err), SysDataSource::kLoaded);
  EXPECT_EQ(LiveImage(), image);
  // A save in this run replaces it with the live record.
  record_->total_c = 99;
  EXPECT_EQ(AutoSave(), 1);
  std::vector<uint8_t> back(kSysDataImageBytes);
  const std::vector<uint8_t> file = FileBytes();
  ASSERT_TRUE(DecodeGzipStore(file.data(), file.size(), back.data(), kSysDataImageBytes));
  auto d = std::make_unique<sysdata::SysSaveData>();
  ASSERT_EQ(DeserializeSysData(back.data(), back.size(), d.get()), SysDataRead::kOk);
  EXPECT_EQ(d->total_c, 99u);
  EXPECT_EQ(d->network.RoomValue(), 21);
}

TEST_F(SysDataLoadTest, ALanguageTheGameDoesNotKnowIsKeptInTheImageOnly) {
  std::vector<uint8_t> image;
  std::vector<uint8_t> file = SavedFile(2, &image);
  image[sysimage::kSettings + sysdata::kSetLanguage] = 12;
  ASSERT_TRUE(EncodeGzipStore(image.data(), static_cast<uint32_t>(image.size()), &file));
  folder_->PutBytes(kFile, file);
  std::string err;
  ASSERT_EQ(Load(&err), SysDataSource::kLoaded);
  EXPECT_EQ(sysdata::Language(*record_), 12);
  std::vector<uint8_t> out(kSysDataImageBytes);
  ASSERT_TRUE(flow_.SerializeSysData(out.data(), out.size()));
  EXPECT_EQ(out[sysimage::kSettings + sysdata::kSetLanguage], 12);
  EXPECT_EQ(sysdata::Language(*record_), 0);
}

// Every byte of a saved file cut off or flipped: the load either gives the
// very same values, or names the file, starts from new data and leaves the
// file alone until the player saves. A sample of places covers the gzip
// header, the compressed stream and its check at the end.
TEST_F(SysDataLoadTest, ACutOrFlippedFileLoadsWholeOrIsKeptUntilThePlayerSaves) {
  std::vector<uint8_t> image;
  const std::vector<uint8_t> good = SavedFile(33, &image);
  const size_t n = good.size();
  std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged;
  for (size_t cut : {size_t{0}, size_t{1}, size_t{2}, size_t{10}, size_t{11}, n / 3, n / 2, n - 8, n - 4, n - 1}) {
    damaged.emplace_back("cut at " + std::to_string(cut), std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
  }
  for (size_t at : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{8}, size_t{9}, size_t{10}, size_t{20},
                    n / 4, n / 2, 3 * n / 4, n - 8, n - 5, n - 4, n - 1}) {
    for (uint8_t mask : {uint8_t{0x01}, uint8_t{0x80}}) {
      std::vector<uint8_t> bytes = good;
      bytes[at] ^= mask;
      damaged.emplace_back("flip " + std::to_string(mask) + " at " + std::to_string(at), bytes);
    }
  }
  auto fresh = std::make_unique<sysdata::SysSaveData>();
  sysdata::InitNew(fresh.get(), 1);
  std::vector<uint8_t> fresh_image(kSysDataImageBytes);
  ASSERT_TRUE(SerializeSysDataRecord(*fresh, fresh_image.data(), fresh_image.size()));
  int refused = 0;
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    Clean();
    folder_->PutBytes(kFile, bytes);
    std::string err;
    const SysDataSource source = Load(&err);
    if (source == SysDataSource::kLoaded) {
      EXPECT_EQ(LiveImage(), image);
      continue;
    }
    ++refused;
    ASSERT_EQ(source, SysDataSource::kDamaged);
    EXPECT_NE(err.find(Host()), std::string::npos) << err;
    EXPECT_NE(err.find("could not be loaded"), std::string::npos);
    EXPECT_EQ(LiveImage(), fresh_image);
    // The game goes on and saves as it plays: the file stays as it was.
    record_->total_c = 8;
    EXPECT_EQ(AutoSave(), 0);
    flow_.SetRunAutoSave(true);  // even with the run's autosave back on
    EXPECT_EQ(AutoSave(), -1);
    EXPECT_EQ(FileBytes(), bytes);
    // Once the player chooses to save, the new data goes in and the old
    // bytes are kept beside it.
    flow_.AllowReplacingStoredFile();
    EXPECT_EQ(AutoSave(), 1);
    std::vector<uint8_t> kept;
    ASSERT_TRUE(ReadHostFile(Host() + ".bad", &kept));
    EXPECT_EQ(kept, bytes);
    Clean();
    ASSERT_EQ(Load(&err), SysDataSource::kLoaded);
    EXPECT_EQ(record_->total_c, 8u);
  }
  // Most of the sample is damage the reader must see.
  EXPECT_GT(refused, 20);
}

TEST_F(SysDataLoadTest, AnEmptyFileIsDamagedToo) {
  folder_->Put(kFile, "");
  std::string err;
  EXPECT_EQ(Load(&err), SysDataSource::kDamaged);
  EXPECT_NE(err.find("cut short"), std::string::npos) << err;
  EXPECT_TRUE(folder_->Exists(kFile));
}

// A FIFO or a device in the file's place is not a missing file: it is
// named, read not at all (a FIFO would hang the start) and not saved over
// by the automatic save.
TEST_F(SysDataLoadTest, AFifoOrDeviceInItsPlaceIsNamedAndKept) {
  std::filesystem::create_directories(folder_->root() + "/Save/{0}");
  ASSERT_EQ(::mkfifo(Host().c_str(), 0644), 0);
  std::string err;
  EXPECT_EQ(Load(&err), SysDataSource::kDamaged);
  EXPECT_NE(err.find("Save/{0}/SYS-DATA"), std::string::npos) << err;
  EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
  EXPECT_EQ(err.find('\\'), std::string::npos) << err;
  EXPECT_NE(AutoSave(), 1);
  EXPECT_EQ(std::filesystem::status(Host()).type(), std::filesystem::file_type::fifo);
  std::filesystem::remove(Host());
  std::filesystem::create_symlink("/dev/null", Host());
  flow_.Reset();
  EXPECT_EQ(Load(&err), SysDataSource::kDamaged);
  EXPECT_NE(AutoSave(), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(Host()));
}

// What a save killed before its rename left beside the file goes at the
// next start; nothing else there does.
TEST_F(SysDataLoadTest, TemporariesOfAKilledSaveGoAtStartUp) {
  std::vector<uint8_t> image;
  folder_->PutBytes(kFile, SavedFile(5, &image));
  folder_->Put("Save/{0}/SYS-DATA.tmpA1b2C3", "half");
  folder_->Put("Save/{0}/SYS-DATA.tmpZZZZZZ", "");
  folder_->Put("Save/{0}/SYS-DATA.tmp", "not ours");
  folder_->Put("Save/{0}/SYS-DATA.bad", "kept");
  std::string err;
  EXPECT_EQ(Load(&err), SysDataSource::kLoaded);
  EXPECT_FALSE(folder_->Exists("Save/{0}/SYS-DATA.tmpA1b2C3"));
  EXPECT_FALSE(folder_->Exists("Save/{0}/SYS-DATA.tmpZZZZZZ"));
  EXPECT_TRUE(folder_->Exists("Save/{0}/SYS-DATA.tmp"));
  EXPECT_TRUE(folder_->Exists("Save/{0}/SYS-DATA.bad"));
}

// The record files of save data `version` (0 or 1): each differs between
// the two in values a player would miss.
std::vector<std::vector<uint8_t>> RecordImages(int version) {
  CSaveDataFiles files;
  const int32_t v = version + 1;
  files.Record(kRecordGameSetting).SetInt(kGsDifficulty, v);
  files.Record(kRecordGameSettingEx).SetInt(kGxStartTime, v);
  files.Record(kRecordSoundSetting).SetInt(kSsMusic, 10 * v);
  files.Record(kRecordPlayTime).SetInt(kPtPlays, 100 * v);
  ScoreTable scores = files.Scores();
  scores[0].score = 7000000 + v;
  files.SetScores(scores);
  VsWinTable wins = files.VsWins();
  wins[0].wins = 30 + v;
  files.SetVsWins(wins);
  // The chart's first row: matches counted, shares left at 50 and 50.
  core::PutLe32(files.Record(kRecordCharaResult).Data() + 8 + 8 + 16, static_cast<uint32_t>(v));
  std::vector<std::vector<uint8_t>> images;
  for (int k = 0; k < kRecordKinds; ++k) {
    const SaveRecord& r = files.Record(static_cast<RecordKind>(k));
    images.emplace_back(r.Data(), r.Data() + r.Size());
  }
  return images;
}

// Writes the record files as the game does, from the live chart and play
// time for those two.
void WriteRecordFiles(const std::vector<std::vector<uint8_t>>& images) {
  CSaveDataFiles& files = GetSaveDataFiles();
  for (int k = 0; k < kRecordKinds; ++k) {
    SaveRecord& r = files.Record(static_cast<RecordKind>(k));
    std::memcpy(r.Data(), images[static_cast<size_t>(k)].data(), r.Size());
    r.loaded = true;
  }
  GetCharaResult().FromImage(images[kRecordCharaResult].data() + 8);
  core::PlayTimeRecord().play_count = static_cast<int32_t>(core::GetLe32(images[kRecordPlayTime].data() + kPtPlays));
  for (int k = 0; k < kRecordKinds; ++k) files.Write(static_cast<RecordKind>(k), false);
}

// A save killed at any moment (power cut, the process killed) never leaves
// a file that does not load: the next start finds the old or the new data,
// in SYS-DATA and in each record file the save writes after it.
TEST_F(SysDataLoadTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewData) {
  std::vector<uint8_t> images[2];
  std::vector<uint8_t> files[2] = {SavedFile(40, &images[0]), SavedFile(41, &images[1])};
  const std::vector<std::vector<uint8_t>> records[2] = {RecordImages(0), RecordImages(1)};
  folder_->PutBytes(kFile, files[0]);
  for (int k = 0; k < kRecordKinds; ++k)
    folder_->PutBytes(std::string("winsave/") + (GetSaveDataFiles().Record(static_cast<RecordKind>(k)).FileName() + 10),
                      records[0][static_cast<size_t>(k)]);
  const std::string path = kFile;
  auto write = [&](int version) {
    SaveGzipFile(path.c_str(), images[version].data(), static_cast<uint32_t>(images[version].size()));
    WriteRecordFiles(records[version]);
  };
  // How long a writer takes here from its start to its end, so that the
  // kills spread over the whole write.
  const auto start = std::chrono::steady_clock::now();
  const pid_t timed = fork();
  ASSERT_GE(timed, 0);
  if (timed == 0) {
    write(0);
    _exit(0);
  }
  int timed_status = 0;
  ASSERT_EQ(waitpid(timed, &timed_status, 0), timed);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  // Each kill falls in its own slice of the write's time (with a quarter
  // more for a slow writer), at a random moment within it: every stretch of
  // the write is hit, where as many kills at random moments of the whole
  // leave gaps. Each kill forks this whole sanitized process, about a
  // sixth of a CPU-second, so a tighter spread than this costs more than it
  // finds.
  constexpr int kKills = 64;
  const int64_t slice = (took.count() * 5 / 4) / kKills + 1;
  std::mt19937 rng(72);
  std::uniform_int_distribution<int64_t> within(0, slice - 1);
  int current = 0;  // the data SYS-DATA holds
  std::vector<uint8_t> last_bytes;
  std::vector<std::vector<uint8_t>> last_record_bytes;
  int current_record[kRecordKinds] = {};
  int record_changes = 0;
  for (int run = 0; run < kKills; ++run) {
    SCOPED_TRACE(run);
    const int next = 1 - current;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      write(next);
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(run * slice + within(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A file whose bytes the last start already loaded needs no second
    // look: every new state of it is loaded as a start would.
    const std::vector<uint8_t> bytes = FileBytes();
    if (bytes != last_bytes) {
      Clean();
      std::string err;
      ASSERT_EQ(Load(&err), SysDataSource::kLoaded) << err;
      const std::vector<uint8_t> live = LiveImage();
      ASSERT_TRUE(live == images[next] || live == images[current]);
      if (live == images[next]) current = next;
      last_bytes = bytes;
    }
    // The same for the record files: read as a start reads them whenever
    // one of them has changed.
    std::vector<std::vector<uint8_t>> record_bytes(kRecordKinds);
    for (int k = 0; k < kRecordKinds; ++k)
      ReadHostFile(ResolveSavePath(GetSaveDataFiles().Record(static_cast<RecordKind>(k)).FileName()),
                   &record_bytes[static_cast<size_t>(k)]);
    if (record_bytes == last_record_bytes) continue;
    last_record_bytes = record_bytes;
    std::string err;
    GetSaveDataFiles().Reset();
    ::testing::internal::CaptureStderr();
    const bool all = GetSaveDataFiles().LoadAll();
    err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(all) << err;
    for (int k = 0; k < kRecordKinds; ++k) {
      SCOPED_TRACE(k);
      const SaveRecord& r = GetSaveDataFiles().Record(static_cast<RecordKind>(k));
      const std::vector<uint8_t> got(r.Data(), r.Data() + r.Size());
      int& held = current_record[k];
      ASSERT_TRUE(got == records[held][static_cast<size_t>(k)] || got == records[1 - held][static_cast<size_t>(k)]);
      if (got != records[held][static_cast<size_t>(k)]) {
        held = 1 - held;
        ++record_changes;
      }
    }
  }
  // The kills fell on the record files' writes too, not only before them.
  EXPECT_GT(record_changes, 0);
}

}  // namespace
