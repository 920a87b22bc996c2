/*
 * Runs the options as a state machine that Step advances frame by frame: load, fade in, list,
 * page, leave. The module-wide g holds the state and the results, while a Work, made by Begin and
 * dropped by Release, holds what one opening needs. Enter starts at the load state; Init skips the
 * list and opens one page at once. Draw shows whatever Work holds at that moment, so a null page,
 * texture or message is simply left out. ApplySettings stands apart from all this: it needs no
 * open screen and compares the settings with the set it applied last.
 */
#include "options/options_scene.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_volumes.h"
#include "core/csv_table.h"
#include "core/game_file.h"
#include "core/settings.h"
#include "gfx/draw_list.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "options/controller_page.h"
#include "options/key_pages.h"
#include "options/option_page.h"
#include "options/option_pages.h"
#include "options/option_texts.h"
#include "save/save_data_files.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"
#include "scene/color_fade.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_text.h"
#include "scene/not_built.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "scene/scene_control.h"
#include "scene/scene_dlg.h"
#include "scene/scene_step.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"

namespace options {

namespace {

constexpr const char* kListTexture = "./grpdat/MainMenuCS/option_list00";
constexpr const char* kBackgroundCut = "./grpdat/MainMenuCS/mainmenu_bg00.pat";
constexpr const char* kCursorCut = "./grpdat/System/cursor_ef00.pat";
constexpr const char* kListHelpPath = "System/str_jp/OptionCSHelpText.csv";
constexpr int32_t kEntries = 10;
// This entry has no page behind it: UpdateList checks for it before it asks for one.
constexpr int32_t kLeaveEntry = 9;
constexpr int32_t kFadeFrames = 12;
constexpr int32_t kOpenFrames = 4;
constexpr int32_t kListPriority = 20;
// Five steps of 2 pixels make a slide of 10, so a label rests at x 80, or at x 90 while its entry
// is selected.
constexpr int32_t kMoverSteps = 5, kMoverSpeed = 2;
constexpr int32_t kListUp = 8, kListDown = 2;
constexpr int32_t kPendingUp = 0, kPendingDown = 1, kPendingNone = 3;
constexpr uint32_t kListWhite = 0xFFFFFFFFu;
// The picture row of each entry in the list texture.
constexpr std::array<int32_t, kEntries> kImageRow = {0, 2, 10, 4, 1, 8, 9, 5, 6, 7};

// Before an opening and after Release g.state is -1. Step has no case for kDirectClosed, so a
// closed direct page idles there until Release.
enum State : int32_t {
  kLoad = 0, kLoaded = 1, kFadeIn = 2, kList = 3, kPage = 4, kLeaving = 6, kDirectClosed = 7, kControllerMessage = 8
};
constexpr int32_t kMessagePriority = 30;

// Start leaves x alone, so a slide has to finish before the opposite one starts, or the label
// would rest off its two places. UpdateList keeps this rule by moving the cursor only when the
// selected entry's slide has ended; the entry left behind started in the same call and ends with
// it.
struct Mover {
  int32_t state = 2;  // 0 slide right, 1 slide left, 2 at rest
  int32_t x = 80, y = 0;
  int32_t steps = 0;
  void Start(int32_t motion) {
    state = motion;
    steps = 0;
  }
  void Step() {
    if (state == 2) return;
    x += state == 0 ? kMoverSpeed : -kMoverSpeed;
    if (++steps >= kMoverSteps) state = 2;
  }
};

// Made anew for each opening, so the cursor starts at the first entry each time.
struct Work {
  bool full_scene = false;
  // The system page's save flow (the full scene only).
  save::SysDataSaveFlow* save_flow = nullptr;
  // The record the pages edit (the scene's or the opener's).
  save::sysdata::SysSaveData* sysdata = nullptr;
  // Until this is set Draw paints plain black and Step leaves the animations and the fade alone.
  bool ready = false;
  int32_t page_kind = -1;
  int32_t cursor = 0;
  int32_t pending = kPendingNone;
  std::unique_ptr<COptionCSComponent> page;
  gfx::DxTexHandle list = nullptr;
  // The animations in the managers are added from these two, so the data is declared first and
  // thus destroyed last; Release keeps the same order by hand.
  scene::CPaniData bg_data;
  scene::CPaniData cursor_data;
  scene::CPaniData_AnimeManager backgrounds;
  scene::CPaniData_AnimeManager cursors;
  // Pointers handed out by the cursors manager. They stay null when the cursor picture is missing,
  // so each use checks first.
  std::array<scene::CPaniData_Anime*, kEntries> cursor_anims{};
  std::array<Mover, kEntries> movers;
  std::array<std::string, kEntries> help;
  int32_t frames = 0;
  // Held only while the controller message is up; Draw takes its presence as the sign to shade the
  // screen.
  std::unique_ptr<scene::CSceneMessageDlg> message;
};

struct Module {
  std::unique_ptr<Work> work;
  int32_t state = -1;
  bool finished = false;
  // Set when a page closes by its confirm item. Release does not clear it; the next Begin does.
  bool applied = false;
  int32_t open_kind = -1;
  int32_t priority = kListPriority;
  int32_t language_at_entry = 0;
  bool direct = false;
  // The display page's last request, until the window layer takes it.
  int32_t display_request[4] = {-1, -1, -1, -1};
  bool display_requested = false;
};
Module g;

void Se(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

void SetupStill(scene::CPaniData_Anime* a) {
  a->ClearFrame();
  a->AddFrame("Lcursor352_na_000", 1.0f);
  a->AddEnd(true);
  a->ResetPlay();
}

// The first four cells come before the tag and so play once; the jump goes back to the tag and
// repeats only cells 100 to 103.
void SetupLoop(scene::CPaniData_Anime* a) {
  a->ClearFrame();
  char cell[64];
  for (int32_t i = 0; i < 4; ++i) {
    std::snprintf(cell, sizeof cell, "Lcursor352_ac_%03d", i);
    a->AddFrame(cell, 200.0f / 60.0f);
  }
  a->AddTag("Loop");
  for (int32_t i = 0; i < 4; ++i) {
    std::snprintf(cell, sizeof cell, "Lcursor352_ac_%03d", 100 + i);
    a->AddFrame(cell, 100.0f / 60.0f);
  }
  a->AddTagJump("Loop");
  a->ResetPlay();
}

// A label is 32 high with its top at 96 + 40 * i, so 112 + 40 * i is its middle: entry 3 has its
// label from 216 to 248 and its cursor at 232.
void PlaceCursor(Work& w, int32_t i) {
  if (scene::CPaniData_Anime* a = w.cursor_anims[static_cast<size_t>(i)]) a->SetPosition(0, 112 + 40 * i);
}

// What the list needs, read on the game thread: it is small, and a
// thread that could not start would leave the screen waiting.
void LoadList(Work& w) {
  // Each file that fails to load costs only its own part of the screen: the null texture, pointers
  // or empty strings left behind are skipped by the drawing code.
  w.list = gfx::LoadTextureFromFile(kListTexture);
  if (w.list == nullptr) std::fprintf(stderr, "options: %s is missing; the entries show no labels\n", kListTexture);
  for (int32_t i = 0; i < kEntries; ++i) {
    Mover& m = w.movers[static_cast<size_t>(i)];
    m = Mover{};
    m.y = 96 + 40 * i;
  }
  // The selected entry must start its slide here, after the loop has put all labels at rest. The
  // first step falls in this same frame, since Step moves the labels once ready is set.
  w.movers[static_cast<size_t>(w.cursor)].Start(0);
  if (w.bg_data.Load(kBackgroundCut)) {
    scene::CPaniData_Anime* bg = w.backgrounds.Add(&w.bg_data, "Menu_BG");
    scene::AddAnimeFramesByFormat(bg, "menu_bg%03d", 0, 12, 240);
    bg->AddJump(0);
    bg->SetPrio(1);
    scene::CPaniData_Anime* ef = w.backgrounds.Add(&w.bg_data, "BG_Effect");
    ef->AddFrame("option_bgef000", 1.0f);
    ef->AddJump(0);
    ef->SetPrio(2);
    scene::CPaniData_Anime* list = w.backgrounds.Add(&w.bg_data, "List_BG");
    list->AddFrame("option_listbg000", 1.0f);
    list->AddJump(0);
    list->SetPrio(3);
    for (size_t i = 0; i < w.backgrounds.Count(); ++i) {
      w.backgrounds.At(i)->ResetPlay();
      // The middle of the 1280 by 720 screen.
      w.backgrounds.At(i)->SetPosition(640, 360);
    }
  } else {
    std::fprintf(stderr, "options: %s is missing; no backdrop\n", kBackgroundCut);
  }
  if (w.cursor_data.Load(kCursorCut)) {
    for (int32_t i = 0; i < kEntries; ++i) {
      scene::CPaniData_Anime* a = w.cursors.Add(&w.cursor_data, "CursorAnimeL");
      a->SetPrio(10);
      if (i == w.cursor) {
        SetupLoop(a);
      } else {
        SetupStill(a);
      }
      w.cursor_anims[static_cast<size_t>(i)] = a;
      PlaceCursor(w, i);
    }
  } else {
    std::fprintf(stderr, "options: %s is missing; no cursors\n", kCursorCut);
  }
  std::string text;
  if (core::ReadGameFileText(kListHelpPath, &text)) {
    const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
    for (int32_t i = 0; i < kEntries; ++i) {
      const char* cell = csv.GetCell(0, static_cast<uint32_t>(i));
      // The first missing cell ends the reading; the entries from there on keep an empty string,
      // for which Draw writes nothing.
      if (cell == nullptr) break;
      w.help[static_cast<size_t>(i)] = cell;
    }
  } else {
    std::fprintf(stderr, "options: %s cannot be read; the list has no help lines\n", kListHelpPath);
  }
  // The licence lines live while the list does.
  LoadLicenceText();
  w.ready = true;
}

void GivePageTextures(COptionCSComponent* page, int32_t kind) {
  page->SetTextures(scene::GetSysSheet(scene::kSysSheetWindowA), scene::GetGuideIconTexture(),
                    scene::GetSysSheet(OptionTitleSheetFor(kind)));
}

// Leaving only begins here: the list stays on screen under the fade, and StepLeave names the next
// scene once the fade has ended.
void StartLeave(Work& w, int32_t sound) {
  w.page_kind = kLeaveEntry;
  scene::ScreenFade_SetBlack();
  scene::StartColorFade(kFadeFrames);
  g.state = kLeaving;
  Se(sound);
}

void MoveListCursor(Work& w, int32_t step) {
  const int32_t old = w.cursor;
  // Adding kEntries keeps the sum from going negative, where % would give a negative index: from 0
  // a step of -1 gives 9 % 10 = 9, and from 9 a step of 1 gives 20 % 10 = 0.
  w.cursor = (w.cursor + step + kEntries) % kEntries;
  // The stored push is used up by this move; left in place, it would move the cursor again after
  // every slide.
  w.pending = kPendingNone;
  if (scene::CPaniData_Anime* a = w.cursor_anims[static_cast<size_t>(old)]) SetupStill(a);
  w.movers[static_cast<size_t>(old)].Start(1);
  if (scene::CPaniData_Anime* a = w.cursor_anims[static_cast<size_t>(w.cursor)]) SetupLoop(a);
  w.movers[static_cast<size_t>(w.cursor)].Start(0);
  PlaceCursor(w, old);
  PlaceCursor(w, w.cursor);
  Se(kSeCursor);
}

// The message for a key page asked from a pad no keyboard player holds.
const char* ControllerMessageText(int32_t language) {
  // The texts are spelled as byte escapes, so they do not depend on the encoding the source is
  // read in.
  switch (language) {
    case 0: return "\xE3\x81\x9D\xE3\x81\xAE\xE3\x82\xB3\xE3\x83\xB3\xE3\x83\x88\xE3\x83\xAD\xE3\x83\xBC"
                   "\xE3\x83\xA9\xE3\x83\xBC\xE3\x81\xA7\xE3\x81\xAF\xE5\x85\xA5\xE3\x82\x8C\xE3\x81\xBE"
                   "\xE3\x81\x9B\xE3\x82\x93";
    case 2: return "\xE4\xB8\x8D\xE8\x83\xBD\xE4\xBD\xBF\xE7\x94\xA8\xE6\xAD\xA4\xE9\x81\x8A\xE6\x88\xB2"
                   "\xE6\x89\x8B\xE6\x9F\x84";
    case 3: return "\xE4\xB8\x8D\xE8\x83\xBD\xE4\xBD\xBF\xE7\x94\xA8\xE6\xAD\xA4\xE6\xB8\xB8\xE6\x88\x8F"
                   "\xE6\x89\x8B\xE6\x9F\x84";
    // English, and for the languages without a text of their own.
    default: return "Unable to access current controller";
  }
}

void OpenControllerMessage(Work& w) {
  Se(kSeCancel);
  w.message = std::make_unique<scene::CSceneMessageDlg>();
  scene::CSceneMessageDlg& d = *w.message;
  d.Open(scene::kDlgOk, 1);
  d.SetPriority(kMessagePriority);
  d.AddMessage(ControllerMessageText(CurrentLanguage()), -1);
  // The press that led here came from neither pad 0 nor pad 1, so the dialog is given every pad
  // number and not just those two.
  for (int32_t pad = 0; pad < input::kPadCount; ++pad) d.SetInputSource(0, pad);
  d.cursor.SetKind(0);
  d.BeginOpen();
  g.state = kControllerMessage;
}

// The message is over only when the dialog is idle and also has a result; idle alone is not
// enough. The test is made again after Update, so the list takes over in the frame the dialog
// finishes.
void StepControllerMessage(Work& w) {
  if (w.message == nullptr) {
    g.state = kList;
    return;
  }
  scene::CSceneMessageDlg& d = *w.message;
  if (!(d.IsIdle() && d.result != scene::kDlgResultNone)) d.Update();
  if (!d.IsIdle() || d.result == scene::kDlgResultNone) return;
  w.message.reset();
  g.state = kList;
}

void UpdateList(Work& w) {
  input::CPadSnapshot snap;
  snap.ReadAllPads();
  const int32_t dir = input::DirByte(snap.dir, 1);
  // A slide started in frame n takes its first step in that frame and its fifth in frame n + 4, so
  // the next move comes in frame n + 5 at the earliest. Of several pushes during the slide only
  // the last is kept. Decide and cancel below are taken during the slide too.
  if (w.movers[static_cast<size_t>(w.cursor)].state != 2) {
    // A push during the slide is carried out when the slide ends.
    if (dir == kListDown) w.pending = kPendingDown;
    if (dir == kListUp) w.pending = kPendingUp;
  } else if (dir == kListUp || w.pending == kPendingUp) {
    MoveListCursor(w, -1);
    return;
  } else if (dir == kListDown || w.pending == kPendingDown) {
    MoveListCursor(w, 1);
    return;
  }
  if (snap.IsDecidePushed(1)) {
    if (w.cursor == kLeaveEntry) {
      StartLeave(w, kSeDecide);
      return;
    }
    // The cursor's index is also the page kind. The page stays in this local until all checks have
    // passed, so an early return destroys it and leaves the list as it was.
    std::unique_ptr<COptionCSComponent> page = CreateOptionPage(w.cursor, *w.sysdata, w.save_flow);
    if (page == nullptr) {
      scene::ReportNotBuiltOnce("This options page");
      Se(kSeCancel);
      return;
    }
    // The deciding pad is looked up in the frame of the press: the controller page starts on that
    // pad, whichever it is, while the key pages are refused unless it is among the first two.
    if (auto* controller = dynamic_cast<COptionController*>(page.get())) {
      controller->SetPadIndex(0, DecidePad(input::kPadCount));
    } else if (auto* keys = dynamic_cast<COptionKeyPage*>(page.get())) {
      // The key pages belong to the keyboard players, pads 0 and 1.
      if (DecidePad(2) < 0) {
        OpenControllerMessage(w);
        return;
      }
      keys->SetColumns();
    }
    GivePageTextures(page.get(), w.cursor);
    page->BuildItems();
    page->ResetZoomKind(kOpenFrames, 1);
    // From here on w.page is set, which makes Draw hide the list's guide line and draw the page
    // over the list.
    w.page = std::move(page);
    w.page_kind = w.cursor;
    g.state = kPage;
    Se(kSeDecide);
  } else if (snap.IsCancelPushed(1)) {
    StartLeave(w, kSeCancel);
  }
}

void StepPage(Work& w) {
  if (w.page == nullptr) return;
  const int32_t r = w.page->Update();
  // Asked right after the page's Update, while the page surely still exists. The request is copied
  // into g, so it outlives the page; a newer one overwrites one not yet taken.
  if (auto* display = dynamic_cast<COptionDisplay*>(w.page.get());
      display != nullptr && display->TakeRequest(g.display_request)) {
    g.display_requested = true;
  }
  // A close only starts the zoom; the page stays and is updated each frame until it reports itself
  // closed.
  if (r == kPageClose) {
    w.page->ResetZoom();
  } else if (r == kPageLeaveOptions) {
    // The page is not destroyed here: it is still drawn while the screen fades and goes with the
    // Work in Release. It is not updated any more, as the state is no longer kPage.
    scene::ScreenFade_SetBlack();
    scene::StartColorFade(kFadeFrames);
    g.state = kLeaving;
    return;
  }
  if (w.page->IsClosed()) {
    // Has to be read before the reset below destroys the page.
    if (w.page->IsApplied()) g.applied = true;
    w.page.reset();
    if (g.direct) {
      g.state = kDirectClosed;
      g.finished = true;
    } else {
      g.state = kList;
    }
  }
}

scene::SceneChange StepLeave() {
  if (scene::IsColorFadeActive()) return scene::SceneChange::Stay();
  scene::SceneChange change = scene::SceneChange::Enter(scene::scene_no::kMainMenu);
  // Only the languages at entry and at exit are compared: going from 0 to 2 and back to 0 leads to
  // the main menu as if nothing had changed.
  if (CurrentLanguage() != g.language_at_entry) {
    change = scene::SceneChange::Enter(scene::scene_no::kLanguageReload);
    save::sysdata::ClearSavePending();
  }
  g.finished = true;
  return change;
}

// The common start of both modes, called first by each because it makes the Work they fill in. The
// texts are loaded before any page can be built. Only the address of sysdata is kept, so the
// record must live until Release.
void Begin(bool full_scene, save::sysdata::SysSaveData& sysdata) {
  EnsureOptionTexts();
  g.work = std::make_unique<Work>();
  g.work->full_scene = full_scene;
  g.work->sysdata = &sysdata;
  g.language_at_entry = CurrentLanguage();
  g.state = kLoad;
  g.applied = false;
  g.finished = false;
}

}  // namespace

void COptionCS::Enter(save::SysDataSaveFlow& save_flow, save::sysdata::SysSaveData& sysdata) {
  Begin(true, sysdata);
  g.work->save_flow = &save_flow;
  g.direct = false;
  g.open_kind = -1;
  g.priority = kListPriority;
}

// Opens one page over another screen. No list files are read, so the Work counts as ready at once,
// and the page gets no save flow. The state set by Begin is replaced at the end, which keeps Step
// from ever loading the list.
void COptionCS::Init(int32_t kind, int32_t priority, save::sysdata::SysSaveData& sysdata) {
  Begin(false, sysdata);
  Work& w = *g.work;
  w.ready = true;
  w.page = CreateOptionPage(kind, sysdata, nullptr);
  if (w.page != nullptr) {
    GivePageTextures(w.page.get(), kind);
    w.page->BuildItems();
    w.page->ResetZoomKind(kOpenFrames, 1);
  } else {
    scene::ReportNotBuiltOnce("This options page");
  }
  w.page_kind = kind;
  g.priority = priority;
  g.direct = true;
  g.open_kind = kind;
  // A kind without a page has nothing to show: it is closed, not applied.
  g.state = w.page != nullptr ? kPage : kDirectClosed;
  g.finished = w.page == nullptr;
}

int32_t COptionCS::Update() {
  const scene::SceneChange change = Step();
  scene::ApplySceneChange(change);
  return change.Stays() ? 0 : -1;
}

scene::SceneChange COptionCS::Step() {
  if (g.work == nullptr) return scene::SceneChange::Stay();
  Work& w = *g.work;
  ++w.frames;
  scene::SceneChange change;
  switch (g.state) {
    case kLoad:
      LoadList(w);
      g.state = kLoaded;
      break;
    case kLoaded:
      scene::ScreenFade_SetBlack();
      // The fade in starts one frame after the load, so the time spent reading files is not part
      // of it.
      scene::StartColorFadeFrom(kFadeFrames);
      g.state = kFadeIn;
      break;
    case kFadeIn:
      if (!scene::IsColorFadeActive()) g.state = kList;
      break;
    case kList: UpdateList(w); break;
    case kPage: StepPage(w); break;
    case kControllerMessage: StepControllerMessage(w); break;
    case kLeaving: change = StepLeave(); break;
    default: break;
  }
  // Runs after the state's own work, so a fade or slide started above gets its first step in the
  // same frame. In direct mode the backdrop, list and fade are not this module's, and none of them
  // is stepped here.
  if (w.ready && !g.direct) {
    w.backgrounds.Update();
    w.cursors.Update();
    for (Mover& m : w.movers) m.Step();
    scene::UpdateColorFade();
  }
  return change;
}

void COptionCS::Draw() {
  if (g.work == nullptr) return;
  Work& w = *g.work;
  if (!w.ready) {
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 1, 1);
    return;
  }
  if (!g.direct) {
    w.backgrounds.Render();
    w.cursors.Render();
    if (w.page == nullptr) {
      if (const char* guide = OptionText(46, 0))
        scene::DrawGuideLine(640, 688, 2, guide, kListWhite, g.priority + 8, w.frames);
    }
    if (w.list != nullptr) {
      for (int32_t i = 0; i < kEntries; ++i) {
        const Mover& m = w.movers[static_cast<size_t>(i)];
        // Labels are 32 rows high in the texture and not in list order: entry 2 has picture row
        // 10, so its label is cut from y 320.
        gfx::DrawTexQuad(nullptr, w.list, m.x, m.y, 256, 32, 0, 32 * kImageRow[static_cast<size_t>(i)], 256, 32, kListWhite,
                         0, g.priority, 1);
      }
    }
    const std::string& help = w.help[static_cast<size_t>(w.cursor)];
    if (!help.empty())
      scene::DrawGlyphTextAligned(190, 580, help.c_str(), scene::GetGuideIconTexture(), kListWhite, g.priority, false, 100,
                                  100, 0);
  }
  if (w.page != nullptr) {
    // Set at each draw, relative to the opening's priority: 30 in the full scene, where the list
    // is drawn at 20.
    w.page->SetDrawPriority(g.priority + 10);
    w.page->Draw();
  }
  if (w.message != nullptr) {
    w.message->Draw();
    // Half-dark shade whose priority, 25, lies between the list's 20 and the message's 30.
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xC0000000u, 0xC0000000u, 0xC0000000u, 0xC0000000u, 25, 1);
  }
  if (!g.direct) scene::DrawColorFade();
}

