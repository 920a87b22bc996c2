// The server killed (SIGKILL) in the middle of a stream of board uploads
// and file writes, again and again: after each restart every entry and
// file is one whole version, never a torn one, and none older than the
// last one the server acknowledged.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "support/data_client.h"
#include "support/postgres_cluster.h"

namespace servertest {
namespace {

std::vector<int32_t> DetailsFor(int32_t gen) {
  std::vector<int32_t> d;
  for (int i = 0; i < 64; ++i) d.push_back(gen * 31 + i);
  return d;
}

std::string FileFor(int32_t gen) {
  char head[32];
  std::snprintf(head, sizeof head, "gen=%08d;", gen);
  std::string out = head;
  const size_t size = 1000 + static_cast<size_t>(gen) * 7919 % 60000;
  for (size_t i = out.size(); i < size; ++i) out.push_back(static_cast<char>('a' + (gen + i) % 26));
  return out;
}

// The generation a file holds, or -1 when it is not one whole version.
int32_t GenerationOf(const std::string& file) {
  int gen = -1;
  if (std::sscanf(file.c_str(), "gen=%08d;", &gen) != 1 || gen < 0) return -1;
  return FileFor(gen) == file ? gen : -1;
}

int Rounds() {
  // About 18 CPU-seconds for the 50 under the sanitizers; VRKGAME_KILL_ROUNDS
  // sets another count.
  if (const char* v = std::getenv("VRKGAME_KILL_ROUNDS")) return std::max(1, std::atoi(v));
  return 50;
}

TEST(KillTest, NothingTornNothingAcknowledgedLost) {
  char tmpl[] = "/tmp/vrkserver-kill-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const DeviceKey key = DeviceKey::Make();
  std::mt19937 random(20261219);
  int32_t acked_score = 0, tried_score = 0, acked_file = -1, tried_file = -1;
  uint64_t board = 0;
  int32_t gen = 0;
  const int rounds = Rounds();
  for (int round = 0; round <= rounds; ++round) {
    ServerProcess server;
    ASSERT_TRUE(server.Start(dir, ""));
    DataClient client(server.port(), ReadWhole(dir + "/server-cert.pem"), key);
    ASSERT_TRUE(client.SignIn("Killed")) << "round " << round;
    board = client.Find("kill board").board_id();
    ASSERT_NE(board, 0u);

    // What the last server kept: whole, and no older than acknowledged.
    const auto entries = client.DownloadUsers(board, {client.id()});
    ASSERT_EQ(entries.result(), pb::RESULT_OK);
    if (acked_score > 0 || tried_score > 0) {
      if (acked_score > 0) {
        ASSERT_EQ(entries.entries_size(), 1) << "round " << round;
      }
      if (entries.entries_size() == 1) {
        const auto& e = entries.entries(0);
        EXPECT_GE(e.score(), acked_score) << "round " << round;
        EXPECT_LE(e.score(), tried_score) << "round " << round;
        EXPECT_EQ(std::vector<int32_t>(e.details().begin(), e.details().end()), DetailsFor(e.score()))
            << "round " << round << ": torn entry";
      }
    }
    pb::Result read = pb::RESULT_FAIL;
    const std::string file = client.ReadAll("stream.dat", &read);
    if (acked_file >= 0) {
      ASSERT_EQ(read, pb::RESULT_OK) << "round " << round;
    }
    if (read == pb::RESULT_OK) {
      const int32_t kept = GenerationOf(file);
      EXPECT_GE(kept, 0) << "round " << round << ": torn file of " << file.size() << " bytes";
      EXPECT_GE(kept, acked_file) << "round " << round;
      EXPECT_LE(kept, tried_file) << "round " << round;
    }
    if (round == rounds || ::testing::Test::HasFailure()) break;

    // A stream of writes, and a kill somewhere in it.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
      while (!stop) {
        ++gen;
        tried_score = gen;
        const auto up = client.Upload(board, pb::UPLOAD_FORCE, gen, DetailsFor(gen));
        if (!client.status().ok()) return;
        if (up.result() == pb::RESULT_OK) acked_score = gen;
        tried_file = gen;
        const auto w = client.Write("stream.dat", FileFor(gen), -1, 16 * 1024);
        if (!client.status().ok()) return;
        if (w.result() == pb::RESULT_OK) acked_file = gen;
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(30, 150)(random)));
    server.Kill();
    stop = true;
    writer.join();
  }
  EXPECT_GT(acked_score, 0);
  EXPECT_GT(acked_file, 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace servertest
