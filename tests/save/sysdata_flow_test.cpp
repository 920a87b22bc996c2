// The save and load flow of SYS-DATA step by step: which messages a save
// and a load show, what the player is asked and what each answer does to
// the live record, the autosave switch and the file on the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_game_folder.h"
#include "core/gzip_file.h"
#include "core/save_file.h"
#include "save/save_data_files.h"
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

constexpr const char* kFlowFile = "Save/{0}/SYS-DATA";
// The game's tables end their lines with CR LF.
constexpr const char* kFlowText =
    "checking\r\n"
    "create?\r\n"
    "saving\r\n"
    "three\r\n"
    "four\r\n"
    "five\r\n"
    "six\r\n"
    "go on without saving?\r\n"
    "loading\r\n"
    "could not be written\r\n"
    "cannot be used; retry?\n";

class SysDataFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempGameFolder>();
    Clean();
    folder_->Put("System/str_jp/SaveLoadText.csv", kFlowText);
    ASSERT_TRUE(flow_.SaveLoadText_Load());
  }
  void TearDown() override {
    Clean();
    flow_.SaveLoadText_Free();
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
  }
  // The system data the flow writes from and reads into.
  const std::unique_ptr<sysdata::SysSaveData> record_ = sysdata::NewRecord();
  SysDataSaveFlow flow_{SaveBlockHosts{}, *record_};
  std::string Host() const { return folder_->root() + "/" + kFlowFile; }
  std::vector<uint8_t> FileBytes() const {
    std::vector<uint8_t> bytes;
    ReadHostFile(Host(), &bytes);
    return bytes;
  }
  static std::vector<uint8_t> SavedFile(uint32_t seed, uint32_t version = kSysDataVersion) {
    auto d = std::make_unique<sysdata::SysSaveData>();
    FillSampleRecord(d.get(), seed);
    std::vector<uint8_t> image(kSysDataImageBytes, 0);
    EXPECT_TRUE(SerializeSysDataRecord(*d, image.data(), image.size()));
    image[16] = static_cast<uint8_t>(version);
    std::vector<uint8_t> file;
    EXPECT_TRUE(EncodeGzipStore(image.data(), static_cast<uint32_t>(image.size()), &file));
    return file;
  }
  std::string Load() {
    ::testing::internal::CaptureStderr();
    flow_.LoadSysDataAtStartUp(1);
    return ::testing::internal::GetCapturedStderr();
  }
  // The shown message's lines, joined by "|".
  static std::string Shown() {
    scene::CSceneMessageDlg* dlg = scene::GetSaveDialog();
    std::string text;
    if (dlg == nullptr || dlg->IsIdle()) return text;
    for (int32_t i = 0; i < dlg->MessageLineCount(); ++i) {
      const char* line = dlg->lines.At(i)->GetText();
      text += (i ? "|" : "") + std::string(line != nullptr ? line : "");
    }
    return text;
  }
  // Runs the flow frame by frame until it is idle, answering its questions
  // from `answers` in turn (true "yes"); the steps it went through and the
  // questions as shown ("step:text").
  struct Trace {
    std::vector<int32_t> steps;
    std::vector<std::string> asked;
    std::string err;
  };
  Trace Run(std::vector<bool> answers) {
    Trace t;
    ::testing::internal::CaptureStderr();
    t.steps.push_back(flow_.CurrentStep());
    for (int frame = 0; frame < 400 && flow_.IsBusy(); ++frame) {
      scene::CSceneMessageDlg* dlg = scene::GetSaveDialog();
      if (dlg != nullptr && dlg->kind == scene::kDlgYesNo && dlg->state == scene::kDlgOpen) {
        t.asked.push_back(std::to_string(flow_.CurrentStep()) + ":" + Shown());
        if (answers.empty()) break;
        const bool yes = answers.front();
        answers.erase(answers.begin());
        AnswerSaveFlowQuestion(flow_, *record_, yes, false);
      } else {
        flow_.UpdateSysDataDialog();
      }
      if (flow_.CurrentStep() != t.steps.back()) t.steps.push_back(flow_.CurrentStep());
    }
    t.err = ::testing::internal::GetCapturedStderr();
    return t;
  }
  std::unique_ptr<TempGameFolder> folder_;
};

