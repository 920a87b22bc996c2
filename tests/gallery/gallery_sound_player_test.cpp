// The gallery's sound player without speakers: an output that records what
// it was asked, pads driven frame by frame, the lists from small files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/gallery_win_demo.h"
#include "core/mode_words.h"
#include "gallery/gallery_sound_player.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "save/play_points.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"
#include "scene/color_fade.h"
#include "scene/scene_control.h"

using namespace gallery;

namespace {

namespace sd = save::sysdata;

// The process id keeps test processes that run at the same time out of each other's files.
const std::filesystem::path kRoot =
    std::filesystem::temp_directory_path() / ("gallery_sound_tests_" + std::to_string(::getpid()));

struct RootCleanup {
  // Runs at program exit. g_cleanup is defined after kRoot, so it is destroyed first and the path
  // is still valid here. The error_code overload keeps a failed removal from throwing out of the
  // destructor.
  ~RootCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(kRoot, ec);
  }
} g_cleanup;

void WriteFile(const std::string& name, const std::string& text) {
  const std::filesystem::path path = kRoot / "System/str_jp" / name;
  std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps the \r\n in the text as written on each platform. The temporary stream is
  // closed at the end of the statement, so the file is complete before a test reads it.
  std::ofstream(path, std::ios::binary) << text;
}

// Voices "play" until the test ends them; the music is one number.
struct FakeOutput : GallerySoundOutput {
  std::vector<std::string> loaded;
  // Indexed by the entry's position in the opened list, not by its sound number. A test writes
  // false here to make a voice end by itself.
  std::vector<bool> playing = std::vector<bool>(kSoundEntriesMax, false);
  // Counts PlayVoice only, not ResumeVoice, so a test can tell a restart from a resume.
  int32_t voice_starts = 0;
  int32_t music = -1;
  bool music_paused = false;
  // Keeps the order of the starts even after StopMusic has set the current number back to -1.
  std::vector<int32_t> music_started;
  float scale = 1.0f;
  bool LoadVoice(int32_t, const std::string& path) override {
    loaded.push_back(path);
    // A path containing "missing" stands for a file that can't be loaded.
    return path.find("missing") == std::string::npos;
  }
  void PlayVoice(int32_t e) override {
    playing[static_cast<size_t>(e)] = true;
    ++voice_starts;
  }
  void PauseVoice(int32_t e) override { playing[static_cast<size_t>(e)] = false; }
  void ResumeVoice(int32_t e) override { playing[static_cast<size_t>(e)] = true; }
  void StopVoice(int32_t e) override { playing[static_cast<size_t>(e)] = false; }
  bool VoicePlaying(int32_t e) override { return playing[static_cast<size_t>(e)]; }
  void ReleaseVoices() override {}
  void PlayMusic(int32_t n) override {
    music = n;
    music_paused = false;
    music_started.push_back(n);
  }
  void PauseMusic() override { music_paused = true; }
  void RestartMusic() override { music_paused = false; }
  void StopMusic() override { music = -1; }
  // Paused music reports -1 although its number is kept, so after a RestartMusic the same number
  // is reported again.
  int32_t PlayingMusic() override { return music_paused ? -1 : music; }
  void SetMusicScale(float s) override { scale = s; }
};

constexpr uint8_t kNeutral = 0, kDown = 2, kUp = 8;

