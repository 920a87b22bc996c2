/*
 * Both record calls report the same feature name and return false, leaving the caller's record
 * untouched; one lobby is created on first use.
 */
#include "netlobby/net_lobby.h"

#include "scene/not_built.h"

namespace netlobby {

bool NotBuiltNetLobby::Member(int32_t, online::NetMemberRecord*) {
  scene::ReportNotBuiltOnce("network member records");
  return false;
}

bool NotBuiltNetLobby::LocalMember(online::NetMemberRecord*) {
  scene::ReportNotBuiltOnce("network member records");
  return false;
}

NotBuiltNetLobby& NetLobby() {
  static NotBuiltNetLobby lobby;
  return lobby;
}

}  // namespace netlobby
