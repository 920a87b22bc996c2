/*
 * Runs the start-up sequence as a small state machine: a caution frame, the logo list read from a
 * CSV file, the opening movie, then the title. BootSequenceScene_Update is called once a frame,
 * takes up a pending SceneEntryCode, runs the current phase and hands back the scene change. The
 * shared word boot_return_from_menu tells a phase that it starts anew: it is set to 1 on the way
 * into the logos or the movie, and that phase clears it once its set-up is done. The logo list has
 * to be loaded before the logo phase, which finds an empty entry otherwise and ends early.
 */
#include "menus/boot_sequence.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "core/mode_words.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "menus/framework_scenes.h"
#include "menus/title_scene.h"
#include "movie/movie_list.h"
#include "save/sys_save_data.h"
#include "scene/credit_service.h"
#include "scene/csv_file.h"
#include "scene/scene_control.h"
#include "scene/update_scene.h"

namespace menus {

using core::SceneEntryCode;
using scene::g_SceneControl;
using scene::g_SceneWords;

namespace {

constexpr int32_t kBootScreenW = 1280;
constexpr int32_t kBootScreenH = 720;
constexpr uint32_t kBootBlackColour = 0xFF000000u;
constexpr int32_t kBootSeenMarker = 2;
constexpr int32_t kBootLogoSoundFrame = 30;
constexpr int32_t kBootCautionPriority = 10;
constexpr int32_t kBootFadePriority = 10;
constexpr int32_t kBootBlackPriority = 1;
// The caution texts are a development build's warning; they show only from
// the third run of the phase in one process.
constexpr int32_t kCautionTextRun = 2;
constexpr const char* kCautionVersion = "Ver.0.10.0";
constexpr const char* kCautionPlatform = "WINDOWS PC";
constexpr const char* kCautionLanguage = "jp";  // CsvLanguageSectionName(1)
// Selects the section of the logo list; kCautionLanguage only names that section in the error
// message, so the two have to change together.
constexpr int32_t kCautionLanguageKind = 1;
constexpr uint32_t kBootWhite = 0xFFFFFFFFu;
constexpr uint32_t kBootRed = 0xFFFF0000u;

BootLogoEntry g_logos[kBootLogoEntries];
const BootLogoEntry g_empty_logo{};

void BootBlackQuad(uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, 0, 0, kBootScreenW, kBootScreenH, colour, colour, colour, colour, priority, 1);
}

// A fresh press of decide or of any button on any pad.
bool BootAnyPushed() {
  input::CPadSnapshot snap;
  if (!snap.ReadAllPads()) return false;
  return snap.IsDecidePushed(1) || snap.TestButtons(0xFFFFFFFFu, 1);
}

scene::SceneChange BootToTitle() {
  g_SceneWords.title_menu_words[0] = 0;
  g_SceneWords.title_menu_words[1] = 0;
  GetTitleGlobals().skip_value = 0;
  return scene::SceneChange::EnterTitle(1);
}

// Set-up happens on the first frame only, while the start word is set. A missing manager or a
// movie that does not open is reported once. Without a started movie `playing` is false, so the
// title follows without waiting for a press.
scene::SceneChange BootMoviePhase() {
  movie::CAppCliMovieManager* manager = movie::CAppCliMovieManager::Get();
  if (g_SceneWords.boot_return_from_menu != 0) {
    bool opened = false;
    if (manager != nullptr) {
      opened = manager->Select(0);
      if (opened) manager->Start();
    }
    if (!opened) {
      const char* file = manager != nullptr && !manager->entries().empty() ? manager->entries()[0].file : nullptr;
      std::fprintf(stderr, "boot sequence: the opening movie %s%s%s cannot be played; on to the title\n",
                   file != nullptr ? "\"" : "(", file != nullptr ? file : "no movie in ./Movie/appmovie.txt",
                   file != nullptr ? "\"" : ")");
    }
    g_SceneWords.boot_return_from_menu = 0;
  }
  const bool skip = BootAnyPushed();
  if (manager != nullptr) manager->UpdateFrame();
  movie::DrawMovieFrame();
  const bool playing = manager != nullptr && manager->started() && !manager->IsFinishedFlag();
  if (!skip && playing) return scene::SceneChange::Stay();
  // The title is reached both by a press and by the movie's end, and the movie's texture is given
  // back here for either.
  movie::ReleaseMovieTexture();
  return BootToTitle();
}

}  // namespace


