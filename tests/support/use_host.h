// A test's own provider in the running battle's host set: the whole set is
// handed in again with that one provider in it, as the shell hands in its
// set at start-up (the battle takes no single provider on its own). Null
// puts the headless one back.
#pragma once

#include <type_traits>

#include "battle/battle_proc.h"
#include "battle/headless_hosts.h"

namespace test_support {

template <typename Host>
void UseHost(Host* battle::BtlHosts::*member, std::type_identity_t<Host>* host) {
  battle::BtlHosts hosts = battle::BtlProc_Hosts();
  hosts.*member = host != nullptr ? host : battle::HeadlessHosts().*member;
  battle::BtlProc_SetHosts(hosts);
}

}  // namespace test_support
