// Public header of src/netmenu (namespace netmenu): the lobby's room
// choice, the rooms of a lobby kind (the lobbies other players opened and
// wait in) listed on the lobby member screen for the player to pick one.
//
// Started by the lobby match flow when its panel answers with a room: it
// searches (message 14 while it does), shows what it found on the member
// screen, and hands the chosen room over to its owner, which joins it
// (message 102 over the join). No room found (83), or none left once the
// player's own is taken out (186), leaves once the message is read; the
// player's own room cannot be chosen (87, then the list again); cancel on
// the list or while it searches leaves. On the list the first face button
// turns the rows between their makers and what each room asks (its info),
// start searches again (message 15 while it does; also on the notice
// that none is usable), and back leaves once confirmed: the searching
// message again, whose cancel leaves (after its sound has played for 20
// frames) and whose decide comes back to the list. Leaving ends with result 2, a
// room handed over with result 1 and `room()` its search index. What it
// asks of the online side is `LobbyRoomLink`. Game thread only.
#pragma once

#include <cstdint>

#include "netmenu/net_lobby_screen.h"
#include "scene/scene_step.h"

namespace online {
class CNetworkCommonDialog;
}
namespace netwidgets {
class CNoticeBar;
}

namespace netmenu {

// The room choice's own buttons: the first face button (the info), start
// (search again) and back (leave, asked first).
struct LobbyRoomButtons {
  bool info = false;
  bool search_again = false;
  bool leave = false;
};

// What the room choice asks of the online side.
class LobbyRoomLink {
 public:
  virtual ~LobbyRoomLink() = default;
  // A search for the rooms of the lobby kind (0 casual, 1 ranked), then
  // stepped: true while it runs; false once it has answered.
  virtual void StartRoomSearch(int32_t option) = 0;
  virtual bool UpdateRoomSearch() = 0;
  // The rooms found into the table (entry id: the room's search index),
  // own[i] set for the player's own room; -1 when the search failed.
  virtual int32_t RoomsFound(LobbyListTable* table, bool own[kLobbyListSlots]) = 0;
  // Whether the room may be joined now (a LobbyJoinCheck).
  virtual int32_t CanJoin(int32_t room) = 0;
  // The chosen room joined; the join is then stepped as the lobby's own
  // (`NetLobbyLink::UpdateLobbyJoin`, `LobbyJoinFailed`).
  virtual void JoinRoom(int32_t room) = 0;
  // The pad's buttons beyond decide and cancel, pushed this frame.
  virtual LobbyRoomButtons Buttons() = 0;
};

// Why a room cannot be joined: its maker asks for a connection and its
// ping is not known yet (it is waited for), the ping is too weak for what
// the maker asks, the maker refuses players over the ratio limit and the
// player is over it, or it is the player's own room.
enum LobbyJoinCheck : int32_t {
  kJoinable = 0, kJoinPingUnknown = 1, kJoinTooFar = 2, kJoinOverRatio = 3, kJoinOwnRoom = 4,
};

// Messages of the room choice.
enum : int32_t {
  kMsgRoomChoiceSearching = 14,
  kMsgRoomChoiceSearchingAgain = 15,
  // The leave's confirmation: the searching message again.
  kMsgRoomChoiceLeave = 14,
  kMsgRoomChoiceNoneFound = 83,
  kMsgRoomChoiceOwn = 87,
  kMsgRoomChoiceJoining = 102,
  kMsgRoomChoiceNoneUsable = 186,
  kMsgRoomChoicePingWait = 82,
  kMsgRoomChoicePingTimeOut = 85,
  // The lobby kinds' forms of "too far" and "over the ratio limit".
  kMsgRoomChoiceTooFar = 184,
  kMsgRoomChoiceOverRatio = 185,
};

class LobbyRoomSearch {
 public:
  enum State : int32_t {
    kOff = 0,
    kSearching = 2,
    kNoRoom = 3,
    kList = 4,
    kSearchingAgain = 6,
    kHandedOver = 8,
    kPingWait = 13,
    kRefused = 14,
    kConfirmLeave = 16,
    kLeaveAnswered = 17,
    kLeaving = 18,
    kLeft = 19,
  };
  enum Result : int32_t { kRunning = 0, kRoomChosen = 1, kLeftSearch = 2 };
  // A notice is read for at least this long before a leave follows it.
  static constexpr int32_t kNoticeFrames = 60;
  // A picked room's ping is waited for this long.
  static constexpr int32_t kPingWaitFrames = 180;
  // The leave question's answer is shown this long before the leave.
  static constexpr int32_t kLeaveAnswerFrames = 20;

  LobbyRoomSearch(LobbyRoomLink& link, online::CNetworkCommonDialog& dialog, const LobbyListLook& look,
                  netwidgets::MenuSounds& sounds)
      : link_(link), dialog_(dialog), screen_(look, sounds), sounds_(sounds) {}

  void Start(int32_t option, netwidgets::CNoticeBar* notice);
  // The rows show what each room asks in place of its maker (the info).
  bool info_shown() const { return screen_.info_shown(); }
  void Step(const scene::MenuInput& input);
  void Draw() const;
  void Reset();

  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  int32_t room() const { return room_; }
  const LobbyListTable& table() const { return table_; }
  const LobbyScreen& screen() const { return screen_; }

 private:
  void Leave();
  void ShowList();
  // The rooms searched for again (the list, or the notice of none usable).
  void SearchAgain();
  // The search's answer: the list, or the notice of none found or usable.
  void TakeSearch();
  void ConfirmLeave();
  void OpenMessage(int32_t message);
  // The picked room joined, waited for or refused by its check.
  void TryJoin(int32_t room);

  LobbyRoomLink& link_;
  online::CNetworkCommonDialog& dialog_;
  LobbyScreen screen_;
  netwidgets::MenuSounds& sounds_;
  netwidgets::CNoticeBar* notice_ = nullptr;
  LobbyListTable table_;
  bool own_[kLobbyListSlots] = {};
  int32_t state_ = kOff;
  int32_t result_ = kRunning;
  int32_t room_ = -1;
  int32_t frames_ = 0;
  int32_t ping_wait_ = 0;
  int32_t option_ = 0;
  // The notice of none usable (not none found) is up.
  bool none_usable_ = false;
};

}  // namespace netmenu
