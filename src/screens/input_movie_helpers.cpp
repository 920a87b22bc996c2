/*
 * Wraps the shared input device manager and the one global movie in free functions that look the
 * object up again on every call and keep no pointer between calls. Playback state is split between
 * the movie object and the global playing, loop and reopen flags, so starting, stopping and event
 * handling update both. RequestMovieReopen only raises a flag; the reload happens when ReopenMovie
 * next runs.
 */
#include "screens/input_movie_helpers.h"

#include <string>

#include "audio/sound_device.h"
#include "movie/movie_player.h"
#include "platform/input_devices.h"

namespace screens {

using namespace audio;

namespace {

vrk::KeyboardDevice* Keyboard() { return vrk::InputDeviceManager::Instance().GetKeyboard(); }

}  // namespace

bool IsKeyboardKeyPushed(int32_t key) {
  const vrk::KeyboardDevice* kb = Keyboard();
  return key != 0 && kb != nullptr && kb->IsPushed(key);
}

bool IsKeyboardKeyHeld(int32_t key) {
  const vrk::KeyboardDevice* kb = Keyboard();
  return key != 0 && kb != nullptr && kb->IsHeld(key);
}

bool IsPadIndexValid(int32_t i) {
  // A negative index would pass "below the count" and then reach no device.
  return i >= 0 && i < vrk::InputDeviceManager::Instance().GetPadCount();
}

void PadInput_PollAll() {
  vrk::InputDeviceManager& m = vrk::InputDeviceManager::Instance();
  // Comes before the loop, so that the pad count and the devices read below are those after the
  // update.
  m.Update();
  for (int32_t i = 0; i < m.GetPadCount(); ++i) {
    if (const vrk::InputDevice* pad = m.GetPad(i)) (void)pad->GetKind();
  }
}

bool OpenMovie(const char* path, void* notify_window) {
  movie::CDxDShowMovie* m = movie::GetMovie();
  // Nothing to load into: reporting success here would leave the caller
  // waiting on a movie that never plays.
  if (m == nullptr) return false;
  // A negative result is a failed load, and the notify window is then left as it was.
  if (m->LoadFile(path) < 0) return false;
  if (notify_window != nullptr) movie::SetMovieNotifyWindow(notify_window);
  return true;
}

bool SeekMovie(float seconds) {
  movie::CDxDShowMovie* m = movie::GetMovie();
  return m != nullptr && m->SetPosition(static_cast<double>(seconds), true);
}

float GetMoviePositionSeconds() {
  const movie::CDxDShowMovie* m = movie::GetMovie();
  return m != nullptr ? static_cast<float>(m->GetPositionSeconds()) : 0.0f;
}

bool StartMovie() {
  // Without a movie the short circuit skips RunMovie, and the result is false although the flag
  // below is still raised.
  const bool ran = movie::GetMovie() != nullptr && movie::RunMovie();
  movie::SetMoviePlayingFlag(true);
  return ran;
}

int32_t StopMovie() {
  movie::CDxDShowMovie* m = movie::GetMovie();
  // Cleared ahead of the null test, so the flag drops even when there is no movie to stop.
  movie::SetMoviePlayingFlag(false);
  if (m == nullptr) return 0;
  m->Stop();
  return 1;
}

bool PumpMovieEvents(float restart_seconds) {
  bool result = true;
  for (;;) {
    // An empty queue and an event code of 0 both end the drain.
    movie::CDxDShowMovie* m = movie::GetMovie();
    int32_t code = 0;
    if (m == nullptr || !m->PopEvent(&code) || code == 0) break;
    if (code == movie::kEventComplete) {
      if (movie::GetMovieLoop()) {
        if (!m->SetPosition(static_cast<double>(restart_seconds), true)) {
          // The seek back failed, so the movie is stopped and run again, with the playing flag
          // lowered until it runs.
          m->Stop();
          movie::SetMoviePlayingFlag(false);
          movie::RunMovie();
          movie::SetMoviePlayingFlag(true);
        }
      } else {
        m->Stop();
        movie::SetMoviePlayingFlag(false);
        // The loop goes on after this, so events queued behind the completion are still taken off.
        result = false;
      }
    } else if (code == movie::kEventUserAbort) {
      m->Stop();
      movie::SetMoviePlayingFlag(false);
    }
  }
  return result;
}

int32_t ReopenMovie(int32_t linear_volume) {
  movie::CDxDShowMovie* m = movie::GetMovie();
  if (m == nullptr || !movie::GetMovieFlag()) return 0;
  if (!m->file_name.empty()) {
    // Read before the load, which replaces the file this position belongs to.
    const float position = GetMoviePositionSeconds();
    const std::string name = m->file_name;  // the load rewrites the name
    if (OpenMovie(name.c_str(), nullptr)) {
      SeekMovie(position);
      StartMovie();
      movie::SetMovieVolume(LinearVolumeToAttenuation(linear_volume));
    }
  }
  // The request is cleared even when the name was empty or the load failed, so a bad file is not
  // reloaded on every call.
  movie::SetMovieFlag(false);
  m->last_frame = -1;
  return 1;
}

void RequestMovieReopen() { movie::SetMovieFlag(true); }

int32_t GetMovieFormat() {
  const movie::CDxDShowMovie* m = movie::GetMovie();
  return m != nullptr ? m->format : 0;
}
int32_t GetMovieHeight() {
  const movie::CDxDShowMovie* m = movie::GetMovie();
  return m != nullptr ? m->height : 0;
}
int32_t GetMovieWidth() {
  const movie::CDxDShowMovie* m = movie::GetMovie();
  return m != nullptr ? m->width : 0;
}

bool DrawMovieFrame(gfx::DxTexHandle texture) {
  if (texture == nullptr || movie::GetMovie() == nullptr) return false;
  vrk::GpuTexture* t = gfx::GetDxTexTexture(texture);
  return t != nullptr && movie::CopyMovieFrame(t) == movie::kS_OK;
}

}  // namespace screens
