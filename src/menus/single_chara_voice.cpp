/*
 * Plays a character's select lines from a per-frame state machine while a second thread loads the
 * sounds. Requests only set the state, the wanted character and a zero counter; Update then asks
 * IsReady, which hands a load over when the character differs, and Play moves the sequence on. The
 * load word passes ownership of the lines between the two threads. StartThread has to run before a
 * request can lead to sound.
 */
#include "menus/single_chara_voice.h"

#include <chrono>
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

}  // namespace

std::unique_ptr<SingleVoiceLine> LoadSelectLineSound(const std::string& path) {
  audio::CSoundEffect_Manager& manager = audio::SoundEffectManager();
  std::unique_ptr<audio::CSoundEffect_Element> e = audio::CSoundEffect_Element::Create(&manager);
  if (!e) return nullptr;
  e->volume_type = kSelectLineVolumeType;
  // Without a sound device nothing loads and nothing needs saying.
  if (!e->LoadFile(path) && manager.device != nullptr)
    std::fprintf(stderr, "single-player menu: select voice %s.wav does not load; that line stays silent\n", path.c_str());
  // A failed LoadFile still yields an object here; only a failed Create gives null.
  return std::make_unique<SelectLineElement>(std::move(e));
}

std::string SingleCharaVoicePath(const std::string& name, int32_t line) {
  if (name.empty()) return std::string();
  return "./se/charaselect_se/" + name + "/" + name + "_00_400" + std::to_string(line);
}

CSingleCharaVoice::~CSingleCharaVoice() { Release(); }

// The loader looks at the stop flag only between loads, so this can block the caller until a
// running load is done.
void CSingleCharaVoice::JoinLoader() {
  stop_.store(1, std::memory_order_release);
  if (loader_.joinable()) loader_.join();
}

void CSingleCharaVoice::StartThread() {
  Reset();
  stop_.store(0, std::memory_order_release);
  // Reset has joined the old thread, which matters because assigning over a joinable std::thread
  // ends the program. The stop flag is cleared first, or the new loop would exit at once.
  if (!loader_.joinable()) loader_ = std::thread([this] { ThreadMain(); });
}

void CSingleCharaVoice::Reset() {
  JoinLoader();
  for (auto& v : voices) v.reset();
  state = kIdle;
  stop_.store(0, std::memory_order_release);
  load_word.store(kLoadNone, std::memory_order_release);
  loaded_chara = requested_chara = -1;
  loaded_name_.clear();
  counter = 0;
}

void CSingleCharaVoice::Release() {
  JoinLoader();
  for (auto& v : voices) v.reset();
}

void CSingleCharaVoice::ThreadMain() {
  load_word.store(kLoadWaiting, std::memory_order_release);
  while (stop_.load(std::memory_order_acquire) == 0) {
    if (load_word.load(std::memory_order_acquire) != kLoadRequested) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    // A character without a name keeps no lines: the sequence runs silent.
    if (!loaded_name_.empty() && load_ != nullptr)
      for (int32_t n = 0; n < 3; ++n) voices[static_cast<size_t>(n)] = load_(SingleCharaVoicePath(loaded_name_, n));
    // The release store publishes the new lines to the game thread, which reads the word with
    // acquire before touching them.
    load_word.store(kLoadWaiting, std::memory_order_release);
  }
  load_word.store(kLoadEnded, std::memory_order_release);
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

// Does not wait for the loader; the join is left to Reset, Release or the destructor.
void CSingleCharaVoice::Cancel() {
  stop_.store(1, std::memory_order_release);
  state = kIdle;
  StopAll();
}

void CSingleCharaVoice::StopAll() {
  // Nothing can be sounding during a load, since IsReady dropped the old lines before handing it
  // over.
  if (LoadRunning()) return;
  for (auto& v : voices)
    if (v) v->StopAndRewind();
}

// A silent line or an n outside 0 to 2 still returns true, so the sequence moves on without sound.
bool CSingleCharaVoice::Play(int32_t n) {
  if (LoadRunning()) return false;
  StopAll();
  if (n >= 0 && n < 3 && voices[static_cast<size_t>(n)]) voices[static_cast<size_t>(n)]->PlayFromStart();
  return true;
}

bool CSingleCharaVoice::IsReady() {
  // No loader yet, one that has ended, or one at work: nothing is held.
  if (LoadWord() != kLoadWaiting) return false;
  if (loaded_chara == requested_chara) return true;
  // After Cancel the loader is on its way out and would not take a new load.
  if (stop_.load(std::memory_order_acquire) != 0) return false;
  for (auto& v : voices) v.reset();
  // Recorded at handover, not at completion. If the cursor moves on during the load, the next
  // frame that finds the loader waiting sees a mismatch and hands over the newest request; those
  // in between are skipped.
  loaded_chara = requested_chara;
  loaded_name_.clear();
  ::battle::BtlCharaTbl_CopyName(loaded_chara, &loaded_name_);
  // Must come last: from this store on, the name and the lines belong to the loader.
  load_word.store(kLoadRequested, std::memory_order_release);
  return false;
}

void CSingleCharaVoice::Update() {
  switch (state) {
    case kDecidePending:
      // IsReady stands first in each condition so that the load starts on the first frame, not
      // after the wait.
      if (IsReady() && counter >= 1 && Play(2)) state = kIdle;
      break;
    case kFirstPending:
      if (IsReady() && counter >= kRestFrames && Play(0)) {
        state = kSecondPending;
        // Returning here keeps the counter at 0 for the second line's wait.
        counter = 0;
        return;
      }
      break;
    case kSecondPending:
      if (IsReady() && counter >= kRestFrames && Play(1)) state = kIdle;
      // The second line's wait counts from the end of the first.
      if (!LoadRunning() && voices[0] && voices[0]->IsPlaying()) return;
      break;
    default: return;
  }
  // Stops at the maximum instead of wrapping to 0, which would start the wait again.
  if (counter < std::numeric_limits<uint32_t>::max()) ++counter;
}

}  // namespace menus
