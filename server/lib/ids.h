// Account and lobby ids in the storefront's 64-bit layout: the account
// number in the low word, the instance in bits 32-51, the type in bits
// 52-55, the universe in bits 56-63. Ours are all in universe 1.
#pragma once

#include <cstdint>

namespace vrkserver {

constexpr uint64_t kUniverse = uint64_t{1} << 56;
constexpr uint64_t kTypeIndividual = uint64_t{1} << 52;
constexpr uint64_t kTypeChat = uint64_t{8} << 52;
constexpr uint64_t kInstanceDesktop = uint64_t{1} << 32;
constexpr uint64_t kLobbyInstanceFlag = uint64_t{1} << 50;

constexpr uint64_t AccountIdOf(uint32_t number) { return kUniverse | kTypeIndividual | kInstanceDesktop | number; }
constexpr uint64_t LobbyIdOf(uint32_t number) { return kUniverse | kTypeChat | kLobbyInstanceFlag | number; }

constexpr bool IsAccountId(uint64_t id) {
  return (id & 0xFFFFFFFF00000000ull) == (kUniverse | kTypeIndividual | kInstanceDesktop) &&
         static_cast<uint32_t>(id) != 0;
}
constexpr bool IsLobbyId(uint64_t id) {
  return (id & 0xFFFFFFFF00000000ull) == (kUniverse | kTypeChat | kLobbyInstanceFlag) &&
         static_cast<uint32_t>(id) != 0;
}
constexpr uint32_t NumberOf(uint64_t id) { return static_cast<uint32_t>(id); }

}  // namespace vrkserver
