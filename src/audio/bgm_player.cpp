/*
 * Plays one music stream at a time, picked by number from a table that two bgm.txt files fill.
 * LoadBgm opens the stream and takes the entry's volume as scale, StartBgm makes it sound, and
 * SetBgmVolume combines volume, scale, fade and mute into the level the stream gets. Everything
 * shares one static player record, whose state is 0 for stopped, 1 for playing and 2 for paused.
 * While the lock is set, loading, starting, stopping and pausing leave the stream as it is, but
 * volume changes still go through.
 */
#include "audio/bgm_player.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "audio/sound_call_log.h"
#include "audio/sound_device.h"
#include "audio/sound_fade.h"
#include "audio/sound_files.h"
#include "audio/stream_buffer.h"

namespace audio {

namespace {

// One number of the music list. The folder indexes kBgmFolders, present tells a listed number from
// a gap, and a volume of 10000 leaves the player's volume unscaled.
struct BgmEntry {
  int32_t folder = 0;
  int32_t present = 0;
  uint8_t loop = 0;
  double loop_position = 0.0;
  int32_t volume = 10000;
  int32_t no_recording = 0;
  std::string file;
};

const char* const kBgmFolders[2] = {"Bgm/", "BattleRes/talk/st_bgm/"};
constexpr size_t kBgmFileMax = 31;
constexpr size_t kPathMax = 259;

// The packed-music table of the shipped data maps music paths to opaque
// names in the pack's data folder; the demo data keeps its music loose.
const std::map<std::string, std::string>& PackedBgmNames() {
  static const std::map<std::string, std::string> table;
  return table;
}

// Volume is the level asked for and scale the track's own; they are stored apart and unfaded, so
// the stream's level can be worked out afresh whenever the fade or the mute changes. Current is -1
// when no track is loaded.
struct Player {
  std::array<BgmEntry, kBgmCount> list;
  std::unique_ptr<CDSoundStreamBuffer> stream;
  int32_t loaded = 0;
  int32_t current = -1;
  int32_t state = 0;
  int32_t volume = 10000;
  int32_t scale = 10000;
  int32_t lock = 0;
  int32_t kind = kSoundKindOgg;
  int32_t reserved = -1;
  int32_t attract = 0;
  int32_t (*attract_source)() = nullptr;
  int32_t sound_in_attract = 1;
};

Player& P() {
  static Player player;
  return player;
}

// A small reader for the music list's INI text: sections, "key=value"
// lines, ';' comment lines, names compared without case as Windows does.
class BgmIni {
 public:
  bool Load(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadSoundFileWhole(path, &bytes)) return false;
    std::string section;
    size_t pos = 0;
    while (pos < bytes.size()) {
      size_t end = pos;
      while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
      std::string line(reinterpret_cast<const char*>(bytes.data()) + pos, end - pos);
      // A line ends at either character, so a CR LF pair yields an extra empty line, which the
      // blank test below skips.
      pos = end + 1;
      const size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos || line[first] == ';') continue;
      if (line[first] == '[') {
        const size_t close = line.find(']', first);
        // A header without its closing bracket is ignored, and the keys after it still go to the
        // section before.
        if (close != std::string::npos) section = Lower(line.substr(first + 1, close - first - 1));
        continue;
      }
      const size_t eq = line.find('=');
      // Keys ahead of the first section header have nowhere to go and are dropped.
      if (eq == std::string::npos || section.empty()) continue;
      std::string key = line.substr(first, eq - first);
      while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
      std::string value = line.substr(eq + 1);
      const size_t value_start = value.find_first_not_of(" \t");
      value = value_start == std::string::npos ? std::string() : value.substr(value_start);
      auto& keys = sections_[section];
      // The first value of a repeated key wins; a section that appears twice is merged the same
      // way.
      if (!keys.count(Lower(key))) keys[Lower(key)] = value;
    }
    return true;
  }
  bool HasSection(const std::string& section) const { return sections_.count(Lower(section)) != 0; }
  const std::string* Get(const std::string& section, const std::string& key) const {
    auto s = sections_.find(Lower(section));
    if (s == sections_.end()) return nullptr;
    auto k = s->second.find(Lower(key));
    return k == s->second.end() ? nullptr : &k->second;
  }
  int32_t GetInt(const std::string& section, const std::string& key, int32_t fallback) const {
    const std::string* v = Get(section, key);
    // Reading stops at the first character that is no digit, so "8000 // low" gives 8000. The
    // fallback serves a missing key; a value without a number gives 0.
    return v ? static_cast<int32_t>(std::strtol(v->c_str(), nullptr, 10)) : fallback;
  }

 private:
  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  std::map<std::string, std::map<std::string, std::string>> sections_;
};

