// The replay store's dialog flow step by step: what a save and the start-up
// check show, what the player is asked, what each answer does to the store
// on the disk, and that a store that cannot be read is named and never
// written over.
#include "save/replay_store_flow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/temp_game_folder.h"
#include "battle/base/replay_file.h"
#include "core/gzip_file.h"
#include "core/save_file.h"
#include "scene/scene_dlg.h"

using namespace save;

namespace rep_flow_test {

// One word per row, CR LF as the game's tables have them; each row says
// which it is.
std::string FlowText() {
  std::string text;
  for (int row = 0; row <= 25; ++row) text += "row" + std::to_string(row) + "\r\n";
  return text;
}

battle::ReplayInputData ReplayOfEntries(int32_t entries) {
  battle::ReplayInputData d;
  d.rounds.resize(1);
  for (int32_t e = 0; e < entries; ++e) battle::InputRle_Push(&d.rounds[0].streams[0], static_cast<uint8_t>(e % 2 + 1));
  return d;
}

// A replay's file form of exactly `bytes` bytes (224 + 3,116 + 2 per entry).
std::vector<uint8_t> ReplayBytes(int32_t entries) {
  battle::ReplayHeader h;
  h.players[1].chara = 1;
  h.stage = 2;
  return battle::ReplayFile_Serialize(h, ReplayOfEntries(entries));
}

RepDataTime Stamp(uint16_t minute) {
  RepDataTime t;
  t.words[0] = 2026;
  t.words[1] = 12;
  t.words[3] = 17;
  t.words[5] = minute;
  return t;
}

class RepDataFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempGameFolder>();
    flow_.Reset();
    folder_->Put("System/str_jp/SaveLoadReplayText.csv", FlowText());
    ASSERT_TRUE(flow_.SaveLoadReplayText_Load());
  }
  void TearDown() override {
    flow_.Reset();
    flow_.SaveLoadReplayText_Free();
    folder_.reset();
  }
  ReplayStoreFlow flow_;
  static std::string Host() { return core::ResolveSavePath(RepData_FileName()); }
  static std::vector<uint8_t> FileBytes(const std::string& host = Host()) {
    std::vector<uint8_t> bytes;
    core::ReadHostFile(host, &bytes);
    return bytes;
  }
  std::string Shown() {
    scene::CSceneMessageDlg* dlg = flow_.Dialog();
    std::string text;
    if (dlg == nullptr || dlg->IsIdle()) return text;
    for (int32_t i = 0; i < dlg->MessageLineCount(); ++i) {
      const char* line = dlg->lines.At(i)->GetText();
      text += (i ? "|" : "") + std::string(line != nullptr ? line : "");
    }
    return text;
  }
  // Runs the flow frame by frame until it ends, answering each question or
  // notice from `answers` in turn (true "yes"); what was asked, as
  // "step:text", and the steps gone through.
  struct Trace {
    std::vector<int32_t> steps;
    std::vector<std::string> asked;
    int32_t frames = 0;
  };
  Trace Run(std::vector<bool> answers) {
    Trace t;
    ::testing::internal::CaptureStderr();
    t.steps.push_back(flow_.CurrentStep());
    for (; t.frames < 600 && flow_.State() == kRepFlowRunning; ++t.frames) {
      scene::CSceneMessageDlg* dlg = flow_.Dialog();
      if (dlg != nullptr && (dlg->kind == scene::kDlgYesNo || dlg->kind == scene::kDlgOk) &&
          dlg->state == scene::kDlgOpen) {
        t.asked.push_back(std::to_string(flow_.CurrentStep()) + ":" + Shown());
        if (answers.empty()) break;
        dlg->answer = answers.front() ? 2 : 1;
        answers.erase(answers.begin());
        dlg->Finish();
      }
      flow_.UpdateReplayDataDialog();
      if (flow_.CurrentStep() != t.steps.back()) t.steps.push_back(flow_.CurrentStep());
    }
    ::testing::internal::GetCapturedStderr();
    return t;
  }
  bool Save(int32_t entries, bool auto_mode = false, bool stopped = false, uint16_t minute = 1) {
    const std::vector<uint8_t> header = RepData_MakeHeader(battle::ReplayHeader{}, 0, Stamp(minute));
    return flow_.RepData_BeginReplaySlotSave(0, 1, auto_mode, Stamp(minute), header, ReplayBytes(entries), stopped);
  }
  static std::vector<uint8_t> StoreImage() {
    std::vector<uint8_t> image;
    std::string why;
    EXPECT_EQ(RepData_ReadStore(&image, &why), RepDataRead::kLoaded) << why;
    return image;
  }
  std::unique_ptr<TempGameFolder> folder_;
};

