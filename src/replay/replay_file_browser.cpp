/*
 * Browses the replay files under a root folder: it lists them, moves a cursor, opens folders and
 * reports a chosen file or a cancel. ListFolder puts subfolders straight into the rows and queues
 * files, which CheckNextFile tests and moves over one by one. Both run on a worker thread, or on
 * the caller's when there is none. The game thread calls SetInput, Update and Draw between Begin
 * and End. lock_ guards the rows, the queue and the folder to list, while step_ is the handshake:
 * 2 list, 3 check files, 0 pause asked, 1 paused.
 */
#include "replay/replay_file_browser.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "battle/base/replay_file.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "gfx/draw_list.h"
#include "platform/file_system.h"
#include "platform/threading.h"
#include "scene/glyph_draw.h"
#include "scene/sys_window.h"
#include "replay/replay_menu.h"

namespace replay {

namespace {

// Text is drawn at this priority and the quads behind it at one to four below.
constexpr int32_t kBrowserPriority = 20;
constexpr int32_t kBrowserScale = 75;
constexpr uint32_t kBrowserWhite = 0xFFFFFFFFu;
constexpr uint32_t kBrowserGrey = 0xFF646464u;
constexpr uint32_t kBrowserRed = 0xFFFF6464u;
constexpr uint32_t kBrowserLightGrey = 0xFFE6E6E6u;
constexpr const char* kUpName = "..";

void BrowserText(int32_t x, int32_t y, const std::string& text, uint32_t colour) {
  if (text.empty()) return;
  scene::DrawGlyphTextAligned(x, y, text.c_str(), scene::GetGuideIconTexture(), colour, kBrowserPriority, false, kBrowserScale,
                              kBrowserScale, 0);
}

// The two colours alternate over the four corner arguments, so differing ones make a gradient from
// left to right.
void BrowserQuad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t left, uint32_t right, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, left, right, left, right, priority, 1);
}

// The one-pixel edges lie inside the given size: with y 70 and h 264 the bottom edge is at 333.
void FrameBox(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  BrowserQuad(x, y, w, 1, colour, colour, priority);
  BrowserQuad(x, y + h - 1, w, 1, colour, colour, priority);
  BrowserQuad(x, y, 1, h, colour, colour, priority);
  BrowserQuad(x + w - 1, y, 1, h, colour, colour, priority);
}

// Little-endian whatever the host: bytes 1, 2, 0, 0 give 513.
uint32_t FileWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool EndsInRep(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  // The cast matters for names with bytes above 127: toupper is undefined for a negative char.
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".REP";
}

// The match information of a replay file's 220-byte header, read in the
// file's order and checked for nothing but its length.
bool ReadInfo(const std::string& game_path, ReplayFileRow* row) {
  // Through the file layer, which refuses a FIFO in a replay's place
  // instead of waiting on it with the browser frozen.
  vrk::File in;
  uint8_t h[battle::kReplayHeaderBytes] = {};
  // A failed open or a short read returns before the row is touched, so has_info stays false.
  if (!in.OpenRead(core::ResolveSavePath(game_path)) || in.ReadAt(0, h, sizeof h) != static_cast<int64_t>(sizeof h))
    return false;
  for (int i = 0; i < 6; ++i) row->date[i] = static_cast<uint16_t>(h[24 + 2 * i] | h[25 + 2 * i] << 8);
  row->winner = static_cast<int32_t>(FileWord(h + 40));
  for (int i = 0; i < 4; ++i) row->rules[i] = FileWord(h + 52 + 4 * i);
  // The two side blocks are 76 bytes apart, at 68 and 144, and the second ends exactly at byte
  // 220.
  for (int side = 0; side < 2; ++side) {
    const uint8_t* p = h + 68 + 76 * side;
    row->cpu[side] = FileWord(p);
    row->chara[side] = FileWord(p + 4);
  }
  row->has_info = true;
  return true;
}

std::string CharaLabel(ReplayCharaNames& names, uint32_t chara) {
  // A number of 100 or more is not looked up at all. Both that and a null name fall back to the
  // number, so 120 reads "[Main:No.120]".
  const char* name = chara < 100 ? names.CharaName(static_cast<int32_t>(chara)) : nullptr;
  if (name != nullptr) return name;
  char text[32];
  std::snprintf(text, sizeof text, "[Main:No.%u]", chara);
  return text;
}

