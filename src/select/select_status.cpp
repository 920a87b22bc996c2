// The select status records and their voice players.
#include "select/select_status.h"

#include <cstdio>

#include "audio/se_manager.h"
#include "audio/sound_files.h"
#include "core/game_file.h"

namespace selection {

namespace {

// Runs each side's voice: it loads sets of lines, chooses when one is due and plays it. LoadSet
// fills a table entry, Select makes that entry current, and UpdateVoice, called once a frame,
// plays what an earlier frame pended before it pends anything new. The current set is a plain
// pointer into the table, so the table may be dropped only after that pointer is cleared. LoadSet
// and Select do nothing until ResetPlayer has created a table.
constexpr int32_t kVoiceRandomCell = 99;
// Select voices play at the voice volume of the options.
constexpr int32_t kVoiceVolumeType = 2;

bool LoadLineFromFile(const std::string& path, CharaSelVoiceLine* line) {
  auto element = audio::CSoundEffect_Element::Create(&audio::SoundEffectManager());
  if (element) {
    element->volume_type = kVoiceVolumeType;
    if (element->LoadFile(path)) {
      // The line takes the element only once its file has loaded; otherwise the element is
      // destroyed on return.
      line->element = std::move(element);
      return true;
    }
  }
  // Without a sound device nothing is heard, but a line whose file is there
  // still counts as spoken.
  return audio::SoundEffectManager().device == nullptr && core::FileExists((path + ".wav").c_str());
}

CharaSelVoiceLoader g_voice_loader = LoadLineFromFile;

void ClearTable(CharaSelVoicePlayer* player) {
  // Sounds are stopped and the pointer cleared before the table frees the sets it points into.
  if (player->current != nullptr) CharaSelVoice_StopAll(player);
  player->current = nullptr;
  player->table.reset();
}

}  // namespace

// Null restores the default file loader.
void CharaSelVoice_SetLoader(CharaSelVoiceLoader loader) { g_voice_loader = loader != nullptr ? loader : LoadLineFromFile; }

CharaSelStatus::CharaSelStatus() { CharaSelVoice_ResetPlayer(&voice); }

CharaSelStatus::~CharaSelStatus() {
  ClearTable(&voice);
  // A body's cache identity is a plain integer, so nothing would give it back without this
  // explicit release.
  for (CharaSelSprite& s : slot.sprite) CharaSelSprite_Release(&s);
}

void CharaSelStatus_SetSlot(CharaSelStatus* status, int32_t side) {
  status->side = side;
  CharaSelSlot_Reset(&status->slot, side, status->slotHeader);
  status->shown = 1;
  status->fadeA = 0.0f;
  status->fadeB = 0.0f;
  status->word5 = 0;
  status->decidedFrames = 0;
  status->loadState = kSelLoadIdle;
  status->loadCount = 0;
  status->partWord = 0;
  // Zero counts as a voice character, so together with shown the side can speak from here on.
  status->voiceChara = 0;
  CharaSelVoice_ResetPlayer(&status->voice);
  status->decidePending = false;
  status->decidedChara = 0;
  status->loadedVoiceChara = -1;
}

bool CharaSelStatus_ReleaseAnim(CharaSelStatus* status) {
  // If the lock is taken, nothing is changed and the caller has to try again. The reset below also
  // drops the loaded sets, which must then be loaded anew.
  std::unique_lock<std::mutex> hold(status->lock, std::try_to_lock);
  if (!hold.owns_lock()) return false;
  status->partWord = 0;
  CharaSelVoice_ResetPlayer(&status->voice);
  return true;
}

void CharaSelStatus_SetVoiceChara(CharaSelStatus* status, int32_t chara) {
  // A refused lock leaves voiceChara at its old value, which is the only sign that the call must
  // be repeated. From a negative value there is nothing to release.
  if (status->voiceChara >= 0 && !CharaSelStatus_ReleaseAnim(status)) return;
  status->voiceChara = chara;
}

bool CharaSelStatus_CanSpeak(const CharaSelStatus& status) { return status.voiceChara >= 0 && status.shown != 0; }

void CharaSelStatus_Decide(CharaSelStatus* status, int32_t chara) {
  // The request stays pending until the decided character's set is selected; a later decision
  // replaces it.
  status->decidePending = true;
  status->decidedChara = chara;
}

void CharaSelStatus_UpdateVoice(CharaSelStatus* status, const CharaSelVoicePick& pick) {
  CharaSelVoicePlayer& v = status->voice;
  if (status->voiceChara >= 0 && pick.released) {
    // Playing clears pendingLine, so a line is spoken once. The character check keeps back a line
    // meant for a fighter whose set is no longer selected.
    if (v.pendingLine >= 0 && v.pendingChara == v.loadedChara && v.current != nullptr &&
        v.current->lines[static_cast<size_t>(v.pendingLine)].present) {
      CharaSelVoice_Play(&v, v.pendingLine);
    }
    // Counted before the switch below: after frames is zeroed, the 300th further call pends the
    // first idle line and the 301st plays it.
    ++v.frames;
  }
  const int32_t c = pick.cursorChara;
  // On the random cell no idle line is pended and the state holds, though frames keeps counting.
  if (pick.active && c != kVoiceRandomCell) {
    auto pend = [&v, c](int32_t line, int32_t next) {
      v.pendingLine = line;
      v.pendingChara = c;
      v.state = next;
      v.frames = 0;
    };
    switch (v.state) {
      case kSelVoiceWaiting:
        if (status->slot.flaggedFrames > 0) {
          v.state = kSelVoiceFirstWait;
          v.frames = 0;
        }
        break;
      case kSelVoiceFirstWait:
        if (v.frames >= kSelVoiceFirstIdleFrames) pend(kSelVoiceIdle1, kSelVoiceSecondWait);
        break;
      case kSelVoiceSecondWait:
        if (v.frames >= kSelVoiceSecondIdleFrames) pend(kSelVoiceIdle2, kSelVoiceIdleDone);
        break;
      default: break;
    }
  }
  // Standing after the switch, this replaces an idle line pended on the same frame. It also works
  // when the side is no longer active, and the decided state stops further idle lines until a new
  // Select or reset.
  if (status->decidePending && status->decidedChara == v.loadedChara) {
    v.pendingLine = kSelVoiceDecide;
    v.pendingChara = status->decidedChara;
    v.state = kSelVoiceDecided;
    v.frames = 0;
    status->decidePending = false;
  }
}

bool CharaSelVoice_MakePath(int32_t line, const std::string& name, std::string* out) {
  if (line < 0 || line >= kSelVoiceLines || name.empty()) return false;
  char path[160];
  std::snprintf(path, sizeof path, "./se/charaselect_se/%s/%s_00_400%d", name.c_str(), name.c_str(), line);
  *out = path;
  return true;
}

bool CharaSelVoice_LoadSet(CharaSelVoicePlayer* player, int32_t chara, const std::string& name) {
  if (chara < 0 || chara >= kSelVoiceCharas || name.empty() || player->table == nullptr) return false;
  std::unique_ptr<CharaSelVoiceSet>& entry = (*player->table)[static_cast<size_t>(kSelVoiceCharas + chara)];
  // An existing set is kept as it is, so lines that failed to load are not tried again until the
  // table is replaced.
  if (entry != nullptr) return true;
  auto set = std::make_unique<CharaSelVoiceSet>();
  for (int32_t i = 0; i < kSelVoiceLines; ++i) {
    std::string path;
    CharaSelVoice_MakePath(i, name, &path);
    CharaSelVoiceLine& line = set->lines[static_cast<size_t>(i)];
    line.present = g_voice_loader(path, &line);
    if (!line.present) std::fprintf(stderr, "select voice of character %d: %s does not load; that line stays silent\n", chara, path.c_str());
  }
  entry = std::move(set);
  return true;
}

void CharaSelVoice_Select(CharaSelVoicePlayer* player, int32_t chara) {
  if (player->table == nullptr) return;
  CharaSelVoiceSet* set = chara >= 0 && chara < kSelVoiceCharas
                              ? (*player->table)[static_cast<size_t>(kSelVoiceCharas + chara)].get()
                              : nullptr;
  // Must come before the switch to the new set, because StopAll reaches only the current one.
  if (player->current != nullptr) CharaSelVoice_StopAll(player);
  player->current = set;
  // Recorded even when the character has no set; current is then null and no line plays.
  player->loadedChara = chara;
  player->state = kSelVoiceWaiting;
}

void CharaSelVoice_StopAll(CharaSelVoicePlayer* player) {
  if (player->current != nullptr) {
    for (CharaSelVoiceLine& line : player->current->lines) {
      if (line.element) line.element->StopAndRewind();
      line.playing = false;
    }
  }
  // Dropped even without a current set, so nothing pended survives a stop.
  player->pendingLine = -1;
}

int32_t CharaSelVoice_Play(CharaSelVoicePlayer* player, int32_t line) {
  if (player->current == nullptr || line < 0 || line >= kSelVoiceLines) return -1;
  CharaSelVoiceLine& l = player->current->lines[static_cast<size_t>(line)];
  if (!l.present) return -1;
  // Comes after the checks, so asking for an absent line does not cut off the one playing, and
  // before the flag below, which it would clear.
  CharaSelVoice_StopAll(player);
  l.playing = true;
  if (l.element) {
    l.element->ApplyVolume();
    l.element->Play(nullptr);
  }
  player->played.push_back(player->loadedChara * 10 + line);
  return line;
}

void CharaSelVoice_ResetPlayer(CharaSelVoicePlayer* player) {
  ClearTable(player);
  player->table = std::make_unique<std::array<std::unique_ptr<CharaSelVoiceSet>, 2 * kSelVoiceCharas>>();
  player->pendingLine = -1;
  player->pendingChara = -1;
  player->loadedChara = -1;
  player->state = kSelVoiceWaiting;
  player->frames = 0;
  player->played.clear();
}

}  // namespace selection
