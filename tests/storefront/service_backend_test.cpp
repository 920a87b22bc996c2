// The service backend against a real vrkgame-server on loopback: two player
// processes, each with its own save folder, sign in, one creates a public
// room the way the game's session requests do, the other finds it by a
// numerical filter and joins, they chat, and the owner's leaving makes the
// other the owner. The players are this test program again, run with a
// role (the peer tests below are disabled unless a role is given).
//
// Also: the device key file, fingerprint texts, and a server whose
// certificate is not the trusted one refused.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <grpcpp/grpcpp.h>

#include <atomic>

#include "records_table.h"
#include "storefront/storefront.h"
#include "support/data_client.h"
#include "vrkgame_service.grpc.pb.h"

// Drives the storefront client over TLS on loopback and judges it by the results and callbacks it
// delivers. StartServer launches a server as a Child and reads its address and fingerprint from
// its output; the tests put these into a ServiceConfig and build a Player from it. A Player owns
// one client and gathers the subscribed callbacks in seen, and its waits go through PumpUntil,
// because results are handed over while RunCallbacks runs. The two-player test starts this same
// program twice with VRK_PEER_ variables, and the two runs keep in step through chat messages. One
// test replaces the server with a gRPC service of its own that sends oversized messages.
extern char** environ;

namespace storefront {
namespace service_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An unset variable reads as an empty string, because building a std::string from a null pointer
// is undefined. Callers can't tell unset from empty.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A missing piece skips here, and fails under CI, where nothing may be missing.
#define SKIP_OR_FAIL(why)                           \
  do {                                              \
    if (Env("CI") == "true") FAIL() << (why);       \
    GTEST_SKIP() << (why);                          \
  } while (0)

// The process id keeps runs at the same time apart. Ids come round again and a failed assertion
// skips the cleanup at a test's end, so leftovers are removed before the folder is made.
fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("vrk-service-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs the callbacks until `done` holds or the time is up.
bool PumpUntil(Client& client, const std::function<bool()>& done, int ms = 15000) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    // Callbacks run before the check, so done sees what this round delivered. A done that stays
    // false turns the function into a plain timed pump, which some tests use to let late events
    // arrive.
    client.RunCallbacks();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The sleep may have crossed the deadline, so what arrived during it gets one last run and
  // check.
  client.RunCallbacks();
  return done();
}

// Follows one key file through its life: made, read back, opened to others and damaged. first
// keeps the original key throughout, so each later load can be compared with it.
TEST(StorefrontDeviceKey, IsMadeOnceOwnerOnlyAndReadBackTheSame) {
  const fs::path dir = FreshDir("key");
  DeviceKey first{}, second{};
  std::string error;
  ASSERT_TRUE(LoadOrCreateDeviceKey(dir.string(), &first, &error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat((dir / "device.key").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(LoadOrCreateDeviceKey(dir.string(), &second, &error)) << error;
  EXPECT_EQ(std::memcmp(first.public_key, second.public_key, 32), 0);
  EXPECT_EQ(std::memcmp(first.secret_key, second.secret_key, 64), 0);
  // Opened up by someone: taken back to the owner when read.
  ::chmod((dir / "device.key").c_str(), 0644);
  ASSERT_TRUE(LoadOrCreateDeviceKey(dir.string(), &second, &error)) << error;
  ASSERT_EQ(::stat((dir / "device.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A damaged file is set aside, not overwritten, and a new key made.
  { std::ofstream(dir / "device.key", std::ios::trunc) << "not a key"; }
  // The braces around the stream above close it, so the bad text is in the file before the key is
  // loaded again.
  ASSERT_TRUE(LoadOrCreateDeviceKey(dir.string(), &second, &error)) << error;
  EXPECT_TRUE(fs::exists(dir / "device.key.damaged"));
  // A load that only reported success would not be enough: the key must differ from the one whose
  // file was damaged.
  EXPECT_NE(std::memcmp(first.public_key, second.public_key, 32), 0);
  EXPECT_FALSE(LoadOrCreateDeviceKey("", &second, &error));
  fs::remove_all(dir);
}

// Two hex digits make one byte, so 64 digits fill the 32 bytes of out, and "aa" becomes 0xAA.
TEST(StorefrontDeviceKey, FingerprintsAreSixtyFourHexDigits) {
  uint8_t out[32];
  const std::string plain(64, 'a');
  EXPECT_TRUE(ParseFingerprint(plain, out));
  EXPECT_EQ(out[0], 0xAA);
  std::string colons;
  // Builds 32 pairs with 31 colons between them, 95 characters in all; the first pair gets no
  // colon before it.
  for (int i = 0; i < 32; ++i) colons += (i ? ":" : "") + std::string("0F");
  EXPECT_TRUE(ParseFingerprint(colons, out));
  EXPECT_EQ(out[31], 0x0F);
  // 62 and 66 digits would be 31 and 33 whole bytes, so the length itself must be refused, not
  // just an odd digit.
  EXPECT_FALSE(ParseFingerprint(std::string(62, 'a'), out));
  EXPECT_FALSE(ParseFingerprint(std::string(66, 'a'), out));
  EXPECT_FALSE(ParseFingerprint(std::string(63, 'a') + "g", out));
  // The digits still add up to 64, one before the colon and 63 after it, so only the colon's place
  // can be the reason for refusal.
  EXPECT_FALSE(ParseFingerprint("a:" + std::string(63, 'a'), out)) << "a colon inside a pair";
}

// A process started by the test and stopped by its pid, whatever happens.
class Child {
 public:
  // The first argument must be a path, since posix_spawn does not search PATH. With capture set,
  // the child's standard output goes to ReadLine through a pipe; otherwise it shares this
  // process's output.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool capture) {
    // The pointers lead into the caller's strings, which outlive the spawn call. Both this array
    // and the environment must end in a null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      // A role run is one test of its own: the sharding of the run that
      // started it would leave it none.
      if (std::strncmp(*e, "GTEST_SHARD_", 12) == 0 || std::strncmp(*e, "GTEST_TOTAL_SHARDS=", 19) == 0) continue;
      env_text.push_back(*e);
    }
    env_text.insert(env_text.end(), env.begin(), env.end());
    // Collected only once env_text is complete: a vector that grows moves its strings and would
    // leave earlier pointers dangling.
    std::vector<char*> envp;
    for (const std::string& e : env_text) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // -1 marks an end that was not opened, so the closes below and in the destructor pass over it.
    int out[2] = {-1, -1};
    // O_CLOEXEC shuts both pipe ends in the child when it starts its program. The copy made onto
    // descriptor 1 does not carry that flag, so it stays open as the child's output.
    if (capture && ::pipe2(out, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    }
    // posix_spawn returns an error number and leaves the id unspecified on failure; -1 makes Wait
    // and Stop pass over the missing process.
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // While this process holds the writing end open, read would never report the end of the output
    // after the child is gone.
    if (out[1] >= 0) ::close(out[1]);
    out_ = out[0];
  }
  // The child is stopped before the pipe is closed, so what it prints on its way out does not hit
  // a pipe without a reader.
  ~Child() {
    Stop();
    if (out_ >= 0) ::close(out_);
  }
  pid_t pid() const { return pid_; }

  // The next line it prints, within the time; false at its end.
  bool ReadLine(std::string* line, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      // One read may bring several lines, so the buffer is searched first and a line already there
      // is handed out without waiting.
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        *line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
      }
      // The time left is worked out anew each round, so ms bounds the whole call and not each
      // chunk. A half line stays in buffer_ for the next call.
      const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0 || out_ < 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, left) <= 0) return false;
      char chunk[512];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      // At the end of the output a last line without a newline is not handed out; the call returns
      // false.
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Its exit status, or -1 when it had to be killed at the end of the time.
  int Wait(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (pid_ > 0) {
      int status = 0;
      // WNOHANG returns 0 at once while the child still runs, which lets the loop watch the
      // deadline.
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        // Once waited for, the id may be given to another process. Clearing it keeps a later Stop
        // from signalling a stranger.
        pid_ = -1;
        // Death by a signal becomes 128 plus its number, for example 139 for signal 11, so a crash
        // can't look like exit status 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (Clock::now() >= end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Also reached when there was no child to begin with: Stop then returns at once and the answer
    // is -1.
    Stop();
    return -1;
  }

  // Asks with SIGTERM and looks 250 times, 20 ms apart, so the child has about 5 seconds to end by
  // itself before SIGKILL. The last waitpid blocks until the process is reaped. Calling it twice
  // does no harm, which the tests use when they stop a server whose destructor stops it again.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 250; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  // Above 0 only while there is a child that has not been waited for.
  pid_t pid_ = -1;
  // The reading end of the pipe, or -1 when nothing is captured.
  int out_ = -1;
  // Bytes read from the child but not yet handed out as lines.
  std::string buffer_;
};

// A server of our own on a free loopback port, with what it printed.
struct Server {
  // Owns the process: the server runs until the child is stopped or this struct is destroyed, so
  // tests keep the struct for as long as they need the server.
  std::unique_ptr<Child> child;
  std::string address;
  std::string fingerprint;
  // The path of the PEM file, not its text.
  std::string certificate;
  std::string why_not;  // set when it could not be started
};

// Callers must look at why_not before using the other fields. When it is set, there may be no
// child at all.
Server StartServer(const fs::path& data) {
  Server s;
#ifndef GAME_HAS_SERVER
  s.why_not = "this tree has no vrkgame-server to start";
  return s;
#endif
  const std::string binary = std::string(GAME_BINARY_DIR) + "/server/vrkgame-server";
  if (::access(binary.c_str(), X_OK) != 0) {
    s.why_not = binary + " is not built";
    return s;
  }
  // Port 0 lets the system pick a free port, so the real address is known only from the server's
  // output, and that is why the output is captured.
  s.child = std::make_unique<Child>(
      std::vector<std::string>{binary, "--data", data.string(), "--listen", "127.0.0.1:0", "--disconnect-grace", "0"},
      std::vector<std::string>{}, true);
  std::string line;
  // The listening line ends the loop, so the fingerprint must be printed before it to be picked
  // up. The 20 seconds hold for each line, not for the whole start.
  while (s.child->ReadLine(&line, 20000)) {
    const std::string fp = "certificate fingerprint SHA256 ";
    const std::string listening = "listening on ";
    if (line.find(fp) != std::string::npos) s.fingerprint = line.substr(line.find(fp) + fp.size());
    if (line.find(listening) != std::string::npos) {
      s.address = line.substr(line.find(listening) + listening.size());
      break;
    }
  }
  s.certificate = (data / "server-cert.pem").string();
  // A child that started but said too little stays in s and is stopped when s is destroyed.
  if (s.address.empty() || s.fingerprint.empty()) s.why_not = "the server did not say where it listens";
  return s;
}

// --- The two players -----------------------------------------------------

constexpr const char* kTagKey = "RoomSearchKey_SearchAttributes_Int_7";

// One signed-in player: a client with its own save folder and the callbacks it received. The
// subscriptions hold the address of this object, so it must stay where it was built.
struct Player {
  explicit Player(const ServiceConfig& config, const std::string& save) : client(MakeServiceBackend(config)) {
    Config c;
    c.save_dir = save;
    // A constructor can't return the result, so it is kept for the peer tests to assert on.
    initialised = client.Init(c);
    for (int32_t id : {kLobbyChatUpdate, kLobbyChatMsg, kLobbyDataUpdate}) {
      client.Subscribe(id, [this](const CallbackData& d) { seen.push_back(d); });
    }
  }
  // The id -1 means no answer yet. If none comes within PumpUntil's 15 seconds, the result is
  // returned with that id still in it.
  CallbackData Await(CallHandle call) {
    CallbackData out;
    out.id = -1;
    client.OnCallResult(call, [&](const CallbackData& d) { out = d; });
    PumpUntil(client, [&] { return out.id != -1; });
    return out;
  }
  // Waits for a callback that matches; it is taken from what was seen.
  bool AwaitSeen(const std::function<bool(const CallbackData&)>& match, CallbackData* got = nullptr) {
    return PumpUntil(client, [&] {
      // Searches from the oldest and removes only the match, so one callback can't satisfy two
      // waits, while those that came early stay for later waits.
      for (size_t i = 0; i < seen.size(); ++i) {
        if (!match(seen[i])) continue;
        // Copied before the erase, which destroys the element.
        if (got) *got = seen[i];
        seen.erase(seen.begin() + static_cast<long>(i));
        return true;
      }
      return false;
    });
  }
  // Compares sender and whole text, but not the lobby; each player here is in one lobby at a time.
  bool AwaitChat(uint64_t sender, const std::string& text) {
    return AwaitSeen([&](const CallbackData& d) {
      return d.id == kLobbyChatMsg && d.user_id == sender && std::string(d.bytes.begin(), d.bytes.end()) == text;
    });
  }
  bool Say(uint64_t lobby, const std::string& text) {
    // The length is passed along, so no terminating zero is sent, and AwaitChat compares exactly
    // these bytes.
    return client.chat().SendLobbyChatMsg(lobby, text.data(), static_cast<int32_t>(text.size()));
  }
  Client client;
  bool initialised = false;
  // Callbacks in order of arrival that no AwaitSeen has taken yet.
  std::vector<CallbackData> seen;
};

// The role doubles as the player's name, which is why the joiner expects the room owner to be
// called "owner". The starting test sets either the fingerprint or the certificate; the other one
// reads as empty.
ServiceConfig PeerConfig() {
  ServiceConfig c;
  c.address = Env("VRK_PEER_SERVER");
  c.fingerprint = Env("VRK_PEER_FINGERPRINT");
  c.certificate_file = Env("VRK_PEER_CERTIFICATE");
  c.persona_name = Env("VRK_PEER_ROLE");
  return c;
}

TEST(StorefrontServicePeer, DISABLED_Owner) {
  // The DISABLED_ prefix alone does not stop a run that asks for disabled tests, so without the
  // role the test skips.
  if (Env("VRK_PEER_ROLE") != "owner") GTEST_SKIP() << "run by the two-player test";
  const int32_t tag = std::atoi(Env("VRK_PEER_TAG").c_str());
  Player me(PeerConfig(), Env("VRK_PEER_SAVE"));
  ASSERT_TRUE(me.initialised);
  ASSERT_TRUE(PumpUntil(me.client, [&] { return me.client.friends().BLoggedOn(); })) << "never signed in";
  // The id is read only after the sign-in has gone through.
  const uint64_t my_id = me.client.UserId();
  ASSERT_TRUE(IsValidStorefrontId(my_id));
  const CallbackData created = me.Await(me.client.lobbies().CreateLobby(LobbyType::kPublic, 4));
  ASSERT_EQ(created.result, kResultOk);
  const uint64_t lobby = created.lobby_id;
  ASSERT_TRUE(IsLobbyIdValue(lobby));
  // The keys the game's room creation writes.
  Lobbies& l = me.client.lobbies();
  ASSERT_TRUE(l.SetLobbyData(lobby, "RoomSearchKey_MaxMemberNum", "4"));
  ASSERT_TRUE(l.SetLobbyData(lobby, "RoomSearchKey_MaxSpectatorNum", "0"));
  ASSERT_TRUE(l.SetLobbyData(lobby, "RoomSearchKey_CustomData1", "0a0b0c"));
  ASSERT_TRUE(l.SetLobbyData(lobby, "RoomSearchKey_RoomType", "PLAYER_MATCH"));
  ASSERT_TRUE(l.SetLobbyData(lobby, "RoomPropertyKey_OwnerId", std::to_string(my_id)));
  // The tag comes last because the joiner searches by it: a room it finds by the tag was given its
  // owner id and other keys before.
  ASSERT_TRUE(l.SetLobbyData(lobby, kTagKey, std::to_string(tag)));
  CallbackData entered;
  ASSERT_TRUE(me.AwaitSeen(
      [&](const CallbackData& d) { return d.id == kLobbyChatUpdate && d.lobby_id == lobby && d.value == kMemberEntered; },
      &entered))
      << "nobody came in";
  // The chat waits below need to know whose messages to expect, and this callback is where the
  // joiner's id comes from.
  const uint64_t other = entered.user_id;
  EXPECT_EQ(l.GetNumLobbyMembers(lobby), 2);
  EXPECT_EQ(l.GetLobbyOwner(lobby), my_id);
  ASSERT_TRUE(me.AwaitChat(other, "joiner: hello"));
  ASSERT_TRUE(me.Say(lobby, "owner: hello"));
  EXPECT_TRUE(me.AwaitChat(my_id, "owner: hello")) << "the sender gets its own message too";
  // "ready" tells that the joiner has seen the owner's greeting. Leaving earlier could take the
  // owner out of the room before the joiner finished its checks.
  ASSERT_TRUE(me.AwaitChat(other, "joiner: ready"));
  l.LeaveLobby(lobby);
  // Gives the request thread its time to send the leave before the end.
  PumpUntil(me.client, [] { return false; }, 300);
  me.client.Shutdown();
}

TEST(StorefrontServicePeer, DISABLED_Joiner) {
  if (Env("VRK_PEER_ROLE") != "joiner") GTEST_SKIP() << "run by the two-player test";
  const int32_t tag = std::atoi(Env("VRK_PEER_TAG").c_str());
  Player me(PeerConfig(), Env("VRK_PEER_SAVE"));
  ASSERT_TRUE(me.initialised);
  ASSERT_TRUE(PumpUntil(me.client, [&] { return me.client.friends().BLoggedOn(); })) << "never signed in";
  const uint64_t my_id = me.client.UserId();
  Lobbies& l = me.client.lobbies();
  uint64_t lobby = 0;
  const auto end = Clock::now() + std::chrono::seconds(20);
  // Both processes start together, so the room may not exist at the first search. The search is
  // repeated every 300 ms for up to 20 seconds.
  while (lobby == 0 && Clock::now() < end) {
    l.AddRequestLobbyListNumericalFilter(kTagKey, tag, LobbyComparison::kEqual);
    l.AddRequestLobbyListStringFilter("RoomSearchKey_RoomType", "PLAYER_MATCH", LobbyComparison::kEqual);
    l.AddRequestLobbyListDistanceFilter(LobbyDistance::kWorldwide);
    const CallbackData found = me.Await(l.RequestLobbyList());
    if (found.value > 0) {
      // The first hit is enough, since the tag filter leaves only rooms made under this run's
      // number.
      lobby = l.GetLobbyByIndex(0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_TRUE(IsLobbyIdValue(lobby)) << "the room was never found";
  EXPECT_EQ(l.GetLobbyData(lobby, "RoomSearchKey_MaxMemberNum"), "4") << "a listed room's data reads before joining";
  // The owner's id is taken from the room data as decimal text and compared with GetLobbyOwner
  // after the join, so two separate sources must agree.
  const uint64_t owner = std::strtoull(l.GetLobbyData(lobby, "RoomPropertyKey_OwnerId").c_str(), nullptr, 10);
  ASSERT_TRUE(IsValidStorefrontId(owner));
  const CallbackData joined = me.Await(l.JoinLobby(lobby));
  // A join reports its outcome in value, as an enter code, unlike the creation, which is judged by
  // result.
  ASSERT_EQ(joined.value, kEnterSuccess);
  EXPECT_EQ(l.GetLobbyOwner(lobby), owner);
  EXPECT_EQ(l.GetLobbyData(lobby, "RoomSearchKey_CustomData1"), "0a0b0c");
  EXPECT_EQ(me.client.friends().GetFriendPersonaName(owner), "owner");
  EXPECT_FALSE(l.SetLobbyData(lobby, "RoomSearchKey_RoomType", "RANK_MATCH")) << "not the owner";
  ASSERT_TRUE(me.Say(lobby, "joiner: hello"));
  EXPECT_TRUE(me.AwaitChat(my_id, "joiner: hello"));
  ASSERT_TRUE(me.AwaitChat(owner, "owner: hello"));
  // Sent only after the owner's greeting was seen; the owner waits for this message before it
  // leaves.
  ASSERT_TRUE(me.Say(lobby, "joiner: ready"));
  CallbackData left;
  ASSERT_TRUE(me.AwaitSeen(
      [&](const CallbackData& d) { return d.id == kLobbyChatUpdate && d.lobby_id == lobby && d.user_id == owner; },
      &left))
      << "the owner's leaving never came";
  // The owner's process ends right after it leaves, so either the leave or the lost connection may
  // be what is reported.
  EXPECT_TRUE(left.value == kMemberLeft || left.value == kMemberDisconnected) << left.value;
  // Pumped for instead of checked once, because the change of owner may arrive after the callback
  // about the leaving.
  EXPECT_TRUE(PumpUntil(me.client, [&] { return l.GetLobbyOwner(lobby) == my_id; })) << "the owner did not pass on";
  EXPECT_EQ(l.GetNumLobbyMembers(lobby), 1);
  me.client.Shutdown();
}

TEST(StorefrontService, TwoPlayersFindEachOtherThroughTheServer) {
  const fs::path root = FreshDir("e2e");
  Server server = StartServer(root / "server");
#ifndef GAME_HAS_SERVER
  GTEST_SKIP() << server.why_not;
#endif
  if (!server.why_not.empty()) SKIP_OR_FAIL(server.why_not);

  // A server that is not the one trusted: refused, and the game goes on
  // offline with its calls answered "not online".
  {
    ServiceConfig wrong;
    wrong.address = server.address;
    wrong.fingerprint = std::string(64, '0');
    // Shorter than the 15 seconds Await pumps, so the refused call can be answered before the wait
    // gives up.
    wrong.deadline_ms = 3000;
    Player stranger(wrong, (root / "stranger").string());
    // Init succeeds even though this server is refused; only the sign-in and the online calls
    // fail.
    ASSERT_TRUE(stranger.initialised);
    EXPECT_FALSE(stranger.client.friends().BLoggedOn());
    const CallbackData refused = stranger.Await(stranger.client.lobbies().CreateLobby(LobbyType::kPublic, 2));
    EXPECT_TRUE(refused.io_failure);
    EXPECT_EQ(refused.lobby_id, 0u);
    stranger.client.Shutdown();
  }

  // The link leads to the running program whatever name or folder it was started from, and
  // posix_spawn needs such a path.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  // Gives 1 to 1000000, for example 234568 for process id 1234567. It fits an int32_t and is never
  // 0, which is what atoi returns for a missing tag.
  const std::string tag = std::to_string(::getpid() % 1000000 + 1);
  auto player = [&](const std::string& role, bool by_fingerprint) {
    std::vector<std::string> env = {"VRK_PEER_ROLE=" + role, "VRK_PEER_SAVE=" + (root / role).string(),
                                    "VRK_PEER_SERVER=" + server.address, "VRK_PEER_TAG=" + tag};
    // One trusts the printed fingerprint, the other the certificate file.
    env.push_back(by_fingerprint ? "VRK_PEER_FINGERPRINT=" + server.fingerprint
                                 : "VRK_PEER_CERTIFICATE=" + server.certificate);
    // The filter names exactly one peer test, so the started process does not run this test again
    // and start players of its own.
    const std::string filter = role == "owner" ? "StorefrontServicePeer.DISABLED_Owner" : "StorefrontServicePeer.DISABLED_Joiner";
    return std::make_unique<Child>(
        std::vector<std::string>{self, "--gtest_also_run_disabled_tests", "--gtest_filter=" + filter}, env, false);
  };
  auto owner = player("owner", true);
  auto joiner = player("joiner", false);
  ASSERT_GT(owner->pid(), 0);
  ASSERT_GT(joiner->pid(), 0);
  // The joiner is waited for first because it ends last: it needs to see the owner leave. By then
  // the owner should be done, so 10 seconds are enough for it. A run that had to be stopped gives
  // -1 and fails the checks below.
  const int joiner_status = joiner->Wait(60000);
  const int owner_status = owner->Wait(10000);
  EXPECT_EQ(owner_status, 0) << "the owner's run failed (its output is above)";
  EXPECT_EQ(joiner_status, 0) << "the joiner's run failed (its output is above)";
  // Each save folder got its own device key, owner-only.
  for (const char* role : {"owner", "joiner"}) {
    struct stat st {};
    ASSERT_EQ(::stat((root / role / "device.key").c_str(), &st), 0) << role;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << role;
  }
  // The server is stopped before its data folder is removed from under it.
  server.child->Stop();
  fs::remove_all(root);
}

// A server that answers as ours does but sends what no server of ours
// would: members past the limit, a chat over 4 KB, a key over 255 bytes.
// The backend must keep none of it and go on with what is in bounds.
namespace svc = vrkgame::service;

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string, not
// an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The handlers run on gRPC's threads, so the counters they share are atomic. CreateLobby is bad
// the first time and good after that; Events holds its bad messages back until SendChat was
// called, so the test decides when they arrive.
class OutOfBoundsServer final : public svc::GameService::Service {
 public:
  // The test passes the 32 raw bytes of the certificate's fingerprint, and GetChallenge sends them
  // back as the server's identity.
  explicit OutOfBoundsServer(std::string identity) : identity_(std::move(identity)) {}
  static constexpr uint64_t kAccount = 0x0110000100000777ull;
  static constexpr uint64_t kLobby = 0x0184000000000042ull;

  grpc::Status GetChallenge(grpc::ServerContext*, const svc::ChallengeRequest*, svc::ChallengeReply* reply) override {
    reply->set_result(svc::RESULT_OK);
    reply->set_challenge(std::string(32, 'c'));
    reply->set_server_identity(identity_);
    return grpc::Status::OK;
  }
  // Accepts whoever asks without looking at the request, since this test is about what comes after
  // the sign-in.
  grpc::Status SignIn(grpc::ServerContext*, const svc::SignInRequest*, svc::SignInReply* reply) override {
    reply->set_result(svc::RESULT_OK);
    reply->set_account_id(kAccount);
    reply->set_session_token(std::string(32, 't'));
    return grpc::Status::OK;
  }
  grpc::Status CreateLobby(grpc::ServerContext*, const svc::CreateLobbyRequest*, svc::CreateLobbyReply* reply) override {
    reply->set_result(svc::RESULT_OK);
    reply->set_lobby_id(kLobby);
    svc::LobbySnapshot* lobby = reply->mutable_lobby();
    lobby->set_lobby_id(kLobby);
    lobby->set_member_limit(4);
    lobby->set_owner_id(kAccount);
    const int members = creates_++ == 0 ? kMaxLobbyMembers + 1 : 1;  // the first is out of bounds
    // Member 0 gets kAccount itself, the signed-in player and owner; the others count up from it,
    // so no id appears twice.
    for (int i = 0; i < members; ++i) lobby->add_members()->set_account_id(kAccount + static_cast<uint64_t>(i));
    return grpc::Status::OK;
  }
  grpc::Status SendChat(grpc::ServerContext*, const svc::SendChatRequest*, svc::SendChatReply* reply) override {
    reply->set_result(svc::RESULT_OK);
    // Releases the loop in Events, which waits on another thread for this flag.
    chat_asked_ = true;
    return grpc::Status::OK;
  }
  grpc::Status Events(grpc::ServerContext* context, const svc::EventsRequest*,
                      grpc::ServerWriter<svc::Event>* writer) override {
    writer->Write(svc::Event());  // the stream is open
    while (!chat_asked_ && !context->IsCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    svc::Event big;
    big.mutable_chat()->set_lobby_id(kLobby);
    big.mutable_chat()->set_sender_id(kAccount);
    big.mutable_chat()->set_chat_id(1);
    // One byte over the limit, with the lobby and sender otherwise the same as in the good message
    // below.
    big.mutable_chat()->set_message(std::string(kMaxLobbyChatBytes + 1, 'x'));
    writer->Write(big);
    svc::Event key;
    key.mutable_data()->set_lobby_id(kLobby);
    key.mutable_data()->set_member_id(kLobby);
    *key.mutable_data()->mutable_lobby() = last_good_;
    // The rest of the snapshot is last_good_, so the added key is the only thing for which this
    // event can be refused.
    svc::KeyValue* kv = key.mutable_data()->mutable_lobby()->add_data();
    kv->set_key(std::string(kMaxLobbyKeyBytes + 1, 'k'));
    writer->Write(key);
    // Sent after both bad events, so once the player sees "fine", the stream has passed them and
    // still works. The new chat id sets it apart from the refused message.
    svc::Event fine = big;
    fine.mutable_chat()->set_chat_id(2);
    fine.mutable_chat()->set_message("fine");
    writer->Write(fine);
    while (!context->IsCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return grpc::Status::OK;
  }
  // Read by the Events thread without a lock, so the test fills it before the server starts and
  // leaves it alone afterwards.
  svc::LobbySnapshot last_good_;

 private:
  std::string identity_;
  // Counts the calls; the value before the increment picks the bad reply for the first.
  std::atomic<int> creates_{0};
  std::atomic<bool> chat_asked_{false};
};

TEST(StorefrontService, WhatTheServerSendsOutOfBoundsIsNotKept) {
  const fs::path root = FreshDir("bounds");
  // The certificate of a server of ours, borrowed for the impostor.
  Server real = StartServer(root / "server");
#ifndef GAME_HAS_SERVER
  GTEST_SKIP() << real.why_not;
#endif
  if (!real.why_not.empty()) SKIP_OR_FAIL(real.why_not);
  // Only the certificate and key files are needed from here on, and they stay in the data folder
  // after the process has ended.
  real.child->Stop();
  uint8_t pin[32];
  ASSERT_TRUE(ParseFingerprint(real.fingerprint, pin));
  // The length is given because the raw bytes may contain a zero, which would end a plain C string
  // early.
  OutOfBoundsServer service(std::string(reinterpret_cast<const char*>(pin), 32));
  service.last_good_.set_lobby_id(OutOfBoundsServer::kLobby);
  service.last_good_.set_member_limit(4);
  service.last_good_.set_owner_id(OutOfBoundsServer::kAccount);
  service.last_good_.add_members()->set_account_id(OutOfBoundsServer::kAccount);
  grpc::SslServerCredentialsOptions tls;
  tls.pem_key_cert_pairs.push_back({ReadAll(root / "server" / "server-key.pem"), ReadAll(real.certificate)});
  grpc::ServerBuilder builder;
  int port = 0;
  // With port 0 the number is filled in by BuildAndStart, so it can be read only after that call.
  builder.AddListeningPort("127.0.0.1:0", grpc::SslServerCredentials(tls), &port);
  builder.RegisterService(&service);
  std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
  ASSERT_TRUE(server && port > 0);

  ServiceConfig config;
  config.address = "127.0.0.1:" + std::to_string(port);
  // The player trusts the very certificate this server presents, so the connection and sign-in
  // succeed and only the messages are out of bounds.
  config.fingerprint = real.fingerprint;
  {
    // The block destroys the player before the server shuts down, so no client is left talking to
    // a server that is going away.
    Player me(config, (root / "player").string());
    ASSERT_TRUE(PumpUntil(me.client, [&] { return me.client.friends().BLoggedOn(); }));
    const CallbackData too_many = me.Await(me.client.lobbies().CreateLobby(LobbyType::kPublic, 4));
    EXPECT_NE(too_many.result, kResultOk) << "251 members is no lobby";
    // The refused lobby must not be kept either: a count above 0 would mean part of the reply was
    // stored before it was turned down.
    EXPECT_EQ(me.client.lobbies().GetNumLobbyMembers(OutOfBoundsServer::kLobby), 0);
    const CallbackData created = me.Await(me.client.lobbies().CreateLobby(LobbyType::kPublic, 4));
    ASSERT_EQ(created.result, kResultOk);
    // This chat is what makes the server send the two bad events and the good one.
    ASSERT_TRUE(me.Say(created.lobby_id, "hi"));
    // Takes "fine" out of seen, so the loop below can demand that no chat message is left there at
    // all.
    ASSERT_TRUE(me.AwaitChat(OutOfBoundsServer::kAccount, "fine"));
    // Gives a late callback 200 ms to show up before seen is searched.
    PumpUntil(me.client, [] { return false; }, 200);
    for (const CallbackData& d : me.seen) {
      EXPECT_NE(d.id, kLobbyChatMsg) << "a chat over 4 KB came through";
      EXPECT_NE(d.id, kLobbyDataUpdate) << "data with a key over 255 bytes came through";
    }
    // Looks at the stored data as well, since a key could be kept without a callback telling of
    // it.
    EXPECT_EQ(me.client.lobbies().GetLobbyData(created.lobby_id, std::string(kMaxLobbyKeyBytes + 1, 'k')), "");
    me.client.Shutdown();
  }
  // The Events handler loops until its call is cancelled. After the deadline of 1 second gRPC
  // cancels what is still running, which lets the handler return.
  server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(1));
  fs::remove_all(root);
}

// Boards and files through the game's layer against the tree's server: two
// players, results only in the callback run.
TEST(StorefrontService, BoardsAndFilesReachTheOtherPlayer) {
  const fs::path root = FreshDir("records");
  Server server = StartServer(root / "server");
#ifndef GAME_HAS_SERVER
  GTEST_SKIP() << server.why_not;
#endif
  if (!server.why_not.empty()) SKIP_OR_FAIL(server.why_not);
  ServiceConfig config;
  config.address = server.address;
  config.fingerprint = server.fingerprint;
  // Separate save folders give the two players separate device keys, and so separate accounts.
  Player a(config, (root / "a").string());
  Player b(config, (root / "b").string());
  ASSERT_TRUE(PumpUntil(a.client, [&] { return a.client.friends().BLoggedOn(); }));
  ASSERT_TRUE(PumpUntil(b.client, [&] { return b.client.friends().BLoggedOn(); }));
  Leaderboards& la = a.client.leaderboards();
  Leaderboards& lb = b.client.leaderboards();

  // A call result waits for the callback run.
  bool delivered = false;
  const CallHandle find = la.FindOrCreateLeaderboard("RANKED", BoardSort::kDescending, BoardDisplay::kNumeric);
  ASSERT_NE(find, 0u);
  a.client.OnCallResult(find, [&](const CallbackData&) { delivered = true; });
  // Leaves the answer time to arrive while no callbacks are run; delivered must still be false,
  // and only the PumpUntil after it may change that.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(delivered);
  ASSERT_TRUE(PumpUntil(a.client, [&] { return delivered; }));
  const CallbackData found = b.Await(lb.FindLeaderboard("RANKED"));
  ASSERT_EQ(found.result, kResultOk);
  const uint64_t board = found.board;
  ASSERT_NE(board, 0u);
  EXPECT_EQ(lb.GetLeaderboardName(board), "RANKED");
  EXPECT_EQ(b.Await(lb.FindLeaderboard("NO SUCH BOARD")).result, kResultFail);

  int32_t details[48];
  // Each byte of a word holds its number counted from 1, so the last is 0x30303030. The words all
  // differ, and a lost or swapped one shows.
  for (int i = 0; i < 48; ++i) details[i] = 0x01010101 * (i + 1);
  CallbackData up = a.Await(la.UploadLeaderboardScore(board, UploadMethod::kKeepBest, 100, details, 48));
  ASSERT_EQ(up.result, kResultOk);
  EXPECT_EQ(up.value, 1);
  // This upload brings a single word. The 48 words read back further down show that a score that
  // was not kept leaves the old details alone too.
  up = a.Await(la.UploadLeaderboardScore(board, UploadMethod::kKeepBest, 50, details, 1));
  EXPECT_EQ(up.value, 0);  // keep-best kept the higher score
  ASSERT_EQ(b.Await(lb.UploadLeaderboardScore(board, UploadMethod::kForceUpdate, 200, nullptr, 0)).result, kResultOk);
  EXPECT_EQ(a.Await(la.UploadLeaderboardScore(board, UploadMethod::kKeepBest, 1, details, 65)).result,
            kResultInvalidParam);

  const CallbackData all = b.Await(lb.DownloadLeaderboardEntries(board, BoardRequest::kGlobal, 1, 10));
  ASSERT_EQ(all.result, kResultOk);
  EXPECT_EQ(all.value, 2);
  EXPECT_EQ(lb.GetLeaderboardEntryCount(board), 2);
  BoardEntry e;
  int32_t got[kMaxBoardDetails] = {};
  ASSERT_TRUE(lb.GetDownloadedLeaderboardEntry(all.entries, 0, &e, got, kMaxBoardDetails));
  EXPECT_EQ(e.user, b.client.UserId());
  EXPECT_EQ(e.rank, 1);
  ASSERT_TRUE(lb.GetDownloadedLeaderboardEntry(all.entries, 1, &e, got, kMaxBoardDetails));
  EXPECT_EQ(e.user, a.client.UserId());
  EXPECT_EQ(e.score, 100);
  ASSERT_EQ(e.details, 48);  // every word, the last one too
  EXPECT_EQ(std::vector<int32_t>(got, got + 48), std::vector<int32_t>(details, details + 48));
  EXPECT_FALSE(lb.GetDownloadedLeaderboardEntry(all.entries, 2, &e, got, kMaxBoardDetails));
  // Around the top entry: the window stays on the board.
  const CallbackData around = b.Await(lb.DownloadLeaderboardEntries(board, BoardRequest::kGlobalAroundUser, -1, 1));
  EXPECT_EQ(around.value, 2);

  // A's record file, shared and read in two parts by B.
  std::string record(95510, '\0');
  // The pattern repeats every 256 bytes and 60000 is no multiple of 256, so a second part taken
  // from offset 0 would not match.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(i * 7 + 3);
  RemoteStorage& fa = a.client.remote_storage();
  RemoteStorage& fb = b.client.remote_storage();
  EXPECT_TRUE(fa.IsCloudEnabledForAccount());
  ASSERT_TRUE(fa.FileWrite("record.dat", record.data(), static_cast<int32_t>(record.size())));
  EXPECT_TRUE(fa.FileExists("record.dat"));
  EXPECT_EQ(fa.GetFileSize("record.dat"), 95510);
  EXPECT_GT(fa.GetFileTimestamp("record.dat"), 0);
  // Also depends on the fresh data folder: an account with files from an earlier run would count
  // more than one.
  EXPECT_EQ(fa.GetFileCount(), 1);
  std::string back(record.size(), '\0');
  EXPECT_EQ(fa.FileRead("record.dat", back.data(), static_cast<int32_t>(back.size())), 95510);
  EXPECT_TRUE(back == record);
  EXPECT_EQ(fa.FileRead("record.dat", back.data(), 100), 0);  // does not fit: nothing, not a part
  EXPECT_FALSE(fb.FileExists("record.dat"));
  // A write refused says so, and the old file stays.
  EXPECT_FALSE(fa.FileWrite("record.dat", record.data(), kMaxFileBytes + 1));
  EXPECT_FALSE(fa.FileWrite("", record.data(), 1));
  EXPECT_EQ(fa.GetFileSize("record.dat"), 95510);
  uint64_t total = 0, available = 0;
  ASSERT_TRUE(fa.GetQuota(&total, &available));
  // The account holds just this file, so the used space equals its size. The refused writes above
  // must not have been charged.
  EXPECT_EQ(total - available, 95510u);

  const CallbackData shared = a.Await(fa.FileShare("record.dat"));
  ASSERT_EQ(shared.result, kResultOk);
  ASSERT_NE(shared.ugc, kNoUgcHandle);
  EXPECT_EQ(a.Await(fa.FileShare("missing.dat")).ugc, kNoUgcHandle);
  ASSERT_EQ(a.Await(la.AttachLeaderboardUGC(board, shared.ugc)).result, kResultOk);
  // A count of 0 asks for nobody, so no entries come back although the pointer leads to a valid
  // id.
  const CallbackData again = b.Await(lb.DownloadLeaderboardEntriesForUsers(board, &up.user_id, 0));
  EXPECT_EQ(again.value, 0);
  const uint64_t who = a.client.UserId();
  const CallbackData mine = b.Await(lb.DownloadLeaderboardEntriesForUsers(board, &who, 1));
  ASSERT_TRUE(lb.GetDownloadedLeaderboardEntry(mine.entries, 0, &e, nullptr, 0));
  // The entry carries the handle a attached, which is how another player learns what to download.
  EXPECT_EQ(e.ugc, shared.ugc);

  EXPECT_EQ(fb.UGCRead(shared.ugc, back.data(), 10, 0, false), -1);  // not downloaded yet
  const CallbackData download = b.Await(fb.UGCDownload(shared.ugc));
  ASSERT_EQ(download.result, kResultOk);
  EXPECT_EQ(download.value, 95510);
  EXPECT_EQ(download.user_id, who);
  EXPECT_EQ(download.name, "record.dat");
  std::string parts(record.size(), '\0');
  EXPECT_EQ(fb.UGCRead(shared.ugc, parts.data(), 60000, 0, false), 60000);
  // 95510 - 60000 = 35510 bytes remain, fewer than asked for, and the true closes the download
  // after this read.
  EXPECT_EQ(fb.UGCRead(shared.ugc, parts.data() + 60000, 60000, 60000, true), 35510);
  EXPECT_TRUE(parts == record);
  EXPECT_EQ(fb.UGCRead(shared.ugc, parts.data(), 10, 0, false), -1);  // closed
  // Flipping the lowest bit gives a value that is sure to differ from the real handle.
  EXPECT_EQ(b.Await(fb.UGCDownload(shared.ugc ^ 1)).result, kResultFail);

  EXPECT_TRUE(fa.FileDelete("record.dat"));
  EXPECT_FALSE(fa.FileDelete("record.dat"));
  EXPECT_FALSE(fa.FileExists("record.dat"));

  // The rules the in-process hub keeps too.
  const records_table::AwaitFn await = [&](Client& who, CallHandle call) {
    // The shared table knows only clients, while Await belongs to Player, so the player is found
    // by comparing addresses.
    return (&who == &a.client ? a : b).Await(call);
  };
  // A fixed tag is enough here, because the server was started on an empty data folder for this
  // run.
  records_table::CheckBoardsAndFiles(a.client, b.client, await, "service");
  // Made only now, since the friends check needs a third player who is nobody's friend yet.
  Player c(config, (root / "c").string());
  ASSERT_TRUE(PumpUntil(c.client, [&] { return c.client.friends().BLoggedOn(); }));
  const records_table::AwaitFn await3 = [&](Client& who, CallHandle call) {
    return (&who == &a.client ? a : &who == &b.client ? b : c).Await(call);
  };
  records_table::CheckFriendsBoard(a.client, b.client, c.client, await3, "service");
  c.client.Shutdown();
  a.client.Shutdown();
  b.client.Shutdown();
  fs::remove_all(root);
}

// Statistics and achievements follow the account: kept by the service
// across save folders, and a store made on values another device replaced
// meanwhile is refused with the service's values taken in its place. The
// account's name follows it too: a device that names no player keeps it.
TEST(StorefrontService, StatisticsFollowTheAccountAndAStaleStoreIsRefused) {
  const fs::path root = FreshDir("stats");
  Server server = StartServer(root / "server");
#ifndef GAME_HAS_SERVER
  GTEST_SKIP() << server.why_not;
#endif
  if (!server.why_not.empty()) SKIP_OR_FAIL(server.why_not);
  ServiceConfig config;
  config.address = server.address;
  config.fingerprint = server.fingerprint;
  // Subscribes before it asks, so the answer can't be missed, and unsubscribes before it returns,
  // because the handler writes to a local variable. Without an answer the result stays -1.
  auto await_stored = [](Player& p) {
    int32_t result = -1;
    const SubscriptionId s = p.client.Subscribe(kUserStatsStored, [&](const CallbackData& d) { result = d.result; });
    EXPECT_TRUE(p.client.StoreStats());
    PumpUntil(p.client, [&] { return result != -1; });
    p.client.Unsubscribe(s);
    return result;
  };
  auto await_received = [](Player& p) {
    int32_t result = -1;
    const SubscriptionId s =
        p.client.Subscribe(kUserStatsReceived, [&](const CallbackData& d) { result = d.result; });
    EXPECT_TRUE(p.client.RequestCurrentStats());
    PumpUntil(p.client, [&] { return result != -1; });
    p.client.Unsubscribe(s);
    return result;
  };
  int32_t wins = 0;
  bool achieved = false;
  {
    // The player's name from the settings goes with the sign-in.
    ServiceConfig named = config;
    named.persona_name = "Ayumi \x01Kobayashi";
    Player a(named, (root / "one").string());
    ASSERT_TRUE(PumpUntil(a.client, [&] { return a.client.friends().BLoggedOn(); }));
    // The control character in the configured name is gone, so the name shown is the service's and
    // not just an echo of the settings.
    EXPECT_EQ(a.client.friends().GetPersonaName(), "Ayumi Kobayashi") << "as the service keeps it";
    ASSERT_TRUE(a.client.SetStat("wins", 3));
    ASSERT_TRUE(a.client.SetAchievement("ACH_FIRST_WIN"));
    EXPECT_EQ(await_stored(a), kResultOk);
    a.client.Shutdown();
  }
  // The same key in another save folder: the same account on another device.
  fs::create_directories(root / "two");
  // Only the key is copied, not the statistics, so what the second folder lacks must come from the
  // service.
  fs::copy_file(root / "one" / "device.key", root / "two" / "device.key");
  Player b(config, (root / "two").string());
  ASSERT_TRUE(PumpUntil(b.client, [&] { return b.client.friends().BLoggedOn(); }));
  EXPECT_EQ(b.client.friends().GetPersonaName(), "Ayumi Kobayashi")
      << "a device that names nobody keeps the account's name";
  EXPECT_FALSE(b.client.GetStat("wins", &wins)) << "nothing in this save folder yet";
  // Besides the values, this gives b the state its later store builds on, which the other device
  // then makes out of date.
  ASSERT_EQ(await_received(b), kResultOk);
  ASSERT_TRUE(b.client.GetStat("wins", &wins));
  EXPECT_EQ(wins, 3) << "the service's value";
  ASSERT_TRUE(b.client.GetAchievement("ACH_FIRST_WIN", &achieved));
  EXPECT_TRUE(achieved);

  // Another device of the account stores while this one is away: b's
  // values are stale from then on.
  DeviceKey key;
  std::string error;
  ASSERT_TRUE(LoadOrCreateDeviceKey((root / "two").string(), &key, &error)) << error;
  // The port is what follows the last colon of the address.
  const int port = std::atoi(server.address.substr(server.address.rfind(':') + 1).c_str());
  {
    std::ifstream pem(server.certificate);
    const std::string certificate((std::istreambuf_iterator<char>(pem)), std::istreambuf_iterator<char>());
    servertest::DataClient other(port, certificate,
                                 servertest::DeviceKey{std::string(reinterpret_cast<char*>(key.public_key), 32),
                                                       std::string(reinterpret_cast<char*>(key.secret_key), 64)});
    ASSERT_TRUE(other.SignIn(""));
    // Stored on the version just read, so it is accepted and moves the account on to wins 10 while
    // b still holds 3.
    ASSERT_EQ(other.Store(other.Stats().version(), {{"wins", 10}}).result(), servertest::pb::RESULT_OK);
  }
  // The keys were copied into the client's strings above, so the struct is no longer needed.
  // Unlike a plain memset, this clearing is not optimised away.
  sodium_memzero(&key, sizeof key);
  // b was signed out by that sign-in and signs in again by itself.
  ASSERT_TRUE(PumpUntil(b.client, [&] { return !b.client.friends().BLoggedOn(); }));
  // The wait before this one must first see b signed out; otherwise this one could pass at once on
  // the old session. It gets 30 seconds because b has to notice and connect again.
  ASSERT_TRUE(PumpUntil(b.client, [&] { return b.client.friends().BLoggedOn(); }, 30000));
  ASSERT_TRUE(b.client.SetStat("wins", 4));
  // Setting 4 worked locally, but b made it on values from before the other store, so the service
  // refuses it.
  EXPECT_EQ(await_stored(b), kResultInvalidParam);
  ASSERT_TRUE(b.client.GetStat("wins", &wins));
  EXPECT_EQ(wins, 10) << "the service's value took the stale one's place";
  // Made again on what the service has, the store is kept.
  ASSERT_TRUE(b.client.SetStat("wins", 11));
  EXPECT_EQ(await_stored(b), kResultOk);
  // Fetches the values once more, so the 11 checked next comes from the service and is not just
  // b's own copy.
  ASSERT_EQ(await_received(b), kResultOk);
  ASSERT_TRUE(b.client.GetStat("wins", &wins));
  EXPECT_EQ(wins, 11);
  b.client.Shutdown();
  fs::remove_all(root);
}

}  // namespace service_test
}  // namespace storefront