using Steps = std::vector<int32_t>;
using Asked = std::vector<std::string>;

TEST_F(RepDataFlowTest, AFirstSaveMakesTheStoreWithoutAQuestionAndTheNextGoesInBehindIt) {
  ASSERT_TRUE(Save(10));
  Trace t = Run({});
  EXPECT_EQ(t.steps, (Steps{kRepStepSaveCheck, kRepStepSaveWrite, kRepStepSaveDone, kRepStepFinish}));
  EXPECT_TRUE(t.asked.empty());
  EXPECT_EQ(flow_.State(), kRepFlowIdle);
  EXPECT_EQ(flow_.SavedSlot(), 0);
  EXPECT_TRUE(flow_.StorePresent());

  ASSERT_TRUE(Save(12, false, false, 2));
  t = Run({});
  EXPECT_EQ(t.steps, (Steps{kRepStepSaveCheck, kRepStepSaveRead, kRepStepSaveWrite, kRepStepSaveDone, kRepStepFinish}));
  EXPECT_EQ(flow_.SavedSlot(), 1);
  const std::vector<uint8_t> image = StoreImage();
  battle::ReplayHeader header;
  battle::ReplayInputData replay;
  std::string why;
  ASSERT_TRUE(RepData_ReadSlotReplay(image.data() + kRepDataSlotBytes, &header, &replay, nullptr, &why)) << why;
  EXPECT_EQ(replay.rounds[0].streams[0].entries.size(), ReplayOfEntries(12).rounds[0].streams[0].entries.size());
}

