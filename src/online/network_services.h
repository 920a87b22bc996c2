// Public header of src/online (namespace online): the network services'
// lifetime and the objects the online flows share while online play lasts.
//
// NetworkServices is the one record the online flows keep over a network
// layer (CNetwork): the shared network dialog, the session wait thread and
// the stop mutex it waits under, the two cloud match counters, the title
// cloud requests of request slot 0 with their done flags, and the
// download of the player's cloud data. InitNetworkServices starts the
// network layer when the player enters the online modes,
// ResetNetworkSession clears what a match or a room leaves behind, and
// ShutdownNetworkServices stops everything when the online modes close.
//
// The services own the game's channel 0 (NetChannel, net_channel.h): its
// receive thread starts with the online modes' start and stops with their
// stop, and the frame's connection update runs over it. The room layer
// (room_layer.h) rides on it over the session's member table. What the services
// start and stop that lives with the shell (the board requests, the sound
// of a refusal, the player's record rebuilt from its downloaded data) is
// asked of the NetServicesHost handed in at construction. Game thread only,
// but for the session wait thread, which reads its stop flag under the stop
// mutex, and the receive thread (net_channel.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "online/net_channel.h"
#include "online/network_dialog.h"
#include "online/net_services_host.h"
#include "online/room_layer.h"
#include "online/services_room_host.h"

namespace rollback {
class PeerTable;
}

namespace online {

class CNetwork;
class OnlineRecordTransfer;
struct OnlinePlayerRecord;

inline constexpr int32_t kNetRequestSlots = 8;
// The cloud variables of the match counters.
inline constexpr int32_t kCloudVarMatchOpen = 1;  // 1 while a match is under way
inline constexpr int32_t kCloudVarMatchCountA = 2;
inline constexpr int32_t kCloudVarMatchCountB = 3;

class NetworkServices {
 public:
  // peers (null: a table of the services' own) takes the reliable peer
  // messages of channel 0; the game's is the rollback session's. The
  // room keeps its phase and its room-up word in room_words (the game's:
  // the online state's, which the battle's hooks read).
  NetworkServices(CNetwork& network, NetServicesHost& host, rollback::PeerTable* peers = nullptr,
                  RoomStateWords room_words = {});
  ~NetworkServices();
  NetworkServices(const NetworkServices&) = delete;
  NetworkServices& operator=(const NetworkServices&) = delete;

  CNetwork& network() { return network_; }
  NetServicesHost& host() { return host_; }
  CNetworkCommonDialog& dialog() { return dialog_; }
  NetChannel& channel() { return *channel_; }
  // The player-match room of this machine, attached to the channel for
  // the services' whole life; no room is open until a room flow opens one.
  RoomLayer& room() { return *room_; }
  // The room's calls out of its protocol (sounds, dialogs, the attribute
  // refresh, the battle link, the peer links, the member count).
  ServicesRoomHost& room_host() { return *room_host_; }
  // This machine's selection as the room carries it (its fighter and
  // colour): what a room it opens or joins announces, and what a selection
  // committed in the room replaces. Game thread, before the room opens.
  void SetRoomSelection(const VsSelectEntry& selection) { room_selection_ = selection; }
  const VsSelectEntry& room_selection() const { return room_selection_; }

  // ---- channel 0
  // Starts the receive thread (NetChannel::StartReceiveThread): 0, or its
  // failure code.
  int32_t StartReceiveThread() { return channel_->StartReceiveThread(); }
  void StopReceiveThread() { channel_->StopReceiveThread(); }
  // The frame's connection update, once a frame while the services are
  // started (nothing otherwise).
  void UpdateNetworkConnection();

  // ---- lifetime
  // 0, or -999 when the network layer does not start.
  int32_t InitNetworkServices();
  void ShutdownNetworkServices();
  // Clears what a match or a room leaves behind; twice is the same as once.
  void ResetNetworkSession();
  bool started() const { return started_; }
  bool network_error() const { return network_error_; }
  void set_network_error() { network_error_ = true; }

  // ---- the session wait thread
  // Started unless it already exists: it ends once its stop flag is set.
  void StartSessionWaitThread();
  // Sets the stop flag under the stop mutex.
  void RequestSessionWaitStop();
  // True when no thread runs or it has ended.
  bool SessionWaitEnded() const;
  // Joins the ended thread and clears its slot.
  void JoinSessionWait();
  bool session_wait_running() const { return session_wait_.joinable(); }

  // ---- the cloud match counters (title cloud variables 2 and 3)
  int64_t CloudMatchCountA = 0;
  int64_t CloudMatchCountB = 0;
  // Each counter one up, stopping at the largest value.
  static int64_t Saturating(int64_t v) { return v == INT64_MAX ? v : v + 1; }

  // ---- title cloud requests of request slot 0
  // Each ends the request held in slot 0 first; false when the new one
  // cannot start.
  bool CloudVariables_StartRead();
  bool CloudCounters_StartWrite();
  bool CloudMatchStart_StartWrite();
  // From the finished variables read: the counters (0 when absent or
  // negative); false when variable 1 was left at 1 by a match that never
  // finished.
  bool CloudData_PollDownload();
  // The player's cloud data; polled and read through the same slot.
  bool CloudData_StartDownload();
  std::vector<uint8_t> CloudData_DownloadedBytes() const;
  // The player's record as the cloud data of slot n's request (the slot's
  // request is ended first); false when it cannot start.
  bool Board_StartUpload(int32_t slot, const OnlinePlayerRecord& record);
  // True while the request of slot n runs; once finished, its result is
  // stored and the slot's done flag raised.
  bool PollNetRequestSlot(int32_t slot);
  int32_t RequestSlotResult(int32_t slot) const;
  bool RequestSlotDone(int32_t slot) const;
  // Cancels, joins, deletes and clears the slot's request, done flag 0.
  void EndRequestSlot(int32_t slot);
  void EndAllRequestSlots();

 private:
  static bool InSlotRange(int32_t slot) { return slot >= 0 && slot < kNetRequestSlots; }
  bool StartSetVariables(const std::vector<std::pair<int32_t, int64_t>>& values);

  CNetwork& network_;
  NetServicesHost& host_;
  CNetworkCommonDialog dialog_;
  std::unique_ptr<rollback::PeerTable> own_peers_;
  std::unique_ptr<NetChannel> channel_;
  std::unique_ptr<ServicesRoomHost> room_host_;
  std::unique_ptr<RoomLayer> room_;
  // Read and written by the room on the game thread only.
  VsSelectEntry room_selection_;
  bool started_ = false;
  bool network_error_ = false;

  std::mutex stop_mutex_;
  bool stop_flag_ = false;  // under stop_mutex_
  std::atomic<bool> session_wait_ended_{true};
  std::thread session_wait_;

  // The cloud data transfers, one per request slot, made when first used.
  OnlineRecordTransfer& Transfer(int32_t slot);
  std::unique_ptr<OnlineRecordTransfer> transfers_[kNetRequestSlots];
  int32_t slot_result_[kNetRequestSlots] = {};
  uint8_t slot_done_[kNetRequestSlots] = {};
};

}  // namespace online
