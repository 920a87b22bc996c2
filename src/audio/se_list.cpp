// Building sound-effect lists from their list scripts, and the list
// parameters the scripts read.
#include <cstdio>
#include <mutex>

#include "audio/bgm_player.h"
#include "audio/se_list_script.h"
#include "audio/se_manager.h"
#include "audio/sound_fade.h"
#include "audio/sound_files.h"
#include "core/random.h"
#include "core/wave_source.h"

using namespace core;

namespace audio {

namespace {

// One mutex guards both members, and LoadNormalSeList also holds it while it steps the master
// generator. It is not recursive, so a function holding it must release it before calling another
// one here that locks.
struct ListGlobals {
  std::mutex mutex;
  SeListScriptParams params;
  SoundOptionPercents options;
};

ListGlobals& G() {
  static ListGlobals g;
  return g;
}

}  // namespace

void SetSeListStrParam(const char* text) {
  std::lock_guard<std::mutex> lock(G().mutex);
  G().params.str_param = text ? text : "";
}

const std::string& GetSeListStrParam() { return G().params.str_param; }

// The array must hold as many values as the parameter block, which is 32. A null pointer leaves
// the current values as they are.
void SetSeListParams(const int32_t* values) {
  if (!values) return;
  std::lock_guard<std::mutex> lock(G().mutex);
  for (size_t i = 0; i < G().params.values.size(); ++i) G().params.values[i] = values[i];
}

int32_t GetSeListParam(int32_t i) {
  std::lock_guard<std::mutex> lock(G().mutex);
  return (i >= 0 && i < 32) ? G().params.values[static_cast<size_t>(i)] : 0;
}

void SetSoundOptionPercents(const SoundOptionPercents& percents) {
  std::lock_guard<std::mutex> lock(G().mutex);
  G().options = percents;
}

SoundOptionPercents GetSoundOptionPercents() {
  std::lock_guard<std::mutex> lock(G().mutex);
  return G().options;
}

// Turns two percentages into a volume from 0 to 10000. The product is cut to a whole percent
// before it is scaled: master 50 and option 75 give 37.5, then 37, then 3700. Zero or negative
// products give 0, and 100 or more gives 10000.
int32_t OptionVolume(int32_t master, int32_t option) {
  const float scaled = static_cast<float>(master) / 100.0f * static_cast<float>(option);
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 100.0f) return 10000;
  return static_cast<int32_t>(scaled) * 100;
}

// Elements of volume type 0 follow the effect option and those of type 1 the voice option, both
// scaled by the master. Other volume types are left alone.
void ApplySoundOptionVolumes() {
  const SoundOptionPercents o = GetSoundOptionPercents();
  const int32_t pairs[2][2] = {{0, OptionVolume(o.master, o.effect)}, {1, OptionVolume(o.master, o.voice)}};
  SoundEffectManager().SetSeVolumeTypeVolumes(pairs, 2);
}

bool RunSeListScript(const char* data, size_t size, const std::string& list_name) {
  // The parser works on a copy, so the lock is not held while it runs and a refused script leaves
  // the shared parameters unchanged.
  SeListScriptParams params;
  {
    std::lock_guard<std::mutex> lock(G().mutex);
    params = G().params;
  }
  SeListTableData table;
  std::string error;
  if (!ParseSeListScript(data, size, &params, &table, &error)) {
    std::fprintf(stderr, "sound: list \"%s\" not loaded: %s\n", list_name.c_str(), error.c_str());
    return false;
  }
  {
    // Parameters the script set are kept for the next list.
    std::lock_guard<std::mutex> lock(G().mutex);
    G().params.values = params.values;
  }
  CSoundEffect_Manager& manager = SoundEffectManager();
  // While this is 1, UpdateSoundRequests does not step fades. It is set only after parsing
  // succeeds, so the early return above has nothing to undo.
  manager.list_building = 1;
  // The list is built aside and published whole, so the game thread never
  // sees half a list even when a loader thread builds it.
  auto list = std::make_unique<CSEff_ElementList>();
  list->name = list_name;
  list->use_table = table.use_table;
  list->table_count = table.table_num;
  // The table's "BattlePath" names a folder that nothing in the game
  // uses: the fighters' lists give their files' own paths.
  for (size_t i = 0; i < table.status.size(); ++i) {
    const SeListStatusEntry& s = table.status[i];
    // A skipped entry still uses up its number, because elements are stored under the script's own
    // index i and callers ask for effects by that number.
    if (!s.present || !s.has_file || s.cs_load_skip == 1) continue;
    auto element = CSoundEffect_Element::Create(&manager);
    // A table volume below 10000 scales the entry's volume: 5000 over an entry of 8000 gives 4000.
    // At 10000 or more the entry's volume stays as written.
    int32_t volume = s.volume;
    if (table.volume < 10000)
      volume = static_cast<int32_t>(static_cast<float>(table.volume) / 10000.0f * static_cast<float>(volume));
    std::string file = s.file;
    // A path index outside the folder list, such as -1, leaves the file name without a folder.
    if (s.path >= 0 && static_cast<size_t>(s.path) < table.paths.size()) file = table.paths[static_cast<size_t>(s.path)] + s.file;
    // Only the name is stored here. LoadPendingList later adds ".wav" and reads the file.
    element->pending_file = file;
    element->has_pending = true;
    element->type = static_cast<int16_t>(s.type);
    element->check = static_cast<int16_t>(s.check);
    element->category = static_cast<int16_t>(s.category);
    element->priority = static_cast<int16_t>(s.prio);
    element->nomute = static_cast<uint8_t>(s.nomute != 0);
    element->nofade = static_cast<uint8_t>(s.nofade != 0);
    element->path_index = static_cast<int16_t>(s.path);
    element->volume = volume;
    element->volume_type = s.volumetype;
    element->user_value = s.userparam;
    list->SetElement(static_cast<int32_t>(i), std::move(element));
  }
  manager.PublishList(std::move(list));
  manager.list_building = 0;
  return true;
}

bool LoadNormalSeList() {
  // The list script picks among variants with this word; it comes from the
  // process's master generator, never from a battle's.
  int32_t first;
  {
    // The lock covers the generator step alone. It has to be released before SetSeListParams,
    // which takes the same mutex.
    std::lock_guard<std::mutex> lock(G().mutex);
    first = RandGen_Step(GetMasterRandGen());
  }
  int32_t values[32] = {};
  values[0] = first;
  values[31] = -1;
  SetSeListParams(values);
  std::vector<uint8_t> text;
  if (!ReadSoundFileWhole("./se/normal_se_list.txt", &text)) return false;
  return RunSeListScript(reinterpret_cast<const char*>(text.data()), text.size(), "normal_se");
}

// Loading comes first so that the volumes are then set on elements that already have their
// buffers. The result is 1 whether or not the list or its files were found.
int32_t ReloadNormalSeFiles() {
  SoundEffectManager().LoadPendingList("normal_se");
  const SoundOptionPercents o = GetSoundOptionPercents();
  SetBgmVolume(OptionVolume(o.master, o.music), 10000);
  ApplySoundOptionVolumes();
  return 1;
}

// For the name "abc" and n = 3 the path is se/winner_message/abc/abc_00_03. A result longer than
// 259 characters is cut.
std::string WinnerMessageVoicePath(const std::string& chara_name, int32_t n) {
  char path[260];
  std::snprintf(path, sizeof path, "se/%s/%s/%s_00_%02d", "winner_message", chara_name.c_str(), chara_name.c_str(), n);
  return path;
}

}  // namespace audio
