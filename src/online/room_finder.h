// Public header of src/online (namespace online): the room search, the
// ping manager and the room list together, over one network layer, as the
// network menus use them: one object per player (two players in one test
// process each have their own), stepped once a frame on the game thread.
#pragma once

#include "online/ping_manager.h"
#include "online/room_list.h"
#include "online/room_search_task.h"

namespace online {

class CNetwork;

class RoomFinder : public PingHostState {
 public:
  explicit RoomFinder(CNetwork& network);
  ~RoomFinder() override;
  RoomFinder(const RoomFinder&) = delete;
  RoomFinder& operator=(const RoomFinder&) = delete;

  // What the next search looks for; the screens fill it before a request.
  MatchSearchConditions& conditions() { return conditions_; }
  RoomSearchTask& search() { return search_; }
  PingManager& ping() { return ping_; }
  CNetworkRoomList& rooms() { return rooms_; }
  // The chosen row's room (by search-result index) as the join target.
  bool SetJoinTarget(int32_t room) { return source_.SetJoinTarget(room); }

  // One frame: the wait between searches, the peer path's events, the
  // ping manager, and the room list once it has been reset.
  void UpdateFrame();
  // The ping part of a frame alone (the peer path's events, then the ping
  // manager), which the game's frame runs every frame: peers that ask to
  // reach a hosting machine reach its table whatever screen is shown.
  void UpdatePingFrame();
  LobbyPingPath& path() { return path_; }
  // The player is in a lobby of its own.
  bool IsHosting() override;

 private:
  CNetwork& network_;
  MatchSearchConditions conditions_;
  RoomSearchTask search_;
  PingManager ping_;
  LobbyPingPath path_;
  SearchResultRooms source_;
  CNetworkRoomList rooms_;
};

}  // namespace online
