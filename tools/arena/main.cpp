// The rollback test game's driver: plays the arena under the self-test
// session, or against another process over UDP, from seeded random inputs,
// and prints the periodic checksum lines. With a display it shows the game
// in a window at 60 frames a second (closing the window ends the run);
// without one, or with --headless, it runs as fast as the session allows.
//
//   arena --synctest D [--frames N] [--seed S] [--headless]
//   arena --netplay LOCAL_PORT,PEER_HOST:PEER_PORT --side 0|1 [--frames N] [--seed S] [--headless]
//   arena --lobby ROOM|--type-lobby --side 0|1 --server HOST:PORT (--fingerprint FP | --certificate FILE)
//         [--save DIR] [--keys FILE] [--frames N] [--seed S] [--headless]
//
// --lobby meets the other side through the online service instead of at an
// address: both sign in (the account is the save folder's device key, by
// default arena-save-SIDE), side 0 makes a lobby of two named ROOM and side
// 1 finds it by that name and joins; the session then runs over the
// service's peer path. --type-lobby has the player type the room name in
// the text entry first (in the window, or from a --keys keyboard script).
//
// Exit codes: 0 done, 2 bad switches, 3 the self-test found a mismatch, 4
// the other side left or never answered (or the two never met).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "arena_game.h"
#include "arena_renderer.h"
#include "input/key_script.h"
#include "platform/input_devices.h"
#include "rollback/p2p_backend.h"
#include "rollback/sync_test_backend.h"
#include "storefront/peer_backends.h"
#include "storefront/call_wait.h"
#include "storefront/storefront.h"
#include "text_entry/ime.h"

namespace {

constexpr uint64_t kArenaPlayerId = 0x10000;
constexpr int64_t kHandshakeMs = 60000;
// The session's port over the service: only the peer's account picks the
// destination there, so it is the game's usual one and nothing listens on it.
constexpr uint16_t kServicePort = 3658;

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
                       " [--headless]\n"
                       "       arena --lobby ROOM|--type-lobby --side 0|1 --server HOST:PORT"
                       " (--fingerprint FP | --certificate FILE)\n"
                       "             [--save DIR] [--keys FILE] [--frames N] [--seed S] [--headless]\n",
               why);
  return 2;
}

// A room name the service's lobby data and a player's eye both take.
bool SoundRoomName(const std::string& name) {
  return !name.empty() && name.size() <= 64 &&
         name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") ==
             std::string::npos;
}

using storefront::AwaitResult;
using storefront::PumpUntil;

// The lobby data key the arena's lobbies carry their room name under.
constexpr const char* kRoomKey = "vrkarena";

// --type-lobby: the player types the room name in the text entry, frame by
// frame from the keyboard (the script's when one is given, else the
// window's). False, said why, when no name came.
bool TypeRoomName(storefront::Client& client, const input::KeyScript* script, arena::Renderer* renderer,
                  std::string* name) {
  if (script == nullptr && renderer == nullptr) {
    std::fprintf(stderr, "arena: --type-lobby needs a window or a --keys script to type with\n");
    return false;
  }
  vrk::InputDeviceManager& devices = vrk::InputDeviceManager::Instance();
  if (devices.GetKeyboard() == nullptr) devices.CreateKeyboard();
  vrk::KeyboardDevice* keyboard = devices.GetKeyboard();
  text_entry::CIme ime(client);
  ime.Open();
  // A script gets its own length and a second more; a player five minutes.
  const int64_t limit = script != nullptr ? script->Length() + 60 : 5 * 60 * 60;
  for (int64_t frame = 0; frame < limit; ++frame) {
    const int64_t frame_start = NowMs();
    uint8_t keys[256];
    if (script != nullptr) {
      script->At(frame, keys);
    } else {
      vrk::ReadKeyboardVirtualKeys(keys);
    }
    if (keyboard != nullptr) keyboard->SetState(1, keys);
    client.RunCallbacks();
    const bool going = ime.Update();
    if (renderer != nullptr) {
      renderer->DrawEntry("Room name:", ime);
      if (!renderer->Open()) return false;
      WaitForNextFrame(frame_start);
    }
    if (going) continue;
    if (ime.GetResult() != text_entry::CIme::kConfirmed) {
      std::fprintf(stderr, "arena: no room name: the entry was cancelled\n");
      return false;
    }
    if (!SoundRoomName(ime.ResultText())) {
      std::fprintf(stderr, "arena: \"%s\" is no room name: 1 to 64 letters, digits, '_' or '-'\n",
                   ime.ResultText().c_str());
      return false;
    }
    *name = ime.ResultText();
    std::printf("arena: room name %s\n", name->c_str());
    std::fflush(stdout);
    return true;
  }
  std::fprintf(stderr, "arena: no room name typed in %lld frames\n", static_cast<long long>(limit));
  return false;
}

