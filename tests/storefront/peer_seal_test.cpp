// Sealed peer packets: what one member seals only the other member opens,
// with the sender taken from the key; forgeries, other pairs' packets,
// damaged bytes and replays are dropped and counted; late packets within the
// window still open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "storefront/peer_seal.h"

namespace storefront {
namespace {

constexpr uint64_t kAlice = 0x0110000100000A01ull;
constexpr uint64_t kBob = 0x0110000100000B02ull;
constexpr uint64_t kMallory = 0x0110000100000C03ull;
constexpr uint64_t kCarol = 0x0110000100000A05ull;  // between Alice and Bob

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> SealText(PeerSeal& seal, int32_t channel, const std::string& text) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(seal.Seal(channel, text.data(), text.size(), &out));
  return out;
}

TEST(StorefrontPeerSeal, WhatOneMemberSealsTheOtherOpensWithItsChannel) {
  const PairKey key = MakePairKey();
  PeerSeal alice(kAlice, kBob, key);
  PeerSeal bob(kBob, kAlice, key);
  for (int32_t channel : {0, 1, 10, 23, 255}) {
    const std::string text = "round " + std::to_string(channel);
    std::vector<uint8_t> sealed = SealText(alice, channel, text);
    ASSERT_EQ(sealed.size(), text.size() + kSealOverheadBytes);
    // The payload does not travel in the clear.
    EXPECT_EQ(std::search(sealed.begin(), sealed.end(), text.begin(), text.end()), sealed.end());
    std::vector<uint8_t> plain;
    int32_t got_channel = -1;
    ASSERT_EQ(bob.Open(sealed.data(), sealed.size(), &plain, &got_channel), OpenResult::kOpened);
    EXPECT_EQ(plain, Bytes(text));
    EXPECT_EQ(got_channel, channel);
    EXPECT_EQ(bob.peer_id(), kAlice);
  }
  // And the other way round, under the other direction's key.
  std::vector<uint8_t> back = SealText(bob, 3, "");
  std::vector<uint8_t> plain;
  int32_t channel = -1;
  EXPECT_EQ(alice.Open(back.data(), back.size(), &plain, &channel), OpenResult::kOpened);
  EXPECT_TRUE(plain.empty());
  EXPECT_EQ(bob.counters().opened, 5u);
  EXPECT_EQ(bob.counters().dropped(), 0u);
}

TEST(StorefrontPeerSeal, ChannelsOutOfRangeAreRefused) {
  PeerSeal alice(kAlice, kBob, MakePairKey());
  std::vector<uint8_t> out{1, 2, 3};
  EXPECT_FALSE(alice.Seal(-1, "x", 1, &out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(alice.Seal(256, "x", 1, &out));
}

// Every way a packet can fail to be the peer's: each is dropped with its
// reason and counted, and nothing of it reaches the reader.
TEST(StorefrontPeerSeal, WhatDoesNotOpenIsDroppedAndCounted) {
  const PairKey key = MakePairKey();
  PeerSeal alice(kAlice, kBob, key);
  PeerSeal bob(kBob, kAlice, key);
  PeerSeal mallory_with_bob(kMallory, kBob, MakePairKey());
  // The pair's key sealed for another pair of ids (Carol's, whose id sorts
  // below Bob's as Alice's does): the ids are part of what is authenticated.
  PeerSeal carol_with_the_key(kCarol, kBob, key);

  const std::vector<uint8_t> good = SealText(alice, 0, "input frame 12");
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
    OpenResult result;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, OpenResult::kMalformed});
  cases.push_back({"shorter than the overhead", std::vector<uint8_t>(good.begin(), good.begin() + 25),
                   OpenResult::kMalformed});
  {
    std::vector<uint8_t> p = good;
    p[0] ^= 1;
    cases.push_back({"wrong tag", p, OpenResult::kMalformed});
  }
  for (size_t at : {size_t{1}, size_t{5}, size_t{12}, good.size() - 1}) {
    std::vector<uint8_t> p = good;
    p[at] ^= 0x40;
    cases.push_back({"one bit flipped", p, OpenResult::kForged});
  }
  {
    std::vector<uint8_t> p = good;
    p.pop_back();
    cases.push_back({"cut short", p, OpenResult::kForged});
  }
  cases.push_back({"another pair's key", SealText(mallory_with_bob, 0, "input frame 12"), OpenResult::kForged});
  cases.push_back({"the right key, another sender's id", SealText(carol_with_the_key, 0, "x"),
                   OpenResult::kForged});
  {
    // Bob's own packet sent back to him: sealed under the other direction.
    PeerSeal bob_sender(kBob, kAlice, key);
    cases.push_back({"reflected", SealText(bob_sender, 0, "x"), OpenResult::kForged});
  }
  {
    std::vector<uint8_t> p(64, 0);
    p[0] = kSealTag;
    p[9] = 7;
    cases.push_back({"made up", p, OpenResult::kForged});
  }

  uint64_t expected_dropped = 0;
  for (const Case& c : cases) {
    std::vector<uint8_t> plain{9};
    int32_t channel = -7;
    EXPECT_EQ(bob.Open(c.packet.data(), c.packet.size(), &plain, &channel), c.result) << c.what;
    EXPECT_TRUE(plain.empty()) << c.what;
    EXPECT_EQ(channel, -7) << c.what;
    EXPECT_EQ(bob.counters().dropped(), ++expected_dropped) << c.what;
  }
  EXPECT_EQ(bob.counters().opened, 0u);
  // None of it moved the window: the real packet still opens.
  std::vector<uint8_t> plain;
  int32_t channel = -1;
  EXPECT_EQ(bob.Open(good.data(), good.size(), &plain, &channel), OpenResult::kOpened);
}

TEST(StorefrontPeerSeal, APacketOpensOnceEvenWhenItComesAgain) {
  const PairKey key = MakePairKey();
  PeerSeal alice(kAlice, kBob, key);
  PeerSeal bob(kBob, kAlice, key);
  const std::vector<uint8_t> p = SealText(alice, 1, "state");
  std::vector<uint8_t> plain;
  int32_t channel = 0;
  EXPECT_EQ(bob.Open(p.data(), p.size(), &plain, &channel), OpenResult::kOpened);
  EXPECT_EQ(bob.Open(p.data(), p.size(), &plain, &channel), OpenResult::kReplayed);
  EXPECT_TRUE(plain.empty());
  EXPECT_EQ(bob.counters().replayed, 1u);
}

// Unreliable packets come late and out of order: any order within the window
// opens each packet exactly once; older than the window is refused.
TEST(StorefrontPeerSeal, LatePacketsWithinTheWindowOpenOnceAndOlderOnesAreRefused) {
  const PairKey key = MakePairKey();
  PeerSeal alice(kAlice, kBob, key);
  PeerSeal bob(kBob, kAlice, key);
  std::vector<std::vector<uint8_t>> sent;
  for (int i = 0; i < 40; ++i) sent.push_back(SealText(alice, 0, "f" + std::to_string(i)));
  // Delivered newest first, with every third one twice.
  std::vector<uint8_t> plain;
  int32_t channel = 0;
  int32_t opened = 0;
  for (int i = 39; i >= 0; --i) {
    if (bob.Open(sent[i].data(), sent[i].size(), &plain, &channel) == OpenResult::kOpened) ++opened;
    if (i % 3 == 0) {
      EXPECT_EQ(bob.Open(sent[i].data(), sent[i].size(), &plain, &channel), OpenResult::kReplayed) << i;
    }
  }
  EXPECT_EQ(opened, 40);

  // A packet held back while a window's worth went by is too old.
  const std::vector<uint8_t> held = SealText(alice, 0, "held");
  const std::vector<uint8_t> just_inside = SealText(alice, 0, "inside");
  for (uint64_t i = 0; i < kReplayWindow - 1; ++i) {
    std::vector<uint8_t> p = SealText(alice, 0, "x");
    ASSERT_EQ(bob.Open(p.data(), p.size(), &plain, &channel), OpenResult::kOpened);
  }
  EXPECT_EQ(bob.Open(held.data(), held.size(), &plain, &channel), OpenResult::kReplayed);
  EXPECT_EQ(bob.Open(just_inside.data(), just_inside.size(), &plain, &channel), OpenResult::kOpened);
  EXPECT_EQ(plain, Bytes("inside"));
}

// Each channel keeps its own window: a burst on one channel does not age out
// a reliable packet of another that was resent late.
TEST(StorefrontPeerSeal, ABurstOnOneChannelDoesNotAgeOutAnother) {
  const PairKey key = MakePairKey();
  PeerSeal alice(kAlice, kBob, key);
  PeerSeal bob(kBob, kAlice, key);
  const std::vector<uint8_t> signal = SealText(alice, 10, "hello");
  std::vector<uint8_t> plain;
  int32_t channel = 0;
  for (uint64_t i = 0; i < 2 * kReplayWindow; ++i) {
    std::vector<uint8_t> p = SealText(alice, 0, "x");
    ASSERT_EQ(bob.Open(p.data(), p.size(), &plain, &channel), OpenResult::kOpened);
  }
  EXPECT_EQ(bob.Open(signal.data(), signal.size(), &plain, &channel), OpenResult::kOpened);
  EXPECT_EQ(channel, 10);
}

// Two sessions of the same pair get different keys: a packet of the last
// session does not open in this one.
TEST(StorefrontPeerSeal, AnEarlierSessionsPacketsDoNotOpenUnderANewKey) {
  PeerSeal old_alice(kAlice, kBob, MakePairKey());
  const PairKey fresh = MakePairKey();
  PeerSeal bob(kBob, kAlice, fresh);
  const std::vector<uint8_t> p = SealText(old_alice, 0, "last match");
  std::vector<uint8_t> plain;
  int32_t channel = 0;
  EXPECT_EQ(bob.Open(p.data(), p.size(), &plain, &channel), OpenResult::kForged);
}

}  // namespace
}  // namespace storefront
