// Public header of src/battle/objects (namespace battle).
// Frame entry, patterns and draw priority of battle objects.
//
// A battle object plays a pattern of its character data frame by frame.
// Entering a new pattern or frame (from the animation step of the character
// update, a script's SetPattern or an object's creation) turns the frame's
// properties into object state: attack and hurt box presence, attack
// activity, counter-hit kind, draw priority and the frame's motion. The
// per-frame questions other code asks (may the object act, may it cancel,
// which guard bits it has) are answered here from the current frame and the
// running timed overrides.
//
// Where the frame record keeps what: the draw-priority kind is the image's
// "AFPR" value and the loop count its loop count; the state block is the
// attribute block: posture, "ASCN" the normal and "ASCS" the special cancel
// kind, "ASAA" the attack activity, "ASMV" the moveable flag, "ASCT" the
// counter-hit kind, "ASF0" the attribute flags (cancel bits 0x01 and 0x08,
// 0x10 keep hit status, guard bits 0x100/0x200/0x400, 0x40000000 keep linked
// objects, 0x80000000 invert the moveable test), its movement record the
// frame's motion and "ASMX" its speed limit, its extra record the
// oscillation. Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BtlObjectsState;

struct CHARA_DATA;

}  // namespace battle

namespace chardata { struct Mrv6Frame; }

namespace battle {

// Attribute flags of a frame ("ASF0").
inline constexpr int32_t kFrameAttrCancelA = 0x01;
inline constexpr int32_t kFrameAttrCancelB = 0x08;
inline constexpr int32_t kFrameAttrKeepHitStatus = 0x10;
inline constexpr int32_t kFrameAttrGuardBits = 0x700;
inline constexpr int32_t kFrameAttrKeepLinked = 0x40000000;
inline constexpr uint32_t kFrameAttrInvertMoveable = 0x80000000u;

// Its part of the battle state image: 4 bytes big-endian; both return 4.
int32_t PatternSerial_Save(BtlObjectsState& objects, uint8_t* block);
int32_t PatternSerial_Load(BtlObjectsState& objects, const uint8_t* block);

// Plays (pattern, frame) from its start; -1 keeps the current one. A new
// pattern runs the pattern-change work, either runs the frame-entry work.
void Chara_SetPattern(BtlObjectsState& objects, CHARA_DATA* object, int32_t pattern, int32_t frame);
int32_t Chara_SetPatternStart(BtlObjectsState& objects, CHARA_DATA* object, int32_t pattern);
int32_t Chara_GetCurrentPattern(const CHARA_DATA* object);
// The pattern-change work: a new serial, the counter-hit kind and the landed
// flag forgotten, the pattern's timed overrides and linked objects ended.
void Chara_EnterPattern(BtlObjectsState& objects, CHARA_DATA* object);
// The frame-entry work: box presence, draw priority, attack activity,
// counter-hit kind, the frame's timed overrides ended, the frame's motion.
void Chara_EnterFrame(BtlObjectsState& objects, CHARA_DATA* object);
// Puts the animation on a frame that exists (frame 0 of its pattern, else
// pattern 0 frame 0).
void Chara_ValidateAnimFrame(CHARA_DATA* object);
// Looks the current pattern, frame and attack data up again and sets the
// box presence bytes; answers whether the frame has hurt boxes.
int32_t Chara_RefreshFrameFlags(CHARA_DATA* object);
// Every existing fighter's frame links again (after a state load).
void Btl_RefreshPlayerFrameData(BtlObjectsState& objects);
// The frame's two box flag sets: A, it has attack data and at least one
// attack box; B, it has at least one hurt box. False without a frame.
bool Chara_HasFlagInSetA(const CHARA_DATA* object);
bool Chara_HasFlagInSetB(const CHARA_DATA* object);
// The counter-hit kind from the running override, else the frame.
int32_t Chara_UpdateCounterHitFlag(CHARA_DATA* object);
// After the animation loop of a step: posture, and for an object that can
// act the hit state of its last move forgotten.
void Chara_AfterFrame(CHARA_DATA* object);

// May the object act: the running `moveable` override, else `moveable_ex`,
// else the frame's moveable flag; false without a frame.
bool Chara_IsMoveAble(const CHARA_DATA* object);
// 255 when the object can act; else 1 when one of the cancel kinds in the
// mask allows a cancel now, else 0.
int32_t Chara_CheckCancel(const CHARA_DATA* object, int32_t mask);
int32_t Chara_GetGuardBits(const CHARA_DATA* object);
// `a`, or its negation where the frame (or the running `as_flags`) inverts it.
int32_t Chara_ResolveSideFlag(const CHARA_DATA* object, int32_t a);
bool Chara_CannotAct(const CHARA_DATA* object);

// Draw priority by kind (1 front, 2 back for a fighter; the effect bands for
// effect objects), then `add` for an effect object.
void Chara_SetDrawPriority(BtlObjectsState& objects, int32_t kind, CHARA_DATA* object, int32_t add);

// The current frame's attribute block value (0 without a frame or block).
int32_t Chara_FrameAttrFlags(const CHARA_DATA* object);

}  // namespace battle
