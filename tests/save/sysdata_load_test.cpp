// Reading SYS-DATA at start-up and saving it again: a file that is there
// comes back value for value, and a damaged one is named, leaves new data
// in the game and stays on the disk until the player saves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "../core/temp_game_folder.h"
#include "core/gzip_file.h"
#include "core/save_file.h"
#include "save/sys_save_data.h"
#include "save/sysdata_image.h"
#include "save/sysdata_save_flow.h"
#include "save/sysdata_save_request.h"
#include "save/sysdata_settings.h"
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
  static void Clean() {
    sysdata::Flow() = sysdata::SaveFlowState{};
    sysdata::Reset();
    SysDataSaveFlow_Reset();
    SysDataImageBuffer_Free();
    SetReplaceHostFileInterrupted(false);
  }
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
  static std::vector<uint8_t> LiveImage() {
    std::vector<uint8_t> image(kSysDataImageBytes);
    EXPECT_TRUE(SerializeSysDataRecord(sysdata::Get(), image.data(), image.size()));
    return image;
  }
  // One automatic save, as a scene's safe point makes it; its result.
  static int32_t AutoSave() {
    SysDataSaveRequest req;
    sysdata::Flow().save_pending = 1;
    if (!RequestSystemDataSave(&req)) return 0;
    ::testing::internal::CaptureStderr();
    PollSaveRequestToEnd(&req, 80, nullptr);
    ::testing::internal::GetCapturedStderr();
    return SysDataSaveFlow_LastResult();
  }
  static SysDataSource Load(std::string* err) {
    ::testing::internal::CaptureStderr();
    const SysDataSource source = LoadSysDataAtStartUp(1);
    *err = ::testing::internal::GetCapturedStderr();
    return source;
  }
  std::unique_ptr<TempGameFolder> folder_;
};

TEST_F(SysDataLoadTest, WithoutAFileTheGameStartsFromNewDataAndSavesIt) {
  sysdata::Get().total_c = 5;
  std::string err;
  EXPECT_EQ(Load(&err), SysDataSource::kNoFile);
  EXPECT_EQ(err, "");
  EXPECT_EQ(sysdata::Get().total_c, 0u);
  EXPECT_EQ(sysdata::Flow().save_pending, 1);
  EXPECT_EQ(sysdata::Language(), 1);
  sysdata::Get().total_c = 1234;
  sysdata::SetLanguage(4);
  EXPECT_EQ(AutoSave(), 1);
  sysdata::Reset();
  SysDataSaveFlow_Reset();
  EXPECT_EQ(Load(&err), SysDataSource::kLoaded);
  EXPECT_EQ(sysdata::Get().total_c, 1234u);
  EXPECT_EQ(sysdata::Language(), 4);
  EXPECT_EQ(sysdata::Flow().save_pending, 0);
}

TEST_F(SysDataLoadTest, AStoredFileComesBackValueForValue) {
  std::vector<uint8_t> image;
  folder_->PutBytes(kFile, SavedFile(21, &image));
  std::string err;
  EXPECT_EQ(Load(&err), SysDataSource::kLoaded);
  EXPECT_EQ(LiveImage(), image);
  // A save in this run replaces it with the live record.
  sysdata::Get().total_c = 99;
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
  EXPECT_EQ(sysdata::Language(), 12);
  std::vector<uint8_t> out(kSysDataImageBytes);
  ASSERT_TRUE(SerializeSysData(out.data(), out.size()));
  EXPECT_EQ(out[sysimage::kSettings + sysdata::kSetLanguage], 12);
  EXPECT_EQ(sysdata::Language(), 0);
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
    sysdata::Get().total_c = 8;
    EXPECT_EQ(AutoSave(), 0);
    sysdata::Flow().auto_save = 1;  // even with the run's autosave back on
    EXPECT_EQ(AutoSave(), -1);
    EXPECT_EQ(FileBytes(), bytes);
    // Once the player chooses to save, the new data goes in and the old
    // bytes are kept beside it.
    SysDataSaveFlow_AllowReplacingStoredFile();
    EXPECT_EQ(AutoSave(), 1);
    std::vector<uint8_t> kept;
    ASSERT_TRUE(ReadHostFile(Host() + ".bad", &kept));
    EXPECT_EQ(kept, bytes);
    Clean();
    ASSERT_EQ(Load(&err), SysDataSource::kLoaded);
    EXPECT_EQ(sysdata::Get().total_c, 8u);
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

// A save killed at any moment (power cut, the process killed) never leaves
// a file that does not load: the next start finds the old or the new data.
TEST_F(SysDataLoadTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewData) {
  std::vector<uint8_t> images[2];
  std::vector<uint8_t> files[2] = {SavedFile(40, &images[0]), SavedFile(41, &images[1])};
  folder_->PutBytes(kFile, files[0]);
  const std::string path = kFile;
  // How long a writer takes here from its start to its end, so that the
  // kills spread over the whole write.
  const auto start = std::chrono::steady_clock::now();
  const pid_t timed = fork();
  ASSERT_GE(timed, 0);
  if (timed == 0) {
    SaveGzipFile(path.c_str(), images[0].data(), static_cast<uint32_t>(images[0].size()));
    _exit(0);
  }
  int timed_status = 0;
  ASSERT_EQ(waitpid(timed, &timed_status, 0), timed);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 rng(72);
  std::uniform_int_distribution<int64_t> delay(0, took.count() * 3 / 2 + 1);
  int current = 0;  // the data the file holds
  for (int run = 0; run < 200; ++run) {
    SCOPED_TRACE(run);
    const int next = 1 - current;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SaveGzipFile(path.c_str(), images[next].data(), static_cast<uint32_t>(images[next].size()));
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    Clean();
    std::string err;
    ASSERT_EQ(Load(&err), SysDataSource::kLoaded) << err;
    const std::vector<uint8_t> live = LiveImage();
    ASSERT_TRUE(live == images[next] || live == images[current]);
    if (live == images[next]) current = next;
  }
}

}  // namespace
