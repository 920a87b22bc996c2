/*
 * Splits a 64-bit id into bit fields by shift and mask, then checks their ranges and the rules for
 * the type.
 */
#include "storefront/storefront.h"

namespace storefront {

namespace {

constexpr uint32_t kTypeIndividual = 1;
constexpr uint32_t kTypeGameServer = 3;
constexpr uint32_t kTypeClan = 7;
constexpr uint32_t kTypeChat = 8;
// Bit 50 of the whole id, which is bit 18 of the instance field, so test it against the raw id,
// not Instance().
constexpr uint64_t kLobbyInstanceFlag = uint64_t{1} << 50;

// The mask drops the universe bits above the type.
uint32_t AccountType(uint64_t id) { return static_cast<uint32_t>(id >> 52) & 0xFu; }
uint32_t Universe(uint64_t id) { return static_cast<uint32_t>(id >> 56); }
uint32_t Instance(uint64_t id) { return static_cast<uint32_t>(id >> 32) & 0xFFFFFu; }
uint32_t Account(uint64_t id) { return static_cast<uint32_t>(id); }

}  // namespace

bool IsValidStorefrontId(uint64_t id) {
  const uint32_t type = AccountType(id);
  if (type < 1 || type > 10) return false;
  const uint32_t universe = Universe(id);
  if (universe < 1 || universe > 4) return false;
  switch (type) {
    case kTypeIndividual: return Account(id) != 0 && Instance(id) == 1;
    case kTypeClan: return Account(id) != 0 && Instance(id) == 0;
    case kTypeGameServer: return Account(id) != 0;
    // Other types, chat included, pass even with a zero account.
    default: return true;
  }
}

bool IsLobbyIdValue(uint64_t id) {
  return IsValidStorefrontId(id) && AccountType(id) == kTypeChat && (id & kLobbyInstanceFlag) != 0;
}

}  // namespace storefront
