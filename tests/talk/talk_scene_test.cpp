// The talk's scene: the quake, the picture codes and stage positions, the
// picture layers (motions, fades, faces, emotion moves) and the commands
// that move characters, fade the screen and shake it, run through a
// controller whose pictures come from a loader that needs no device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/bgm_player.h"
#include "audio/sound_device.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "gfx/dx_texture.h"
#include "save/sys_save_data.h"
#include "talk/message_config.h"
#include "talk/message_draw.h"
#include "talk_null_hosts.h"
#include "talk/talk_controller.h"
#include "talk/talk_picture.h"
#include "talk/talk_quake.h"
#include "talk/talk_sound.h"
#include "talk/talk_window.h"
#include "scene/part_anime.h"
#include "talk_fixture.h"

namespace {

using namespace talk;
using talktest::Frame;
using talktest::RunFrames;
using talktest::StartTalk;

// ---- the quake ----

TEST(TalkQuake, AShakeStaysInItsBoxUntilItIsStopped) {
  TalkQuake q;
  const int32_t amplitude[] = {10};
  q.Start(1, amplitude, 1);
  for (int i = 0; i < 300; ++i) {
    q.Update();
    ASSERT_GE(q.x, -5);
    ASSERT_LT(q.x, 5);
    ASSERT_GE(q.y, -5);
    ASSERT_LT(q.y, 5);
  }
  q.Start(0, nullptr, 0);
  q.Update();
  EXPECT_EQ(q.kind, TalkQuake::kStopped);
  EXPECT_EQ(q.x, 0);
  EXPECT_EQ(q.y, 0);
}

TEST(TalkQuake, ADyingShakeEndsAfterItsFramesStill) {
  struct Case {
    int32_t frames;
    int updates_running;  // updates after which it still runs
  };
  for (const Case& c : {Case{60, 59}, Case{1, 0}, Case{0, 0}, Case{-3, 0}}) {
    TalkQuake q;
    const int32_t values[] = {12, c.frames};
    q.Start(2, values, 2);
    for (int i = 0; i < c.updates_running; ++i) q.Update();
    EXPECT_EQ(q.kind, TalkQuake::kSineShake) << c.frames;
    q.Update();
    EXPECT_EQ(q.kind, TalkQuake::kStopped) << c.frames;
    EXPECT_EQ(q.x, 0) << c.frames;
    EXPECT_EQ(q.y, 0) << c.frames;
  }
}

// The one-axis kinds: 3 shakes only y, 4 only x, each within [-a/2, a/2).
TEST(TalkQuake, TheOneAxisKindsShakeTheirOwnAxis) {
  const int32_t amplitude[] = {8};
  for (const int32_t asked : {3, 4}) {
    TalkQuake q;
    q.Start(asked, amplitude, 1);
    bool moved = false;
    for (int i = 0; i < 200; ++i) {
      q.Update();
      const int32_t along = asked == 3 ? q.y : q.x;
      const int32_t across = asked == 3 ? q.x : q.y;
      ASSERT_EQ(across, 0) << asked;
      ASSERT_GE(along, -4) << asked;
      ASSERT_LT(along, 4) << asked;
      moved = moved || along != 0;
    }
    EXPECT_TRUE(moved) << asked;
  }
}

// Each draw turns the curved quakes' direction word: kinds 5 and 7 negate
// it (the stage swings to and fro), kind 6 toggles its low bit; the other
// kinds keep it.
TEST(TalkQuake, EachDrawTurnsTheCurvedQuakesDirection) {
  const struct {
    int32_t kind, before, after;
  } cases[] = {{TalkQuake::kSineA, 1, -1},      {TalkQuake::kSineShake, -1, 1}, {TalkQuake::kSineB, 0, 1},
               {TalkQuake::kSineB, 3, 2},       {TalkQuake::kShake, 1, 1},      {TalkQuake::kDecay, 5, 5}};
  for (const auto& k : cases) {
    TalkQuake q;
    q.kind = k.kind;
    q.p[4] = k.before;
    q.FlipDirection();
    EXPECT_EQ(q.p[4], k.after) << k.kind << " " << k.before;
  }
}

TEST(TalkQuake, AStartReplacesARunningQuakeAndALockedOneStays) {
  TalkQuake q;
  const int32_t big[] = {40};
  q.Start(1, big, 1);
  for (int i = 0; i < 5; ++i) q.Update();
  const int32_t small[] = {6};
  q.Start(3, small, 1);
  EXPECT_EQ(q.kind, TalkQuake::kVertical);
  q.Update();
  // Only the vertical axis shakes: the old shake's x is gone.
  EXPECT_EQ(q.x, 0);
  EXPECT_GE(q.y, -3);
  EXPECT_LT(q.y, 3);
  q.level = TalkQuake::kLockLevel + 1;
  q.Start(0, nullptr, 0);
  EXPECT_EQ(q.kind, TalkQuake::kVertical);
  // A negative amplitude from a script shakes nothing, and breaks nothing.
  TalkQuake n;
  const int32_t negative[] = {-10};
  n.Start(1, negative, 1);
  n.Update();
  EXPECT_EQ(n.x, 5);
}

// ---- codes and stage positions ----

TEST(TalkPictureCodes, FramesFacingAndEventPriorities) {
  const int32_t frames[][2] = {{0, 30}, {1, 30}, {2, 0}, {3, 60}, {4, 120}, {5, 180}, {6, 240}, {7, 1}, {9, 1}};
  for (const auto& f : frames) EXPECT_EQ(TalkFramesCode(f[0]), f[1]) << f[0];
  EXPECT_EQ(TalkFramesPreset(-2), 120);
  EXPECT_EQ(TalkFramesPreset(45), 45);
  const int32_t facing[][3] = {{0, 100, kTalkMirrorKeep}, {1, 640, 1}, {1, 639, 0}, {2, 639, 1},
                               {2, 640, 0},              {3, 0, 0},   {4, 900, 1}, {5, 0, 0}};
  for (const auto& f : facing) EXPECT_EQ(TalkFacingCode(f[0], f[1]), f[2]) << f[0] << " " << f[1];
  EXPECT_EQ(TalkEventCGPriority(1), 590);
  EXPECT_EQ(TalkEventCGPriority(4), 0);
}

TEST(TalkStagePositions, PathsFromBothSides) {
  // In 320, out 400, back 100, front 60, shake margin 16.
  const TalkStage s = TalkStage::FromOffsets(320, 400, 100, 60, 16);
  EXPECT_EQ(s.rightBackOut, 1580);  // the right out position less the back offset
  EXPECT_EQ(s.standY, 736);
  struct Case {
    int32_t side, code;
    int32_t start_x, end_x;
  };
  const Case cases[] = {
      {0, 1, -400, 320},  {0, 2, 1680, 960},  {1, 1, 1680, 960},   {1, 2, -400, 320}, {0, 3, -500, 220},
      {0, 21, 320, 220},  {0, 31, 220, 320},  {0, 41, 1680, 640},  {0, 44, 640, 640}, {1, 45, 1680, 740},
      {0, 52, 123, 640},  {0, 54, 123, 740},  {0, 99, 123, 77},    {0, 0, 123, 123},
      {0, 50, 123, 320},  {0, 51, 123, 960},
  };
  for (const Case& c : cases) {
    TalkPos start{123, 5};
    TalkPos end{77, 6};
    s.InPath(c.side, c.code, &start, &end);
    EXPECT_EQ(start.x, c.start_x) << c.side << " " << c.code;
    EXPECT_EQ(end.x, c.end_x) << c.side << " " << c.code;
  }
  TalkPos end{};
  s.OutPath(0, 5, TalkPos{380, 736}, &end);  // 60 right of the left in position
  EXPECT_EQ(end.x, -340);
  s.OutPath(1, 2, TalkPos{960, 736}, &end);
  EXPECT_EQ(end.x, -400);
}

TEST(TalkStagePositions, PartnersShareASide) {
  const TalkStage s = TalkStage::FromOffsets(320, 400, 100, 60, 16);
  TalkStage::SidePair r;
  ASSERT_TRUE(s.ResolveSidePair(320, 320, &r));
  EXPECT_EQ(r.ownX, 380);
  EXPECT_TRUE(r.movePartner);
  EXPECT_EQ(r.partnerX, 220);
  ASSERT_TRUE(s.ResolveSidePair(320, 380, &r));
  EXPECT_EQ(r.ownX, 220);
  EXPECT_FALSE(r.movePartner);
  // The right front position is known like the other three.
  ASSERT_TRUE(s.ResolveSidePair(900, 960, &r));
  EXPECT_EQ(r.ownX, 900);
  EXPECT_TRUE(r.movePartner);
  EXPECT_EQ(r.partnerX, 1060);
  EXPECT_FALSE(s.ResolveSidePair(320, 500, &r));
  EXPECT_FALSE(s.ResolveSidePair(500, 320, &r));
  int32_t in_x = 0;
  EXPECT_TRUE(s.FrontBackToIn(1060, &in_x));
  EXPECT_EQ(in_x, 960);
}

// ---- layers ----

int g_loads = 0;

// Pictures without a device: a texture record of the picture's size (360
// by 560) for every name whose PNG is there.
gfx::DxTexHandle FakeLoad(const char* base) {
  ++g_loads;
  if (!core::FileExists((std::string(base) + ".png").c_str())) return nullptr;
  return gfx::CreateDxTexture(nullptr, 360, 560);
}

class TalkLayerTest : public talktest::TalkDataTest {
 protected:
  void SetUp() override {
    TalkDataTest::SetUp();
    SetTalkPictureLoader(&FakeLoad);
    g_loads = 0;
    for (int set = 1; set <= 3; ++set)
      for (int face = 0; face < 4; ++face) Write(CTalkCharaCGObject::MakeFaceFileName(set, face) + ".png", "x", true);
  }
  void TearDown() override {
    SetTalkPictureLoader(nullptr);
    TalkDataTest::TearDown();
  }
  // The system data the controllers are handed (their talk settings).
  const std::unique_ptr<save::sysdata::SysSaveData> sysdata_ = save::sysdata::NewRecord();
};

TEST_F(TalkLayerTest, AMotionOfNoFramesIsAtItsEndAtOnce) {
  CTalkChara c;
  ASSERT_TRUE(c.SetFace(1, 0));
  c.StartMotionEaseOut(0, -400, 736, 320, 736, 0, 255, 0, 0, -1);
  EXPECT_EQ(c.picture.x, 320);
  EXPECT_EQ(c.picture.opacity, 255);
  EXPECT_FALSE(c.IsBusy());
  // Thirty frames: moving until the thirtieth update, then at the end.
  c.StartMotionEaseIn(0, 320, 736, 1680, 736, 255, 0, 30, 1, -1);
  EXPECT_EQ(c.picture.mirror, 1);
  c.releaseWhenStill = 1;
  for (int i = 0; i < 29; ++i) c.Update();
  EXPECT_TRUE(c.IsBusy());
  EXPECT_GT(c.picture.x, 320);
  EXPECT_LT(c.picture.x, 1680);
  c.Update();
  // Still: released, as an exit asks.
  EXPECT_FALSE(c.Loaded());
  EXPECT_EQ(c.picture.x, 1680);
  EXPECT_EQ(c.picture.opacity, 0);
}

// An event picture's exit fades it where it stands over the length its
// code's units digit gives (4, 5 and 6 the long ones, any other 30 frames).
TEST_F(TalkLayerTest, AnEventPictureFadesOutWhereItStandsOverItsCodesLength) {
  Write("BattleRes/talk/st_ev/bowl.png", "x", true);
  const struct {
    int32_t code, frames;
  } cases[] = {{4, 120}, {5, 180}, {6, 240}, {0, 30}, {3, 30}, {7, 30}, {14, 120}, {26, 240}, {-5, 30}};
  for (const auto& k : cases) {
    const BattleModeRecord record;
    CTalkController c(record, *sysdata_, nullptr);
    c.ShowEventCg(1, "bowl", 2);
    CTalkEventCG& e = c.eventCgs[1];
    ASSERT_TRUE(e.Loaded());
    for (int i = 0; i < 40; ++i) e.Update();
    const int32_t x = e.picture.x, y = e.picture.y;
    c.HideEventCg(1, k.code);
    EXPECT_EQ(e.picture.fade.total, k.frames) << k.code;
    EXPECT_EQ(e.picture.startOpacity, 255) << k.code;
    EXPECT_EQ(e.picture.endOpacity, 0) << k.code;
    EXPECT_EQ(e.picture.endX, x) << k.code;
    EXPECT_EQ(e.picture.endY, y) << k.code;
    EXPECT_EQ(e.releaseWhenStill, 1) << k.code;
  }
}

TEST_F(TalkLayerTest, FacesLoadOnlyWhenTheyChangeAndADelayedFaceWaits) {
  CTalkChara c;
  ASSERT_TRUE(c.SetFace(1, 0));
  EXPECT_EQ(c.picture.priority, CTalkChara::kPriority);
  EXPECT_EQ(g_loads, 1);
  EXPECT_TRUE(c.ChangePicture(1, 0));
  EXPECT_TRUE(c.ChangePicture(-1, -1));
  EXPECT_EQ(g_loads, 1);
  // Only scheduled: nothing loads until the next update.
  EXPECT_TRUE(c.SetFace(-1, -1, 3, 0));
  EXPECT_EQ(c.face, 0);
  c.Update();
  EXPECT_EQ(c.face, 3);
  EXPECT_EQ(g_loads, 2);
  // A delay of 2: two updates count down, the third shows it.
  EXPECT_TRUE(c.SetFace(-1, 1, 2, 2));
  EXPECT_EQ(c.face, 1);
  c.Update();
  c.Update();
  EXPECT_EQ(c.face, 1);
  c.Update();
  EXPECT_EQ(c.face, 2);
  // A face that is not there leaves the character empty.
  EXPECT_FALSE(c.SetFace(7, 0));
  EXPECT_FALSE(c.Loaded());
}

TEST_F(TalkLayerTest, EmotionMovesBumpAndMirrorAndUnknownKindsEndStill) {
  CTalkChara a, b;
  ASSERT_TRUE(a.SetFace(1, 0));
  ASSERT_TRUE(b.SetFace(1, 0));
  a.SetEmotionMove(1, 3);  // mirrored left becomes right
  b.SetEmotionMove(0, 4);
  int32_t peak = 0;
  for (int i = 0; i < 24; ++i) {
    a.Update();
    b.Update();
    ASSERT_EQ(a.offsetX, b.offsetX) << i;
    peak = std::max(peak, b.offsetX);
  }
  EXPECT_EQ(peak, 40);
  EXPECT_EQ(a.offsetX, 0);
  EXPECT_FALSE(a.IsBusy());
  for (const int32_t kind : {7, 15, -5}) {
    a.SetEmotionMove(0, kind);
    a.Update();
    EXPECT_EQ(a.offsetY, 0) << kind;
    EXPECT_FALSE(a.IsBusy()) << kind;
  }
}

// ---- commands through the controller ----

class TalkSceneTest : public TalkLayerTest {
 protected:
  void SetUp() override {
    TalkLayerTest::SetUp();
    core::BattleScript_CreateVM();
    WriteTalkBasics();
    SetTalkSetting(*sysdata_, 0, 1);
    SetTalkSetting(*sysdata_, 1, 1);  // messages appear whole
    // In 320, out 400, back 100, front 60, shake margin 16.
    Write(kArcadeMessageConfigPath,
          "[CHARACTER]\nTALK_CHARA_IN_DEF_OFFSET_POS_X=320\nTALK_CHARA_OUT_DEF_OFFSET_POS_X=400\n"
          "TALK_CHARA_BACK_OFFSET_POS_X=100\nTALK_CHARA_FRONT_OFFSET_POS_X=60\nDEF_YURE_SIZE_H=16\n");
    UnloadAllMessageConfigs();
    ASSERT_TRUE(TalkMessageConfig_Load(kArcadeMessageConfigPath));
  }
  void TearDown() override {
    c.Release();
    UnloadAllMessageConfigs();
    SetTalkSetting(*sysdata_, 1, 0);
    TalkLayerTest::TearDown();
  }
  // Loads the script and reads on to its first wait.
  void Begin() {
    StartTalk(c);
    RunFrames(c, 5, [&] { return c.state != kStateReadOn && c.state != kStateReveal; });
  }
  const BattleModeRecord record;
  CTalkController c{record, *sysdata_, nullptr};
};

TEST_F(TalkSceneTest, AFocusedEntranceComesOpaqueInFrontAndDarkensTheOthers) {
  Write(talktest::kScript,
        "\\@CHARA_IN@<0,1,0,1,0>\\@CHARA_IN@<2,2,0,11,0>\\@CHARA_IN@<1,3,0,2,2>\\aw\nHello\\k\\e");
  Begin();
  CTalkChara& entering = c.charas[1];
  ASSERT_TRUE(entering.Loaded());
  // Preset 2: opaque from the start, 30 frames, mirrored on the right.
  EXPECT_EQ(entering.picture.opacity, 255);
  EXPECT_EQ(entering.picture.motion.total, 30);
  EXPECT_EQ(entering.picture.mirror, 1);
  EXPECT_EQ(entering.picture.priority, 550);
  EXPECT_EQ(entering.picture.mulRed, 256);
  EXPECT_EQ(c.charas[0].picture.mulRed, 128);
  // The one that stood at 550 steps back; the one behind it too.
  EXPECT_EQ(c.charas[2].picture.priority, 549);
  EXPECT_EQ(c.charas[0].picture.priority, 548);
  // The empty slots are left alone.
  EXPECT_EQ(c.charas[3].picture.mulRed, 256);
  // The motion wait holds the text until everyone stands still.
  EXPECT_EQ(c.state, kStateWaitMotion);
  const int waited = RunFrames(c, 100, [&] { return c.state != kStateWaitMotion; });
  EXPECT_GE(waited, 29);
  EXPECT_LE(waited, 31);
  EXPECT_EQ(c.messageText, "Hello");
}

TEST_F(TalkSceneTest, PartnersOnOneSideStandFrontAndBack) {
  // Slots 0 and 2 are partners: the second on the left in position sends
  // the first behind it and takes the front.
  Write(talktest::kScript, "\\@CHARA_IN@<0,1,0,11,0>\\@CHARA_IN@<2,2,0,11,0>\nHi\\k\\e");
  Begin();
  RunFrames(c, 60, [] { return false; });
  EXPECT_EQ(c.charas[2].picture.x, 380);  // the left front
  EXPECT_EQ(c.charas[0].picture.x, 220);  // the left back
}

TEST_F(TalkSceneTest, FocusColourAndMirrorActOnLoadedCharactersOnly) {
  Write(talktest::kScript,
        "\\@CHARA_IN@<0,1,0,1,0>\\@CHARA_IN@<1,2,0,2,0>\\@CHARA_FOCUS_COLOR@<-1,1>\\@CHARA_MUKI@<0,1>"
        "\\@CHARA_MUKI@<1,7>\nHi\\k\\e");
  Begin();
  EXPECT_EQ(c.charas[0].picture.mulGreen, 128);
  EXPECT_EQ(c.charas[1].picture.mulBlue, 128);
  EXPECT_EQ(c.charas[4].picture.mulRed, 256);
  EXPECT_EQ(c.charas[0].picture.mirror, 1);
  EXPECT_EQ(c.charas[1].picture.mirror, 1);  // 7 keeps what the entrance set
}

// The motion wait "\aw" holds the next message while an event picture,
// the background or an extra fade still moves.
TEST_F(TalkSceneTest, TheMotionWaitHoldsWhilePicturesAndFadesMove) {
  Write("BattleRes/talk/st_ev/bowl.png", "x", true);
  Write("BattleRes/talk/st_bg/quay.png", "x", true);
  const struct {
    const char* tag;
    int frames;
  } cases[] = {{"\\@EVENTCG_IN@<1,\"bowl\",0,4>", 30},
               {"\\@BG_IN@<\"quay\",0,4>", 30},
               {"\\@FADE_OUT@<0,0,0,255,0>", 90}};
  for (const auto& k : cases) {
    Write(talktest::kScript, std::string("A\\k\n") + k.tag + "\\aw\nB\\k\\e");
    Begin();
    ASSERT_EQ(c.messageText, "A") << k.tag;
    RunFrames(c, 1, [] { return false; });
    bool decide[CTalkKeyState::kEntries] = {};
    decide[kKeyDecide] = true;
    c.UpdateWithKeys(decide);
    const int took = RunFrames(c, 400, [&] { return c.messageText == "B"; });
    EXPECT_GE(took, k.frames - 5) << k.tag;
    EXPECT_LT(took, 400) << k.tag;
  }
}

TEST_F(TalkSceneTest, ScreenFadesHoldTheirColourUntilCleared) {
  Write(talktest::kScript, "\\@FADE_OUT@<-1,255,0,0,1>\\@FADE_OUT@<0,0,0,255,0>\nA\\k\\@FADE_CLEAR@<-1>\\@FADE_IN@<0,0,0,255,0>\nB\\k\\e");
  Begin();
  // Speed 1: at full colour at once, over the whole talk.
  EXPECT_TRUE(c.screenFade.active);
  EXPECT_EQ(c.screenFade.Alpha(), 255);
  EXPECT_EQ(c.screenFade.colour, 0xFF0000u);
  EXPECT_GT(c.screenFade.priority, 780);
  // Speed 0: 90 frames.
  EXPECT_LT(c.extraFades[0].Alpha(), 20);
  RunFrames(c, 80, [] { return false; });
  EXPECT_LT(c.extraFades[0].Alpha(), 255);
  RunFrames(c, 40, [] { return false; });
  EXPECT_EQ(c.extraFades[0].Alpha(), 255);
  EXPECT_TRUE(c.screenFade.active);
  bool keys[CTalkKeyState::kEntries] = {};
  keys[kKeyDecide] = true;
  c.UpdateWithKeys(keys);
  EXPECT_FALSE(c.screenFade.active);
  // Faded back in, the extra fade switches itself off.
  RunFrames(c, 95, [] { return false; });
  EXPECT_FALSE(c.extraFades[0].active);
}

TEST_F(TalkSceneTest, TheQuakeShakesTheStageAndAMissingPictureLeavesItsLayerEmpty) {
  Write(talktest::kScript, "\\@QUAKE@<1,20>\\@CHARA_IN@<0,9,0,1,0>\\@EVENTCG_IN@<0,\"../x\",0,0>\nA\\k\\e");
  Begin();
  EXPECT_EQ(c.quake.kind, TalkQuake::kShake);
  EXPECT_FALSE(c.charas[0].Loaded());
  EXPECT_FALSE(c.eventCgs[0].Loaded());
  EXPECT_EQ(c.messageText, "A");
  bool moved = false;
  for (int i = 0; i < 30 && !moved; ++i) {
    RunFrames(c, 1, [] { return false; });
    moved = c.quake.x != 0 || c.quake.y != 0;
  }
  EXPECT_TRUE(moved);
  // The battle behind the talk is drawn through a camera moved the other
  // way, in the battle's 1/128 pixels.
  c.Draw();
  ASSERT_NE(c.PublishedBattleWords(), nullptr);
  EXPECT_EQ(c.PublishedBattleWords()->cameraX, -c.quake.x * 128);
  EXPECT_EQ(c.PublishedBattleWords()->cameraY, -c.quake.y * 128);
  EXPECT_TRUE(c.PublishedBattleWords()->cameraX != 0 || c.PublishedBattleWords()->cameraY != 0);
}

// ---- the tags ----

class StageHost : public talk_test::NullTalkHosts {
 public:
  void CharaIn(int32_t slot, int32_t set, int32_t face, int32_t path, int32_t preset) override {
    log.push_back("in " + std::to_string(slot) + " " + std::to_string(set) + " " + std::to_string(face) + " " +
                  std::to_string(path) + " " + std::to_string(preset));
  }
  void Quake(int32_t kind, const int32_t* values, int32_t count) override {
    std::string s = "quake " + std::to_string(kind);
    for (int32_t i = 0; i < count; ++i) s += " " + std::to_string(values[i]);
    log.push_back(s);
  }
  void ClearSpeakerCg() override { log.push_back("speaker clear"); }
  void PlayTalkSe(int32_t player, const std::string& name, int32_t loop, int32_t volume) override {
    log.push_back("se " + std::to_string(player) + " " + name + " " + std::to_string(loop) + " " +
                  std::to_string(volume));
  }
  bool LoadNpcChara(int32_t slot, int32_t chara, int32_t x, int32_t y, int32_t facing, int32_t /*frames*/) override {
    log.push_back("npc " + std::to_string(slot) + " " + std::to_string(chara) + " " + std::to_string(x) + " " +
                  std::to_string(y) + " " + std::to_string(facing));
    return slot == 6;
  }
  void ScreenFadeCommand(int32_t fade, int32_t mode, int32_t r, int32_t g, int32_t b, int32_t speed) override {
    log.push_back("fade " + std::to_string(fade) + " " + std::to_string(mode) + " " + std::to_string(r) + " " +
                  std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(speed));
  }
  std::vector<std::string> log;
};

TEST(TalkSceneTags, ArgumentsAndTheTagsThatNeedTheirList) {
  struct Case {
    const char* script;
    const char* logged;  // "" none
    int32_t wait;
  };
  const Case cases[] = {
      {"\\@CHARA_IN@<0,1,2,1,2>a\\e", "in 0 1 2 1 2", kWaitEnd},
      {"\\@CHARA_IN@<0,1,2,1>a\\e", "", kWaitEnd},
      {"\\@QUAKE@<1, 10, 20>a\\e", "quake 1 10 20", kWaitEnd},
      {"\\@QUAKE@<2,1,2,3,4,5,6,7,8,9,10,11>a\\e", "quake 2 1 2 3 4 5 6 7 8 9 10", kWaitEnd},
      {"\\@QUAKE@ 1>a\\e", "", kWaitEnd},
      {"\\@SPEAKERCG_CLEAR@a\\e", "", kWaitEnd},
      {"\\@SPEAKERCG_CLEAR@<>a\\e", "speaker clear", kWaitEnd},
      {"\\@SE_PLAY@<0,\"bell\",1,80>a\\e", "se 0 bell 1 80", kWaitEnd},
      {"\\@NPC_LOAD_SYNC@<5>a\\e", "npc 5 0 0 0 0", kWaitEnd},
      {"\\@NPC_LOAD_ASYNC@<6,3,100,0,1>a\\e", "npc 6 3 100 0 1", kWaitCharaLoad},
      {"\\@FADE_IN@<2,1,2,3,0>a\\e", "fade 2 1 1 2 3 0", kWaitEnd},
      {"\\@FADE_CLEAR@<-1>a\\e", "fade -1 2 0 0 0 0", kWaitEnd},
  };
  for (const Case& c : cases) {
    const std::string script = c.script;
    StageHost host;
    CD3DXTalkMessageDraw d(host.Hosts());
    d.SetText(script.data(), static_cast<uint32_t>(script.size()), 0);
    d.ReadOn();
    EXPECT_EQ(d.waitKind, c.wait) << c.script;
    if (*c.logged == '\0') {
      EXPECT_TRUE(host.log.empty()) << c.script;
    } else {
      ASSERT_EQ(host.log.size(), 1u) << c.script;
      EXPECT_EQ(host.log[0], c.logged) << c.script;
    }
  }
}


// ---- sounds ----

namespace sound_case {

// A mono 16-bit wave of `samples` samples of a quiet square wave.
std::string WaveBytes(int32_t samples) {
  std::string w;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    w += static_cast<char>(v & 0xFF);
    w += static_cast<char>(v >> 8);
  };
  const uint32_t data = static_cast<uint32_t>(samples) * 2;
  w += "RIFF";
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
  for (int32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i / 50) % 2 == 0 ? 2000 : -2000));
  return w;
}

}  // namespace sound_case

