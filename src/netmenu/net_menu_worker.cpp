/*
 * Loads the network menu's resources on a worker thread and reads its small text tables on the
 * calling thread. The state word is the handshake: Start sets it to running before the thread
 * exists, Run stores finished as its last act, and Stop joins the thread and goes back to idle,
 * without which Start refuses another load.
 */
#include "netmenu/net_menu_worker.h"

#include <cstdio>
#include <system_error>

#include "core/csv_table.h"
#include "core/game_file.h"
#include "netwidgets/net_text_cells.h"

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
  // Stored before the thread is made: a quick worker could already have stored 2, and storing 1
  // after it would hide the finish for good.
  state_.store(kWorkerRunning, std::memory_order_release);
  if (!make_thread_(thread_, [this] { Run(); })) {
    state_.store(kWorkerNoThread, std::memory_order_release);
    return false;
  }
  return true;
}

void NetworkMenuWorker::Run() {
  const std::vector<int32_t> steps = netwidgets::NetStepList_BuildAll(option_b_ != 0);
  set_.ReleaseGroup(0);
  set_.RunLoadSteps(steps, option_a_);
  set_.ApplyActiveUserProfile();
  // Written last: the game thread reads the set only once it sees 2.
  state_.store(kWorkerFinished, std::memory_order_release);
}

// After a failed start there is nothing to join, so this only turns -2 back to idle and lets Start
// be tried again.
void NetworkMenuWorker::Stop() {
  if (thread_.joinable()) thread_.join();
  state_.store(kWorkerIdle, std::memory_order_release);
}

void NetworkMenuWorker::Reset() {
  Stop();
  option_a_ = option_b_ = 0;
}

// ---- the text tables

bool NetworkMenuTables::LoadAll() {
  bool all = true;
  for (netwidgets::NetworkCsvRowFile* table : {&old_key, &extra_menu, &kick, &web_api, &replay_info}) {
    if (!table->Load()) {
      std::fprintf(stderr, "network menu: %s cannot be read; its texts stay empty\n", table->Path());
      all = false;
    }
  }
  return all;
}

void NetworkMenuTables::LoadBootText() {
  // Cleared first, so a file that cannot be read or has no first cell leaves "" and not the text
  // of an earlier load.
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
  replay_info.Release();
  boot_text.clear();
}

}  // namespace netmenu