void COptionCS::Release() {
  if (g.work != nullptr) {
    Work& w = *g.work;
    w.page.reset();
    w.message.reset();
    if (w.list != nullptr) gfx::DeleteDxTexture(w.list);
    // The managers let go of their animations before the picture data those were added from is
    // freed.
    w.backgrounds.Finalize();
    w.cursors.Finalize();
    w.bg_data.FreePat();
    w.cursor_data.FreePat();
    // Only the full scene loads the licence lines, in LoadList; a direct page must not drop them.
    if (w.full_scene) ReleaseLicenceText();
    g.work.reset();
  }
  // Done even when nothing was open, so a second call does no more than set these again.
  g.state = -1;
  g.direct = false;
  g.finished = false;
  g.open_kind = -1;
}

bool COptionCS::IsFinished() { return g.finished; }
bool COptionCS::IsApplied() { return g.applied; }
int32_t COptionCS::GetOpenPage() { return g.open_kind; }
// Leaves the caller's array untouched when it returns false; the flag is lowered on success so
// that each request is handed over once.
bool COptionCS::TakeDisplayRequest(int32_t request[4]) {
  if (!g.display_requested) return false;
  for (int32_t i = 0; i < 4; ++i) request[i] = g.display_request[i];
  g.display_requested = false;
  return true;
}

