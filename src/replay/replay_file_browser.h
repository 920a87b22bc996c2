// Public header of src/replay (namespace replay): the replay file browser,
// a folder list of "./Replay" (below the save folder) and its subfolders
// drawn over the replay viewer (scene 23).
//
// A worker thread lists the current folder (folders first, then the files
// whose name ends in ".rep" in any case) and checks each file one row at a
// time: a replay of this version is listed with its match information, a
// replay of another version is listed in red and cannot be chosen, other
// files are left out. The game thread moves the cursor (up and down a row,
// left and right 24 rows), enters a folder or goes up with "..", and
// chooses a file; a folder or file that went away meanwhile turns grey and
// says so. The rows are shared with the worker under a lock; a folder
// change pauses the worker before the rows go. Game thread, but for the
// worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace replay {

// Rows shown at once.
inline constexpr int32_t kReplayBrowserRows = 24;

struct ReplayFileRow {
  bool folder = false;
  // 0 not checked yet, 1 a replay of this version, -1 gone or unreadable,
  // -3 a replay of another version.
  int32_t state = 0;
  std::string name;
  // The game path below the save folder ("./Replay/...").
  std::string path;
  // Read from a valid replay's header.
  bool has_info = false;
  uint32_t cpu[2] = {};
  uint32_t chara[2] = {};
  int32_t winner = -1;
  uint32_t rules[4] = {};
  uint16_t date[6] = {};
};

// The browser's own words: the ".." row and what the panel says of a row
// that cannot be chosen. Japanese for language 0, English for the others.
struct ReplayBrowserWords {
  const char* up;             // the ".." row
  const char* other_version;  // a replay of another version
  const char* file_gone;      // a file gone, or not a replay
  const char* folder_gone;    // a folder gone
  const char* parent_gone;    // the folder above gone
};
ReplayBrowserWords ReplayBrowserWordsFor(int32_t language);

class ReplayCharaNames;

class ReplayFileBrowser {
 public:
  // 0 idle, 2 browsing, 3 a replay chosen, 4 left without a choice.
  enum : int32_t { kIdle = 0, kBrowsing = 2, kChosen = 3, kCancelled = 4 };

  // The rows name characters from `names`, which must outlive the browser.
  explicit ReplayFileBrowser(ReplayCharaNames& names, std::string root = "./Replay");
  ~ReplayFileBrowser();
  ReplayFileBrowser(const ReplayFileBrowser&) = delete;
  ReplayFileBrowser& operator=(const ReplayFileBrowser&) = delete;

  // Starts browsing the root (the worker lists it).
  void Begin();
  // Stops the worker and waits for it.
  void End();
  // The frame's input: direction 2, 8, 4 or 6 (else none); button 1
  // decide, 2 cancel, 0 none.
  void SetInput(int32_t direction, int32_t button);
  void Update();
  void Draw() const;

  int32_t State() const { return state_; }
  // The chosen replay's game path (state 3).
  const std::string& ChosenPath() const { return chosen_; }
  // What is listed now (a copy), the cursor and the window's top.
  std::vector<ReplayFileRow> Rows() const;
  int32_t Cursor() const;
  int32_t Top() const { return top_; }
  const std::string& Folder() const { return folder_; }
  // True once the worker has listed the folder and checked every file.
  bool Settled() const;

 private:
  void WorkerMain();
  void ListFolder();
  bool CheckNextFile();
  void ChangeFolder(const std::string& folder, bool deeper);
  void PauseWorker();
  int32_t& CursorRef();

  ReplayCharaNames& names_;
  std::string root_;
  std::string folder_;
  int32_t state_ = kIdle;
  int32_t depth_ = 0;
  std::vector<int32_t> cursors_;
  int32_t top_ = 0;
  int32_t direction_ = 0;
  int32_t button_ = 0;
  std::string chosen_;

  mutable std::mutex lock_;
  std::vector<ReplayFileRow> rows_;
  std::vector<ReplayFileRow> files_;  // listed, not checked yet
  std::string listing_;               // the folder the worker lists
  // 0 pause asked, 1 paused, 2 list the folder, 3 check rows.
  std::atomic<int32_t> step_{1};
  std::atomic<bool> run_{false};
  std::thread worker_;
};

}  // namespace replay
