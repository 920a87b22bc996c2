// The match status report's data (the web API table's cells, the entries,
// the result words) and the local selection's option words and bit sets.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "online/net_profile_messages.h"
#include "online/net_status_report.h"
#include "online/online_layer.h"
#include "online/session_workers.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace status_test {

// Feeds ten-cell rows first to the SessionStatus_ functions, which fill a SessionStatusReport, and
// then to a MatchStatusReporter, which holds such a report and passes its data to a
// CSessionStatusWorker. The worker test follows a host's order: Init, an Update with both ids,
// result and status while the create still runs, then polling until it ends. The last two tests
// turn option bytes and a catalogue into bit sets, and reset a player record.
WebApiRow Row(const std::string& first_period, const std::string& second_period) {
  return {"a", "b", "c", "casual", "rank", "player", first_period, second_period, "P1", "P2"};
}

TEST(NetStatusReport, PeriodsAreTakenOnlyWithinTheirLimits) {
  SessionStatusReport r;
  r.first_period = 7;
  r.second_period = 8;
  // Both periods are one above the highest accepted value, so the 7 and 8 set beforehand survive;
  // the limits themselves, 2678400 and 86400, are accepted.
  SessionStatus_Init(Row("2678401", "86401"), &r);
  EXPECT_EQ(r.first_period, 7u);
  EXPECT_EQ(r.second_period, 8u);
  SessionStatus_Init(Row("2678400", "86400"), &r);
  EXPECT_EQ(r.first_period, 2678400u);
  EXPECT_EQ(r.second_period, 86400u);
  // A refused period does not stop the rest of Init: the last accepted periods stay, while the
  // status text and the two entries are still filled.
  SessionStatus_Init(Row("-1", "x"), &r);
  EXPECT_EQ(r.first_period, 2678400u);
  EXPECT_EQ(r.second_period, 86400u);
  EXPECT_EQ(r.status_text, "casual");
  EXPECT_EQ(r.entries.size(), 2u);
}

TEST(NetStatusReport, EntriesAndResults) {
  SessionStatusReport r;
  const uint64_t ids[2] = {0x0110000100000001ull, 0};
  EXPECT_FALSE(SessionStatus_Update(Row("1", "1"), 4, ids, &r));
  // The second id of 0 makes the call fail, but the status text has already become "rank", so
  // false does not mean an untouched report.
  EXPECT_FALSE(SessionStatus_Update(Row("1", "1"), 2, ids, &r)) << "an entry without an id";
  EXPECT_EQ(r.status_text, "rank");
  const uint64_t both[2] = {0x0110000100000001ull, 0x0110000100000002ull};
  EXPECT_TRUE(SessionStatus_Update(Row("1", "1"), 3, both, &r));
  EXPECT_EQ(r.status_text, "player");
  EXPECT_EQ(r.entries[1].name, "P2");
  EXPECT_EQ(r.entries[1].id_text, "76561197960265730");
  r.id_flag = true;
  // The side named first gets 1 and the other gets 2: side 1 gives {2, 1} here, and side 0 gives
  // {1, 2} in the worker test below.
  EXPECT_TRUE(SessionStatus_ReportResult(1, 2, &r));
  EXPECT_EQ(r.results[0], 2);
  EXPECT_EQ(r.results[1], 1);
  EXPECT_EQ(r.ids[1], both[1]);
  // With side -1 the call returns false yet still changes the report: both results become 1 and
  // the deferred flag is set.
  EXPECT_FALSE(SessionStatus_ReportResult(-1, 3, &r));
  EXPECT_TRUE(r.result_deferred);
  EXPECT_EQ(r.results[0], 1);
  EXPECT_EQ(r.results[1], 1);
  EXPECT_TRUE(SessionStatus_ShouldReport(5, r));
  EXPECT_FALSE(SessionStatus_ShouldReport(2, r));
}

