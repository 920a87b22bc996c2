// The system-data save request: when a save starts, the image buffer, the
// dialog flow and what a failed write leaves on the disk.
#include "save/sysdata_save_request.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_game_folder.h"
#include "core/byte_order.h"
#include "core/gzip_file.h"
#include "core/save_file.h"
#include "save/player_result.h"
#include "save/sys_save_data.h"
#include "save/sysdata_image.h"
#include "save/sysdata_save_flow.h"
#include "scene/scene_dlg.h"
#include "sysdata_sample.h"

using namespace save;
using namespace core;
using namespace scene;

namespace {

// Drives a system-data save from the pending mark to the file on disk, inside a temporary game
// folder. A test marks a save as pending, RequestSystemDataSave turns the mark into a started
// request, and polling that request frame by frame takes the dialog to its end. LastResult then
// tells 1 for a written file or -1 for a save that left the old file in place, and the tests read
// the file back to compare. The flow works on record_, so a stored file has to be loaded into it
// before its contents can reach the next save.
class SysDataSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempGameFolder>();
    // The pending mark, the save dialog and the interrupted-write switch are reached through free
    // functions, not through the fixture, so they outlive a test. They are reset both here and in
    // TearDown.
    sysdata::ClearSavePending();
    flow_.Reset();
    flow_.FreeImageBuffer();
    flow_.FailImageAllocation(false);
    SetReplaceHostFileInterrupted(false);
  }
  void TearDown() override {
    SetReplaceHostFileInterrupted(false);
    flow_.FailImageAllocation(false);
    flow_.FreeImageBuffer();
    flow_.Reset();
    DeleteSaveDialog();
    sysdata::ClearSavePending();
    sysdata::InitNew(record_.get(), 1);
    // The folder goes last, once the flow and the dialog that work with its files have been reset.
    folder_.reset();
  }
  // Polls until the request has finished, as the scene does each frame.
  // The messages fade in and out (8 frames each); a question the flow asks
  // is answered "yes".
  int RunToEnd(SysDataSaveRequest* req) {
    // Poll returns false for a request that was not started, so this helper may be called only
    // after a successful RequestSystemDataSave. This first poll is not part of the returned frame
    // count, which covers up to 80 further polls and is -1 when they run out.
    EXPECT_TRUE(flow_.SysDataDialog_Poll(req));
    return PollSaveRequestToEnd(flow_, *record_, req, 80, nullptr);
  }
  // One save from request to end; *printed gets what it printed.
  void SaveToTheEnd(std::string* printed) {
    // The request is local and new for each call, so one test can save several times in a loop.
    // ASSERT_TRUE returns from this method alone, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    SysDataSaveRequest req;
    MarkSysDataSavePending();
    ASSERT_TRUE(flow_.RequestSystemDataSave(&req));
    ::testing::internal::CaptureStderr();
    const int frames = RunToEnd(&req);
    *printed = ::testing::internal::GetCapturedStderr();
    // Also catches the -1 of a request that did not finish. Refused and failed saves go through
    // this helper too, so they have to run their dialog to the end just like a good one.
    EXPECT_GT(frames, 0);
  }
  static const char* kFile;
  // The system data the flow writes from and reads into.
  const std::unique_ptr<sysdata::SysSaveData> record_ = sysdata::NewRecord();
  // Takes a reference to *record_, so it must stay declared after record_: members are built in
  // declaration order and destroyed in reverse.
  SysDataSaveFlow flow_{SaveBlockHosts{}, *record_};
  std::unique_ptr<TempGameFolder> folder_;
};
// The braces are a literal part of the folder name: the tests append this text to the root as it
// stands, with nothing filled in.
const char* SysDataSaveTest::kFile = "Save/{0}/SYS-DATA";

TEST_F(SysDataSaveTest, NothingStartsWithoutAPendingSaveOrWithAutoSaveOff) {
  SysDataSaveRequest req;
  EXPECT_FALSE(flow_.RequestSystemDataSave(&req));  // nothing pending
  MarkSysDataSavePending();
  flow_.SetRunAutoSave(false);
  EXPECT_FALSE(flow_.RequestSystemDataSave(&req));
  // A refused start must not use up the mark, or the change that asked for the save would be lost.
  // The mark is cleared when a request really starts, as the next test checks.
  EXPECT_EQ(sysdata::SavePending(), 1);  // still pending
  EXPECT_EQ(req.started, 0);
  EXPECT_EQ(GetSaveDialog(), nullptr);  // no dialog
  EXPECT_EQ(flow_.ImageBuffer(), nullptr);
  EXPECT_FALSE(flow_.SysDataDialog_Poll(&req));
  EXPECT_FALSE(DrawDialogOverlay(&req));
  EXPECT_TRUE(SysDataSaveRequest_IsIdleOrDone(&req));
}

