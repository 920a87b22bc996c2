// The customisation scene and its text menus without a window, driven
// frame by frame with keyboard presses: the scene's loading, fades and
// hand-overs, the top menu's and card menus' answers and their holding
// back while the cursor glides, the remembered cursors, the points text and
// the palette preview.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_call_log.h"
#include "chardata/chara_palette.h"
#include "core/game_file.h"
#include "core/mode_words.h"
#include "customize/customize_menu.h"
#include "customize/customize_scene.h"
#include "customize/customize_top_menu.h"
#include "customize/palette_preview.h"
#include "input/keyboard_bindings.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"
#include "save/custom_color.h"
#include "save/sys_save_data.h"
#include "scene/color_fade.h"
#include "scene/scene_control.h"
#include "scene/scene_loader.h"
#include "scene/scene_procedures.h"
#include "select/color_edit.h"
#include "support/scene_context_fixture.h"
#include "support/sys_data.h"

using namespace customize;

namespace {

// The session the shared scene asks whether it broke (a case that breaks
// it puts it back).
test_support::FakeSceneOnline& CustomizeSession() {
  static test_support::FakeSceneOnline session;
  return session;
}

// The shell builds the scene object once for the run; these tests share one
// likewise (each leaves it released).
CCustomizeScene& CustomizeSceneUnderTest() {
  static CCustomizeScene scene(CustomizeSession(), test_support::TestSysData());
  return scene;
}

const std::filesystem::path kRoot =
    std::filesystem::temp_directory_path() / ("customize_tests_" + std::to_string(::getpid()));

constexpr int kUp = 0x26, kDown = 0x28;
constexpr int kDecide = 'X', kCancel = 'Z';

void WriteFile(const std::string& name, const std::string& text) {
  const std::filesystem::path path = kRoot / "System/str_jp" / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The demo top menu's shape: two categories with two sub-entries each,
// then the menu character and leaving.
void WriteTexts() {
  WriteFile("CustomizeMenuText.csv",
            "card,0\r\nplate,100\r\ninfo,101\r\ncolours,1\r\ndefault,200\r\ncustom,201\r\nvoice,2\r\nleave,3\r\n");
  WriteFile("CustomizePlayerCardMenuText.csv", "Frame,f\r\nPanel,p\r\nChara,c\r\nBase,b\r\nBack,x\r\n");
  WriteFile("CustomizePlayerInfoMenuText.csv", "L1,a\r\nL2,b\r\nL3,c\r\nTitle,t\r\nBack,x\r\n");
  std::string text;
  for (int i = 0; i < 111; ++i) text += (i == 55 ? "Select" : i == 56 ? "Decide" : i == 57 ? "Back" : "") + std::string("\r\n");
  WriteFile("CustomizeText.csv", text);
}

struct RootCleanup {
  ~RootCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(kRoot, ec);
  }
} g_cleanup;

// One frame with exactly these keys down.
void Keys(std::initializer_list<int> keys) {
  uint8_t bytes[256] = {};
  for (int k : keys) bytes[k & 0xFF] = 0x80;
  vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
  input::UpdatePadInputsStep(1);
}

// A menu standing in for the title picker: it counts its calls and answers
// what the test asks.
struct ProbeLog {
  int32_t kind = -1;
  int32_t updates = 0;
  int32_t extras = 0;
  int32_t answer = kMenuStay;
  bool left = false;
};
ProbeLog g_probe;

class ProbeMenu : public CCustomizeMenuBase {
 public:
  explicit ProbeMenu(int32_t kind) { g_probe.kind = kind; }
  int32_t Init() override {
    SetLoaded();
    return 0;
  }
  int32_t Update() override {
    ++g_probe.updates;
    return g_probe.answer;
  }
  int32_t Draw(uint32_t, int32_t) override {
    g_probe.left = g_probe.left || IsLeaving();
    return 0;
  }
  void UpdateExtra() override { ++g_probe.extras; }
};

std::unique_ptr<CCustomizeMenuBase> MakeProbe(int32_t kind) {
  return kind == kMenuTitle ? std::make_unique<ProbeMenu>(kind) : nullptr;
}

class CustomizeMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    input::ResetPadInputState();
    input::ResetKeyboardContext();
    vrk::InputDeviceManager::Instance().CreateKeyboard();
    for (int i = 0; i < 4; ++i) input::GetPadConfig(i).ResetToDefaults();
    input::GetSystemPadConfig().ResetToDefaults();
    WriteTexts();
    core::SetDataRoot(kRoot.string());
    TopMenuMemory() = CustomizeTopMenuMemory{};
    CardPlateMenuMemory() = 0;
    CardInfoMenuCursor() = 0;
    g_probe = ProbeLog{};
    SetCustomizeMenuFactory(&MakeProbe);
    scene::ScreenFade_Stop();
    log_ = std::make_unique<audio::SoundCallLog>();
  }
  void TearDown() override {
    CustomizeSceneUnderTest().Release();
    SetCustomizeMenuFactory(nullptr);
    scene::SceneLoader_SetFailThreadCreation(false);
    log_.reset();
    input::ResetKeyboardContext();
  }

  // A menu of its own, loaded on this thread.
  static std::unique_ptr<CCustomizeMenuBase> Open(int32_t kind) {
    std::unique_ptr<CCustomizeMenuBase> m = CreateCustomizeMenu(kind, test_support::TestSysData());
    m->Init();
    return m;
  }
  // One frame with the keys down, then one with none; the first frame's
  // answer (the second's must be -1).
  static int32_t Tap(CCustomizeMenuBase& m, int key) {
    Keys({key});
    const int32_t r = m.Update();
    Keys({});
    const int32_t after = m.Update();
    EXPECT_EQ(after, kMenuStay);
    return r;
  }
  static void Enter() {
    scene::g_SceneControl.scene_no = scene::scene_no::kCustomize;
    core::SceneEntryCode = 1;
  }
  // Frames of the scene with nothing pressed until the state is reached;
  // each frame leaves the workers a millisecond, as a real frame leaves
  // them sixteen.
  static int32_t RunUntil(int32_t state, int32_t limit = 2000) {
    Keys({});
    for (int32_t n = 1; n <= limit; ++n) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      CustomizeSceneUnderTest().Update();
      if (CustomizeSceneUnderTest().State() == state) return n;
    }
    return -1;
  }
  std::vector<int32_t> Sounds() const { return log_->Elements(audio::SoundCall::kStartAtOnce); }

  std::unique_ptr<audio::SoundCallLog> log_;
};

