// Script phases and move changes: how a battle object's current move runs.
//
// A move is a table of the owning character's script ("Mv_Neutral", ...); the
// engine calls its functions at fixed points: "Init" when the move starts,
// "FrameUpdate" and "Update" every frame, "HitInterrupt" when a hit event
// concerns the object, "LastUpdate" when the move is left, "Finalize" when
// the move asked to finish. Scripts never receive the object: they read it
// from the top of the battle status stack, pushed around every call.
//
// A move change is never immediate: scripts and engine code store a request
// in the object's pending move (`next_move`, refused while a pending request
// of higher priority waits; at equal priority the newer wins) and the
// character update applies it through Chara_CallLastUpdate. A request named
// "..." ends the object instead of starting a move.
//
// A missing move table or phase function is no error: nothing runs there. A
// phase that raises a script error ends that call only; the object stays in
// its move and the battle goes on. Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BtlObjectsState;

struct CHARA_DATA;
class CBtlMoveList;

// The object's character script: its own `player`'s, else its owner's
// player's. Null when there is none.
CBtlMoveList* Chara_GetMoveList(const CHARA_DATA* object);

// The per-frame phases: 0 when the object does not exist, else 1 (also when
// the move has no such function or the current move has ended). FrameUpdate
// runs only while the move has not asked to finalize and counts its calls.
// Each then runs the pending Finalize.
int32_t Chara_CallHitInterrupt(BtlObjectsState& objects, CHARA_DATA* object);
int32_t Chara_CallFrameUpdate(BtlObjectsState& objects, CHARA_DATA* object);
int32_t Chara_CallUpdate(BtlObjectsState& objects, CHARA_DATA* object);
// The same two for an object the caller has just found existing (and
// nothing since could end it): the step asks them of every object, and
// the existence test is then spared.
int32_t Chara_CallFrameUpdateExisting(BtlObjectsState& objects, CHARA_DATA* object);
int32_t Chara_CallUpdateExisting(BtlObjectsState& objects, CHARA_DATA* object);
// When the move asked to finalize (state 1): its "Finalize" runs and the
// state becomes 255; an object with no current move name is ended instead.
// Always 1.
int32_t Chara_CallFinalize(BtlObjectsState& objects, CHARA_DATA* object);

// With apply 0: 1 when a pending request with a name waits. With apply 1: the
// move change ("LastUpdate" of the old move, the old move kept as the last
// move, the request adopted, a new serial and "Init"); 1 when it happened,
// 0 when no name was pending (the pending request is cleared either way).
int32_t Chara_CallLastUpdate(BtlObjectsState& objects, CHARA_DATA* object, int32_t apply);

// Offers a request for `name` (none for null) with `priority` to the pending
// move: 1 when taken, 0 when a pending request of higher priority stays.
int32_t Chara_ReserveMove(CHARA_DATA* object, const char* name, int32_t priority);

// The object's move serial (the number its current move got at "Init") and
// the battle-wide counter behind it: 0 at program start, the next serial is
// counter + 1, and 0 is never given (0xFFFFFFFF is followed by 1).
uint32_t Chara_GetMoveSerial(const CHARA_DATA* object);
// The counter's part of the battle state image: 4 bytes big-endian.
int32_t MoveSerial_Save(BtlObjectsState& objects, uint8_t* block);
int32_t MoveSerial_Load(BtlObjectsState& objects, const uint8_t* block);

}  // namespace battle