using Steps = std::vector<int32_t>;
using Asked = std::vector<std::string>;

TEST_F(SysDataFlowTest, ASaveOverTheStoredFileChecksWritesAndEnds) {
  folder_->PutBytes(kFlowFile, SavedFile(3));
  Load();
  record_->total_c = 4321;
  sysdata::MarkSavePending();
  SysDataSaveRequest req;
  ASSERT_TRUE(flow_.RequestSystemDataSave(&req));
  EXPECT_EQ(Shown(), "checking");
  EXPECT_EQ(sysdata::SavePending(), 0);
  // A change while the messages are shown is saved by the next flow.
  sysdata::MarkSavePending();
  const Trace t = Run({});
  EXPECT_EQ(t.steps, (Steps{0, 2, 3, 18}));
  EXPECT_TRUE(t.asked.empty());
  EXPECT_EQ(flow_.LastResult(), 1);
  EXPECT_FALSE(flow_.IsBusy());
  EXPECT_EQ(sysdata::SavePending(), 1);
  SysDataSaveRequest_Clear(&req);
  EXPECT_TRUE(flow_.RequestSystemDataSave(&req));
  Run({});
  Clean();
  Load();
  EXPECT_EQ(flow_.Source(), SysDataSource::kLoaded);
  EXPECT_EQ(record_->total_c, 4321u);
}

// Each message stays up for its opening and closing fades, though its file
// action is over at once.
TEST_F(SysDataFlowTest, AProgressMessageStaysForItsFades) {
  sysdata::MarkSavePending();
  SysDataSaveRequest req;
  ASSERT_TRUE(flow_.RequestSystemDataSave(&req));
  int frames = 0;
  ::testing::internal::CaptureStderr();
  while (flow_.IsBusy() && frames < 100) {
    flow_.UpdateSysDataDialog();
    ++frames;
  }
  ::testing::internal::GetCapturedStderr();
  // Two messages (check and write), each 8 frames in and 8 out.
  EXPECT_GE(frames, 32);
  EXPECT_LT(frames, 100);
}

TEST_F(SysDataFlowTest, AFirstStartsLoadAsksAndMakesTheFile) {
  Load();
  ASSERT_EQ(flow_.Source(), SysDataSource::kNoFile);
  ASSERT_TRUE(flow_.LoadSysData_Begin());
  const Trace t = Run({true});
  EXPECT_EQ(t.steps, (Steps{9, 10, 2, 3, 18}));
  EXPECT_EQ(t.asked, (Asked{"10:create?"}));
  EXPECT_EQ(flow_.LastResult(), 1);
  Clean();
  Load();
  EXPECT_EQ(flow_.Source(), SysDataSource::kLoaded);
}

TEST_F(SysDataFlowTest, NoToCreateAndYesToGoOnTurnsAutosaveOff) {
  Load();
  ASSERT_TRUE(flow_.LoadSysData_Begin());
  const Trace t = Run({false, true});
  EXPECT_EQ(t.steps, (Steps{9, 10, 14, 18}));
  EXPECT_EQ(t.asked, (Asked{"10:create?", "14:go on without saving?"}));
  EXPECT_FALSE(sysdata::AutoSave(*record_));
  EXPECT_FALSE(folder_->Exists(kFlowFile));
  sysdata::MarkSavePending();
  SysDataSaveRequest req;
  EXPECT_FALSE(flow_.RequestSystemDataSave(&req));
}

