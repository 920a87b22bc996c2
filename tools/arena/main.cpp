// The rollback test game's driver: plays the arena under the self-test
// session, or against another process over UDP, from seeded random inputs,
// and prints the periodic checksum lines. With a display it shows the game
// in a window at 60 frames a second (closing the window ends the run);
// without one, or with --headless, it runs as fast as the session allows.
//
//   arena --synctest D [--frames N] [--seed S] [--headless]
//   arena --netplay LOCAL_PORT,PEER_HOST:PEER_PORT --side 0|1 [--frames N] [--seed S] [--headless]
//
// Exit codes: 0 done, 2 bad switches, 3 the self-test found a mismatch, 4
// the other side left or never answered.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "arena_game.h"
#include "arena_renderer.h"
#include "rollback/p2p_backend.h"
#include "rollback/sync_test_backend.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace {

constexpr uint64_t kArenaPlayerId = 0x10000;
constexpr int64_t kHandshakeMs = 60000;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A side's flags for frame f: held for runs of 8 frames.
uint8_t FlagsFor(uint64_t seed, int32_t side, int32_t frame) {
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(side + 1) * 0xBF58476D1CE4E5B9ull +
               static_cast<uint64_t>(frame / 8) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  x *= 0xD6E8FEB86659FD93ull;
  x ^= x >> 29;
  return static_cast<uint8_t>(x & 0x1F);
}

void PrintChecksums(const arena::ArenaGame& game) {
  std::printf("Frame: %04d  Checksum: %08x\n", game.periodic_frame, game.periodic_sum);
}

// A window when asked for and a display exists; null runs headless.
std::unique_ptr<arena::Renderer> MakeRenderer(bool headless) {
  if (headless || !arena::DisplayAvailable()) return nullptr;
  return arena::CreateGDIRenderer();
}

void WaitForNextFrame(int64_t frame_start) {
  std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                std::chrono::milliseconds(std::max<int64_t>(0, 16 - (NowMs() - frame_start))));
}

int Usage(const char* why) {
  std::fprintf(stderr, "arena: %s\nusage: arena --synctest D [--frames N] [--seed S] [--headless]\n"
                       "       arena --netplay LOCAL_PORT,PEER_HOST:PEER_PORT --side 0|1 [--frames N] [--seed S]"
                       " [--headless]\n",
               why);
  return 2;
}

int RunSelfTest(int32_t distance, int32_t frames, uint64_t seed, bool headless) {
  arena::ArenaGame game;
  auto session = rollback::StartSyncTestSession(game.Callbacks(), "vectorwar", distance);
  if (!session) return Usage("--synctest wants a distance from 1 to 15");
  session->SetLogFolder("synclogs");
  game.session = session.get();
  game.players[0].local = game.players[1].local = true;
  std::unique_ptr<arena::Renderer> renderer = MakeRenderer(headless);
  const int32_t handles[2] = {0, 1};
  for (int32_t f = 0; f < frames; ++f) {
    const int64_t frame_start = NowMs();
    const uint8_t flags[2] = {FlagsFor(seed, 0, f), FlagsFor(seed, 1, f)};
    game.Frame(flags, handles, 2);
    if (!session->sync_error().empty()) {
      std::fprintf(stderr, "arena: %s\n", session->sync_error().c_str());
      return 3;
    }
    if (game.state.frame % arena::kChecksumEvery == 0) PrintChecksums(game);
    if (renderer) {
      renderer->Draw(game);
      if (!renderer->Open()) break;
      WaitForNextFrame(frame_start);
    }
  }
  std::printf("arena: %d frames, %d re-simulated, checksum %08x\n", game.state.frame, session->frames_verified(),
              arena::Checksum(game.state));
  return 0;
}

