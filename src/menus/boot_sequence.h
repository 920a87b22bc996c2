// src/menus (namespace menus): the boot sequence (scene 10) between the
// start-up scene and the title: a one-frame caution phase, the logo list of
// "grpdat/BootLogo/boot_logo.csv" with its fades, and the opening movie
// (movie 0 of the movie list), each cut short by a button as far as the
// list allows. The game's unattended loop enters it again and it replays
// the logos and the movie.
//
// The first time through (the system data's boot-seen word is not 2) a
// logo can be skipped only past its skip threshold, and a skip then jumps
// into the logo's fade-out; once the sequence has been seen, a press cuts
// at once to the next logo, which starts fully shown. Leaving the scene by
// any path marks the sequence as seen. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/dx_texture.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"
#include "scene/scene_step.h"

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace menus {

inline constexpr const char* kBootLogoListPath = "grpdat/BootLogo/boot_logo.csv";
inline constexpr int32_t kBootLogoEntries = 8;
inline constexpr int32_t kBootLogoNameChars = 64;  // with the terminating zero
// A skip jump that ends the whole logo phase.
inline constexpr int32_t kBootSkipEndsPhase = 65565;
inline constexpr int32_t kBootFadeFrames = 30;
inline constexpr int32_t kBootLogoTail = 8;  // a logo ends at its duration + 8
// Entry code bit that runs the caution phase again.
inline constexpr int32_t kBootEntryCautionAgain = 0x80;

struct BootLogoEntry {
  char name[kBootLogoNameChars] = {};
  int32_t duration = 0;
  int32_t skip_threshold = 0;
  int32_t skip_jump = 0;
  int32_t sound = 0;  // "normal_se" element at frame 30; negative none
};

enum BootState : int32_t {
  kBootBlack = -1,
  kBootCaution = 0,
  kBootLogos = 1,
  kBootMovie = 5,
};

struct BootSequenceState {
  int32_t boot_state = kBootCaution;
  int32_t caution_shown = 0;
  int32_t caution_counter = 0;  // never reset: the texts show from the third run
  int32_t logo_index = 0;
  int32_t logo_frame = 0;  // t
  int32_t skip_taken = 0;
  uint8_t jump_now = 0;
  gfx::DxTexHandle picture = nullptr;
};

// The logo list: cleared, then read from the row headed "jp" on, one entry
// per row, at most 8, up to a row whose second cell is "-1", missing or
// empty. A missing file or no "jp" row leaves it empty (named on stderr);
// names longer than 63 characters are cut.
void BootLogoList_Load(const char* path = kBootLogoListPath);
const BootLogoEntry& BootLogoList_Entry(int32_t index);  // an empty entry past the list

// The phase-start flag: set by whoever enters scene 10 (the dispatcher's
// word, g_SceneWords.boot_return_from_menu).
void BootSequence_SetPhaseStart();

// The boot-seen word of the system data handed in.
bool IsBootSeen(const save::sysdata::SysSaveData& sysdata);
void MarkBootSeen(save::sysdata::SysSaveData& sysdata);
bool BootLogos_CanSkip(const BootSequenceState& state, const save::sysdata::SysSaveData& sysdata);
void BootLogo_FreePicture(BootSequenceState& state);
void BootLogo_FreePictures(BootSequenceState& state);

// One frame of the caution phase (always 1: it lasts one frame).
int32_t BootCaution_Run(BootSequenceState& state);
// One frame of the logo phase: 1 once the phase is done.
int32_t BootLogos_Run(BootSequenceState& state, const save::sysdata::SysSaveData& sysdata);
// The fade's black alpha at logo frame t of a logo lasting `duration`.
int32_t BootLogo_FadeAlpha(int32_t t, int32_t duration);
// The scene-10 frame: the scene it leaves for, the title, once decided.
// `state` is the sequence's (its scene object's); `sysdata` holds the
// boot-seen word the sequence reads and sets.
scene::SceneChange BootSequenceScene_Update(BootSequenceState& state, scene::SceneSessionProvider& online,
                                            save::sysdata::SysSaveData& sysdata);

// The scene object the shell builds and registers for scene 10.
class BootSequenceSceneObject : public scene::InputScene {
 public:
  // `online`: the session whose break the sequence gives way to;
  // `sysdata`: the system data whose boot-seen word it reads and sets.
  BootSequenceSceneObject(scene::SceneSessionProvider& online, save::sysdata::SysSaveData& sysdata)
      : online_(online), sysdata_(sysdata) {}
  // The boot sequence reads its pads itself (any fresh press skips).
  scene::SceneChange Step(const scene::MenuInput& /*input*/) override {
    return BootSequenceScene_Update(state_, online_, sysdata_);
  }
  // Frees the logo's picture and the movie's texture (the device current).
  void Release() override;
  // The sequence's state: its phase, the logo under way, and the caution
  // phase's run count, which lasts as long as the object (the process).
  BootSequenceState& State() { return state_; }

 private:
  scene::SceneSessionProvider& online_;
  save::sysdata::SysSaveData& sysdata_;
  BootSequenceState state_;
};

}  // namespace menus