// Clears the table before reading, so a file that fails to load leaves no logos of an earlier load
// behind.
void BootLogoList_Load(const char* path) {
  for (BootLogoEntry& e : g_logos) e = BootLogoEntry{};
  scene::CCsvFile csv;
  if (!csv.Load(path)) {
    std::fprintf(stderr, "%s: cannot be read; no boot logos\n", path);
    return;
  }
  if (!csv.FindLanguageSection(kCautionLanguageKind)) {
    std::fprintf(stderr, "%s: no \"%s\" row; no boot logos\n", path, kCautionLanguage);
    return;
  }
  uint32_t row = csv.GetCursor();
  for (int32_t i = 0; i < kBootLogoEntries; ++i, ++row) {
    const char* name = csv.GetCell(row, 1);
    // The list ends at a "-1" row; a row without a name ends it as well, so
    // a list that lost its terminator keeps what it read.
    if (name == nullptr || std::strcmp(name, "-1") == 0) break;
    BootLogoEntry& e = g_logos[i];
    std::snprintf(e.name, sizeof e.name, "%s", name);
    // snprintf has already cut and terminated the name; a length equal to the buffer size is the
    // first that loses a character.
    if (std::strlen(name) >= sizeof e.name) {
      std::fprintf(stderr, "%s: row %u: the picture name is cut to %zu characters\n", path, row + 1,
                   sizeof e.name - 1);
    }
    // A cell that is missing, or holds no number, reads as 0.
    auto cell = [&](uint32_t column) {
      const char* c = csv.GetCell(row, column);
      return c != nullptr ? std::atoi(c) : 0;
    };
    e.duration = cell(2);
    e.skip_threshold = cell(3);
    e.skip_jump = cell(4);
    e.sound = cell(5);
  }
}

// An index outside the table yields the empty entry, whose blank name means the end of the list.
// The logo phase relies on this when a step or a skip runs past the last slot of a full table.
const BootLogoEntry& BootLogoList_Entry(int32_t index) {
  return index >= 0 && index < kBootLogoEntries ? g_logos[index] : g_empty_logo;
}

void BootSequence_SetPhaseStart() { g_SceneWords.boot_return_from_menu = 1; }

bool IsBootSeen(const save::sysdata::SysSaveData& sysdata) { return sysdata.boot_marker == kBootSeenMarker; }
void MarkBootSeen(save::sysdata::SysSaveData& sysdata) { sysdata.boot_marker = kBootSeenMarker; }

// Once the boot has been seen, a skip is open from the first frame. Before that the counter must
// have passed the threshold: with a threshold of 60, frame 60 still refuses and frame 61 accepts.
bool BootLogos_CanSkip(const BootSequenceState& b, const save::sysdata::SysSaveData& sysdata) {
  return IsBootSeen(sysdata) || b.logo_frame > BootLogoList_Entry(b.logo_index).skip_threshold;
}

void BootLogo_FreePicture(BootSequenceState& b) {
  if (b.picture != nullptr) gfx::DeleteDxTexture(b.picture);
  b.picture = nullptr;
}

void BootLogo_FreePictures(BootSequenceState& b) {
  BootLogo_FreePicture(b);
  movie::ReleaseMovieTexture();
}