int RunNetplay(uint16_t local_port, const std::string& host, uint16_t peer_port, int32_t side, int32_t frames,
               uint64_t seed, bool headless) {
  storefront::UdpPeerConfig c;
  c.local_user_id = kArenaPlayerId + static_cast<uint64_t>(side);
  c.local_port = local_port;
  c.peer_user_id = kArenaPlayerId + static_cast<uint64_t>(1 - side);
  c.peer_address = host;
  c.peer_port = peer_port;
  storefront::Client client(std::make_unique<storefront::UdpPeerBackend>(c));
  if (!client.Init({})) {
    std::fprintf(stderr, "arena: the UDP port %u cannot be opened\n", local_port);
    return 4;
  }
  std::mt19937 random(static_cast<uint32_t>(NowMs()) + static_cast<uint32_t>(side));
  rollback::SessionEnvironment env;
  env.storefront = &client;
  env.now_ms = NowMs;
  env.random = [&random] { return static_cast<uint32_t>(random()); };
  arena::ArenaGame game;
  auto session = rollback::StartPeerToPeerSession(game.Callbacks(), env, "vectorwar", local_port, arena::kInputSize);
  auto* p2p = static_cast<rollback::Peer2PeerBackend*>(session.get());
  game.session = session.get();
  session->SetDropTimeout(3000);
  session->SetDropNoticeStart(1000);
  int32_t own_handle = 0;
  for (int32_t i = 0; i < 2; ++i) {
    rollback::RollbackPlayer p;
    p.player_num = i + 1;
    p.type = i == side ? rollback::kPlayerLocal : rollback::kPlayerRemote;
    p.user_id = i == side ? 0 : kArenaPlayerId + static_cast<uint64_t>(i);
    int32_t handle = 0;
    session->RegisterPlayer(p, &handle);
    if (i == side) {
      own_handle = handle;
      session->SetInputDelay(handle, 0);
    }
  }
  game.players[side].local = true;
  game.status = "Connecting to peers.";
  std::unique_ptr<arena::Renderer> renderer = MakeRenderer(headless);
  const int64_t start = NowMs();
  int64_t done_at = -1;
  while (true) {
    const int64_t frame_start = NowMs();
    if (session->IsSynchronizing() && frame_start - start > kHandshakeMs) {
      std::fprintf(stderr, "arena: no answer from %s:%u\n", host.c_str(), peer_port);
      return 4;
    }
    if (game.players[1 - side].state == 3) {
      std::fprintf(stderr, "arena: the other side left at frame %d\n", game.state.frame);
      return 4;
    }
    if (game.state.frame < frames) {
      const uint8_t flags[1] = {FlagsFor(seed, side, game.state.frame)};
      if (!session->IsSynchronizing()) game.Frame(flags, &own_handle, 1);
      else session->PollSession(false, rollback::kReasonIdle);
      if (game.state.frame % arena::kChecksumEvery == 0 && game.state.frame == game.periodic_frame) {
        PrintChecksums(game);
      }
    } else {
      session->PollSession(false, rollback::kReasonIdle);
      // The last frame's state is final once every input before it is.
      if (done_at < 0 && p2p->sync().last_confirmed_frame() + 1 >= frames) done_at = NowMs();
      if (done_at >= 0 && NowMs() - done_at > 2000) break;
    }
    if (renderer) {
      renderer->SetStatusText(game.status);
      renderer->Draw(game);
      if (!renderer->Open()) break;
    }
    WaitForNextFrame(frame_start);
  }
  std::printf("arena: %d frames, checksum %08x\n", game.state.frame, arena::Checksum(game.state));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t distance = 0, side = -1, frames = 900;
  uint64_t seed = 1;
  std::string netplay;
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--headless") {
      headless = true;
      continue;
    }
    if (i + 1 >= argc) return Usage(("no value after " + arg).c_str());
    const char* value = argv[++i];
    if (arg == "--synctest") {
      distance = std::atoi(value);
    } else if (arg == "--frames") {
      frames = std::atoi(value);
    } else if (arg == "--seed") {
      seed = std::strtoull(value, nullptr, 10);
    } else if (arg == "--side") {
      side = std::atoi(value);
    } else if (arg == "--netplay") {
      netplay = value;
    } else {
      return Usage(("unknown switch " + arg).c_str());
    }
  }
  if (frames < 1 || frames > 1000000) return Usage("--frames wants 1 to 1000000");
  if (distance != 0 && netplay.empty()) return RunSelfTest(distance, frames, seed, headless);
  if (netplay.empty()) return Usage("give --synctest or --netplay");
  const size_t comma = netplay.find(','), colon = netplay.rfind(':');
  if (comma == std::string::npos || colon == std::string::npos || colon < comma || (side != 0 && side != 1)) {
    return Usage("--netplay wants LOCAL_PORT,PEER_HOST:PEER_PORT and --side 0 or 1");
  }
  const int local = std::atoi(netplay.substr(0, comma).c_str()), peer = std::atoi(netplay.substr(colon + 1).c_str());
  if (local < 1 || local > 65535 || peer < 1 || peer > 65535) return Usage("ports go from 1 to 65535");
  return RunNetplay(static_cast<uint16_t>(local), netplay.substr(comma + 1, colon - comma - 1),
                    static_cast<uint16_t>(peer), side, frames, seed, headless);
}
