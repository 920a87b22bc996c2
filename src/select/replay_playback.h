// Public header of src/select (namespace selection).
// A replay set up to play: the battle is made ready exactly as the match
// it recorded was (both sides' characters, colours and the selection's
// fourth value in the selection records and the battle players, the
// stage, the music, the versus mode, the recorder playing the replay back
// with the replay's rules), so that the battle preparation that follows
// loads those fighters and the battle fights as the recording did.
//
// The numbers come from a stored file: a character the table does not
// have, a colour or music number out of range or a stage the battle does
// not know is refused before anything is changed.
#pragma once

#include <cstdint>
#include <string>

#include "battle/input/chara_input.h"
#include "battle/base/replay_file.h"

namespace battle {
class BattleView;
struct BtlCarriedRecords;
}  // namespace battle

namespace selection {

// What a replay may name beside the character table and the stages: the
// 50 colours (42 to 49 the custom ones) and the 200 music numbers.
inline constexpr uint32_t kReplayColourLimit = 50;
inline constexpr int32_t kReplayMusicLimit = 200;

// The checks alone, nothing changed: false, with `message` saying what,
// for a replay without rounds, a character the table does not have, a
// colour or music number out of range or a stage the battle does not know.
bool ReplayPlayback_Check(const battle::ReplayHeader& header, const battle::ReplayInputData& replay,
                          std::string* message);

// False, with `message` saying what was refused and nothing changed, for a
// replay without rounds or naming a character or stage that is not there.
// The battle that plays it (`battle`, and `carried`, the records it
// carries) takes its picks and shows its sides without names.
bool ReplayPlayback_Setup(const battle::ReplayHeader& header, const battle::ReplayInputData& replay,
                          const battle::BattleView& battle, battle::BtlCarriedRecords& carried, std::string* message);

}  // namespace selection