int32_t OptionTitleSheetFor(int32_t kind) {
  constexpr int32_t kDisplayPage = 2, kReplayPage = 7;
  if (kind == kDisplayPage) return scene::kSysSheetTitle3;
  return kind == kReplayPage ? scene::kSysSheetTitle1 : scene::kSysSheetTitle0;
}

int32_t COptionCS::State() { return g.work != nullptr ? g.state : -1; }
int32_t COptionCS::ListCursor() { return g.work != nullptr ? g.work->cursor : 0; }
COptionCSComponent* COptionCS::Page() { return g.work != nullptr ? g.work->page.get() : nullptr; }

// ---- the settings into the game ----

namespace {

// Puts the fallback in place of a bad value and does not clamp to the nearest limit: a volume of
// 150 with limits 0 to 100 and fallback 25 becomes 25, not 100.
int32_t InRange(int32_t v, int32_t low, int32_t high, int32_t fallback) { return v >= low && v <= high ? v : fallback; }

// One full set of checked settings, compared as a whole. g_applied starts with valid false, so the
// first call of ApplySettings never matches it and always applies.
struct Applied {
  bool valid = false;
  int32_t words[12] = {};
  int8_t pads[4][12] = {};
  bool operator==(const Applied& o) const {
    return valid == o.valid && std::equal(std::begin(words), std::end(words), std::begin(o.words)) &&
           std::memcmp(pads, o.pads, sizeof pads) == 0;
  }
};
Applied g_applied;

}  // namespace