TEST_F(SysDataSaveTest, ASaveWritesTheImageAndFinishesTheRequest) {
  SysDataSaveRequest req;
  SysDataSaveRequest_Init(&req);
  MarkSysDataSavePending();
  ASSERT_TRUE(flow_.RequestSystemDataSave(&req));
  EXPECT_EQ(req.started, 1);
  EXPECT_EQ(sysdata::SavePending(), 0);
  EXPECT_TRUE(flow_.IsBusy());
  ASSERT_NE(GetSaveDialog(), nullptr);
  EXPECT_FALSE(GetSaveDialog()->IsIdle());
  EXPECT_FALSE(SysDataSaveRequest_IsIdleOrDone(&req));
  // While the save runs the dialog is drawn over everything.
  GetSaveDialog()->SetPriority(5);
  EXPECT_TRUE(DrawDialogOverlay(&req));
  // The 5 set above makes sure that 999 comes from the draw call and is not left over from opening
  // the dialog.
  EXPECT_EQ(GetSaveDialog()->priority, 999);
  EXPECT_EQ(GetSaveDialog()->second_priority, 999);
  // A second request while this one runs is refused.
  MarkSysDataSavePending();
  EXPECT_FALSE(flow_.RequestSystemDataSave(&req));
  EXPECT_GT(RunToEnd(&req), 0);
  EXPECT_FALSE(flow_.IsBusy());
  EXPECT_EQ(flow_.LastResult(), 1);
  EXPECT_TRUE(SysDataSaveRequest_IsIdleOrDone(&req));
  EXPECT_TRUE(DrawDialogOverlay(&req));  // the dialog has closed: only the black screen
  // The file holds the image: magic, version, size and trailer.
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadHostFile(folder_->root() + "/" + kFile, &file));
  std::vector<uint8_t> image(kSysDataImageBytes);
  ASSERT_TRUE(DecodeGzipStore(file.data(), file.size(), image.data(), kSysDataImageBytes));
  // Building the string from a char pointer stops at the first zero byte. The text has 15
  // characters with its final space, so with the zero it fills bytes 0 to 15 and the version
  // follows at 16.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data())), "ZAVKT-SaveData ");
  EXPECT_EQ(image[16], 29);
  // Little-endian: 514053 is 0x07D805, stored as 05 D8 07 from byte 28 on.
  EXPECT_EQ(image[28] | image[29] << 8 | image[30] << 16, 514053);
  // The trailer is the last 32 bytes, 514021 + 32 = 514053, and is big-endian, unlike the header.
  // Its four-byte fields therefore have their lowest byte at trailer offsets 3, 7, 11 and 15,
  // which are image bytes 514024, 514028, 514032 and 514036.
  EXPECT_EQ(image[514021], 0xFD);
  EXPECT_EQ(image[514024], 0x31);
  EXPECT_EQ(image[514028], 0);
  EXPECT_EQ(image[514032], 1);  // talk setting A, big-endian
  EXPECT_EQ(image[514036], 0);  // talk setting B
}

TEST_F(SysDataSaveTest, TheImageBufferIsAllocatedOnceAndReused) {
  SysDataSaveRequest req;
  MarkSysDataSavePending();
  ASSERT_TRUE(flow_.RequestSystemDataSave(&req));
  const uint8_t* first = flow_.ImageBuffer();
  ASSERT_NE(first, nullptr);
  RunToEnd(&req);
  SysDataSaveRequest_Clear(&req);
  // Even when memory runs out later, the kept buffer serves the next save.
  flow_.FailImageAllocation(true);
  // The first request used up the mark, so the second save needs its own.
  MarkSysDataSavePending();
  ASSERT_TRUE(flow_.RequestSystemDataSave(&req));
  EXPECT_EQ(flow_.ImageBuffer(), first);
  RunToEnd(&req);
}