TEST_F(CustomizeMenus, TheTopMenuLeadsToEachKindAndCancelClosesTheSubListFirst) {
  struct Case {
    std::vector<int> keys;
    int32_t kind;
  };
  const Case cases[] = {
      {{kDecide, kDecide}, kMenuCardPlate},
      {{kDecide, kDown, kDecide}, kMenuCardInfo},
      {{kDown, kDecide, kDecide}, kMenuDefaultColorCSel},
      {{kDown, kDecide, kDown, kDecide}, kMenuColorCSel},
      {{kDown, kDown, kDecide}, kMenuMenuCharacter},
      {{kUp, kDecide}, kMenuLeave},
      {{kCancel}, kMenuLeave},
      {{kDecide, kCancel, kCancel}, kMenuLeave},
  };
  for (const Case& c : cases) {
    TopMenuMemory() = CustomizeTopMenuMemory{};
    std::unique_ptr<CCustomizeMenuBase> top = Open(kMenuTop);
    int32_t got = kMenuStay;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      got = Tap(*top, c.keys[i]);
      // Let a category change's glide end before the next press.
      for (int f = 0; f < 4 && got == kMenuStay; ++f) got = top->Update();
      if (i + 1 < c.keys.size()) {
        ASSERT_EQ(got, kMenuStay) << "left early at key " << i;
      }
    }
    EXPECT_EQ(got, c.kind) << "after " << c.keys.size() << " keys";
  }
}

