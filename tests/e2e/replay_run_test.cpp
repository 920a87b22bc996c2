// Replays from the plain start: a versus match played to its end is kept in
// the replay store, the main menu's replay entry opens the replay menu that
// lists it (and refuses, with a notice, a stored replay naming a stage the
// battle does not have), decide plays it back in a battle of the recorded fighters, and
// the playback is paused, gone back through and skipped forward through;
// then its pause menu hands player 1's side to the pad.
// (A store that does not read whole is the replay store's own tests'
// business; the menu's list rules are tested in process.) And the replay
// of an online match, against a vrkgame-server the test starts: the menu
// asks to go online first, yes signs in, and the replay plays with the
// connection watched over its battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/reference_image.h"
#include "battle/base/replay_file.h"
#include "battle/base/replay_input.h"
#include "core/gzip_file.h"
#include "save/replay_store.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"
#include "support/vrkgame_server_process.h"

namespace {

std::string ReplayRunWrite(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string ReplayRunRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// From the start to the replay entry: the title, the menu, two steps down
// (versus, then replay), decide; then time for the menu's loader to read
// the store and the fade-in (a loaded machine takes longer).
constexpr const char* kToTheReplayMenu =
    "60 5 5\n"
    "1 5A 5     # the title: on to the main menu\n"
    "46 5 5\n"
    "1 2 5      # down to versus\n"
    "10 5 5\n"
    "1 2 5      # down to replay\n"
    "10 5 5\n"
    "1 5A 5\n"
    "100 5 5\n";

// The match the store keeps: two rounds to win at the highest damage, the
// 45-second timer; player 1 punches a standing player 2 out in both rounds
// (the battle tests' match input file), some 1,770 frames in all, round 2
// from about frame 880.
void WriteShortMatchSettings(const std::string& dir) {
  ReplayRunWrite(dir, "Save/zavpw.ini",
                 "[Battle]\r\nRounds=1\r\nVsRounds=2\r\nRoundTime=0\r\nVsRoundTime=0\r\nDamageLevel=4\r\n");
  ReplayRunWrite(dir, "System/HeaderReplayVS.txt", "[Header]\r\nName=<1PNAME>x<2PNAME>_kept\r\nExt=.rep\r\n");
}

// "N SUM" lines of a --checksums file, in the order they were written. A
// paused frame is shown again and again, with the viewer's keys down on
// some: the keys are none of the recorded players', so every showing sums
// alike.
std::vector<std::pair<int64_t, std::string>> ReplayRunLines(const std::string& text) {
  std::vector<std::pair<int64_t, std::string>> lines;
  std::istringstream in(text);
  int64_t frame = 0;
  std::string sum;
  while (in >> frame >> sum) lines.emplace_back(frame, sum);
  return lines;
}

// A picture of the run against its reference, with the rectangle (in
// quarter-size pixels) that changes from run to run blacked out.
void ReplayRunExpectPicture(const std::string& bmp_path, const std::string& reference, int x0, int y0, int x1, int y1) {
  const std::string bmp = ReplayRunRead(bmp_path);
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << bmp_path;
  ASSERT_EQ(shot.width, 1280u);
  std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) small[static_cast<size_t>(y) * gfx::kRefW + x] = 0xFF000000u;
  }
  EXPECT_EQ(gfx::CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/" + reference), 0)
      << reference;
}

// The playback from the replay menu, seeking: straight on into round 2,
// paused there, back 300 frames at a time to the start (six presses of
// left: the pause lands between 1,200 and 1,500 however long the fighters
// took to load), then three skips forward of 300 frames and on. The
// playback numbers its checksum lines by its own frames, so every frame
// shown again after a seek must sum as it did when it first played.
constexpr const char* kSeekInReplay =
    "1299 5 5   # straight on into round 2\n"
    "1 5C 5     # the input display on\n"
    "1 5A 5     # pause\n"
    "5 5 5\n1 4 5\n5 5 5\n1 4 5\n5 5 5\n1 4 5\n"
    "5 5 5\n1 4 5\n5 5 5\n1 4 5\n5 5 5\n1 4 5  # back to the start\n"
    "5 5 5\n1 6 5\n5 5 5\n1 6 5\n5 5 5\n1 6 5  # three skips forward\n"
    "5 5 5\n1 5A 5     # on again\n"
    "20 5 5\n";

// Then the pause menu of the playback (its own items: rounds, frame data,
// take over, the replay menu), four steps down to take over player 1's
// side, decide: the countdown stands at the frame taken, then player 1's
// pad leads that side (standing, then walking in) while player 2 follows
// the replay.
constexpr const char* kTakeOver =
    "1 5P 5     # the pause menu\n"
    "10 5 5\n"
    "1 2 5\n6 5 5\n1 2 5\n6 5 5\n1 2 5\n6 5 5\n1 2 5\n6 5 5\n"
    "1 5A 5     # take over player 1's side\n"
    "130 5 5    # the countdown, then the side stands\n"
    "40 6 5     # and walks in\n";

// One recording run, one menu run with six pictures: the menu lists the
// kept match (frame 229, the date column left out: it is the day the test
// ran), the replay files list a folder and the match's replay file with
// its match (its date line left out), the menu's notice refusing the
// stored replay of an unknown stage, and the paused playback shows its
// seek bar after the first jump back; then the pause menu takes player 1's
// side over: its countdown (frame 2050) and the side on the pad (frame
// 2188). After a meant change, rewrite the pictures and look at them:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='ReplayRun.*'
TEST(ReplayRun, AVersusMatchIsKeptAndSeekedThroughFromTheReplayMenu) {
  const std::string dir = MakeTempDir("replay_menu");
  WriteShortMatchSettings(dir);
  const GameRun match = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--battle",
                                 "demo_a,demo_b", "--versus", "--inputs",
                                 std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt", "--frames", "9000"});
  ASSERT_EQ(match.exit_code, 0) << match.err;
  ASSERT_NE(match.err.find("replay: the match is kept in slot 0 of "), std::string::npos) << match.err;

  // The match is written as a replay file too, named by the pattern file
  // (here one without the time, so the list's picture stays the same).
  EXPECT_NE(match.err.find("replay: the match is written as ./Replay/demo_axdemo_b_kept.rep"), std::string::npos)
      << match.err;
  const std::string written = ReplayRunRead(dir + "/Replay/demo_axdemo_b_kept.rep");
  EXPECT_EQ(battle::ReplayFile_CheckBytes(reinterpret_cast<const uint8_t*>(written.data()), written.size()), 1);
  // A folder for the replay files' list (start on the menu opens it,
  // cancel comes back).
  std::filesystem::create_directories(dir + "/Replay/kept");
  // A second stored replay, the kept match's copy naming a stage the battle
  // does not have: the menu refuses it with a notice and plays nothing.
  const std::string store = dir + "/Save/{1}/REP-DATA";
  const std::string packed = ReplayRunRead(store);
  std::vector<uint8_t> image(save::kRepDataBytes);
  ASSERT_TRUE(core::DecodeGzipStore(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), image.data(),
                                    static_cast<uint32_t>(image.size())));
  uint8_t* second = image.data() + save::kRepDataSlotBytes;
  std::copy(image.begin(), image.begin() + save::kRepDataSlotBytes, second);
  constexpr size_t kReplayStageAt = 44;  // in the replay's own header
  second[save::kRepDataStageAt] = 77;
  second[save::kRepDataReplayAt + kReplayStageAt] = 77;
  std::vector<uint8_t> repacked;
  ASSERT_TRUE(core::EncodeGzipStore(image.data(), static_cast<uint32_t>(image.size()), &repacked));
  ReplayRunWrite(dir, "Save/{1}/REP-DATA", std::string(repacked.begin(), repacked.end()));
  const std::string pads = ReplayRunWrite(dir, "pads.txt", std::string(kSkipBootPads) + kToTheReplayMenu +
                                          "1 5P 5     # the replay files\n"
                                          "40 5 5\n"
                                          "1 2 5      # down to the file: its match\n"
                                          "19 5 5\n"
                                          "1 5B 5     # back to the menu\n"
                                          "100 5 5\n"
                                          "1 2 5      # down to the replay of an unknown stage\n"
                                          "10 5 5\n"
                                          "1 5A 5     # refused: the notice says why\n"
                                          "30 5 5\n"
                                          "1 5A 5     # the notice closes\n"
                                          "20 5 5\n"
                                          "1 8 5      # up to the kept match\n"
                                          "10 5 5\n"
                                          "1 5A 5     # play it\n"
                                          "130 5 5    # the loading screen, then the VS screen\n"
                                          "1 5A 5     # skipped\n" +
                                          kSeekInReplay + kTakeOver);
  // The notice is up 30 frames after the refusal; the pause comes 1,899
  // frames after the title; the first jump back is asked on the sixth
  // frame after it and shown from the seventh.
  const std::string sums = dir + "/playback.txt";
  const GameRun menu = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads, "--checksums",
                                sums, "--print-screen-at", AfterBoot("229,290,433,1907,2050,2188"),
                                "--scene-log", dir + "/scenes.txt", "--frames", AfterBoot("2190")});
  ASSERT_EQ(menu.exit_code, 0) << menu.err;
  // From the main menu to the replay menu, its files and back, then the kept
  // match played behind the VS screen: one battle, its seeks included.
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  EXPECT_EQ(ScenePath(scenes), (std::vector<int>{2, 10, 3, 5, 46, 23, 46, 15, 1})) << scenes;
  EXPECT_EQ(BattleLines(scenes), (std::vector<std::string>{"battle start demo_a demo_b replay"})) << scenes;
  EXPECT_TRUE(NotBuiltScenesReached(menu.err).empty()) << menu.err;
  EXPECT_NE(menu.err.find("stored replay 1 is refused: stage 77 is not one of the battle's stages"), std::string::npos)
      << menu.err;
  EXPECT_EQ(menu.err.find("stored replay 0 is refused"), std::string::npos) << menu.err;
  // The played-back battle is the recorded one's: its stage and music.
  EXPECT_NE(menu.out.find("battle start: stage "), std::string::npos) << menu.out;
  EXPECT_EQ(menu.err.find("kept in slot"), std::string::npos) << "a playback is not kept again";

  // The take-over's countdown shows the frame taken over and over: the
  // lines before it are the seeks', those after it the taken side's.
  const std::vector<std::pair<int64_t, std::string>> lines = ReplayRunLines(ReplayRunRead(sums));
  size_t countdown = lines.size();
  for (size_t i = 0, run = 1; i + 1 < lines.size(); ++i) {
    run = lines[i + 1].first == lines[i].first ? run + 1 : 1;
    if (run == 40) {
      countdown = i + 2 - run;
      break;
    }
  }
  ASSERT_LT(countdown, lines.size()) << "no take-over countdown\n" << menu.err;
  std::map<int64_t, std::vector<std::string>> frames;
  for (size_t i = 0; i < countdown; ++i) frames[lines[i].first].push_back(lines[i].second);
  // The countdown stands at the straight playback's frame; afterwards the
  // side follows the pad and leaves the recording.
  const int64_t taken = lines[countdown].first;
  ASSERT_TRUE(frames.count(taken)) << "frame " << taken;
  size_t after = countdown;
  while (after < lines.size() && lines[after].first == taken && lines[after].second == frames[taken].front()) ++after;
  EXPECT_GE(after - countdown, 60u) << "the countdown stands at the straight playback's frame " << taken;
  int differing = 0, compared = 0;
  for (; after < lines.size(); ++after) {
    const auto straight = frames.find(lines[after].first);
    if (straight == frames.end()) continue;
    ++compared;
    if (lines[after].second != straight->second.front()) ++differing;
  }
  EXPECT_GT(compared, 20) << "the taken-over frames were shown before";
  EXPECT_GT(differing, 0) << "the taken side still followed the replay";
  ASSERT_FALSE(frames.empty()) << "the replay's battle did not start\n" << menu.err;
  int64_t furthest = 0;
  for (const auto& [frame, list] : frames) {
    furthest = std::max(furthest, frame);
    for (const std::string& sum : list) EXPECT_EQ(sum, list.front()) << "frame " << frame << " after a seek";
  }
  EXPECT_GT(furthest, 1000) << "the playback reached round 2";
  // Shown again after the seeks: the start (the first frame the playback
  // keeps is its first step's, frame 1, shown as 2), and where each skip
  // forward from it stopped (301 frames on, then paused on the next; the
  // third runs into round 2's start at 900 and pauses on its first frame).
  for (int64_t again : {2, 302, 602, 902}) {
    const auto at = frames.find(again);
    ASSERT_NE(at, frames.end()) << "frame " << again;
    EXPECT_GE(at->second.size(), 2u) << "frame " << again << " was shown once only";
  }

  ReplayRunExpectPicture(dir + "/ScreenShot/00000000.bmp", "replay_menu_list.png", 180, 33, 232, 57);
  // The file's date line is the time the test ran.
  ReplayRunExpectPicture(dir + "/ScreenShot/00000001.bmp", "replay_files.png", 196, 73, 250, 79);
  ReplayRunExpectPicture(dir + "/ScreenShot/00000002.bmp", "replay_menu_refused.png", 180, 33, 232, 57);
  ReplayRunExpectPicture(dir + "/ScreenShot/00000003.bmp", "replay_seek_back.png", 0, 0, 0, 0);
  ReplayRunExpectPicture(dir + "/ScreenShot/00000004.bmp", "replay_take_over_countdown.png", 0, 0, 0, 0);
  ReplayRunExpectPicture(dir + "/ScreenShot/00000005.bmp", "replay_take_over.png", 0, 0, 0, 0);
}

