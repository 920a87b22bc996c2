// Public header of src/online (namespace online): player sessions, match
// records, user profiles and the store page.
//
// This platform keeps no player sessions, invitations or match records of
// their own: those requests check their parameters and answer at once, so
// that their owners run the same state machines on every platform (the
// match and invitation requests answer -1, "nothing done"; joining and
// leaving a player session answer 0). Three do real work: reading a room's
// first custom data block as a room message, collecting players' persona
// names, and opening the store page in the overlay.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "online/np_request.h"
#include "online/user_cache.h"
#include "storefront/storefront.h"

namespace online {

inline constexpr size_t kMaxMatchIdChars = 36;
inline constexpr size_t kMaxActivityChars = 128;
inline constexpr int32_t kMaxMatchExpirySeconds = 2678400;
inline constexpr int32_t kMaxPlayerTimeoutSeconds = 86400;

struct MatchPlayerEntry {
  bool set = false;
  std::string player_id;  // at most 64
  int32_t kind = -1;
  std::string team;  // at most 32
  uint64_t account = 0;
  bool Complete() const { return set && kind != -1 && (kind == 0 || !team.empty()) && account != 0; }
};

class CNpCppWebApiSessionManagerCreateMatch : public CNpCppWebApiBase {
 public:
  bool SetActivity(const std::string& text);
  bool SetExpiry(int32_t seconds);
  bool SetPlayerTimeout(int32_t seconds);
  void PreparePlayers(int32_t count);
  // True when the entry is now complete.
  bool SetPlayer(int32_t i, const std::string& id, int32_t kind, const std::string& team, uint64_t account);

 protected:
  bool Validate() override;
  void ReleaseResult() override { OnCancel(); }
  void Execute() override {}

 private:
  std::string activity_;
  int32_t expiry_ = kMaxMatchExpirySeconds;
  int32_t timeout_ = kMaxPlayerTimeoutSeconds;
  std::vector<MatchPlayerEntry> players_;
};

class CNpCppWebApiSessionManagerUpdateMatchStatus : public CNpCppWebApiBase {
 public:
  ~CNpCppWebApiSessionManagerUpdateMatchStatus() override { ReleaseResult(); }
  bool SetMatchId(const std::string& id);
  // 2, 3 or 4 only.
  bool SetStatus(int32_t status);

 protected:
  bool Validate() override;
  void ReleaseResult() override {
    OnCancel();
    busy_ = false;
  }
  void Execute() override {}

 private:
  std::string match_id_;
  int32_t status_ = -1;
};

class CNpCppWebApiSessionManagerReportMatchResults : public CNpCppWebApiBase {
 public:
  struct Result {
    bool set = false;
    std::string player_id;
    int32_t score = 0;
  };
  ~CNpCppWebApiSessionManagerReportMatchResults() override { ReleaseResult(); }
  bool SetMatchId(const std::string& id);
  void SetResults(const std::vector<Result>& results) { results_ = results; }

 protected:
  bool Validate() override;
  void ReleaseResult() override {
    OnCancel();
    busy_ = false;
  }
  void Execute() override {}

 private:
  std::string match_id_;
  std::vector<Result> results_;
};

// The invitations to player sessions the player has received. None reach
// this platform: the request checks its parameters and answers -1, and
// its list stays empty. It can be started again without a release.
class CNpCppWebApiSessionManagerGetPlayerSessionInvitations : public CNpCppWebApiBase {
 public:
  struct Entry {
    std::string session_id;  // at most 36 characters
    uint64_t from = 0;
    std::string from_name;
  };
  ~CNpCppWebApiSessionManagerGetPlayerSessionInvitations() override { ReleaseResult(); }
  void SetOwner(const void* owner) { owner_ = owner; }
  int32_t count() const { return static_cast<int32_t>(entries_.size()); }
  // Null when i is not below the count.
  const Entry* entry(int32_t i) const {
    return i >= 0 && i < count() ? &entries_[static_cast<size_t>(i)] : nullptr;
  }