TEST_F(SysDataSaveTest, WithoutABufferNothingIsSerializedOrWritten) {
  // SetUp has freed the buffer, so the request has to allocate one and fails. With a buffer kept
  // from an earlier save this switch would change nothing, as the test above shows.
  flow_.FailImageAllocation(true);
  SysDataSaveRequest req;
  MarkSysDataSavePending();
  EXPECT_FALSE(flow_.RequestSystemDataSave(&req));
  EXPECT_EQ(req.started, 0);
  EXPECT_EQ(sysdata::SavePending(), 1);
  EXPECT_FALSE(flow_.IsBusy());
  EXPECT_EQ(GetSaveDialog(), nullptr);
  EXPECT_FALSE(folder_->Exists(kFile));
}

// A sound stored image with a mark in its records: one in the
// customisation block and one in the save buffer (its check made again).
std::vector<uint8_t> StoredImage(SysDataSaveFlow& flow, uint8_t mark) {
  std::vector<uint8_t> image(kSysDataImageBytes);
  EXPECT_TRUE(flow.SerializeSysData(image.data(), image.size()));
  // Byte 514000 lies in the save buffer, whose last four bytes hold a check over its contents, so
  // the check has to be computed after the mark is set. The tests put this image on disk as plain
  // bytes, without gzip, and the start-up read accepts it in that form.
  image[1000] = mark;
  image[514000] = mark;
  uint8_t* buffer = image.data() + sysimage::kSaveBuffer;
  SaveBufferCheck_Compute(buffer + sysdata::kSaveBufferBytes - 4, buffer, sysdata::kSaveBufferBytes);
  return image;
}

// The start-up read, its message kept out of the test's output.
void LoadAtStart(SysDataSaveFlow& flow) {
  ::testing::internal::CaptureStderr();
  flow.LoadSysDataAtStartUp(1);
  ::testing::internal::GetCapturedStderr();
}

std::vector<uint8_t> ReadImage(const std::string& path) {
  std::vector<uint8_t> file;
  // Sized before the read and returned at full length even when the read fails, because EXPECT
  // does not leave the function. Callers can then index any image offset and get a failed
  // comparison instead of an access out of range.
  std::vector<uint8_t> image(kSysDataImageBytes);
  EXPECT_TRUE(ReadHostFile(path, &file));
  EXPECT_TRUE(DecodeGzipStore(file.data(), file.size(), image.data(), kSysDataImageBytes));
  return image;
}

// What the game read at start-up goes back into the file with the save.
TEST_F(SysDataSaveTest, AStoredFilesRecordsAreCarriedOver) {
  folder_->PutBytes(kFile, StoredImage(flow_, 0x5A));
  // Until this load the marks exist in the file alone. It brings them into the record that the
  // next save is serialized from.
  LoadAtStart(flow_);
  std::string printed;
  ASSERT_NO_FATAL_FAILURE(SaveToTheEnd(&printed));
  EXPECT_EQ(flow_.LastResult(), 1);
  const std::vector<uint8_t> image = ReadImage(folder_->root() + "/" + kFile);
  EXPECT_EQ(image[1000], 0x5A);
  EXPECT_EQ(image[514000], 0x5A);
  EXPECT_TRUE(IsSysDataImageSound(image.data(), image.size()));
}

