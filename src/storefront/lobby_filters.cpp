/*
 * Picks the lobbies for a lobby list out of those the caller holds, going by the filters a client
 * has gathered. ChooseLobbies first reads the result count and the near-value filters, then drops
 * each lobby that is full or fails a filter, sorts the rest by distance and cuts the list. Lobby
 * data is text, so number filters go through LobbyNumber, and both kinds of comparison end in the
 * integer ComparesAs. Nothing is kept between calls.
 */
#include "storefront/lobby_filters.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace storefront {

bool ComparesAs(int64_t lobby_value, int64_t filter_value, LobbyComparison comparison) {
  switch (comparison) {
    case LobbyComparison::kEqualToOrLessThan: return lobby_value <= filter_value;
    case LobbyComparison::kLessThan: return lobby_value < filter_value;
    case LobbyComparison::kEqual: return lobby_value == filter_value;
    case LobbyComparison::kGreaterThan: return lobby_value > filter_value;
    case LobbyComparison::kEqualToOrGreaterThan: return lobby_value >= filter_value;
    case LobbyComparison::kNotEqual: return lobby_value != filter_value;
  }
  return false;  // a comparison outside -2..3 keeps nothing
}

bool ComparesAs(const std::string& lobby_value, const std::string& filter_value, LobbyComparison comparison) {
  // Only the sign of compare matters, so it is reduced to -1, 0 or 1 and compared with 0: "b"
  // against "a" gives 1, which passes kGreaterThan.
  const int order = lobby_value.compare(filter_value);
  return ComparesAs(order < 0 ? -1 : (order > 0 ? 1 : 0), 0, comparison);
}

std::optional<int64_t> LobbyNumber(const std::string& text) {
  // The longest 64-bit value, -9223372036854775808, has 20 characters. Overflow is told from a
  // real limit value only by errno, which is why it is cleared before strtoll.
  if (text.empty() || text.size() > 20) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0') return std::nullopt;
  return static_cast<int64_t>(value);
}

std::vector<uint64_t> ChooseLobbies(const std::vector<LobbyListing>& lobbies, const std::vector<LobbyFilter>& filters) {
  int32_t count = kMaxLobbyListResults;
  std::vector<const LobbyFilter*> near;
  for (const LobbyFilter& f : filters) {
    // The last count filter wins; a negative number counts as 0, which keeps nothing.
    if (f.kind == LobbyFilter::Kind::kResultCount) count = std::clamp(f.number, 0, kMaxLobbyListResults);
    if (f.kind == LobbyFilter::Kind::kNearValue) near.push_back(&f);
  }
  struct Kept {
    size_t order;
    uint64_t id;
    std::vector<uint64_t> distance;  // one per near-value filter
  };
  std::vector<Kept> kept;
  for (size_t i = 0; i < lobbies.size(); ++i) {
    const LobbyListing& lobby = lobbies[i];
    if (lobby.members >= lobby.limit) continue;
    auto value = [&](const std::string& key) -> const std::string* {
      if (lobby.data == nullptr) return nullptr;
      auto it = lobby.data->find(key);
      return it == lobby.data->end() ? nullptr : &it->second;
    };
    bool pass = true;
    for (const LobbyFilter& f : filters) {
      switch (f.kind) {
        case LobbyFilter::Kind::kString: {
          const std::string* v = value(f.key);
          // A missing key compares as empty text, so a kNotEqual filter for "x" keeps a lobby
          // without it.
          pass = ComparesAs(v ? *v : std::string(), f.text, f.comparison);
          break;
        }
        case LobbyFilter::Kind::kNumerical: {
          // A lobby without the key, or with a value that is no number, has
          // nothing to compare: it is not kept.
          const std::string* v = value(f.key);
          const std::optional<int64_t> n = v ? LobbyNumber(*v) : std::nullopt;
          pass = n.has_value() && ComparesAs(*n, f.number, f.comparison);
          break;
        }
        case LobbyFilter::Kind::kSlotsAvailable: pass = lobby.limit - lobby.members >= f.number; break;
        case LobbyFilter::Kind::kNearValue:
        case LobbyFilter::Kind::kDistance:  // every lobby here is as near as any other
        case LobbyFilter::Kind::kResultCount: break;
      }
      if (!pass) break;
    }
    if (!pass) continue;
    Kept k{i, lobby.id, {}};
    for (const LobbyFilter* f : near) {
      const std::string* v = value(f->key);
      const std::optional<int64_t> n = v ? LobbyNumber(*v) : std::nullopt;
      // Without a value the lobby sorts after every lobby that has one.
      uint64_t d = std::numeric_limits<uint64_t>::max();
      if (n) {
        const int64_t target = f->number;
        // In unsigned arithmetic: the gap between two 64-bit values can
        // exceed what a signed one holds.
        d = *n >= target ? static_cast<uint64_t>(*n) - static_cast<uint64_t>(target)
                         : static_cast<uint64_t>(target) - static_cast<uint64_t>(*n);
      }
      k.distance.push_back(d);
    }
    kept.push_back(std::move(k));
  }
  // Distances compare in filter order, so a later near-value filter only breaks ties of the
  // earlier ones. For a target of 10, a lobby at 12 (distance 2) comes before one at 7 (distance
  // 3). The stable sort keeps the given order for equal distances, and for the whole list when
  // there is no such filter.
  std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.distance < b.distance; });
  std::vector<uint64_t> ids;
  for (const Kept& k : kept) {
    if (static_cast<int32_t>(ids.size()) >= count) break;
    ids.push_back(k.id);
  }
  return ids;
}

}  // namespace storefront
