// Public header of src/netmenu (namespace netmenu): what the network menu
// loads on a thread of its own, so that its frames keep running while a
// file opens: the resource worker that (re)loads the menu's resource set
// before the menu is shown, and the menu's small text tables (read with
// the widget kit's CSV tables) with its start-up text.
//
// The resource set itself (its groups, pictures and numbered load steps)
// belongs to its owner, handed in as a NetMenuResourceSet; the menu's
// music is the widget kit's (netwidgets/menu_bgm.h). The game thread
// starts, polls and stops; the worker thread runs only the steps and
// writes the state word last.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "netwidgets/net_csv.h"

namespace netmenu {

// The owner of the menu's resource set. Its calls run on the worker thread
// (the game thread reads nothing of the set before the worker reports 2).
class NetMenuResourceSet {
 public:
  virtual ~NetMenuResourceSet() = default;
  // Releases what a group holds before it is loaded again.
  virtual void ReleaseGroup(int32_t group) = 0;
  // The numbered load steps in order, with the worker's first option (the
  // display reset once loaded).
  virtual void RunLoadSteps(const std::vector<int32_t>& steps, uint8_t option_a) = 0;
  // The active user profile after the loads (player name, system sounds).
  virtual void ApplyActiveUserProfile() = 0;
};

// Worker states.
enum : int32_t { kWorkerIdle = 0, kWorkerRunning = 1, kWorkerFinished = 2, kWorkerNoThread = -2 };

class NetworkMenuWorker {
 public:
  // Makes the worker's thread into its slot; false when it cannot be made.
  using ThreadMaker = std::function<bool(std::thread& slot, std::function<void()> body)>;
  // The default makes a std::thread; a test hands in one that fails.
  static bool MakeThread(std::thread& slot, std::function<void()> body);

  explicit NetworkMenuWorker(NetMenuResourceSet& set, ThreadMaker make_thread = MakeThread)
      : set_(set), make_thread_(std::move(make_thread)) {}
  ~NetworkMenuWorker() { Stop(); }
  NetworkMenuWorker(const NetworkMenuWorker&) = delete;
  NetworkMenuWorker& operator=(const NetworkMenuWorker&) = delete;

  // Refused (false, nothing changed) unless idle. Otherwise stores the
  // options and starts the thread: true, state 1; a thread that cannot be
  // made leaves state -2 and false.
  bool Start(uint8_t option_a, uint8_t option_b);
  // Waits for the thread (the steps end by themselves) and goes idle.
  void Stop();
  // Idle with both options 0 (a thread still running is waited for first).
  void Reset();
  int32_t state() const { return state_.load(std::memory_order_acquire); }
  uint8_t option_a() const { return option_a_; }
  uint8_t option_b() const { return option_b_; }

 private:
  void Run();

  NetMenuResourceSet& set_;
  ThreadMaker make_thread_;
  std::atomic<int32_t> state_{kWorkerIdle};
  uint8_t option_a_ = 0;
  uint8_t option_b_ = 0;
  std::thread thread_;
};

// ---- the menu's text tables

inline constexpr const char* kOldKeyTablePath = "grpdat/Network/csv/old_key.csv";
inline constexpr const char* kExtraMenuTablePath = "grpdat/Network/csv/extra_menu.csv";
inline constexpr const char* kKickTablePath = "grpdat/Network/csv/kick.csv";
inline constexpr const char* kWebApiTablePath = "grpdat/Network/WebApi/WebApi.csv";
inline constexpr const char* kBootTextPath = "grpdat/Network/csv/netowrk_boot_read.csv";
// The replay board's information window's texts (netmenu/net_replay_info.h).
inline constexpr const char* kReplayInfoTablePath = "grpdat/Network/csv/replay_info.csv";
inline constexpr int32_t kBootTextChars = 31;

// The five tables, read at start-up and again after a language reload, and
// the start-up text (its first cell, at most 31 characters). Each table
// keeps the first cell of its first rows; a missing row or an empty first
// cell reads "".
struct NetworkMenuTables {
  netwidgets::NetworkCsvRowFile old_key{{kOldKeyTablePath, {}, 22}};
  netwidgets::NetworkCsvRowFile extra_menu{{kExtraMenuTablePath, {}, 15}};
  netwidgets::NetworkCsvRowFile kick{{kKickTablePath, {}, 6}};
  netwidgets::NetworkCsvRowFile web_api{{kWebApiTablePath, {}, 10}};
  netwidgets::NetworkCsvRowFile replay_info{{kReplayInfoTablePath, {}, 5}};
  std::string boot_text;
  // Row i's text of a table ("" when it has none).
  static const char* Row(const netwidgets::NetworkCsvRowFile& table, int32_t i) { return table.Row(0).Get(i); }
  // Every table; false when any file was missing (each says so on stderr).
  bool LoadAll();
  void LoadBootText();
  void Release();
};

}  // namespace netmenu
