// The battle runner's input files: any text is either refused with a
// message that names a line of it, or read into runs that the writer writes
// back to a text reading the same frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "battle/base/runner_input.h"

namespace {

// Every button a file can hold: the attacks, the pause, the training's two
// function buttons, the right trigger and the right shoulder. A bit beyond
// these would reach the pads unnamed.
constexpr uint16_t kKnownButtons = battle::kRunnerButtonA | battle::kRunnerButtonB | battle::kRunnerButtonC |
                                   battle::kRunnerButtonD | battle::kRunnerButtonPause | battle::kRunnerButtonFn1 |
                                   battle::kRunnerButtonFn2 | battle::kRunnerButtonTrigger | battle::kRunnerButtonR1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  battle::InputScript script;
  std::string error;
  if (!script.Parse(text, &error)) {
    if (error.rfind("line ", 0) != 0) __builtin_trap();
    if (script.Length() != 0) __builtin_trap();  // a refused text keeps nothing
    return 0;
  }
  battle::InputScript again;
  if (!again.Parse(script.Write(), &error)) __builtin_trap();
  if (again.Length() != script.Length() || again.Runs().size() != script.Runs().size()) __builtin_trap();
  for (size_t i = 0; i < script.Runs().size(); ++i) {
    const battle::InputRun& run = script.Runs()[i];
    if (!(again.Runs()[i].input == run.input) || again.Runs()[i].frames != run.frames) __builtin_trap();
    for (const battle::PlayerInput& p : run.input.players) {
      if (p.direction < 1 || p.direction > 9 || (p.buttons & ~kKnownButtons) != 0) __builtin_trap();
    }
  }
  return 0;
}
