// The running battle's host set with another computer player in it, for a
// scope: a test hands the battle a whole set, as the shell hands in its own,
// and the set that stood before comes back when the scope ends.
#pragma once

#include "battle/battle_proc.h"
#include "battle/input/chara_input.h"

namespace test_support {

class WithCpuHost {
 public:
  explicit WithCpuHost(battle::CpuInputSource& cpu) : saved_(battle::BtlProc_Hosts()) {
    battle::BtlHosts hosts = saved_;
    hosts.cpu = &cpu;
    battle::BtlProc_SetHosts(hosts);
  }
  ~WithCpuHost() { battle::BtlProc_SetHosts(saved_); }
  WithCpuHost(const WithCpuHost&) = delete;
  WithCpuHost& operator=(const WithCpuHost&) = delete;

 private:
  battle::BtlHosts saved_;
};

}  // namespace test_support
