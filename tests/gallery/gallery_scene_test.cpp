// The gallery scene without a window, driven through the keyboard: the
// category rows, the grid, buying with play points, the viewer's pages and
// the way out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "audio/sound_call_log.h"
#include "core/game_file.h"
#include "gallery/gallery_scene.h"
#include "input/keyboard_bindings.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"
#include "save/achievement_queue.h"
#include "save/play_points.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"
#include "scene/color_fade.h"
#include "support/scene_context_fixture.h"

using namespace gallery;

namespace {
// The player a sound item opens in: these tests open none, so it closes
// on its first frame.
class ClosingSoundPlayer : public GallerySoundPlayer {
 public:
  void Open(int32_t, bool, int32_t) override {}
  GallerySoundStep Update() override { return GallerySoundStep::kClosed; }
  void Draw() override {}
  void Release() override {}
  bool Showing() const override { return false; }
};

// The shell builds one gallery for the run; these tests share one likewise.
CGalleryScene& GalleryScene() {
  static ClosingSoundPlayer player;
  static CGalleryScene scene(test_support::UnbrokenSession(), player);
  return scene;
}
}  // namespace

namespace {

namespace sd = save::sysdata;

const std::filesystem::path kRoot =
    std::filesystem::temp_directory_path() / ("gallery_tests_" + std::to_string(::getpid()));

struct RootCleanup {
  ~RootCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(kRoot, ec);
  }
} g_cleanup;

