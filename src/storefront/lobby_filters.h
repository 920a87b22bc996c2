// Internal header of src/storefront: the lobby list filters a client
// gathers until its next RequestLobbyList, and how a list is chosen from
// them where the lobbies are at hand (the in-process hub).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "storefront/storefront.h"

namespace storefront {

struct LobbyFilter {
  enum class Kind : int32_t { kString, kNumerical, kNearValue, kSlotsAvailable, kDistance, kResultCount };
  Kind kind = Kind::kString;
  std::string key;
  std::string text;     // string filters
  int32_t number = 0;   // numerical, near value, slots, distance, count
  LobbyComparison comparison = LobbyComparison::kEqual;
};

// The filters one client has added since its last request; each request
// takes them all. Keys longer than a lobby key can be match nothing.
class LobbyFilterList {
 public:
  void Add(LobbyFilter filter) { filters_.push_back(std::move(filter)); }
  std::vector<LobbyFilter> Take() {
    std::vector<LobbyFilter> taken;
    taken.swap(filters_);
    return taken;
  }

 private:
  std::vector<LobbyFilter> filters_;
};

// What a search sees of one lobby.
struct LobbyListing {
  uint64_t id = 0;
  int32_t members = 0;
  int32_t limit = 0;
  const std::map<std::string, std::string>* data = nullptr;
};

// The lobby's value compared with the filter's: true when it passes.
bool ComparesAs(int64_t lobby_value, int64_t filter_value, LobbyComparison comparison);
bool ComparesAs(const std::string& lobby_value, const std::string& filter_value, LobbyComparison comparison);
// A lobby value read as a number, as the store reads it: a signed decimal
// (nothing else after it); no value when it is not one.
std::optional<int64_t> LobbyNumber(const std::string& text);

// The ids of the lobbies the filters keep, nearest first for near-value
// filters and in the given order otherwise, at most the result count (50
// unless a count filter says fewer). Full lobbies are never kept; the
// caller passes only the lobbies that may be listed.
std::vector<uint64_t> ChooseLobbies(const std::vector<LobbyListing>& lobbies, const std::vector<LobbyFilter>& filters);

}  // namespace storefront
