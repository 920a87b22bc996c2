// The screens a player opens over a waiting talk: the pause menu (its items,
// fades, choices and confirmation), the backlog (its limit, scrolling,
// cursor repeat and voice replay), the hidden windows and the option pages,
// alone and through a running controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "audio/bgm_player.h"
#include "audio/sound_device.h"
#include "audio/sound_volumes.h"
#include "core/battle_setting.h"
#include "core/main_script_vm.h"
#include "gfx/dx_device.h"
#include "options/options_scene.h"
#include "save/sys_save_data.h"
#include "scene/scene_control.h"
#include "talk/message_config.h"
#include "talk/talk_backlog.h"
#include "talk/talk_controller.h"
#include "talk/talk_pause_menu.h"
#include "talk_fixture.h"

namespace {

using namespace talk;
using talktest::Frame;
using talktest::RunFrames;
using talktest::StartTalk;

// ---- the pause menu alone ----

void OpenMenu(CTalkModePauseMenu& m) {
  // Reset must leave the items alone: the tests add them before calling this and decide them
  // afterwards. The opening state is set by hand, so no controller or key is needed.
  m.Reset();
  m.visible = 1;
  m.state = CTalkModePauseMenu::kOpening;
}

// Counts the updates that pass before the state is reached: 0 if the menu is already in it, 100 if
// it never gets there, so a stuck menu fails a comparison instead of hanging the run.
int UpdatesUntil(CTalkModePauseMenu& m, int32_t state) {
  int n = 0;
  while (m.state != state && n < 100) {
    m.Update();
    ++n;
  }
  return n;
}

TEST(TalkPauseMenu, OpeningAndClosingTakeFiveFramesAndCancelSaysSo) {
  CTalkModePauseMenu m;
  m.AddItem(0, "Back", false, nullptr, "guide", true);
  OpenMenu(m);
  EXPECT_EQ(UpdatesUntil(m, CTalkModePauseMenu::kOpen), 5);
  // One item: down keeps the cursor and still sounds.
  m.CursorDown();
  EXPECT_EQ(m.cursor, 0);
  EXPECT_EQ(m.playedSounds, std::vector<int32_t>({kTalkSeMove}));
  m.Cancel();
  // The result is there as soon as Cancel returns, before the closing fade has run; finished and
  // visible are looked at only after the fade.
  EXPECT_EQ(m.result, CTalkModePauseMenu::kResultCancelled);
  EXPECT_EQ(UpdatesUntil(m, CTalkModePauseMenu::kClosedAfterUse), 5);
  EXPECT_EQ(m.finished, 1);
  EXPECT_EQ(m.visible, 0);
  EXPECT_EQ(m.playedSounds.back(), kTalkSeCancel);
}

// With three choices the index goes 0, 0 (clamped), 2 (wrapped back), 2 (clamped), 0 (wrapped on).
// Only the two wraps move it, so only they sound.
TEST(TalkPauseMenu, ChoicesStopAtTheEndsWhenClampedAndWrapOtherwise) {
  CTalkModePauseMenu m;
  m.AddItem(0, "Speed", false, nullptr, nullptr, true);
  m.items[0]->choices = {"slow", "normal", "fast"};
  m.PrevChoice(true);
  EXPECT_EQ(m.items[0]->currentChoice, 0);
  EXPECT_TRUE(m.playedSounds.empty()) << "no move, no sound";
  m.PrevChoice(false);
  EXPECT_EQ(m.items[0]->currentChoice, 2);
  EXPECT_EQ(m.playedSounds, std::vector<int32_t>({kTalkSeMove}));
  m.NextChoice(true);
  EXPECT_EQ(m.items[0]->currentChoice, 2);
  m.NextChoice(false);
  EXPECT_EQ(m.items[0]->currentChoice, 0);
  // An item without choices ignores left and right.
  m.AddItem(1, "Plain", false, nullptr, nullptr, true);
  m.cursor = 1;
  m.NextChoice(false);
  // Still the two sounds of the wraps above; the clamped push and the item without choices added
  // none.
  EXPECT_EQ(m.playedSounds.size(), 2u);
}

// An item with a question does not close on Decide: it opens the dialog and sets busy. The first
// Update after the dialog has finished reads the answer, where 2 closes the menu with a result and
// 1 returns it to open with none.
TEST(TalkPauseMenu, AConfirmedItemClosesWithTheFadeAndADeclinedOneStaysOpen) {
  struct Case {
    int32_t answer;
    int32_t state;
    int32_t result;
  };
  // The item closes at once when chosen without a question; confirmed, it
  // fades out all the same.
  for (const Case& k : {Case{2, CTalkModePauseMenu::kClosing, CTalkModePauseMenu::kResultChosen},
                        Case{1, CTalkModePauseMenu::kOpen, CTalkModePauseMenu::kResultNone}}) {
    CTalkModePauseMenu m;
    m.AddItem(5, "Leave", true, "Really?", nullptr, false);
    OpenMenu(m);
    UpdatesUntil(m, CTalkModePauseMenu::kOpen);
    m.Decide();
    ASSERT_EQ(m.busy, 1) << k.answer;
    EXPECT_FALSE(m.dialog.IsIdle());
    // Input waits for the dialog.
    m.Cancel();
    EXPECT_EQ(m.result, CTalkModePauseMenu::kResultNone);
    // The answer is stored before Finish, in place of a player's push, so that the next Update
    // finds both the finished dialog and what was chosen.
    m.dialog.answer = k.answer;
    m.dialog.Finish();
    m.Update();
    EXPECT_EQ(m.busy, 0) << k.answer;
    EXPECT_EQ(m.state, k.state) << k.answer;
    EXPECT_EQ(m.result, k.result) << k.answer;
  }
}

TEST(TalkPauseMenu, AnItemWithoutTheFadeVanishesAtOnceAndADisabledOneIgnoresDecide) {
  CTalkModePauseMenu m;
  // The last argument is the closing fade. Without it Decide itself takes the menu to its closed
  // state, which is why no Update stands between Decide and the checks below.
  m.AddItem(8, "Sound", false, nullptr, nullptr, false);
  m.AddItem(9, "Off", false, nullptr, nullptr, true);
  m.items[1]->disabled = 1;
  OpenMenu(m);
  UpdatesUntil(m, CTalkModePauseMenu::kOpen);
  m.cursor = 1;
  m.Decide();
  EXPECT_EQ(m.state, CTalkModePauseMenu::kOpen);
  // Shows two things at once: opening the menu makes no sound, and neither does deciding a
  // disabled item.
  EXPECT_TRUE(m.playedSounds.empty());
  m.cursor = 0;
  m.Decide();
  EXPECT_EQ(m.state, CTalkModePauseMenu::kClosedAfterUse);
  EXPECT_EQ(m.result, CTalkModePauseMenu::kResultChosen);
  EXPECT_EQ(m.finished, 1);
  EXPECT_EQ(m.visible, 0);
  EXPECT_EQ(m.playedSounds, std::vector<int32_t>({kTalkSeDecide}));
}

// Adds nothing to the data fixture; it only gives the test below a suite name of its own.
class TalkHelpTexts : public talktest::TalkDataTest {};

// Each row gives its first column, so "first,x" becomes "first". The blank third row ends the
// reading, and "fourth" behind it is never taken.
TEST_F(TalkHelpTexts, TheyRunToTheFirstRowWithoutOne) {
  TalkPauseHelpTexts t;
  ReadTalkPauseHelpTexts(&t);
  EXPECT_TRUE(t.texts.empty()) << "a missing file gives none";
  Write(kTalkPauseHelpTextPath, "first,x\nsecond\n\nfourth\n");
  ReadTalkPauseHelpTexts(&t);
  EXPECT_EQ(t.texts, std::vector<std::string>({"first", "second"}));
}

// ---- the backlog alone ----

class TalkBackLogTest : public talktest::TalkDataTest {
 protected:
  void SetUp() override {
    TalkDataTest::SetUp();
    // LH = 24 + 10 + 6 = 40.
    Write(kArcadeMessageConfigPath, "[MESSAGE]\nNORMAL_FONT_H=24\nRUBY_FONT_H=10\nCORRECT_ADD_LINE_H=6\n");
    // The configurations are shared by the whole process, so those of an earlier test are dropped
    // before this one's line heights are loaded, and dropped again in TearDown.
    UnloadAllMessageConfigs();
    ASSERT_TRUE(TalkMessageConfig_Load(kArcadeMessageConfigPath));
    log.Init(nullptr);
  }
  void TearDown() override {
    log.Release();
    UnloadAllMessageConfigs();
    TalkDataTest::TearDown();
  }
  // Each text is the number of entries before the add, which equals the entry's index until the
  // log is full. At the limit of 1024 the count stops growing, so the first add beyond it is named
  // "1024", and further ones would be too.
  void Add(int n, const char* speaker = "Ardo") {
    for (int i = 0; i < n; ++i) {
      log.SetSpeakerName(speaker);
      log.AddMessage({"line " + std::to_string(log.EntryCount())}, std::to_string(log.EntryCount()), nullptr);
    }
  }
  // One frame of the log. The key array is built anew each time, so a key not listed counts as
  // released. The key state is updated before the log, which therefore sees this frame's keys.
  void Step(std::initializer_list<int32_t> held) {
    bool k[CTalkKeyState::kEntries] = {};
    for (const int32_t h : held) k[h] = true;
    keys.Update(k);
    log.Update(keys);
  }
  // Ten frames without keys carry the log through its opening. A failed ASSERT here returns only
  // from this helper, not from the test that called it.
  void OpenFully() {
    log.Open();
    for (int i = 0; i < 10; ++i) Step({});
    ASSERT_EQ(log.state, CTalkBackLog::kOpen);
  }
  CTalkBackLog log;
  CTalkKeyState keys;
};

TEST_F(TalkBackLogTest, TheOldestMessageGoesAtTheLimitAndTheRestKeepTheirLines) {
  Add(CTalkBackLog::kMaxEntries);
  EXPECT_EQ(log.entries.back().firstLine, 3 * 1023);
  Add(1);
  ASSERT_EQ(log.EntryCount(), CTalkBackLog::kMaxEntries);
  EXPECT_EQ(log.entries.front().text, "1");
  EXPECT_EQ(log.entries.front().firstLine, 3);
  EXPECT_EQ(log.entries.back().text, "1024");
  EXPECT_EQ(log.entries.back().firstLine, 3 * 1024);
  // The cursor stays on the newest entry: index 1023 both before and after the oldest was dropped.
  EXPECT_EQ(log.cursor, CTalkBackLog::kMaxEntries - 1);
  // An empty message is not stored.
  log.AddMessage({}, "nothing", nullptr);
  EXPECT_EQ(log.entries.back().text, "1024");
}

// The first frame of a push moves the cursor. With the log button held, repeats follow at frame 21
// and then every third frame; without it the moves at 21 and 27 are absent, leaving 1, 24 and 30.
TEST_F(TalkBackLogTest, HoldingUpMovesOnTheRepeatFramesAndTheLogButtonSkipsTheSlide) {
  struct Case {
    bool fast;
    std::vector<int> frames;
  };
  for (const Case& k : {Case{true, {1, 21, 24, 27, 30}}, Case{false, {1, 24, 30}}}) {
    // Init empties the log and its list of sounds, and Clear forgets the held keys, so the second
    // case starts afresh.
    log.Init(nullptr);
    keys.Clear();
    Add(40);
    OpenFully();
    std::vector<int> moved;
    for (int f = 1; f <= 30; ++f) {
      const int32_t before = log.cursor;
      if (k.fast) {
        Step({kKeyUpHeld, kKeyBackLogHeld});
      } else {
        Step({kKeyUpHeld});
      }
      if (log.cursor != before) moved.push_back(f);
      // The frame follows the cursor: at once when fast.
      if (k.fast) {
        EXPECT_EQ(log.cursorTop, log.EntryTop(log.cursor));
      }
    }
    EXPECT_EQ(moved, k.frames) << (k.fast ? "fast" : "sliding");
    // One sound for each move. Sounds left over from the first case would make the second count 5
    // + 3 = 8 instead of 3.
    EXPECT_EQ(log.playedSounds.size(), k.frames.size());
  }
}

TEST_F(TalkBackLogTest, TheCursorStopsAtTheFirstEntrySilentlyAndKeepsItInView) {
  Add(30);
  OpenFully();
  // From entry 29 it takes 29 moves to reach entry 0. With moves on frames 1, 21, 24 and so on,
  // the last falls on frame 102, so the rest of the 200 frames push against the end.
  for (int f = 0; f < 200; ++f) Step({kKeyUpHeld, kKeyBackLogHeld});
  EXPECT_EQ(log.cursor, 0);
  const size_t sounds = log.playedSounds.size();
  // Releasing the key makes the next push a new one. A new push moves on its first frame, so
  // silence there comes from the end of the log and not from the repeat delay.
  Step({});
  Step({kKeyUpHeld, kKeyBackLogHeld});
  EXPECT_EQ(log.playedSounds.size(), sounds) << "no move, no sound";
  // The first entry sits at the top of the view, which is the top limit.
  EXPECT_EQ(log.scroll, log.MaxScroll());
  EXPECT_EQ(log.scroll + log.EntryTop(0), 100);
  EXPECT_EQ(log.firstVisible, 0);
  EXPECT_GE(log.lastVisible, 0);
}

TEST_F(TalkBackLogTest, AShortLogRestsAtTheBottomAndAnUnnamedFirstEntryRaisesTheTopLimit) {
  Add(2);
  EXPECT_EQ(log.MinScroll(), log.MaxScroll());
  // An entry's place on the screen is the scroll plus its top, so this scroll puts the bottom of
  // the log at 720. With both limits equal there is nowhere to scroll.
  EXPECT_EQ(log.scroll, 720 - log.LogHeight());
  OpenFully();
  Step({kKeyUpHeld});
  EXPECT_EQ(log.cursor, 0);
  EXPECT_EQ(log.scroll, log.MinScroll()) << "a short log never scrolls";
  log.Init(nullptr);
  Add(1, "");
  Add(30);
  // The limit is normally 100. A first entry without a speaker name lifts it by one line of 40,
  // the sum 24 + 10 + 6 from the configuration, to 60.
  EXPECT_EQ(log.MaxScroll(), 100 - 40);
}

TEST_F(TalkBackLogTest, OpeningAndClosingTakeTenFrames) {
  Add(1);
  log.Open();
  for (int i = 0; i < 5; ++i) Step({});
  EXPECT_EQ(log.textAlpha, 100);
  EXPECT_EQ(log.state, CTalkBackLog::kOpening);
  for (int i = 0; i < 5; ++i) Step({});
  EXPECT_EQ(log.state, CTalkBackLog::kOpen);
  Step({kKeyCancel2});
  EXPECT_EQ(log.state, CTalkBackLog::kClosing);
  EXPECT_EQ(log.playedSounds.back(), kTalkSeCancel);
  // Step throws away what Update returns, so the loop is written out here. The frame that reaches
  // the closed state is counted, while the push that began the closing is not.
  int frames = 0;
  bool open = true;
  while (open && frames < 20) {
    bool k[CTalkKeyState::kEntries] = {};
    keys.Update(k);
    open = log.Update(keys) && log.state != CTalkBackLog::kClosed;
    ++frames;
  }
  EXPECT_EQ(frames, 10);
  EXPECT_FALSE(log.Update(keys));
}

// ---- through the controller ----

namespace sound {

// Builds a silent mono PCM wave of 16-bit samples at 22,050 a second, so each frame is two bytes
// and a second is 44,100 bytes.
std::string WaveBytes(uint32_t frames) {
  std::string w = "RIFF";
  const uint32_t data = frames * 2;
  auto u32 = [&](uint32_t v) {
    // Wave headers store numbers with the low byte first, whatever the machine's own order.
    for (int i = 0; i < 4; ++i) w += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    w += static_cast<char>(v & 0xFF);
    w += static_cast<char>(v >> 8);
  };
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36, plus the samples.
  u32(36 + data);
  w += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  w += "data";
  u32(data);
  w.append(data, '\0');
  return w;
}

}  // namespace sound

// The interface texts' rows the menu and the log use.
std::string InterfaceTexts() {
  // Row i reads "t" and i, so a text found in the menu tells which row it was taken from.
  std::string rows;
  for (int i = 0; i < 23; ++i) rows += "t" + std::to_string(i) + "\n";
  return rows;
}

// Runs the screens through a whole controller. The menu depends on global battle settings and the
// scene number, so tests set these before Begin and the fixture puts them back afterwards.
class TalkPlayerScreens : public talktest::TalkDataTest {
 protected:
  void SetUp() override {
    TalkDataTest::SetUp();
    core::BattleScript_CreateVM();
    WriteTalkBasics();
    Write(kTalkTextTablePath, InterfaceTexts());
    Write(kArcadeMessageConfigPath, "[MESSAGE]\nNORMAL_FONT_H=24\nRUBY_FONT_H=10\nCORRECT_ADD_LINE_H=6\n");
    UnloadAllMessageConfigs();
    ASSERT_TRUE(TalkMessageConfig_Load(kArcadeMessageConfigPath));
    ASSERT_TRUE(audio::CreateSoundDevice(vrk::SoundOutput::kLoopback));
    // 44,100 frames last two seconds, so the stop on closing the log is seen on a voice that still
    // had sound left to play.
    Write("se/talk/hello.wav", sound::WaveBytes(44100), true);
    saved_setting_ = core::g_BtlSetting;
    core::g_BtlSetting.game_mode = 0;
    core::g_BtlSetting.single_play_kind = core::kSinglePlayNormal;
    // Setting 0 at 1 leaves going on to the player's push; the test of automatic advance writes 0
    // to turn it on.
    SetTalkSetting(*sysdata_, 0, 1);
    SetTalkSetting(*sysdata_, 1, 1);  // messages appear whole
  }
  void TearDown() override {
    // The controller goes before the sound device because its voice streams play through that
    // device.
    c.Release();
    options::COptionCS::Release();
    audio::ReleaseSoundDevice();
    UnloadAllMessageConfigs();
    core::g_BtlSetting = saved_setting_;
    scene::g_SceneControl.scene_no = 0;
    SetTalkSetting(*sysdata_, 0, 1);
    SetTalkSetting(*sysdata_, 1, 0);
    TalkDataTest::TearDown();
  }
  // Loads the script and runs to its first key wait.
  void Begin(const std::string& script) {
    // May be called again within a test, as the loops over modes do: it writes the script anew and
    // restarts the talk. Five frames are enough because SetUp makes messages appear whole.
    Write(talktest::kScript, script);
    StartTalk(c);
    RunFrames(c, 5, [&] { return c.state == kStateKeyWait; });
    ASSERT_EQ(c.state, kStateKeyWait);
  }
  std::vector<int32_t> ItemIds() const {
    std::vector<int32_t> ids;
    for (const auto& item : c.pauseMenu.items) ids.push_back(item->id);
    return ids;
  }
  // Opens the pause menu and waits until it takes keys.
  void OpenPause() {
    // Needs a running talk, as Begin leaves it. The limit of ten frames covers the menu's
    // five-frame opening.
    Frame(c, {kKeyStart});
    ASSERT_EQ(c.state, kStatePauseMenu);
    RunFrames(c, 10, [&] { return c.pauseMenu.state == CTalkModePauseMenu::kOpen; });
    ASSERT_EQ(c.pauseMenu.state, CTalkModePauseMenu::kOpen);
  }
  // Moves the menu's cursor to the item and decides it.
  void Choose(int32_t id) {
    // Pushes down once a frame until the cursor is on the item. That loop has no frame limit, so
    // the menu must already be open and taking keys, which OpenPause sees to.
    const std::vector<int32_t> ids = ItemIds();
    const auto it = std::find(ids.begin(), ids.end(), id);
    // An id that is not in the menu has to end the helper here, since the cursor would never equal
    // the end position and the loop would not stop.
    ASSERT_NE(it, ids.end()) << id;
    while (c.pauseMenu.cursor != it - ids.begin()) Frame(c, {kKeyDown});
    Frame(c, {kKeyDecide, kKeyDecide2});
  }
  const BattleModeRecord record;
  const std::unique_ptr<save::sysdata::SysSaveData> sysdata_ = save::sysdata::NewRecord();
  // Built from record and sysdata_, so it must be declared after them: members are constructed in
  // the order of declaration and destroyed in reverse.
  CTalkController c{record, *sysdata_, nullptr};
  core::CBtlSetting saved_setting_;
};

TEST_F(TalkPlayerScreens, TheMenuOffersWhatTheModeAllows) {
  struct Case {
    int32_t mode;
    int32_t sub_mode;
    int32_t scene;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      {0, core::kSinglePlayNormal, 0, {7, 2, 1, 8, 9, 5, 6, 0}},
      {0, core::kSinglePlayCsStory, 0, {2, 1, 4, 8, 9, 5, 6, 0}},
      {0, 1, 0, {2, 1, 8, 9, 5, 6, 0}},
      {0, core::kSinglePlayNormal, kTalkGalleryScene, {}},
      {1, core::kSinglePlayNormal, 0, {}},
  };
  for (const Case& k : cases) {
    core::g_BtlSetting.game_mode = k.mode;
    core::g_BtlSetting.single_play_kind = k.sub_mode;
    scene::g_SceneControl.scene_no = k.scene;
    // The items are made when the talk starts, so the three globals have to be set before this
    // call.
    Begin("One\n\n\\e");
    EXPECT_EQ(ItemIds(), k.ids) << k.mode << " " << k.sub_mode << " " << k.scene;
  }
  // The story's leave item asks its own question.
  core::g_BtlSetting.game_mode = 0;
  core::g_BtlSetting.single_play_kind = core::kSinglePlayCsStory;
  scene::g_SceneControl.scene_no = 0;
  Begin("One\n\n\\e");
  // In the story's order 2, 1, 4, 8, 9, 5, 6, 0, index 2 is the leave item with id 4, index 5 is
  // id 5 and index 0 is id 2.
  EXPECT_EQ(c.pauseMenu.items[2]->confirmationText, "t16");
  EXPECT_EQ(c.pauseMenu.items[5]->confirmationText, "t19");
  EXPECT_EQ(c.pauseMenu.items[0]->keyGuideText, "t1");
}

// Row i of the help texts is the help of item id i, in either menu: the
// story's has the leave item where the others have the sound page's.
TEST_F(TalkPlayerScreens, TheHelpBelowTheMenuIsTheCurrentItemsOwn) {
  std::string rows;
  for (int i = 0; i < 10; ++i) rows += "h" + std::to_string(i) + "\n";
  Write(kTalkPauseHelpTextPath, rows);
  for (const int32_t kind : {core::kSinglePlayCsStory, 1}) {
    core::g_BtlSetting.single_play_kind = kind;
    Begin("One\n\n\\e");
    OpenPause();
    Frame(c, {kKeyDown});
    Frame(c, {kKeyDown});
    const TalkPauseMenuItem* item = c.pauseMenu.CurrentItem();
    ASSERT_NE(item, nullptr);
    // Two pushes down lead to index 2. In the list 2, 1, 8, ... of kind 1 that is item 8, in the
    // story's list 2, 1, 4, ... it is item 4.
    EXPECT_EQ(item->id, kind == 1 ? 8 : 4);
    const std::string* help = c.pauseMenu.CurrentHelpText();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(*help, "h" + std::to_string(item->id)) << kind;
    // The talk is still paused at this point; releasing it lets the next kind begin from a clean
    // controller.
    c.Release();
  }
}

TEST_F(TalkPlayerScreens, StartPausesTheTalkAndCancelGoesBackToTheMessage) {
  Begin("One\n\nTwo\n\n\\e");
  OpenPause();
  EXPECT_EQ(c.savedState, kStateKeyWait);
  // The message waits behind the menu: decide belongs to the menu.
  Frame(c, {kKeyCancel});
  EXPECT_EQ(c.pauseMenu.state, CTalkModePauseMenu::kClosing);
  RunFrames(c, 10, [&] { return c.state != kStatePauseMenu; });
  EXPECT_EQ(c.state, kStateKeyWait);
  EXPECT_EQ(c.messageText, "One");
  EXPECT_FALSE(c.PauseMenuOpen());
  // The same key that belonged to the menu now moves the talk on, which shows that the message has
  // the input back.
  Frame(c, {kKeyDecide});
  EXPECT_EQ(c.messageText, "Two");
}

TEST_F(TalkPlayerScreens, TheLogFromTheMenuReturnsToTheMenuAndHiddenWindowsToo) {
  Begin("One\n\nTwo\n\n\\e");
  OpenPause();
  Choose(2);
  RunFrames(c, 10, [&] { return c.state == kStateBackLog; });
  ASSERT_EQ(c.state, kStateBackLog);
  EXPECT_EQ(c.backLog.state, CTalkBackLog::kOpening);
  // A condition that is never true runs all twelve frames, past the log's ten opening frames, so
  // that the cancel below meets an open log.
  RunFrames(c, 12, [] { return false; });
  Frame(c, {kKeyCancel, kKeyCancel2});
  RunFrames(c, 12, [&] { return c.state != kStateBackLog; });
  EXPECT_EQ(c.state, kStatePauseMenu);
  EXPECT_TRUE(c.PauseMenuOpen());
  // The trip to the log must not overwrite the saved state with the menu's own, or closing the
  // menu could not lead back to the message.
  EXPECT_EQ(c.savedState, kStateKeyWait);
  RunFrames(c, 10, [&] { return c.pauseMenu.state == CTalkModePauseMenu::kOpen; });
  Choose(1);
  RunFrames(c, 10, [&] { return c.state == kStateHidden; });
  ASSERT_EQ(c.state, kStateHidden);
  RunFrames(c, 30, [] { return false; });
  EXPECT_EQ(c.state, kStateHidden) << "the windows stay hidden until a push";
  Frame(c, {kKeyStart});
  EXPECT_EQ(c.state, kStatePauseMenu);
  // After hidden windows the menu fades in again, unlike the return from an option page, which
  // finds it open.
  EXPECT_EQ(c.pauseMenu.state, CTalkModePauseMenu::kOpening);
}

TEST_F(TalkPlayerScreens, LeavingTheStoryAsksFirstAndEndsWithItsCode) {
  core::g_BtlSetting.single_play_kind = core::kSinglePlayCsStory;
  Begin("One\n\nTwo\n\n\\e");
  OpenPause();
  Choose(4);
  ASSERT_EQ(c.pauseMenu.busy, 1);
  c.pauseMenu.dialog.answer = 1;  // no
  c.pauseMenu.dialog.Finish();
  RunFrames(c, 10, [] { return false; });
  EXPECT_EQ(c.state, kStatePauseMenu);
  EXPECT_EQ(c.pauseMenu.state, CTalkModePauseMenu::kOpen);
  // The declined question left the cursor on the leave item, so deciding again asks the same
  // question.
  Frame(c, {kKeyDecide, kKeyDecide2});
  c.pauseMenu.dialog.answer = 2;  // yes
  c.pauseMenu.dialog.Finish();
  RunFrames(c, 10, [&] { return c.state != kStatePauseMenu; });
  EXPECT_EQ(c.state, kStateEnding);
  EXPECT_EQ(c.endCode, 6);
}

TEST_F(TalkPlayerScreens, AnOptionPageHidesTheMenuAtOnceAndTheMenuComesBackOpen) {
  Begin("One\n\n\\e");
  OpenPause();
  Choose(8);
  // No frames are run after Choose: the item has no closing fade, so the page is up in the very
  // frame of the push.
  EXPECT_EQ(c.state, kStateSoundOptions);
  EXPECT_FALSE(c.PauseMenuOpen());
  EXPECT_EQ(options::COptionCS::GetOpenPage(), 1);
  // The page is left (as its back item would).
  options::COptionCS::Release();
  options::COptionCS::Init(-1, 798, *sysdata_);  // a closed page: finished at once
  Frame(c, {});
  EXPECT_EQ(c.state, kStatePauseMenu);
  EXPECT_TRUE(c.PauseMenuOpen());
  EXPECT_EQ(c.pauseMenu.state, CTalkModePauseMenu::kOpen) << "no opening fade";
}

// The log copies a voice into the entry of the message it was played for, and replays it on
// players of its own, separate from the controller's. The cursor starts on the newest entry, so
// reaching the voiced one takes a push up.
TEST_F(TalkPlayerScreens, TheLogKeepsEachMessageWithItsVoiceAndReplaysIt) {
  Begin("\\@VOICE_PLAY@<0,\"hello\",90>\nchr_a\nOne\n\nTwo\n\n\\e");
  ASSERT_EQ(c.backLog.EntryCount(), 1);
  EXPECT_EQ(c.backLog.entries[0].voice.hasVoice, 1);
  EXPECT_EQ(c.backLog.entries[0].voice.file, "hello");
  EXPECT_EQ(c.backLog.entries[0].voice.parameter, 90);
  Frame(c, {kKeyDecide});
  ASSERT_EQ(c.backLog.EntryCount(), 2);
  EXPECT_EQ(c.backLog.entries[1].voice.hasVoice, 0) << "a voice belongs to its own message";
  // The log key opens it over the waiting message.
  Frame(c, {kKeyBackLog});
  ASSERT_EQ(c.state, kStateBackLog);
  RunFrames(c, 12, [] { return false; });
  // The second message has no voice: decide there plays nothing.
  Frame(c, {kKeyDecide, kKeyDecide2});
  EXPECT_FALSE(c.backLog.voices[0].stream.Open());
  Frame(c, {kKeyUp, kKeyUpHeld});
  Frame(c, {});
  EXPECT_EQ(c.backLog.cursor, 0);
  Frame(c, {kKeyDecide, kKeyDecide2});
  EXPECT_TRUE(c.backLog.voices[0].stream.IsPlaying());
  EXPECT_NE(c.backLog.voices[0].stream.path.find("hello.wav"), std::string::npos) << c.backLog.voices[0].stream.path;
  EXPECT_EQ(c.lastVoice.recorded, 0) << "a replay is not the message's voice";
  Frame(c, {kKeyCancel, kKeyCancel2});
  // Checked right after the cancel's frame, so the voice stops when the closing begins and not
  // when the fade has ended.
  EXPECT_FALSE(c.backLog.voices[0].stream.IsPlaying()) << "closing stops the replay";
  RunFrames(c, 12, [&] { return c.state != kStateBackLog; });
  EXPECT_EQ(c.state, kStateKeyWait);
  Frame(c, {kKeyDecide});
  EXPECT_EQ(c.state, kStateEnded);
}

TEST_F(TalkPlayerScreens, ADeviceResetDrawsTheMessageAgainUntilTheTalkIsReleased) {
  Begin("chr_a\nOne line\nand another\n\n\\e");
  const int32_t glyphs = c.messageBody.glyphCount;
  ASSERT_GT(glyphs, 0);
  // The reset leaves the message's picture empty; its hook draws it again.
  c.messageBody.ClearText();
  // The controller registers the hook and the test calls it directly in place of a real reset.
  // Release has to take it away again, or a later reset would reach a talk that is gone.
  ASSERT_NE(gfx::GetDeviceResetHook(), nullptr);
  gfx::GetDeviceResetHook()();
  EXPECT_EQ(c.messageBody.glyphCount, glyphs);
  c.Release();
  EXPECT_EQ(gfx::GetDeviceResetHook(), nullptr);
}

// Laid out again (a device reset, the message page closed), a message half
// shown comes whole, in the fonts the configuration names now; behind the
// log its count is left as it was.
TEST_F(TalkPlayerScreens, ALayoutAgainShowsTheMessageWholeInTheCurrentFonts) {
  SetTalkSetting(*sysdata_, 1, 0);  // messages appear letter by letter
  // Begin cannot be used here: it expects the key wait within five frames, and this message is
  // still being revealed then.
  Write(talktest::kScript, "chr_a\nA message long enough to take a while\n\n\\e");
  StartTalk(c);
  RunFrames(c, 5, [&] { return c.state == kStateReveal && c.revealCount > 0; });
  ASSERT_EQ(c.state, kStateReveal);
  // Without a message that is really half shown, the equal counts after the new layout would prove
  // nothing.
  ASSERT_LT(c.revealCount, c.revealTotal);
  Write(kArcadeMessageConfigPath, "[MESSAGE]\nNORMAL_FONT_H=30\nRUBY_FONT_H=10\nCORRECT_ADD_LINE_H=6\n");
  ASSERT_TRUE(TalkMessageConfig_Load(kArcadeMessageConfigPath));
  c.RelayoutText();
  EXPECT_EQ(c.messageFonts.normal, 30);
  EXPECT_GT(c.revealTotal, 0);
  EXPECT_EQ(c.revealCount, c.revealTotal);
  c.state = kStateBackLog;
  // A fresh count would replace this 5 with the message's own length. It stays, and revealCount is
  // brought to it.
  c.revealTotal = 5;
  c.RelayoutText();
  EXPECT_EQ(c.revealTotal, 5);
  EXPECT_EQ(c.revealCount, 5);
}

TEST_F(TalkPlayerScreens, TheSoundPageSetsTheTalksOwnPlayersAtOnce) {
  Begin("One\n\n\\e");
  audio::SetSoundAttractFlag(0);
  // Starting from 10000 makes the later comparison meaningful: a smaller value can only come from
  // ApplySoundSettings. Voices take channel 1 and sound effects channel 0.
  for (CTalkSoundVoice& v : c.voices) v.stream.SetOptionVolume(10000);
  sysdata_->master_volume = 40;
  c.ApplySoundSettings();
  EXPECT_EQ(c.voices[0].stream.optionVolume, audio::GetChannelVolume(1));
  EXPECT_LT(c.voices[0].stream.optionVolume, 10000) << "the master volume scales the voices";
  EXPECT_EQ(c.se[2].stream.optionVolume, audio::GetChannelVolume(0));
}

TEST_F(TalkPlayerScreens, EndingAutomaticAdvanceShowsOnTheMenusSeventhItem) {
  SetTalkSetting(*sysdata_, 0, 0);
  Begin("One\n\nTwo\n\n\\e");
  // The item is found by its position, not its id, so the menu must have at least seven before
  // items[6] is touched.
  ASSERT_GE(c.pauseMenu.ItemCount(), 7);
  c.pauseMenu.items[6]->choices = {"auto", "by hand"};
  EXPECT_EQ(c.autoAdvance, 1);
  Frame(c, {kKeyDecide});
  EXPECT_EQ(c.autoAdvance, 0);
  // Choice 1 is "by hand": the push that ended automatic advance also moved the item's choice from
  // the controller's side.
  EXPECT_EQ(c.pauseMenu.items[6]->currentChoice, 1);
}

TEST_F(TalkPlayerScreens, TheTalkSettingsAreTheSaveDatasAndAChangeIsToBeSaved) {
  // The pending mark is shared, and the fixture's own settings may have raised it. SetUp left
  // setting 0 at 1, so writing 1 again is no change.
  save::sysdata::ClearSavePending();
  SetTalkSetting(*sysdata_, 0, 1);
  EXPECT_EQ(save::sysdata::SavePending(), 0) << "no change, nothing to save";
  SetTalkSetting(*sysdata_, 0, 0);
  EXPECT_EQ(sysdata_->talk_a, 0u);
  EXPECT_EQ(save::sysdata::SavePending(), 1);
  // Written straight into the record, past the setter, to show that TalkSetting reads the save
  // data itself: setting 0 is talk_a and setting 1 is talk_b.
  sysdata_->talk_b = 1;
  EXPECT_EQ(TalkSetting(*sysdata_, 1), 1);
}

}  // namespace