class GallerySoundPlayer_ : public ::testing::Test {
 protected:
  // Each test gets fresh lists, save data and input, because these are shared by the whole process
  // and a test may rewrite a list file.
  void SetUp() override {
    input::ResetPadInputState();
    input::SetButtonRole(1);
    // The second cell is the group, with -1 for music, and the third the sound number. Cells nine
    // and ten are the unlock kind and its param: Cheer costs 300, Taunt 200, and Secret needs
    // character 1 to have been used. For music the file cell holds the music's number, 40 or 0.
    WriteFile("SoundList.csv",
              "h\r\nh\r\n"
              "0,0,0,a0,Ready,v/a_ready,0,0,0,0,1,first\r\n"
              "1,0,1,a1,Cheer,v/a_cheer,1,0,1,300,1,\r\n"
              "2,0,2,a2,Taunt,v/a_taunt,0,0,1,200,1,\r\n"
              "3,1,3,b0,Other,v/b_ready,0,0,0,0,1,\r\n"
              "4,0,4,a3,Secret,v/missing,0,0,3,1,1,\r\n"
              "5,-1,1024,m0,Menu,40,0,0,0,0,1,\r\n"
              "6,-1,1025,m1,Battle,0,0,0,0,0,1,\r\n");
    // After the name come the kind, the message and the partner. The first demo names message 3;
    // the second names 200, which lies outside 0..127 and so names none.
    WriteFile("WinnerDemoList.csv", "h\r\nh\r\n0,0,0,0,w0,Wins,0,3,-1,1,0,\r\n0,0,0,1,w1,Bad,0,200,-1,1,0,\r\n");
    std::string texts;
    // Each line carries its own index, so LastMessage shows which text the player chose.
    for (int i = 0; i < kSoundTexts; ++i) texts += "text " + std::to_string(i) + "\r\n";
    WriteFile("GallerySoundText.csv", texts);
    core::SetDataRoot(kRoot.string());
    sd::Reset();
    scene::ScreenFade_Stop();
  }
  void TearDown() override { player.Release(); }