TEST(TalkSoundPlayers, AFadeStartsAtTheCurrentVolumeAndEndsAtItsTarget) {
  CSoundStreamPlay p;
  p.volume = 6000;
  p.StartFade(-1, 0, 10, 1);
  EXPECT_EQ(p.fadeFrom, 6000);
  for (int i = 0; i < 5; ++i) p.UpdateFade();
  EXPECT_EQ(p.volume, 3000);
  for (int i = 0; i < 5; ++i) p.UpdateFade();
  EXPECT_EQ(p.volume, 0);
  EXPECT_EQ(p.fadeState, 0);
  // From a percentage; a fade of no frames is at its end at once.
  p.StartFade(20, 90, 0, 0);
  EXPECT_EQ(p.volume, 2000);
  p.UpdateFade();
  EXPECT_EQ(p.volume, 9000);
  EXPECT_EQ(p.fadeState, 0);
  EXPECT_EQ(TalkFramesPreset(-3), 180);
}

class TalkSoundTest : public TalkSceneTest {
 protected:
  void SetUp() override {
    TalkSceneTest::SetUp();
    audio::SetSoundAttractFlag(0);
    ASSERT_TRUE(audio::CreateSoundDevice(vrk::SoundOutput::kLoopback));
    ASSERT_TRUE(audio::GetSoundDevice()->has_output);
    Write("se/talk/hello.wav", sound_case::WaveBytes(22050), true);
    Write("se/talk/talk_se/bell.wav", sound_case::WaveBytes(2205), true);
  }
  void TearDown() override {
    c.Release();
    audio::ReleaseSoundDevice();
    TalkSceneTest::TearDown();
  }
};