void COptionCS::ApplySettings(const save::sysdata::SysSaveData& sysdata) {
  const uint8_t* b = sysdata.settings;
  Applied now;
  now.valid = true;
  // The difficulty is kept one up; a 0 (never written) is the easiest.
  now.words[0] = InRange(b[6] == 0 ? 0 : b[6] - 1, 0, 4, 2);
  now.words[1] = InRange(b[7], 1, 3, 2);
  now.words[2] = InRange(b[8], 1, 3, 2);
  now.words[3] = InRange(b[9], 0, 4, 2);
  now.words[4] = InRange(b[10], 0, 4, 2);
  now.words[5] = InRange(sysdata.master_volume, 0, 100, 100);
  now.words[6] = InRange(b[save::sysdata::kSetVolumeA], 0, 100, 25);
  now.words[7] = InRange(b[save::sysdata::kSetVolumeB], 0, 100, 25);
  now.words[8] = InRange(b[save::sysdata::kSetVolumeC], 0, 100, 25);
  now.words[9] = static_cast<int32_t>(save::sysdata::SettingWord(sysdata, save::sysdata::kSetSystemValue));
  now.words[10] = static_cast<int32_t>(save::sysdata::SettingWord(sysdata, save::sysdata::kSetPadValue));
  now.words[11] = static_cast<int32_t>(save::sysdata::SettingWord(sysdata, save::sysdata::kSetSecondRowInUse));
  // The first of these three words may be 0 to 2, the other two 0 or 1; anything else becomes 0.
  for (int32_t i = 9; i < 12; ++i) now.words[i] = InRange(now.words[i], 0, i == 9 ? 2 : 1, 0);
  // Each pad's twelve battle functions; a byte no pad button has is none.
  for (int32_t pad = 0; pad < 4; ++pad) {
    // The bytes are stored unsigned and read as signed: 0xFF becomes -1, and 200 becomes -56,
    // which is out of range and so -1 as well.
    const uint8_t* row = save::sysdata::PadButtonMap(sysdata, pad);
    for (int32_t j = 0; j < 12; ++j)
      now.pads[pad][j] = static_cast<int8_t>(InRange(static_cast<int8_t>(row[j]), -1, 11, -1));
  }
  // The demo-sound switch lives in the game setting record alone; the
  // mute it feeds holds only while the title's flag is up, which every
  // mode's set-up clears.
  const int32_t demo_sound =
      save::GetSaveDataFiles().Record(save::kRecordGameSetting).Int(save::kGsDemoSound);
  // This switch is not part of the compared set, so it has to be passed on before the early
  // return; after it, a change to this switch alone would be missed.
  audio::SetSoundInAttractSetting(InRange(demo_sound, 0, 1, 1));
  // While the settings stay the same, nothing below is written again, even if other code has
  // changed the live rules or the records since.
  if (now == g_applied) return;
  g_applied = now;
  core::BattleSettings& rules = core::GetSystemSettings().Battle;
  rules.CpuLevel = now.words[0];
  rules.Rounds = now.words[1];
  rules.VsRounds = now.words[2];
  rules.RoundTime = now.words[3];
  rules.VsRoundTime = now.words[4];
  save::SaveRecord& game = save::GetSaveDataFiles().Record(save::kRecordGameSetting);
  game.SetInt(save::kGsDifficulty, now.words[0]);
  game.SetInt(save::kGsWinCount, now.words[1]);
  game.SetInt(save::kGsWinCountVs, now.words[2]);
  game.SetInt(save::kGsTimeSpeed, now.words[3]);
  save::SaveRecord& sound = save::GetSaveDataFiles().Record(save::kRecordSoundSetting);
  sound.SetInt(save::kSsMaster, now.words[5]);
  sound.SetInt(save::kSsMusic, now.words[6]);
  sound.SetInt(save::kSsCategories, now.words[7]);
  sound.SetInt(save::kSsCategories + 4, now.words[8]);
  // Read first and written back whole, so fields not set here keep their values. The percentages
  // must be stored before the volumes are worked out from them.
  audio::SoundOptionPercents percents = audio::GetSoundOptionPercents();
  percents.master = now.words[5];
  percents.music = now.words[6];
  percents.effect = now.words[7];
  percents.voice = now.words[8];
  audio::SetSoundOptionPercents(percents);
  audio::ApplySoundVolumes();
  scene::SetKeyGuideSetting(now.words[9]);
  scene::SetGlyphStyleOption(now.words[10]);
  // On, the keyboard's second key row plays as pad 1 with no device there.
  input::SetSecondKeyboardPad(now.words[11]);
  input::ApplySavedPadAssignments(now.pads);
}

}  // namespace options
