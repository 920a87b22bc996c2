// Public header of src/online (namespace online): the session message a
// linked machine sends while both players pick on one character select:
// its side's cursor character, colour and whether the pick is final.
//
// The peer's message is read with every field bounded before anything of
// it is kept: its exact length, a side that is the peer's own, a decided
// word of 0 or 1, a colour the select offers and a character this game
// has (the random cell only while the pick is not final). A refused
// message changes nothing and says why. Game thread and receive thread
// alike (pure functions).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "online/select_link.h"

namespace online {

inline constexpr uint8_t kMsgSelectPick = 96;
// {type, 0, u8 side, u8 decided, u16 chara, u8 colour}
inline constexpr size_t kSelectPickMessageBytes = 7;
// The colours a pick may name: the select's own 0-41 and 42-46.
inline constexpr int32_t kSelectPickLastColour = 46;
// What a cursor on the select's random cell reads as.
inline constexpr int32_t kSelectPickRandomCell = 99;

// The character table as a pick is checked against it.
class SelectPickCheck {
 public:
  virtual ~SelectPickCheck() = default;
  // A fighter this game has and can load.
  virtual bool IsFighter(int32_t chara) = 0;
};

// The message of a side's pick: false when a field does not fit its wire
// form (a side other than 0 or 1, a character outside 0 .. 65535, a colour
// outside 0 .. 255); out holds kSelectPickMessageBytes.
bool WriteSelectPickMessage(int32_t side, const SelectPick& pick, uint8_t* out);
// A pick some other machine sent, bounded whatever carried it (this
// message, or a room's pick): a decided word of 0 or 1, a colour the select
// offers, a fighter the check knows (the random cell only while the pick is
// not final). False and why when not.
bool CheckSelectPick(const SelectPick& pick, SelectPickCheck& check, std::string* why);

// The peer's message (its type byte first): true with the pick when every
// field is in bounds for a peer on peer_side; else false and why.
bool ReadSelectPickMessage(const uint8_t* data, size_t length, int32_t peer_side, SelectPickCheck& check,
                           SelectPick* out, std::string* why);

}  // namespace online