// A store of one replay, of an online match (kind 100): demo_a against
// demo_b on the first stage, its inputs a few steps of player 1's.
void WriteOnlineMatchStore(const std::string& dir) {
  battle::ReplayHeader h;
  h.players[0].chara = 0;
  h.players[1].chara = 1;
  battle::ReplayInputData d;
  d.rounds.resize(1);
  for (int32_t e = 0; e < 40; ++e) battle::InputRle_Push(&d.rounds[0].streams[0], static_cast<uint8_t>(e % 2 + 1));
  const std::vector<uint8_t> bytes = battle::ReplayFile_Serialize(h, d);
  save::RepDataTime t;
  t.words[0] = 2026;
  t.words[1] = 12;
  t.words[3] = 20;
  std::vector<uint8_t> header = save::RepData_MakeHeader(h, static_cast<uint32_t>(bytes.size()), t);
  header[save::kRepDataMatchKindAt] = 100;
  std::vector<uint8_t> image(save::kRepDataBytes);
  ASSERT_TRUE(save::RepData_BuildSlot(header, bytes, t, image.data()));
  std::vector<uint8_t> packed;
  ASSERT_TRUE(core::EncodeGzipStore(image.data(), static_cast<uint32_t>(image.size()), &packed));
  ReplayRunWrite(dir, "Save/{1}/REP-DATA", std::string(packed.begin(), packed.end()));
}