 protected:
  bool Validate() override { return owner_ != nullptr && entries_.empty(); }
  void ReleaseResult() override {
    OnCancel();
    entries_.clear();
  }
  void Execute() override {}

 private:
  const void* owner_ = nullptr;
  std::vector<Entry> entries_;
};

// Joining (join true) or leaving a player session: nothing to do here.
class CNpCppWebApiSessionManagerPlayerSessionPresence : public CNpCppWebApiBase {
 public:
  explicit CNpCppWebApiSessionManagerPlayerSessionPresence(bool join) : join_(join) {}
  ~CNpCppWebApiSessionManagerPlayerSessionPresence() override { ReleaseResult(); }
  void SetSessionId(const std::string& id) { session_id_ = id.substr(0, kMaxMatchIdChars); }
  bool joining() const { return join_; }

 protected:
  bool Validate() override;
  void ReleaseResult() override {
    OnCancel();
    busy_ = false;
  }
  void Execute() override { SetResult(kNpOk); }

 private:
  bool join_;
  std::string session_id_;
};

// Reads a room's first custom data block as a received room message of
// type 6: the big-endian 16-bit 6, then the block's first capacity - 2
// bytes.
class CNpCppWebApiSessionManagerGetPlayerSession : public CNpCppWebApiBase {
 public:
  static constexpr uint16_t kRoomMessageType = 6;
  ~CNpCppWebApiSessionManagerGetPlayerSession() override { ReleaseResult(); }
  void SetSessionId(const std::string& id) { session_id_ = id.substr(0, kMaxMatchIdChars); }
  void SetWantData(bool on) { want_data_ = on; }
  void PrepareDataBuffer();
  const std::vector<uint8_t>& data() const { return data_; }
  int32_t length() const { return length_; }

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  std::string session_id_;
  bool want_data_ = false;
  std::vector<uint8_t> data_;
  int32_t length_ = 0;
};

// Persona names of the listed players, in list order; the wait for their
// answers is bounded like every other.
class CNpCppWebApieUserProfileGetPublicProfiles : public CNpCppWebApiBase {
 public:
  struct Profile {
    uint64_t id = 0;
    std::string name;  // at most 40
  };
  ~CNpCppWebApieUserProfileGetPublicProfiles() override;
  void SetIds(const std::vector<uint64_t>& ids);
  std::vector<Profile> profiles() const;

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  std::vector<uint64_t> ids_;
  mutable std::mutex mutex_;
  std::vector<uint64_t> pending_;
  std::vector<Profile> profiles_;
  storefront::Client* subscribed_client_ = nullptr;
  storefront::SubscriptionId subscription_ = 0;
};

// The resolver that turns profile answers into user records for the
// network layer.
class CUserProfileAccountIdToOnlineId {
 public:
  using Listener = std::function<void(const UserRecord*, const char* name)>;
  void Bind(Listener listener) { listener_ = std::move(listener); }
  void Reset() { listener_ = nullptr; }
  // One call per profile; an empty list calls once with nothing.
  void OnResult(const std::vector<CNpCppWebApieUserProfileGetPublicProfiles::Profile>& profiles);

 private:
  Listener listener_;
};

// The store page in the overlay: opened once at a time.
class CStoreCategoryBrowse {
 public:
  static constexpr int32_t kClosed = 0;
  static constexpr int32_t kOpenRequested = 1;
  static constexpr int32_t kOpening = 7;
  explicit CStoreCategoryBrowse(uint32_t app_id) : app_id_(app_id) {}
  virtual ~CStoreCategoryBrowse() = default;
  bool Open();
  bool Step();
  // Opens the overlay's store page when due; false.
  bool Show(storefront::Client& client);
  void Close() { state_ = kClosed; }
  int32_t state() const { return state_; }
  bool retry() const { return retry_; }

 private:
  uint32_t app_id_;
  bool retry_ = false;
  int32_t state_ = kClosed;
};

}  // namespace online
