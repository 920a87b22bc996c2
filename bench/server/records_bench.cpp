// The service's kept records under load: 1,000 simulated clients signed in
// to two server processes that share one PostgreSQL database upload
// keep-best scores with detail words to 20 boards, download ranges, the
// range around themselves and their own rank, and write and read their
// 95,510-byte player record in the cloud, from 16 threads at once. Beside
// them, in the same run and on the same database: a plain SQL round trip
// and a plain SQL upsert from as many threads.
//
// Goals: at least 1,500 board writes a second; a rank or range read p99
// at most 10 ms.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../goal_reporter.h"
#include "support/postgres_cluster.h"
#include "support/service_client.h"
#include "vrkgame_storage.grpc.pb.h"

namespace {

using servertest::ServiceClient;
namespace pb = ::vrkgame::service;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 1000;
constexpr int kBoards = 20;
constexpr int kThreads = 16;
constexpr int kChannelsPerServer = 8;
constexpr int kDetailWords = 16;
constexpr int kUploads = 16000;
// Operation n picks both the client (n % 1000) and the kind of read (n % 3). As 3 and 1,000 share
// no factor, 6,000 reads give each client each kind exactly twice.
constexpr int kReads = 6000;
// Keep this at kClients or more: operations 0 to 999 write a record for every client once, which
// the reads rely on, and 1,000 to 1,599 write the first 600 clients' records again.
constexpr int kFileOps = 1600;  // writes, and as many reads
constexpr size_t kRecordBytes = 95510;

// The latencies of one kind of call in milliseconds, and its rate. The rate is set by
// RunConcurrently only, so it stays 0 for the single-threaded SQL round trip.
struct Figures {
  std::vector<double> ms;
  double per_second = 0;
};
// References into a std::map stay valid while other names are added, so a benchmark may hold its
// entry across its loop. The map has no lock: worker threads must not touch it.
std::map<std::string, Figures>& Results() {
  static std::map<std::string, Figures> results;
  return results;
}

// Takes the sample nearest to the requested rank, without interpolating. For 16,000 samples and p
// = 0.99 the index is 0.99 * 15,999 + 0.5 = 15,839.51, cut to 15,839. The vector is passed by
// value, so sorting leaves the caller's samples in their order; no samples give 0.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A gRPC client context serves a single call, so each call takes a new one. The deadline is an
// absolute time 20 seconds from here, so a call that hangs turns into a failed operation instead
// of blocking its thread for good.
std::unique_ptr<grpc::ClientContext> Context() {
  auto ctx = std::make_unique<grpc::ClientContext>();
  ctx->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(20));
  return ctx;
}

// One simulated client: the account holds the session that every request must carry, and the stub
// makes the data calls over the same channel.
struct Player {
  std::unique_ptr<ServiceClient> account;
  std::unique_ptr<pb::DataService::Stub> data;
};

struct World {
  servertest::PgCluster pg;
  std::string dir;
  servertest::ServerProcess servers[2];
  std::vector<std::shared_ptr<grpc::Channel>> channels;
  std::vector<Player> players;
  std::vector<uint64_t> boards;
  std::string error;

