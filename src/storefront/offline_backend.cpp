// Offline backend: one local user, no branch, the system clock as the
// server's, the language from the environment. Achievements and statistics
// live in an SQLite file under the save folder; requests and stores succeed
// at once and their callbacks arrive in the next callback run.
//
// A database that cannot be used never stops the game: a corrupt file is set
// aside and started afresh, a locked or unwritable one leaves this run with
// its data in memory only. Either way a message goes to stderr.
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "storefront/local_records.h"
#include "storefront/storefront.h"

namespace storefront {
namespace {

// Individual account, public universe: the id layout the store uses, with a
// fixed local account number.
constexpr uint64_t kLocalUserId = 0x0110000100000001ULL;

// ord is the row id, given out as achievements are first inserted. Load sorts by it, so the
// indexes seen through AchievementName keep their order across runs.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS achievements ("
    " ord INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
    " achieved INTEGER NOT NULL DEFAULT 0, unlock_time INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS stats ("
    " name TEXT PRIMARY KEY, is_float INTEGER NOT NULL, ival INTEGER NOT NULL, fval REAL NOT NULL);";

// A prepared statement that finalises itself.
class Statement {
 public:
  // A null database or failed prepare leaves the pointer null, which the bool test reports;
  // finalising null does nothing.
  Statement(sqlite3* db, const char* sql) {
    if (db != nullptr && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Maps a locale such as "ja_JP.UTF-8" to a language name by its first two letters, ignoring case.
// "C.UTF-8" gets past the first test but its "c." matches nothing, so it also ends in the
// fallback.
std::string LanguageFromLocale(const std::string& locale, const std::string& fallback) {
  if (locale.size() < 2 || locale == "C" || locale == "POSIX") return fallback;
  std::string lower;
  // tolower is undefined for negative values, so a char is made unsigned first.
  for (char c : locale) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  const std::string lang = lower.substr(0, 2);
  if (lang == "ja") return "japanese";
  if (lang == "en") return "english";
  if (lang == "zh") {
    // Chinese needs more than the language code: "zh_TW.UTF-8" and "zh_Hant" give tchinese,
    // "zh_CN" gives schinese.
    const bool traditional = lower.find("_tw") != std::string::npos || lower.find("_hk") != std::string::npos ||
                             lower.find("hant") != std::string::npos;
    return traditional ? "tchinese" : "schinese";
  }
  if (lang == "ko") return "koreana";
  if (lang == "fr") return "french";
  if (lang == "it") return "italian";
  if (lang == "de") return "german";
  if (lang == "es") return "spanish";
  return fallback;
}

// Achievements and statistics are held in memory and marked dirty when changed; StoreStats is what
// writes them to the database. Boards and files go straight to records_, which works on the same
// connection and commits each change itself. This class owns that connection and must detach
// records_ before closing it.
class OfflineBackend final : public NotOnlineBackend {
 public:
  ~OfflineBackend() override { CloseDatabase(); }

  // The order matters: DatabasePath reads config_, and OpenDatabase first closes any old database,
  // which detaches records_, so attaching comes after it. It returns true even without a usable
  // database.
  bool Init(const Config& config, Client& client) override {
    client_ = &client;
    config_ = config;
    OpenDatabase();
    records_.Attach(db_, &client, kLocalUserId);
    for (const std::string& name : config.achievement_names) {
      // Runs after loading, so saved achievements keep their state and only missing names are
      // added. These start dirty and reach the file at the next StoreStats even if still locked.
      if (!name.empty() && FindAchievement(name) == nullptr) {
        achievements_.push_back(Achievement{name, false, 0, true});
      }
    }
    return true;
  }

  // Writes nothing, so changes made since the last StoreStats do not reach the file.
  void Shutdown() override {
    client_ = nullptr;
    CloseDatabase();
  }

  uint64_t UserId() const override { return kLocalUserId; }
  uint32_t ServerRealTime() const override { return static_cast<uint32_t>(std::time(nullptr)); }
  std::string CurrentBetaName() const override { return std::string(); }
  std::string UiLanguage() const override {
    // The first variable that is set and not empty decides, even when it maps to the default:
    // LC_ALL=C wins over LANG=ja_JP.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(var);
      if (value != nullptr && value[0] != '\0') return LanguageFromLocale(value, config_.default_language);
    }
    return config_.default_language;
  }

  // The data was already loaded by Init, so only the callback is queued. The fail_stats setting
  // makes the request fail.
  bool RequestCurrentStats() override {
    if (config_.fail_stats || client_ == nullptr) return false;
    CallbackData data;
    data.id = kUserStatsReceived;
    data.game_id = config_.app_id;
    data.user_id = kLocalUserId;
    client_->Queue(data);
    return true;
  }

  // A name not in the list is added rather than refused. Unlocking again returns true but keeps
  // the first unlock time and queues no second callback.
  bool SetAchievement(const std::string& name) override {
    if (name.empty()) return false;
    Achievement* a = FindAchievement(name);
    if (a == nullptr) {
      achievements_.push_back(Achievement{name, false, 0, true});
      // Taken after push_back, because growing the vector may move its elements.
      a = &achievements_.back();
    }
    if (!a->achieved) {
      a->achieved = true;
      a->unlock_time = static_cast<int64_t>(std::time(nullptr));
      a->dirty = true;
      unstored_.push_back(name);
    }
    return true;
  }

  // An unknown name still returns true, with achieved set to false; only an empty name fails.
  bool GetAchievement(const std::string& name, bool* achieved) const override {
    const Achievement* a = FindAchievement(name);
    if (achieved != nullptr) *achieved = a != nullptr && a->achieved;
    return !name.empty();
  }

  // Returns true whenever a client is attached; whether the data was kept is told by result in the
  // callback. After a failed write the dirty flags remain, so the next call tries those rows
  // again.
  bool StoreStats() override {
    if (client_ == nullptr) return false;
    const bool kept = WriteDirty();
    CallbackData stored;
    stored.id = kUserStatsStored;
    stored.result = kept ? 1 : 2;  // 2: the store's generic failure
    stored.game_id = config_.app_id;
    stored.user_id = kLocalUserId;
    client_->Queue(stored);
    // Queued after the statistics callback, one for each achievement unlocked since the last call.
    for (const std::string& name : unstored_) {
      CallbackData ach;
      ach.id = kUserAchievementStored;
      ach.game_id = config_.app_id;
      ach.user_id = kLocalUserId;
      ach.name = name;
      client_->Queue(ach);
    }
    unstored_.clear();
    return true;
  }

  uint32_t AchievementCount() const override { return static_cast<uint32_t>(achievements_.size()); }
  std::string AchievementName(uint32_t index) const override {
    return index < achievements_.size() ? achievements_[index].name : std::string();
  }

  // The two GetStat overloads are strict about type: a statistic stored as a float cannot be read
  // as an integer, or the other way round, and *value is left alone on failure.
  bool GetStat(const std::string& name, int32_t* value) const override {
    auto it = stats_.find(name);
    if (it == stats_.end() || it->second.is_float || value == nullptr) return false;
    *value = it->second.ival;
    return true;
  }
  bool GetStat(const std::string& name, float* value) const override {
    auto it = stats_.find(name);
    if (it == stats_.end() || !it->second.is_float || value == nullptr) return false;
    *value = it->second.fval;
    return true;
  }
  bool SetStat(const std::string& name, int32_t value) override {
    if (name.empty()) return false;
    Stat& s = stats_[name];
    // Storing the value already held leaves the record clean, so WriteDirty skips it. Changing
    // type replaces the whole record: a float 2.5 set to integer 3 becomes an integer 3 with fval
    // 0, and the float GetStat then fails.
    if (s.dirty || s.ival != value || s.is_float) s = Stat{false, value, 0.0f, true};
    return true;
  }
  bool SetStat(const std::string& name, float value) override {
    if (name.empty()) return false;
    Stat& s = stats_[name];
    if (s.dirty || s.fval != value || !s.is_float) s = Stat{true, 0, value, true};
    return true;
  }

  bool IsPersistent() const override { return persistent_; }

  // Boards and files of the one local user, in the same file.
  CallHandle FindLeaderboard(const std::string& name) override {
    // With create false the sort and display are not looked at, so kNone is enough.
    return records_.FindBoard(name, false, BoardSort::kNone, BoardDisplay::kNone);
  }
  CallHandle FindOrCreateLeaderboard(const std::string& name, BoardSort sort, BoardDisplay display) override {
    return records_.FindBoard(name, true, sort, display);
  }
  std::string GetLeaderboardName(uint64_t board) override { return records_.BoardName(board); }
  int32_t GetLeaderboardEntryCount(uint64_t board) override { return records_.EntryCount(board); }
  CallHandle UploadLeaderboardScore(uint64_t board, UploadMethod method, int32_t score, const int32_t* details,
                                    int32_t count) override {
    return records_.Upload(board, method, score, details, count);
  }
  CallHandle DownloadLeaderboardEntries(uint64_t board, BoardRequest request, int32_t start, int32_t end) override {
    // No friends are passed, so a friends download holds at most the local user's own entry.
    return records_.Download(board, request, start, end);
  }
  CallHandle DownloadLeaderboardEntriesForUsers(uint64_t board, const uint64_t* users, int32_t count) override {
    return records_.DownloadUsers(board, users, count);
  }
  bool GetDownloadedLeaderboardEntry(uint64_t entries, int32_t index, BoardEntry* entry, int32_t* details,
                                     int32_t max) override {
    return records_.Downloaded(entries, index, entry, details, max);
  }
  CallHandle AttachLeaderboardUGC(uint64_t board, uint64_t ugc) override { return records_.Attach(board, ugc); }
  // Also true for the in-memory database: files work during the run even though IsPersistent is
  // false.
  bool IsCloudEnabledForAccount() override { return db_ != nullptr; }
  bool IsCloudEnabledForApp() override { return db_ != nullptr; }
  bool FileWrite(const std::string& name, const void* data, int32_t size) override {
    return records_.Write(name, data, size);
  }
  int32_t FileRead(const std::string& name, void* data, int32_t capacity) override {
    return records_.Read(name, data, capacity);
  }
  bool FileExists(const std::string& name) override { return records_.Exists(name); }
  bool FileDelete(const std::string& name) override { return records_.Delete(name); }
  int32_t GetFileSize(const std::string& name) override { return records_.Size(name); }
  int64_t GetFileTimestamp(const std::string& name) override { return records_.Timestamp(name); }
  int32_t GetFileCount() override { return records_.Count(); }
  bool GetQuota(uint64_t* total, uint64_t* available) override { return records_.Quota(total, available); }
  CallHandle FileShare(const std::string& name) override { return records_.Share(name); }
  CallHandle UGCDownload(uint64_t ugc) override { return records_.DownloadShared(ugc); }
  int32_t UGCRead(uint64_t ugc, void* data, int32_t capacity, uint32_t offset, bool close) override {
    return records_.ReadShared(ugc, data, capacity, offset, close);
  }

 private:
  // dirty means the row differs from the database, or is not in it yet.
  struct Achievement {
    std::string name;
    bool achieved = false;
    int64_t unlock_time = 0;
    bool dirty = false;
  };
  // is_float says which of ival and fval counts. SetStat zeroes the other one.
  struct Stat {
    bool is_float = false;
    int32_t ival = 0;
    float fval = 0.0f;
    bool dirty = false;
  };

  // Searches the list from the front. The pointer is good only until the next push_back into
  // achievements_.
  Achievement* FindAchievement(const std::string& name) {
    for (Achievement& a : achievements_) {
      if (a.name == name) return &a;
    }
    return nullptr;
  }
  const Achievement* FindAchievement(const std::string& name) const {
    // The cast only shares the search; the non-const version changes nothing itself.
    return const_cast<OfflineBackend*>(this)->FindAchievement(name);
  }

  // An explicit path wins over the save folder. With neither, the empty result sends OpenDatabase
  // straight to memory.
  std::string DatabasePath() const {
    if (!config_.database_path.empty()) return config_.database_path;
    if (config_.save_dir.empty()) return std::string();
    return (std::filesystem::path(config_.save_dir) / "storefront.sqlite3").string();
  }

  // Opens the file and makes the tables; the SQLite result code.
  int TryOpen(const std::string& path) {
    // SQLite may hand back a connection even when opening fails, so db_ can be set on each error
    // return here. The caller must run CloseDatabase before trying again.
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_exec(db_, LocalRecords::Schema(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    // quick_check returns a single row "ok" for a sound file and descriptions of the problems
    // otherwise. It runs before Load, so rows are not taken from a file that fails it.
    Statement check(db_, "PRAGMA quick_check");
    if (!check) return sqlite3_errcode(db_);
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return rc;
    const unsigned char* verdict = sqlite3_column_text(check.get(), 0);
    if (verdict == nullptr || std::string(reinterpret_cast<const char*>(verdict)) != "ok") return SQLITE_CORRUPT;
    // Tables that exist but cannot be read through count as damage, which lets OpenDatabase
    // replace the file.
    return Load() ? SQLITE_OK : SQLITE_CORRUPT;
  }

  // Tries the file, then a fresh file if the first is damaged, then memory. achievements_ and
  // stats_ are cleared before each new attempt, because a failed Load may have filled them in
  // part.
  void OpenDatabase() {
    CloseDatabase();
    achievements_.clear();
    stats_.clear();
    const std::string path = DatabasePath();
    if (!path.empty()) {
      std::error_code ec;
      // A failure here is not checked; opening the file then fails and is reported below.
      std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
      int rc = TryOpen(path);
      // Only these two codes let the file be replaced. A locked or unwritable one gives another
      // code and is left where it is.
      if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) {
        std::fprintf(stderr, "storefront: the database %s is damaged (%s); it is set aside and started afresh\n",
                     path.c_str(), sqlite3_errstr(rc));
        // The connection must be closed before the rename, as some platforms refuse to move an
        // open file.
        CloseDatabase();
        achievements_.clear();
        stats_.clear();
        std::filesystem::rename(path, path + ".damaged", ec);
        // If the file cannot be moved aside it is deleted, since the second TryOpen would
        // otherwise meet the same damage.
        if (ec) std::filesystem::remove(path, ec);
        rc = TryOpen(path);
      }
      if (rc == SQLITE_OK) {
        persistent_ = true;
        return;
      }
      std::fprintf(stderr,
                   "storefront: the database %s cannot be used (%s); achievements and statistics are not kept this "
                   "run\n",
                   path.c_str(), sqlite3_errstr(rc));
      CloseDatabase();
      achievements_.clear();
      stats_.clear();
    }
    // In memory: the same statements run, nothing outlives the run.
    persistent_ = false;
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK || sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, LocalRecords::Schema(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      // Without even a memory database, db_ stays null: achievements and statistics still work
      // from the lists, while boards and files fail.
      CloseDatabase();
    }
  }

  // Detaches records_ first, so none of its calls can reach the closed connection. Safe to repeat,
  // and the achievement and statistic lists are kept. sqlite3_close refuses while statements are
  // open, so each Statement has to end before this runs.
  void CloseDatabase() {
    records_.Attach(nullptr, nullptr, 0);
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
    persistent_ = false;
  }

  // Fills both lists with clean rows, adding to what is there, so the caller clears them
  // beforehand. False means a query could not be prepared or stopped with an error.
  bool Load() {
    Statement ach(db_, "SELECT name, achieved, unlock_time FROM achievements ORDER BY ord");
    if (!ach) return false;
    int rc;
    while ((rc = sqlite3_step(ach.get())) == SQLITE_ROW) {
      const unsigned char* name = sqlite3_column_text(ach.get(), 0);
      if (name == nullptr) continue;
      achievements_.push_back(Achievement{reinterpret_cast<const char*>(name), sqlite3_column_int(ach.get(), 1) != 0,
                                          sqlite3_column_int64(ach.get(), 2), false});
    }
    // The loop also ends on an error, and only SQLITE_DONE shows that all rows were read.
    if (rc != SQLITE_DONE) return false;
    Statement st(db_, "SELECT name, is_float, ival, fval FROM stats");
    if (!st) return false;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      const unsigned char* name = sqlite3_column_text(st.get(), 0);
      if (name == nullptr) continue;
      stats_[reinterpret_cast<const char*>(name)] =
          Stat{sqlite3_column_int(st.get(), 1) != 0, sqlite3_column_int(st.get(), 2),
               static_cast<float>(sqlite3_column_double(st.get(), 3)), false};
    }
    return rc == SQLITE_DONE;
  }

  // Writes every changed achievement and statistic in one transaction.
  bool WriteDirty() {
    if (db_ == nullptr) return false;
    // Asks for the write lock at once, so a file locked by another connection fails here, before
    // any row is written.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return ReportWriteFailure();
    bool ok = true;
    {
      // Both statements live in an inner block so that they are finalised before COMMIT or
      // ROLLBACK runs. The upsert keeps an existing row's ord, and new rows get theirs in list
      // order.
      Statement put_ach(db_,
                        "INSERT INTO achievements (name, achieved, unlock_time) VALUES (?1, ?2, ?3) "
                        "ON CONFLICT(name) DO UPDATE SET achieved = excluded.achieved, unlock_time = excluded.unlock_time");
      Statement put_stat(db_,
                         "INSERT INTO stats (name, is_float, ival, fval) VALUES (?1, ?2, ?3, ?4) "
                         "ON CONFLICT(name) DO UPDATE SET is_float = excluded.is_float, ival = excluded.ival, "
                         "fval = excluded.fval");
      ok = put_ach && put_stat;
      for (Achievement& a : achievements_) {
        // After the first failure the remaining rows are passed over and the whole transaction is
        // rolled back.
        if (!ok || !a.dirty) continue;
        // A statement that has been stepped must be reset before it takes new values; on the first
        // pass this does nothing. Each parameter is bound again, so no value carries over from the
        // previous row.
        sqlite3_reset(put_ach.get());
        sqlite3_bind_text(put_ach.get(), 1, a.name.c_str(), static_cast<int>(a.name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(put_ach.get(), 2, a.achieved ? 1 : 0);
        sqlite3_bind_int64(put_ach.get(), 3, a.unlock_time);
        ok = sqlite3_step(put_ach.get()) == SQLITE_DONE;
      }
      for (auto& [name, s] : stats_) {
        if (!ok || !s.dirty) continue;
        sqlite3_reset(put_stat.get());
        sqlite3_bind_text(put_stat.get(), 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(put_stat.get(), 2, s.is_float ? 1 : 0);
        sqlite3_bind_int(put_stat.get(), 3, s.ival);
        sqlite3_bind_double(put_stat.get(), 4, static_cast<double>(s.fval));
        ok = sqlite3_step(put_stat.get()) == SQLITE_DONE;
      }
    }
    if (!ok || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return ReportWriteFailure();
    }
    // Cleared only once the commit has succeeded; clearing earlier would lose the changes if it
    // failed.
    for (Achievement& a : achievements_) a.dirty = false;
    for (auto& [name, s] : stats_) s.dirty = false;
    return true;
  }

  // Returns false so that WriteDirty can report and fail in one statement.
  bool ReportWriteFailure() {
    std::fprintf(stderr, "storefront: achievements and statistics could not be stored (%s)\n", sqlite3_errmsg(db_));
    return false;
  }

  Client* client_ = nullptr;
  Config config_;
  sqlite3* db_ = nullptr;
  bool persistent_ = false;
  // The position in this list is the index AchievementName takes.
  std::vector<Achievement> achievements_;
  std::map<std::string, Stat> stats_;
  // Names unlocked since the last StoreStats, each waiting for its own callback.
  std::vector<std::string> unstored_;
  LocalRecords records_;
};

}  // namespace

std::unique_ptr<Backend> MakeOfflineBackend() { return std::make_unique<OfflineBackend>(); }

}  // namespace storefront