TEST_F(TalkSoundTest, VoicesSetTheVoiceBitAndTheLastVoiceOutsideTheBacklog) {
  std::string path;
  EXPECT_EQ(FindSoundFile("se/talk/hello", &path), 1);
  EXPECT_NE(path.find("hello.wav"), std::string::npos);
  EXPECT_EQ(FindSoundFile("se/talk/none", &path), -1);
  c.PlayVoice(0, "hello", 80);
  EXPECT_EQ(c.voicedMessage & 1, 1);
  EXPECT_TRUE(c.voices[0].stream.IsPlaying());
  EXPECT_EQ(c.voices[0].stream.volume, 8000);
  EXPECT_EQ(c.lastVoice.name, "hello");
  EXPECT_EQ(c.lastVoice.volume, 80);
  // Replayed in the backlog, a voice is not the last one; a missing one
  // clears the bit.
  c.state = kStateBackLog;
  c.PlayVoice(0, "missing", 50);
  EXPECT_EQ(c.voicedMessage & 1, 0);
  EXPECT_EQ(c.lastVoice.name, "hello");
  c.state = kStateIdle;
  c.PlayTalkSe(0, "bell", 0, 100);
  EXPECT_EQ(c.voicedMessage & 2, 2);
  c.PlayTalkSe(0, "../bell", 0, 100);
  EXPECT_EQ(c.voicedMessage & 2, 0);
  c.PlayVoice(0, "hello", 100);
  c.StopVoice(0);
  EXPECT_EQ(c.voicedMessage & 1, 0);
  EXPECT_FALSE(c.voices[0].stream.Open());
}