// Up to a line end or a "//" comment, without trailing blanks and tabs.
std::string ValueText(const std::string& raw) {
  // Without a "//" the search gives npos and substr keeps the whole text; "song // title" becomes
  // "song".
  std::string value = raw.substr(0, raw.find("//"));
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
  return value;
}

bool ValidNumber(int32_t n) { return n >= 0 && n < kBgmCount; }

}  // namespace

void LoadBgmList() {
  Player& p = P();
  for (auto& entry : p.list) {
    entry = BgmEntry();
    // An unlisted number reports volume 0 rather than the default of 10000.
    entry.volume = 0;
  }
  BgmIni ini[2];
  for (int i = 0; i < 2; ++i) {
    // Both lists are needed: if either cannot be read, every entry stays absent.
    if (!ini[i].Load(std::string(kBgmFolders[i]) + "bgm.txt")) return;
  }
  for (int32_t n = 0; n < kBgmCount; ++n) {
    BgmEntry& entry = p.list[n];
    char section[16];
    // Number 7 looks for the section "BGM_007".
    std::snprintf(section, sizeof section, "BGM_%03d", n);
    for (int32_t f = 0; f < 2; ++f) {
      if (!ini[f].HasSection(section)) continue;
      entry.folder = f;
      entry.loop = ini[f].GetInt(section, "IsLoop", 0) != 0 ? 1 : 0;
      const std::string* pos = ini[f].Get(section, "LoopPos");
      entry.loop_position = pos ? static_cast<double>(std::strtof(pos->c_str(), nullptr)) : 0.0;
      entry.volume = ini[f].GetInt(section, "Volume", 10000);
      entry.no_recording = ini[f].GetInt(section, "norecording", 0);
      const std::string* file = ini[f].Get(section, "File");
      entry.file = file ? ValueText(*file) : std::string();
      if (entry.file.size() > kBgmFileMax) entry.file.resize(kBgmFileMax);
      entry.present = 1;
      // The first folder wins when both lists have the section.
      break;
    }
  }
}

// Succeeds for every number in range, listed or not; a gap gives just the folder as its path. Each
// output pointer may be null.
bool GetBgmInfo(int32_t n, std::string* path, double* loop_position, uint8_t* loop) {
  if (!ValidNumber(n)) return false;
  const BgmEntry& entry = P().list[n];
  if (path) *path = std::string(kBgmFolders[entry.folder]) + entry.file;
  if (loop_position) *loop_position = entry.loop_position;
  if (loop) *loop = entry.loop;
  return true;
}

int32_t GetBgmVolume(int32_t n) { return ValidNumber(n) ? P().list[n].volume : 0; }
std::string GetBgmFileName(int32_t n) { return ValidNumber(n) ? P().list[n].file : std::string(); }
bool IsBgmRecordable(int32_t n) { return ValidNumber(n) && P().list[n].no_recording == 0; }

bool IsValidBgmNo(int32_t n) {
  // These three pass whether or not the list has them; from 1 up the number must be listed.
  if (n == -2 || n == -1 || n == 0) return true;
  return n >= 1 && n < kBgmCount && P().list[n].present != 0;
}

std::string ResolvePackedBgmPath(const std::string& path) {
  std::string resolved = path.substr(0, kPathMax);
  // The lookup runs on the backslash form, so "Bgm/a.ogg" is searched as "Bgm\a.ogg", and an
  // unmatched path is returned in that form too.
  std::replace(resolved.begin(), resolved.end(), '/', '\\');
  auto it = PackedBgmNames().find(resolved);
  if (it != PackedBgmNames().end()) resolved = "d\\" + it->second;
  return resolved;
}

bool LoadBgm(int32_t n) {
  Player& p = P();
  // Nothing to do counts as success. A paused track is not reported as playing, so asking for its
  // number again opens it anew.
  if (n < 0 || p.lock || n == GetPlayingBgmNo()) return true;
  NoteSoundCall({SoundCall::kOpenMusic, std::string(), n});
  StopAndFreeBgm();
  // Tested after the old stream is freed, so a number past the list also ends the current music.
  if (n >= kBgmCount) return false;
  std::string path;
  double loop_position = 0.0;
  uint8_t loop = 0;
  GetBgmInfo(n, &path, &loop_position, &loop);
  AppendSoundExtension(p.kind, &path);
  path = ResolvePackedBgmPath(path);
  p.stream = CDSoundStreamBuffer::OpenFile(GetSoundDevice(), path, p.kind, 2.0f);
  if (!p.stream) return false;
  if (p.stream->source_kind == kSoundKindOgg) p.stream->SetLoopPosition(loop_position);
  p.stream->source_loop = loop;
  p.loaded = 1;
  p.current = n;
  // Only stored here; StartBgm applies it to the stream.
  p.scale = p.list[n].volume;
  return true;
}

