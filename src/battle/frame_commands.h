// Public header of src/battle (namespace battle).
// Frame commands: the typed entries ("IF" blocks, a type and ten
// parameters) a character-data frame carries so that the data itself reacts
// to what happens while the frame shows: a hit landed or suffered, the
// owner's lever and buttons, a random draw, boxes overlapping another
// object. A command may jump to another frame or pattern, capture, lock onto
// or reach another object, pull the other side, steer, or set the owner's
// projectile counts and user parameters.
//
// Chara_RunHitInterrupt (battle/hit_pass.h) runs the commands of the current
// frame that belong to its pass after the move's "HitInterrupt" phase. Each
// type runs in one pass (FrameCmd_TriggerClass): most in the pass after hit
// resolution (0), the capture, reflect and contact types before detection
// (1), the lock in every pass. Types not listed in the .cpp do nothing.
// Game thread only; everything a command changes lives in the objects.
#pragma once

#include <cstdint>

namespace battle {

struct CBtlCmdRecord;
struct CHARA_DATA;

}  // namespace battle

namespace chardata { struct Mrv6ConditionBlock; }

namespace battle {

// The pass a command type runs in: 0, 1, or 255 for every pass.
inline constexpr int32_t kFrameCmdEveryPass = 255;
int32_t FrameCmd_TriggerClass(int32_t type);

// Runs the frame commands of the object's current frame whose pass is
// `trigger` (or every pass), by index; the frame is read again after each,
// so a command that changes the frame continues with the next index of the
// new frame's list.
void Chara_RunFrameCommands(CHARA_DATA* object, int32_t trigger);
// Executes one command for the object whose frame holds it. Returns 1.
int32_t Chara_ExecObjectCommand(CHARA_DATA* object, const chardata::Mrv6ConditionBlock& command);

// An object past a screen edge (`edge` 0 left, 1 right, 2 top limit, 3
// bottom limit, the camera's) goes back along its own path to it: the
// crossing axis lands on the edge and the other moves in proportion to the
// object's speeds (single precision, truncated). An object without speed
// on the crossing axis stays where it is. True when it was past the edge.
bool Chara_ScreenEdgeCorrection(CHARA_DATA* object, int32_t edge);

// The owner's projectile count of code g (1 to 99): counter (g mod 100) / 10
// loses g mod 10, not below 0. Codes of 0 or less do nothing.
void Chara_GiveBackFireball(CHARA_DATA* object, int32_t code);

// The contact test of the command-taking types (11 and 35): never while the
// object is being hit, the round's input is shut or its fighter's input is
// locked; kind 1 needs any contact (0xF), 2 a hit, 3 a hit or guard
// (0x5); flags 0x1 and 0x2 need the other party on the ground or in the air.
bool Chara_CheckHitCondition(const CHARA_DATA* object, int32_t kind, int32_t flags);

// The first of `count` command numbers (0 skipped) the object's fighter
// has entered, from its command table; a computer-controlled fighter enters
// none but tries them in a drawn order (the list is reordered in place) and
// takes the first its table holds. With start_flag 0 or more the command's
// move is reserved for the object at priority 0. Null when none.
const CBtlCmdRecord* Chara_TryCommands(CHARA_DATA* object, int32_t* numbers, int32_t count, int32_t start_flag);

// The hit-status test of the hit-conditioned types (3 and 38): a contact
// recorded, the attack spent, the mask of (p2 mod 100) sharing a bit with
// the hit status and p3 naming the other party's posture (1 ground, 2 air).
bool FrameCmd_HitCondition(const CHARA_DATA* object, int32_t type, int32_t p2, int32_t p3);

// The lever and button test of the input-conditioned types (6 and 7):
// direction code, button mask, flags (0x1 invert, 0x2 first input word,
// 0x4 any button, 0x8/0x10 only on the ground/in the air while being hit,
// 0x20 only after a contact).
bool Chara_CheckInputCondition(CHARA_DATA* object, int32_t direction, int32_t buttons, int32_t flags);

// The first object (fighters, then with passes 2 the effect objects) other
// than the caller, on the chosen side (0 the other, 1 the same, else any)
// and alive, whose boxes of kind `target_kind` overlap the caller's boxes of
// kind `own_kind` (0 attack boxes, 1 the push box, 2 the hurt boxes, k of 3
// or more the single extra box k + 6). Null when none.
CHARA_DATA* Btl_FindBoxTarget(CHARA_DATA* caller, int32_t own_kind, int32_t target_kind, int32_t side_filter,
                              int32_t passes, int32_t state_filter);

}  // namespace battle
