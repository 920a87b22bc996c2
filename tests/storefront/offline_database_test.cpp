/*
 * Tests of what the offline backend keeps between runs, and of the language, call results,
 * storefront object and unlock log that go with it. The database tests write through one client,
 * let it close, and open a second on the same directory, so that what is read back comes from the
 * file and not from memory. The later tests queue hand-made callbacks on the client, run them, and
 * compare the order in which they were heard. The storefront object is registered with the client
 * for its own lifetime and turns callback ids into numbered events.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storefront/steam.h"
#include "storefront/steam_achievements.h"
#include "storefront/storefront.h"

namespace {

namespace fs = std::filesystem;

class OfflineDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep parallel test runs out of each other's
    // directory.
    dir_ = fs::temp_directory_path() /
           ("storefront_db_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    config_.save_dir = dir_.string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path DbPath() const { return dir_ / "storefront.sqlite3"; }

  fs::path dir_;
  storefront::Config config_;
};

TEST_F(OfflineDatabase, UnlockedAchievementsSurviveAReopen) {
  {
    storefront::Client client(storefront::MakeOfflineBackend());
    ASSERT_TRUE(client.Init(config_));
    EXPECT_TRUE(client.IsPersistent());
    vrk::SteamAchievements achievements(client);
    EXPECT_FALSE(achievements.IsUnlocked("FIRST_WIN"));
    ASSERT_TRUE(achievements.Unlock("FIRST_WIN"));
    ASSERT_TRUE(achievements.Unlock("ARCADE_CLEAR"));
    client.RunCallbacks();
    EXPECT_EQ(achievements.AchievementStoredCount(), 2);
  }
  ASSERT_TRUE(fs::exists(DbPath()));
  storefront::Client again(storefront::MakeOfflineBackend());
  ASSERT_TRUE(again.Init(config_));
  vrk::SteamAchievements achievements(again);
  EXPECT_TRUE(achievements.IsUnlocked("FIRST_WIN"));
  EXPECT_TRUE(achievements.IsUnlocked("ARCADE_CLEAR"));
  EXPECT_FALSE(achievements.IsUnlocked("NEVER"));
  ASSERT_EQ(achievements.GetCount(), 2u);
  // The names come back in the order they were unlocked; sorted by name, ARCADE_CLEAR would be
  // first.
  EXPECT_EQ(achievements.GetName(0), "FIRST_WIN");
  EXPECT_EQ(achievements.GetName(1), "ARCADE_CLEAR");
  EXPECT_EQ(achievements.GetName(2), "");
  // Unlocking again stores nothing new: no achievement-stored callback.
  ASSERT_TRUE(achievements.Unlock("FIRST_WIN"));
  again.RunCallbacks();
  EXPECT_EQ(achievements.StatsStoredCount(), 1);
  EXPECT_EQ(achievements.AchievementStoredCount(), 0);
}

TEST_F(OfflineDatabase, UnstoredChangesAreNotKept) {
  {
    storefront::Client client(storefront::MakeOfflineBackend());
    ASSERT_TRUE(client.Init(config_));
    ASSERT_TRUE(client.SetAchievement("NOT_STORED"));
    ASSERT_TRUE(client.SetStat("wins", int32_t{3}));
  }
  storefront::Client again(storefront::MakeOfflineBackend());
  ASSERT_TRUE(again.Init(config_));
  // Starts as true, so false must have been written by the call. A name that was not stored still
  // gives a successful query, whereas GetStat fails for a statistic that was not.
  bool achieved = true;
  EXPECT_TRUE(again.GetAchievement("NOT_STORED", &achieved));
  EXPECT_FALSE(achieved);
  int32_t wins = 0;
  EXPECT_FALSE(again.GetStat("wins", &wins));
}

TEST_F(OfflineDatabase, StatisticsRoundTripWithTheirTypes) {
  struct Case {
    const char* name;
    bool is_float;
    int32_t i;
    float f;
  };
  // The integers include both ends of the range. 0.625 is exact in binary and -1.5e-7 is not, yet
  // both must come back equal, so storage may not round a float. The last name holds a quote and
  // SQL text, and must be treated as plain data.
  const std::vector<Case> cases = {
      {"wins", false, 12, 0.0f},          {"losses", false, -7, 0.0f},
      {"max", false, INT32_MAX, 0.0f},    {"min", false, INT32_MIN, 0.0f},
      {"rate", true, 0, 0.625f},          {"tiny", true, 0, -1.5e-7f},
      {"it's; DROP TABLE stats;--", false, 1, 0.0f},
  };
  {
    storefront::Client client(storefront::MakeOfflineBackend());
    ASSERT_TRUE(client.Init(config_));
    for (const Case& c : cases) {
      ASSERT_TRUE(c.is_float ? client.SetStat(c.name, c.f) : client.SetStat(c.name, c.i)) << c.name;
    }
    ASSERT_TRUE(client.StoreStats());
  }
  storefront::Client again(storefront::MakeOfflineBackend());
  ASSERT_TRUE(again.Init(config_));
  for (const Case& c : cases) {
    int32_t i = 0;
    float f = 0.0f;
    if (c.is_float) {
      ASSERT_TRUE(again.GetStat(c.name, &f)) << c.name;
      EXPECT_EQ(f, c.f) << c.name;
      EXPECT_FALSE(again.GetStat(c.name, &i)) << c.name << ": read with the wrong type";
    } else {
      ASSERT_TRUE(again.GetStat(c.name, &i)) << c.name;
      EXPECT_EQ(i, c.i) << c.name;
      EXPECT_FALSE(again.GetStat(c.name, &f)) << c.name << ": read with the wrong type";
    }
  }
  int32_t missing = 5;
  EXPECT_FALSE(again.GetStat("missing", &missing));
  // A failed read leaves the caller's variable as it was.
  EXPECT_EQ(missing, 5);
}

TEST_F(OfflineDatabase, DamagedFilesAreSetAsideAndStartedAfresh) {
  // Plain text, a proper 16-byte SQLite header followed by filler, and filler alone, so damage is
  // met both at the header and behind it. The zero byte is added separately because a string built
  // from a literal stops at its terminator.
  const std::vector<std::string> damaged = {
      std::string("this is not a database at all, only text"),
      std::string("SQLite format 3") + std::string(1, '\0') + std::string(4000, '\x5a'),
      std::string(8192, '\xff'),
  };
  for (const std::string& bytes : damaged) {
    fs::remove(DbPath());
    fs::remove(dir_ / "storefront.sqlite3.damaged");
    {
      // The inner block closes the stream, which flushes the bytes before Init opens the file.
      std::ofstream out(DbPath(), std::ios::binary);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    storefront::Client client(storefront::MakeOfflineBackend());
    ASSERT_TRUE(client.Init(config_));
    EXPECT_TRUE(client.IsPersistent());
    EXPECT_TRUE(fs::exists(dir_ / "storefront.sqlite3.damaged"));
    EXPECT_EQ(client.AchievementCount(), 0u);
    ASSERT_TRUE(client.SetAchievement("AFTER"));
    ASSERT_TRUE(client.StoreStats());
    // The client is still in scope, so it is shut down by hand before the second one opens the
    // file.
    client.Shutdown();
    storefront::Client again(storefront::MakeOfflineBackend());
    ASSERT_TRUE(again.Init(config_));
    bool achieved = false;
    EXPECT_TRUE(again.GetAchievement("AFTER", &achieved));
    EXPECT_TRUE(achieved);
  }
}

TEST_F(OfflineDatabase, ALockedDatabaseLeavesTheRunInMemory) {
  {
    storefront::Client first(storefront::MakeOfflineBackend());
    ASSERT_TRUE(first.Init(config_));
  }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &holder), SQLITE_OK);
  // EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first read or write.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    storefront::Client client(storefront::MakeOfflineBackend());
    // A lock does not fail Init; IsPersistent is what tells the caller that nothing will be saved.
    ASSERT_TRUE(client.Init(config_));
    EXPECT_FALSE(client.IsPersistent());
    vrk::SteamAchievements achievements(client);
    EXPECT_TRUE(achievements.RequestStats());
    EXPECT_TRUE(achievements.Unlock("WHILE_LOCKED"));
    EXPECT_TRUE(achievements.IsUnlocked("WHILE_LOCKED"));
    client.RunCallbacks();
    EXPECT_EQ(achievements.StatsReceivedCount(), 1);
  }
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  // A lock is not damage: a good file in use elsewhere must not be set aside.
  EXPECT_FALSE(fs::exists(dir_ / "storefront.sqlite3.damaged"));
}

TEST(OfflineLanguage, TheUserLanguageComesFromTheEnvironment) {
  struct Case {
    const char* lang;
    const char* expected;
  };
  // The country decides between the two Chinese forms, the encoding suffix may be absent, and an
  // unknown language falls back to English.
  const std::vector<Case> cases = {
      {"ja_JP.UTF-8", "japanese"}, {"en_GB.UTF-8", "english"}, {"zh_TW.UTF-8", "tchinese"},
      {"zh_CN.UTF-8", "schinese"}, {"ko_KR.UTF-8", "koreana"},  {"de_DE", "german"},
      {"C", "english"},            {"POSIX", "english"},        {"xx_YY", "english"},
      {"C.UTF-8", "english"},
  };
  const char* saved_all = std::getenv("LC_ALL");
  const char* saved_msg = std::getenv("LC_MESSAGES");
  const char* saved_lang = std::getenv("LANG");
  // The texts are copied because setenv and unsetenv may invalidate what getenv returned. The old
  // pointers are used afterwards just to tell a variable that was unset from one that was empty.
  const std::string keep_all = saved_all ? saved_all : "", keep_msg = saved_msg ? saved_msg : "",
                    keep_lang = saved_lang ? saved_lang : "";
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  storefront::Client client(storefront::MakeOfflineBackend());
  ASSERT_TRUE(client.Init(storefront::Config{}));
  for (const Case& c : cases) {
    setenv("LANG", c.lang, 1);
    // Init ran once, before the loop, so the language must be read from the environment at each
    // call.
    EXPECT_EQ(client.UiLanguage(), c.expected) << c.lang;
  }
  setenv("LANG", "en_US.UTF-8", 1);
  setenv("LC_ALL", "ja_JP.UTF-8", 1);  // LC_ALL wins
  EXPECT_EQ(client.UiLanguage(), "japanese");
  if (saved_all) setenv("LC_ALL", keep_all.c_str(), 1); else unsetenv("LC_ALL");
  if (saved_msg) setenv("LC_MESSAGES", keep_msg.c_str(), 1); else unsetenv("LC_MESSAGES");
  if (saved_lang) setenv("LANG", keep_lang.c_str(), 1); else unsetenv("LANG");
}

TEST(CallResults, DeliveredOnceInTheRunWhateverTheOrderOfRegistration) {
  storefront::Client client(storefront::MakeOfflineBackend());
  ASSERT_TRUE(client.Init(storefront::Config{}));
  const storefront::CallHandle early = client.NewCall();
  const storefront::CallHandle late = client.NewCall();
  const storefront::CallHandle dropped = client.NewCall();
  ASSERT_NE(early, late);
  std::vector<uint64_t> seen;
  client.OnCallResult(early, [&](const storefront::CallbackData& d) { seen.push_back(d.call); });
  client.OnCallResult(dropped, [&](const storefront::CallbackData& d) { seen.push_back(d.call); });
  storefront::CallbackData data;
  data.lobby_id = 77;
  // Three cases: early has its handler before its result, late has a result but no handler yet,
  // and dropped is cancelled with its result already queued.
  client.QueueCallResult(early, 513, data);
  client.QueueCallResult(late, 510, data);
  client.QueueCallResult(dropped, 504, data);
  client.CancelCallResult(dropped);
  EXPECT_TRUE(seen.empty());
  client.RunCallbacks();
  // The result of late finds no handler in this run and is kept for a later one.
  EXPECT_EQ(seen, (std::vector<uint64_t>{early}));
  client.OnCallResult(late, [&](const storefront::CallbackData& d) {
    // The number given to QueueCallResult arrives as the id; data itself was queued without one
    // being set.
    EXPECT_EQ(d.id, 510);
    EXPECT_EQ(d.lobby_id, 77u);
    seen.push_back(d.call);
  });
  EXPECT_EQ(seen.size(), 1u);
  client.RunCallbacks();
  client.RunCallbacks();
  EXPECT_EQ(seen, (std::vector<uint64_t>{early, late}));
}

// Listeners of the storefront object's events.
struct Heard {
  std::vector<std::pair<int, int32_t>> events;  // listener tag, event
};
// Listeners are plain functions with a context pointer, so the tag and the event are fixed as
// template arguments: Listen<2, 4> records the pair 2, 4.
template <int Tag, int32_t Event>
void Listen(void* context, const void* data) {
  ASSERT_NE(data, nullptr);
  static_cast<Heard*>(context)->events.emplace_back(Tag, Event);
}

TEST(SteamObject, CallbacksBecomeEventsForListenersInOrder) {
  storefront::Client client(storefront::MakeOfflineBackend());
  Heard heard;
  {
    vrk::Steam steam(client);
    ASSERT_TRUE(steam.Init(storefront::Config{}));
    EXPECT_TRUE(steam.initialised());
    EXPECT_TRUE(steam.has_work_buffer());
    EXPECT_EQ(steam.last_result(), vrk::Steam::kResultOk);
    EXPECT_EQ(steam.busy_flags(), 0);
    steam.AddListener(4, Listen<1, 4>, &heard);
    steam.AddListener(4, Listen<2, 4>, &heard);
    steam.AddListener(8, Listen<1, 8>, &heard);
    steam.AddListener(6, Listen<1, 6>, &heard);
    steam.AddListener(7, Listen<1, 7>, &heard);

    // Lobby data for another member: 4 only, and the matching request clears.
    steam.SetPendingLobbyDataRequest(55);
    storefront::CallbackData other;
    // This 505 has lobby 10 and member 55, so it concerns a member; in own both are 10, which
    // makes it the lobby itself.
    other.id = 505;
    other.lobby_id = 10;
    other.member_id = 55;
    client.Queue(other);
    // The lobby's own data: 8 then 4.
    storefront::CallbackData own = other;
    own.member_id = 10;
    client.Queue(own);
    storefront::CallbackData chat_update;
    chat_update.id = 506;
    client.Queue(chat_update);
    // Chat entries: only a type-1 entry whose text begins with a zero byte.
    storefront::CallbackData chat;
    chat.id = 507;
    chat.value = 1;
    chat.bytes = {0, 'x', 'y'};
    client.Queue(chat);
    storefront::CallbackData text = chat;
    text.bytes = {'h', 'i', 0};
    client.Queue(text);
    storefront::CallbackData other_type = chat;
    other_type.value = 2;
    client.Queue(other_type);
    storefront::CallbackData empty = chat;
    empty.bytes.clear();
    client.Queue(empty);
    storefront::CallbackData overlay;
    overlay.id = 331;
    overlay.value = 1;
    client.Queue(overlay);

    EXPECT_TRUE(heard.events.empty());
    EXPECT_FALSE(steam.overlay_shown());
    client.RunCallbacks();
    // As pairs of tag and event: two from other, three from own, then one each from chat_update
    // and chat. The other three chat entries and the overlay add nothing.
    EXPECT_EQ(heard.events, (std::vector<std::pair<int, int32_t>>{
                                {1, 4}, {2, 4}, {1, 8}, {1, 4}, {2, 4}, {1, 6}, {1, 7}}));
    EXPECT_EQ(steam.PendingLobbyDataRequest(), 0u);
    EXPECT_TRUE(steam.overlay_shown());
    // The type 2 and empty entries came after the text, so neither may have replaced the first
    // byte.
    EXPECT_EQ(steam.chat_buffer()[0], 'h');  // the text entry was still read

    overlay.value = 0;
    client.Queue(overlay);
    client.RunCallbacks();
    EXPECT_FALSE(steam.overlay_shown());

    // An event nobody listens for is remembered with no listeners.
    EXPECT_FALSE(steam.HasEvent(99));
    steam.RaiseEvent(99, &heard);
    EXPECT_TRUE(steam.HasEvent(99));
  }
  // The object unregistered its callbacks: nothing reaches it any more.
  storefront::CallbackData late;
  // The same id gave event 6 earlier, so a count still at 7 shows that the handler is gone.
  late.id = 506;
  client.Queue(late);
  client.RunCallbacks();
  EXPECT_EQ(heard.events.size(), 7u);
}

TEST(SteamObject, InitFailuresGiveResultTwo) {
  struct Case {
    bool fail_init;
    bool fail_stats;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    storefront::Client client(storefront::MakeOfflineBackend());
    vrk::Steam steam(client);
    storefront::Config config;
    config.fail_init = c.fail_init;
    config.fail_stats = c.fail_stats;
    EXPECT_FALSE(steam.Init(config));
    EXPECT_EQ(steam.last_result(), vrk::Steam::kResultInitFailed);
    EXPECT_EQ(steam.busy_flags(), 0);
    EXPECT_FALSE(steam.initialised());
    EXPECT_FALSE(steam.has_work_buffer());
  }
}

TEST(UnlockLog, LineLayout) {
  // Month, day and time are padded to two digits and milliseconds to three, so 8 becomes 008. The
  // message is compared letter for letter, spelling included.
  EXPECT_EQ(vrk::UnlockLogLine(2026, 3, 4, 5, 6, 7, 8),
            "[2026/03/04 05:06:07.008][vrk::SteamAchievements::Unlock:31]UnlockAhievement");
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  vrk::SetStartupLogStream(log);
  storefront::Client client(storefront::MakeOfflineBackend());
  ASSERT_TRUE(client.Init(storefront::Config{}));
  vrk::SteamAchievements achievements(client);
  ASSERT_TRUE(achievements.Unlock("LOGGED"));
  // Detached before the file is closed, so later log lines do not go to a closed stream.
  vrk::SetStartupLogStream(nullptr);
  std::rewind(log);
  char buf[256] = {};
  const size_t n = std::fread(buf, 1, sizeof(buf) - 1, log);
  std::fclose(log);
  const std::string text(buf, n);
  // With fewer than two characters, size minus 2 would wrap round and substr would throw.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_NE(text.find("][vrk::SteamAchievements::Unlock:31]UnlockAhievement\r\n"), std::string::npos);
  EXPECT_EQ(text[0], '[');
}

}  // namespace