// Returns 1 on its first call, so the caution lasts a single frame. caution_shown makes later
// entries start at the logos, unless the entry code asks for the caution again.
int32_t BootCaution_Run(BootSequenceState& b) {
  b.caution_shown = 1;
  if (b.caution_counter >= kCautionTextRun) {
    if (gfx::CBMFont* font = gfx::GetBMFont(-1)) {
      font->draw_scale_x = font->draw_scale_y = 200;
      char line[128];
      font->DrawTextCentered(nullptr, 640, 52, "CAUTION", kBootRed, kBootCautionPriority);
      font->DrawTextCentered(nullptr, 640, 124, "UNRELEASED EXE !!!!!", kBootRed, kBootCautionPriority);
      font->DrawTextCentered(nullptr, 640, 196, "RELEASE BUILD", kBootWhite, kBootCautionPriority);
      std::snprintf(line, sizeof line, "%s : %s", kCautionVersion, kCautionPlatform);
      font->DrawTextCentered(nullptr, 640, 244, line, kBootWhite, kBootCautionPriority);
      std::snprintf(line, sizeof line, "[ %s : %s ]", __DATE__, __TIME__);
      font->DrawTextCentered(nullptr, 640, 292, line, kBootWhite, kBootCautionPriority);
      // The font object is shared, so the scale goes back to 100 for its next user.
      font->draw_scale_x = font->draw_scale_y = 100;
    }
  }
  BootBlackQuad(kBootBlackColour, 0);
  ++b.caution_counter;
  BootLogo_FreePictures(b);
  return 1;
}

// Opacity of the black cover over a logo: 255 at frame 0, falling to 0 after kBootFadeFrames, then
// rising again over the last kBootFadeFrames. With a duration of 300 it reaches 255 at frame 300,
// and the min holds it there through the tail frames that follow.
int32_t BootLogo_FadeAlpha(int32_t t, int32_t duration) {
  if (t < kBootFadeFrames) return 255 - t * 255 / kBootFadeFrames;
  if (t > duration - kBootFadeFrames) return std::min(255, (t - duration + kBootFadeFrames) * 255 / kBootFadeFrames);
  return 0;
}

// Returns 1 when the logo phase is over, 0 while it goes on. The frame counter is advanced by
// BootSequenceScene_Update after this call, not here.
int32_t BootLogos_Run(BootSequenceState& b, const save::sysdata::SysSaveData& sysdata) {
  if (g_SceneWords.boot_return_from_menu != 0) {
    scene::GetAppCredit().ClearStartBlock();
    g_SceneControl.attract_flag = 1;
    g_SceneWords.boot_return_from_menu = 0;
    b.logo_index = 0;
    b.logo_frame = 1;
    b.skip_taken = 0;
    b.jump_now = 0;
  }
  const bool pushed = BootAnyPushed();
  const BootLogoEntry& e = BootLogoList_Entry(b.logo_index);
  const int32_t d = e.duration, j = e.skip_jump;
  // A new logo is loaded on its frame 1, or on the frame after a jump, which never passes through
  // frame 1.
  const bool load = b.logo_frame == 1 || b.jump_now != 0;
  bool sound = b.logo_frame == kBootLogoSoundFrame;
  // A logo reached by a jump starts at the sound frame and plays its sound at once. The counter
  // then moves on to 31, so the sound is not repeated.
  if (b.jump_now != 0) {
    sound = true;
    b.logo_frame = kBootLogoSoundFrame;
    b.jump_now = 0;
  }
  if (load && e.name[0] != '\0') {
    BootLogo_FreePicture(b);
    b.picture = gfx::LoadTextureFromFile(e.name);
    if (b.picture == nullptr) std::fprintf(stderr, "boot logo %s: the picture cannot be loaded\n", e.name);
  }
  const int32_t t = b.logo_frame;
  const int32_t alpha = BootLogo_FadeAlpha(t, d);
  // A negative sound number keeps the logo silent.
  if (sound && e.sound >= 0) audio::SoundEffectManager().PlayNormal(e.sound);
  if (b.picture != nullptr) {
    gfx::DrawTexQuad(nullptr, b.picture, 0, 0, kBootScreenW, kBootScreenH, 0, 0, gfx::GetDxTexWidth(b.picture),
                     gfx::GetDxTexHeight(b.picture), 0xFFFFFFFFu, 0, 0, 1);
  }
  if (alpha != 0) {
    const uint32_t c = static_cast<uint32_t>(alpha) << 24;
    BootBlackQuad(c, kBootFadePriority);
  }
  // The picture is already drawn for this frame, so a skip shows from the next one. skip_taken
  // lets one press count per logo; a second would move the counter again.
  if (BootLogos_CanSkip(b, sysdata) && pushed && b.skip_taken == 0) {
    if (j == kBootSkipEndsPhase) {
      b.logo_frame = d + kBootLogoTail;
    } else if (IsBootSeen(sysdata)) {
      b.jump_now = 1;
    } else if (b.logo_frame < kBootFadeFrames) {
      b.logo_frame = b.logo_frame - kBootFadeFrames + d;
    } else if (b.logo_frame < d - kBootFadeFrames) {
      b.logo_frame = d - kBootFadeFrames;
    }
    b.skip_taken = 1;
  }
  if (b.logo_frame >= d + kBootLogoTail || b.jump_now != 0) {
    BootLogo_FreePictures(b);
    if (b.skip_taken != 0) {
      if (j == kBootSkipEndsPhase) return 1;
      // Uses the copy of the finished entry's skip_jump taken above: a skip at index 1 with a jump
      // of 2 goes on to index 3, where a logo that runs out goes to 2.
      b.logo_index += j;
      b.skip_taken = 0;
    } else {
      b.logo_index += 1;
    }
    if (BootLogoList_Entry(b.logo_index).name[0] == '\0') return 1;
    // The caller adds one after this, so the next logo begins at frame 1 and loads its picture.
    // jump_now stays set when a jump got here, and the next call turns that into the later start.
    b.logo_frame = 0;
    return 0;
  }
  return 0;
}

