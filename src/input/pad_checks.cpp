/*
 * Answers yes-or-no questions about decide, start and attack presses for the sides that matter in
 * the current game mode. The menu checks and the player button check each pick their sides by
 * their own rule, then take fresh snapshots of those sides. SidePushed does the work for the
 * attack checks, merging pad, keyboard and decide input into one set of bits. Nothing is kept
 * between calls.
 */
#include "input/pad_checks.h"

#include "core/mode_words.h"
#include "input/keyboard_key_states.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"

using namespace core;

namespace input {

bool (*g_SelectSlotIsKindOne)(int32_t side) = nullptr;

namespace {

constexpr int32_t kDecideKeyEntry = 5;
constexpr int32_t kAttackBits = 15;

// Players whose menus count: both in versus, else the active one.
int32_t MenuPlayers(int32_t out[2]) {
  if (g_BtlSetting.GetGameMode() == 1) {
    out[0] = 0;
    out[1] = 1;
    return 2;
  }
  out[0] = g_BtlSceneWords.active_player & 1;
  return 1;
}

int32_t ButtonSides(int32_t out[2]) {
  const int32_t mode = g_BtlSetting.GetGameMode();
  // Not the same split as MenuPlayers: there only mode 1 looks at both players, here every mode
  // but 0, 2 and 3 does.
  if (mode == 0 || mode == 2 || mode == 3) {
    out[0] = g_BtlSceneWords.active_player & 1;
    return 1;
  }
  out[0] = 0;
  out[1] = 1;
  return 2;
}

bool DecideKeyPushed() {
  const int32_t* keys = GetPadKeyConfig(0, false);
  const vrk::KeyboardDevice* kb = vrk::InputDeviceManager::Instance().GetKeyboard();
  return keys[kDecideKeyEntry] != 0 && kb != nullptr && kb->IsPushed(keys[kDecideKeyEntry]);
}

int32_t KeyBlockButtons(int32_t pad) {
  return (pad >= 0 && pad < 2) ? GetKeyBlockButtons(KeyboardKeyStates(), pad) : 0;
}

// The pushed attack bits of one side (decide as bit 0 when no attack button
// is assigned), and whether start or the menu decide was pushed.
bool SidePushed(int32_t side, int32_t* bits) {
  const int32_t pad = GetPlayerPad(side);
  // A side without a pad counts as not pushed and leaves the caller's bits alone.
  if (pad < 0) return false;
  CPadSnapshot net;
  net.ReadNetPad(side);
  const CPadConfigSys& config = GetPadConfig(pad);
  // The pad part is what was pushed this frame, while the keyboard part is what is held, so a held
  // attack key answers on every frame. The mask drops the function key bits 16, 32 and 64.
  int32_t pushed = (config.GetPushedButtons(net, 0) | KeyBlockButtons(pad)) & kAttackBits;
  bool any = pushed != 0;
  const bool unassigned = config.Assignment(0) < 0 && config.Assignment(1) < 0 && config.Assignment(2) < 0 &&
                          config.Assignment(3) < 0;
  if (unassigned && net.IsDecidePushed(1)) {
    any = true;
    pushed |= 1;
  }
  if (net.TestStartButton(1)) any = true;
  CPadSnapshot plain;
  plain.ReadPad(pad, 0);
  if (plain.IsDecidePushed(1)) {
    any = true;
    pushed |= 1;
  }
  // Bits are added to what the caller holds, so it must start from 0. Side 0 on A (1) and side 1
  // on C (4) give 5.
  if (bits != nullptr) *bits |= pushed;
  return any;
}

}  // namespace

bool IsMenuDecidePushed() {
  int32_t players[2];
  const int32_t n = MenuPlayers(players);
  for (int32_t i = 0; i < n; ++i) {
    CPadSnapshot snap;
    snap.ReadNetPad(players[i]);
    if (snap.source != nullptr && snap.IsDecidePushed(1)) return true;
  }
  return DecideKeyPushed();
}

bool IsMenuStartPushed() {
  int32_t players[2];
  const int32_t n = MenuPlayers(players);
  for (int32_t i = 0; i < n; ++i) {
    CPadSnapshot snap;
    snap.ReadNetPad(players[i]);
    if (snap.TestStartButton(1)) return true;
  }
  return false;
}

bool IsPlayerButtonPushed() {
  int32_t sides[2];
  const int32_t n = ButtonSides(sides);
  for (int32_t i = 0; i < n; ++i) {
    if (g_SelectSlotIsKindOne != nullptr && g_SelectSlotIsKindOne(sides[i])) continue;
    if (SidePushed(sides[i], nullptr)) return true;
  }
  return false;
}

bool VsPad_GetBothPushed() {
  bool any = false;
  // True when either side pushed. SidePushed stands before the || so that both sides are read even
  // after the first one answers true.
  for (int32_t side = 0; side < 2; ++side) any = SidePushed(side, nullptr) || any;
  return any;
}

int32_t VsPad_ReadBoth() {
  int32_t bits = 0;
  for (int32_t side = 0; side < 2; ++side) SidePushed(side, &bits);
  return bits & kAttackBits;
}

}  // namespace input