// The parameter accepts only arrays of exactly five names, which keeps the bound of 5 true at
// compile time.
const char* RuleName(uint32_t value, const char* const (&names)[5]) { return value < 5 ? names[value] : "N/A"; }

}  // namespace

// The strings fill the struct by position, so both languages must keep the same order.
ReplayBrowserWords ReplayBrowserWordsFor(int32_t language) {
  if (language == 0)
    return {"一つ上のフォルダへ", "リプレイファイルのバージョンが違います", "ファイルが存在しないか、不明なファイルです",
            "フォルダが存在しません", "親フォルダが存在しません、一度ファイルメニューを終了させてください"};
  return {"Up one folder", "This replay file is of another version", "The file is gone or is not a replay",
          "The folder is gone", "The folder above is gone: leave the replay files and come back"};
}

ReplayFileBrowser::ReplayFileBrowser(ReplayCharaNames& names, std::string root)
    : names_(names), root_(std::move(root)), folder_(root_) {}

ReplayFileBrowser::~ReplayFileBrowser() { End(); }

void ReplayFileBrowser::Begin() {
  // Any earlier worker must be joined first: the fields below are reset partly without the lock,
  // and assigning to a std::thread that is still joinable terminates the program.
  End();
  state_ = kBrowsing;
  folder_ = root_;
  depth_ = 0;
  cursors_.assign(1, 0);
  top_ = 0;
  direction_ = button_ = 0;
  chosen_.clear();
  {
    std::lock_guard<std::mutex> hold(lock_);
    rows_.clear();
    files_.clear();
    listing_ = folder_;
  }
  // Both are set before the thread starts, as WorkerMain leaves at once when it finds run_ false.
  step_ = 2;
  run_ = true;
  bool working = false;
  // A scripted run lists the folder at once, as its pads press by frame.
  if (!vrk::LoadersFinishOnStart()) {
    try {
      // std::thread throws when the system cannot start one; the browser then lists on this thread
      // instead.
      worker_ = std::thread([this] { WorkerMain(); });
      working = true;
    } catch (const std::exception&) {
    }
  }
  if (!working) {
    // No worker: the folder is listed here, at once.
    run_ = false;
    ListFolder();
    // Set by hand here, as no worker moves the step on and Settled needs 3.
    step_ = 3;
    while (CheckNextFile()) {
    }
  }
}

void ReplayFileBrowser::End() {
  // Cleared before the join, because the worker leaves its loops only when it sees this. With no
  // worker running the call does nothing more, so it can be repeated.
  run_ = false;
  if (worker_.joinable()) worker_.join();
}

void ReplayFileBrowser::WorkerMain() {
  while (run_) {
    // Keeps the loop from spinning while it is paused or has no files left to check.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int32_t step = step_;
    if (step == 0) {
      // The answer to a pause is given only between steps, so a game thread that reads 1 knows no
      // listing or file check is under way.
      step_ = 1;
    } else if (step == 2) {
      ListFolder();
      int32_t expected = 2;
      // Moves on only if the step is still 2. A pause asked for during the listing has set it to
      // 0, and a plain store of 3 would wipe that out and leave PauseWorker waiting for a 1 that
      // never comes.
      step_.compare_exchange_strong(expected, 3);
    } else if (step == 3) {
      // A row at a time, so that a pause is answered soon.
      while (run_ && step_ == 3 && CheckNextFile()) {
      }
    }
  }
}

