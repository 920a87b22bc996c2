/*
 * Exercises the store that keeps received messages by sender and sequence number until the
 * receiver takes them. Put files a message in its sender's slot, TakeExpected or TakeSequence
 * hands out what lies under one number, and ReleaseHandled then frees the taken numbers and moves
 * the sender's expected number on. That number is the base of the acceptance window, so a Put
 * refused before a release can be accepted after it.
 */
#include "online/msg_store.h"

#include <gtest/gtest.h>

#include <vector>

namespace online {
namespace msg_store_test {
namespace {

MsgSender Sender(uint64_t id) {
  MsgSender s;
  s.valid = 1;
  s.id = id;
  return s;
}

MsgRecord Record(uint64_t id, int32_t sequence) {
  MsgRecord r;
  r.valid = 1;
  r.id = id;
  r.sequence = sequence;
  return r;
}

const uint8_t kPayload[4] = {1, 2, 3, 4};

// One id serves both record and sender, because the store refuses a mismatch. Lengths above 4 read
// zeros from a 256-byte buffer, so length must not exceed 256.
bool Put(MsgStore& store, uint64_t id, int32_t sequence, int32_t message_id, size_t length = 4) {
  static const uint8_t big[256] = {};
  return store.Put(Record(id, sequence), length <= 4 ? kPayload : big, length, message_id, 0, Sender(id));
}

// The sender's expected sequence handled and released.
void HandleHead(MsgStore& store, uint64_t id) {
  std::vector<StoredMessage> got;
  ASSERT_TRUE(store.TakeExpected(id, &got));
  store.ReleaseHandled();
}

TEST(MsgStoreTest, ANinthSenderGetsNoSlot) {
  MsgStore store;
  for (uint64_t id = 1; id <= 8; ++id) EXPECT_TRUE(Put(store, id, 0, 1)) << id;
  EXPECT_EQ(store.sender_count(), 8);
  EXPECT_FALSE(Put(store, 9, 0, 1));
  // A sender without a slot reads as expecting 0, just like a new one, so this number does not
  // tell whether a slot exists.
  EXPECT_EQ(store.GetExpected(Sender(9)), 0);
  EXPECT_EQ(store.sender_count(), 8);
}

TEST(MsgStoreTest, WindowOfTwentyAheadAndRepeatsBehind) {
  MsgStore store;
  EXPECT_TRUE(Put(store, 5, 20, 1));   // e + 20 is inside
  EXPECT_FALSE(Put(store, 5, 21, 2));  // e + 21 is too far ahead
  EXPECT_TRUE(Put(store, 5, 0, 3));
  HandleHead(store, 5);
  EXPECT_EQ(store.GetExpected(Sender(5)), 1);
  // Expected is now 1, so the window ends at 1 + 20 = 21 and the message refused above fits.
  EXPECT_TRUE(Put(store, 5, 21, 2));  // the window moved on
  // Already released: accepted again so that it is acknowledged, not stored.
  EXPECT_TRUE(Put(store, 5, 0, 3));
  const MsgSenderSlot slot = store.slot(0);
  for (const MsgSeqEntry& e : slot.entries) EXPECT_NE(e.in_use && e.sequence == 0, true);
}

TEST(MsgStoreTest, ARepeatIsAcceptedButStoredOnce) {
  MsgStore store;
  EXPECT_TRUE(Put(store, 5, 0, 7));
  EXPECT_TRUE(Put(store, 5, 0, 7));
  EXPECT_TRUE(Put(store, 5, 0, 8));
  std::vector<StoredMessage> got;
  ASSERT_TRUE(store.TakeExpected(5, &got));
  // Messages 7 and 8 share sequence 0 and the second 7 is dropped: a repeat is told by its message
  // id within the sequence.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message_id, 7);
  EXPECT_EQ(got[1].message_id, 8);
  EXPECT_EQ(got[0].length, 4u);
  EXPECT_EQ(got[0].payload[3], 4);
}

TEST(MsgStoreTest, APayloadOverTwoHundredBytesIsRefusedAndOpensNothing) {
  MsgStore store;
  EXPECT_TRUE(Put(store, 5, 3, 1, 200));
  // Sequence 4 lies inside the window, so the length is what refuses it.
  EXPECT_FALSE(Put(store, 5, 4, 2, 201));
  const MsgSenderSlot slot = store.slot(0);
  int32_t open = 0;
  for (const MsgSeqEntry& e : slot.entries) open += e.in_use;
  EXPECT_EQ(open, 1);
}

TEST(MsgStoreTest, ReleaseStopsAtTheFirstUnhandledSequence) {
  MsgStore store;
  for (int32_t s = 0; s < 4; ++s) ASSERT_TRUE(Put(store, 5, s, s));
  std::vector<StoredMessage> got;
  ASSERT_TRUE(store.TakeSequence(5, 0, &got));
  ASSERT_TRUE(store.TakeSequence(5, 2, &got));
  ASSERT_TRUE(store.TakeSequence(5, 3, &got));
  EXPECT_FALSE(store.TakeSequence(5, 3, &got));  // taken once
  store.ReleaseHandled();
  EXPECT_EQ(store.GetExpected(Sender(5)), 1);  // 1 holds back 2 and 3
  ASSERT_TRUE(store.TakeExpected(5, &got));
  store.ReleaseHandled();
  EXPECT_EQ(store.GetExpected(Sender(5)), 4);
  // Taking appends to the vector: 0, 2 and 3 first, then 1, with the refused second take of 3
  // adding nothing.
  EXPECT_EQ(got.size(), 4u);
}

TEST(MsgStoreTest, SequencesWrapAtSixHundredFortyEightMillion) {
  // 647999990 + 20 is 648000010, which wraps at 648000000 to 10. So 10 is still inside, and 11, at
  // a distance of 21, is outside.
  EXPECT_EQ(MsgSeq_WindowLimit(647999990), 10);
  EXPECT_EQ(MsgSeq_WindowLimit(5), 25);
  MsgRecord r = Record(1, 5);
  EXPECT_EQ(MsgSeq_CompareInWindow(647999990, &r), kSeqLater);
  r.sequence = 10;
  EXPECT_EQ(MsgSeq_CompareInWindow(647999990, &r), kSeqLater);
  r.sequence = 11;
  EXPECT_EQ(MsgSeq_CompareInWindow(647999990, &r), kSeqOutside);
  r.sequence = 647999989;
  EXPECT_EQ(MsgSeq_CompareInWindow(647999990, &r), kSeqBehind);
  r.sequence = 648000000;  // not a sequence at all
  EXPECT_EQ(MsgSeq_CompareInWindow(0, &r), kSeqOutside);
  EXPECT_EQ(MsgSeq_Compare(0, nullptr), kSeqOutside);

  EXPECT_EQ(MsgSeq_Next(647999999), 0);
  EXPECT_EQ(MsgSeq_Next(0), 1);
}

TEST(MsgStoreTest, AMessageFromAnotherSenderThanItsRecordIsRefused) {
  MsgStore store;
  EXPECT_FALSE(store.Put(Record(7, 0), kPayload, 4, 1, 0, Sender(8)));
  MsgRecord invalid = Record(8, 0);
  invalid.valid = 0;
  EXPECT_FALSE(store.Put(invalid, kPayload, 4, 1, 0, Sender(8)));
}

TEST(MsgStoreTest, ClearEmptiesEverySlot) {
  MsgStore store;
  ASSERT_TRUE(Put(store, 5, 0, 1));
  store.Clear();
  EXPECT_EQ(store.sender_count(), 0);
  EXPECT_EQ(store.slot(0).expected, -1);
  EXPECT_TRUE(Put(store, 6, 0, 1));
  EXPECT_EQ(store.slot(0).id, 6u);
}

}  // namespace
}  // namespace msg_store_test
}  // namespace online