  bool Build() {
    error = pg.Start();
    if (!error.empty()) return false;
    // mkdtemp writes the unique suffix over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vrkserver-records-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    dir = tmpl;
    for (int s = 0; s < 2; ++s) {
      const std::string data = dir + "/" + std::to_string(s);
      if (!servers[s].Start(data, pg.Url())) {
        error = "a server did not start";
        return false;
      }
      // Each server has its own data directory and its own certificate, which is read once the
      // server has started and is the only root its channels accept.
      const std::string cert = servertest::ReadWhole(data + "/server-cert.pem");
      for (int i = 0; i < kChannelsPerServer; ++i) {
        grpc::SslCredentialsOptions ssl;
        ssl.pem_root_certs = cert;
        grpc::ChannelArguments args;
        args.SetSslTargetNameOverride("vrkgame-server");
        // gRPC lets channels with the same target and arguments share a connection. A different
        // number on each channel, 0 to 15 over both servers, keeps the connections separate.
        args.SetInt("vrkgame.bench.channel", s * kChannelsPerServer + i);
        channels.push_back(grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(servers[s].port()),
                                                     grpc::SslCredentials(ssl), args));
      }
    }
    // Client i talks to server i % 2, on one of its channels.
    for (int i = 0; i < kClients; ++i) {
      // The parity of i picks the server and i / 2 walks that server's channels. Client 5 gets 1 *
      // 8 + 2 % 8 = channel 10, the third of server 1; client 17 wraps round to channel 8, the
      // first.
      const auto& channel = channels[static_cast<size_t>((i % 2) * kChannelsPerServer + (i / 2) % kChannelsPerServer)];
      Player p;
      p.account = std::make_unique<ServiceClient>(channel);
      p.data = pb::DataService::NewStub(channel);
      if (!p.account->SignIn("Bench" + std::to_string(i), false)) {
        error = "sign-in failed";
        return false;
      }
      players.push_back(std::move(p));
    }
    // Board b is made by client b, so the boards come from both servers in turn and kBoards must
    // not exceed kClients. Odd boards sort ascending and even ones descending, so both orders
    // carry load.
    for (int b = 0; b < kBoards; ++b) {
      pb::FindBoardRequest req;
      *req.mutable_session() = players[static_cast<size_t>(b)].account->session();
      req.set_name("BENCH BOARD " + std::to_string(b));
      req.set_create(true);
      req.set_sort(b % 2 ? pb::BOARD_ASCENDING : pb::BOARD_DESCENDING);
      req.set_display(pb::BOARD_NUMERIC);
      pb::FindBoardReply reply;
      auto ctx = Context();
      if (!players[static_cast<size_t>(b)].data->FindBoard(ctx.get(), req, &reply).ok() ||
          reply.result() != pb::RESULT_OK) {
        error = "a board could not be made";
        return false;
      }
      boards.push_back(reply.board_id());
    }
    return true;
  }
  // The stubs and channels go before the servers they talk to, and the servers stop before their
  // data directory is removed. The database cluster is a member, so it is destroyed after this
  // body, when no server uses it any more.
  ~World() {
    players.clear();
    channels.clear();
    for (auto& s : servers) s.Stop();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

// The world is built on the first call and shared by all the benchmarks; a failed build is
// remembered and not tried again. It lives on the heap so that main can end it at a chosen moment.
// The static pointer is not reset by that, so nothing may call this after the delete.
World* TheWorld() {
  static World* world = [] {
    auto* w = new World;
    if (!w->Build()) std::fprintf(stderr, "records_bench: no world to measure: %s\n", w->error.c_str());
    return w;
  }();
  return world->error.empty() ? world : nullptr;
}

// Runs `total` operations from kThreads threads; op(thread, n, random) does
// the n-th and says whether it worked. Keeps each latency and the rate.
bool RunConcurrently(const std::string& name, int total,
                     const std::function<bool(int, int, std::mt19937&)>& op) {
  // The shared counter hands each n to exactly one thread, so fast threads simply take more
  // operations and none is done twice.
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  // Each thread appends to its own vector, so recording a latency needs no lock. The vectors are
  // merged after the join, when no worker is left.
  std::vector<std::vector<double>> ms(kThreads);
  const auto t0 = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Fixed seeds, 17 for thread 0 and 7,936 for thread 1, repeat each thread's stream of random
      // numbers from run to run. Which n a thread draws still depends on timing.
      std::mt19937 random(static_cast<uint32_t>(t * 7919 + 17));
      for (int n; (n = next.fetch_add(1)) < total && !failed;) {
        const auto s = Clock::now();
        // A failure does not interrupt the other threads: each finishes the operation it is in and
        // stops at its next check. The failed operation's latency is kept as well.
        if (!op(t, n, random)) failed = true;
        ms[static_cast<size_t>(t)].push_back(Ms(Clock::now() - s));
      }
    });
  }
  for (auto& th : threads) th.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  Figures& f = Results()[name];
  for (auto& v : ms) f.ms.insert(f.ms.end(), v.begin(), v.end());
  f.per_second = seconds > 0 ? static_cast<double>(f.ms.size()) / seconds : 0;
  return !failed;
}

// The client the n-th operation speaks for: every one of them in turn.
Player& PlayerFor(World* w, int, int n) { return w->players[static_cast<size_t>(n % kClients)]; }

// One connection on one thread, opened before the loop, so a sample holds just the query's way to
// the database and back and serves as the floor for the other figures.
void BM_SqlRoundTrip(benchmark::State& state) {
  World* w = TheWorld();
  if (!w) return state.SkipWithError("no PostgreSQL");
  PGconn* sql = PQconnectdb(w->pg.Url().c_str());
  if (PQstatus(sql) != CONNECTION_OK) return state.SkipWithError("no SQL connection");
  auto& f = Results()["sql round trip"];
  for (auto _ : state) {
    const auto t0 = Clock::now();
    PQclear(PQexecParams(sql, "SELECT 1", 0, nullptr, nullptr, nullptr, nullptr, 0));
    f.ms.push_back(Ms(Clock::now() - t0));
  }
  PQfinish(sql);
}
BENCHMARK(BM_SqlRoundTrip)->Iterations(500)->Unit(benchmark::kMicrosecond);

