#include "app/battle_runner.h"

#include <algorithm>
#include <cinttypes>
#include <functional>
#include <memory>
#include <mutex>

#include "app/frame_loop.h"
#include "app/shell_steps.h"
#include "battle/battle_state_image.h"
#include "battle/battle_words.h"
#include "battle/chara_data.h"
#include "battle/rand_state.h"
#include "battle/stage_list.h"
#include "battle/state_checksum.h"
#include "battle_view/stage_view.h"
#include "hud/cockpit_feed.h"
#include "gfx/screen_compose.h"
#include "platform/file_system.h"
#include "scene/scene_control.h"
#include "scene/scene_procedures.h"
#include "select/battle_slot_list.h"
#include "select/fighter_load.h"

namespace app {

namespace {

struct RunState {
  bool armed = false;
  bool loading = false;      // the fighter loader is at work behind the loading screen
  bool load_failed = false;  // a fighter did not load whole: the run ends without a battle
  bool started = false;
  int64_t frame_limit = 0;   // battle frames the run wants (0: none)
  std::unique_ptr<CFighterLoader> loader;
  std::function<void()> previous_vs_screen;
  BattleRunOptions options;
  battle::BattleInputs inputs;
  std::FILE* checksums = nullptr;
  std::vector<uint8_t> image;  // the state image of the last frame
  size_t next_shot = 0;
  int64_t simulated_frames = 0;  // frames the battle was not held in
  BattleRunSummary summary;
};

constexpr int32_t kBattleRunRandomSeed = 24;

std::mutex g_run_mutex;
RunState g_run;

bool ValidFighterName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool ParseUnsigned(const std::string& text, uint64_t limit, uint64_t* out) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  *out = v;
  return true;
}

void RequestShotsFor(int64_t frame) {
  const std::vector<int64_t>& frames = g_run.options.screenshot_frames;
  while (g_run.next_shot < frames.size() && frames[g_run.next_shot] < frame) ++g_run.next_shot;
  if (g_run.next_shot < frames.size() && frames[g_run.next_shot] == frame) {
    char name[40];
    std::snprintf(name, sizeof name, "battle_%06" PRId64 ".bmp", frame);
    gfx::RequestScreenshotNamed(name);
    ++g_run.next_shot;
  }
}

void UpdateSummaryFromBattle() {
  for (int side = 0; side < 2; ++side) {
    const PLAYER_DATA* fighter = Btl_GetActiveFighter(side);
    g_run.summary.life[side] = fighter != nullptr ? fighter->hp : 0;
  }
  // No round flow decides a winner yet: a battle ends at its frame limit
  // with none.
  g_run.summary.winner = -1;
}

}  // namespace

bool ParseFighterPair(const std::string& text, std::string out[2], std::string* error) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) {
    *error = "--battle wants two fighters, as A,B (not \"" + text + "\")";
    return false;
  }
  const std::string a = text.substr(0, comma), b = text.substr(comma + 1);
  for (const std::string& name : {a, b}) {
    if (!ValidFighterName(name)) {
      *error = "--battle: \"" + name + "\" is not a fighter's name (letters, digits, _ and -)";
      return false;
    }
  }
  out[0] = a;
  out[1] = b;
  return true;
}

