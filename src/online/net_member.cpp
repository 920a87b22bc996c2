/*
 * Keeps one process-wide source pointer and, while it is null, answers through a fallback object
 * that reports no state and no members, so callers need no null check.
 */
#include "online/net_member.h"

namespace online {
namespace {

class NoNetMembers : public NetMemberSource {
 public:
  int32_t NetworkState() override { return 0; }
  int32_t NetworkEntryKind() override { return 0; }
  bool SessionActive() override { return false; }
  bool Member(int32_t, NetMemberRecord*) override { return false; }
  bool LocalMember(NetMemberRecord*) override { return false; }
};

NoNetMembers g_none;
NetMemberSource* g_source = nullptr;

}  // namespace

// The pointer is borrowed and never deleted here.
void SetNetMemberSource(NetMemberSource* source) { g_source = source; }
NetMemberSource& NetMembers() { return g_source != nullptr ? *g_source : g_none; }

}  // namespace online
