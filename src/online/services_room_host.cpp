/*
 * Answers the room layer's outward calls by passing each on to the service that owns the matter:
 * dialog, sound, battle link, peer table or session. The attribute refresh alone spans several
 * frames and keeps state here. Its order is SetPublication, StartAttributeRefresh,
 * PollAttributeRefresh until it returns false, AttributeRefreshResult, then ClearAttributeRefresh.
 */
#include "online/services_room_host.h"

#include "online/net_channel.h"
#include "online/network_dialog.h"
#include "online/network_layer.h"
#include "online/net_services_host.h"
#include "online/standing_bytes.h"
#include "rollback/peer_message.h"

namespace online {

size_t WriteRoomMembersProperty(const CNetMemberId (&ids)[kRoomSlots], const int32_t (&characters)[kRoomSlots],
                                uint8_t* out, size_t capacity) {
  BeWriter w(out, capacity);
  for (int32_t s = 0; s < kRoomSlots; ++s) {
    ids[s].Write(w);
    const int32_t c = characters[s];
    // Characters outside 0 to 0xFFFE become the "none" mark instead of being cut to 16 bits: 70000
    // would otherwise go out as 4464, another character.
    w.U16(c < 0 || c > 0xFFFE ? 0xFFFFu : static_cast<uint32_t>(c));
  }
  // A buffer too small for all slots gives 0, so a partly written block is not reported as usable.
  return w.ok() ? w.pos() : 0;
}

ServicesRoomHost::ServicesRoomHost(CNetwork& network, CNetworkCommonDialog& dialog, NetServicesHost& host,
                                   rollback::PeerTable& peers, NetChannel& channel)
    : network_(network), dialog_(dialog), host_(host), peers_(peers), channel_(channel), task_(network) {}

void ServicesRoomHost::SetPublication(const IntAttributes& ints, const std::string& text,
                                      const std::vector<uint8_t>& info) {
  ints_ = ints;
  text_ = text;
  info_ = info;
}

bool ServicesRoomHost::StartAttributeRefresh(const CNetMemberId (&ids)[kRoomSlots],
                                             const int32_t (&characters)[kRoomSlots]) {
  members_property_.assign(kRoomMembersPropertyBytes, 0);
  // The block has its full size while it is written and is then cut to the length written, which
  // leaves it empty if writing failed.
  members_property_.resize(
      WriteRoomMembersProperty(ids, characters, members_property_.data(), members_property_.size()));
  task_.Prepare(true, ints_, text_, info_, members_property_);
  // A session this machine did not make, or one gone, fails at once.
  return task_.state() == RoomPropertyTask::kRunning;
}

bool ServicesRoomHost::PollAttributeRefresh() {
  task_.Poll();
  return task_.state() == RoomPropertyTask::kRunning;
}

int32_t ServicesRoomHost::AttributeRefreshResult() {
  // Ask once polling has ended: a task still running with no result code also reads as
  // kTaskStartRefused.
  if (task_.state() == RoomPropertyTask::kDone) return 0;
  // A refresh that never ran is no success either.
  return task_.result() != 0 ? task_.result() : kTaskStartRefused;
}

void ServicesRoomHost::ClearAttributeRefresh() { task_.Reset(); }

void ServicesRoomHost::OpenNetworkDialog(int32_t message, int32_t argument) { dialog_.Open(message, argument, 0); }

void ServicesRoomHost::PlaySound(int32_t id) { host_.PlaySystemSound(id); }

int32_t ServicesRoomHost::BattleLinkState() { return host_.RoomBattleLinkState(); }

bool ServicesRoomHost::BeginBattleLink(int32_t side, uint64_t opponent, uint32_t serial) {
  // The session attached to channel 0 is the one the battle link state is
  // read from.
  return channel_.BeginRoomBattleLink(side, opponent, serial);
}

void ServicesRoomHost::ClosePeerLink(uint64_t member) {
  // Id 0 stands for no member, so there is no link to look up.
  if (member != 0) peers_.ClosePeerById(member);
}

int32_t ServicesRoomHost::SessionMemberCount() { return network_.session().table().member_count(); }

}  // namespace online