// A file written by a newer game: the load shows it cannot be used; "no"
// starts over with new data, "yes" to going on turns autosave off, and the
// file is left exactly as it was.
TEST_F(SysDataFlowTest, AFileOfANewerVersionIsLeftAloneWithNewDataInPlay) {
  Load();
  const std::vector<uint8_t> newer = SavedFile(5, 30);
  folder_->PutBytes(kFlowFile, newer);
  record_->total_c = 77;  // progress of this run so far
  ASSERT_TRUE(flow_.LoadSysData_Begin());
  const Trace t = Run({false, true});
  EXPECT_EQ(t.steps, (Steps{9, 11, 16, 14, 18}));
  EXPECT_EQ(t.asked, (Asked{"16:cannot be used; retry?", "14:go on without saving?"}));
  EXPECT_NE(t.err.find(Host()), std::string::npos) << t.err;
  EXPECT_EQ(flow_.LastLoadResult(), -1);
  EXPECT_EQ(record_->total_c, 0u);
  EXPECT_FALSE(sysdata::AutoSave(*record_));
  EXPECT_EQ(FileBytes(), newer);
  // Nothing automatic replaces it; the player's own save does, keeping it.
  sysdata::MarkSavePending();
  SysDataSaveRequest req;
  EXPECT_FALSE(flow_.RequestSystemDataSave(&req));
  EXPECT_EQ(FileBytes(), newer);
  ASSERT_TRUE(flow_.SaveSysDataByPlayer());
  const Trace saved = Run({});
  EXPECT_EQ(saved.steps, (Steps{0, 2, 3, 18}));
  EXPECT_EQ(flow_.LastResult(), 1);
  std::vector<uint8_t> kept;
  ASSERT_TRUE(ReadHostFile(Host() + ".bad", &kept));
  EXPECT_EQ(kept, newer);
  Clean();
  Load();
  EXPECT_EQ(flow_.Source(), SysDataSource::kLoaded);
}

// Retrying an unusable file reads it again: once it has been mended, the
// load takes it; the live record is not touched before then.
TEST_F(SysDataFlowTest, RetryReadsTheFileAgain) {
  Load();
  folder_->Put(kFlowFile, "not a save");
  record_->total_c = 12;
  ASSERT_TRUE(flow_.LoadSysData_Begin());
  Trace t = Run({});
  ASSERT_EQ(t.asked, (Asked{"16:cannot be used; retry?"}));
  EXPECT_EQ(record_->total_c, 12u);
  folder_->PutBytes(kFlowFile, SavedFile(8));
  ASSERT_TRUE(AnswerSaveFlowQuestion(flow_, *record_, true, false));
  t = Run({});
  EXPECT_EQ(t.steps, (Steps{9, 11, 12, 18}));
  EXPECT_EQ(flow_.LastLoadResult(), 1);
  EXPECT_EQ(flow_.Source(), SysDataSource::kLoaded);
  auto want = std::make_unique<sysdata::SysSaveData>();
  FillSampleRecord(want.get(), 8);
  EXPECT_EQ(record_->total_c, want->total_c);
}

