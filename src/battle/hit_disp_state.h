// Public header of src/battle (namespace battle).
// The hit and combo displays of both sides change during the battle update
// but are drawn from the state they had at the previous drawing, so the
// screen shows a frame's displays together with the rest of that frame's
// picture. Two 6,144-byte buffers hold images of both sides' displays (the
// same image block 13 of the battle state image holds): each drawing takes a
// snapshot, puts the previous one in place, draws, and puts the current one
// back, so the displays carry on from their own state.
//
// The buffers are drawing state, not battle state: nothing here is saved.
#pragma once

#include <cstdint>

namespace battle {

class BattleView;

// Both sides' displays back to their start (hit_disp.h, combo_disp.h) and
// both buffers empty; run when the battle is set up.
void BtlHitDisp_InitSlots();
// Writes the displays' image into a zeroed buffer, which becomes the
// current one; the old current one (with its valid flag) becomes the
// previous one. An image that does not fit leaves the current buffer
// invalid.
void HitDisp_TakeSnapshot();
// Loads the displays from the current or the previous buffer; false (the
// displays untouched) when that buffer is not valid.
bool HitDisp_RestoreCurrent();
bool HitDisp_RestorePrevious();
// The drawing's frame: the snapshot, the previous state in place (on the
// first drawing after set-up there is none and the current state draws),
// then `draw`, then the current state back.
void HitDisp_DrawDelayed(void (*draw)(const BattleView& view));

}  // namespace battle