bool ParseFrameList(const std::string& text, std::vector<int64_t>* out, std::string* error) {
  std::vector<int64_t> frames;
  size_t pos = 0;
  while (true) {
    const size_t comma = text.find(',', pos);
    const std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    uint64_t v = 0;
    if (!ParseUnsigned(item, 1000000000ull, &v) || v == 0) {
      *error = "--screenshot-at wants frame numbers from 1 up, as 60,120 (not \"" + item + "\")";
      return false;
    }
    frames.push_back(static_cast<int64_t>(v));
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  *out = std::move(frames);
  return true;
}

bool ParseSeed(const std::string& text, uint64_t* out, std::string* error) {
  if (!ParseUnsigned(text, UINT64_MAX, out)) {
    *error = "--random-inputs wants a seed from 0 to " + std::to_string(UINT64_MAX) + " (not \"" + text + "\")";
    return false;
  }
  return true;
}

bool PrepareBattleRun(const BattleRunOptions& options, const std::string& data_root, bool headless,
                      int64_t frames_switch, int64_t* frame_limit, std::string* error) {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  g_run = RunState{};
  if (!options.enabled) {
    if (!options.inputs_path.empty() || options.random_inputs || !options.checksums_path.empty() ||
        !options.screenshot_frames.empty()) {
      *error = "--inputs, --random-inputs, --checksums and --screenshot-at need --battle A,B";
      return false;
    }
    return true;
  }
  if (!options.inputs_path.empty() && options.random_inputs) {
    *error = "--inputs and --random-inputs both choose the players' inputs: give one";
    return false;
  }
  for (const std::string& name : options.fighters) {
    const std::string folder = data_root + "/data/" + name;
    if (vrk::GetPathKind(folder + "/" + name + "_0.txt") != vrk::PathKind::File) {
      *error = "--battle: no fighter \"" + name + "\" (" + folder + " has no " + name + "_0.txt)";
      return false;
    }
  }
  RunState run;
  run.options = options;
  if (!options.inputs_path.empty()) {
    battle::InputScript script;
    if (!script.Load(options.inputs_path, error)) return false;
    run.inputs = battle::BattleInputs::FromScript(std::move(script));
  } else if (options.random_inputs) {
    run.inputs = battle::BattleInputs::FromSeed(options.random_seed);
  }
  if (!options.checksums_path.empty()) {
    run.checksums = std::fopen(options.checksums_path.c_str(), "w");
    if (run.checksums == nullptr) {
      *error = "--checksums: " + options.checksums_path + " cannot be written";
      return false;
    }
  }
  // The run never hangs: without --frames it ends with its input file, and
  // a headless one without either after a fixed stretch.
  int64_t limit = frames_switch;
  if (limit == 0) limit = run.inputs.ScriptLength();
  if (limit == 0 && headless) limit = kHeadlessBattleFrames;
  *frame_limit = limit;
  run.frame_limit = limit;
  run.armed = true;
  g_run = std::move(run);
  return true;
}

bool StartBattleRun() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  if (!g_run.armed) return false;
  // The tables the start-up scene would have loaded: the battle VM and its
  // scripts first of all.
  LoadGameDataTables();
  // The fighters load on their loader thread while the VS screen's place
  // shows the loading screen; the battle starts on the frame after the
  // loader is joined, however long it took.
  SetUpQuickBattleSelection(g_run.options.fighters[0], g_run.options.fighters[1]);
  g_run.loader = std::make_unique<CFighterLoader>();
  g_run.loader->list.Build();
  FighterLoad_ClearAbort();
  if (!g_run.loader->Start()) {
    std::fprintf(stderr, "--battle: the fighter loader thread could not be started\n");
    g_run.loader.reset();
    return false;
  }
  g_run.loading = true;
  g_run.previous_vs_screen = g_SceneProcedures.VsScreenScene_Update;
  g_SceneProcedures.VsScreenScene_Update = [first = true]() mutable {
    if (first && g_SceneProcedures.CNowLoading_Restart) g_SceneProcedures.CNowLoading_Restart();
    first = false;
    if (g_SceneProcedures.CNowLoading_Update) g_SceneProcedures.CNowLoading_Update();
    if (g_SceneProcedures.CNowLoading_Draw) g_SceneProcedures.CNowLoading_Draw();
  };
  g_SceneControl.ChangeTo(scene_no::kVsScreen);
  return true;
}

