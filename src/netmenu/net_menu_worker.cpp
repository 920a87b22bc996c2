#include "netmenu/net_menu_worker.h"

#include <cstdio>
#include <system_error>

#include "core/csv_table.h"
#include "core/game_file.h"
#include "netmenu/net_menu_records.h"

namespace netmenu {

// ---- the resource worker

bool NetworkMenuWorker::MakeThread(std::thread& slot, std::function<void()> body) {
  try {
    slot = std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool NetworkMenuWorker::Start(uint8_t option_a, uint8_t option_b) {
  if (state() != kWorkerIdle) return false;
  option_a_ = option_a;
  option_b_ = option_b;
  // A finished thread of an earlier start is joined before a new one.
  if (thread_.joinable()) thread_.join();
  state_.store(kWorkerRunning, std::memory_order_release);
  if (!make_thread_(thread_, [this] { Run(); })) {
    state_.store(kWorkerNoThread, std::memory_order_release);
    return false;
  }
  return true;
}

void NetworkMenuWorker::Run() {
  const std::vector<int32_t> steps = BuildNetworkMenuLoadSteps(option_b_);
  set_.ReleaseGroup(0);
  for (const int32_t code : steps) set_.RunLoadStep(code, option_a_);
  set_.ApplyActiveUserProfile();
  // Written last: the game thread reads the set only once it sees 2.
  state_.store(kWorkerFinished, std::memory_order_release);
}

void NetworkMenuWorker::Stop() {
  if (thread_.joinable()) thread_.join();
  state_.store(kWorkerIdle, std::memory_order_release);
}

void NetworkMenuWorker::Reset() {
  Stop();
  option_a_ = option_b_ = 0;
}

// ---- the menu music

int32_t LoadNetworkMenuBgm(NetMenuMusicPlayer& player, NetMenuMusicWords& words, bool skip_load) {
  int32_t wanted = 0;
  int32_t current = 0;
  uint8_t random = 0;
  if (words.initialised == 0) {
    // The very first visit plays the menu's own track whatever was set.
    words.initialised = 1;
    wanted = current = kNetMenuFirstTrack;
  } else {
    const int32_t set = words.settings_track;
    const bool valid = set >= -2 && set < 200 && (set <= 0 || player.IsValidTrack(set));
    if (!valid) {
      wanted = current = kNetMenuFirstTrack;
    } else if (set == -1) {
      wanted = -1;
      current = -2;
    } else if (set == -2) {
      // A random track already playing keeps playing unless asked to change.
      if (words.random_made != 0 && words.keep_random == 0) return 0;
      wanted = player.PickRandomTrack();
      current = -1;
      random = 1;
    } else {
      wanted = current = set;
    }
  }
  const int32_t playing = player.PlayingTrack();
  int32_t result = 0;
  if (wanted != playing) {
    // One stream: the track that played goes before another one opens.
    if (playing >= 0) player.Stop();
    if (wanted >= 0 && !skip_load) result = player.Play(wanted) ? 1 : 0;
  }
  words.current = current;
  // Back in the settings' encoding: -1 no music, -2 random.
  words.settings_track = current == -2 ? -1 : current == -1 ? -2 : current;
  words.random_made = random;
  words.keep_random = 0;
  return result;
}

CNetworkMenuBgmLoader::~CNetworkMenuBgmLoader() {
  if (thread_.joinable()) thread_.join();
  state_ = 0;
}

bool CNetworkMenuBgmLoader::Start(bool skip_load) {
  if (thread_.joinable()) thread_.join();
  state_ = 0;
  done_.store(false);
  try {
    thread_ = std::thread([this, skip_load] {
      LoadNetworkMenuBgm(player_, words_, skip_load);
      done_.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    return false;
  }
  state_ = 1;
  return true;
}

bool CNetworkMenuBgmLoader::Poll() {
  if (state_ != 1) return false;
  if (!done_.load(std::memory_order_acquire)) return true;
  thread_.join();
  state_ = 2;
  return true;
}

// ---- the text tables

bool NetTextTable::LoadText(const char* text, uint32_t size, int32_t rows) {
  Release();
  cells_.assign(static_cast<size_t>(rows), std::string());
  present_.assign(static_cast<size_t>(rows), 0);
  if (text == nullptr) return false;
  const core::CCsvTable table(text, size);
  for (int32_t i = 0; i < rows; ++i) {
    const char* cell = table.GetCell(0, static_cast<uint32_t>(i));
    if (cell == nullptr || cell[0] == '\0') continue;
    cells_[static_cast<size_t>(i)] = cell;
    present_[static_cast<size_t>(i)] = 1;
  }
  return true;
}

bool NetTextTable::Load(const char* path, int32_t rows) {
  std::vector<uint8_t> image;
  if (!core::ReadGameFileWhole(path, &image)) {
    LoadText(nullptr, 0, rows);
    return false;
  }
  return LoadText(reinterpret_cast<const char*>(image.data()), static_cast<uint32_t>(image.size()), rows);
}

const char* NetTextTable::Row(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) >= cells_.size() || present_[static_cast<size_t>(i)] == 0) return nullptr;
  return cells_[static_cast<size_t>(i)].c_str();
}

void NetTextTable::Release() {
  cells_.clear();
  present_.clear();
}

bool NetworkMenuTables::LoadAll() {
  struct Entry {
    NetTextTable* table;
    const char* path;
    int32_t rows;
  };
  const Entry entries[] = {{&old_key, kOldKeyTablePath, 22},
                           {&extra_menu, kExtraMenuTablePath, 14},
                           {&kick, kKickTablePath, 6},
                           {&web_api, kWebApiTablePath, 10}};
  bool all = true;
  for (const Entry& e : entries) {
    if (!e.table->Load(e.path, e.rows)) {
      std::fprintf(stderr, "network menu: %s cannot be read; its texts stay empty\n", e.path);
      all = false;
    }
  }
  return all;
}

void NetworkMenuTables::LoadBootText() {
  boot_text.clear();
  std::vector<uint8_t> image;
  if (!core::ReadGameFileWhole(kBootTextPath, &image)) return;
  const core::CCsvTable table(reinterpret_cast<const char*>(image.data()), static_cast<uint32_t>(image.size()));
  const char* cell = table.GetCell(0, 0);
  if (cell == nullptr) return;
  // The buffer holds 31 characters: a longer first cell is cut there.
  boot_text.assign(cell);
  if (boot_text.size() > static_cast<size_t>(kBootTextChars)) boot_text.resize(kBootTextChars);
}

void NetworkMenuTables::Release() {
  old_key.Release();
  extra_menu.Release();
  kick.Release();
  web_api.Release();
  boot_text.clear();
}

}  // namespace netmenu