// The header's point field is written from the profile's play points, so
// the stored profile carries them and the header holds another value.
TEST_F(SysDataSaveTest, AStoredFilesBootMarkerPointsAndTalkSettingsAreKept) {
  // The want values are the talk settings after load and save. They are accepted or replaced as a
  // pair: in the last row only talk_a = 5 is out of range, yet talk_b = 1 is also dropped and the
  // file ends up with 1 and 0.
  struct Case {
    uint32_t points, boot_marker, talk_a, talk_b;
    uint32_t want_a, want_b;
  };
  const Case cases[] = {
      {123456789, 2, 0, 1, 0, 1},
      {0, 2, 1, 1, 1, 1},
      {77, 0, 0, 0, 0, 0},
      {5, 2, 5, 1, 1, 0},  // talk values out of range read as the defaults
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    std::vector<uint8_t> stored = StoredImage(flow_, 0x33);
    SysDataHeader h;
    ASSERT_TRUE(ReadSysDataHeader(stored.data(), stored.size(), &h));
    // For the first case the header holds 123456790 and the profile 123456789; reading back
    // 123456789 shows which of the two was used.
    h.points = c.points + 1;
    h.boot_marker = c.boot_marker;
    WriteSysDataHeader(h, stored.data());
    uint8_t* buffer = stored.data() + sysimage::kSaveBuffer;
    // The counters are consecutive little-endian 32-bit values, hence the factor 4. This write
    // changes the save buffer after StoredImage computed its check, so the check has to be made
    // again.
    PutLe32(buffer + profile_block::kCounters + 4 * kCounterPlayPoints, c.points);
    SaveBufferCheck_Compute(buffer + sysdata::kSaveBufferBytes - 4, buffer, sysdata::kSaveBufferBytes);
    SysDataTrailer t;
    t.magic = SysDataTrailer::kMagic;
    t.talk_a = c.talk_a;
    t.talk_b = c.talk_b;
    WriteSysDataTrailer(t, stored.data() + 514021);
    folder_->PutBytes(kFile, stored);
    LoadAtStart(flow_);
    std::string printed;
    ASSERT_NO_FATAL_FAILURE(SaveToTheEnd(&printed));
    EXPECT_EQ(flow_.LastResult(), 1);
    const std::vector<uint8_t> image = ReadImage(folder_->root() + "/" + kFile);
    ASSERT_TRUE(IsSysDataImageSound(image.data(), image.size()));
    SysDataHeader back;
    ASSERT_TRUE(ReadSysDataHeader(image.data(), image.size(), &back));
    EXPECT_EQ(back.points, c.points);
    EXPECT_EQ(back.boot_marker, c.boot_marker);
    EXPECT_EQ(image[1000], 0x33);
    SysDataTrailer tback;
    ASSERT_TRUE(ReadSysDataTrailer(image.data() + 514021, 32, &tback));
    EXPECT_EQ(tback.magic, SysDataTrailer::kMagic);
    EXPECT_EQ(tback.talk_a, c.want_a);
    EXPECT_EQ(tback.talk_b, c.want_b);
  }
}

TEST_F(SysDataSaveTest, AStoredFileThatCannotBeReadIsNeverReplaced) {
  std::vector<uint8_t> truncated = StoredImage(flow_, 1);
  truncated.resize(514000);  // no trailer
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"text", {'o', 'l', 'd'}},
      {"cut short", truncated},
      {"damaged gzip", {0x1F, 0x8B, 0x08, 0x00, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder_->PutBytes(kFile, c.bytes);
    std::string err;
    // There is no LoadAtStart here: the save itself looks at the stored file and refuses to
    // replace it. If the flow asks to go on without saving, the polling helper answers yes and
    // turns autosave back on; otherwise the next case's request would be refused.
    ASSERT_NO_FATAL_FAILURE(SaveToTheEnd(&err));
    EXPECT_NE(err.find("cannot be read; it is kept"), std::string::npos);
    EXPECT_EQ(flow_.LastResult(), -1);
    EXPECT_FALSE(flow_.IsBusy());
    std::vector<uint8_t> file;
    ASSERT_TRUE(ReadHostFile(folder_->root() + "/" + kFile, &file));
    EXPECT_EQ(file, c.bytes);
  }
}

TEST_F(SysDataSaveTest, AStoredFileThatMayNotBeReadIsNeverReplaced) {
  const std::vector<uint8_t> old = StoredImage(flow_, 9);
  folder_->PutBytes(kFile, old);
  const std::string host = folder_->root() + "/" + kFile;
  // Write permission stays, so the save is stopped by the unreadable file and not by a lack of
  // write access. The contents are a sound image, which rules them out as the reason too.
  std::filesystem::permissions(host, std::filesystem::perms::owner_write, std::filesystem::perm_options::replace);
  // Some users, such as root, can open the file regardless of its mode, and then the case cannot
  // be set up. The permissions are put back before GTEST_SKIP, which leaves the test at once.
  if (FILE* f = std::fopen(host.c_str(), "rb")) {
    std::fclose(f);
    std::filesystem::permissions(host, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    GTEST_SKIP() << "this user reads files whatever their permissions";
  }
  std::string err;
  ASSERT_NO_FATAL_FAILURE(SaveToTheEnd(&err));
  EXPECT_NE(err.find("cannot be read; it is kept"), std::string::npos);
  EXPECT_EQ(flow_.LastResult(), -1);
  // The file must be readable again before the comparison below can open it.
  std::filesystem::permissions(host, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadHostFile(host, &file));
  EXPECT_EQ(file, old);
}

TEST_F(SysDataSaveTest, AFailedWriteLeavesTheOldFileAndReportsFailure) {
  const std::vector<uint8_t> old = StoredImage(flow_, 7);
  folder_->PutBytes(kFile, old);
  SetReplaceHostFileInterrupted(true);  // the write stops before the rename, as a crash would
  std::string err;
  ASSERT_NO_FATAL_FAILURE(SaveToTheEnd(&err));
  EXPECT_NE(err.find("SYS-DATA: the save failed"), std::string::npos);
  EXPECT_EQ(flow_.LastResult(), -1);
  EXPECT_FALSE(flow_.IsBusy());  // the flow still ends
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadHostFile(folder_->root() + "/" + kFile, &file));
  EXPECT_EQ(file, old);
}

