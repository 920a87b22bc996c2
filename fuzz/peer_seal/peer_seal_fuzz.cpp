// Any datagram may arrive where a sealed peer packet is expected: opening it
// must read no byte past it, hand nothing on that did not open, and leave the
// window as it was, so the next real packet still opens. Whatever the bytes,
// sealed and opened again they come back the same, on their channel.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "storefront/peer_seal.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr uint64_t kSender = 0x0110000100000A01ull;
constexpr uint64_t kReceiver = 0x0110000100000B02ull;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const storefront::PairKey key = storefront::MakePairKey();
  std::unique_ptr<uint8_t[]> packet(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(packet.get(), data, size);
  storefront::PeerSeal sender(kSender, kReceiver, key);
  storefront::PeerSeal receiver(kReceiver, kSender, key);
  std::vector<uint8_t> plain{1};
  int32_t channel = -1;
  Check(receiver.Open(packet.get(), size, &plain, &channel) != storefront::OpenResult::kOpened);
  Check(plain.empty() && channel == -1 && receiver.counters().dropped() == 1);
  const int32_t send_channel = size ? data[0] : 0;
  std::vector<uint8_t> sealed;
  Check(sender.Seal(send_channel, packet.get(), size, &sealed));
  Check(receiver.Open(sealed.data(), sealed.size(), &plain, &channel) == storefront::OpenResult::kOpened);
  Check(channel == send_channel && plain.size() == size && (size == 0 || std::memcmp(plain.data(), data, size) == 0));
  return 0;
}