  // One frame in the gallery's order: pads, then the fade, then the player. While a fade is active
  // the player isn't called, so a press made then is lost to it, and closed keeps the value of the
  // last update.
  void Frame(uint8_t dir = kNeutral, std::initializer_list<int> buttons = {}) {
    input::PadRecord raw;
    raw.raw_dir = input::MakeDirWord(dir, 0xFF, 0xFF);
    raw.raw_device_dir = raw.raw_dir;
    for (int b : buttons) raw.raw_buttons[b] = 1;
    input::MainPadInput().SetRawRecord(0, raw);
    input::MainPadInput().UpdateLogicalStates();
    // The gallery steps the fades and calls the player only between them.
    scene::UpdateColorFade();
    if (scene::IsColorFadeActive()) return;
    const GallerySoundStep step = player.Update();
    closed = step == GallerySoundStep::kClosed;
    if (step == GallerySoundStep::kPlaysWinDemo) ++win_demos;
  }
  void Idle(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // The frames after the press have nothing held, so the button is released and the next Press
  // counts as a new one.
  void Press(std::initializer_list<int> buttons, int settle = 2) {
    Frame(kNeutral, buttons);
    Idle(settle);
  }
  void Move(uint8_t dir) {
    Frame(dir);
    Idle(1);
  }
  void Open(int32_t group, bool list_mode = true) {
    player.Open(group, list_mode, 30);
    // Gives the fade-in time to end, since the player takes no input before that. A failed ASSERT
    // here leaves only this helper, not the test that called it.
    Idle(20);
    ASSERT_TRUE(player.Showing());
  }
  // A yes/no question opens on "no": up to "yes", decide.
  void AnswerYes() {
    // The wait lets the question come up before the cursor is moved; the 20 frames after the
    // decision let it close or be replaced by a message.
    Idle(12);
    Move(kUp);
    Press({input::kPadFaceA}, 20);
  }

  // Declared before the player, which holds a pointer to it, so it is destroyed after the player.
  FakeOutput out;
  CGallerySoundPlayer player{&out};
  bool closed = false;
  // The frames handed over to the win demo scene.
  int win_demos = 0;
};

TEST(GallerySoundLists, AGroupKeepsItsRowsInFileOrderUpTo128) {
  std::string text = "h\r\nh\r\n5,3,5,k,T,f,0,0,0,0,1,c\r\n6,2,1030,x,X,f,0,0,0,0,1,\r\n";
  // The group argument picks the rows: group 3 has only number 5, flag 1029, and group 2 only
  // number 1030, flag 3078.
  EXPECT_EQ(SoundEntries_Parse(text, 3, "t").size(), 1u);
  EXPECT_EQ(SoundEntries_Parse(text, 3, "t")[0].flag_id, 1029);
  EXPECT_EQ(SoundEntries_Parse(text, 2, "t")[0].flag_id, 3078);
  for (int i = 0; i < 130; ++i) text += "0,7," + std::to_string(i) + ",k,T,f\r\n";
  const std::vector<SoundEntry> many = SoundEntries_Parse(text, 7, "t");
  // Of the 130 rows added for group 7 the first 128 are kept, numbers 0 to 127, so the last one
  // must carry the flag of 127.
  ASSERT_EQ(many.size(), 128u);
  EXPECT_EQ(many.back().flag_id, SoundFlagId(127));
  // A win message outside 0..127 names none.
  const std::vector<WinDemoEntry> demos =
      WinDemoEntries_Parse("h\r\nh\r\n0,0,0,5,w,W,0,9,-1\r\n0,0,0,6,w,W,0,-3,-1\r\n0,0,0,7,w,W,0,128,-1\r\n", 0, "t");
  // A row with a bad message is still listed. Its message becomes -1, checked just past the upper
  // end with 128 and below zero with -3.
  ASSERT_EQ(demos.size(), 3u);
  EXPECT_EQ(demos[0].flag_id, 2053);
  EXPECT_EQ(demos[0].message, 9);
  EXPECT_EQ(demos[1].message, -1);
  EXPECT_EQ(demos[2].message, -1);
}

TEST_F(GallerySoundPlayer_, AVoiceDecidedTwicePausesAndResumesWithTheMusicLowered) {
  Open(0);
  // Group 0 has four of the seven rows; the others belong to group 1 and to the music.
  ASSERT_EQ(player.Sounds().size(), 4u);
  EXPECT_EQ(out.loaded.front(), "./se/v/a_ready");
  EXPECT_TRUE(IsGalleryItemUnlocked(SoundFlagId(0)));
  EXPECT_FALSE(IsGalleryItemUnlocked(SoundFlagId(4))) << "its character has not played";
  Press({input::kPadFaceA});
  EXPECT_EQ(player.Playing(), 0);
  EXPECT_TRUE(out.playing[0]);
  EXPECT_FLOAT_EQ(out.scale, 0.5f);
  EXPECT_EQ(player.PlayIconFrame(), 1);
  EXPECT_TRUE(sd::IsGalleryItemSeen(SoundFlagId(0)));
  // The output now reports the voice as not playing, just as if it had ended, and Press runs two
  // more frames. The player must go by its own paused state here, or the voice would be dropped
  // and could not be resumed.
  Press({input::kPadFaceA});
  EXPECT_TRUE(player.Paused());
  EXPECT_FALSE(out.playing[0]);
  EXPECT_FLOAT_EQ(out.scale, 1.0f);
  Press({input::kPadFaceA});
  EXPECT_FALSE(player.Paused());
  EXPECT_TRUE(out.playing[0]);
  EXPECT_FLOAT_EQ(out.scale, 0.5f);
  // Square stops it: the icon back to rest, the music up again.
  Press({input::kPadFaceX});
  EXPECT_EQ(player.Playing(), -1);
  EXPECT_EQ(player.PlayIconFrame(), 0);
  EXPECT_FLOAT_EQ(out.scale, 1.0f);
}

TEST_F(GallerySoundPlayer_, AVoiceThatEndsRestartsOnlyWhenLooping) {
  Open(0);
  Press({input::kPadFaceA});
  // The player learns of the end by asking VoicePlaying on its next update, so one frame is
  // enough.
  out.playing[0] = false;  // the voice ends
  Idle(1);
  EXPECT_EQ(player.Playing(), -1);
  EXPECT_EQ(player.PlayIconFrame(), 0);
  EXPECT_FLOAT_EQ(out.scale, 1.0f);
  Press({input::kPadFaceY});
  EXPECT_TRUE(player.Looping());
  Press({input::kPadFaceA});
  // Taken after the first start, so the one extra start counted below comes from the loop alone.
  const int32_t starts = out.voice_starts;
  out.playing[0] = false;
  Idle(1);
  EXPECT_EQ(player.Playing(), 0);
  EXPECT_EQ(out.voice_starts, starts + 1);
}

TEST_F(GallerySoundPlayer_, BuyingOneAtItsPriceAndBuyingAllWithTooFewPoints) {
  // Exactly the price of Cheer: a purchase must succeed when it leaves 0 points.
  PlayPoints_Set(300);
  Open(0);
  Move(kDown);
  EXPECT_EQ(player.Cursor(), 1);
  Press({input::kPadFaceA});
  ASSERT_TRUE(player.DialogOpen());
  AnswerYes();
  EXPECT_FALSE(player.DialogOpen());
  EXPECT_TRUE(IsGalleryItemUnlocked(SoundFlagId(1)));
  EXPECT_EQ(PlayPoints_Get(), 0u);
  // All that is left costs 200; with 199 points nothing is unlocked.
  PlayPoints_Set(199);
  // Start offers all that is left to buy. Only Taunt counts, at 200: Ready is free, Cheer is
  // already bought, and Secret is earned by play and has no price.
  Press({input::kPadStart});
  ASSERT_TRUE(player.DialogOpen());
  AnswerYes();
  ASSERT_TRUE(player.DialogOpen());
  EXPECT_EQ(player.LastMessage(), "text 1");
  EXPECT_FALSE(IsGalleryItemUnlocked(SoundFlagId(2)));
  EXPECT_EQ(PlayPoints_Get(), 199u);
  // The message about too few points must be closed by a press of its own before Start can open a
  // new question.
  Idle(12);
  Press({input::kPadFaceA}, 20);
  EXPECT_FALSE(player.DialogOpen());
  PlayPoints_Set(200);
  Press({input::kPadStart});
  AnswerYes();
  EXPECT_TRUE(IsGalleryItemUnlocked(SoundFlagId(2)));
  EXPECT_EQ(PlayPoints_Get(), 0u);
  // Nothing left to buy: the one-button message.
  Press({input::kPadStart});
  EXPECT_EQ(player.LastMessage(), "text 14");
}

TEST_F(GallerySoundPlayer_, AVoiceOfAPlayedCharacterUnlocksAndAMissingFilePlaysNothing) {
  sd::Chara(1)->use_count = 1;
  Open(0);
  // The flag id uses the sound number 4, while Cursor and Playing use the position in the group's
  // list, which is 3 because number 3 belongs to another group.
  EXPECT_TRUE(IsGalleryItemUnlocked(SoundFlagId(4)));
  Move(kUp);
  EXPECT_EQ(player.Cursor(), 3) << "up from the first wraps to the last";
  Press({input::kPadFaceA});
  EXPECT_EQ(player.Playing(), 3);
}

TEST_F(GallerySoundPlayer_, LeavingTheMusicListStartsTheGallerysMusicAgain) {
  Open(-1);
  ASSERT_EQ(player.Sounds().size(), 2u);
  EXPECT_TRUE(out.loaded.empty()) << "music has no voice files";
  // The music list opens with looping on, whereas a voice list starts with it off until it is
  // switched on.
  EXPECT_TRUE(player.Looping());
  Move(kDown);
  Press({input::kPadFaceA});
  // The second music row names number 0, a valid music; only -1 means that none plays.
  EXPECT_EQ(out.music, 0);
  Press({input::kPadFaceA});
  EXPECT_TRUE(out.music_paused);
  // Leaves while the chosen music is paused: the gallery's own music must be started anew, not the
  // paused one resumed. The 20 frames cover the fade that comes before the player reports closed.
  Press({input::kPadFaceB}, 20);
  EXPECT_TRUE(closed);
  ASSERT_FALSE(out.music_started.empty());
  EXPECT_EQ(out.music_started.back(), kGalleryMusic);
  EXPECT_FALSE(player.Showing());
}

// A seen win demo is asked of the win demo scene (scene 12) once the fade
// to black has ended; an unseen one is not. Back from the demo (the scene
// came back with entry code 0) the list fades in with the gallery's music;
// closing clears the request.
TEST_F(GallerySoundPlayer_, ASeenWinDemoIsPlayedByTheWinDemoSceneAndTheListComesBack) {
  // The request, the scene number and the entry code are process-wide, so they are set to known
  // values before the list opens.
  core::GalleryWinDemo_Clear();
  scene::g_SceneControl.scene_no = scene::scene_no::kGallery;
  core::SceneEntryCode = 0;
  Open(0, false);
  ASSERT_EQ(player.WinDemos().size(), 2u);
  Press({input::kPadFaceA});
  EXPECT_FALSE(sd::IsGalleryItemSeen(WinDemoFlagId(0))) << "its message has never been shown";
  EXPECT_EQ(core::GalleryWinDemo().play, 0);
  EXPECT_FALSE(player.StartingWinDemo());
  // Character 0 and message 3 are what the first row names. This is the flag of the message
  // itself, not the gallery's seen flag, which is set only when the demo is played.
  save::sysdata::MarkWinMessageSeenBit(0, 3);
  // Sets a mode other than 0, so the check below proves that starting the demo resets it.
  core::g_BtlSetting.SetMode(1, 8);
  // A single frame instead of Press, so the request can be checked before the fade runs on and the
  // frame is handed over.
  Frame(kNeutral, {input::kPadFaceA});
  EXPECT_TRUE(sd::IsGalleryItemSeen(WinDemoFlagId(0)));
  // A reference to the live request: the later checks through r see what the player has changed
  // since.
  const core::GalleryWinDemoRequest& r = core::GalleryWinDemo();
  EXPECT_EQ(r.play, 1);
  EXPECT_EQ(r.open, 1);
  EXPECT_EQ(r.chara, 0);
  EXPECT_EQ(r.message, 3);
  EXPECT_EQ(r.kind, 0);
  EXPECT_EQ(core::g_BtlSetting.GetGameMode(), 0) << "the demo follows no mode's rules";
  EXPECT_EQ(win_demos, 0) << "not before the fade has ended";
  // The gallery stops calling the player once it has handed the frame over.
  for (int i = 0; i < 20 && win_demos == 0; ++i) Frame();
  EXPECT_EQ(win_demos, 1);
  EXPECT_FALSE(player.Showing());
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kGallery) << "the dispatcher stores the change";
  // The demo ran; the scene came back.
  out.music_started.clear();
  // Calling the player again stands for the scene's return. No Open is called, so the list must
  // come back from the state the player kept.
  Idle(20);
  EXPECT_TRUE(player.Showing());
  EXPECT_EQ(player.Cursor(), 0) << "the list is the one left";
  EXPECT_EQ(r.play, 0);
  EXPECT_EQ(r.open, 1);
  // Comparing the whole vector also proves that the music was started just once.
  EXPECT_EQ(out.music_started, std::vector<int32_t>{kGalleryMusic});
  Press({input::kPadFaceB}, 20);
  EXPECT_TRUE(closed);
  EXPECT_EQ(r.open, 0);
}

// A demo of the streak kinds has one message: the request names message 0
// whatever the row says, and a row without a partner gets one drawn.
TEST_F(GallerySoundPlayer_, AStreakDemoAsksForMessageZero) {
  // Replaces the list from SetUp and must come before Open, which reads it. The row has kind 2 and
  // message 5.
  WriteFile("WinnerDemoList.csv", "h\r\nh\r\n0,0,0,0,w0,Streak,2,5,-1,1,0,\r\n");
  Open(0, false);
  // The seen check still uses the row's own message 5, though the request then carries 0.
  save::sysdata::MarkWinMessageSeenBit(0, 5);
  Frame(kNeutral, {input::kPadFaceA});
  EXPECT_EQ(core::GalleryWinDemo().kind, 2);
  EXPECT_EQ(core::GalleryWinDemo().message, 0);
  // The request outlives the fixture and would otherwise still be set for the next test.
  core::GalleryWinDemo_Clear();
}

}  // namespace