TEST(ReplayRun, AnOnlineMatchsReplayAsksToGoOnlineSignsInAndPlays) {
  const std::string dir = MakeTempDir("replay_online");
  testsupport::VrkgameServerProcess server(std::filesystem::path(dir) / "server");
  VRK_REQUIRE_SERVER(server);
  WriteOnlineMatchStore(dir);
  // The game trusts the server by its certificate's fingerprint.
  ReplayRunWrite(dir, "Save/zavpw.ini", "[Online]\nFingerprint=" + server.fingerprint + "\nName=Ayumi\n");
  const std::string pads = ReplayRunWrite(dir, "pads.txt", std::string(kSkipBootPads) + kToTheReplayMenu +
                                          "1 5A 5     # decide: go online first?\n"
                                          "20 5 5\n"
                                          "1 8 5      # yes\n"
                                          "5 5 5\n"
                                          "1 5A 5     # the sign-in\n"
                                          "1400 5 5   # online: the playback\n");
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--pads", pads,
                               "--server", server.address, "--scene-log", dir + "/scenes.txt", "--frames",
                               AfterBoot("1700")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Signed in, online, and the playback's battle watched the connection.
  const std::vector<std::string> lines = {"connect dialog: signing in\n", "connect dialog: online\n",
                                          "connect dialog: watching the connection\n"};
  size_t at = 0;
  for (const std::string& line : lines) {
    at = run.out.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " missing or out of order\n" << run.out << run.err;
  }
  EXPECT_EQ(run.out.find("connect dialog: an error is shown"), std::string::npos) << run.out;
  // The playback's VS screen stepped the dialog while it was up, between
  // the sign-in and the battle; no other scene outside the battle did.
  const size_t online = run.out.find("connect dialog: online\n");
  const size_t over_vs = run.out.find("connect dialog: stepped over scene 15, ", online);
  EXPECT_NE(over_vs, std::string::npos) << run.out;
  EXPECT_EQ(CountOf(run.out, "connect dialog: stepped over scene "), 1u) << run.out;
  // The title, the main menu, the replay menu, the playback's VS screen and
  // its battle.
  const std::vector<int> path = ScenePath(ReplayRunRead(dir + "/scenes.txt"));
  const auto menu = std::find(path.begin(), path.end(), 46);
  ASSERT_NE(menu, path.end()) << run.out;
  EXPECT_EQ(std::vector<int>(menu, path.end()), (std::vector<int>{46, 15, 1})) << run.out;
  server.Stop();
}

}  // namespace