TEST(NetStatusReport, TheHostsReportGoesToTheSessionStatusWorker) {
  storefront::LocalHub hub;
  storefront::Client client(hub.MakeBackend(0x0110000100000C01ull));
  ASSERT_TRUE(client.Init({}));
  OnlineLayer layer(client);
  CSessionStatusWorker worker;
  worker.SetUserContext(&layer);
  ASSERT_TRUE(worker.SetTimeLimit(1000));
  const uint64_t one[2] = {0x0110000100000001ull, 0};
  const uint64_t both[2] = {0x0110000100000001ull, 0x0110000100000002ull};

  // The other side's machine keeps no match record.
  MatchStatusReporter guest(worker);
  guest.set_local_side(1);
  guest.Init(Row("1", "1"));
  EXPECT_FALSE(guest.Update(Row("1", "1"), 2, both));
  EXPECT_FALSE(guest.ReportResult(0, 2));
  EXPECT_EQ(worker.name(), "");
  EXPECT_EQ(worker.GetPlayerCount(), 0);

  MatchStatusReporter host(worker);
  host.Init(Row("2678401", "3600"));
  EXPECT_EQ(worker.name(), "casual");
  EXPECT_EQ(worker.match_expiry(), 1000u) << "out of range: the worker's stays";
  EXPECT_EQ(worker.player_timeout(), 3600u);
  EXPECT_EQ(worker.GetPlayerCount(), 2);

  // The failed call leaves the worker idle, so the next Update, with both ids there, can still ask
  // for the match.
  EXPECT_FALSE(host.Update(Row("1", "1"), 2, one)) << "an entry without an id";
  EXPECT_EQ(worker.state(), CSessionStatusWorker::kIdle);
  EXPECT_TRUE(host.Update(Row("1", "1"), 2, both));
  EXPECT_EQ(worker.name(), "rank");
  ASSERT_EQ(worker.players().size(), 2u);
  EXPECT_EQ(worker.players()[1].player_id, "76561197960265730");
  EXPECT_EQ(worker.players()[1].account, both[1]);
  EXPECT_EQ(worker.state(), CSessionStatusWorker::kCreating);
  EXPECT_FALSE(host.Update(Row("1", "1"), 2, both)) << "the match is asked for once";
  EXPECT_EQ(worker.state(), CSessionStatusWorker::kCreating);

  // Result and finish while the create runs wait for it.
  EXPECT_TRUE(host.ReportResult(0, 2));
  EXPECT_EQ(worker.values(), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(worker.results_pending());
  EXPECT_FALSE(host.ReportStatus(2)) << "not a kind that reports its status";
  EXPECT_TRUE(host.ReportStatus(1));
  EXPECT_TRUE(worker.finish_pending());
  // The worker moves on through Update, so it is polled; the 2000 rounds bound the wait, and a
  // create that never ended would fail the state check instead of hanging.
  for (int i = 0; i < 2000 && worker.IsBusy(); ++i) {
    worker.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // No match records are kept on this platform: the create answers -1.
  EXPECT_EQ(worker.state(), CSessionStatusWorker::kFailed);
  EXPECT_EQ(worker.error(), -9997);

  EXPECT_FALSE(host.ReportResult(-1, 3));
  EXPECT_TRUE(host.report().result_deferred);
  EXPECT_EQ(worker.values(), (std::vector<int32_t>{1, 2})) << "a deferred result stays in the report";
}

TEST(NetOptionFlags, WordsAndBitSets) {
  uint8_t options[91] = {};
  options[0] = 1;
  options[5] = 1;
  options[13] = 2;
  options[33] = 1;
  options[34] = 1;  // past the table
  options[90] = 1;
  const int32_t catalogue[] = {0, 1, 2, 7, 90, 91, 62, 8};
  NetOptionSource s;
  s.options = options;
  s.option_count = sizeof options;
  s.catalogue = catalogue;
  s.catalogue_count = 8;
  s.excluded = [](int32_t id) { return id == 8; };
  VsSelectEntry e;
  NetMenu_ApplyOptionFlags(s, &e);
  EXPECT_EQ(e.option_word1, (1u << 0) | (1u << 5) | (1u << 13));
  EXPECT_EQ(e.option_word2, e.option_word1);
  // Byte 90 comes out as bit 62, so the index is mapped and not used as the shift; bytes 33 and 90
  // do not appear in the two words.
  EXPECT_EQ(e.option_bits, (1ull << 0) | (1ull << 5) | (1ull << 13) | (1ull << 33) | (1ull << 62));
  // Ids 0, 1 and 2 leave no bit although they are in the catalogue, and id 8 is dropped by the
  // excluded callback.
  EXPECT_EQ(e.content_bits, (1ull << 7) | (1ull << 62) | (1ull << 63));
  EXPECT_EQ(e.extended_valid, 1);
  // The progress words stand in for option byte 0.
  options[0] = 0;
  for (uint32_t& w : s.progress) w = 1;
  NetMenu_ApplyOptionFlags(s, &e);
  EXPECT_EQ(e.option_word1 & 1u, 1u);
  s.progress[7] = 0;
  NetMenu_ApplyOptionFlags(s, &e);
  EXPECT_EQ(e.option_word1 & 1u, 0u);
  // A catalogue of 64 items or more sets no content bits.
  std::vector<int32_t> big(64, 5);
  s.catalogue = big.data();
  s.catalogue_count = big.size();
  EXPECT_EQ(NetContentBits(s), 0u);
  NetMenuFlags_Clear(&e);
  EXPECT_EQ(e.extended_valid, 0);
  EXPECT_EQ(e.option_bits, 0u);
}

TEST(NetOptionFlags, ASideResetWithAFill) {
  auto r = std::make_unique<OnlinePlayerRecord>();
  r->SetRankingPoints(3, 50);
  r->SetOverall(1800);
  // The reset writes more than zeros: the 2 shows up in the match words and a 1 in the win words,
  // while the points go to 0 and the ratings to 1500.
  ResetSideStats(r.get(), 2, 1, 1);
  EXPECT_EQ(r->Points(3), 0);
  EXPECT_EQ(r->entries[3].w[kWMatches + 40], 2);
  EXPECT_EQ(r->entries[kEntryAll].w[kWWins + 7], 1);
  EXPECT_EQ(r->overall, 1500);
  EXPECT_EQ(r->entries[3].w[kWRating], 1500);
}

}  // namespace status_test
}  // namespace online