// The database's own pace for the same kind of write: one keep-best upsert
// a statement, from as many threads as the clients use.
void BM_SqlUpsert(benchmark::State& state) {
  World* w = TheWorld();
  if (!w) return state.SkipWithError("no PostgreSQL");
  std::vector<PGconn*> conns;
  // A libpq connection must not be used by two threads at once, so each thread has its own, found
  // by its thread index.
  for (int t = 0; t < kThreads; ++t) conns.push_back(PQconnectdb(w->pg.Url().c_str()));
  PQclear(PQexec(conns[0], "CREATE TABLE IF NOT EXISTS bench_upserts (board BIGINT, account BIGINT, score BIGINT, "
                           "details BYTEA, PRIMARY KEY (board, account))"));
  // 16 words of 4 bytes make 64 bytes. They are sent as a text parameter, which ends at the first
  // zero byte, so the filler is a plain letter.
  const std::string details(kDetailWords * 4, 'd');
  for (auto _ : state) {
    const bool ok = RunConcurrently("sql upsert", kUploads, [&](int t, int, std::mt19937& random) {
      // 20 boards times 1,000 accounts give 20,000 possible keys for 16,000 statements, so the
      // load mixes first inserts with conflicts on existing rows.
      const std::string board = std::to_string(random() % kBoards);
      const std::string account = std::to_string(random() % kClients);
      const std::string score = std::to_string(random() % 100000);
      const char* values[] = {board.c_str(), account.c_str(), score.c_str(), details.c_str()};
      PGresult* r = PQexecParams(conns[static_cast<size_t>(t)],
                                 "INSERT INTO bench_upserts (board, account, score, details) VALUES ($1, $2, $3, $4) "
                                 "ON CONFLICT (board, account) DO UPDATE SET score = excluded.score, details = "
                                 "excluded.details WHERE bench_upserts.score < excluded.score",
                                 4, nullptr, values, nullptr, nullptr, 0);
      // A score that does not beat the stored one, say 300 against 500, updates no row but still
      // ends as PGRES_COMMAND_OK, so it counts as a completed write.
      const bool done = PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
      return done;
    });
    if (!ok) state.SkipWithError("an upsert failed");
  }
  for (PGconn* c : conns) PQfinish(c);
}
// A single iteration is the whole run of kUploads operations. The work happens in other threads,
// so the benchmark has to report wall time and not this thread's CPU time.
BENCHMARK(BM_SqlUpsert)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BoardUploads(benchmark::State& state) {
  World* w = TheWorld();
  if (!w) return state.SkipWithError("no PostgreSQL");
  for (auto _ : state) {
    const bool ok = RunConcurrently("board upload", kUploads, [&](int t, int n, std::mt19937& random) {
      Player& p = PlayerFor(w, t, n);
      pb::UploadScoreRequest req;
      *req.mutable_session() = p.account->session();
      req.set_board_id(w->boards[random() % kBoards]);
      req.set_method(pb::UPLOAD_KEEP_BEST);
      req.set_score(static_cast<int32_t>(random() % 100000));
      for (int i = 0; i < kDetailWords; ++i) req.add_details(static_cast<int32_t>(random()));
      pb::UploadScoreReply reply;
      auto ctx = Context();
      // The status tells whether the call went through and the result whether the service accepted
      // it; an upload counts only with both.
      return p.data->UploadScore(ctx.get(), req, &reply).ok() && reply.result() == pb::RESULT_OK;
    });
    if (!ok) state.SkipWithError("an upload failed");
  }
}
BENCHMARK(BM_BoardUploads)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A third each: a page of ten from a random rank, the ten around the
// player, and the player's own rank.
void BM_BoardReads(benchmark::State& state) {
  // Registered after the uploads, and so run after them, which fills the boards first. They
  // average 800 uploads each, so a random page starting as far down as 900 can reach past the last
  // entry; the check below therefore asks for no number of entries.
  World* w = TheWorld();
  if (!w) return state.SkipWithError("no PostgreSQL");
  for (auto _ : state) {
    const bool ok = RunConcurrently("board read", kReads, [&](int t, int n, std::mt19937& random) {
      Player& p = PlayerFor(w, t, n);
      const uint64_t board = w->boards[random() % kBoards];
      pb::DownloadEntriesReply reply;
      auto ctx = Context();
      grpc::Status status;
      if (n % 3 == 2) {
        pb::DownloadEntriesForUsersRequest req;
        *req.mutable_session() = p.account->session();
        req.set_board_id(board);
        req.add_account_ids(p.account->id());
        status = p.data->DownloadEntriesForUsers(ctx.get(), req, &reply);
      } else {
        pb::DownloadEntriesRequest req;
        *req.mutable_session() = p.account->session();
        req.set_board_id(board);
        if (n % 3 == 0) {
          const int32_t from = 1 + static_cast<int32_t>(random() % 900);
          req.set_kind(pb::DOWNLOAD_GLOBAL);
          req.set_start(from);
          req.set_end(from + 9);
        } else {
          req.set_kind(pb::DOWNLOAD_AROUND_USER);
          // Offsets from the player's own place: -4 to 5 is ten places, counting 0, the same size
          // as the page from a random rank.
          req.set_start(-4);
          req.set_end(5);
        }
        status = p.data->DownloadEntries(ctx.get(), req, &reply);
      }
      return status.ok() && reply.result() == pb::RESULT_OK;
    });
    if (!ok) state.SkipWithError("a read failed");
  }
}
BENCHMARK(BM_BoardReads)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The contents depend on the seed alone and vary along the record: with seed 0, byte 4 is (4 * 31)
// >> 2 = 31 and byte 5 is 155 >> 2 = 38.
std::string Record(int seed) {
  std::string r(kRecordBytes, '\0');
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) >> 2);
  return r;
}

