// Public header of src/netlobby (namespace netlobby): the lobby, which keeps
// the network member records of the players in a session
// (online/net_member.h).
//
// Not built yet. Its plain source keeps no record and runs no session: an
// online match's side profiles load from their files as offline ones do,
// and the first time a running network battle asks for a record it says
// "network member records is not built yet" once. With no network state and
// no entry kind, an online battle's result card never shows. Game thread
// only.
#pragma once

#include "online/net_member.h"

namespace netlobby {

class NotBuiltNetLobby : public online::NetMemberSource {
 public:
  int32_t NetworkState() override { return 0; }
  int32_t NetworkEntryKind() override { return 0; }
  bool SessionActive() override { return false; }
  bool Member(int32_t side, online::NetMemberRecord* out) override;
  bool LocalMember(online::NetMemberRecord* out) override;
};

NotBuiltNetLobby& NetLobby();

}  // namespace netlobby
