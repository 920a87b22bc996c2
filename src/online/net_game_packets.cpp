/*
 * Turns the packets of online play into bytes and back. Encoders return the bytes written, or 0
 * when the packet does not fit. Decoders check length and kind first, and those given a transport
 * sender refuse a packet that names another one; structs are filled locally and copied out only
 * after the checks. DecodeRelayBatch checks a whole batch, RelayBatch_Record then finds one record
 * and RelayRecord_Entries unpacks it. Batches and records point into the packet's buffer, which
 * must outlive them. An encoder and its decoder must keep the same field order.
 */
#include "online/net_game_packets.h"

#include <cstring>

namespace online {

namespace {

// A writer that ran out of room gives 0, so a cut-off packet is never reported as a length to
// send.
size_t Done(const BeWriter& w) { return w.ok() ? w.pos() : 0; }

// A packet of exactly `want` bytes and kind `kind`, its reader past the kind.
bool Open(const uint8_t* data, size_t size, size_t want, uint8_t kind) {
  // The size test comes before data[0] is read, so an empty packet is refused without touching its
  // bytes.
  return data && size == want && data[0] == kind;
}

}  // namespace

// Reports nothing itself: an overflow stays in the writer, where the calling encoder finds it
// through Done. NetMatchingRecord_Read takes the fields in this same order, and a change here has
// to be made there and in the packet length too.
void NetMatchingRecord_Write(const NetMatchingRecord& record, BeWriter& w) {
  w.U8(record.quitter);
  w.U8(record.avoids_quitters);
  w.U16(record.filter_word);
  w.U16(record.restricts_filter);
  w.U16(record.option_a);
  w.U16(record.avoids_remembered);
  w.U64(record.account);
  w.U64(record.remembered);
  w.U16(record.option_b);
  w.Bytes(record.text, sizeof record.text);
}

bool NetMatchingRecord_Read(BeReader& r, NetMatchingRecord* out) {
  NetMatchingRecord m;
  m.quitter = static_cast<uint8_t>(r.U8());
  m.avoids_quitters = static_cast<uint8_t>(r.U8());
  m.filter_word = static_cast<uint16_t>(r.U16());
  m.restricts_filter = static_cast<uint16_t>(r.U16());
  m.option_a = static_cast<uint16_t>(r.U16());
  m.avoids_remembered = static_cast<uint16_t>(r.U16());
  m.account = r.U64();
  m.remembered = r.U64();
  m.option_b = static_cast<uint16_t>(r.U16());
  r.Bytes(m.text, sizeof m.text);
  // One test after all the reads is enough, because nothing reaches the caller's record before it.
  if (!r.ok()) return false;
  *out = m;
  return true;
}

// Below 100 matches the threshold is a flat 20 disconnects; from 100 on it is about a fifth of the
// matches. The division comes first and drops the remainder: 257 matches give 2 * 25 = 50, not 51.
bool NetMatchingRecord_IsQuitter(uint64_t disconnects, uint64_t matches) {
  const uint64_t threshold = matches >= 100 ? 2 * (matches / 10) : 20;
  return disconnects != 0 && disconnects >= threshold;
}

// Returns 1 to accept and 0 to refuse. Each wish is honoured from both sides, this machine's and
// the requester's, so either one can rule out the match.
int32_t NetMatchingRecord_Accept(const MatchingSelf& self, const NetMatchingRecord& requester) {
  if (self.avoids_quitters && requester.quitter == 1) return 0;
  if (requester.avoids_quitters && self.quitter) return 0;
  // One side asking for the restriction is enough for the filter words to have to agree.
  if ((self.restricts_filter || requester.restricts_filter) && self.filter_word != requester.filter_word) return 0;
  if (self.avoids_remembered && requester.account == self.remembered) return 0;
  if (requester.avoids_remembered == 1 && requester.remembered == self.account) return 0;
  // A request that carries this machine's own account is refused.
  if (requester.account == self.account) return 0;
  return 1;
}

size_t EncodeLinkRequest(const LinkRequest& p, uint8_t* out, size_t capacity) {
  BeWriter w(out, capacity);
  w.U8(NET_REQUEST_TYPE__LINK_REQUEST);
  w.U64(p.sender);
  w.U16(p.echo);
  // No field says whether a record follows; the decoder tells it from the packet's length alone.
  if (p.has_record) NetMatchingRecord_Write(p.record, w);
  return Done(w);
}

bool DecodeLinkRequest(const uint8_t* data, size_t size, uint64_t transport_sender, LinkRequest* out) {
  if (!data || size == 0 || data[0] != NET_REQUEST_TYPE__LINK_REQUEST) return false;
  // Just two lengths are valid, without and with the matching record, so the length can stand in
  // for a flag below.
  if (size != kLinkRequestBytes && size != kLinkRequestOpenBytes) return false;
  BeReader r(data + 1, size - 1);
  LinkRequest p;
  p.sender = r.U64();
  p.echo = static_cast<uint16_t>(r.U16());
  p.has_record = size == kLinkRequestOpenBytes;
  if (p.has_record && !NetMatchingRecord_Read(r, &p.record)) return false;
  if (!r.ok() || p.sender != transport_sender) return false;
  *out = p;
  return true;
}

size_t EncodeLinkResponse(const LinkResponse& p, uint8_t out[kLinkResponseBytes]) {
  BeWriter w(out, kLinkResponseBytes);
  w.U8(NET_REQUEST_TYPE__LINK_RESPONSE);
  w.U64(p.sender);
  w.U8(p.result);
  w.U16(p.echo);
  // A fixed zero word that fills the packet to its length; the decoder reads past it without
  // looking at the value.
  w.U16(0);
  return Done(w);
}

bool DecodeLinkResponse(const uint8_t* data, size_t size, uint64_t transport_sender, LinkResponse* out) {
  if (!Open(data, size, kLinkResponseBytes, NET_REQUEST_TYPE__LINK_RESPONSE)) return false;
  BeReader r(data + 1, size - 1);
  LinkResponse p;
  p.sender = r.U64();
  p.result = static_cast<uint8_t>(r.U8());
  p.echo = static_cast<uint16_t>(r.U16());
  r.U16();
  if (!r.ok() || p.sender != transport_sender) return false;
  *out = p;
  return true;
}

namespace {

// The record at the reader's position; false when it reaches past the
// packet, is larger than a relay slot or its entries do not fill it.
bool ReadRelayRecord(const uint8_t* base, BeReader& r, RelayRecord* out) {
  // The start is kept because the record's bytes include its header, while the body begins after
  // it. Both pointers are built from reader positions, so base must be the address the reader was
  // opened on.
  const size_t start = r.pos();
  RelayRecord rec;
  rec.sequence = r.U32();
  rec.kind = static_cast<uint8_t>(r.U8());
  rec.length = static_cast<uint16_t>(r.U16());
  // Checked before the body is pointed to or its first byte read, so a length larger than the rest
  // of the packet is refused here.
  if (!r.ok() || rec.length > r.left()) return false;
  if (kRelayRecordHeaderBytes + rec.length > kRelayRecordMaxBytes) return false;
  rec.body = base + r.pos();
  rec.bytes = base + start;
  rec.size = kRelayRecordHeaderBytes + rec.length;
  if (rec.kind <= 3) {
    // Kinds 0 to 3 hold a count byte and that many entries. A count of 2 needs a length of exactly
    // 1 + 2 * kRelayEntryBytes; a length of 0 is refused first, as it has no count byte to read.
    if (rec.length < 1 || 1 + static_cast<size_t>(rec.body[0]) * kRelayEntryBytes != rec.length) return false;
  }
  r.Skip(rec.length);
  *out = rec;
  return r.ok();
}

}  // namespace

// Walks each record once to check it but stores only where the records begin and their total size.
// A count of 0 is valid when nothing follows the header.
bool DecodeRelayBatch(const uint8_t* data, size_t size, uint64_t transport_sender, RelayBatch* out) {
  if (!data || size < kRelayBatchHeaderBytes) return false;
  if (data[0] != NET_REQUEST_TYPE__RELAY_DATA && data[0] != NET_REQUEST_TYPE__RELAY_DATA_CHECKED) return false;
  BeReader r(data, size);
  RelayBatch b;
  b.kind = static_cast<uint8_t>(r.U8());
  b.sender = r.U64();
  b.tag = static_cast<uint8_t>(r.U8());
  b.count = static_cast<uint8_t>(r.U8());
  if (!r.ok() || b.sender != transport_sender) return false;
  b.records = data + r.pos();
  for (int32_t i = 0; i < b.count; ++i) {
    RelayRecord rec;
    if (!ReadRelayRecord(data, r, &rec)) return false;
  }
  // Bytes after the last record are not the sender's to add.
  if (r.left() != 0) return false;
  b.records_size = static_cast<size_t>(data + size - b.records);
  *out = b;
  return true;
}

// Records differ in length, so the one wanted is found by reading from the first: index 3 takes
// four reads. The reader and the base both start at the records here, not at the packet.
bool RelayBatch_Record(const RelayBatch& batch, int32_t index, RelayRecord* out) {
  if (index < 0 || index >= batch.count || !batch.records) return false;
  BeReader r(batch.records, batch.records_size);
  RelayRecord rec;
  for (int32_t i = 0; i <= index; ++i) {
    if (!ReadRelayRecord(batch.records, r, &rec)) return false;
  }
  *out = rec;
  return true;
}

// Returns how many entries were copied, at most capacity, so a smaller array gets the first ones.
// Other kinds and a count that does not match the length give 0, as does a record with no entries.
int32_t RelayRecord_Entries(const RelayRecord& record, RelayEntry* out, int32_t capacity) {
  if (record.kind > 3 || record.length < 1) return 0;
  const int32_t n = record.body[0];
  if (1 + static_cast<size_t>(n) * kRelayEntryBytes != record.length) return 0;
  BeReader r(record.body + 1, record.length - 1u);
  int32_t taken = 0;
  for (int32_t i = 0; i < n && taken < capacity; ++i, ++taken) {
    for (uint32_t& word : out[taken].words) word = r.U32();
    out[taken].flag = static_cast<uint8_t>(r.U8());
  }
  return r.ok() ? taken : 0;
}

// The kind is not checked against the body. For kinds 0 to 3 the body must already be a count byte
// with its entries, or the receiver refuses the record; EncodeRelayEntries builds that form.
size_t EncodeRelayRecord(uint32_t sequence, uint8_t kind, const uint8_t* body, uint16_t length, uint8_t* out,
                         size_t capacity) {
  if (kRelayRecordHeaderBytes + length > kRelayRecordMaxBytes) return 0;
  BeWriter w(out, capacity);
  w.U32(sequence);
  w.U8(kind);
  w.U16(length);
  w.Bytes(body, length);
  return Done(w);
}

size_t EncodeRelayEntries(uint32_t sequence, uint8_t kind, const RelayEntry* entries, uint8_t count, uint8_t* out,
                          size_t capacity) {
  const size_t length = 1 + static_cast<size_t>(count) * kRelayEntryBytes;
  // The length is worked out before anything is written, so a list too long for a relay slot gives
  // 0 and leaves the output untouched.
  if (kind > 3 || kRelayRecordHeaderBytes + length > kRelayRecordMaxBytes) return 0;
  BeWriter w(out, capacity);
  w.U32(sequence);
  w.U8(kind);
  w.U16(static_cast<uint32_t>(length));
  w.U8(count);
  for (int32_t i = 0; i < count; ++i) {
    for (uint32_t word : entries[i].words) w.U32(word);
    w.U8(entries[i].flag);
  }
  return Done(w);
}

size_t EncodeRelayControl(const RelayControl& p, uint8_t out[kRelayControlBytes]) {
  BeWriter w(out, kRelayControlBytes);
  w.U8(p.kind);
  w.U64(p.sender);
  w.U8(p.tag);
  // A fixed count of one; DecodeRelayControl refuses any other value.
  w.U8(1);
  w.U32(p.sequence);
  return Done(w);
}

bool DecodeRelayControl(const uint8_t* data, size_t size, uint64_t transport_sender, RelayControl* out) {
  if (!data || size != kRelayControlBytes) return false;
  if (data[0] != NET_REQUEST_TYPE__RELAY_RESEND_REQUEST && data[0] != NET_REQUEST_TYPE__RELAY_RESEND_MISSING)
    return false;
  BeReader r(data, size);
  RelayControl p;
  p.kind = static_cast<uint8_t>(r.U8());
  p.sender = r.U64();
  p.tag = static_cast<uint8_t>(r.U8());
  const uint32_t parts = r.U8();
  p.sequence = r.U32();
  if (!r.ok() || parts != 1 || p.sender != transport_sender) return false;
  *out = p;
  return true;
}

// The buffer has room for the response, the longer of the two kinds. A request leaves out the
// flag, so the returned length, not the buffer's size, is what should be sent.
size_t EncodeEndPacket(const EndPacket& p, uint8_t out[kEndResponseBytes]) {
  BeWriter w(out, kEndResponseBytes);
  w.U8(p.kind);
  w.U64(p.sender);
  if (p.kind == NET_REQUEST_TYPE__END_RESPONSE) w.U8(p.flag);
  return Done(w);
}

bool DecodeEndPacket(const uint8_t* data, size_t size, uint64_t transport_sender, EndPacket* out) {
  if (!data || size == 0) return false;
  const uint8_t kind = data[0];
  // Each kind is tied to its own length: a request with a flag byte added is refused, and so is a
  // response without one.
  if (!(kind == NET_REQUEST_TYPE__END_REQUEST && size == kEndRequestBytes) &&
      !(kind == NET_REQUEST_TYPE__END_RESPONSE && size == kEndResponseBytes))
    return false;
  BeReader r(data + 1, size - 1);
  EndPacket p;
  p.kind = kind;
  p.sender = r.U64();
  if (kind == NET_REQUEST_TYPE__END_RESPONSE) p.flag = static_cast<uint8_t>(r.U8());
  if (!r.ok() || p.sender != transport_sender) return false;
  *out = p;
  return true;
}

size_t EncodeRoomJoinRequest(const RoomJoinRequest& p, uint8_t out[kRoomJoinRequestBytes]) {
  BeWriter w(out, kRoomJoinRequestBytes);
  w.U8(NET_REQUEST_TYPE__ROOM_JOIN_REQUEST);
  w.U64(p.sender);
  w.U64(p.account);
  w.U32(p.join_word);
  return Done(w);
}

bool DecodeRoomJoinRequest(const uint8_t* data, size_t size, uint64_t transport_sender, RoomJoinRequest* out) {
  if (!Open(data, size, kRoomJoinRequestBytes, NET_REQUEST_TYPE__ROOM_JOIN_REQUEST)) return false;
  BeReader r(data + 1, size - 1);
  RoomJoinRequest p;
  p.sender = r.U64();
  p.account = r.U64();
  p.join_word = r.U32();
  if (!r.ok() || p.sender != transport_sender) return false;
  *out = p;
  return true;
}

size_t EncodeRoomJoinResponse(const RoomJoinResponse& p, uint8_t out[kRoomJoinResponseBytes]) {
  BeWriter w(out, kRoomJoinResponseBytes);
  w.U8(NET_REQUEST_TYPE__ROOM_JOIN_RESPONSE);
  w.U8(p.result);
  // The result comes ahead of the sender here, the reverse of the link response.
  w.U64(p.sender);
  w.U16(p.owner_index);
  w.U16(p.slot);
  return Done(w);
}

bool DecodeRoomJoinResponse(const uint8_t* data, size_t size, uint64_t transport_sender, RoomJoinResponse* out) {
  if (!Open(data, size, kRoomJoinResponseBytes, NET_REQUEST_TYPE__ROOM_JOIN_RESPONSE)) return false;
  BeReader r(data + 1, size - 1);
  RoomJoinResponse p;
  p.result = static_cast<uint8_t>(r.U8());
  p.sender = r.U64();
  p.owner_index = static_cast<uint16_t>(r.U16());
  p.slot = static_cast<uint16_t>(r.U16());
  if (!r.ok() || p.sender != transport_sender) return false;
  // The slot becomes this machine's member index.
  if (p.result == kJoinAccepted && p.slot >= 9) return false;
  *out = p;
  return true;
}

size_t EncodeRoomSignal(uint64_t sender, uint8_t out[kRoomSignalBytes]) {
  BeWriter w(out, kRoomSignalBytes);
  w.U8(NET_REQUEST_TYPE__ROOM_SIGNAL);
  w.U64(sender);
  return Done(w);
}

bool DecodeRoomSignal(const uint8_t* data, size_t size, uint64_t transport_sender) {
  if (!Open(data, size, kRoomSignalBytes, NET_REQUEST_TYPE__ROOM_SIGNAL)) return false;
  BeReader r(data + 1, size - 1);
  // The read has to come first, since ok() can only tell about reads already made.
  return r.U64() == transport_sender && r.ok();
}

size_t EncodeKeepAlive(uint64_t sender, uint8_t out[kKeepAliveBytes]) {
  BeWriter w(out, kKeepAliveBytes);
  w.U8(NET_REQUEST_TYPE__KEEP_ALIVE);
  w.U8(0);
  w.U64(sender);
  return Done(w);
}

// Unlike the fixed-length packets, a longer one is accepted and the bytes after the sender are
// ignored. The byte after the kind must be 0.
bool DecodeKeepAlive(const uint8_t* data, size_t size, uint64_t transport_sender) {
  if (data == nullptr || size < kKeepAliveBytes || data[0] != NET_REQUEST_TYPE__KEEP_ALIVE) return false;
  BeReader r(data + 1, size - 1);
  const uint32_t zero = r.U8();
  const uint64_t named = r.U64();
  return r.ok() && zero == 0 && named == transport_sender;
}

// Request and response share one layout and differ only in the kind, which the caller sets.
size_t EncodeEcho(const EchoPacket& p, uint8_t out[kEchoBytes]) {
  BeWriter w(out, kEchoBytes);
  w.U8(p.kind);
  w.U64(p.a);
  w.U8(p.b);
  w.U64(p.c);
  return Done(w);
}

// Takes no transport sender: the fields are handed over as they came, and any comparison is up to
// the caller.
bool DecodeEcho(const uint8_t* data, size_t size, EchoPacket* out) {
  if (!data || size != kEchoBytes) return false;
  if (data[0] != NET_REQUEST_TYPE__ECHO_REQUEST && data[0] != NET_REQUEST_TYPE__ECHO_RESPONSE) return false;
  BeReader r(data, size);
  EchoPacket p;
  p.kind = static_cast<uint8_t>(r.U8());
  p.a = r.U64();
  p.b = static_cast<uint8_t>(r.U8());
  p.c = r.U64();
  if (!r.ok()) return false;
  *out = p;
  return true;
}

size_t EncodePing(uint8_t kind, uint32_t sequence, uint8_t out[kPingBytes]) {
  BeWriter w(out, kPingBytes);
  w.U8(kind);
  w.U32(sequence);
  return Done(w);
}

// Both outputs stay untouched when the length or kind is wrong. The kind is handed back because
// pings and their responses come through this one function.
bool DecodePing(const uint8_t* data, size_t size, uint8_t* kind, uint32_t* sequence) {
  if (!data || size != kPingBytes) return false;
  if (data[0] != NET_REQUEST_TYPE__PING && data[0] != NET_REQUEST_TYPE__PING_RESPONSE) return false;
  BeReader r(data + 1, size - 1);
  *sequence = r.U32();
  *kind = data[0];
  return r.ok();
}

}  // namespace online