TEST_F(SysDataSaveTest, AnImageThatWasNotMadeIsNeverWritten) {
  folder_->Put(kFile, "the old save");
  flow_.SetImage(nullptr, 0, false);
  // Starts the save directly, with neither a pending mark nor a request object. That is why the
  // loop below updates the flow itself instead of polling a request, and why it needs its own
  // limit of 80 frames.
  ASSERT_TRUE(flow_.SaveSysDataNow(false));
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 80 && flow_.IsBusy(); ++i) {
    flow_.UpdateSysDataDialog();
    // Returns false on frames without an open question, so it can be called on each one. Autosave
    // may stay off afterwards because no further save follows in this test.
    AnswerSaveFlowQuestion(flow_, *record_, true, false);
  }
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(flow_.LastResult(), -1);
  EXPECT_FALSE(flow_.IsBusy());
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadHostFile(folder_->root() + "/" + kFile, &file));
  EXPECT_EQ(std::string(file.begin(), file.end()), "the old save");
  std::vector<uint8_t> small(100);
  // Serializing needs room for the whole image: 100 bytes are refused, and so is a null pointer
  // even with the right size.
  EXPECT_FALSE(flow_.SerializeSysData(small.data(), small.size()));
  EXPECT_FALSE(flow_.SerializeSysData(nullptr, kSysDataImageBytes));
}

TEST_F(SysDataSaveTest, WriteAllWritesTheSixRecordsInOrder) {
  const std::array<SaveDataRecord, 6>& all = SaveData_WriteAllOrder();
  // Copied to plain integers so that the test pins the record numbers themselves: renumbering the
  // enumerators fails here just as reordering the array does.
  const std::vector<int32_t> order(all.begin(), all.end());
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  // A changed play-time record writes its own record first, then the three
  // that carry results.
  const std::array<SaveDataRecord, 4>& play = SaveData_PlayTimeOrder();
  EXPECT_EQ(std::vector<int32_t>(play.begin(), play.end()), (std::vector<int32_t>{6, 0, 1, 2}));
  // None of them is built: nothing is written, and the calls return.
  ::testing::internal::CaptureStderr();
  SaveData_WriteAll();
  SaveData_WritePlayTimeRecords();
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(WriteSaveRecord(kScoreRank));
}

}  // namespace

