// Public header of src/online (namespace online): the room's calls out of
// its protocol as the running game answers them.
//
// The network services own one ServicesRoomHost and give it to their room
// layer. Its sounds are "normal_se" cues through the services' host, its
// messages open on the services' shared network dialog, its attribute
// refresh is the session tasks' room property update over the services'
// network layer, the battle link it reports is the one the services' host
// makes (the network session of a room battle), a member's direct link is
// closed in the rollback session's peer table, and the members it counts
// are the session member table's.
//
// The room calls every method from its frame with the room mutex and its
// member table's mutex held: none of them reads the room back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/room_layer.h"
#include "online/session_tasks.h"

namespace rollback {
class PeerTable;
}

namespace online {

class CNetwork;
class CNetworkCommonDialog;
class NetChannel;
class NetServicesHost;

// The members' part of the refresh: per slot the member id (14 bytes) and
// the character (16 bits, 0xFFFF for none), 144 bytes big-endian.
inline constexpr size_t kRoomMembersPropertyBytes = kRoomSlots * 16;
size_t WriteRoomMembersProperty(const CNetMemberId (&ids)[kRoomSlots], const int32_t (&characters)[kRoomSlots],
                                uint8_t* out, size_t capacity);

class ServicesRoomHost : public RoomHost {
 public:
  ServicesRoomHost(CNetwork& network, CNetworkCommonDialog& dialog, NetServicesHost& host, rollback::PeerTable& peers,
                   NetChannel& channel);

  // What the owner's refresh publishes beside the members: the room's
  // search attributes, its text and its information block (the session's
  // first property). Set by whoever made the room, before it opens.
  void SetPublication(const IntAttributes& ints, const std::string& text, const std::vector<uint8_t>& info);

  bool StartAttributeRefresh(const CNetMemberId (&ids)[kRoomSlots], const int32_t (&characters)[kRoomSlots]) override;
  bool PollAttributeRefresh() override;
  int32_t AttributeRefreshResult() override;
  void ClearAttributeRefresh() override;
  void OpenNetworkDialog(int32_t message, int32_t argument) override;
  void PlaySound(int32_t id) override;
  int32_t BattleLinkState() override;
  bool BeginBattleLink(int32_t side, uint64_t opponent, uint32_t serial) override;
  void ClosePeerLink(uint64_t member) override;
  int32_t SessionMemberCount() override;

  const RoomPropertyTask& refresh() const { return task_; }
  // The members' block the last refresh carried.
  const std::vector<uint8_t>& last_members_property() const { return members_property_; }

 private:
  CNetwork& network_;
  CNetworkCommonDialog& dialog_;
  NetServicesHost& host_;
  rollback::PeerTable& peers_;
  NetChannel& channel_;
  RoomPropertyTask task_;
  IntAttributes ints_;
  std::string text_;
  std::vector<uint8_t> info_;
  std::vector<uint8_t> members_property_;
};

}  // namespace online