TEST_F(CustomizeMenus, ADecisionDuringTheGlideIsAnsweredOnTheFourthFrameAfterTheChange) {
  std::unique_ptr<CCustomizeMenuBase> top = Open(kMenuTop);
  // Up to the fourth category and decide on the same frame; a direction
  // and a cancel while the decision is held are not read.
  std::vector<int32_t> answers;
  for (std::initializer_list<int> keys : {std::initializer_list<int>{kUp, kDecide}, {kDown}, {}, {kCancel}, {}, {}}) {
    Keys(keys);
    answers.push_back(top->Update());
  }
  EXPECT_EQ(answers, (std::vector<int32_t>{-1, -1, -1, -1, kMenuLeave, -1}));
  EXPECT_EQ(TopMenuMemory().category, 3) << "the down while held did not move the cursor";
  EXPECT_EQ(TopMenuMemory().level, 0);
}

TEST_F(CustomizeMenus, TheTopMenuReopensOnTheSubEntryItLeftFrom) {
  {
    std::unique_ptr<CCustomizeMenuBase> top = Open(kMenuTop);
    Tap(*top, kDown);
    for (int f = 0; f < 4; ++f) top->Update();
    Tap(*top, kDecide);
    Tap(*top, kDown);
    EXPECT_EQ(Tap(*top, kDecide), kMenuColorCSel);
  }
  std::unique_ptr<CCustomizeMenuBase> top = Open(kMenuTop);
  // Open at once on the custom colours: decide answers it again.
  EXPECT_EQ(Tap(*top, kDecide), kMenuColorCSel);
  std::unique_ptr<CCustomizeMenuBase> third = Open(kMenuTop);
  Tap(*third, kCancel);  // closes the sub-list
  EXPECT_EQ(Tap(*third, kCancel), kMenuLeave);
}

TEST_F(CustomizeMenus, TheCardPlateMenuAnswersTheLastDecisionWhenTheGlideEnds) {
  std::unique_ptr<CCustomizeMenuBase> plate = Open(kMenuCardPlate);
  std::vector<int32_t> answers;
  for (int key : {kDown, kDecide, kDown, kDecide, 0, 0, 0, 0, 0}) {
    Keys({key});
    answers.push_back(plate->Update());
    Keys({});
    answers.push_back(plate->Update());
  }
  // Moves on frames 0 and 4, decisions on 2 and 6: the picker of the
  // character pictures (item 2) on the fourth frame after the second move.
  std::vector<int32_t> expected(18, kMenuStay);
  expected[8] = kMenuChara;
  EXPECT_EQ(answers, expected);
  // A decision with the cursor at rest is answered at once, and the menu
  // reopens on the part picked.
  std::unique_ptr<CCustomizeMenuBase> again = Open(kMenuCardPlate);
  EXPECT_EQ(Tap(*again, kDecide), kMenuChara);
  std::unique_ptr<CCustomizeMenuBase> from_top = Open(kMenuCardPlate);
  EXPECT_EQ(Tap(*from_top, kCancel), kMenuTop) << "cancel clears the memory";
  std::unique_ptr<CCustomizeMenuBase> fresh = Open(kMenuCardPlate);
  EXPECT_EQ(Tap(*fresh, kDecide), kMenuFrame);
}

TEST_F(CustomizeMenus, TheCardInformationMenuLeadsToTheEditorAndTheTitles) {
  struct Case {
    int downs;
    int32_t kind;
  };
  for (const Case c : {Case{0, kMenuPlayerInfo}, Case{2, kMenuPlayerInfo}, Case{3, kMenuTitle}, Case{4, kMenuTop}}) {
    CardInfoMenuCursor() = 0;
    std::unique_ptr<CCustomizeMenuBase> info = Open(kMenuCardInfo);
    for (int i = 0; i < c.downs; ++i) {
      Tap(*info, kDown);
      for (int f = 0; f < 3; ++f) info->Update();
    }
    EXPECT_EQ(Tap(*info, kDecide), c.kind) << c.downs;
    EXPECT_EQ(CardInfoMenuCursor(), c.downs) << "the editor reads which line";
  }
}

