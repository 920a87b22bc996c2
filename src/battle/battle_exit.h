// Public header of src/battle (namespace battle).
// The battle's exit requests. A battle never changes the scene in the
// middle of its step: whoever wants it to end or start again (the match
// end, the pause menu, replay playback, the lessons, a versus challenge)
// stores a code in one word, and the end of every updating battle frame
// acts on it (BtlExitRequest_Process): the replay round rewound, the next
// round, the versus challenge, or the battle left for the win demo, the
// battle preparation, the ending or, in the attract loop, the logos or the
// title, with "DemoBattle DemoOut" in the battle log on every leave.
//
// The word is battle state: it travels in the state image, so that a frame
// stepped again asks what it asked the first time. Game thread only.
#pragma once

#include <cstdint>

namespace battle {

inline constexpr int32_t kBtlExitNone = 0;
inline constexpr int32_t kBtlExitWinDemo = 1;            // a match's end: the win demo
inline constexpr int32_t kBtlExitWinDemoRouteDone = 2;  // the route marked finished
inline constexpr int32_t kBtlExitNextBattle = 3;         // the battle preparation for the next one
inline constexpr int32_t kBtlExitEnding = 13;            // the route marked finished
inline constexpr int32_t kBtlExitAttractTitle = 100;
inline constexpr int32_t kBtlExitReplayRewind = 200;
inline constexpr int32_t kBtlExitChallenge = 254;
inline constexpr int32_t kBtlExitNextRound = 255;
// Any other nonzero code leaves for the win demo.

// The scenes a leave goes to.
inline constexpr int32_t kBtlExitSceneTitle = 3;
inline constexpr int32_t kBtlExitSceneLogos = 10;
inline constexpr int32_t kBtlExitSceneEnding = 11;
inline constexpr int32_t kBtlExitSceneWinDemo = 12;
inline constexpr int32_t kBtlExitScenePrep = 15;
// The title's entry code when a replay has no round left.
inline constexpr int32_t kBtlExitTitleReplayEnd = 100;

// The word lives in the battle's record (BattleState::BtlExitRequest).
void BtlExitRequest_Set(int32_t code);
// 0 and the word's address.
int32_t* BtlExitRequest_Clear();
// The word in the state image: four big-endian bytes; both return 4.
inline constexpr int32_t kBtlExitRequestImageSize = 4;
int32_t BtlExitRequest_Save(uint8_t* block);
int32_t BtlExitRequest_Load(const uint8_t* block);

// False in the timed training (game mode 0, kind 1) and in game modes 3, 4
// and 5, whose rounds go on by their own flow.
bool Btl_AdvanceRoundAllowed();

// Acts on the stored code at the end of an updating battle frame. 1 when
// the battle was left (or, online, its network words reset), else 0.
int32_t BtlExitRequest_Process();

// The match's end, handed over by the finish sequence: single play and
// versus ask to leave for the win demo (kBtlExitWinDemo), unless a request
// of the same frame came first. The attract loop, training and the lessons
// end by their own flow, a replay played back stays on its last frame, and
// so does a battle whose scene host keeps finished matches.
void BtlExitRequest_AskMatchEnd();

}  // namespace battle