namespace {

// The loader has ended: the battle starts on the next frame, or the run ends
// with what failed. False when the run is to end.
bool FinishLoading() {
  g_run.loader->Join();
  g_run.loading = false;
  g_SceneProcedures.VsScreenScene_Update = std::move(g_run.previous_vs_screen);
  g_run.previous_vs_screen = nullptr;
  std::string why;
  const bool ok = FinishQuickBattleLoad(*g_run.loader, &why);
  g_run.loader.reset();
  if (!ok) {
    std::fprintf(stderr, "--battle: no battle; the run ends here\n");
    g_run.load_failed = true;
    return false;
  }
  // The run is fought on the first stage the stage select offers, if any.
  if (BtlBg_GetSelectCount() > 1 && !BtlBg_IsCurrentStage(BtlBg_GetSelectIndex(1)))
    battle_view::BtlBg_LoadFbx(BtlBg_GetSelectIndex(1));
  // The head-up display with both picks' portraits, as the select loader
  // leaves it.
  const int32_t portraits[2] = {g_CharaSelectSlot[0].chara, g_CharaSelectSlot[1].chara};
  hud::Cockpit_CreateForBattle(0, portraits);
  // The battle's generator starts from a fixed seed, not the start-up clock,
  // so a run with the same inputs is the same battle every time.
  MasterRandSeed(kBattleRunRandomSeed);
  g_SceneControl.ChangeTo(scene_no::kBattle);
  g_run.started = true;
  // The run's frames are battle frames, counted from here.
  if (g_run.frame_limit > 0) SetFrameLimit(GameFrame().frame_counter + g_run.frame_limit);
  if (g_run.inputs.Scripted()) battle::FeedFrameInput(g_run.inputs.At(0));
  RequestShotsFor(1);
  return true;
}

}  // namespace

bool BattleRunAfterFrame() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  if (g_run.loading) {
    if (g_run.loader->IsRunning()) return true;
    return FinishLoading();
  }
  if (!g_run.started) return true;
  const int64_t frame = ++g_run.summary.frames;
  UpdateSummaryFromBattle();
  // A paused frame simulates nothing: the checksum lines count simulated
  // frames, so a run that was paused lines up with one that was not.
  if (Btl_GetHoldKind() == 0) {
    const int64_t simulated = ++g_run.simulated_frames;
    if (g_run.image.empty()) g_run.image.resize(kBtlStateBufferSize);
    const size_t size = BtlState_Save(false, g_run.image.data(), g_run.image.size());
    g_run.summary.checksum = BtlState_Checksum(g_run.image.data(), size);
    if (g_run.checksums != nullptr) {
      std::fprintf(g_run.checksums, "%" PRId64 " %s\n", simulated,
                   battle::FormatChecksum(g_run.summary.checksum).c_str());
    }
  }
  if (g_run.inputs.Scripted()) battle::FeedFrameInput(g_run.inputs.At(frame));
  RequestShotsFor(frame + 1);
  return true;
}

bool BattleRunLoadFailed() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  return g_run.load_failed;
}

void FinishBattleRun(std::FILE* out) {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  if (!g_run.armed) return;
  if (g_run.checksums != nullptr) {
    std::fclose(g_run.checksums);
    g_run.checksums = nullptr;
  }
  if (g_run.inputs.Scripted()) battle::StopFeedingInput();
  // Left while still loading (the window closed): the loader is stopped and
  // joined, and its procedure handed back.
  if (g_run.loader != nullptr) {
    FighterLoad_Abort();
    g_run.loader.reset();
    g_SceneProcedures.VsScreenScene_Update = std::move(g_run.previous_vs_screen);
    g_run.loading = false;
  }
  if (g_run.started) {
    std::fprintf(out, "%s\n", FormatBattleRunSummary(g_run.summary).c_str());
    std::fflush(out);
  }
  g_run.started = false;
  g_run.armed = false;
}

bool BattleRunActive() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  return g_run.started || g_run.loading;
}

BattleRunSummary CurrentBattleRunSummary() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  return g_run.summary;
}

std::string FormatBattleRunSummary(const BattleRunSummary& summary) {
  const char* winner = summary.winner == 0 ? "1P" : summary.winner == 1 ? "2P" : "none";
  char line[160];
  std::snprintf(line, sizeof line, "battle: frames %" PRId64 ", winner %s, life %d %d, checksum %s", summary.frames,
                winner, summary.life[0], summary.life[1], battle::FormatChecksum(summary.checksum).c_str());
  return line;
}

}  // namespace app
