// Statistics and achievements per account. Each store names the version
// it read; a store made on older values is refused whole and answered with
// the values the server has, so two devices never overwrite each other
// unseen. An achievement once achieved stays achieved.
#include <cmath>
#include <cstring>
#include <set>

#include "records.h"

namespace vrkserver {

namespace {

// Both values are stored in the kind column, so changing them would misread existing rows.
constexpr int kIntStat = 0;
constexpr int kFloatStat = 1;

// Keeps the exact bits in an integer column, with no rounding: 1.0 is stored as 1065353216. Going
// through uint32_t keeps the result from being negative, even for a negative float.
int64_t FloatBits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return static_cast<int64_t>(u);
}
float BitsFloat(int64_t v) {
  const auto u = static_cast<uint32_t>(v);
  float f = 0;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// An account that never stored has no row and counts as version 0, so its first store must name 0.
int64_t VersionOf(Tx& tx, int64_t account) {
  auto rows = tx.Query("SELECT version FROM stat_versions WHERE account = ?", {SqlValue::Int(account)});
  return rows.empty() ? 0 : rows[0][0].AsInt();
}

// Serves both reply types. It clears the lists first, so filling a reply again doesn't double
// them, and reads version and values in the caller's transaction, so they belong together.
template <typename Reply>
void FillValues(Tx& tx, int64_t account, Reply* reply) {
  reply->clear_stats();
  reply->clear_achievements();
  reply->set_version(static_cast<uint64_t>(VersionOf(tx, account)));
  for (const auto& r :
       tx.Query("SELECT name, kind, value FROM stats WHERE account = ? ORDER BY name", {SqlValue::Int(account)})) {
    auto* s = reply->add_stats();
    s->set_name(r[0].bytes);
    // The kind decides how the number is read: 1065353216 is 1.0 as a float but stays 1065353216
    // as an int.
    if (r[1].AsInt() == kFloatStat) {
      s->set_float_value(BitsFloat(r[2].AsInt()));
    } else {
      s->set_int_value(static_cast<int32_t>(r[2].AsInt()));
    }
  }
  for (const auto& r : tx.Query("SELECT name, unlock_time FROM achievements WHERE account = ? ORDER BY name",
                                {SqlValue::Int(account)})) {
    auto* a = reply->add_achievements();
    a->set_name(r[0].bytes);
    a->set_achieved(true);
    a->set_unlock_time(static_cast<uint32_t>(r[1].AsInt()));
  }
}

// A name may come only once among the stats, or the order would decide which value wins. A
// repeated unlock is let through, since the second insert does nothing. NaN and infinity are
// refused.
bool ValidStore(const proto::StoreStatsRequest& req) {
  if (req.stats_size() > kMaxStatsPerAccount || req.unlock_size() > kMaxStatsPerAccount) return false;
  std::set<std::string> names;
  for (const auto& s : req.stats()) {
    if (!ValidRecordName(s.name(), kMaxStatNameBytes) || !names.insert(s.name()).second) return false;
    if (s.value_case() == proto::StatValue::VALUE_NOT_SET) return false;
    if (s.value_case() == proto::StatValue::kFloatValue && !std::isfinite(s.float_value())) return false;
  }
  for (const auto& a : req.unlock()) {
    if (!ValidRecordName(a, kMaxStatNameBytes)) return false;
  }
  return true;
}

}  // namespace

proto::GetStatsReply Records::GetStats(const proto::GetStatsRequest& req) {
  using Reply = proto::GetStatsReply;
  return service_.Answer<Reply>(req.session(), RequestKind::kRecords, true, [&](uint64_t account, Reply& reply) {
    const bool ok = service_.storage().Transact([&](Tx& tx) {
      FillValues(tx, static_cast<int64_t>(account), &reply);
      return true;
    });
    if (!ok) {
      // A failed read may have left the reply half filled.
      reply.Clear();
      return proto::RESULT_FAIL;
    }
    return proto::RESULT_OK;
  });
}

proto::StoreStatsReply Records::StoreStats(const proto::StoreStatsRequest& req) {
  using Reply = proto::StoreStatsReply;
  return service_.Answer<Reply>(
      req.session(), RequestKind::kRecords, ValidStore(req), [&](uint64_t account, Reply& reply) {
        proto::Result result = proto::RESULT_FAIL;
        const auto who = static_cast<int64_t>(account);
        // Whole seconds, rounded down: 5999 gives 5.
        const int64_t now_s = service_.Now() / 1000;
        const bool ok = service_.storage().Transact([&](Tx& tx) {
          // Starts from nothing on each run of the callback, so no earlier result can leak in.
          reply.Clear();
          result = proto::RESULT_FAIL;
          // Has to come before the version is read. Otherwise, on a storage that runs transactions
          // side by side, two stores could both see version 4 and both pass.
          tx.LockAccount(account);
          const int64_t version = VersionOf(tx, who);
          if (static_cast<int64_t>(req.base_version()) != version) {
            // Stale: nothing of it is kept, and the caller learns what is.
            FillValues(tx, who, &reply);
            result = proto::RESULT_INVALID_PARAM;
            // True although the store is refused: nothing was written, and false would make the
            // code below clear the values just filled in.
            return true;
          }
          for (const auto& s : req.stats()) {
            const bool is_float = s.value_case() == proto::StatValue::kFloatValue;
            tx.Query("INSERT INTO stats (account, name, kind, value) VALUES (?, ?, ?, ?) ON CONFLICT (account, name) "
                     "DO UPDATE SET kind = excluded.kind, value = excluded.value",
                     {SqlValue::Int(who), SqlValue::Text(s.name()), SqlValue::Int(is_float ? kFloatStat : kIntStat),
                      SqlValue::Int(is_float ? FloatBits(s.float_value()) : s.int_value())});
          }
          // DO NOTHING keeps the first unlock time.
          for (const auto& name : req.unlock()) {
            tx.Query("INSERT INTO achievements (account, name, unlock_time) VALUES (?, ?, ?) "
                     "ON CONFLICT (account, name) DO NOTHING",
                     {SqlValue::Int(who), SqlValue::Text(name), SqlValue::Int(now_s)});
          }
          // Counted after the inserts, because only then is it known which names were new and
          // which replaced a row. Exactly the limit passes; one more returns false, and the
          // rollback takes the inserts back.
          auto counts = tx.Query(
              "SELECT (SELECT COUNT(*) FROM stats WHERE account = ?), (SELECT COUNT(*) FROM achievements WHERE account "
              "= ?)",
              {SqlValue::Int(who), SqlValue::Int(who)});
          if (counts.empty() || counts[0][0].AsInt() > kMaxStatsPerAccount ||
              counts[0][1].AsInt() > kMaxStatsPerAccount) {
            result = proto::RESULT_LIMIT_EXCEEDED;
            return false;
          }
          tx.Query("INSERT INTO stat_versions (account, version) VALUES (?, ?) ON CONFLICT (account) "
                   "DO UPDATE SET version = excluded.version",
                   {SqlValue::Int(who), SqlValue::Int(version + 1)});
          // After the version is written, so the reply carries the new one, 5 after a store based
          // on 4, and the caller can use it for its next store.
          FillValues(tx, who, &reply);
          result = proto::RESULT_OK;
          return true;
        });
        if (!ok) {
          reply.Clear();
          // The callback may have set its result before a query or the commit turned out to have
          // failed. Only a refusal for the limit is passed on as it is.
          if (result == proto::RESULT_OK || result == proto::RESULT_INVALID_PARAM) result = proto::RESULT_FAIL;
        }
        return result;
      });
}

}  // namespace vrkserver
