// Public header of src/online (namespace online).
// What the character select asks of a network match: whether one runs, its
// kind, this machine's side and the select's time setting, the peer's
// latest picks, and the picks sent back; and the line of a search that
// runs under the select. The select takes one of each at construction
// (select/chara_select.h); the versus screen takes the line of a wait that
// runs under it (vs_screen/battle_prep.h). Game thread only.
#pragma once

#include <cstdint>

namespace online {

// A side's pick as the peer last sent it.
struct SelectPick {
  int32_t chara = 0;
  int32_t color = 0;
  int32_t decided = 0;
};

// Two sides decided on the same fighter in the same colour: the colour the
// side that gives way takes (1 when the other's is 0, else 0). The select
// and a room's owner part them by this one rule.
inline int32_t PartedSelectColour(int32_t other_colour) { return other_colour == 0 ? 1 : 0; }

class SelectMatchLink {
 public:
  virtual ~SelectMatchLink() = default;
  // A network match is running; its kind (1 quick, 2 player match); this
  // machine's side (-1 not yet known); the select time setting 0-5.
  virtual bool IsOnline() = 0;
  virtual int32_t NetworkMode() = 0;
  virtual int32_t LocalMemberSide() = 0;
  virtual int32_t SelectTimeSetting() = 0;
  // The remote side's latest pick.
  virtual SelectPick RemotePick(int32_t side) = 0;
  // A local side's current pick for the peer, decided once it is final.
  virtual void PublishPick(int32_t side, int32_t chara, int32_t color, int32_t decided) = 0;
  // Where a side's cursor starts on a select both machines share: the
  // fighter and colour its player brought to the match (chara -1: none).
  virtual SelectPick StartPick(int32_t side) = 0;
  // The link under a shared select broke (the peer gone, or silent past
  // the select's time): the select leaves for the network menu.
  virtual bool IsNetworkSessionBroken() = 0;
  // What the select does with a broken link before it leaves: the session
  // let go, so that the menu it goes back to starts from one at rest.
  virtual void LeaveBrokenNetworkSession() = 0;
  // A shared select's end: both sides' final picks by side, the same on
  // both machines; false when no battle can be made of them (the select
  // then goes back to the network menu). A room's select hands over to
  // the room instead: the room's own record of both picks, which every
  // member holds alike, makes the battle, and the room leads the scene on
  // to it once every member is ready; the select holds its last frame
  // until then.
  virtual bool GiveAgreedPicks(const SelectPick (&by_side)[2]) = 0;
  // A player match's room: its owner parts two picks that clash as it
  // takes them, so the select runs no colour rule of its own.
  virtual bool IsRoomMatch() = 0;
  // The room's event-mode setting, which the select's limit banner shows
  // when no win limit is set.
  virtual bool EventMode() = 0;
  // A match of the network menu asked for its fighter: the select opens
  // for it (asked once per visit: the ask is taken), and at its end hands
  // the active side's pick back and goes back to the network menu.
  virtual bool TakeMenuMatchAsk() = 0;
  virtual void GiveMenuMatchPick(int32_t chara, int32_t color) = 0;
};

// No network match runs through the select: it plays every side on this
// machine, there is no peer to hear from or to send a pick to, and no
// network menu asks it for a match's fighter.
class SelectMatchLinkNotBuilt : public SelectMatchLink {
 public:
  bool IsOnline() override { return false; }
  int32_t NetworkMode() override { return 0; }
  int32_t LocalMemberSide() override { return -1; }
  int32_t SelectTimeSetting() override { return 0; }
  SelectPick RemotePick(int32_t /*side*/) override { return {}; }
  void PublishPick(int32_t /*side*/, int32_t /*chara*/, int32_t /*color*/, int32_t /*decided*/) override {}
  SelectPick StartPick(int32_t /*side*/) override { return SelectPick{-1, 0, 0}; }
  bool IsNetworkSessionBroken() override { return false; }
  void LeaveBrokenNetworkSession() override {}
  bool GiveAgreedPicks(const SelectPick (&/*by_side*/)[2]) override { return false; }
  bool IsRoomMatch() override { return false; }
  bool EventMode() override { return false; }
  bool TakeMenuMatchAsk() override { return false; }
  void GiveMenuMatchPick(int32_t /*chara*/, int32_t /*color*/) override {}
};

// What the select shows of a network match looked for while it runs (a
// direct match searches under the select): the search state line, drawn
// by the select every frame over itself.
class SelectSearchLine {
 public:
  virtual ~SelectSearchLine() = default;
  virtual void DrawOverSelect() = 0;
};

// No search runs under the select: there is no line to draw.
class NoSearchUnderSelect : public SelectSearchLine {
 public:
  void DrawOverSelect() override {}
};

// What the versus screen shows of a network match waited for while it
// runs (the training of a lobby's search or of a room's member who waits
// for a turn passes through it): the state line of that wait, drawn by the
// screen every frame over itself.
class VsScreenWaitLine {
 public:
  virtual ~VsScreenWaitLine() = default;
  virtual void DrawOverVsScreen() = 0;
};

// Nothing waits under the versus screen: there is no line to draw.
class NoWaitUnderVsScreen : public VsScreenWaitLine {
 public:
  void DrawOverVsScreen() override {}
};

}  // namespace online
