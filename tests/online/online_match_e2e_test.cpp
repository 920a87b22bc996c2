// The online match flow between game processes, through a vrkgame-server
// this test starts on loopback. Two games go online through the online
// mode flow, meet in a tagged lobby, link through the network session,
// cross their set-ups, agree, record the match's start, fight a 600-frame
// CPU-against-CPU rollback battle and upload its end; the account's cloud
// counters then say one match played, none left unfinished. A host that
// never answers ends its guest's join with the session's join time-out, and
// two battles set up otherwise end before their first frame. Each game runs
// --no-draw (a few CPU-seconds under the sanitizers).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/lobby_match.h"
#include "online/cloud_storage.h"
#include "online/game_session_requests.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "storefront/call_wait.h"
#include "storefront/storefront.h"
#include "support/callback_pump.h"
#include "support/vrkgame_server_process.h"

extern char** environ;

namespace online {
namespace match_e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using ServerProcess = testsupport::VrkgameServerProcess;

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One game process over a save folder of its own whose settings name the
// server; its stdout and stderr in files beside it, killed by its pid when
// it outlives the test.
class Game {
 public:
  Game(const ServerProcess& server, const fs::path& save, const std::vector<std::string>& args) : save_(save) {
    fs::create_directories(save / "Save");
    std::ofstream(save / "Save" / "zavpw.ini", std::ios::binary)
        << "[Online]\r\nServer=" << server.address << "\r\nFingerprint=" << server.fingerprint << "\r\n";
    std::vector<std::string> argv = {std::string(GAME_BINARY_DIR) + "/src/app/vrkgame",
                                     "--headless",
                                     "--save",
                                     save.string(),
                                     "--runtime-dir",
                                     save.string(),
                                     "--no-draw"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (save / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (save / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Game() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Its exit code, or -1 (and killed) past the deadline; `pump` runs while
  // it waits.
  int Wait(Clock::time_point deadline, const std::function<void()>& pump = nullptr) {
    while (pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (Clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return -1;
      }
      if (pump) pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  std::string Out() const { return ReadText(save_ / "out.txt"); }
  std::string Err() const { return ReadText(save_ / "err.txt"); }
  std::string All() const { return Out() + Err(); }

 private:
  fs::path save_;
  pid_t pid_ = -1;
};

// A signed-in client of the test's own over a save folder (its device key
// is the account).
struct Player {
  Player(const ServerProcess& server, const fs::path& save) {
    storefront::ServiceConfig config;
    config.address = server.address;
    config.fingerprint = server.fingerprint;
    client = std::make_unique<storefront::Client>(storefront::MakeServiceBackend(config));
    storefront::Config c;
    c.save_dir = save.string();
    signed_in = client->Init(c) && Pump([&] { return client->friends().BLoggedOn(); }, 20000);
    layer = std::make_unique<OnlineLayer>(*client);
    layer->set_wait_timeout_ms(10000);
  }
  ~Player() {
    layer.reset();
    client->Shutdown();
  }
  bool Pump(const std::function<bool()>& done, int ms) { return testsupport::PumpCallbacks(*client, done, ms); }
  std::unique_ptr<storefront::Client> client;
  std::unique_ptr<OnlineLayer> layer;
  bool signed_in = false;
};

// The test's folder, removed however the test ends: made first, it goes
// after the clients and the server that write into it.
struct TestFolder {
  explicit TestFolder(const std::string& name)
      : path(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TestFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  fs::path path;
};

std::string Line(const std::string& text, const std::string& head) {
  const size_t at = text.find(head);
  return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

#define REQUIRE_SERVER(server, root)                  \
  do {                                                \
    if (!(server).why_not.empty()) {                  \
      if (InCi()) FAIL() << (server).why_not;         \
      GTEST_SKIP() << (server).why_not;               \
    }                                                 \
  } while (0)

std::vector<std::string> RunArgs(const std::string& fighters, int side, const std::string& tag) {
  return {"--battle", fighters, "--cpu", side == 0 ? "1" : "2", "--side", std::to_string(side),
          "--lobby",  tag,      "--frames", "600"};
}

TEST(OnlineMatchEndToEnd, TwoGamesLinkAgreeFightAndUploadTheMatch) {
  const TestFolder folder("vrk-online-match");
  const fs::path& root = folder.path;
  ServerProcess server(root / "server");
  REQUIRE_SERVER(server, root);
  const auto deadline = Clock::now() + std::chrono::seconds(240);
  int host_code = -1, guest_code = -1;
  std::string host_out, guest_out;
  {
    Game host(server, root / "s0", RunArgs("demo_a,demo_b", 0, "match_1"));
    Game guest(server, root / "s1", RunArgs("demo_a,demo_b", 1, "match_1"));
    host_code = host.Wait(deadline);
    guest_code = guest.Wait(deadline);
    host_out = host.All();
    guest_out = guest.All();
  }
  EXPECT_EQ(host_code, 0) << host_out;
  EXPECT_EQ(guest_code, 0) << guest_out;
  EXPECT_NE(host_out.find("--lobby: online; matches on record 0, left unfinished 0\n"), std::string::npos) << host_out;
  const std::string host_link = Line(host_out, "--lobby: linked as side ");
  const std::string guest_link = Line(guest_out, "--lobby: linked as side ");
  ASSERT_FALSE(host_link.empty()) << host_out;
  ASSERT_FALSE(guest_link.empty()) << guest_out;
  // One side each, one match seed for both.
  EXPECT_NE(host_link.substr(24, 1), guest_link.substr(24, 1));
  EXPECT_EQ(host_link.substr(25), guest_link.substr(25));
  const std::string summary = Line(host_out, "battle: ");
  EXPECT_EQ(summary.rfind("battle: frames 600, ", 0), 0u) << host_out;
  EXPECT_EQ(summary, Line(guest_out, "battle: ")) << "both fought the same battle";
  for (const std::string* out : {&host_out, &guest_out}) {
    EXPECT_NE(out->find("--lobby: match end: "), std::string::npos) << *out;
    EXPECT_NE(out->find("cloud counters done, player record done\n"), std::string::npos) << *out;
  }
  // The lobby itself: the guest found it by its room search number and
  // joined, each side heard both chat lines, and once the host left the
  // lobby passed to the guest.
  const std::string host_met = Line(host_out, "--lobby: met ");
  const std::string guest_met = Line(guest_out, "--lobby: met ");
  ASSERT_EQ(host_met.size(), 55u) << host_out;
  ASSERT_EQ(guest_met.size(), 55u) << guest_out;
  const std::string guest_id = host_met.substr(13, 16), host_id = guest_met.substr(13, 16);
  const std::string lobby = host_met.substr(39);
  EXPECT_EQ(guest_met.substr(39), lobby);
  EXPECT_NE(host_out.find("--lobby: member " + guest_id + " entered (506)\n"), std::string::npos) << host_out;
  for (const std::string* out : {&host_out, &guest_out}) {
    EXPECT_NE(out->find("--lobby: chat from " + host_id + ": hello from side 0 (507)\n"), std::string::npos) << *out;
    EXPECT_NE(out->find("--lobby: chat from " + guest_id + ": hello from side 1 (507)\n"), std::string::npos) << *out;
  }
  EXPECT_NE(guest_out.find("--lobby: member " + host_id + " left (506)\n"), std::string::npos) << guest_out;
  EXPECT_NE(guest_out.find("--lobby: the owner left; lobby " + lobby + " is this side's now\n"), std::string::npos)
      << guest_out;
  // The host's account on the server: one match on record and its start
  // mark cleared again.
  Player again(server, root / "s0");
  ASSERT_TRUE(again.signed_in);
  CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser get;
  get.PrepareEntries(3);
  get.SetVariableId(0, kCloudVarMatchOpen);
  get.SetVariableId(1, kCloudVarMatchCountA);
  get.SetVariableId(2, kCloudVarMatchCountB);
  ASSERT_TRUE(get.Start(again.layer.get()));
  again.Pump([&] { return !get.Poll(); }, 30000);
  ASSERT_EQ(get.result(), kNpOk);
  ASSERT_TRUE(get.entries()[0].found);
  EXPECT_EQ(get.entries()[0].value, 0) << "the match finished";
  EXPECT_EQ(get.entries()[1].value, 0) << "none left unfinished";
  EXPECT_EQ(get.entries()[2].value, 1) << "one match on record";
  get.Terminate();
  server.Stop();
}

TEST(OnlineMatchEndToEnd, AHostThatNeverAnswersEndsTheJoinAfterSixHundredFrames) {
  const TestFolder folder("vrk-online-silent");
  const fs::path& root = folder.path;
  ServerProcess server(root / "server");
  REQUIRE_SERVER(server, root);
  // The "host" is this test's own client: it makes the tagged lobby and
  // stays in it, but never reads or answers a game packet.
  Player host(server, root / "host");
  ASSERT_TRUE(host.signed_in);
  storefront::Lobbies& lobbies = host.client->lobbies();
  const auto made = storefront::AwaitResult(*host.client, lobbies.CreateLobby(storefront::LobbyType::kPublic, 2));
  ASSERT_TRUE(host.Pump([&] { return made->id != -1; }, 20000));
  ASSERT_NE(made->lobby_id, 0u);
  ASSERT_TRUE(lobbies.SetLobbyData(made->lobby_id, "vrkrun", "silent_1"));
  ASSERT_TRUE(lobbies.SetLobbyData(made->lobby_id, online::IntAttributeKey(0),
                                   std::to_string(app::LobbyTagNumber("silent_1"))));
  const auto deadline = Clock::now() + std::chrono::seconds(180);
  Game guest(server, root / "s1", RunArgs("demo_a,demo_b", 1, "silent_1"));
  const int code = guest.Wait(deadline, [&] { host.client->RunCallbacks(); });
  const std::string out = guest.All();
  EXPECT_EQ(code, 4) << out;
  EXPECT_NE(out.find("--lobby: met "), std::string::npos) << out;
  EXPECT_NE(out.find("--lobby: the match did not start: error -991, detail 0 (no link with the other side in 600 "
                     "frames)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("--lobby: linked as side"), std::string::npos) << out;
  server.Stop();
}

TEST(OnlineMatchEndToEnd, BattlesSetUpOtherwiseEndBeforeTheirFirstFrame) {
  const TestFolder folder("vrk-online-differ");
  const fs::path& root = folder.path;
  ServerProcess server(root / "server");
  REQUIRE_SERVER(server, root);
  const auto deadline = Clock::now() + std::chrono::seconds(180);
  int codes[2] = {-1, -1};
  std::string outs[2];
  {
    Game host(server, root / "s0", RunArgs("demo_a,demo_b", 0, "differ_1"));
    Game guest(server, root / "s1", RunArgs("demo_b,demo_a", 1, "differ_1"));
    codes[0] = host.Wait(deadline);
    codes[1] = guest.Wait(deadline);
    outs[0] = host.All();
    outs[1] = guest.All();
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(codes[i], 5) << outs[i];
    EXPECT_NE(outs[i].find("--netplay: the other side's battle is set up otherwise (fighters, data files "
                             "differ): no battle\n"),
              std::string::npos)
        << outs[i];
    EXPECT_EQ(outs[i].find("--lobby: linked as side"), std::string::npos) << "never in session: " << outs[i];
  }
  // Given up before the match-start record: nothing counts as begun.
  Player again(server, root / "s0");
  ASSERT_TRUE(again.signed_in);
  CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser get;
  get.PrepareEntries(1);
  get.SetVariableId(0, kCloudVarMatchOpen);
  ASSERT_TRUE(get.Start(again.layer.get()));
  again.Pump([&] { return !get.Poll(); }, 30000);
  EXPECT_FALSE(get.result() == kNpOk && get.entries()[0].found && get.entries()[0].value == 1);
  get.Terminate();
  server.Stop();
}

}  // namespace match_e2e
}  // namespace online