// --lobby: signs in, then side 0 makes the room's lobby and waits for the
// other side to join, while side 1 looks for it and joins. The other
// side's account; 0, said why, when the two did not meet in time.
uint64_t MeetInLobby(storefront::Client& client, const std::string& room, int32_t side) {
  const int64_t deadline = NowMs() + kHandshakeMs;
  if (!PumpUntil(client, deadline, [&] { return client.friends().BLoggedOn(); })) {
    std::fprintf(stderr, "arena: not signed in to the online service in %lld seconds\n",
                 static_cast<long long>(kHandshakeMs / 1000));
    return 0;
  }
  storefront::Lobbies& lobbies = client.lobbies();
  const uint64_t me = client.UserId();
  uint64_t lobby = 0;
  if (side == 0) {
    const auto made = AwaitResult(client, lobbies.CreateLobby(storefront::LobbyType::kPublic, 2));
    if (!PumpUntil(client, deadline, [&] { return made->id != -1; }) || made->result != storefront::kResultOk ||
        made->lobby_id == 0) {
      std::fprintf(stderr, "arena: the service made no lobby (answer %d)\n", made->result);
      return 0;
    }
    lobby = made->lobby_id;
    if (!lobbies.SetLobbyData(lobby, kRoomKey, room)) {
      std::fprintf(stderr, "arena: the lobby's room name could not be set\n");
      return 0;
    }
  } else {
    int64_t next_search = 0;
    std::shared_ptr<storefront::CallbackData> list, entered;
    const bool joined = PumpUntil(client, deadline, [&] {
      if (entered) {
        if (entered->id == -1) return false;
        if (entered->id == storefront::kLobbyEnter && entered->value == storefront::kEnterSuccess) return true;
        entered.reset();  // taken meanwhile, or gone: look again
      }
      if (list) {
        if (list->id == -1) return false;
        if (list->id == storefront::kLobbyMatchList && list->value > 0) {
          lobby = lobbies.GetLobbyByIndex(0);
          entered = AwaitResult(client, lobbies.JoinLobby(lobby));
        }
        list.reset();
        return false;
      }
      if (NowMs() < next_search) return false;
      next_search = NowMs() + 500;
      lobbies.AddRequestLobbyListStringFilter(kRoomKey, room, storefront::LobbyComparison::kEqual);
      list = AwaitResult(client, lobbies.RequestLobbyList());
      return false;
    });
    if (!joined) {
      std::fprintf(stderr, "arena: no lobby named %s joined in %lld seconds\n", room.c_str(),
                   static_cast<long long>(kHandshakeMs / 1000));
      return 0;
    }
  }
  uint64_t peer = 0;
  const bool together = PumpUntil(client, deadline, [&] {
    if (lobbies.GetNumLobbyMembers(lobby) != 2) return false;
    for (int32_t i = 0; i < 2; ++i) {
      const uint64_t member = lobbies.GetLobbyMemberByIndex(lobby, i);
      if (member != 0 && member != me) peer = member;
    }
    return peer != 0;
  });
  if (!together) {
    std::fprintf(stderr, "arena: nobody came to the lobby in %lld seconds\n",
                 static_cast<long long>(kHandshakeMs / 1000));
    return 0;
  }
  // The other side's packets are taken from the first.
  client.AcceptP2PSessionWithUser(peer);
  std::printf("arena: met %016llx in lobby %016llx\n", static_cast<unsigned long long>(peer),
              static_cast<unsigned long long>(lobby));
  std::fflush(stdout);
  return peer;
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

// Plays the session against the peer over the client's packets. peer_name
// says who it is in the messages.
int PlaySession(storefront::Client& client, uint16_t local_port, uint64_t peer_user, const std::string& peer_name,
                int32_t side, int32_t frames, uint64_t seed, std::unique_ptr<arena::Renderer> renderer) {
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
    p.user_id = i == side ? 0 : peer_user;
    int32_t handle = 0;
    session->RegisterPlayer(p, &handle);
    if (i == side) {
      own_handle = handle;
      session->SetInputDelay(handle, 0);
    }
  }
  game.players[side].local = true;
  game.status = "Connecting to peers.";
  const int64_t start = NowMs();
  int64_t done_at = -1;
  int32_t said_frame = -1;
  while (true) {
    const int64_t frame_start = NowMs();
    if (session->IsSynchronizing() && frame_start - start > kHandshakeMs) {
      std::fprintf(stderr, "arena: no answer from %s\n", peer_name.c_str());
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
      // Said once a periodic frame, not again on every poll that waits.
      if (game.state.frame % arena::kChecksumEvery == 0 && game.state.frame == game.periodic_frame &&
          game.state.frame != said_frame) {
        PrintChecksums(game);
        said_frame = game.state.frame;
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
  return PlaySession(client, local_port, c.peer_user_id, host + ":" + std::to_string(peer_port), side, frames, seed,
                     MakeRenderer(headless));
}

struct LobbyOptions {
  std::string room;  // empty with type_room
  bool type_room = false;
  storefront::ServiceConfig service;
  std::string save_dir;
  std::string keys_path;
};

int RunLobby(const LobbyOptions& o, int32_t side, int32_t frames, uint64_t seed, bool headless) {
  input::KeyScript script;
  if (!o.keys_path.empty()) {
    std::string error;
    if (!script.Load(o.keys_path, &error)) return Usage(("--keys: " + error).c_str());
  }
  storefront::Client client(storefront::MakeServiceBackend(o.service));
  storefront::Config c;
  c.save_dir = o.save_dir.empty() ? "arena-save-" + std::to_string(side) : o.save_dir;
  std::error_code made;
  std::filesystem::create_directories(c.save_dir, made);
  if (!client.Init(c)) {
    std::fprintf(stderr, "arena: the online service's client did not start (save folder %s)\n", c.save_dir.c_str());
    return 4;
  }
  std::unique_ptr<arena::Renderer> renderer = MakeRenderer(headless);
  std::string room = o.room;
  if (o.type_room && !TypeRoomName(client, o.keys_path.empty() ? nullptr : &script, renderer.get(), &room)) {
    return 4;
  }
  const uint64_t peer = MeetInLobby(client, room, side);
  if (peer == 0) return 4;
  char name[32];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(peer));
  const int result = PlaySession(client, kServicePort, peer, name, side, frames, seed, std::move(renderer));
  client.Shutdown();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t distance = 0, side = -1, frames = 900;
  uint64_t seed = 1;
  std::string netplay;
  bool headless = false;
  LobbyOptions lobby;
  bool lobby_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--headless") {
      headless = true;
      continue;
    }
    if (arg == "--type-lobby") {
      lobby.type_room = lobby_given = true;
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
    } else if (arg == "--lobby") {
      lobby.room = value;
      lobby_given = true;
      if (!SoundRoomName(lobby.room)) return Usage("--lobby wants a room name of 1 to 64 letters, digits, '_' or '-'");
    } else if (arg == "--server") {
      lobby.service.address = value;
    } else if (arg == "--fingerprint") {
      lobby.service.fingerprint = value;
    } else if (arg == "--certificate") {
      lobby.service.certificate_file = value;
    } else if (arg == "--save") {
      lobby.save_dir = value;
    } else if (arg == "--keys") {
      lobby.keys_path = value;
    } else {
      return Usage(("unknown switch " + arg).c_str());
    }
  }
  if (frames < 1 || frames > 1000000) return Usage("--frames wants 1 to 1000000");
  if (lobby_given) {
    if (distance != 0 || !netplay.empty()) return Usage("--lobby meets through the service: no --synctest or --netplay");
    if (!lobby.room.empty() && lobby.type_room) return Usage("give --lobby ROOM or --type-lobby, not both");
    if (side != 0 && side != 1) return Usage("--lobby wants --side 0 or 1");
    if (lobby.service.address.empty()) return Usage("--lobby wants the --server to meet through");
    if (lobby.service.fingerprint.empty() && lobby.service.certificate_file.empty()) {
      return Usage("--lobby wants the server's --fingerprint or --certificate");
    }
    return RunLobby(lobby, side, frames, seed, headless);
  }
  if (!lobby.keys_path.empty()) return Usage("--keys types the room name of --type-lobby");
  if (distance != 0 && netplay.empty()) return RunSelfTest(distance, frames, seed, headless);
  if (netplay.empty()) return Usage("give --synctest, --netplay or --lobby");
  const size_t comma = netplay.find(','), colon = netplay.rfind(':');
  if (comma == std::string::npos || colon == std::string::npos || colon < comma || (side != 0 && side != 1)) {
    return Usage("--netplay wants LOCAL_PORT,PEER_HOST:PEER_PORT and --side 0 or 1");
  }
  const int local = std::atoi(netplay.substr(0, comma).c_str()), peer = std::atoi(netplay.substr(colon + 1).c_str());
  if (local < 1 || local > 65535 || peer < 1 || peer > 65535) return Usage("ports go from 1 to 65535");
  return RunNetplay(static_cast<uint16_t>(local), netplay.substr(comma + 1, colon - comma - 1),
                    static_cast<uint16_t>(peer), side, frames, seed, headless);
}