TEST_F(CustomizeMenus, TheSceneFadesEachMenuInAndOutAndEndsInTheMainMenu) {
  Enter();
  ASSERT_GT(RunUntil(kMenuLoading), 0);
  ASSERT_GT(RunUntil(kActive), 0);
  EXPECT_EQ(CustomizeSceneUnderTest().CurrentKind(), kMenuTop);
  // To the title picker (a probe here): the player card's sub-list, the
  // card information, its title line.
  const auto keys = [](std::initializer_list<int> list) {
    for (int key : list) {
      Keys({key});
      CustomizeSceneUnderTest().Update();
      Keys({});
    }
  };
  keys({kDecide, 0, 0, 0, 0, 0, kDown, 0, 0, 0, 0, 0, kDecide});
  ASSERT_EQ(CustomizeSceneUnderTest().State(), kFadeOut);
  ASSERT_GT(RunUntil(kActive), 0);
  EXPECT_EQ(CustomizeSceneUnderTest().CurrentKind(), kMenuCardInfo);
  keys({kDown, 0, 0, 0, 0, 0, kDown, 0, 0, 0, 0, 0, kDown, 0, 0, 0, 0, 0, kDecide});
  ASSERT_EQ(CustomizeSceneUnderTest().State(), kFadeOut);
  ASSERT_GT(RunUntil(kMenuLoading), 0);
  EXPECT_EQ(g_probe.kind, kMenuTitle);
  EXPECT_EQ(g_probe.extras, 0) << "nothing of a menu runs before it has loaded";
  // Its fade-in: UpdateExtra alone, until the fade's twelve frames have
  // run; Update from the frame after.
  ASSERT_GT(RunUntil(kFadeIn), 0);
  int32_t fade_frames = 1;
  while (CustomizeSceneUnderTest().State() == kFadeIn && fade_frames < 100) {
    CustomizeSceneUnderTest().Update();
    if (CustomizeSceneUnderTest().State() == kFadeIn) ++fade_frames;
  }
  EXPECT_EQ(fade_frames, 12);
  EXPECT_EQ(g_probe.updates, 0);
  EXPECT_EQ(g_probe.extras, 12) << "each frame after the one the fade started on";
  g_probe.answer = kMenuLeave;
  CustomizeSceneUnderTest().Update();
  EXPECT_EQ(g_probe.updates, 1);
  ASSERT_EQ(CustomizeSceneUnderTest().State(), kFadeOut);
  int32_t out_frames = 0;
  while (CustomizeSceneUnderTest().State() == kFadeOut && out_frames < 100) {
    CustomizeSceneUnderTest().Update();
    ++out_frames;
  }
  EXPECT_EQ(out_frames, 12) << "the fade-out's twelve frames, the scene ending on the last";
  EXPECT_TRUE(g_probe.left);
  EXPECT_EQ(CustomizeSceneUnderTest().State(), -1);
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kMainMenu);
  EXPECT_EQ(core::SceneEntryCode, 1);
}

TEST_F(CustomizeMenus, WithoutThreadsOrTextsTheSceneStillReachesTheTopMenu) {
  scene::SceneLoader_SetFailThreadCreation(true);
  std::filesystem::remove(kRoot / "System/str_jp/CustomizeText.csv");
  CustomizeText_Set("a\r\nb\r\n");
  Enter();
  EXPECT_GT(RunUntil(kActive, 100), 0);
  EXPECT_EQ(CustomizeSceneUnderTest().CurrentKind(), kMenuTop);
  EXPECT_EQ(CustomizeText(0), nullptr) << "no text of an earlier visit stays";
}

TEST_F(CustomizeMenus, ABrokenSessionEndsTheSceneOnceNoWorkerRuns) {
  test_support::FakeSceneOnline& session = CustomizeSession();
  Enter();
  ASSERT_GT(RunUntil(kActive), 0);
  session.broken = true;
  CustomizeSceneUnderTest().Update();
  EXPECT_EQ(CustomizeSceneUnderTest().State(), -1);
  EXPECT_EQ(session.leaves, 1);
  session = test_support::FakeSceneOnline{};
}