void WriteFile(const std::string& name, const std::string& text) {
  const std::filesystem::path path = kRoot / "System/str_jp" / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

constexpr int kUp = 0x26, kRight = 0x27, kDown = 0x28;
constexpr int kDecide = 'X', kCancel = 'Z';

class GalleryScene_ : public ::testing::Test {
 protected:
  void SetUp() override {
    input::ResetPadInputState();
    input::ResetKeyboardContext();
    vrk::InputDeviceManager::Instance().CreateKeyboard();
    for (int i = 0; i < 4; ++i) input::GetPadConfig(i).ResetToDefaults();
    input::GetSystemPadConfig().ResetToDefaults();
    WriteFile("GalleryList.csv",
              "header\r\n"
              "main,0,0,Open poster,2,0,0,0,0,1\r\n"
              "main,1,1,Bought poster,1,0,0,1,500,2\r\n"
              "main,2,2,Earned poster,1,0,0,3,5,3\r\n"
              "sd,0,0,Small,1,0,0,1,800,4\r\n");
    std::string texts;
    for (int i = 0; i < kGalleryTexts; ++i) texts += "text " + std::to_string(i) + "\r\n";
    WriteFile("GalleryText.csv", texts);
    core::SetDataRoot(kRoot.string());
    sd::Reset();
    scene::ScreenFade_Stop();
  }
  void TearDown() override {
    GalleryScene().Release();
    input::ResetKeyboardContext();
  }

  static void Keys(std::initializer_list<int> keys) {
    uint8_t bytes[256] = {};
    for (int k : keys) bytes[k & 0xFF] = 0x80;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
    input::UpdatePadInputsStep(1);
  }
  // One frame: the scene the gallery hands the frame over to, -1 none.
  static int32_t Step() {
    const scene::SceneChange change = GalleryScene().Step(scene::MenuInput{});
    return change.Stays() ? -1 : change.Scene();
  }
  // Frames with nothing pressed, up to the first change.
  static int32_t Idle(int frames) {
    int32_t r = -1;
    for (int i = 0; i < frames && r == -1; ++i) {
      Keys({});
      r = Step();
    }
    return r;
  }
  // One press and its release, then frames enough for what it starts.
  static int32_t Tap(int key, int settle = 6) {
    Keys({key});
    const int32_t r = Step();
    return r != -1 ? r : Idle(settle);
  }
  static void Enter() {
    GalleryScene().Enter();
    Idle(20);
    ASSERT_EQ(GalleryScene().State(), kGalleryCategories);
  }
};

// The gallery asks the session it was built with: once that breaks, the
// session is left and the gallery lets go of everything, drawing nothing.
TEST_F(GalleryScene_, ABrokenSessionItWasBuiltWithEndsTheGallery) {
  test_support::FakeSceneOnline online;
  ClosingSoundPlayer player;
  CGalleryScene gallery(online, player);
  gallery.Enter();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(gallery.Step(scene::MenuInput{}), scene::SceneChange::Stay());
  ASSERT_EQ(gallery.State(), kGalleryCategories);
  EXPECT_EQ(online.leaves, 0);
  online.broken = true;
  EXPECT_EQ(gallery.Step(scene::MenuInput{}), scene::SceneChange::Stay());
  EXPECT_EQ(online.leaves, 1);
  EXPECT_FALSE(gallery.Alive());
}

TEST_F(GalleryScene_, ItemsBoughtAtExactlyTheirPriceOpenAtOnce) {
  PlayPoints_Set(500);
  Enter();
  EXPECT_EQ(GalleryScene().Item(1).unlock_kind, kUnlockAtOnce);
  EXPECT_TRUE(IsGalleryItemUnlocked(1));
  EXPECT_FALSE(IsGalleryItemUnlocked(3)) << "its character has not played";
  Tap(kDecide);
  ASSERT_EQ(GalleryScene().State(), kGalleryGrid);
  Tap(kRight);
  EXPECT_EQ(GalleryScene().List(0).cursor, 1);
  Tap(kDecide, 20);
  ASSERT_EQ(GalleryScene().State(), kGalleryPurchase);
  // The question opens on "no": up to "yes".
  Tap(kUp);
  Tap(kDecide, 30);
  EXPECT_EQ(GalleryScene().State(), kGalleryGrid);
  EXPECT_EQ(PlayPoints_Get(), 0u);
  EXPECT_TRUE(IsGalleryItemUnlocked(2));
  // Viewable at once.
  Tap(kDecide, 3);
  EXPECT_EQ(GalleryScene().State(), kGalleryViewer);
  EXPECT_TRUE(sd::IsGalleryItemSeen(2));
}

// Buying a picture of the "sd" category gains achievement 19 (the first of
// the three bought categories' 19, 20 and 21).
TEST_F(GalleryScene_, BuyingAnSdPictureGainsItsAchievement) {
  save::ClearGainedAchievements();
  PlayPoints_Set(800);
  Enter();
  for (int i = 0; i < 5; ++i) Tap(kDown);
  ASSERT_EQ(GalleryScene().Category(), 5);
  Tap(kDecide);
  ASSERT_EQ(GalleryScene().State(), kGalleryGrid);
  Tap(kDecide, 20);
  ASSERT_EQ(GalleryScene().State(), kGalleryPurchase);
  Tap(kUp);
  Tap(kDecide, 30);
  EXPECT_EQ(PlayPoints_Get(), 0u);
  EXPECT_TRUE(save::IsAchievementGained(19));
  EXPECT_FALSE(save::IsAchievementGained(18));
  EXPECT_FALSE(save::IsAchievementGained(20));
  save::ClearGainedAchievements();
}

TEST_F(GalleryScene_, TooFewPointsKeepTheItemLockedAndNoLeavesItLocked) {
  PlayPoints_Set(499);
  Enter();
  Tap(kDecide);
  Tap(kRight);
  Tap(kDecide, 20);
  Tap(kUp);
  Tap(kDecide, 30);
  EXPECT_EQ(GalleryScene().State(), kGalleryPurchaseMessage);
  Tap(kDecide, 30);
  EXPECT_EQ(GalleryScene().State(), kGalleryGrid);
  EXPECT_EQ(PlayPoints_Get(), 499u);
  EXPECT_FALSE(IsGalleryItemUnlocked(2));
  // Answered "no": nothing changes.
  Tap(kDecide, 20);
  Tap(kDecide, 30);
  EXPECT_EQ(GalleryScene().State(), kGalleryGrid);
  EXPECT_EQ(PlayPoints_Get(), 499u);
  // An item earned by play, not bought, asks nothing.
  Tap(kRight);
  Tap(kDecide, 20);
  EXPECT_EQ(GalleryScene().State(), kGalleryGrid);
}

TEST_F(GalleryScene_, TheViewerTurnsPagesAndAMissingPictureLeavesItEmpty) {
  Enter();
  Tap(kDecide);
  Tap(kDecide, 3);
  ASSERT_EQ(GalleryScene().State(), kGalleryViewer);
  EXPECT_FALSE(GalleryScene().ViewerHasPicture()) << "this root has no pictures";
  EXPECT_EQ(GalleryScene().ViewerScale(), 1.0f);
  audio::SoundCallLog sounds;
  Tap(kDecide, 3);
  EXPECT_EQ(GalleryScene().ViewerPage(), 1);
  Tap(kDecide, 3);
  EXPECT_EQ(GalleryScene().ViewerPage(), 0) << "the pages wrap";
  Tap(kCancel);
  EXPECT_EQ(GalleryScene().State(), kGalleryGrid);
  // A page turned says 150, the way back 143.
  EXPECT_EQ(sounds.Elements(audio::SoundCall::kStartAtOnce), (std::vector<int32_t>{150, 150, 143}));
}

TEST_F(GalleryScene_, CategoriesWrapAndTheLastRowLeaves) {
  Enter();
  Tap(kUp);
  EXPECT_EQ(GalleryScene().Category(), kCategoryExit);
  Tap(kDown);
  EXPECT_EQ(GalleryScene().Category(), 0);
  Tap(kUp);
  Keys({kDecide});
  EXPECT_EQ(Step(), -1);
  EXPECT_EQ(GalleryScene().State(), kGalleryLeaving);
  EXPECT_EQ(Idle(30), scene::scene_no::kMainMenu);
}

TEST_F(GalleryScene_, AMissingListShowsAnEmptyGalleryThatStillLeaves) {
  std::filesystem::remove(kRoot / "System/str_jp/GalleryList.csv");
  Enter();
  for (int c = 0; c < kCategories; ++c) EXPECT_EQ(GalleryScene().List(c).Count(), 0);
  Tap(kDecide);
  Tap(kDecide);
  EXPECT_EQ(GalleryScene().State(), kGalleryGrid);
  Tap(kCancel);
  Keys({kCancel});
  Step();
  EXPECT_EQ(Idle(30), scene::scene_no::kMainMenu);
}

}  // namespace
