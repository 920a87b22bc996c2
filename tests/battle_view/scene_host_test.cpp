// The battle's scene host leaves a finished match for the win demo unless
// the keeper it was built with says a run of the shell's own holds the
// battle.
#include <gtest/gtest.h>

#include "battle_view/battle_scene.h"

namespace {

bool g_keeps = false;
bool Keeper() { return g_keeps; }

TEST(DispatcherSceneHost, AFinishedMatchLeavesUnlessTheKeeperHoldsIt) {
  struct Case {
    bool (*keeper)();
    bool keeps;
    bool leaves;
  };
  const Case cases[] = {{nullptr, false, true}, {Keeper, false, true}, {Keeper, true, false}};
  for (const Case& c : cases) {
    g_keeps = c.keeps;
    battle_view::DispatcherSceneHost host(c.keeper);
    EXPECT_EQ(host.LeavesFinishedMatch(), c.leaves) << (c.keeper != nullptr) << c.keeps;
  }
  g_keeps = false;
}

}  // namespace
