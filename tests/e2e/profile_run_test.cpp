// The player's profile across a restart, from the plain start: a save
// folder whose system save carries a profile of the older format 2 (our
// own writer of that format) with play points and a title; the game reads
// it at start, brings it to format 3, and the options' save writes it back
// with every value in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/gzip_file.h"
#include "support/run_game.h"
#include "seeded_save.h"
#include "save/player_result.h"
#include "save/sys_save_data.h"
#include "save/sysdata_image.h"

namespace {

std::vector<uint8_t> ProfileRunRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Down seven times from the first entry to the options, then decide; the
// system page's save.
const std::string kProfileToTheOptionsAndSave =
    std::string("60 5 5\n1 5A 5\n46 5 5\n"
                "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
                "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
                "1 5A 5\n40 5 5\n") +
    kOptionsSaveNowPads + "60 5 5\n";

TEST(ProfileRun, AStoredProfileIsReadAtStartAndSavedBackWhole) {
  const std::string dir = MakeTempDir("profile_run");
  // A format-2 profile: 28 character slots, slot 27 the totals.
  auto record = std::make_unique<save::sysdata::SysSaveData>();
  save::sysdata::InitNew(record.get(), 0);
  uint8_t* block = record->save_buffer.data();
  core::PutLe32(block + 4, 2);
  std::snprintf(reinterpret_cast<char*>(block + profile_block::kTitle), 64, "Returning player");
  core::PutLe32(block + profile_block::kCounters + 4 * kCounterPlayPoints, 1234);
  core::PutLe16(block + 616 + 128 * 27 + 8 + 2 * 27, 41);  // the old grand total of matches
  ASSERT_TRUE(WriteSeededSave(dir, *record));
  const std::string pads = dir + "/pads.txt";
  std::ofstream(pads) << kSkipBootPads << kProfileToTheOptionsAndSave;

  const GameRun run =
      RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--pads", pads, "--frames", AfterBoot("316")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("options: the system data was saved"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("could not be loaded"), std::string::npos) << run.err;

  const std::vector<uint8_t> saved = ProfileRunRead(dir + "/Save/{1}/SYS-DATA");
  std::vector<uint8_t> back(save::sysimage::kEnd);
  ASSERT_TRUE(core::DecodeGzipStore(saved.data(), saved.size(), back.data(), static_cast<uint32_t>(back.size())));
  CPlayerResult profile;
  std::copy(back.begin() + save::sysimage::kSaveBuffer,
            back.begin() + save::sysimage::kSaveBuffer + profile_block::kBytes, profile.block.begin());
  EXPECT_EQ(profile.Version(), 3u);
  EXPECT_EQ(profile.IsValid(), 1);
  EXPECT_EQ(profile.Title(), "Returning player");
  EXPECT_EQ(PlayerRecord_GetCounter(profile, kCounterPlayPoints), 1234);
  EXPECT_EQ(profile.Battles(39, 39), 41) << "the old totals are slot 39 now";
  // The header keeps the points of the last write too.
  EXPECT_EQ(core::GetLe32(back.data() + 52), 1234u);
}

}  // namespace
