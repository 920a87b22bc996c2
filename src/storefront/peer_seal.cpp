/*
 * Encrypts and authenticates packets between two peers with libsodium's ChaCha20-Poly1305, under a
 * separate key for each direction derived from one shared pair key. The constructor fixes both
 * keys and the id pairs that are authenticated with each header. Sealing takes the next counter,
 * writes it in the header and uses it as the nonce; opening checks size, tag and replay window,
 * decrypts, and only then marks the counter as taken. The send counter runs across all channels,
 * while replay windows are kept per channel.
 */
#include "storefront/peer_seal.h"

#include <sodium.h>

#include <bitset>
#include <cstring>

namespace storefront {

namespace {

// The KDF context every pair key's direction keys are derived under; the
// subkey id says which member sends.
constexpr char kDirectionContext[crypto_kdf_CONTEXTBYTES + 1] = "vrkpair1";
constexpr uint64_t kFromLowerId = 1;
constexpr uint64_t kFromHigherId = 2;
// The 10 header bytes plus two 8-byte ids, 26 in all.
constexpr size_t kAdBytes = kSealHeaderBytes + 16;

static_assert(crypto_aead_chacha20poly1305_ietf_ABYTES == kSealMacBytes);
static_assert(crypto_aead_chacha20poly1305_ietf_KEYBYTES == 32);
static_assert(crypto_kdf_KEYBYTES == kPairKeyBytes);

void PutU64(uint8_t* out, uint64_t v) {
  for (int i = 7; i >= 0; --i) {
    out[i] = static_cast<uint8_t>(v);
    v >>= 8;
  }
}

uint64_t GetU64(const uint8_t* in) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | in[i];
  return v;
}

void EnsureSodium() {
  // sodium_init is safe to call again and from several threads.
  static const int ready = sodium_init();
  (void)ready;
}

// Both ends must derive the same key for one direction, so the choice rests on the order of the
// ids: with ids 5 and 9, packets from 5 to 9 use subkey 1 on both sides, and replies use subkey 2.
// Equal ids would give both directions the same key.
void DirectionKey(const PairKey& key, uint64_t from, uint64_t to, uint8_t out[32]) {
  crypto_kdf_derive_from_key(out, 32, from < to ? kFromLowerId : kFromHigherId, kDirectionContext, key.data());
}

// The nonce is the counter alone: it never repeats under one direction key,
// whatever the channel.
void Nonce(uint64_t counter, uint8_t out[crypto_aead_chacha20poly1305_ietf_NPUBBYTES]) {
  std::memset(out, 0, crypto_aead_chacha20poly1305_ietf_NPUBBYTES);
  PutU64(out + crypto_aead_chacha20poly1305_ietf_NPUBBYTES - 8, counter);
}

}  // namespace

PairKey MakePairKey() {
  EnsureSodium();
  PairKey key;
  crypto_kdf_keygen(key.data());
  return key;
}

// The newest counter seen on a channel and which of the kReplayWindow
// counters up to it were taken.
struct PeerSeal::Window {
  uint64_t newest = 0;
  std::bitset<kReplayWindow> seen;

  bool Fresh(uint64_t counter) const {
    if (counter > newest) return true;
    // With newest at 2000, counter 977 is still judged by its bit, but 976 is refused because its
    // slot now belongs to 2000.
    if (newest - counter >= kReplayWindow) return false;
    return !seen.test(counter % kReplayWindow);
  }
  // Expects a counter that Fresh accepted; an older one would mark the slot of a newer counter.
  void Take(uint64_t counter) {
    if (counter > newest) {
      if (counter - newest >= kReplayWindow) {
        seen.reset();
      } else {
        // Skipped counters reuse slots that may hold marks from 1024 earlier. Going from 10 to 13
        // clears 11 and 12, so that they can still arrive late.
        for (uint64_t c = newest + 1; c < counter; ++c) seen.reset(c % kReplayWindow);
      }
      newest = counter;
    }
    seen.set(counter % kReplayWindow);
  }
};

