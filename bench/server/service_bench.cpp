// The online service under load: 1,000 simulated clients (1,000 open
// lobbies with search data) and a few dozen more, signed in to two server
// processes that share one PostgreSQL database. Each call's latency is kept
// and the summary prints its p50 and p99 beside a plain SQL round trip to
// the same database, measured in the same run.
//
// Goals: a filtered search (20 of 1,000 open lobbies) p99 <= 25 ms; a join
// until all 8 members have heard of it, p99 <= 50 ms.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../goal_reporter.h"
#include "support/postgres_cluster.h"
#include "support/service_client.h"

namespace {

using servertest::ServiceClient;
namespace pb = ::vrkgame::service;
using Clock = std::chrono::steady_clock;

constexpr int kOpenLobbies = 1000;
constexpr int kFanOutRooms = 4;
constexpr int kFanOutMembers = 8;
constexpr int kCreators = 32;
constexpr int kJoiners = 8;
constexpr int kChannelsPerServer = 8;

// Latencies in milliseconds under a short name for each kind of call. The benchmarks keep a
// reference to their entry, which a std::map leaves valid when others are added.
std::map<std::string, std::vector<double>>& Samples() {
  static std::map<std::string, std::vector<double>> samples;
  return samples;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct World {
  servertest::PgCluster pg;
  std::string dir;
  servertest::ServerProcess servers[2];
  std::string certs[2];
  std::vector<std::shared_ptr<grpc::Channel>> channels[2];
  std::vector<std::unique_ptr<ServiceClient>> owners, creators, joiners;
  std::vector<std::vector<std::unique_ptr<ServiceClient>>> rooms;
  std::vector<uint64_t> room_ids;
  PGconn* sql = nullptr;
  std::string error;

  // Signs in a new client and passes its ownership to the caller, or returns null when the sign-in
  // fails. The index forms the account name, so it has to be unique across both servers, and it
  // also spreads the clients over the server's channels.
  ServiceClient* NewClient(int server, size_t index, bool events) {
    auto& chans = channels[server];
    auto c = std::make_unique<ServiceClient>(chans[index % chans.size()]);
    if (!c->SignIn("Bench" + std::to_string(index), events)) return nullptr;
    return c.release();
  }

  bool Build() {
    error = pg.Start();
    if (!error.empty()) return false;
    char tmpl[] = "/tmp/vrkserver-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    dir = tmpl;
    for (int s = 0; s < 2; ++s) {
      const std::string data = dir + "/" + std::to_string(s);
      if (!servers[s].Start(data, pg.Url())) {
        error = "a server did not start";
        return false;
      }
      certs[s] = servertest::ReadWhole(data + "/server-cert.pem");
      for (int i = 0; i < kChannelsPerServer; ++i) {
        grpc::SslCredentialsOptions ssl;
        ssl.pem_root_certs = certs[s];
        grpc::ChannelArguments args;
        args.SetSslTargetNameOverride("vrkgame-server");
        // Separate connections, not one shared by every stub.
        args.SetInt("vrkgame.bench.channel", i);
        channels[s].push_back(grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(servers[s].port()),
                                                        grpc::SslCredentials(ssl), args));
      }
    }
    for (int i = 0; i < kOpenLobbies; ++i) {
      ServiceClient* c = NewClient(i % 2, static_cast<size_t>(i), false);
      if (!c) {
        error = "sign-in failed";
        return false;
      }
      // The list takes ownership before the lobby is made, so a failed create does not leak the
      // client.
      owners.emplace_back(c);
      const auto made = c->Create(pb::LOBBY_PUBLIC, 4);
      if (made.result() != pb::RESULT_OK) {
        error = "create failed";
        return false;
      }
      // The numbers 0 to 49 each land on 20 lobbies, and since 50 is even, the odd ones are
      // exactly the RANK_MATCH lobbies. The filtered search depends on this spread.
      c->SetData(made.lobby_id(), "RoomSearchKey_SearchAttributes_Int_7", std::to_string(i % 50));
      c->SetData(made.lobby_id(), "RoomSearchKey_RoomType", i % 2 ? "RANK_MATCH" : "PLAYER_MATCH");
      c->SetData(made.lobby_id(), "RoomSearchKey_MaxMemberNum", "2");
    }
    // Numbering goes on after the owners so that no account name repeats: creators take 1,000 to
    // 1,031, joiners 1,032 to 1,039 and the room members 1,040 to 1,071.
    size_t n = kOpenLobbies;
    for (int i = 0; i < kCreators; ++i) creators.emplace_back(NewClient(i % 2, n++, false));
    for (int i = 0; i < kJoiners; ++i) joiners.emplace_back(NewClient(i % 2, n++, false));
    for (int r = 0; r < kFanOutRooms; ++r) {
      rooms.emplace_back();
      // Members alternate between the two servers, so news of a join has to reach clients of both.
      // Of all the clients, these alone sign in with the events flag set, as they are the ones
      // that wait for news.
      for (int m = 0; m < kFanOutMembers; ++m) rooms[r].emplace_back(NewClient(m % 2, n++, true));
      // Private: the search benchmark's thousand stay the only open ones.
      const auto made = rooms[r][0]->Create(pb::LOBBY_PRIVATE, kFanOutMembers + kJoiners + 1);
      room_ids.push_back(made.lobby_id());
      // Member 0 made the room and is in it already, so the others start at 1. The room is
      // private, so each is invited before joining.
      for (int m = 1; m < kFanOutMembers; ++m) {
        rooms[r][0]->Invite(made.lobby_id(), rooms[r][m]->id());
        if (rooms[r][m]->Join(made.lobby_id()).response() != pb::JOIN_SUCCESS) {
          error = "a member could not join";
          return false;
        }
      }
      // Inviting every joiner to every room beforehand leaves only the join itself to be timed
      // later.
      for (auto& j : joiners) rooms[r][0]->Invite(made.lobby_id(), j->id());
    }
    for (auto* list : {&creators, &joiners}) {
      for (auto& c : *list) {
        if (!c) {
          error = "sign-in failed";
          return false;
        }
      }
    }
    sql = PQconnectdb(pg.Url().c_str());
    if (PQstatus(sql) != CONNECTION_OK) {
      error = "no SQL connection";
      return false;
    }
    return true;
  }
  // Clients are released and the SQL connection closed while the servers and the database still
  // run. The cluster, being a member, is destroyed only after this body has stopped the servers.
  ~World() {
    owners.clear();
    creators.clear();
    joiners.clear();
    rooms.clear();
    if (sql) PQfinish(sql);
    for (auto& s : servers) s.Stop();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

// Built once, on the first call, and null from then on if the build reported an error. After main
// deletes the world the static pointer still holds the old address, so that must be the last use.
World* TheWorld() {
  static World* world = [] {
    auto* w = new World;
    if (!w->Build()) std::fprintf(stderr, "service_bench: no world to measure: %s\n", w->error.c_str());
    return w;
  }();
  return world->error.empty() ? world : nullptr;
}

void BM_SqlRoundTrip(benchmark::State& state) {
  World* w = TheWorld();
  if (!w) return state.SkipWithError("no PostgreSQL");
  auto& samples = Samples()["sql"];
  for (auto _ : state) {
    const auto t0 = Clock::now();
    PGresult* r = PQexecParams(w->sql, "SELECT 1", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQclear(r);
    samples.push_back(Ms(Clock::now() - t0));
  }
}
BENCHMARK(BM_SqlRoundTrip)->Iterations(500)->Unit(benchmark::kMicrosecond);

// The 32 creators take turns, so 300 creates come to nine or ten each. The lobbies are private and
// are not left again, so they pile up without joining the open ones that the search runs over.
void BM_LobbyCreate(benchmark::State& state) {
  World* w = TheWorld();
  if (!w) return state.SkipWithError("no PostgreSQL");
  auto& samples = Samples()["create"];
  size_t i = 0;
  for (auto _ : state) {
    auto& c = w->creators[i++ % w->creators.size()];
    const auto t0 = Clock::now();
    const auto reply = c->Create(pb::LOBBY_PRIVATE, 4);
    samples.push_back(Ms(Clock::now() - t0));
    if (reply.result() != pb::RESULT_OK) return state.SkipWithError("create refused");
  }
}
BENCHMARK(BM_LobbyCreate)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_FilteredList(benchmark::State& state) {
  World* w = TheWorld();
  if (!w) return state.SkipWithError("no PostgreSQL");
  auto& samples = Samples()["list"];
  size_t i = 0;
  for (auto _ : state) {
    auto& c = w->owners[i++ % w->owners.size()];
    const auto t0 = Clock::now();
    // RANK_MATCH leaves the odd numbers and the lower bound of 10 leaves 11 to 49: 20 numbers on
    // 20 lobbies each, so 400 lobbies match. With a limit of 20 the reply must be exactly full,
    // which the check below insists on.
    const auto reply = c->List({servertest::NumberFilter("RoomSearchKey_SearchAttributes_Int_7", 10,
                                                         pb::COMPARISON_EQUAL_OR_GREATER),
                                servertest::TextFilter("RoomSearchKey_RoomType", "RANK_MATCH", pb::COMPARISON_EQUAL),
                                servertest::NearFilter("RoomSearchKey_SearchAttributes_Int_7", 25)},
                               20);
    samples.push_back(Ms(Clock::now() - t0));
    if (reply.result() != pb::RESULT_OK || reply.lobbies_size() != 20) return state.SkipWithError("bad search");
  }
}
BENCHMARK(BM_FilteredList)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_JoinFanOut(benchmark::State& state) {
  World* w = TheWorld();
  if (!w) return state.SkipWithError("no PostgreSQL");
  auto& samples = Samples()["join"];
  size_t i = 0;
  for (auto _ : state) {
    // The room changes on every pass and the joiner after each round of four: pass 5 is room 1
    // with joiner 1. The 32 pairs repeat from pass 32 on, so a joiner must have left a room by
    // then.
    const size_t r = i % w->rooms.size();
    auto& joiner = w->joiners[(i / w->rooms.size()) % w->joiners.size()];
    ++i;
    const uint64_t room = w->room_ids[r];
    const auto t0 = Clock::now();
    if (joiner->Join(room).response() != pb::JOIN_SUCCESS) return state.SkipWithError("join refused");
    // The sample is taken after the wait of the last member has returned, so it covers the join
    // call and its news reaching all eight.
    for (auto& m : w->rooms[r]) {
      if (!m->WaitFor(servertest::MemberChanged(room, joiner->id(), pb::MEMBER_ENTERED))) {
        return state.SkipWithError("a member never heard of the join");
      }
    }
    samples.push_back(Ms(Clock::now() - t0));
    state.PauseTiming();
    // The leave is kept out of the benchmark's time, and the latency sample is already stored.
    // Waiting until the members hear of it keeps this departure from running into the next timed
    // join.
    joiner->Leave(room);
    for (auto& m : w->rooms[r]) m->WaitFor(servertest::MemberChanged(room, joiner->id(), pb::MEMBER_LEFT));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_JoinFanOut)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nlatency (ms)               p50        p99\n");
  // The names are the keys used by the benchmarks above; one that did not run shows zeros and 0
  // calls.
  for (const char* name : {"sql", "create", "list", "join"}) {
    const auto& v = Samples()[name];
    std::printf("%-20s %10.3f %10.3f   (%zu calls)\n", name, Percentile(v, 0.5), Percentile(v, 0.99), v.size());
  }
  std::printf("\n");
  bench::PrintGoal("search p99", Percentile(Samples()["list"], 0.99), 25.0, "ms");
  bench::PrintGoal("join fan-out p99", Percentile(Samples()["join"], 0.99), 50.0, "ms");
  // Stops the servers and removes their directory through the destructor, after the last figures
  // have been printed.
  delete TheWorld();
  benchmark::Shutdown();
  return 0;
}
