#include "menus/single_chara_voice.h"

#include <cstdio>
#include <limits>

#include "audio/se_manager.h"
#include "battle/data/chara_table.h"

namespace menus {

namespace {

// The player's voice volume, as the main menu's navigator uses it.
constexpr int32_t kSelectLineVolumeType = 1;

class SelectLineElement : public SingleVoiceLine {
 public:
  explicit SelectLineElement(std::unique_ptr<audio::CSoundEffect_Element> e) : element_(std::move(e)) {}
  void PlayFromStart() override {
    element_->ApplyVolume();
    element_->Play(nullptr);
  }
  void StopAndRewind() override { element_->StopAndRewind(); }
  bool IsPlaying() const override { return element_->IsPlaying(); }

 private:
  std::unique_ptr<audio::CSoundEffect_Element> element_;
};

std::unique_ptr<SingleVoiceLine> LoadSelectLineElement(const std::string& path) {
  audio::CSoundEffect_Manager& manager = audio::SoundEffectManager();
  std::unique_ptr<audio::CSoundEffect_Element> e = audio::CSoundEffect_Element::Create(&manager);
  if (!e) return nullptr;
  e->volume_type = kSelectLineVolumeType;
  // Without a sound device nothing loads and nothing needs saying.
  if (!e->LoadFile(path) && manager.device != nullptr)
    std::fprintf(stderr, "single-player menu: select voice %s.wav does not load; that line stays silent\n", path.c_str());
  return std::make_unique<SelectLineElement>(std::move(e));
}

SingleVoiceLoader g_select_line_loader = &LoadSelectLineElement;

}  // namespace

void SingleCharaVoice_SetLoader(SingleVoiceLoader loader) { g_select_line_loader = loader != nullptr ? loader : &LoadSelectLineElement; }

std::string SingleCharaVoicePath(const std::string& name, int32_t line) {
  if (name.empty()) return std::string();
  return "./se/charaselect_se/" + name + "/" + name + "_00_400" + std::to_string(line);
}

void CSingleCharaVoice::Reset() {
  for (auto& v : voices) v.reset();
  state = kIdle;
  stop = 0;
  loaded_chara = requested_chara = -1;
  counter = 0;
}

void CSingleCharaVoice::Request(int32_t chara) {
  // The picked character's line wins over the cursor resting elsewhere.
  if (state == kDecidePending) return;
  StopAll();
  state = kFirstPending;
  requested_chara = chara;
  counter = 0;
}

void CSingleCharaVoice::RequestDecide(int32_t chara) {
  StopAll();
  state = kDecidePending;
  requested_chara = chara;
  counter = 0;
}

void CSingleCharaVoice::Cancel() {
  stop = 1;
  state = kIdle;
  StopAll();
}

void CSingleCharaVoice::StopAll() {
  for (auto& v : voices)
    if (v) v->StopAndRewind();
}

bool CSingleCharaVoice::Play(int32_t n) {
  StopAll();
  if (n >= 0 && n < 3 && voices[static_cast<size_t>(n)]) voices[static_cast<size_t>(n)]->PlayFromStart();
  return true;
}

bool CSingleCharaVoice::IsReady() {
  if (loaded_chara == requested_chara) return true;
  if (stop != 0) return false;
  for (auto& v : voices) v.reset();
  loaded_chara = requested_chara;
  // A character without a name keeps no lines: the sequence runs silent.
  std::string name;
  if (::battle::BtlCharaTbl_CopyName(loaded_chara, &name))
    for (int32_t n = 0; n < 3; ++n) voices[static_cast<size_t>(n)] = g_select_line_loader(SingleCharaVoicePath(name, n));
  return false;
}

void CSingleCharaVoice::Update() {
  switch (state) {
    case kDecidePending:
      if (IsReady() && counter >= 1 && Play(2)) state = kIdle;
      break;
    case kFirstPending:
      if (IsReady() && counter >= kRestFrames && Play(0)) {
        state = kSecondPending;
        counter = 0;
        return;
      }
      break;
    case kSecondPending:
      if (IsReady() && counter >= kRestFrames && Play(1)) state = kIdle;
      // The second line's wait counts from the end of the first.
      if (voices[0] && voices[0]->IsPlaying()) return;
      break;
    default: return;
  }
  if (counter < std::numeric_limits<uint32_t>::max()) ++counter;
}

}  // namespace menus