// The largest replay a slot takes is saved; one byte more is refused with
// notice 11, the flow ends in -1 and nothing is written.
TEST_F(RepDataFlowTest, ReplaysPastTheSlotOrStoppedForLengthAreRefusedWithNothingWritten) {
  ASSERT_EQ(ReplayBytes(13690).size(), kRepDataMaxReplayBytes);
  ASSERT_TRUE(Save(13690));
  Run({});
  EXPECT_EQ(flow_.State(), kRepFlowIdle);
  const std::vector<uint8_t> before = FileBytes();
  ASSERT_FALSE(before.empty());

  struct Case {
    const char* name;
    std::vector<uint8_t> replay;
    bool stopped;
  };
  std::vector<uint8_t> one_more = ReplayBytes(13690);
  one_more.push_back(0);
  const Case cases[] = {{"30,721 bytes", one_more, false}, {"stopped for length", ReplayBytes(5), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> header = RepData_MakeHeader(battle::ReplayHeader{}, 0, Stamp(3));
    EXPECT_FALSE(flow_.RepData_BeginReplaySlotSave(0, 1, false, Stamp(3), header, c.replay, c.stopped));
    const Trace t = Run({true});
    EXPECT_EQ(t.asked, (Asked{"11:row11"}));
    EXPECT_EQ(flow_.State(), kRepFlowRefused);
    EXPECT_EQ(flow_.SavedSlot(), -1);
    EXPECT_EQ(FileBytes(), before);
  }
}

// A store that does not read whole, or that a newer game wrote, is named
// and left as it is: the save is refused and its notice says why.
TEST_F(RepDataFlowTest, ASaveIntoAStoreThatCannotBeTakenIsRefusedAndTheFileKept) {
  ASSERT_TRUE(Save(10));
  Run({});
  const std::vector<uint8_t> whole = FileBytes();
  std::vector<uint8_t> newer_image = StoreImage();
  newer_image[0] = 6;  // slot 0's header version
  std::vector<uint8_t> newer;
  ASSERT_TRUE(core::EncodeGzipStore(newer_image.data(), static_cast<uint32_t>(newer_image.size()), &newer));
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* asked;
  };
  const Case cases[] = {
      {"cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + 40), "11:row22|"},
      {"newer", newer, "11:row23|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(core::ReplaceHostFile(Host(), c.file.data(), c.file.size()));
    ASSERT_TRUE(Save(10, false, false, 4));
    const Trace t = Run({true});
    ASSERT_EQ(t.asked.size(), 1u);
    EXPECT_EQ(t.asked[0].rfind(c.asked, 0), 0u) << t.asked[0];
    EXPECT_NE(t.asked[0].find("REP-DATA"), std::string::npos) << "the notice names the file: " << t.asked[0];
    EXPECT_EQ(flow_.State(), kRepFlowRefused);
    EXPECT_EQ(FileBytes(), c.file);
  }
}

TEST_F(RepDataFlowTest, WithEverySlotProtectedTheSaveIsRefused) {
  std::vector<uint8_t> image(kRepDataBytes, 0);
  for (size_t n = 0; n < kRepDataSlots; ++n) {
    uint8_t* slot = image.data() + n * kRepDataSlotBytes;
    ASSERT_TRUE(RepData_BuildSlot(RepData_MakeHeader(battle::ReplayHeader{}, 0, Stamp(1)), ReplayBytes(1), Stamp(1), slot));
    slot[kRepDataProtectedAt] = 1;
  }
  ASSERT_TRUE(RepData_WriteStore(image, nullptr));
  const std::vector<uint8_t> before = FileBytes();
  ASSERT_TRUE(Save(3));
  EXPECT_EQ(Run({true}).asked, (Asked{"11:row24"}));
  EXPECT_EQ(flow_.State(), kRepFlowRefused);
  EXPECT_EQ(FileBytes(), before);
}

// A store seen in this run that has gone is asked about before a new one
// is made: no, then yes to giving up, saves nothing; no to giving up tries
// again, and yes to making it saves.
TEST_F(RepDataFlowTest, AStoreThatWentAwayIsAskedAboutBeforeANewOneIsMade) {
  ASSERT_TRUE(Save(10));
  Run({});
  ASSERT_TRUE(std::filesystem::remove(Host()));
  ASSERT_TRUE(Save(10, false, false, 2));
  Trace t = Run({false, true});
  EXPECT_EQ(t.asked, (Asked{"2:row1", "3:row2"}));
  EXPECT_EQ(flow_.State(), kRepFlowRefused) << "giving up saves nothing and says so";
  EXPECT_FALSE(std::filesystem::exists(Host()));

  ASSERT_TRUE(Save(10, false, false, 3));
  t = Run({false, false, true});
  EXPECT_EQ(t.asked, (Asked{"2:row1", "3:row2", "2:row1"}));
  EXPECT_EQ(flow_.State(), kRepFlowIdle);
  EXPECT_EQ(flow_.SavedSlot(), 0);
  EXPECT_TRUE(std::filesystem::exists(Host()));
}

// Without questions the missing store is made, and a refusal closes by
// itself after its 60 frames.
TEST_F(RepDataFlowTest, AutoModeAsksNothingAndItsRefusalClosesByItself) {
  ASSERT_TRUE(Save(10, true));
  Run({});
  ASSERT_TRUE(std::filesystem::remove(Host()));
  ASSERT_TRUE(Save(10, true, false, 2));
  Trace t = Run({});
  EXPECT_TRUE(t.asked.empty());
  EXPECT_EQ(flow_.SavedSlot(), 0);
  EXPECT_FALSE(Save(10, true, true));
  t = Run({});
  EXPECT_TRUE(t.asked.empty());
  EXPECT_EQ(flow_.State(), kRepFlowRefused);
  EXPECT_GE(t.frames, kRepAutoCloseFrames);
}

// The start-up check: a sound store or none ends on its first frame with no
// message; a damaged one is named and asked about, and "go on" leaves it
// as it was.
TEST_F(RepDataFlowTest, TheStartUpCheckAsksOnlyAboutAStoreThatCannotBeRead) {
  ASSERT_TRUE(flow_.RepData_BeginStartupLoad(15));
  Trace t = Run({});
  EXPECT_EQ(t.frames, 1);
  EXPECT_TRUE(t.asked.empty());
  EXPECT_FALSE(flow_.StorePresent()) << "no store yet";
  EXPECT_TRUE(flow_.StoreTakesReplays()) << "the first save makes it";
  EXPECT_FALSE(std::filesystem::exists(Host())) << "a new player's store is made by the first save";

  ASSERT_TRUE(Save(10));
  Run({});
  flow_.Reset();
  ASSERT_TRUE(flow_.RepData_BeginStartupLoad(15));
  t = Run({});
  EXPECT_EQ(t.frames, 1);
  EXPECT_TRUE(t.asked.empty());
  EXPECT_TRUE(flow_.StorePresent());

  const std::vector<uint8_t> whole = FileBytes();
  const std::vector<uint8_t> damaged(whole.begin(), whole.begin() + 50);
  ASSERT_TRUE(core::ReplaceHostFile(Host(), damaged.data(), damaged.size()));
  ASSERT_TRUE(flow_.RepData_BeginStartupLoad(15));
  // No to a new store, no to going on (checks again), then no and yes.
  t = Run({false, false, false, true});
  ASSERT_EQ(t.asked.size(), 4u);
  EXPECT_EQ(t.asked[0].rfind("21:row22|replay store ", 0), 0u) << t.asked[0];
  EXPECT_NE(t.asked[0].find("REP-DATA"), std::string::npos) << t.asked[0];
  EXPECT_EQ(t.asked[1], "22:row19");
  EXPECT_EQ(t.asked[2].rfind("21:row22", 0), 0u);
  EXPECT_EQ(t.asked[3], "22:row19");
  EXPECT_EQ(flow_.State(), kRepFlowIdle);
  EXPECT_FALSE(flow_.StorePresent());
  EXPECT_FALSE(flow_.StoreTakesReplays()) << "left as it is, it takes no replay in this run";
  EXPECT_EQ(FileBytes(), damaged) << "the damaged store is never written over";
  EXPECT_NE(flow_.Message().find("REP-DATA"), std::string::npos);
}

// Yes to a new store keeps the old bytes beside it and writes an empty
// store, which the next save uses; a second damaged store keeps its own
// copy.
TEST_F(RepDataFlowTest, ANewStoreAtStartUpKeepsTheOldBytesBesideIt) {
  const std::vector<uint8_t> first = {1, 2, 3};
  const std::vector<uint8_t> second = {4, 5};
  for (const std::vector<uint8_t>* bytes : {&first, &second}) {
    ASSERT_TRUE(core::CreateHostFolders(std::filesystem::path(Host()).parent_path().string()));
    ASSERT_TRUE(core::ReplaceHostFile(Host(), bytes->data(), bytes->size()));
    ASSERT_TRUE(flow_.RepData_BeginStartupLoad(15));
    const Trace t = Run({true});
    ASSERT_EQ(t.asked.size(), 1u);
    EXPECT_EQ(t.steps, (Steps{kRepStepStartCheck, kRepStepStartUnusable, kRepStepStartCreate, kRepStepStartDone,
                              kRepStepFinish}));
    EXPECT_TRUE(flow_.StorePresent());
    EXPECT_TRUE(flow_.StoreTakesReplays());
    EXPECT_EQ(StoreImage(), std::vector<uint8_t>(kRepDataBytes, 0));
  }
  EXPECT_EQ(FileBytes(Host() + ".bad"), first);
  EXPECT_EQ(FileBytes(Host() + ".bad2"), second);
  ASSERT_TRUE(Save(10));
  Run({});
  EXPECT_EQ(flow_.SavedSlot(), 0);
}

TEST_F(RepDataFlowTest, AStoreOfANewerGameIsToldAtStartUpAndLeftAlone) {
  std::vector<uint8_t> image(kRepDataBytes, 0);
  ASSERT_TRUE(RepData_BuildSlot(RepData_MakeHeader(battle::ReplayHeader{}, 0, Stamp(1)), ReplayBytes(1), Stamp(1),
                                image.data()));
  image[0] = 9;
  ASSERT_TRUE(RepData_WriteStore(image, nullptr));
  const std::vector<uint8_t> before = FileBytes();
  ASSERT_TRUE(flow_.RepData_BeginStartupLoad(15));
  const Trace t = Run({true});
  ASSERT_EQ(t.asked.size(), 1u);
  EXPECT_EQ(t.asked[0].rfind("25:row23|", 0), 0u) << t.asked[0];
  EXPECT_FALSE(flow_.StorePresent());
  EXPECT_FALSE(flow_.StoreTakesReplays());
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(RepDataFlowTest, WithoutTheTextTableTheFlowStillEnds) {
  flow_.SaveLoadReplayText_Free();
  folder_->Put("System/str_jp/SaveLoadReplayText.csv", "");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(flow_.SaveLoadReplayText_Load());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("SaveLoadReplayText.csv"), std::string::npos);
  ASSERT_TRUE(Save(10));
  Run({});
  EXPECT_EQ(flow_.State(), kRepFlowIdle);
  EXPECT_EQ(flow_.SavedSlot(), 0);
}

}  // namespace rep_flow_test