void StartBgm() {
  Player& p = P();
  if (!p.loaded || p.lock) return;
  NoteSoundCall({SoundCall::kStartMusic, std::string(), p.current});
  // ReleaseBgmStream drops the stream but leaves loaded set, so there may be none here; the state
  // then stays as it was.
  const bool had_stream = p.stream != nullptr;
  if (p.stream) {
    // Silent until the fade is reset and the real level is set below; it stays silent when sound
    // is muted.
    p.stream->SetVolume(0);
    if (p.state == 2) {
      p.stream->Play();
    } else {
      p.stream->Start(0.0);
      p.stream->PlayFromStart();
    }
  }
  // Comes before SetBgmVolume, which multiplies by the fade's current percentage.
  GetBgmFade().Reset();
  if (had_stream) p.state = 1;
  if (IsSoundAudible()) SetBgmVolume(p.volume, p.scale);
}

void StopBgmIfPlaying() {
  NoteSoundCall(SoundCall::kStopMusic);
  Player& p = P();
  if (!p.stream || !p.stream->IsPlaying() || p.state == 0 || p.state == 2 || p.current < 0 || p.lock) return;
  p.stream->Stop();
  p.state = 0;
  SetBgmVolume(p.volume, p.scale);
  GetBgmFade().Reset();
}

void PauseBgm() {
  Player& p = P();
  if (p.lock) return;
  if (p.stream) p.stream->Stop();
  p.state = 2;
  SetBgmVolume(p.volume, p.scale);
}

void StopAndFreeBgm() {
  Player& p = P();
  if (p.lock) return;
  StopBgmIfPlaying();
  p.stream.reset();
  p.loaded = 0;
  p.current = -1;
}

// Frees the stream alone, even under the lock; loaded, current and state keep their values.
void ReleaseBgmStream() { P().stream.reset(); }

int32_t GetPlayingBgmNo() {
  const Player& p = P();
  return (p.stream && p.stream->IsPlaying() && p.state == 1) ? p.current : -1;
}

int32_t GetCurrentBgmNo() { return P().current; }

// Works out the stream's level and truncates at each step: volume 8000 with scale 5000 gives 4000,
// and a fade at 50 percent makes that 2000. The unreduced volume and scale are what is stored, so
// calling again with them does not shrink the level further.
void SetBgmVolume(int32_t volume, int32_t scale) {
  Player& p = P();
  int32_t effective = volume;
  if (scale != 10000) effective = static_cast<int32_t>(static_cast<float>(scale) / 10000.0f * static_cast<float>(volume));
  const int32_t percentage = GetBgmFade().current;
  // 64-bit: a loaded state may hold any percentage.
  if (percentage != 100) effective = static_cast<int32_t>(static_cast<int64_t>(effective) * percentage / 100);
  // Muting silences the stream only; the stored values let a later call bring the level back.
  if (p.stream) p.stream->SetVolume(IsSoundAudible() ? effective : 0);
  p.volume = volume;
  p.scale = scale;
}

int32_t GetBgmVolumeValue() { return P().volume; }
int32_t GetBgmScaleValue() { return P().scale; }

// Sets the stream's level directly, without scale or fade, and leaves the stored volume alone. The
// mute still applies.
void SetBgmBufferVolume(int32_t volume) {
  if (P().stream) P().stream->SetVolume(IsSoundAudible() ? volume : 0);
}

void SetBgmLock(int32_t flag) { P().lock = flag; }
bool IsBgmLocked() { return P().lock != 0; }

void SetBgmLoopOn() {
  // Changes the open stream and not the list entry, so the next load goes back to the listed
  // setting.
  if (P().stream) P().stream->source_loop = 1;
}

void SetReservedBgmNo(int32_t n) { P().reserved = n; }
int32_t GetReservedBgmNo() { return P().reserved; }
CDSoundStreamBuffer* GetBgmStream() { return P().stream.get(); }

void SetSoundAttractFlag(int32_t flag) { P().attract = flag; }
void SetSoundInAttractSetting(int32_t setting) { P().sound_in_attract = setting; }
int32_t GetSoundInAttractSetting() { return P().sound_in_attract; }
void SetSoundAttractSource(int32_t (*source)()) { P().attract_source = source; }
bool IsSoundAudible() {
  // An installed source takes precedence over the stored flag. Sound is cut only when the attract
  // value is nonzero and the setting is 0.
  const int32_t attract = P().attract_source ? P().attract_source() : P().attract;
  return P().sound_in_attract != 0 || attract == 0;
}
int32_t AudibleOr(int32_t value) { return IsSoundAudible() ? value : 0; }

}  // namespace audio