// A write that fails (a full disk, a crash before the rename) is never
// reported as done: the player is told and asked whether to go on without
// saving; "no" tries again, "yes" turns autosave off. The old file stays.
TEST_F(SysDataFlowTest, AFailedWriteIsToldAndAskedNeverDone) {
  const std::vector<uint8_t> old = SavedFile(2);
  folder_->PutBytes(kFlowFile, old);
  Load();
  SetReplaceHostFileInterrupted(true);
  sysdata::MarkSavePending();
  SysDataSaveRequest req;
  ASSERT_TRUE(flow_.RequestSystemDataSave(&req));
  Trace t = Run({false});
  EXPECT_EQ(t.asked, (Asked{"8:could not be written|go on without saving?", "8:could not be written|go on without saving?"}));
  EXPECT_EQ(t.steps, (Steps{0, 2, 8, 0, 2, 8}));
  EXPECT_NE(t.err.find("the save failed"), std::string::npos);
  EXPECT_EQ(flow_.LastResult(), -1);
  // Free space again: the retry goes through.
  SetReplaceHostFileInterrupted(false);
  ASSERT_TRUE(AnswerSaveFlowQuestion(flow_, *record_, false, false));
  t = Run({});
  EXPECT_EQ(t.steps, (Steps{0, 2, 3, 18}));
  EXPECT_EQ(flow_.LastResult(), 1);
  EXPECT_TRUE(sysdata::AutoSave(*record_));
  // And failing once more, "yes" gives up.
  SetReplaceHostFileInterrupted(true);
  sysdata::MarkSavePending();
  SysDataSaveRequest_Clear(&req);
  ASSERT_TRUE(flow_.RequestSystemDataSave(&req));
  t = Run({true});
  EXPECT_EQ(t.steps, (Steps{0, 2, 8, 18}));
  EXPECT_EQ(flow_.LastResult(), -1);
  EXPECT_FALSE(sysdata::AutoSave(*record_));
  EXPECT_FALSE(flow_.IsBusy());
}

// The file read at start has gone when the game saves: the player is asked,
// and "yes" writes what the game holds now, not new data.
TEST_F(SysDataFlowTest, AFileDeletedBehindTheGameIsMadeAgainFromTheLiveRecord) {
  folder_->PutBytes(kFlowFile, SavedFile(6));
  Load();
  record_->total_c = 999;
  std::filesystem::remove(Host());
  sysdata::MarkSavePending();
  SysDataSaveRequest req;
  ASSERT_TRUE(flow_.RequestSystemDataSave(&req));
  const Trace t = Run({true});
  EXPECT_EQ(t.steps, (Steps{0, 1, 2, 3, 18}));
  EXPECT_EQ(t.asked, (Asked{"1:create?"}));
  Clean();
  Load();
  EXPECT_EQ(record_->total_c, 999u);
}

// Without its text table the flow still runs to its end; its messages have
// no words.
TEST_F(SysDataFlowTest, WithoutTextsTheFlowStillEnds) {
  for (const char* text : {"", "\r\n\r\nlater rows\r\n"}) {
    SCOPED_TRACE(text);
    folder_->Put("System/str_jp/SaveLoadText.csv", text);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(flow_.SaveLoadText_Load());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("SaveLoadText.csv"), std::string::npos);
    EXPECT_EQ(flow_.SaveLoadText_Rows(), 0);
    sysdata::MarkSavePending();
    SysDataSaveRequest req;
    ASSERT_TRUE(flow_.RequestSystemDataSave(&req));
    const Trace t = Run({});
    EXPECT_EQ(t.steps, (Steps{0, 2, 3, 18}));
    EXPECT_FALSE(flow_.IsBusy());
    EXPECT_EQ(flow_.LastResult(), 1);
  }
}

// The player's save writes the record files as well, over a record file
// that could not be used too (its bytes kept).
TEST_F(SysDataFlowTest, ThePlayersSaveWritesTheRecordFilesToo) {
  folder_->Put("winsave/_save_scorerank.dat", "junk");
  ::testing::internal::CaptureStderr();
  GetSaveDataFiles().LoadAll();
  ::testing::internal::GetCapturedStderr();
  Load();
  ASSERT_TRUE(flow_.SaveSysDataByPlayer());
  Run({});
  EXPECT_EQ(flow_.LastResult(), 1);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadHostFile(folder_->root() + "/winsave/_save_scorerank.dat", &bytes));
  EXPECT_EQ(bytes.size(), 512u);
  ASSERT_TRUE(ReadHostFile(folder_->root() + "/winsave/_save_scorerank.dat.bad", &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "junk");
  EXPECT_TRUE(folder_->Exists("winsave/_save_chararesult.dat"));
}

}  // namespace
