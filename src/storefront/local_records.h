// Boards and cloud files kept in an SQLite database of our own, for the
// backends with no service behind them: the offline backend's one local
// user keeps them in its file across runs. The same rules as the online
// service: keep-best or forced uploads with every detail word kept, ranks
// 1..N with equal scores ranked by who reached them first, a file replaced
// whole or not at all, shares as copies.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "storefront/storefront.h"

namespace storefront {

class LocalRecords {
 public:
  // The tables the records need, made when missing.
  static const char* Schema();

  // db stays the caller's; null leaves every call failing plainly.
  void Attach(sqlite3* db, Client* client, uint64_t user);

  CallHandle FindBoard(const std::string& name, bool create, BoardSort sort, BoardDisplay display);
  std::string BoardName(uint64_t board);
  int32_t EntryCount(uint64_t board);
  CallHandle Upload(uint64_t board, UploadMethod method, int32_t score, const int32_t* details, int32_t count);
  // A friends download gives the player's entry and those of `friends`.
  CallHandle Download(uint64_t board, BoardRequest request, int32_t start, int32_t end,
                      const std::vector<uint64_t>& friends = {});
  CallHandle DownloadUsers(uint64_t board, const uint64_t* users, int32_t count);
  bool Downloaded(uint64_t entries, int32_t index, BoardEntry* entry, int32_t* details, int32_t max);
  CallHandle Attach(uint64_t board, uint64_t ugc);

  bool Write(const std::string& name, const void* data, int32_t size);
  int32_t Read(const std::string& name, void* data, int32_t capacity);
  bool Exists(const std::string& name);
  bool Delete(const std::string& name);
  int32_t Size(const std::string& name);
  int64_t Timestamp(const std::string& name);
  int32_t Count();
  bool Quota(uint64_t* total, uint64_t* available);
  CallHandle Share(const std::string& name);
  CallHandle DownloadShared(uint64_t ugc);
  int32_t ReadShared(uint64_t ugc, void* data, int32_t capacity, uint32_t offset, bool close);

  static constexpr uint64_t kQuotaBytes = uint64_t{256} << 20;

 private:
  struct Kept {
    BoardEntry entry;
    std::vector<int32_t> details;
  };
  CallHandle Answer(int32_t id, CallbackData data);
  void Range(int64_t board, bool ascending, int64_t from, int64_t to, std::vector<Kept>* out);
  // The entries of these users (each once), in rank order.
  void Users(int64_t board, bool ascending, const uint64_t* users, size_t count, std::vector<Kept>* out);
  int64_t RankOf(int64_t board, bool ascending, int64_t score, int64_t seq, int64_t user);
  bool LoadBoard(int64_t board, bool* ascending);
  uint64_t Keep(std::vector<Kept> entries);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  Client* client_ = nullptr;
  uint64_t user_ = 0;
  std::map<uint64_t, std::vector<Kept>> downloads_;
  uint64_t download_counter_ = 0;
  std::map<uint64_t, std::string> opened_;  // downloaded shared files
};

}  // namespace storefront
