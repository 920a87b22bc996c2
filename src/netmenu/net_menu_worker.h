// Public header of src/netmenu (namespace netmenu): what the network menu
// loads on threads of its own, so that its frames keep running while a
// file opens: the resource worker that (re)loads the menu's resource set
// before the menu is shown, the menu music loader, and the menu's small
// text tables read at start-up.
//
// The resource set itself (its groups, pictures and numbered load steps)
// belongs to its owner, handed in as a NetMenuResourceSet; the music goes
// through a NetMenuMusicPlayer. The game thread starts, polls and stops;
// the worker thread runs only the steps and writes the state word last.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace netmenu {

// The owner of the menu's resource set. Its calls run on the worker thread
// (the game thread reads nothing of the set before the worker reports 2).
class NetMenuResourceSet {
 public:
  virtual ~NetMenuResourceSet() = default;
  // Releases what a group holds before it is loaded again.
  virtual void ReleaseGroup(int32_t group) = 0;
  // One numbered load step with the worker's first option.
  virtual void RunLoadStep(int32_t code, uint8_t option_a) = 0;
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

// ---- the menu music

// The music the menu plays, as the sound layer offers it.
class NetMenuMusicPlayer {
 public:
  virtual ~NetMenuMusicPlayer() = default;
  // The track playing now, -1 when none.
  virtual int32_t PlayingTrack() = 0;
  // A track of the music list.
  virtual bool IsValidTrack(int32_t track) = 0;
  virtual int32_t PickRandomTrack() = 0;
  // Loads and starts a track: false when it cannot be played.
  virtual bool Play(int32_t track) = 0;
  // Stops and frees the stream.
  virtual void Stop() = 0;
};

// The track the menu plays the first time it opens.
inline constexpr int32_t kNetMenuFirstTrack = 41;

// The music choice: the settings' track (-1 no music, -2 a random track)
// and the menu's current choice with those two swapped (-2 no music, -1
// random).
struct NetMenuMusicWords {
  uint8_t initialised = 0;
  int32_t settings_track = -2;
  int32_t current = 0;
  uint8_t random_made = 0;
  int32_t keep_random = -1;
};

// The load step: 1 when a track was started, else 0. With skip_load the
// wanted track is chosen but not started.
int32_t LoadNetworkMenuBgm(NetMenuMusicPlayer& player, NetMenuMusicWords& words, bool skip_load);

// Switches the menu music on a thread while the screen animates.
class CNetworkMenuBgmLoader {
 public:
  CNetworkMenuBgmLoader(NetMenuMusicPlayer& player, NetMenuMusicWords& words) : player_(player), words_(words) {}
  ~CNetworkMenuBgmLoader();
  CNetworkMenuBgmLoader(const CNetworkMenuBgmLoader&) = delete;
  CNetworkMenuBgmLoader& operator=(const CNetworkMenuBgmLoader&) = delete;

  // False when the thread cannot be made (nothing is loading then).
  bool Start(bool skip_load);
  // True while the load runs and on the frame it completes.
  bool Poll();
  int32_t state() const { return state_; }  // 0 idle, 1 loading, 2 done

 private:
  NetMenuMusicPlayer& player_;
  NetMenuMusicWords& words_;
  int32_t state_ = 0;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// ---- the menu's text tables

// A CSV file kept whole, with the first cell of its first rows: a row that
// is missing, empty or whose first cell is empty has no text.
class NetTextTable {
 public:
  // Through the game-file layer; false (every row empty) when the file
  // cannot be read.
  bool Load(const char* path, int32_t rows);
  bool LoadText(const char* text, uint32_t size, int32_t rows);
  // Row i's text, or null.
  const char* Row(int32_t i) const;
  void Release();

 private:
  std::vector<std::string> cells_;
  std::vector<uint8_t> present_;
};

inline constexpr const char* kOldKeyTablePath = "grpdat/Network/csv/old_key.csv";
inline constexpr const char* kExtraMenuTablePath = "grpdat/Network/csv/extra_menu.csv";
inline constexpr const char* kKickTablePath = "grpdat/Network/csv/kick.csv";
inline constexpr const char* kWebApiTablePath = "grpdat/Network/WebApi/WebApi.csv";
inline constexpr const char* kBootTextPath = "grpdat/Network/csv/netowrk_boot_read.csv";
inline constexpr int32_t kBootTextChars = 31;

// The four tables, read at start-up and again after a language reload, and
// the start-up text (its first cell, at most 31 characters).
struct NetworkMenuTables {
  NetTextTable old_key;     // 22 rows
  NetTextTable extra_menu;  // 14 rows
  NetTextTable kick;        // 6 rows
  NetTextTable web_api;     // 10 rows
  std::string boot_text;
  // Every table; false when any file was missing (each says so on stderr).
  bool LoadAll();
  void LoadBootText();
  void Release();
};

}  // namespace netmenu
