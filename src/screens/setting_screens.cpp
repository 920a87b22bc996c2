/*
 * Drives a hosted SettingPage through loading, running and closing. StartLoad resets the page and
 * starts a thread that builds only the cursor animation; Update polls that thread, joins it,
 * configures the page and steps it from then on. When the page returns -1 its closing zoom starts,
 * and once that is done OnPageClosed runs and IsFinished turns true. The page is touched only on
 * the caller's side, and the loader hands over its result through loaded_.
 */
#include "screens/setting_screens.h"

#include <cstdio>

#include "input/pad_config.h"
#include "input/pad_input.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "scene/sys_window.h"
#include "options/controller_page.h"

using namespace scene;

namespace screens {

using namespace input;

namespace {

constexpr float kCursorFrameSeconds = 0.13333334f;
// Six frames of about 0.133 s make a cursor cycle of 0.8 s.
constexpr int32_t kCursorFrames = 6;

}  // namespace

SettingScreenBase::SettingScreenBase(std::unique_ptr<SettingPage> page, int32_t page_height)
    : page_(std::move(page)),
      anime_data_(std::make_unique<CPaniData>()),
      manager_(std::make_unique<CPaniData_AnimeManager>()),
      page_height_(page_height) {
  loader_.SetRoutine(LoaderMain);
}

// Release comes first because it joins the loader, which works on this object's animation data and
// manager.
SettingScreenBase::~SettingScreenBase() {
  Release();
  manager_->Finalize();
  anime_data_->FreePat();
}

uint32_t SettingScreenBase::LoaderMain(void* self) {
  static_cast<SettingScreenBase*>(self)->Load();
  return 0;
}

void SettingScreenBase::Load() {
  // A repeated StartLoad without Release finds loaded_ still set and reuses the pattern; only the
  // animation is rebuilt.
  if (loaded_.load(std::memory_order_acquire) == 0) {
    anime_data_->FreePat();
    anime_data_->Clear();
    // Leaving here keeps loaded_ at 0, which Update takes as a failed load and finishes the screen
    // without showing the page.
    if (!anime_data_->Load(kSettingCursorPath)) return;
  }
  // Emptied before adding, so a repeated load does not leave a second "cursor" in the manager.
  manager_->Finalize();
  CPaniData_Anime* cursor = manager_->Add(anime_data_.get(), "cursor");
  char name[16];
  for (int32_t i = 0; i < kCursorFrames; ++i) {
    std::snprintf(name, sizeof name, "Cursor_%02d", i);
    cursor->AddFrame(name, kCursorFrameSeconds);
  }
  cursor->AddJump(0);
  cursor->SetPosition(640, 360);
  cursor->SetPrio(priority_);
  // Stored last: the release order pairs with the acquire in IsLoaded, so a reader that sees 1
  // after a fresh load also sees the finished animation.
  loaded_.store(1, std::memory_order_release);
}

bool SettingScreenBase::StartLoad() {
  if (page_ != nullptr) page_->Reset();
  // Any earlier loader run is joined before the thread object is started again.
  loader_.Wait();
  loader_.Close();
  const bool started = loader_.Start(LoaderMain, this);
  state_ = started ? kLoading : kFinished;
  counter_ = 0;
  finished_ = 0;
  return started;
}

void SettingScreenBase::ConfigurePage() {
  if (page_ == nullptr) return;
  page_->glyph_set = GetGlyphStyleOption();
  page_->mode = 3;
  page_->priority = priority_;
  page_->centre_x = 640;
  page_->centre_y = 360;
  page_->width = 1280;
  page_->height = page_height_;
  page_->zoom_step = 0;
  page_->zoom_steps = 4;
  page_->zoom_scale = 1.0f;
  page_->closing = 0;
  page_->input_level = input_level_;
  // Looked up after every load, because Load empties the manager and the pointer from the previous
  // showing is no longer valid. The lock level above is also copied only here, so a later
  // SetInputLevel waits for the next load.
  page_->cursor = manager_->FindByName("cursor");
}

int32_t SettingScreenBase::Update() {
  ++counter_;
  if (state_ == kLoading) {
    // A result of 1 means the loader is still working; otherwise the page is configured and gets
    // its first Update in this same frame.
    if (loader_.Poll() == 1) return 1;
    loader_.Wait();
    loader_.Close();
    if (!IsLoaded() || page_ == nullptr) {
      state_ = kFinished;
    } else {
      ConfigurePage();
      state_ = kRunning;
      counter_ = 0;
    }
  }
  if (state_ == kRunning) {
    manager_->Update();
    if (page_->Update() == -1) {
      OptionPage_ResetZoom(page_.get(), 0);
      state_ = kClosing;
    }
  } else if (state_ == kClosing) {
    manager_->Update();
    page_->Update();
    // The finished_ test makes OnPageClosed run once per showing, although the state stays
    // kClosing and the page is still updated and drawn until the host stops calling.
    if (page_->closing != 0 && page_->ZoomDone() && finished_ == 0) {
      OnPageClosed();
      finished_ = 1;
    }
  }
  if (state_ == kFinished) finished_ = 1;
  return 1;
}

void SettingScreenBase::Draw() {
  if ((state_ == kRunning || state_ == kClosing) && page_ != nullptr) page_->Draw();
}

void SettingScreenBase::Release() {
  loader_.Wait();
  loader_.Close();
  for (gfx::DxTexHandle& t : textures_) {
    if (t != nullptr) gfx::DeleteDxTexture(t);
    t = nullptr;
  }
  // The cursor belongs to the manager emptied on the next line, so the page must drop its pointer
  // first.
  if (page_ != nullptr) page_->cursor = nullptr;
  manager_->Finalize();
  loaded_.store(0, std::memory_order_release);
}

CKeyboardSetCS::CKeyboardSetCS(save::sysdata::SysSaveData& sysdata, std::unique_ptr<SettingPage> page)
    : SettingScreenBase(page != nullptr ? std::move(page) : std::make_unique<OptionKeyboardHost>(sysdata), 720) {
  // The parameter hides the page() method and has been moved from, so the page is reached through
  // this.
  if (this->page() != nullptr) this->page()->Prepare();
}

void CKeyboardSetCS::InitPageOptions() {
  const bool second = IsSecondKeyboardPadOn();
  if (page() != nullptr) page()->SetColumns(0, second ? 1 : -1, 0, 1);
}

CPadSetCS::CPadSetCS(save::sysdata::SysSaveData& sysdata, std::unique_ptr<SettingPage> page)
    : SettingScreenBase(page != nullptr ? std::move(page) : std::make_unique<OptionControllerHost>(sysdata), 600),
      sysdata_(sysdata) {
  if (this->page() != nullptr) {
    this->page()->SetPlayerConfig(0, 0);
    this->page()->SetPlayerConfig(1, 1);
  }
}

void CPadSetCS::ApplyAssignments() {
  if (page() != nullptr) page()->ApplyPadAssignments();
}

void CPadSetCS::SetPlayerConfig(int32_t player, int32_t config) {
  if (page() != nullptr) page()->SetPlayerConfig(player, config);
}

// Update calls this through the virtual once loading is done; the base set-up goes first, so the
// page collects its assignments already configured.
void CPadSetCS::ConfigurePage() {
  SettingScreenBase::ConfigurePage();
  if (page() != nullptr) page()->CollectAssignments();
}

void CPadSetCS::OnPageClosed() {
  // The page wrote the options' pad rows (kept with the save data); the
  // pads play by them from now on.
  options::ApplySavedPadRows(sysdata_);
}

}  // namespace screens