// The scene's step hands the main menu back once the top menu is left and
// stores no scene number itself; a broken session's leave hands back
// nothing, as the leave has chosen the next scene.
TEST_F(CustomizeMenus, TheStepHandsBackTheMainMenuAndStoresNoSceneNumber) {
  Enter();
  ASSERT_GT(RunUntil(kActive), 0);
  Keys({kCancel});
  scene::SceneChange change = CustomizeSceneUnderTest().Step({});
  Keys({});
  int32_t frames = 1;
  for (; frames < 100 && change.Stays(); ++frames) {
    ASSERT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kCustomize);
    ASSERT_EQ(core::SceneEntryCode, 0);
    change = CustomizeSceneUnderTest().Step({});
  }
  EXPECT_EQ(change, scene::SceneChange::Enter(scene::scene_no::kMainMenu, 1));
  EXPECT_EQ(frames, 1 + kCustomizeFadeFrames);
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kCustomize);
  EXPECT_EQ(CustomizeSceneUnderTest().State(), -1);

  test_support::FakeSceneOnline& session = CustomizeSession();
  Enter();
  ASSERT_GT(RunUntil(kActive), 0);
  session.broken = true;
  EXPECT_EQ(CustomizeSceneUnderTest().Step({}), scene::SceneChange::Stay());
  EXPECT_EQ(session.leaves, 1);
  session = test_support::FakeSceneOnline{};
}

TEST(CustomizePoints, PointsShowWithThousandsSeparators) {
  EXPECT_EQ(FormatPointsText(1234567), "1,234,567 IP");
  EXPECT_EQ(FormatPointsText(5), "5 IP");
  EXPECT_EQ(FormatPointsText(999999999), "999,999,999 IP");
}

// Palettes of two colours, as a fighter's palette file gives them.
bool FakePalettes(int32_t, chardata::CCharaPalette* out) {
  std::vector<uint8_t> f(16 + 2 * 1024, 0);
  const uint32_t head[4] = {0xFFFF, 0, 0, 2};
  std::memcpy(f.data(), head, sizeof head);
  out->Release();
  for (int32_t part = 0; part < 8; ++part) out->ParsePaletteData(f.data(), f.size(), part);
  out->SetCurrent(0, 0);
  return true;
}

TEST(PalettePreview, ColoursFillTheSlotsAndTheCharacterFadesInOnceLoaded) {
  selection::CColorEdit& edit = selection::ColorEdit();
  edit.SetLoader(&FakePalettes);
  CPalettePreview preview;
  preview.Reset();
  int32_t* row = save::CustomColor_Live().rows[3][0];
  const int32_t kept[8] = {row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7]};
  for (int32_t p = 0; p < 8; ++p) row[p] = p + 2;
  preview.Load(3);
  EXPECT_TRUE(edit.IsBusy());
  preview.SetColor(41, true);
  for (int32_t p = 0; p < 8; ++p) EXPECT_EQ(preview.Slots()[p], 41);
  preview.SetColor(42, true);  // while loading: kept as the pending colour
  for (int32_t p = 0; p < 8; ++p) EXPECT_EQ(preview.Slots()[p], p + 2);
  int32_t updates = 0;
  while (edit.IsBusy() && updates < 5000) {
    preview.Update();
    ++updates;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(edit.IsBusy());
  EXPECT_EQ(edit.Slot(0).set.parts[3], 5) << "the colour chosen while loading is shown, not lost";
  EXPECT_EQ(preview.Alpha(), 32) << "the update that found it ready";
  for (int i = 0; i < 6; ++i) preview.Update();
  EXPECT_EQ(preview.Alpha(), 224);
  preview.Update();
  EXPECT_EQ(preview.Alpha(), 255) << "the eighth update after the edit is ready";
  preview.Update();
  EXPECT_EQ(preview.Alpha(), 255);
  preview.Reset();
  edit.SetLoader(nullptr);
  for (int32_t p = 0; p < 8; ++p) row[p] = kept[p];
}

bool NoDataSet(int32_t, chardata::Mrv6Set*, int32_t* user) {
  *user = -1;
  return false;
}

