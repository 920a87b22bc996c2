// The battle's flags that the frame reads each frame.
//
// The battle sets the input freeze while it must not see new input (the
// frame then updates no input in the battle scene), and the keep-target flag
// when the render target it bound during its update must stay bound (the
// frame then does not restore or clear the main target). The frame clears
// the keep-target flag before each dispatch.
#pragma once

namespace battle {

bool IsInputFrozen();
void SetInputFrozen(bool frozen);

bool KeepTargetFlag();
void SetKeepTargetFlag();
void ClearKeepTargetFlag();

}  // namespace battle