namespace {

TEST(SysDataImageFormat, HeaderAndTrailerRoundTrip) {
  SysDataHeader h;
  // Copies 15 characters and the terminating zero. The fields below get nonzero values even where
  // they are called zero or unused, so that a byte dropped by the writer or the reader shows up in
  // the comparison.
  std::memcpy(h.magic, "ZAVpw-SaveData ", 16);
  h.version = 29;
  h.zero = 5;
  h.tag = 0x1234;
  h.image_size = 514053;
  h.unused = 0xDEADBEEF;
  // Gives 7, 1007 and so on up to 7007: all different, so swapped entries are noticed, and all
  // within 16 bits.
  for (int i = 0; i < 8; ++i) h.time[i] = static_cast<uint16_t>(1000 * i + 7);
  h.points = 123456789;
  h.unused_byte = 0xAB;
  h.boot_marker = 2;
  uint8_t bytes[SysDataHeader::kBytes];
  WriteSysDataHeader(h, bytes);
  EXPECT_EQ(bytes[16], 29);  // little-endian
  EXPECT_EQ(bytes[57], 2);
  SysDataHeader back;
  ASSERT_TRUE(ReadSysDataHeader(bytes, sizeof bytes, &back));
  uint8_t again[SysDataHeader::kBytes];
  WriteSysDataHeader(back, again);
  // Compares the written bytes rather than the structs, whose padding could differ. The header
  // still counts as valid afterwards, so the values in zero, tag and unused do not enter into that
  // decision.
  EXPECT_EQ(0, std::memcmp(bytes, again, sizeof bytes));
  EXPECT_TRUE(IsSysDataHeaderValid(back));
  EXPECT_FALSE(ReadSysDataHeader(bytes, sizeof bytes - 1, &back));

  SysDataTrailer t;
  t.magic = SysDataTrailer::kMagic;
  t.talk_a = 0;
  t.talk_b = 1;
  // The last reserved byte, so the round trip covers the trailer to its end.
  t.reserved[15] = 9;
  uint8_t tb[SysDataTrailer::kBytes];
  WriteSysDataTrailer(t, tb);
  EXPECT_EQ(tb[0], 0xFD);  // big-endian
  EXPECT_EQ(tb[15], 1);
  SysDataTrailer tback;
  ASSERT_TRUE(ReadSysDataTrailer(tb, sizeof tb, &tback));
  uint8_t tagain[SysDataTrailer::kBytes];
  WriteSysDataTrailer(tback, tagain);
  EXPECT_EQ(0, std::memcmp(tb, tagain, sizeof tb));
  EXPECT_FALSE(ReadSysDataTrailer(tb, 31, &tback));
}

TEST(SysDataImageFormat, ValidityAndTalkDefaults) {
  struct Case {
    const char* magic;
    uint32_t version, size;
    bool want;
  };
  for (const Case& c : {Case{"ZAVKT-SaveData ", 29, 514053, true}, Case{"ZAVpw-SaveData ", 29, 514053, true},
                        Case{"ZAVKT-SaveData", 29, 514053, false}, Case{"ZAVKT-SaveData ", 30, 514053, false},
                        Case{"ZAVKT-SaveData ", 29, 514052, false}}) {
    SysDataHeader h;
    // Copies no terminator, so the rest of the field keeps what a new SysDataHeader holds. The
    // third case is one character short, without the final space, and must be rejected.
    std::memcpy(h.magic, c.magic, std::strlen(c.magic));
    h.version = c.version;
    h.image_size = c.size;
    EXPECT_EQ(IsSysDataHeaderValid(h), c.want) << c.magic << " " << c.version;
  }
  // A wrong magic, a nonzero zero field or a talk value of 2 each give the default pair 1 and 0.
  // In the third row talk_a = 0 would be valid by itself but still becomes 1.
  struct TalkCase {
    uint32_t magic, zero, a, b, want_a, want_b;
  };
  for (const TalkCase& c : {TalkCase{SysDataTrailer::kMagic, 0, 0, 1, 0, 1}, TalkCase{1, 0, 0, 1, 1, 0},
                            TalkCase{SysDataTrailer::kMagic, 3, 0, 0, 1, 0},
                            TalkCase{SysDataTrailer::kMagic, 0, 2, 0, 1, 0}}) {
    SysDataTrailer t;
    t.magic = c.magic;
    t.zero = c.zero;
    t.talk_a = c.a;
    t.talk_b = c.b;
    // No case expects 9, so an output that is left unwritten fails the comparison.
    uint32_t a = 9, b = 9;
    SysDataTrailerTalkSettings(t, &a, &b);
    EXPECT_EQ(a, c.want_a);
    EXPECT_EQ(b, c.want_b);
  }
  std::vector<uint8_t> image(kSysDataImageBytes);
  const std::unique_ptr<sysdata::SysSaveData> record = sysdata::NewRecord();
  SysDataSaveFlow flow{SaveBlockHosts{}, *record};
  ASSERT_TRUE(flow.SerializeSysData(image.data(), image.size()));
  EXPECT_TRUE(IsSysDataImageSound(image.data(), image.size()));
  // Changes the low byte of the version from 29 to 30 and nothing else, which is enough to make a
  // sound image unsound.
  image[16] = 30;  // a version this game does not read
  EXPECT_FALSE(IsSysDataImageSound(image.data(), image.size()));
  EXPECT_FALSE(IsSysDataImageSound(image.data(), image.size() - 1));
}

}  // namespace