PeerSeal::PeerSeal(uint64_t local_id, uint64_t peer_id, const PairKey& key)
    : local_id_(local_id), peer_id_(peer_id), windows_(256) {
  EnsureSodium();
  DirectionKey(key, local_id, peer_id, send_key_);
  DirectionKey(key, peer_id, local_id, receive_key_);
  PutU64(send_ad_, local_id);
  PutU64(send_ad_ + 8, peer_id);
  PutU64(receive_ad_, peer_id);
  PutU64(receive_ad_ + 8, local_id);
}

PeerSeal::~PeerSeal() {
  sodium_memzero(send_key_, sizeof send_key_);
  sodium_memzero(receive_key_, sizeof receive_key_);
}

PeerSeal::Window& PeerSeal::WindowFor(int32_t channel) {
  std::unique_ptr<Window>& w = windows_[static_cast<size_t>(channel)];
  if (!w) w = std::make_unique<Window>();
  return *w;
}

bool PeerSeal::Seal(int32_t channel, const void* data, size_t size, std::vector<uint8_t>* out) {
  out->clear();
  if (channel < 0 || channel > 255 || next_counter_ == UINT64_MAX) return false;
  // One sequence serves every channel because the nonce leaves the channel out; separate sequences
  // would repeat nonces under the same key.
  const uint64_t counter = next_counter_++;
  out->resize(size + kSealOverheadBytes);
  uint8_t* p = out->data();
  p[0] = kSealTag;
  p[1] = static_cast<uint8_t>(channel);
  PutU64(p + 2, counter);
  uint8_t ad[kAdBytes];
  std::memcpy(ad, p, kSealHeaderBytes);
  std::memcpy(ad + kSealHeaderBytes, send_ad_, sizeof send_ad_);
  uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES];
  Nonce(counter, nonce);
  unsigned long long sealed = 0;
  // Writes size bytes of ciphertext followed by the 16-byte MAC, exactly filling the space after
  // the header.
  crypto_aead_chacha20poly1305_ietf_encrypt(p + kSealHeaderBytes, &sealed, static_cast<const uint8_t*>(data), size,
                                            ad, sizeof ad, nullptr, nonce, send_key_);
  ++counters_.sealed;
  return true;
}

OpenResult PeerSeal::Open(const uint8_t* data, size_t size, std::vector<uint8_t>* plain, int32_t* channel) {
  plain->clear();
  // The size test comes first, so the tag, channel and counter reads stay inside the packet. An
  // empty payload, 26 bytes in all, passes.
  if (size < kSealOverheadBytes || data[0] != kSealTag) {
    ++counters_.malformed;
    return OpenResult::kMalformed;
  }
  const int32_t ch = data[1];
  const uint64_t counter = GetU64(data + 2);
  Window& window = WindowFor(ch);
  // A replay is refused before any work; a forged counter cannot move the
  // window, which only what opened does.
  if (counter == 0 || !window.Fresh(counter)) {
    ++counters_.replayed;
    return OpenResult::kReplayed;
  }
  uint8_t ad[kAdBytes];
  std::memcpy(ad, data, kSealHeaderBytes);
  std::memcpy(ad + kSealHeaderBytes, receive_ad_, sizeof receive_ad_);
  uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES];
  Nonce(counter, nonce);
  plain->resize(size - kSealOverheadBytes);
  unsigned long long opened = 0;
  if (crypto_aead_chacha20poly1305_ietf_decrypt(plain->data(), &opened, nullptr, data + kSealHeaderBytes,
                                                size - kSealHeaderBytes, ad, sizeof ad, nonce, receive_key_) != 0) {
    plain->clear();
    ++counters_.forged;
    return OpenResult::kForged;
  }
  window.Take(counter);
  *channel = ch;
  ++counters_.opened;
  return OpenResult::kOpened;
}

}  // namespace storefront
