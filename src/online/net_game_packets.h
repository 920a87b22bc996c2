// Public header of src/online (namespace online): the control packets of
// the game's own channel 0, as the receive step reads them and the match
// flow, the relay and the room layer write them.
//
// The first byte of a packet is its kind; every field after it is
// big-endian and 64-bit ids go high word first. Each kind has an exact
// size (the relay batch: its records' sizes), and a reader refuses a
// packet of another size, a record that reaches past the packet, or a
// sender id in the body other than the one the storefront delivered the
// packet from: the storefront vouches for that id, the body's is only the
// peer's word. The queued data, acknowledgement, keep-alive and bulk
// kinds are read by their own layers (net_packet_queue.h, the bulk
// transfer); kinds 160 to 162 by rollback/peer_message.h.
//
// Nothing here keeps state or locks; the packets are read in place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "online/standing_bytes.h"

namespace online {

enum NetPacketKind : uint8_t {
  NET_REQUEST_TYPE__LINK_REQUEST = 0,
  NET_REQUEST_TYPE__LINK_RESPONSE = 1,
  NET_REQUEST_TYPE__RELAY_DATA = 2,
  NET_REQUEST_TYPE__RELAY_DATA_CHECKED = 3,
  NET_REQUEST_TYPE__RELAY_RESEND_REQUEST = 4,
  NET_REQUEST_TYPE__RELAY_RESEND_MISSING = 5,
  NET_REQUEST_TYPE__END_REQUEST = 6,
  NET_REQUEST_TYPE__END_RESPONSE = 7,
  NET_REQUEST_TYPE__ROOM_JOIN_REQUEST = 64,
  NET_REQUEST_TYPE__ROOM_JOIN_RESPONSE = 65,
  NET_REQUEST_TYPE__KEEP_ALIVE = 80,
  NET_REQUEST_TYPE__ROOM_SIGNAL = 96,
  NET_REQUEST_TYPE__ECHO_REQUEST = 128,
  NET_REQUEST_TYPE__ECHO_RESPONSE = 129,
  NET_REQUEST_TYPE__PING = 144,
  NET_REQUEST_TYPE__PING_RESPONSE = 145,
  NET_REQUEST_TYPE__GGPO_DATA_REQUEST = 160,
  NET_REQUEST_TYPE__GGPO_DATA_REQUEST_RESPONSE = 161,
  NET_REQUEST_TYPE__BULK_ACK = 252,
  NET_REQUEST_TYPE__BULK_DATA = 253,
  NET_REQUEST_TYPE__QUEUE_ACK = 254,
  NET_REQUEST_TYPE__QUEUE_DATA = 255,
};

// Whole sizes, kind byte included.
inline constexpr size_t kLinkRequestBytes = 11;
inline constexpr size_t kNetMatchingRecordBytes = 92;
inline constexpr size_t kLinkRequestOpenBytes = kLinkRequestBytes + kNetMatchingRecordBytes;
inline constexpr size_t kLinkResponseBytes = 14;
inline constexpr size_t kRelayBatchHeaderBytes = 11;
inline constexpr size_t kRelayRecordHeaderBytes = 7;
inline constexpr size_t kRelayControlBytes = 15;
inline constexpr size_t kEndRequestBytes = 9;
inline constexpr size_t kEndResponseBytes = 10;
inline constexpr size_t kRoomJoinRequestBytes = 21;
inline constexpr size_t kRoomJoinResponseBytes = 14;
inline constexpr size_t kRoomSignalBytes = 9;
inline constexpr size_t kEchoBytes = 18;
inline constexpr size_t kPingBytes = 5;
// A relay record, header included, fits one slot of the relay's rings.
inline constexpr size_t kRelayRecordMaxBytes = 256;
inline constexpr size_t kRelayEntryBytes = 13;

// Link answers.
inline constexpr uint8_t kLinkRefused = 0;
inline constexpr uint8_t kLinkAccepted = 1;
inline constexpr uint8_t kLinkTryAgain = 2;
// Room join answers.
inline constexpr uint8_t kJoinAccepted = 0;
inline constexpr uint8_t kJoinRefusedListed = 1;
inline constexpr uint8_t kJoinRefusedPresent = 2;
inline constexpr uint16_t kJoinNoSlot = 65535;

// What an open host needs to know of a requester before it links.
struct NetMatchingRecord {
  uint8_t quitter = 0;
  uint8_t avoids_quitters = 0;
  uint16_t filter_word = 0;
  uint16_t restricts_filter = 0;
  uint16_t option_a = 0;
  uint16_t avoids_remembered = 0;
  uint64_t account = 0;
  uint64_t remembered = 0;
  uint16_t option_b = 0;
  uint8_t text[64] = {};
};
void NetMatchingRecord_Write(const NetMatchingRecord& record, BeWriter& w);
bool NetMatchingRecord_Read(BeReader& r, NetMatchingRecord* out);
// The quitter flag from a player's 64-bit disconnect and match counts: the
// threshold is 2 x (matches / 10) from 100 matches on, 20 below.
bool NetMatchingRecord_IsQuitter(uint64_t disconnects, uint64_t matches);

// This machine's side of the acceptance.
struct MatchingSelf {
  bool avoids_quitters = false;
  bool quitter = false;
  bool restricts_filter = false;
  uint16_t filter_word = 0;
  bool avoids_remembered = false;
  uint64_t remembered = 0;
  uint64_t account = 0;
};
// 1 when the requester may be linked, else 0.
int32_t NetMatchingRecord_Accept(const MatchingSelf& self, const NetMatchingRecord& requester);

struct LinkRequest {
  uint64_t sender = 0;
  uint16_t echo = 0;
  bool has_record = false;
  NetMatchingRecord record;
};
size_t EncodeLinkRequest(const LinkRequest& p, uint8_t* out, size_t capacity);
// 11 bytes, or 103 with the matching record.
bool DecodeLinkRequest(const uint8_t* data, size_t size, uint64_t transport_sender, LinkRequest* out);

struct LinkResponse {
  uint64_t sender = 0;
  uint8_t result = 0;
  uint16_t echo = 0;
};
size_t EncodeLinkResponse(const LinkResponse& p, uint8_t out[kLinkResponseBytes]);
bool DecodeLinkResponse(const uint8_t* data, size_t size, uint64_t transport_sender, LinkResponse* out);

// One record of a relay batch, pointing into the packet.
struct RelayRecord {
  uint32_t sequence = 0;
  uint8_t kind = 0;
  uint16_t length = 0;
  const uint8_t* body = nullptr;
  // The whole record (header and body), as the relay's ring keeps it.
  const uint8_t* bytes = nullptr;
  size_t size = 0;
};
struct RelayEntry {
  uint32_t words[3] = {};
  uint8_t flag = 0;
};
struct RelayBatch {
  uint8_t kind = 0;
  uint64_t sender = 0;
  uint8_t tag = 0;
  uint8_t count = 0;
  const uint8_t* records = nullptr;
  size_t records_size = 0;
};
// A batch of kind 2 or 3: its header, and every record checked to lie
// inside the packet, fit a relay slot, and (kinds 0 to 3) hold exactly its
// entry count's entries. A batch with one bad record is refused whole.
bool DecodeRelayBatch(const uint8_t* data, size_t size, uint64_t transport_sender, RelayBatch* out);
// The i-th record of a decoded batch.
bool RelayBatch_Record(const RelayBatch& batch, int32_t index, RelayRecord* out);
// A record's entries (kinds 0 to 3 only): their number, at most `capacity`.
int32_t RelayRecord_Entries(const RelayRecord& record, RelayEntry* out, int32_t capacity);
// Writes one record {u32 sequence, byte kind, u16 length, body}.
size_t EncodeRelayRecord(uint32_t sequence, uint8_t kind, const uint8_t* body, uint16_t length, uint8_t* out,
                         size_t capacity);
// A record of kinds 0 to 3 from its entries: byte count, 13 bytes each.
size_t EncodeRelayEntries(uint32_t sequence, uint8_t kind, const RelayEntry* entries, uint8_t count, uint8_t* out,
                          size_t capacity);

// Kinds 4 and 5: {u64 sender, byte tag, byte 1, u32 sequence}.
struct RelayControl {
  uint8_t kind = NET_REQUEST_TYPE__RELAY_RESEND_REQUEST;
  uint64_t sender = 0;
  uint8_t tag = 0;
  uint32_t sequence = 0;
};
size_t EncodeRelayControl(const RelayControl& p, uint8_t out[kRelayControlBytes]);
bool DecodeRelayControl(const uint8_t* data, size_t size, uint64_t transport_sender, RelayControl* out);

struct EndPacket {
  uint8_t kind = NET_REQUEST_TYPE__END_REQUEST;
  uint64_t sender = 0;
  uint8_t flag = 0;  // kind 7 only
};
size_t EncodeEndPacket(const EndPacket& p, uint8_t out[kEndResponseBytes]);
bool DecodeEndPacket(const uint8_t* data, size_t size, uint64_t transport_sender, EndPacket* out);

struct RoomJoinRequest {
  uint64_t sender = 0;
  uint64_t account = 0;
  uint32_t join_word = 0;
};
size_t EncodeRoomJoinRequest(const RoomJoinRequest& p, uint8_t out[kRoomJoinRequestBytes]);
bool DecodeRoomJoinRequest(const uint8_t* data, size_t size, uint64_t transport_sender, RoomJoinRequest* out);

struct RoomJoinResponse {
  uint8_t result = 0;
  uint64_t sender = 0;
  uint16_t owner_index = 0;
  uint16_t slot = kJoinNoSlot;
};
size_t EncodeRoomJoinResponse(const RoomJoinResponse& p, uint8_t out[kRoomJoinResponseBytes]);
// Also refuses an accepting answer whose slot is not a member slot (0..8).
bool DecodeRoomJoinResponse(const uint8_t* data, size_t size, uint64_t transport_sender, RoomJoinResponse* out);

size_t EncodeRoomSignal(uint64_t sender, uint8_t out[kRoomSignalBytes]);
bool DecodeRoomSignal(const uint8_t* data, size_t size, uint64_t transport_sender);

// Kind 80: [80][0][u64 sender]. The queues' unsequenced packets are the
// same with a payload after it, which the keep-alive reader leaves alone.
inline constexpr size_t kKeepAliveBytes = 10;
size_t EncodeKeepAlive(uint64_t sender, uint8_t out[kKeepAliveBytes]);
bool DecodeKeepAlive(const uint8_t* data, size_t size, uint64_t transport_sender);

// Kinds 128 and 129 carry three words the answer sends back unchanged.
struct EchoPacket {
  uint8_t kind = NET_REQUEST_TYPE__ECHO_REQUEST;
  uint64_t a = 0;
  uint8_t b = 0;
  uint64_t c = 0;
};
size_t EncodeEcho(const EchoPacket& p, uint8_t out[kEchoBytes]);
bool DecodeEcho(const uint8_t* data, size_t size, EchoPacket* out);

// Kinds 144 and 145: the ping sequence.
size_t EncodePing(uint8_t kind, uint32_t sequence, uint8_t out[kPingBytes]);
bool DecodePing(const uint8_t* data, size_t size, uint8_t* kind, uint32_t* sequence);

}  // namespace online