TEST_F(TalkSoundTest, TheVoiceWaitHoldsWhileTheVoicePlays) {
  Write(talktest::kScript, "\\@VOICE_PLAY@<1,\"hello\",100>\\vpw1Hi\\k\\e");
  Begin();
  EXPECT_EQ(c.state, kStateWaitVoice);
  RunFrames(c, 3, [] { return false; });
  EXPECT_EQ(c.state, kStateWaitVoice);
  c.voices[1].stream.Stop();
  RunFrames(c, 2, [] { return false; });
  EXPECT_EQ(c.messageText, "Hi");
}

// ---- the window and the marks ----

int CellCount(const scene::CPaniData_Anime& a, const char* prefix) {
  int n = 0;
  for (const scene::CPaniData_AniFrameTag* item : a.items)
    if (item->GetCellName() != nullptr && std::string(item->GetCellName()).rfind(prefix, 0) == 0) ++n;
  return n;
}

bool HasBlankFrame(const scene::CPaniData_Anime& a) {
  for (const scene::CPaniData_AniFrameTag* item : a.items)
    if (item->GetCellName() != nullptr && item->GetCellName()[0] == '\0' && item->GetLength() > 0.4f) return true;
  return false;
}

TEST(TalkWindow, OpensLoopsAndTheTailFollowsTheSpeaker) {
  scene::CPaniData_Anime window, sub, tail;
  TalkMessageWindow w;
  w.Init();
  w.Attach(&window, &sub, &tail, 1);
  w.Open();
  EXPECT_EQ(w.state, TalkMessageWindow::kOpening);
  EXPECT_EQ(CellCount(window, "tk_win00"), 4);
  // Four frames of an eighth of a second: then it loops.
  for (int i = 0; i < 31; ++i) w.Update();
  EXPECT_EQ(w.state, TalkMessageWindow::kIdle);
  EXPECT_EQ(CellCount(window, "tk_win10"), 4);
  // A new window: its opening, then the tail after a wait.
  w.SetWindow(0, 0, false);
  EXPECT_EQ(CellCount(window, "mes_win1_"), 6);
  EXPECT_EQ(CellCount(tail, "win1_sippo1p_"), 3);
  EXPECT_TRUE(HasBlankFrame(tail));
  // The same window for the other speaker: only the tail, at once.
  for (int i = 0; i < 60; ++i) w.Update();
  w.SetWindow(0, 1, false);
  EXPECT_EQ(w.state, TalkMessageWindow::kIdle);
  EXPECT_EQ(CellCount(tail, "win1_sippo2p_"), 3);
  EXPECT_FALSE(HasBlankFrame(tail));
  // At once with the side unchanged: no tail at all.
  w.SetWindow(0, 1, true);
  EXPECT_TRUE(tail.items.empty());
  // Closing: the sub frames, then the window goes down and it is still.
  w.Close();
  EXPECT_EQ(w.state, TalkMessageWindow::kClosing);
  EXPECT_TRUE(w.IsBusy());
  for (int i = 0; i < 120 && w.IsBusy(); ++i) {
    w.Update();
    sub.Update();
  }
  EXPECT_EQ(w.state, TalkMessageWindow::kIdle);
  EXPECT_EQ(CellCount(window, "tk_win30"), 4);
}

