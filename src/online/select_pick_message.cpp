/*
 * Packs a side's pick into a fixed-size message and takes one back from the peer. Writer and
 * reader walk the same fields in the same order, so a change to one needs the other. The reader
 * tests length, type and side before handing the values to CheckSelectPick, and fills the caller's
 * pick only once all of that has passed.
 */
#include "online/select_pick_message.h"

#include "online/net_bytes.h"

namespace online {

bool WriteSelectPickMessage(int32_t side, const SelectPick& pick, uint8_t* out) {
  // Values wider than their field are refused because the casts below would wrap them: fighter
  // 65536 would go out as 0.
  if ((side != 0 && side != 1) || pick.chara < 0 || pick.chara > 0xFFFF || pick.color < 0 || pick.color > 0xFF)
    return false;
  NetWriter w(out, kSelectPickMessageBytes);
  w.U8(kMsgSelectPick);
  w.U8(0);
  w.U8(static_cast<uint8_t>(side));
  // Any nonzero word goes out as 1, since CheckSelectPick on the reading end takes just 0 or 1.
  w.U8(pick.decided != 0 ? 1 : 0);
  w.U16(static_cast<uint16_t>(pick.chara));
  w.U8(static_cast<uint8_t>(pick.color));
  return w.ok() && w.position() == kSelectPickMessageBytes;
}

bool ReadSelectPickMessage(const uint8_t* data, size_t length, int32_t peer_side, SelectPickCheck& check,
                           SelectPick* out, std::string* why) {
  const auto refuse = [why](const std::string& text) {
    if (why != nullptr) *why = text;
    return false;
  };
  if (data == nullptr || length != kSelectPickMessageBytes)
    return refuse("a pick of " + std::to_string(length) + " bytes, not " + std::to_string(kSelectPickMessageBytes));
  NetReader r(data, length);
  const uint8_t type = r.U8();
  r.U8();
  const int32_t side = r.U8();
  const int32_t decided = r.U8();
  const int32_t chara = r.U16();
  const int32_t colour = r.U8();
  if (!r.ok() || type != kMsgSelectPick) return refuse("not a pick message");
  if (side != peer_side) {
    return refuse("a pick for side " + std::to_string(side) + ", not the peer's side " + std::to_string(peer_side));
  }
  const SelectPick pick{chara, colour, decided};
  if (!CheckSelectPick(pick, check, why)) return false;
  *out = pick;
  return true;
}

bool CheckSelectPick(const SelectPick& pick, SelectPickCheck& check, std::string* why) {
  const auto refuse = [why](const std::string& text) {
    if (why != nullptr) *why = text;
    return false;
  };
  if (pick.decided != 0 && pick.decided != 1) return refuse("a decided word of " + std::to_string(pick.decided));
  if (pick.color < 0 || pick.color > kSelectPickLastColour)
    return refuse("colour " + std::to_string(pick.color) + " is not offered");
  // The random cell is where a cursor may rest, never what is fought.
  const bool random = pick.chara == kSelectPickRandomCell && pick.decided == 0;
  // A decided pick of the random cell gets no exemption and must pass IsFighter like the rest.
  if (!random && !check.IsFighter(pick.chara)) return refuse("no fighter " + std::to_string(pick.chara) + " in the table");
  return true;
}

}  // namespace online
