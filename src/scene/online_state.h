// The shared online state that battle code, the play records and the online
// battle hooks read: whether a network battle runs, which side this machine
// and its peer control, the kind of online play, the room session and the
// network scene kind. The online match flow and the network menus write
// these words; everything else only reads them.
#pragma once

#include <cstdint>

// A network battle runs.
extern int32_t NetOnlineFlag;
// The side this machine controls; negative while it only watches.
extern int32_t NetLocalSide;
// The side the peer controls.
extern int32_t NetRemoteSide;
// 1 matchmaking, 2 room match.
extern int32_t NetOnlineMode;
// With mode 1: 1 ranked match, 2 another kind without win counts.
extern int32_t NetOnlineSubMode;
extern int32_t NetRoomSessionActive;
// The network flow's scene kind (24 = online battle; 6, 7, 19, 20, 26 are
// room states the end-of-battle check reads and writes).
extern int32_t NetSceneKind;

// Back to the offline values (tests, and the network menu when it leaves).
void ResetNetOnlineState();
