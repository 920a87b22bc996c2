// The training set-up in the system save data: 512 bytes of little-endian
// words, brought up to date when an older block is loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "save/save_buffer.h"
#include "save/training_save_block.h"
#include "training/training.h"

namespace {

using training::TrainingSettingsBlock;

class TrainingSaveBlock : public ::testing::Test {
 protected:
  void SetUp() override { kept_ = training::TrainingSetting().block; }
  void TearDown() override { training::TrainingSetting().block = kept_; }
  // The saved bytes of a block as an older game wrote them.
  static std::vector<uint8_t> Saved(const TrainingSettingsBlock& b) {
    std::vector<uint8_t> bytes(training::kTrainingSaveBytes);
    const auto* words = reinterpret_cast<const int32_t*>(&b);
    for (size_t w = 0; w < bytes.size() / 4; ++w) {
      const uint32_t u = static_cast<uint32_t>(words[w]);
      for (int i = 0; i < 4; ++i) bytes[4 * w + static_cast<size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
    }
    return bytes;
  }
  TrainingSettingsBlock kept_;
};

TEST_F(TrainingSaveBlock, AnOlderBlockGainsTheLaterFieldsAndAForeignOneTheDefaults) {
  struct Case {
    const char* what;
    int32_t version, tag;
    int32_t want_version, want_rate, want_hit_rate, want_hud, want_cpu;
  };
  const Case cases[] = {
      {"version 2", 2, 512, 5, 50, 100, 1, 4},
      {"version 4", 4, 512, 5, 7, 9, 1, 4},
      {"version 5 as saved", 5, 512, 5, 7, 9, 0, 4},
      {"a newer version is left alone", 9, 512, 9, 7, 9, 0, 4},
      {"no tag: the defaults", 5, 0, 5, 50, 100, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrainingSettingsBlock old;
    old.version = c.version;
    old.tag = c.tag;
    old.cpuLevel = 4;
    old.enemyDefTypeRate = old.throwRecoveryRate = old.guardShieldRate = old.counterHitRate = 7;
    old.guardShieldHitRate = 9;
    old.viewHud = 0;
    training::TrainingSettings_ReadSaveBytes(Saved(old).data());
    const TrainingSettingsBlock& b = training::TrainingSetting().block;
    EXPECT_EQ(b.version, c.want_version);
    EXPECT_EQ(b.tag, 512);
    EXPECT_EQ(b.counterHitRate, c.want_rate);
    EXPECT_EQ(b.enemyDefTypeRate, c.want_rate);
    EXPECT_EQ(b.guardShieldHitRate, c.want_hit_rate);
    EXPECT_EQ(b.viewHud, c.want_hud);
    EXPECT_EQ(b.cpuLevel, c.want_cpu) << "what was saved stays";
    EXPECT_EQ(training::TrainingSettings_Applied().block.cpuLevel, c.want_cpu) << "the applied copy follows a load";
  }
}

// Through the system save image: the block is written at its place as
// little-endian words and taken back from a loaded image.
TEST_F(TrainingSaveBlock, TheSaveImageCarriesTheBlock) {
  training::TrainingSettingsSaveHost host;
  const save::SaveBlockHosts hosts{&host, nullptr};
  training::TrainingSetting().block = TrainingSettingsBlock{};
  training::TrainingSetting().block.cpuLevel = 0x01020304;
  training::TrainingSetting().block.allBoundRecovery = 3;
  std::vector<uint8_t> image(save::save_buffer::kBytes, 0);
  ASSERT_TRUE(save::CSaveDataBuffer::Serialize(image.data(), image.data(), hosts));
  const size_t cpu = save::save_buffer::kTraining + 84;
  EXPECT_EQ(image[cpu], 0x04);
  EXPECT_EQ(image[cpu + 3], 0x01);
  training::TrainingSetting().block = TrainingSettingsBlock{};
  save::CSaveDataBuffer::Deserialize(image.data(), image.size(), hosts);
  EXPECT_EQ(training::TrainingSetting().block.cpuLevel, 0x01020304);
  EXPECT_EQ(training::TrainingSetting().QuickRecoveryChoice(), 1) << "the master choice 3 gives quick recovery 1";
  EXPECT_EQ(training::TrainingSetting().AirRecoveryChoice(), 3);
  // Only the saved 512 bytes come from the image: the work words after
  // them stay the run's own.
  training::TrainingSetting().block.changeStage = 77;
  save::CSaveDataBuffer::Deserialize(image.data(), image.size(), hosts);
  EXPECT_EQ(training::TrainingSetting().block.changeStage, 77);
}

}  // namespace