TEST(TalkWindow, FadesMarksAndBars) {
  scene::CPaniData_Anime a, b, m;
  CTalkTitle title;
  title.Attach(&a, 480);
  title.FadeIn(true);
  title.FadeOut(true);
  EXPECT_EQ(title.fade.state, 0);
  title.FadeOut(false);
  int frames = 0;
  while (title.fade.state != 0 && frames < 100) {
    title.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 32);
  EXPECT_EQ(title.fade.opacity, 0);
  EXPECT_EQ(a.colour >> 24, 0u);
  CTalkCinemaScape bars;
  bars.AttachBars(&b, 1);
  bars.FadeIn(true);
  EXPECT_EQ(bars.state, CTalkCinemaScape::kFadingIn);
  EXPECT_EQ(bars.fade.state, 0);
  bars.disabled = 2;
  bars.Play();
  EXPECT_EQ(bars.state, CTalkCinemaScape::kFadingIn);
  CTalkMessageKeyWaitMark mark;
  mark.Attach(&m, 771);
  mark.SetSuppressed(true);
  mark.Play();
  mark.SetHidden(false);
  EXPECT_EQ(m.visible, 0);
  mark.SetSuppressed(false);
  EXPECT_EQ(m.visible, 1);
  mark.SetHidden(true);
  mark.SetSuppressed(false);
  EXPECT_EQ(m.visible, 0);
}