void BM_CloudWrites(benchmark::State& state) {
  World* w = TheWorld();
  if (!w) return state.SkipWithError("no PostgreSQL");
  for (auto _ : state) {
    const bool ok = RunConcurrently("cloud write", kFileOps, [&](int t, int n, std::mt19937&) {
      Player& p = PlayerFor(w, t, n);
      // The record is built inside the timed operation, so its cost is part of the write's
      // latency.
      const std::string data = Record(n);
      pb::FileWritePiece first;
      *first.mutable_session() = p.account->session();
      first.set_name("record.dat");
      // The size is that of the whole file. The one piece carries all of it, so a single Write
      // followed by WritesDone completes the upload.
      first.set_size(data.size());
      first.set_data(data);
      pb::FileWriteReply reply;
      auto ctx = Context();
      auto writer = p.data->WriteFile(ctx.get(), &reply);
      const bool sent = writer->Write(first) && writer->WritesDone();
      // Finish stands first in the chain so that it runs even when sending failed: the stream has
      // to be finished, and the reply is filled in only once it returns.
      return writer->Finish().ok() && sent && reply.result() == pb::RESULT_OK;
    });
    if (!ok) state.SkipWithError("a write failed");
  }
}
BENCHMARK(BM_CloudWrites)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CloudReads(benchmark::State& state) {
  World* w = TheWorld();
  if (!w) return state.SkipWithError("no PostgreSQL");
  for (auto _ : state) {
    const bool ok = RunConcurrently("cloud read", kFileOps, [&](int t, int n, std::mt19937&) {
      Player& p = PlayerFor(w, t, n);
      pb::FileReadRequest req;
      *req.mutable_session() = p.account->session();
      req.set_name("record.dat");
      req.set_offset(0);
      // 1 << 20 is 1,048,576 bytes, well above the 95,510 of a record, so one call can return all
      // of it; the size check below then catches a short read. The records come from
      // BM_CloudWrites, which must run first.
      req.set_length(1 << 20);
      pb::FileReadReply reply;
      auto ctx = Context();
      return p.data->ReadFile(ctx.get(), req, &reply).ok() && reply.result() == pb::RESULT_OK &&
             reply.data().size() == kRecordBytes;
    });
    if (!ok) state.SkipWithError("a read failed");
  }
}
BENCHMARK(BM_CloudReads)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%d clients, %d threads, %d boards; latency (ms)   p50        p99     calls/s\n", kClients, kThreads,
              kBoards);
  // These names must match the keys the benchmarks record under. A benchmark that was filtered out
  // gets an empty entry here and prints zeros.
  for (const char* name : {"sql round trip", "sql upsert", "board upload", "board read", "cloud write", "cloud read"}) {
    const Figures& f = Results()[name];
    std::printf("%-22s %10.3f %10.3f %11.0f   (%zu calls)\n", name, Percentile(f.ms, 0.5), Percentile(f.ms, 0.99),
                f.per_second, f.ms.size());
  }
  std::printf("\n");
  // A rate is a floor: its goal is met from above, so the ratio printed is
  // goal over measured (at most 1 is met).
  const double writes = Results()["board upload"].per_second;
  // At 2,000 writes a second the ratio is 1,500 / 2,000 = 0.75, which meets the goal. The test for
  // 0 also keeps the division defined when the uploads did not run.
  if (writes > 0) {
    std::printf("%-26s %10.0f /s   goal %.0f /s   ratio %.2f  %s\n", "board writes a second", writes, 1500.0,
                1500.0 / writes, writes >= 1500.0 ? "ok" : "UNDER");
  } else {
    std::printf("%-26s        not run\n", "board writes a second");
  }
  bench::PrintGoal("rank or range read p99", Percentile(Results()["board read"].ms, 0.99), 10.0, "ms");
  // Nothing else destroys the heap-held world, and its destructor is what stops the two servers
  // and removes their directory.
  delete TheWorld();
  benchmark::Shutdown();
  return 0;
}
