/*
 * Tests the packets the network game exchanges: good bytes are built with the real encoders or by
 * hand, changed in one respect at a time, and handed to the decoders. The first test runs a table
 * of packets through the same size, sender and kind checks, and that table must keep the order of
 * the size list beside it. Later tests look at single fields, at the bounds inside relay batches,
 * and at the rules by which two players accept each other for a match. No test depends on another,
 * since each builds its own buffers and records.
 */
#include "online/net_game_packets.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace online {
namespace net_game_packets_test {
namespace {

// The two ids differ only in their lowest byte, 0x42 against 0x99, so a decoder that compared just
// the high word would take one for the other and fail the sender checks.
constexpr uint64_t kPeer = 0x0110000100000042ull;
constexpr uint64_t kOther = 0x0110000100000099ull;

using Bytes = std::vector<uint8_t>;

// Each kind's good packet and its decoder, run with the transport's sender.
struct KindCase {
  const char* name;
  Bytes packet;
  // Takes the data, its length and the id reported by the transport. Wrapping each decoder in this
  // one signature lets the loop treat them alike, whatever type they decode into.
  std::function<bool(const uint8_t*, size_t, uint64_t)> decode;
  // False for a kind whose decoder takes no sender; its packet must still decode when kOther is
  // reported.
  bool checks_sender;
};

// Builds the table in the order of the sizes array in the test below, so a new kind has to go to
// the same position in both. One buffer serves all the encoders because each packet is copied into
// its own vector before the next encode overwrites it.
std::vector<KindCase> Cases() {
  std::vector<KindCase> cases;
  uint8_t buf[256];
  LinkRequest lr;
  lr.sender = kPeer;
  // The encoder runs while the constructor's arguments are evaluated, so buf is filled before the
  // copy starts, and the returned length decides how many bytes are copied.
  cases.push_back({"link request", Bytes(buf, buf + EncodeLinkRequest(lr, buf, sizeof buf)),
                   [](const uint8_t* d, size_t n, uint64_t s) { LinkRequest o; return DecodeLinkRequest(d, n, s, &o); },
                   true});
  // One encoder and one decoder serve both forms of the request; has_record alone moves the packet
  // from kLinkRequestBytes to kLinkRequestOpenBytes.
  lr.has_record = true;
  cases.push_back({"open link request", Bytes(buf, buf + EncodeLinkRequest(lr, buf, sizeof buf)),
                   [](const uint8_t* d, size_t n, uint64_t s) { LinkRequest o; return DecodeLinkRequest(d, n, s, &o); },
                   true});
  cases.push_back({"link response", Bytes(buf, buf + EncodeLinkResponse(LinkResponse{kPeer, 1, 7}, buf)),
                   [](const uint8_t* d, size_t n, uint64_t s) { LinkResponse o; return DecodeLinkResponse(d, n, s, &o); },
                   true});
  RelayControl rc;
  rc.sender = kPeer;
  rc.sequence = 77;
  cases.push_back({"resend request", Bytes(buf, buf + EncodeRelayControl(rc, buf)),
                   [](const uint8_t* d, size_t n, uint64_t s) { RelayControl o; return DecodeRelayControl(d, n, s, &o); },
                   true});
  // A fresh EndPacket encodes as the request; changing its kind further down yields the response,
  // which has a size constant of its own.
  EndPacket end;
  end.sender = kPeer;
  cases.push_back({"end request", Bytes(buf, buf + EncodeEndPacket(end, buf)),
                   [](const uint8_t* d, size_t n, uint64_t s) { EndPacket o; return DecodeEndPacket(d, n, s, &o); },
                   true});
  end.kind = NET_REQUEST_TYPE__END_RESPONSE;
  end.flag = 1;
  cases.push_back({"end response", Bytes(buf, buf + EncodeEndPacket(end, buf)),
                   [](const uint8_t* d, size_t n, uint64_t s) { EndPacket o; return DecodeEndPacket(d, n, s, &o); },
                   true});
  cases.push_back(
      {"join request", Bytes(buf, buf + EncodeRoomJoinRequest(RoomJoinRequest{kPeer, 5, 6}, buf)),
       [](const uint8_t* d, size_t n, uint64_t s) { RoomJoinRequest o; return DecodeRoomJoinRequest(d, n, s, &o); },
       true});
  cases.push_back(
      {"join response", Bytes(buf, buf + EncodeRoomJoinResponse(RoomJoinResponse{0, kPeer, 0, 3}, buf)),
       [](const uint8_t* d, size_t n, uint64_t s) { RoomJoinResponse o; return DecodeRoomJoinResponse(d, n, s, &o); },
       true});
  cases.push_back({"room signal", Bytes(buf, buf + EncodeRoomSignal(kPeer, buf)),
                   [](const uint8_t* d, size_t n, uint64_t s) { return DecodeRoomSignal(d, n, s); }, true});
  cases.push_back({"echo", Bytes(buf, buf + EncodeEcho(EchoPacket{128, 1, 2, 3}, buf)),
                   [](const uint8_t* d, size_t n, uint64_t) { EchoPacket o; return DecodeEcho(d, n, &o); }, false});
  cases.push_back({"ping", Bytes(buf, buf + EncodePing(144, 9, buf)),
                   [](const uint8_t* d, size_t n, uint64_t) {
                     uint8_t k;
                     uint32_t q;
                     return DecodePing(d, n, &k, &q);
                   },
                   false});
  return cases;
}

TEST(NetGamePacketsTest, EveryKindIsTakenAtItsSizeFromItsSenderOnly) {
  const size_t sizes[] = {kLinkRequestBytes, kLinkRequestOpenBytes, kLinkResponseBytes, kRelayControlBytes,
                          kEndRequestBytes,  kEndResponseBytes,     kRoomJoinRequestBytes, kRoomJoinResponseBytes,
                          kRoomSignalBytes,  kEchoBytes,            kPingBytes};
  const std::vector<KindCase> cases = Cases();
  // Stops the test before sizes[i] could be read past its end when a case was added without its
  // size.
  ASSERT_EQ(cases.size(), std::size(sizes));
  for (size_t i = 0; i < cases.size(); ++i) {
    const KindCase& c = cases[i];
    ASSERT_EQ(c.packet.size(), sizes[i]) << c.name;
    // The untouched packet has to decode first, so that each refusal below can be put down to the
    // one thing changed.
    EXPECT_TRUE(c.decode(c.packet.data(), c.packet.size(), kPeer)) << c.name;
    // One byte short (an exact-size copy, so a read past it would show).
    Bytes shorter(c.packet.begin(), c.packet.end() - 1);
    EXPECT_FALSE(c.decode(shorter.data(), shorter.size(), kPeer)) << c.name << " short";
    Bytes longer = c.packet;
    longer.push_back(0);
    EXPECT_FALSE(c.decode(longer.data(), longer.size(), kPeer)) << c.name << " long";
    // The bytes are the same and only the reported sender differs: a kind that checks it must
    // return false, while echo and ping still return true.
    EXPECT_EQ(c.decode(c.packet.data(), c.packet.size(), kOther), !c.checks_sender) << c.name << " spoofed";
    Bytes wrong_kind = c.packet;
    // Byte 0 carries the kind. Size and sender stay right, so only the kind can cause the refusal.
    wrong_kind[0] = 42;
    EXPECT_FALSE(c.decode(wrong_kind.data(), wrong_kind.size(), kPeer)) << c.name << " kind";
  }
}

TEST(NetGamePacketsTest, LinkPacketsCarryTheirFields) {
  uint8_t buf[kLinkRequestOpenBytes];
  LinkRequest lr;
  lr.sender = kPeer;
  lr.echo = 0x1234;
  lr.has_record = true;
  lr.record.account = 0x0110000100000007ull;
  lr.record.filter_word = 3;
  // An index this deep in the text catches a copy that carries only its beginning.
  lr.record.text[63] = 'z';
  ASSERT_EQ(EncodeLinkRequest(lr, buf, sizeof buf), kLinkRequestOpenBytes);
  EXPECT_EQ(buf[1], 0x01);  // the id high word first
  // Bytes 1 to 8 hold the id with the most significant byte first, so its last byte, 0x42, lands
  // at 8. The echo follows in the same order: 0x1234 puts 0x12 at 9.
  EXPECT_EQ(buf[8], 0x42);
  EXPECT_EQ(buf[9], 0x12);
  LinkRequest got;
  ASSERT_TRUE(DecodeLinkRequest(buf, sizeof buf, kPeer, &got));
  EXPECT_TRUE(got.has_record);
  EXPECT_EQ(got.echo, 0x1234);
  EXPECT_EQ(got.record.account, lr.record.account);
  EXPECT_EQ(got.record.filter_word, 3);
  EXPECT_EQ(got.record.text[63], 'z');
  // A body of neither 10 nor 102 bytes.
  EXPECT_FALSE(DecodeLinkRequest(buf, 50, kPeer, &got));
}

// An accepted answer may name slot 8 but not 9. A refusal carrying kJoinNoSlot still has to
// decode, or its result could not be read.
TEST(NetGamePacketsTest, AJoinAnswerNamingNoMemberSlotIsRefused) {
  uint8_t buf[kRoomJoinResponseBytes];
  RoomJoinResponse got;
  EncodeRoomJoinResponse(RoomJoinResponse{kJoinAccepted, kPeer, 0, 8}, buf);
  EXPECT_TRUE(DecodeRoomJoinResponse(buf, sizeof buf, kPeer, &got));
  EncodeRoomJoinResponse(RoomJoinResponse{kJoinAccepted, kPeer, 0, 9}, buf);
  EXPECT_FALSE(DecodeRoomJoinResponse(buf, sizeof buf, kPeer, &got));
  EncodeRoomJoinResponse(RoomJoinResponse{kJoinRefusedListed, kPeer, 0, kJoinNoSlot}, buf);
  EXPECT_TRUE(DecodeRoomJoinResponse(buf, sizeof buf, kPeer, &got));
  EXPECT_EQ(got.result, kJoinRefusedListed);
}

// Writes the 11 header bytes by hand: the kind, kPeer with its high byte first, the tag 5 and the
// record count. The count is not compared with the records, which lets the tests below build
// batches that misstate it.
Bytes Batch(uint8_t kind, uint8_t count, const Bytes& records) {
  Bytes b = {kind, 0x01, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x42, 5, count};
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

// Encodes one record of n entries, entry i carrying i as its second word so that a reader can tell
// the entries apart. With n at 0 the record still has its header and a count byte.
Bytes EntriesRecord(uint32_t sequence, uint8_t n) {
  std::vector<RelayEntry> entries(n);
  for (uint8_t i = 0; i < n; ++i) entries[i] = RelayEntry{{sequence, i, 7u}, 1};
  uint8_t buf[kRelayRecordMaxBytes];
  const size_t len = EncodeRelayEntries(sequence, 1, entries.data(), n, buf, sizeof buf);
  return Bytes(buf, buf + len);
}

TEST(NetGamePacketsTest, RelayBatchesAreBoundedRecordByRecord) {
  Bytes records = EntriesRecord(10, 2);
  const Bytes second = EntriesRecord(11, 0);
  records.insert(records.end(), second.begin(), second.end());
  const Bytes good = Batch(2, 2, records);
  RelayBatch batch;
  ASSERT_TRUE(DecodeRelayBatch(good.data(), good.size(), kPeer, &batch));
  EXPECT_EQ(batch.tag, 5);
  RelayRecord rec;
  ASSERT_TRUE(RelayBatch_Record(batch, 0, &rec));
  EXPECT_EQ(rec.sequence, 10u);
  // Seven header bytes, one count byte and two entries of 13 bytes each (three 4-byte words and
  // one byte more) make 34.
  EXPECT_EQ(rec.size, 7u + 1 + 26);
  RelayEntry e[4];
  ASSERT_EQ(RelayRecord_Entries(rec, e, 4), 2);
  EXPECT_EQ(e[1].words[1], 1u);
  ASSERT_TRUE(RelayBatch_Record(batch, 1, &rec));
  EXPECT_EQ(rec.sequence, 11u);
  EXPECT_FALSE(RelayBatch_Record(batch, 2, &rec));

  EXPECT_FALSE(DecodeRelayBatch(good.data(), good.size(), kOther, &batch)) << "spoofed";
  const Bytes short_count = Batch(2, 3, records);
  EXPECT_FALSE(DecodeRelayBatch(short_count.data(), short_count.size(), kPeer, &batch)) << "count over records";
  // With a count of one, the second record's eight bytes are left over; a batch must end exactly
  // where its last record does.
  const Bytes extra_bytes = Batch(3, 1, records);
  EXPECT_FALSE(DecodeRelayBatch(extra_bytes.data(), extra_bytes.size(), kPeer, &batch)) << "bytes after records";
  // The lost byte is the count byte of the empty second record, whose stated body then reaches
  // past the end.
  Bytes cut(good.begin(), good.end() - 1);
  EXPECT_FALSE(DecodeRelayBatch(cut.data(), cut.size(), kPeer, &batch)) << "record past the end";
  Bytes bad_entries = EntriesRecord(10, 2);
  bad_entries[7] = 3;  // says three entries, holds two
  // The stated body length is still 27 bytes, 1 + 2 * 13, whereas three entries would need 40.
  const Bytes lying = Batch(2, 1, bad_entries);
  EXPECT_FALSE(DecodeRelayBatch(lying.data(), lying.size(), kPeer, &batch)) << "entry count";
  // A record of another kind carries any body, up to a relay slot.
  Bytes big = {0, 0, 0, 12, 9, 0, 250};
  // Read as entries, this body would claim 0xAB, or 171, of them, so the case that fits below also
  // shows that its content is not parsed that way.
  big.resize(7 + 250, 0xAB);
  const Bytes too_big = Batch(2, 1, big);
  EXPECT_FALSE(DecodeRelayBatch(too_big.data(), too_big.size(), kPeer, &batch)) << "over a slot";
  // Length byte and data shrink together, keeping the record consistent. 7 + 250 = 257 bytes was
  // one too many; 7 + 249 = 256 just fits.
  big[6] = 249;
  big.pop_back();
  const Bytes fits = Batch(2, 1, big);
  EXPECT_TRUE(DecodeRelayBatch(fits.data(), fits.size(), kPeer, &batch));
  const Bytes empty = Batch(2, 0, {});
  EXPECT_TRUE(DecodeRelayBatch(empty.data(), empty.size(), kPeer, &batch));
}

TEST(NetGamePacketsTest, MatchingAcceptance) {
  MatchingSelf self;
  self.account = 100;
  NetMatchingRecord req;
  req.account = 200;
  struct Case {
    const char* what;
    std::function<void(MatchingSelf&, NetMatchingRecord&)> set;
    // What NetMatchingRecord_Accept must return: 1 to take the request, 0 to turn it down. Either
    // side's objection is enough, so the rules are tried from both directions.
    int32_t want;
  } cases[] = {
      {"plain", [](MatchingSelf&, NetMatchingRecord&) {}, 1},
      {"we avoid quitters", [](MatchingSelf& s, NetMatchingRecord& r) { s.avoids_quitters = true, r.quitter = 1; }, 0},
      {"they avoid us", [](MatchingSelf& s, NetMatchingRecord& r) { s.quitter = true, r.avoids_quitters = 1; }, 0},
      {"quitter not avoided", [](MatchingSelf& s, NetMatchingRecord&) { s.quitter = true; }, 1},
      {"filters differ", [](MatchingSelf& s, NetMatchingRecord& r) { r.restricts_filter = 1, s.filter_word = 2; }, 0},
      {"filters equal", [](MatchingSelf& s, NetMatchingRecord& r) { s.restricts_filter = true, r.filter_word = 0; }, 1},
      {"our remembered", [](MatchingSelf& s, NetMatchingRecord&) { s.avoids_remembered = true, s.remembered = 200; }, 0},
      {"their remembered", [](MatchingSelf&, NetMatchingRecord& r) { r.avoids_remembered = 1, r.remembered = 100; }, 0},
      {"ourselves", [](MatchingSelf&, NetMatchingRecord& r) { r.account = 100; }, 0},
  };
  for (const Case& c : cases) {
    // Fresh copies for each case, so that a flag set by one cannot decide the next.
    MatchingSelf s = self;
    NetMatchingRecord r = req;
    c.set(s, r);
    EXPECT_EQ(NetMatchingRecord_Accept(s, r), c.want) << c.what;
  }
  EXPECT_FALSE(NetMatchingRecord_IsQuitter(0, 0));
  EXPECT_FALSE(NetMatchingRecord_IsQuitter(19, 50));
  EXPECT_TRUE(NetMatchingRecord_IsQuitter(20, 99));
  // The threshold grows with the second number but never falls below 20, and it moves in steps: a
  // plain fifth of 209 would be 41.8, yet 40 still passes there.
  EXPECT_FALSE(NetMatchingRecord_IsQuitter(39, 200));  // threshold 40
  EXPECT_TRUE(NetMatchingRecord_IsQuitter(40, 209));
}

}  // namespace
}  // namespace net_game_packets_test
}  // namespace online