TEST_F(TalkSceneTest, WindowCodesOpenWindowsWithTheirTails) {
  Write(talktest::kScript, "\\@SYSTEM@<2>\\@SYSTEM@<101>A\\k\\@SYSTEM@<100>B\\k\\@SYSTEM@<0>C\\aw\\k\\e");
  Begin();
  EXPECT_EQ(c.messageWindow.number, 0);
  EXPECT_EQ(c.messageWindow.side, 0);
  EXPECT_EQ(CellCount(*c.messageWindow.tail, "win1_sippo1p_"), 3);
  Frame(c, {kKeyDecide});
  RunFrames(c, 3, [] { return false; });
  EXPECT_EQ(c.messageText, "B");
  EXPECT_EQ(c.messageWindow.side, -1);
  EXPECT_TRUE(c.messageWindow.tail->items.empty());
  // The bars come in; the motion wait holds the text until they are there.
  Frame(c, {kKeyDecide});
  RunFrames(c, 2, [] { return false; });
  EXPECT_EQ(c.state, kStateWaitMotion);
  EXPECT_EQ(c.cinemaScape.state, CTalkCinemaScape::kComing);
  RunFrames(c, 80, [&] { return c.state != kStateWaitMotion; });
  EXPECT_EQ(c.messageText, "C");
}

}  // namespace