// One frame of the scene. An entry code is handled before the phase runs, so the new phase acts in
// the same frame.
scene::SceneChange BootSequenceScene_Update(BootSequenceState& b, scene::SceneSessionProvider& online,
                                            save::sysdata::SysSaveData& sysdata) {
  scene::SceneChange change;
  if (SceneEntryCode != 0) {
    RestoreMusicVolume();
    int32_t code = SceneEntryCode;
    if ((code & kBootEntryCautionAgain) != 0) b.caution_shown = 0;
    // Drops the option bits 4 to 7; the rest becomes the start word, so 0x11 leaves 1.
    code &= ~0xF0;
    g_SceneWords.boot_return_from_menu = code;
    b.boot_state = b.caution_shown != 0 ? kBootLogos : kBootCaution;
    g_SceneWords.title_menu_words[0] = 0;
    g_SceneWords.title_menu_words[1] = 0;
    audio::StopBgmIfPlaying();
    SceneEntryCode = 0;
    // A start-up option bypasses the sequence: the change to the title is handed back now, and the
    // black state covers the screen for this frame.
    if (g_SceneControl.startup_option != 0) {
      change = BootToTitle();
      b.boot_state = kBootBlack;
    }
  }
  switch (b.boot_state) {
    case kBootBlack: BootBlackQuad(kBootBlackColour, kBootBlackPriority); break;
    case kBootCaution:
      if (BootCaution_Run(b) == 1) {
        g_SceneWords.boot_return_from_menu = 1;
        b.boot_state = kBootLogos;
      }
      break;
    case kBootLogos:
    case 2:
      if (BootLogos_Run(b, sysdata) == 1) {
        g_SceneWords.boot_return_from_menu = 1;
        b.boot_state = kBootMovie;
      }
      break;
    case kBootMovie: change = BootMoviePhase(); break;
    default: break;
  }
  // The broken-session check waits while the first boot's caution and logos
  // run: nothing may cut them short then.
  const bool quiet = b.boot_state == kBootCaution || (b.boot_state == kBootLogos && !IsBootSeen(sysdata));
  // Leaving a broken session has taken the game to the title already.
  if (scene::SceneBrokenSessionCheck(online, quiet ? 0 : 1)) change = scene::SceneChange::Stay();
  // Any way out counts as having seen the boot, including a skip, a start-up option or a scene
  // change made elsewhere. The pictures are freed here because no later frame of this scene may
  // come to do it.
  if (!change.Stays() || g_SceneControl.scene_no != scene::scene_no::kBootSequence || SceneEntryCode != 0) {
    MarkBootSeen(sysdata);
    BootLogo_FreePictures(b);
  }
  // Counts in every phase, the caution and movie included; the logo phase sets it back to 1 when
  // it starts.
  ++b.logo_frame;
  return change;
}

// Covers a scene object that is dropped before it leaves by itself. The logo picture's handle is
// nulled when freed, so a repeated call does not delete it twice.
void BootSequenceSceneObject::Release() { BootLogo_FreePictures(state_); }

}  // namespace menus
