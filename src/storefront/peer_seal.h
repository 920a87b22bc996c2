// Public header of src/storefront (namespace storefront).
// Sealed peer packets: every packet between two players is sealed with the
// key the service handed that pair (over each member's TLS link), so the
// sender a packet is read with comes from the key that opened it, never from
// anything the packet says, and a relay in between can neither read nor forge
// what it carries.
//
// Wire form of a sealed packet (big-endian):
//   tag (1 byte, kSealTag) | channel (1) | counter (8) | ciphertext | MAC (16)
// The header is authenticated with the sender's and receiver's ids. Each
// direction has a key of its own, derived from the pair key, and a counter
// that never repeats, so no nonce is used twice under one key. The receiver
// keeps a window of the last kReplayWindow counters per channel: unreliable
// packets may come late or out of order, but none is taken twice.
//
// Whatever does not open (a forgery, another pair's packet, a damaged or cut
// datagram) or comes again is dropped and counted before game code sees it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace storefront {

constexpr size_t kPairKeyBytes = 32;
using PairKey = std::array<uint8_t, kPairKeyBytes>;

constexpr uint8_t kSealTag = 0xA7;
constexpr size_t kSealHeaderBytes = 10;
constexpr size_t kSealMacBytes = 16;
constexpr size_t kSealOverheadBytes = kSealHeaderBytes + kSealMacBytes;
// Counters further behind the newest one seen on a channel are refused.
constexpr uint64_t kReplayWindow = 1024;

// A fresh random pair key (the service makes one per pair and session).
PairKey MakePairKey();

// Why a packet was refused, or that it opened.
enum class OpenResult : int32_t {
  kOpened = 0,
  kMalformed,  // too short, wrong tag: not a sealed packet at all
  kForged,     // did not open under the pair's key
  kReplayed,   // opened before, or too far behind the window
};

// One side of one pair: seals what this side sends, opens what the other
// side sent. Not thread-safe; the owner locks.
class PeerSeal {
 public:
  // local_id and peer_id are the two members' storefront ids (different and
  // nonzero); key is the pair's key.
  PeerSeal(uint64_t local_id, uint64_t peer_id, const PairKey& key);
  ~PeerSeal();
  PeerSeal(const PeerSeal&) = delete;
  PeerSeal& operator=(const PeerSeal&) = delete;

  uint64_t local_id() const { return local_id_; }
  // The sender of every packet Open accepts.
  uint64_t peer_id() const { return peer_id_; }

  // Seals size bytes for the channel (0..255) into *out (resized to
  // size + kSealOverheadBytes). False when the channel is out of range or the
  // counter has run out; *out is then left empty.
  bool Seal(int32_t channel, const void* data, size_t size, std::vector<uint8_t>* out);

  // Opens a packet from the peer into *plain with its channel. Anything but
  // kOpened leaves *plain empty and is counted.
  OpenResult Open(const uint8_t* data, size_t size, std::vector<uint8_t>* plain, int32_t* channel);

  struct Counters {
    uint64_t sealed = 0;
    uint64_t opened = 0;
    uint64_t malformed = 0;
    uint64_t forged = 0;
    uint64_t replayed = 0;
    uint64_t dropped() const { return malformed + forged + replayed; }
  };
  const Counters& counters() const { return counters_; }

 private:
  struct Window;
  Window& WindowFor(int32_t channel);

  uint64_t local_id_;
  uint64_t peer_id_;
  uint8_t send_key_[32];
  uint8_t receive_key_[32];
  uint8_t send_ad_[16];     // local id, peer id
  uint8_t receive_ad_[16];  // peer id, local id
  uint64_t next_counter_ = 1;
  std::vector<std::unique_ptr<Window>> windows_;  // by channel, made when first used
  Counters counters_;
};

}  // namespace storefront