// ---- the talking mouth ----

namespace {

TEST_F(TalkLayerTest, AMouthTakesTurnsWithTheFaceForItsFramesAndNeedsItsPictures) {
  for (int open = 1; open <= 2; ++open) Write(CTalkChara::MakeMouthFileName(1, 0, open) + ".png", "x", true);
  CTalkChara c;
  ASSERT_TRUE(c.SetFace(1, 0));
  ASSERT_TRUE(c.StartMouth(18));
  std::vector<int32_t> shown;
  for (int i = 0; i < 20; ++i) {
    shown.push_back(c.MouthPicture());
    c.StepMouth(true);
  }
  // Half open, open, half open, shut, four frames each; done after 18.
  EXPECT_EQ(shown, std::vector<int32_t>({1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0}));
  EXPECT_EQ(c.lip, -1);
  // Of unknown length, it moves while the voice is heard.
  ASSERT_TRUE(c.StartMouth(0));
  c.StepMouth(true);
  EXPECT_EQ(c.lip, 1);
  c.StepMouth(false);
  EXPECT_EQ(c.lip, -1);
  // A face drawn without mouth pictures keeps its mouth shut.
  ASSERT_TRUE(c.SetFace(-1, 1));
  EXPECT_FALSE(c.StartMouth(30));
  EXPECT_EQ(c.MouthPicture(), 0);
  c.Release();
}

TEST(TalkVoiceLength, FramesComeFromTheWaveFileRoundedUp) {
  const std::string dir = ::testing::TempDir() + "talk_voice_frames";
  std::filesystem::create_directories(dir);
  const std::string old_root = core::GetDataRoot();
  core::SetDataRoot(dir);
  struct Case {
    const char* name;
    std::string bytes;
    int32_t frames;
  };
  const Case cases[] = {
      {"second.wav", sound_case::WaveBytes(22050), 60},  // 44,100 bytes at 44,100 a second
      {"sliver.wav", sound_case::WaveBytes(1), 1},       // any sound at all is a frame
      {"not_wave.wav", "OggS and nothing a wave has", 0},
  };
  for (const Case& k : cases) {
    std::ofstream(dir + "/" + k.name, std::ios::binary) << k.bytes;
    EXPECT_EQ(TalkVoiceFrames(k.name), k.frames) << k.name;
  }
  EXPECT_EQ(TalkVoiceFrames("missing.wav"), 0);
  EXPECT_EQ(TalkVoiceFrames(""), 0);
  core::SetDataRoot(old_root);
  std::filesystem::remove_all(dir);
}

TEST_F(TalkSoundTest, TheSpeakersMouthMovesWithItsVoiceOnTheTailsSide) {
  for (int open = 1; open <= 2; ++open) {
    Write(CTalkChara::MakeMouthFileName(1, 0, open) + ".png", "x", true);
    Write(CTalkChara::MakeMouthFileName(2, 0, open) + ".png", "x", true);
  }
  Write(talktest::kScript,
        "\\@CHARA_IN@<0,1,0,1,0>\\@CHARA_IN@<1,2,0,2,0>\\aw\\@SYSTEM@<101>\\@VOICE_PLAY@<0,\"hello\",100>\nOne.\\k\n"
        "\\@SYSTEM@<102>\\@VOICE_PLAY@<0,\"hello\",100>\nTwo.\\k\n"
        "\\@SYSTEM@<100>\\@VOICE_PLAY@<0,\"hello\",100>\nThree.\\k\\e");
  StartTalk(c);
  RunFrames(c, 100, [&] { return c.state == kStateKeyWait; });
  ASSERT_EQ(c.messageText, "One.");
  // The tail points left: the left one speaks, for the voice's 60 frames.
  EXPECT_GE(c.charas[0].lip, 0);
  EXPECT_EQ(c.charas[0].lipFrames, 60);
  EXPECT_EQ(c.charas[1].lip, -1);
  // Behind the pause menu it rests shut; it moves on when the talk does.
  c.state = kStatePauseMenu;
  c.Draw();
  EXPECT_EQ(c.charas[0].MouthPicture(), 0);
  c.state = kStateKeyWait;
  RunFrames(c, 80, [&] { return c.charas[0].lip < 0; });
  EXPECT_EQ(c.charas[0].lip, -1);
  // The next page's tail points right; going on stopped nothing still
  // moving on the left.
  Frame(c, {kKeyDecide});
  RunFrames(c, 20, [&] { return c.state == kStateKeyWait; });
  ASSERT_EQ(c.messageText, "Two.");
  EXPECT_EQ(c.charas[0].lip, -1);
  EXPECT_GE(c.charas[1].lip, 0);
  // A voice from off the stage (no tail) moves no one; going on stops the
  // mouth that was moving.
  Frame(c, {kKeyDecide});
  RunFrames(c, 20, [&] { return c.state == kStateKeyWait; });
  ASSERT_EQ(c.messageText, "Three.");
  EXPECT_EQ(c.charas[0].lip, -1);
  EXPECT_EQ(c.charas[1].lip, -1);
}

}  // namespace
