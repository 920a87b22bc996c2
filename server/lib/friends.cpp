// Friends: an ask from one account for another, kept until withdrawn. Two
// accounts are friends while each has asked for the other, so nobody can
// put themselves on a list without its owner's say; a friends board
// download follows them.
#include "ids.h"
#include "records.h"

namespace vrkserver {

// Joins each ask of the account with the ask in the other direction, so one-sided asks drop out.
// If 5 asked for 7 and 9 and only 7 asked back, the result for 5 is {7}. It works on the caller's
// Tx, so it can be part of a larger transaction.
std::vector<uint64_t> FriendsOf(Tx& tx, uint64_t account) {
  std::vector<uint64_t> out;
  for (const auto& r : tx.Query("SELECT a.friend FROM friend_asks a JOIN friend_asks b "
                                "ON b.account = a.friend AND b.friend = a.account WHERE a.account = ? "
                                "ORDER BY a.friend",
                                {SqlValue::Int(static_cast<int64_t>(account))})) {
    out.push_back(static_cast<uint64_t>(r[0].AsInt()));
  }
  return out;
}

proto::SetFriendReply Records::SetFriend(const proto::SetFriendRequest& req) {
  using Reply = proto::SetFriendReply;
  const bool valid = IsAccountId(req.account_id());
  return service_.Answer<Reply>(req.session(), RequestKind::kRecords, valid, [&](uint64_t account, Reply&) {
    // Checked in here because the caller's own id is known only once the session is admitted.
    if (req.account_id() == account) return proto::RESULT_INVALID_PARAM;
    proto::Result result = proto::RESULT_FAIL;
    const auto who = static_cast<int64_t>(account);
    const auto whom = static_cast<int64_t>(req.account_id());
    const bool ok = service_.storage().Transact([&](Tx& tx) {
      result = proto::RESULT_FAIL;
      if (!req.add()) {
        // Either side's ending ends the friendship: both asks go.
        const bool asked = !tx.Query("DELETE FROM friend_asks WHERE account = ? AND friend = ? RETURNING friend",
                                     {SqlValue::Int(who), SqlValue::Int(whom)})
                                .empty();
        // Both deletes run as statements of their own; joined by || the second would be skipped
        // whenever the first found a row. If neither finds one, result stays RESULT_FAIL.
        const bool asked_by = !tx.Query("DELETE FROM friend_asks WHERE account = ? AND friend = ? RETURNING friend",
                                        {SqlValue::Int(whom), SqlValue::Int(who)})
                                   .empty();
        if (asked || asked_by) result = proto::RESULT_OK;
        return true;
      }
      // NumberOf keeps only the low 32 bits. Nothing is lost, as IsAccountId has already required
      // the upper bits to be the fixed ones.
      if (!tx.FindAccount(NumberOf(req.account_id()))) {
        result = proto::RESULT_INVALID_PARAM;
        return true;
      }
      // One account's asks one after the other: the count stays true.
      tx.LockAccount(account);
      // Asking again is OK and comes before the limit, so an account with a full list still gets
      // OK for an ask it already holds.
      if (!tx.Query("SELECT 1 FROM friend_asks WHERE account = ? AND friend = ?",
                    {SqlValue::Int(who), SqlValue::Int(whom)})
               .empty()) {
        result = proto::RESULT_OK;
        return true;
      }
      auto count = tx.Query("SELECT COUNT(*) FROM friend_asks WHERE account = ?", {SqlValue::Int(who)});
      // Counts the asks this account has made, answered or not; asks made for it by others take no
      // room. At kMaxFriendAsks the next one is refused.
      if (count.empty() || count[0][0].AsInt() >= kMaxFriendAsks) {
        result = proto::RESULT_LIMIT_EXCEEDED;
        return true;
      }
      tx.Query("INSERT INTO friend_asks (account, friend) VALUES (?, ?) ON CONFLICT (account, friend) DO NOTHING",
               {SqlValue::Int(who), SqlValue::Int(whom)});
      result = proto::RESULT_OK;
      return true;
    });
    // The refusals above return true from the lambda and leave their reason in result, which
    // counts only if the transaction itself went through.
    return ok ? result : proto::RESULT_FAIL;
  });
}

proto::ListFriendsReply Records::ListFriends(const proto::ListFriendsRequest& req) {
  using Reply = proto::ListFriendsReply;
  return service_.Answer<Reply>(req.session(), RequestKind::kRecords, true, [&](uint64_t account, Reply& reply) {
    std::vector<uint64_t> friends;
    const bool ok = service_.storage().Transact([&](Tx& tx) {
      // Assigned, not appended, and copied to the reply only after the transaction succeeded, so a
      // failure leaves the reply without a partial list.
      friends = FriendsOf(tx, account);
      return true;
    });
    if (!ok) return proto::RESULT_FAIL;
    for (uint64_t id : friends) reply.add_account_ids(id);
    return proto::RESULT_OK;
  });
}

}  // namespace vrkserver