TEST(PalettePreview, LoadShowsTheCharactersFirstCustomColourUntilAColourIsChosen) {
  selection::CColorEdit& edit = selection::ColorEdit();
  edit.SetLoader(&FakePalettes);
  edit.SetDataLoader(&NoDataSet);
  CPalettePreview preview;
  preview.Reset();
  int32_t* row = save::CustomColor_Live().rows[3][0];
  const int32_t kept[8] = {row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7]};
  for (int32_t p = 0; p < 8; ++p) row[p] = p % 2;
  preview.Load(3);
  for (int32_t i = 0; i < 5000 && edit.IsBusy(); ++i) {
    preview.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(edit.IsBusy());
  EXPECT_FALSE(edit.TwoMembers());
  for (int32_t p = 1; p < 8; ++p) EXPECT_EQ(edit.Slot(0).set.parts[p], p % 2) << p;
  preview.SetColor(1, true);
  for (int32_t p = 1; p < 8; ++p) EXPECT_EQ(edit.Slot(0).set.parts[p], 1) << p;
  // Without its data set the character's colours still serve the
  // swatches; nothing is drawn.
  preview.Draw();
  preview.Reset();
  edit.SetLoader(nullptr);
  edit.SetDataLoader(nullptr);
  for (int32_t p = 0; p < 8; ++p) row[p] = kept[p];
}

}  // namespace

namespace {

TEST(TopMenuTableRead, RowsPastTheMenusLimitsAreLeftOutAndTheCountsKept) {
  struct Case {
    const char* what;
    std::string text;
    int32_t rows, categories;
    std::vector<int32_t> subs;  // per category
  };
  std::string twelve;
  for (int i = 0; i < 14; ++i) twelve += "row," + std::to_string(i < 2 ? i : 100) + "\r\n";
  std::string seven_subs = "card,0\r\n";
  for (int i = 0; i < 7; ++i) seven_subs += "sub,1" + std::to_string(i) + "0\r\n";
  const Case cases[] = {
      {"twelve rows are read of a longer file, six sub-entries a category", twelve, 12, 2, {0, 6, 0, 0}},
      {"a seventh sub-entry has no place", seven_subs, 8, 1, {6, 0, 0, 0}},
      {"a sub-entry before any category", "sub,100\r\ncard,0\r\nsub,100\r\n", 3, 1, {1, 0, 0, 0}},
      {"a fifth category and its sub-entries",
       "a,0\r\nb,1\r\nc,2\r\nd,3\r\ne,4\r\nsub,500\r\n", 6, 4, {0, 0, 0, 0}},
      {"a blank row ends the file", "a,0\r\n\r\nb,1\r\n", 1, 1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const TopMenuTable t = ReadTopMenuTable(c.text, "CustomizeMenuText.csv");
    EXPECT_EQ(t.row_count, c.rows) << c.what;
    EXPECT_EQ(t.category_count, c.categories) << c.what;
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(t.sub_count[k], c.subs[static_cast<size_t>(k)]) << c.what << " " << k;
  }
  // Running numbers go across the categories in file order.
  const TopMenuTable demo = ReadTopMenuTable("a,0\r\nx,100\r\ny,101\r\nb,1\r\nz,200\r\n", "demo");
  EXPECT_EQ(demo.subs[1][0], 2);
  EXPECT_EQ(TopMenuSubEntryKind(2), kMenuDefaultColorCSel);
  EXPECT_EQ(TopMenuSubEntryKind(4), -1);
  EXPECT_EQ(demo.RowOfCode(200), 4);
}

TEST(CustomizeTextTable, MissingEmptyAndBlankRowsHaveNoText) {
  CustomizeText_Set("zero\r\n\r\n\"\",x\r\nthree\r\n");
  EXPECT_STREQ(CustomizeText(0), "zero");
  EXPECT_EQ(CustomizeText(1), nullptr);
  EXPECT_EQ(CustomizeText(2), nullptr);
  EXPECT_STREQ(CustomizeText(3), "three");
  EXPECT_EQ(CustomizeText(4), nullptr);
  EXPECT_EQ(CustomizeText(111), nullptr);
  CustomizeText_Clear();
  EXPECT_EQ(CustomizeText(0), nullptr);
}

}  // namespace