void ReplayFileBrowser::ListFolder() {
  std::string folder;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Copied so that the disk is read without holding the lock, which the game thread takes every
    // time it fetches the rows.
    folder = listing_;
  }
  std::vector<ReplayFileRow> folders;
  std::vector<ReplayFileRow> files;
  // With an error code the directory calls report failure instead of throwing; a folder that is
  // gone simply gives no rows.
  std::error_code ec;
  const std::filesystem::path host(core::ResolveSavePath(folder));
  if (std::filesystem::is_directory(host, ec)) {
    // What a replay's save left when the game died before its rename.
    core::RemoveStaleReplaceFilesIn(host.string(), ".rep");
    // The way up goes in first and the sort below starts behind it, so it stays on top. The root
    // has none, which keeps the player inside it.
    if (folder != root_) {
      ReplayFileRow up;
      up.folder = true;
      up.state = 1;
      up.name = kUpName;
      folders.push_back(up);
    }
    for (std::filesystem::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
      ReplayFileRow row;
      row.name = it->path().filename().string();
      // This is the game's path, not the host's: the later checks resolve it again.
      row.path = folder + "/" + row.name;
      if (it->is_directory(ec)) {
        row.folder = true;
        row.state = 1;
        folders.push_back(std::move(row));
      } else if (EndsInRep(row.name)) {
        files.push_back(std::move(row));
      }
    }
  }
  // The system's listing order is no order: names sort, so every run lists
  // a folder alike.
  std::sort(folders.begin() + (folder != root_ && !folders.empty() ? 1 : 0), folders.end(),
            [](const ReplayFileRow& a, const ReplayFileRow& b) { return a.name < b.name; });
  // Names compare byte by byte, so "B.rep" comes before "a.rep".
  std::sort(files.begin(), files.end(), [](const ReplayFileRow& a, const ReplayFileRow& b) { return a.name < b.name; });
  std::lock_guard<std::mutex> hold(lock_);
  // Another folder was asked for in the meantime, so this result is dropped rather than shown
  // under the wrong name.
  if (listing_ != folder) return;
  rows_ = std::move(folders);
  files_ = std::move(files);
}

// Returns false only when the queue is empty; a file that is rejected still counts as work done,
// so callers can loop on the result.
bool ReplayFileBrowser::CheckNextFile() {
  ReplayFileRow row;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (files_.empty()) return false;
    // A copy, so that the file is opened and checked without the lock.
    row = files_.front();
  }
  // Kept: this version's replays and other versions' (shown, not chosen);
  // a replay whose header cannot be read now stays, grey.
  row.state = battle::ReplayFile_Check(row.path);
  // Decided before the header is read, so a row that turns to -1 on the next line still joins the
  // list.
  const bool kept = row.state == 1 || row.state == -3;
  if (row.state == 1 && !ReadInfo(row.path, &row)) row.state = -1;
  // The game thread pauses this worker before it changes folders, so the
  // row still belongs to the folder listed; it leaves the queue only as it
  // joins the rows, so an empty queue means every row is in.
  std::lock_guard<std::mutex> hold(lock_);
  if (!files_.empty()) files_.erase(files_.begin());
  if (kept) rows_.push_back(std::move(row));
  return true;
}

bool ReplayFileBrowser::Settled() const {
  std::lock_guard<std::mutex> hold(lock_);
  // An empty queue alone is not enough: it is also empty before the listing has filled it, and
  // then the step is still 2.
  return step_ == 3 && files_.empty();
}

std::vector<ReplayFileRow> ReplayFileBrowser::Rows() const {
  std::lock_guard<std::mutex> hold(lock_);
  // Hands out a copy, so the caller can walk the rows while the worker goes on adding to them.
  return rows_;
}

int32_t& ReplayFileBrowser::CursorRef() {
  // Holds one cursor per folder depth. Growing the vector invalidates references handed out
  // earlier, so Update must not use its own after ChangeFolder.
  if (static_cast<int32_t>(cursors_.size()) <= depth_) cursors_.resize(static_cast<size_t>(depth_) + 1, 0);
  return cursors_[static_cast<size_t>(depth_)];
}

int32_t ReplayFileBrowser::Cursor() const {
  return depth_ < static_cast<int32_t>(cursors_.size()) ? cursors_[static_cast<size_t>(depth_)] : 0;
}

void ReplayFileBrowser::SetInput(int32_t direction, int32_t button) {
  // 2 and 8 step down and up, 4 and 6 move a page back and forward; any other value, a diagonal
  // included, counts as none. Update does not clear the input, so it acts again until the next
  // SetInput.
  direction_ = direction == 2 || direction == 8 || direction == 4 || direction == 6 ? direction : 0;
  button_ = button == 1 || button == 2 ? button : 0;
}

