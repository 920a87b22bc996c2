/*
 * Builds the variables read in the network layer's shared cloud slot and turns its entries into
 * single values, a completeness answer and match counters. Board_StartVariablesRequest replaces
 * the slot's request and starts the new one. The reading functions look at whatever the slot holds
 * at that moment, so a later start takes the earlier values away.
 */
#include "online/cloud_slots.h"

#include <cstdint>
#include <limits>

#include "online/cloud_storage.h"
#include "online/network_layer.h"
#include "online/np_request.h"

namespace online {

namespace {

constexpr int32_t kMatchOpenVariable = 1;
constexpr int32_t kCounterAVariable = 2;
constexpr int32_t kCounterBVariable = 3;

// The kind is tested before the cast, because the slot can hold other request types and
// static_cast checks nothing itself.
const CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser* VariablesRead(CNetwork& network) {
  CNpRequestSlotTable& table = network.cloud_slots();
  if (table.SlotKind(kSharedCloudSlot) != CNpRequestSlotTable::kKindGetMultiVariables) return nullptr;
  return static_cast<const CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser*>(
      table.SlotRequest(kSharedCloudSlot));
}

// Adding 1 to the largest int64_t would be undefined behaviour, so that value stays put.
int64_t Saturating(int64_t v) { return v == std::numeric_limits<int64_t>::max() ? v : v + 1; }

}  // namespace

std::array<int32_t, 3> CloudVariableIdsForKind(int32_t kind) {
  // Has to come before the next test, which kind 3 would also pass.
  if (kind == kBoardVariablesKind) return {21, 22, 23};
  if (kind <= 4) return {1, 2, 3};
  return {kind, kind, kind};
}

bool Board_StartVariablesRequest(CNetwork& network, const CNpUserId& user, int32_t kind) {
  CNpRequestSlotTable& table = network.cloud_slots();
  // NewGetMultiVariables answers busy while slot 0 holds a request, so the old one goes first.
  table.ReleaseSlot(kSharedCloudSlot);
  if (table.NewGetMultiVariables() != 0) return false;
  auto* read =
      static_cast<CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser*>(table.SlotRequest(kSharedCloudSlot));
  if (read == nullptr) return false;
  const std::array<int32_t, 3> ids = CloudVariableIdsForKind(kind);
  // Resets the ids to -1, so it must precede SetVariableId.
  read->PrepareEntries(3);
  for (int32_t i = 0; i < 3; ++i) read->SetVariableId(i, ids[static_cast<size_t>(i)]);
  read->SetTargetUser(&user);
  return table.StartSlot(kSharedCloudSlot);
}

int64_t CloudVariableValue(CNetwork& network, int32_t n) {
  const auto* read = VariablesRead(network);
  if (read == nullptr || read->result() < 0 || n < 0 || n >= static_cast<int32_t>(read->entries().size())) return 0;
  const CloudVariableEntry& e = read->entries()[static_cast<size_t>(n)];
  return e.found ? e.value : 0;
}

int32_t CloudVariablesComplete(CNetwork& network) {
  const auto* read = VariablesRead(network);
  if (read == nullptr || read->result() < 0) return -1;
  bool a = false, b = false;
  for (const CloudVariableEntry& e : read->entries()) {
    if (!e.found) continue;
    a = a || e.id == kCounterAVariable;
    b = b || e.id == kCounterBVariable;
  }
  return a && b ? 1 : 0;
}

void CloudCounters::BumpBoth() {
  a = Saturating(a);
  b = Saturating(b);
}

void CloudCounters::BumpB() { b = Saturating(b); }

// Without a usable read the counters are 0 and the answer is true. Found values 1, 5 and -4 for
// variables 1 to 3 give a = 5, b = 0 and false.
bool CloudVariables_ReadCounters(CNetwork& network, CloudCounters* out) {
  CloudCounters c;
  bool unfinished = false;
  const auto* read = VariablesRead(network);
  if (read != nullptr && read->result() >= 0) {
    for (const CloudVariableEntry& e : read->entries()) {
      if (!e.found) continue;
      if (e.id == kCounterAVariable && e.value >= 0) c.a = e.value;
      if (e.id == kCounterBVariable && e.value >= 0) c.b = e.value;
      if (e.id == kMatchOpenVariable && e.value == 1) unfinished = true;
    }
  }
  if (out != nullptr) *out = c;
  return !unfinished;
}

}  // namespace online