void ReplayFileBrowser::PauseWorker() {
  if (!worker_.joinable()) return;
  // Blocks the game thread until the worker finishes what it is doing, at worst a whole folder
  // listing or one file check. The wait also ends when run_ is cleared.
  step_ = 0;
  while (step_ != 1 && run_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ReplayFileBrowser::ChangeFolder(const std::string& folder, bool deeper) {
  // Must come first: a check still running would otherwise add a row of the old folder after the
  // rows are cleared below.
  PauseWorker();
  folder_ = folder;
  if (deeper) {
    ++depth_;
    CursorRef() = 0;
  } else {
    --depth_;
  }
  top_ = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    rows_.clear();
    files_.clear();
    listing_ = folder_;
  }
  if (worker_.joinable()) {
    // Set last, once listing_ holds the new folder, so the woken worker reads the right one.
    // Without a worker the step is still 3 from Begin.
    step_ = 2;
  } else {
    ListFolder();
    while (CheckNextFile()) {
    }
  }
}

void ReplayFileBrowser::Update() {
  if (state_ != kBrowsing) return;
  // One snapshot serves the whole call, so the count, the cursor and the chosen row agree even if
  // the worker adds rows meanwhile.
  std::vector<ReplayFileRow> rows = Rows();
  const int32_t count = static_cast<int32_t>(rows.size());
  int32_t& cursor = CursorRef();
  if (count > 0) {
    const int32_t delta = direction_ == 2   ? 1
                          : direction_ == 8 ? -1
                          : direction_ == 4 ? -kReplayBrowserRows
                          : direction_ == 6 ? kReplayBrowserRows
                                            : 0;
    // A page move stops at the ends instead of wrapping: from row 1 of 3, a page forward lands on
    // row 2.
    cursor = std::clamp(cursor + delta, 0, count - 1);
    // The window scrolls no further than needed: a cursor above it becomes the first line, one
    // below it the last.
    if (cursor < top_) top_ = cursor;
    if (cursor - top_ >= kReplayBrowserRows) top_ = cursor - (kReplayBrowserRows - 1);
    top_ = std::max(0, std::min(top_, count - (kReplayBrowserRows - 1)));
    top_ = std::min(top_, cursor);
  } else {
    cursor = 0;
  }
  // Tested before the row count, so cancel works in an empty folder or one still being listed.
  if (button_ == 2) {
    state_ = kCancelled;
    return;
  }
  if (button_ != 1 || count == 0) return;
  const ReplayFileRow& row = rows[static_cast<size_t>(cursor)];
  // Only another version's file is refused outright. A grey row goes on and is checked again, so
  // one that has come back can be opened.
  if (row.state == -3) return;
  if (row.folder && row.name == kUpName) {
    // Cuts the last part off the path: "a/b/c" becomes "a/b". The depth test keeps this from
    // cutting into the root itself.
    if (depth_ > 0) ChangeFolder(folder_.substr(0, folder_.rfind('/')), false);
    return;
  }
  std::error_code ec;
  const std::string host = core::ResolveSavePath(row.path);
  if (row.folder) {
    // The listing may be old by now, so the disk is asked again before entering, as it is for a
    // file below.
    if (std::filesystem::is_directory(host, ec)) {
      ChangeFolder(row.path, true);
      return;
    }
  } else if (battle::ReplayFile_Check(row.path) == 1) {
    chosen_ = row.path;
    state_ = kChosen;
    return;
  }
  // Gone since it was listed: grey, and the panel says so.
  std::lock_guard<std::mutex> hold(lock_);
  // The local rows are a copy, so the mark has to go into the shared ones. They are matched by
  // path.
  for (ReplayFileRow& r : rows_) {
    if (r.path == row.path) r.state = -1;
  }
}

void ReplayFileBrowser::Draw() const {
  const std::vector<ReplayFileRow> rows = Rows();
  const int32_t count = static_cast<int32_t>(rows.size());
  const int32_t cursor = Cursor();
  const ReplayBrowserWords words = ReplayBrowserWordsFor(core::GetSystemSettings().Language);
  BrowserText(64, 68, folder_, kBrowserWhite);
  for (int32_t i = 0; i < kReplayBrowserRows && top_ + i < count; ++i) {
    const ReplayFileRow& row = rows[static_cast<size_t>(top_ + i)];
    const int32_t y = 90 + 22 * i;
    // The row's mark: ".." blue, a folder gold, a file white.
    const uint32_t mark = row.name == kUpName ? 0xFF6090E0u : row.folder ? 0xFFE0B040u : 0xFFD0D0D0u;
    BrowserQuad(52, y + 2, 20, 16, mark, mark, kBrowserPriority - 2);
    // The right end has the same colour with zero alpha, so the cursor bar fades out across the
    // list.
    if (top_ + i == cursor) BrowserQuad(0, y + 2, 720, 18, 0xFF964040u, 0x00964040u, kBrowserPriority - 3);
    const uint32_t colour = row.state == -1 ? kBrowserGrey : row.state == -3 ? kBrowserRed : kBrowserWhite;
    BrowserText(84, y, row.name == kUpName ? words.up : row.name, colour);
  }
  if (count > kReplayBrowserRows) {
    // The thumb runs on a track of 260 pixels: with 52 rows and top_ at 13 it starts 13 * 260 / 52
    // = 65 below its upper end. Its height is held to at least 1 so that a very long list still
    // shows one.
    BrowserQuad(610, 72 + top_ * 260 / count, 12, std::max(1, kReplayBrowserRows * 260 / count), kBrowserLightGrey, kBrowserLightGrey,
                kBrowserPriority - 1);
    FrameBox(608, 70, 16, 264, 0xFF000000u, kBrowserPriority - 2);
    FrameBox(607, 69, 18, 266, kBrowserLightGrey, kBrowserPriority - 2);
  }
  // A folder with nothing to choose says so, and where replays come from.
  const bool only_up = count == 0 || (count == 1 && rows[0].name == kUpName);
  // Waits for the worker, or the message would flash up while files are still being checked.
  if (only_up && Settled()) {
    // With the way up listed the text starts one row lower, 90 + 22 = 112.
    BrowserText(84, count == 0 ? 90 : 112, "No replay files here", kBrowserWhite);
    BrowserText(84, count == 0 ? 114 : 136, "Start at the end of a match keeps it as a file in this folder",
                kBrowserLightGrey);
  }
  BrowserText(64, 680, "%DPAD_V% Choose  %OK% Open  %CANCEL% Back", kBrowserWhite);
  // The information panel of the row under the cursor.
  BrowserQuad(784, 0, 440, 720, 0xB4000000u, 0xB4000000u, kBrowserPriority - 4);
  BrowserQuad(787, 0, 2, 720, kBrowserLightGrey, kBrowserLightGrey, kBrowserPriority - 2);
  BrowserQuad(1220, 0, 2, 720, kBrowserLightGrey, kBrowserLightGrey, kBrowserPriority - 2);
  // The cursor dates from the last Update and the rows from now, so it can point past the end, for
  // instance just after a folder change.
  if (count == 0 || cursor >= count) return;
  const ReplayFileRow& row = rows[static_cast<size_t>(cursor)];
  if (row.state == -3) {
    BrowserText(800, 116, words.other_version, kBrowserWhite);
  } else if (row.state == -1) {
    BrowserText(800, 116, row.name == kUpName ? words.parent_gone : row.folder ? words.folder_gone : words.file_gone,
                kBrowserWhite);
  } else if (!row.folder && row.has_info) {
    static const char* const kDamage[5] = {"LOWEST", "LOW", "NORMAL", "HIGH", "HIGHEST"};
    static const char* const kTimer[5] = {"INFINITY", "SLOW", "NORMAL", "FAST", "FASTEST"};
    // Winner 0 marks 1P and 1 marks 2P; any other value marks neither side.
    for (int side = 0; side < 2; ++side) {
      const int32_t x = side == 0 ? 800 : 1020;
      std::string head = side == 0 ? "1P" : "2P";
      // The winner's mark in words: the system font has no circles.
      if (row.winner == side) head += " WIN";
      if (row.cpu[side] != 0) head += " <CPU>";
      BrowserText(x, 116, head, kBrowserWhite);
      BrowserText(x, 140, CharaLabel(names_, row.chara[side]), kBrowserWhite);
    }
    char text[96];
    // 0 and 1 take the singular form, so 1 reads "1WIN BATTLE" and 2 reads "2WINS BATTLE".
    std::snprintf(text, sizeof text, row.rules[2] > 1 ? "%uWINS BATTLE " : "%uWIN BATTLE ", row.rules[2]);
    BrowserText(800, 246, text, kBrowserWhite);
    // Values come unchecked from the file: a damage of 2 reads NORMAL, a timer of 7 reads N/A.
    std::snprintf(text, sizeof text, "DAMAGE [%s]  TIMER [%s]", RuleName(row.rules[1], kDamage),
                  RuleName(row.rules[3], kTimer));
    BrowserText(800, 270, text, kBrowserWhite);
    std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d:%02d", row.date[0], row.date[1], row.date[2], row.date[3],
                  row.date[4], row.date[5]);
    BrowserText(800, 294, text, kBrowserWhite);
  }
}

}  // namespace replay
