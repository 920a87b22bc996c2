/*
 * Runs the battle's on-screen display: it owns the gauge, portrait and information elements, their
 * shared textures and two sets of named animations. Elements hand cells to QueueCell, which limits
 * the depth, finds the texture and queues the quad. Update steps the fade, the animations and some
 * elements, while CockpitGauges_UpdateTransforms steps the HP and reactor ones. Draw works from
 * the snapshot taken one draw earlier and then puts the current state back. The Cockpit_ functions
 * act on one global cockpit, which must be created and have its resources loaded before Draw shows
 * anything.
 */
#include "hud/battle_cockpit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/hits/training_counters.h"
#include "battle/records/win_mark.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "gfx/draw_list.h"
#include "hud/cockpit_gauges.h"
#include "hud/cockpit_panels.h"
#include "hud/grv_view.h"
#include "scene/part_anime_manager.h"
#include "battle/battle_state.h"

using namespace core;
using namespace scene;
using namespace battle;

namespace hud {

namespace {

// Owns the battle's cockpit and is null until Cockpit_Create and after Cockpit_Destroy.
std::unique_ptr<CBattleCockpit> g_cockpit;

// A null path marks a slot that LoadResources leaves without a texture.
constexpr const char* kTexturePaths[kCockpitTextures] = {"./grpdat/Cockpit/gauge_00", nullptr,
                                                         "./grpdat/Cockpit/gauge_02", "./grpdat/Cockpit/gauge_03",
                                                         nullptr};
constexpr const char* kPartDataPath = "./grpdat/Cockpit/gauge_ef01.pat";
constexpr float kSlideStep = 0.028571429f;  // the slide takes 35 frames
// Six fields of four bytes each, as laid out by SaveSnapshot.
constexpr size_t kSnapshotSize = 24;
constexpr int32_t kMaxPriority = 1599;
constexpr float kFlashFrameSeconds = 0.05f;
constexpr int32_t kFlashPriority = 800;
constexpr int32_t kReadoutPriority = 286;
constexpr float kReadoutSeconds = 2.0f;

// Writes the high byte first whatever the machine's own order: 286 becomes 00 00 01 1E. GetBe
// reads the same order back.
void PutBe(uint8_t* at, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  at[0] = static_cast<uint8_t>(u >> 24);
  at[1] = static_cast<uint8_t>(u >> 16);
  at[2] = static_cast<uint8_t>(u >> 8);
  at[3] = static_cast<uint8_t>(u);
}
int32_t GetBe(const uint8_t* at) {
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
                              static_cast<uint32_t>(at[2]) << 8 | at[3]);
}

}  // namespace

// ---- elements ----

int32_t IBCockpit_Interface::BasePriority() const { return cockpit_->draw_priority; }

// Source and target have the same size, so the cell is not stretched. Its colour is fixed at full
// alpha and does not follow the fade; DrawCellFaded is the one that does.
void IBCockpit_Interface::DrawCell(int32_t slot, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h,
                                   int32_t priority_offset) {
  cockpit_->QueueCell(CockpitCell{slot, x, y, w, h, sx, sy, w, h, 0xFFFFFFFFu, 0u, BasePriority() + priority_offset,
                                  0, 0});
}

void IBCockpit_Interface::DrawCellFaded(int32_t slot, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w,
                                        int32_t h, uint32_t add, int32_t priority_offset) {
  // The fade goes into the top byte over white, so an alpha of 127 gives 0x7FFFFFFF.
  const uint32_t colour = static_cast<uint32_t>(cockpit_->GetFadeAlpha(255)) << 24 | 0xFFFFFFu;
  cockpit_->QueueCell(CockpitCell{slot, x, y, w, h, sx, sy, w, h, colour, add, BasePriority() + priority_offset, 0, 0});
}

// ---- the cockpit ----

CBattleCockpit::CBattleCockpit()
    : part_data_(std::make_unique<CPaniData>()),
      main_set_(std::make_unique<CPaniData_AnimeManager>()),
      training_set_(std::make_unique<CPaniData_AnimeManager>()) {
  for (int32_t side = 0; side < 2; ++side) {
    hp_[side] = std::make_unique<CBCockpit_HP>(this, side);
    reactor_[side] = std::make_unique<CBCockpit_Reactor>(this, side);
    chara_[side] = std::make_unique<CBCockpit_CharaGrp>(this, side);
    player_info_[side] = std::make_unique<CBCockpit_PlayerInfo>(this, side);
  }
  win_count_ = std::make_unique<CBCockpit_WinCount>(this, 0);
  info_ = std::make_unique<CBCockpit_Info>(this, 0);
  BuildAnimations();
  // A new cockpit shows at once.
  BeginFadeIn(1);
}

// The constructor calls this before LoadResources has read the part file, so the animations are
// set up by cell name only at that point.
void CBattleCockpit::BuildAnimations() {
  main_set_->Finalize();
  main_set_->Reserve(32);
  main_set_->frame_counter = 0;
  // Adds the mission readout to main_set_ as well, so it has to come after that set's Finalize.
  LoadTrainingReadouts();
  char name[32], cell[32];
  // Each flash: eight frames of 0.05 s, then an end that hides it.
  auto flash = [&] {
    // Reads name and cell by reference, so both buffers must be filled before each call.
    CPaniData_Anime* a = AddNamedAnime(main_set_.get(), part_data_.get(), name, 10);
    a->AddFrameSequence(cell, 0, 8, 1, 0, kFlashFrameSeconds);
    a->AddEnd(false);
    a->SetPrio(kFlashPriority);
    // Hidden until RestartAnime shows it.
    a->SetView(0);
  };
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t n = side + 1;
    std::snprintf(name, sizeof name, "winmk_%d_0", side);
    std::snprintf(cell, sizeof cell, "win_n");
    flash();
    std::snprintf(name, sizeof name, "winmk_%d_1", side);
    std::snprintf(cell, sizeof cell, "win_c");
    flash();
    std::snprintf(name, sizeof name, "unleash_%d", side);
    std::snprintf(cell, sizeof cell, "unleash_%dp", n);
    flash();
    // The running glows loop and name their frames with a suffix after the
    // number.
    struct Glow {
      const char* name;
      const char* cell;
    };
    // For side 0 the first entry makes "unleash_g0" with the cells "unleash_1p000_g" to
    // "unleash_1p007_g": names count sides from 0, cells from 1.
    for (const Glow& glow : {Glow{"unleash_g%d", "unleash_%dp%03d_g"}, Glow{"unleashc_g%d", "ccv_off_%dp%03d_g"}}) {
      std::snprintf(name, sizeof name, glow.name, side);
      CPaniData_Anime* a = AddNamedAnime(main_set_.get(), part_data_.get(), name, 10);
      for (int32_t f = 0; f < 8; ++f) {
        std::snprintf(cell, sizeof cell, glow.cell, n, f);
        a->AddFrame(cell, kFlashFrameSeconds);
      }
      // Jumping back to the first frame makes the glow loop, unlike the flashes, which run once.
      a->AddJump(0);
      a->AddEnd(false);
      a->SetPrio(kFlashPriority);
      a->SetView(1);
    }
    std::snprintf(name, sizeof name, "charge_%d", side);
    std::snprintf(cell, sizeof cell, "exm_%dpmax_", n);
    flash();
  }
}

void CBattleCockpit::LoadTrainingReadouts() {
  training_set_->Finalize();
  training_set_->frame_counter = 0;
  // A single frame that repeats, hidden until SetDamageDisplay turns it on.
  auto readout = [this](CPaniData_AnimeManager* set, const char* name, const char* cell) {
    CPaniData_Anime* a = AddNamedAnime(set, part_data_.get(), name, 4);
    a->AddFrame(cell, kReadoutSeconds);
    a->AddJump(0);
    a->AddEnd(false);
    a->SetPrio(kReadoutPriority);
    a->SetView(0);
  };
  readout(training_set_.get(), "tm_damagedisp0", "training_info000");
  readout(training_set_.get(), "tm_damagedisp1", "training_info001");
  readout(training_set_.get(), "tm_attackstatusdisp0", "training_info102");
  readout(training_set_.get(), "tm_attackstatusdisp1", "training_info102");
  // This one belongs to the main set, so it disappears with the gauges; Draw renders the training
  // set even when the gauges are switched off.
  readout(main_set_.get(), "mi_damagedisp0", "tutorial_info000");
}

// Rewinds before showing, so a flash still running starts again from its first frame. An unknown
// name is ignored.
void CBattleCockpit::RestartAnime(const char* name, int32_t x, int32_t y) {
  CPaniData_Anime* a = main_set_->FindByName(name);
  if (a == nullptr) return;
  a->ResetPlay();
  a->SetPosition(x, y);
  a->SetView(1);
}

// A readout that is turned off keeps its old position. The attack_status flags follow the
// arguments even when the animation is not found.
void CBattleCockpit::SetDamageDisplay(uint8_t show0, uint8_t show1, uint8_t show_mission, uint8_t attack0,
                                      uint8_t attack1) {
  attack_status[0] = attack_status[1] = 0;
  auto place = [](CPaniData_AnimeManager& set, const char* name, uint8_t show, int32_t x, int32_t y) {
    CPaniData_Anime* a = set.FindByName(name);
    if (a == nullptr) return;
    a->SetView(show != 0 ? 1 : 0);
    if (show != 0) a->SetPosition(x, y);
  };
  place(*training_set_, "tm_damagedisp0", show0, 640, 134);
  place(*training_set_, "tm_damagedisp1", show1, 624, 232);
  place(*main_set_, "mi_damagedisp0", show_mission, 640, 132);
  place(*training_set_, "tm_attackstatusdisp0", attack0, 365, 134);
  place(*training_set_, "tm_attackstatusdisp1", attack1, 911, 134);
  attack_status[0] = attack0 != 0 ? 1 : 0;
  attack_status[1] = attack1 != 0 ? 1 : 0;
}

CBattleCockpit::~CBattleCockpit() { Release(); }

// May run more than once, since the pointers are null after the first time. Update and Draw use
// the elements without testing them, so neither may be called afterwards.
void CBattleCockpit::Release() {
  win_count_.reset();
  info_.reset();
  for (int32_t side = 0; side < 2; ++side) {
    hp_[side].reset();
    reactor_[side].reset();
    chara_[side].reset();
    player_info_[side].reset();
  }
  ReleaseResources();
}

void CBattleCockpit::LoadResources() {
  // Loading again over live handles would lose them, so the old set goes first.
  if (resources_loaded != 0) ReleaseResources();
  GrvGauge_LoadResources();
  for (int32_t slot = 0; slot < kCockpitTextures; ++slot)
    if (kTexturePaths[slot] != nullptr) textures_[slot] = gfx::LoadTextureFromFile(kTexturePaths[slot]);
  part_data_->Load(kPartDataPath);
  // Set even when a texture or the part file failed to load, so it means that loading was done and
  // not that each slot is filled.
  resources_loaded = 1;
}

void CBattleCockpit::ReleaseResources() {
  if (part_data_ != nullptr) part_data_->FreePat();
  for (gfx::DxTexHandle& t : textures_) {
    if (t != nullptr) gfx::DeleteDxTexture(t);
    t = nullptr;
  }
  // A cockpit that never loaded (a scratch one checking a saved block) must
  // leave the GRV pictures of the battle's own cockpit alone.
  if (resources_loaded != 0) GrvGauge_ReleaseResources();
  resources_loaded = 0;
}

// An index out of range gives null, as does a slot without a picture.
gfx::DxTexHandle CBattleCockpit::Texture(int32_t slot) const {
  return slot >= 0 && slot < kCockpitTextures ? textures_[slot] : nullptr;
}

gfx::DxTexHandle CBattleCockpit::PortraitTexture(int32_t side) const {
  const CBCockpit_CharaGrp* c = side == 0 || side == 1 ? chara_[side].get() : nullptr;
  return c != nullptr ? c->Texture() : nullptr;
}

void CBattleCockpit::QueueCell(const CockpitCell& cell) {
  CockpitCell c = cell;
  // The log receives the cell after this limit and with the current blend mode and filter, so it
  // shows what is really queued.
  c.priority = std::clamp(c.priority, 0, kMaxPriority);
  c.blend = gfx::GetDrawBlendMode();
  c.filter = gfx::GetDrawFilter();
  if (cell_log_ != nullptr) cell_log_->push_back(c);
  // Slots 10 and 11 stand for the portraits of sides 0 and 1; lower numbers index the shared
  // textures.
  const gfx::DxTexHandle texture = c.texture >= 10 ? PortraitTexture(c.texture - 10) : Texture(c.texture);
  gfx::DrawTexQuad(nullptr, texture, c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, c.colour, c.add, c.priority, 0);
}

// Scales an alpha by the progress of the fade. Halfway through, f is 127, so an alpha of 128
// becomes 63; 255 returns f itself.
int32_t CBattleCockpit::GetFadeAlpha(int32_t a) const {
  const int32_t clamped = std::min(a, 255);
  int32_t f = fade_value * 255 / kFadeFull;
  if (f <= 0) return 0;
  f = std::min(f, 255);
  return clamped == 255 ? f : clamped * f / 255;
}

// While the display is invisible the offset is the full distance. During a fade-in the slide is
// squared, which slows the movement towards its end: a slide of 0.5 leaves a quarter of the
// distance. In other states the elements stand in place.
int32_t CBattleCockpit::GetSlideOffset() const {
  if (GetFadeAlpha(255) == 0) return static_cast<int32_t>(kSlideDistance);
  if (fade_state == 1) return static_cast<int32_t>(slide * slide * kSlideDistance);
  return 0;
}

// Starts the timed fade only when the display is not yet full, immediate is 0 and the display mode
// is not 2; otherwise it is full at once. The slide is left as it is, which does no harm at state
// 0, where GetSlideOffset ignores it.
void CBattleCockpit::BeginFadeIn(int32_t immediate) {
  fade_state = 1;
  if (fade_value < kFadeFull) {
    fade_frames = 0;
    fade_value = 0;
    fade_value2 = 0;
    fade_done[0] = fade_done[1] = 0;
    if (immediate == 0 && display_mode != 2) return;
  }
  fade_value = kFadeFull;
  fade_value2 = kFadeFull;
  fade_state = 0;
  fade_done[0] = fade_done[1] = 0;
}

// The display becomes invisible at once because fade_value drops to 0. A snap also sets the slide
// to its far end, so that the next timed fade-in covers the whole distance.
void CBattleCockpit::BeginHide(int32_t snap) {
  fade_state = 2;
  if (snap != 0) slide = 1.0f;
  fade_frames = 0;
  fade_value = 0;
  fade_value2 = 0;
  fade_done[0] = fade_done[1] = 0;
}

void CBattleCockpit::ResetForBattle() {
  on_top = 0;
  draw_priority = kCockpitPriority;
  view_mode = 0;
  // Update counts this down by one a call, so it reaches 0 after two updates.
  start_countdown = 2;
  for (int32_t side = 0; side < 2; ++side) {
    if (reactor_[side]) reactor_[side]->ResetState();
    if (chara_[side]) chara_[side]->ResetShake();
  }
  fade_frames = 0;
  fade_value = 0;
  fade_value2 = 0;
  fade_done[0] = fade_done[1] = 0;
  // The battle starts hidden, with the slide at its far end; Cockpit_StartBattle then brings the
  // display in.
  fade_state = 2;
  slide = 1.0f;
}

void CBattleCockpit::SetTopPriority(int32_t on) {
  on_top = on != 0 ? 1 : 0;
  draw_priority = on_top != 0 ? kCockpitTopPriority : kCockpitPriority;
}

// The slide and the fade run side by side on fade_frames. Whichever finishes first sets fade_state
// to 0, and the code below depends on that. The counter goes up last, so the first call after a
// Begin function sees 0.
void CBattleCockpit::FadeStep() {
  if (fade_state == 1) {
    // The slide waits through frames 0 to 10 and takes its first step at frame 11.
    if (fade_frames > 10) {
      slide -= kSlideStep;
      if (slide <= 0.0f) {
        slide = 0.0f;
        fade_state = 0;
      }
    }
  } else if (fade_state == 2) {
    slide += kSlideStep;
    if (slide >= 1.0f) {
      slide = 1.0f;
      fade_state = 0;
    }
  }
  if (fade_state == 1) {
    if (fade_value == 0) {
      // Frame 30 only sets the value to 1, which starts the fade; the steps of 222 begin with the
      // next call. From frame 75 on the fade is ended wherever it stands.
      if (fade_frames >= 30) fade_value = 1;
    } else {
      fade_value += 222;
      if (fade_value2 == 0 && fade_frames > 34) fade_value2 = 1;
      if (fade_value > kFadeFull || fade_frames >= 75) {
        fade_state = 0;
        fade_value = kFadeFull;
      }
    }
  } else if (fade_state == 2) {
    // Hiding takes a single call: the state is cleared here, so the slide above moves by one step
    // at most.
    fade_value = 0;
    fade_state = 0;
  } else if (fade_value > 0 && fade_value < kFadeFull) {
    // Reached when the slide ended before the fade: the main value jumps to full and the second
    // one starts over.
    fade_value2 = 1;
    fade_value = kFadeFull;
  }
  // The second value runs on by itself after fade_state has gone back to 0, so it must not be tied
  // to that state. It climbs 1, 334, 667 and so on.
  if (fade_value2 >= 1 && fade_value2 <= kFadeFull - 1) {
    fade_value2 += 333;
    if (fade_value2 > kFadeFull) {
      fade_value2 = kFadeFull;
      fade_done[0] = fade_done[1] = 1;
    }
  }
  ++fade_frames;
}

// CBattleCockpit::Update does not touch the HP and reactor elements, so this has to be called as
// well for them to move.
void CockpitGauges_UpdateTransforms(CBattleCockpit& c) {
  for (int32_t side = 0; side < 2; ++side) {
    c.Hp(side)->Update();
    c.Reactor(side)->Update();
  }
}

void CBattleCockpit::Update() {
  win_count_->Update();
  info_->Update();
  for (int32_t side = 0; side < 2; ++side) {
    chara_[side]->Update();
    player_info_[side]->Update();
  }
  // Comes after the elements, which therefore update with the fade of the step before.
  FadeStep();
  main_set_->Update();
  training_set_->Update();
  if (start_countdown > 0) --start_countdown;
}

// View modes 1 and 2 hide the elements, and so does a training setting with the gauges off.
bool CBattleCockpit::ElementsShown(const BattleView& view) const {
  return view_mode != 1 && view_mode != 2 && Cockpit_GaugesShownInMode(view);
}

// The offsets must match LoadSnapshot and add up to kSnapshotSize. The slide is copied in the
// machine's own byte order, the other fields go through PutBe.
void CBattleCockpit::SaveSnapshot(uint8_t* out) const {
  PutBe(out, fade_state);
  std::memcpy(out + 4, &slide, 4);
  PutBe(out + 8, fade_frames);
  PutBe(out + 12, draw_priority);
  PutBe(out + 16, on_top);
  PutBe(out + 20, prev_on_top);
}

void CBattleCockpit::LoadSnapshot(const uint8_t* in) {
  fade_state = GetBe(in);
  std::memcpy(&slide, in + 4, 4);
  fade_frames = GetBe(in + 8);
  draw_priority = GetBe(in + 12);
  on_top = GetBe(in + 16);
  prev_on_top = GetBe(in + 20);
}

// Pushes the present state and draws with the one before it, so these fields appear one draw late.
// On the first draw there is no earlier image and the live state is used. fade_value is not in the
// image and is drawn as it stands.
void CBattleCockpit::Draw(const BattleView& view) {
  uint8_t image[kSnapshotSize];
  SaveSnapshot(image);
  if (Cockpit_PushSnapshot(snapshots_, image, sizeof image) && snapshots_.ReadPrevious(image, sizeof image))
    LoadSnapshot(image);
  if (resources_loaded != 0 && display_mode != 2 && ElementsShown(view)) {
    // These two are called for side 0 only and once a draw, ahead of both sides' own parts.
    hp_[0]->DrawFrame();
    reactor_[0]->DrawSub();
    win_count_->Draw();
    info_->Draw();
    for (int32_t side = 0; side < 2; ++side) {
      hp_[side]->Draw();
      reactor_[side]->Draw();
      chara_[side]->Draw();
      player_info_[side]->Draw();
    }
  }
  prev_on_top = on_top;
  if (resources_loaded != 0 && display_mode != 2 && ElementsShown(view)) main_set_->Render();
  // The training readouts do not depend on the display mode or the gauge setting, only on the view
  // mode.
  if (resources_loaded != 0 && view_mode != 1 && view_mode != 2) training_set_->Render();
  // Puts back the state saved at the top; without this the fade would go on from the older values.
  if (snapshots_.ReadCurrent(image, sizeof image)) LoadSnapshot(image);
}

// ---- the state image ----

void CBattleCockpit::SaveState(BtlStateWriter& w) const {
  // Fields have no markers that would let LoadState find them, so both functions must keep the
  // same order and sizes.
  w.I32("view_mode", view_mode);
  w.I32("fade_state", fade_state);
  w.FloatRaw("slide", slide);
  w.I32("fade_value", fade_value);
  w.I32("fade_value2", fade_value2);
  w.I32("fade_frames", fade_frames);
  w.Flag("fade_done[0]", fade_done[0] != 0);
  w.Flag("fade_done[1]", fade_done[1] != 0);
  w.I32("start_countdown", start_countdown);
  w.I32("resources_loaded", resources_loaded);
  w.I32("display_mode", display_mode);
  w.I32("on_top", on_top);
  w.I32("prev_on_top", prev_on_top);
  w.I32("draw_priority", draw_priority);
  w.I32("exm_priority", exm_priority);
  // No length goes in front of the images; LoadState takes the sizes from its own sets, which must
  // have the same shape.
  for (const CPaniData_AnimeManager* set : {main_set_.get(), training_set_.get()}) {
    std::vector<uint8_t> image;
    set->SaveStatePlay(&image);
    w.Name(set == main_set_.get() ? "main_set" : "training_set");
    w.Bytes(image.data(), image.size());
  }
  {
    const BtlStateFieldScope scope("win_count");
    win_count_->Save(w);
  }
  {
    const BtlStateFieldScope scope("info");
    info_->Save(w);
  }
  for (int32_t side = 0; side < 2; ++side) {
    {
      const BtlStateFieldScope scope("hp", side);
      hp_[side]->Save(w);
    }
    {
      const BtlStateFieldScope scope("reactor", side);
      reactor_[side]->Save(w);
    }
    {
      const BtlStateFieldScope scope("chara", side);
      chara_[side]->Save(w);
    }
    const BtlStateFieldScope scope("player_info", side);
    player_info_[side]->Save(w);
  }
}

void CBattleCockpit::LoadState(BtlStateReader& r) {
  // The animation sets' play state has the one size the sets' shape gives
  // and every element's block a fixed size, so a short block is refused
  // before anything changes; sets that do not take their images are put
  // back as they were.
  constexpr size_t kOwn = 4 * 13 + 2;
  constexpr size_t kSides = 2 * (kLifeImageSize + kReactorImageSize + kCharaGrpImageSize + kPlayerInfoImageSize);
  constexpr size_t kWinCount = 4 + 2 * (4 * (2 + kMaxMarks));
  std::vector<uint8_t> main_before, training_before;
  // The present images serve twice: their sizes give the length to expect, and the main one can
  // undo a partial load.
  const size_t main_size = main_set_->SaveStatePlay(&main_before);
  const size_t training_size = training_set_->SaveStatePlay(&training_before);
  if (!r.ok() || r.left() < kOwn + main_size + training_size + kWinCount + kInfoImageSize + kSides) {
    r.Fail();
    return;
  }
  // Looks ahead past the 54 bytes of plain fields, thirteen values of four bytes and two flags,
  // without moving the reader. The sets are tried first because they can refuse, and the fields
  // are changed only after both have accepted.
  const uint8_t* sets = r.Here() + kOwn;
  if (main_set_->LoadState(sets, main_size) != main_size) {
    r.Fail();
    return;
  }
  if (training_set_->LoadState(sets + main_size, training_size) != training_size) {
    // The main set has already taken its new image, so it is put back before the block is refused.
    main_set_->LoadState(main_before.data(), main_before.size());
    r.Fail();
    return;
  }
  view_mode = r.I32();
  fade_state = r.I32();
  slide = r.FloatRaw();
  fade_value = r.I32();
  fade_value2 = r.I32();
  fade_frames = r.I32();
  fade_done[0] = r.Flag() ? 1 : 0;
  fade_done[1] = r.Flag() ? 1 : 0;
  // The list has the order in which SaveState wrote these fields; changing one means changing
  // both.
  for (int32_t* v : {&start_countdown, &resources_loaded, &display_mode, &on_top, &prev_on_top, &draw_priority,
                     &exm_priority})
    *v = r.I32();
  // The set images were read above through the pointer, so the reader only steps over them.
  r.Advance(main_size + training_size);
  win_count_->Load(r);
  info_->Load(r);
  for (int32_t side = 0; side < 2; ++side) {
    hp_[side]->Load(r);
    reactor_[side]->Load(r);
    chara_[side]->Load(r);
    player_info_[side]->Load(r);
  }
}

// ---- globals ----

bool Cockpit_GaugesShownInMode(const BattleView& view) {
  // The gauge setting counts in training mode alone; other modes show the gauges.
  return !Btl_IsTrainingMode(view.Record()) || view.Record().BtlTrainingSettings.show_gauges != 0;
}

// Replaces an existing cockpit. The result stays owned by g_cockpit and is valid until the next
// create or destroy. Textures are not loaded here.
CBattleCockpit* Cockpit_Create(int32_t display_mode) {
  g_cockpit = std::make_unique<CBattleCockpit>();
  g_cockpit->display_mode = display_mode;
  return g_cockpit.get();
}

// Game mode 5 gives display mode 2, in which Draw leaves out the elements and the main animations.
int32_t Cockpit_DisplayModeFor(int32_t game_mode) { return game_mode == 5 ? 2 : game_mode == 4 ? 1 : 0; }

void Cockpit_Destroy() {
  g_cockpit.reset();
  // The win mark panel is cleared along with the cockpit, even when there was none.
  Btl_GetWinMarkPanel().present = 0;
}

CBattleCockpit* Cockpit_Get() { return g_cockpit.get(); }

int32_t Cockpit_SwapCharaPicture(int32_t slot, int32_t chara, int32_t value) {
  if (g_cockpit == nullptr || slot < 0) return 1;
  // Even slots belong to side 0 and odd ones to side 1. The result is 1 in each case, so it does
  // not tell whether a picture changed.
  CBCockpit_CharaGrp* grp = g_cockpit->CharaGrp(slot % 2);
  grp->SetChara(chara, value);
  grp->ResetShake();
  return 1;
}

void Cockpit_ShowView(int32_t view) {
  if (g_cockpit != nullptr) g_cockpit->view_mode = view;
}

// View mode 1 counts as hidden in any case, view mode 2 only when `hide` is set.
bool BtlProc_IsCockpitShown(bool hide) {
  if (g_cockpit == nullptr || g_cockpit->resources_loaded == 0) return false;
  return g_cockpit->view_mode != 1 && !(hide && g_cockpit->view_mode == 2);
}

void Cockpit_SetPrioU(int32_t on) {
  if (g_cockpit != nullptr) g_cockpit->SetTopPriority(on);
}

void Cockpit_StartBattle(const BattleView& view) {
  if (g_cockpit == nullptr) return;
  // The reset and the hide come first because BeginFadeIn skips the timed fade when it finds the
  // display already full.
  g_cockpit->ResetForBattle();
  g_cockpit->BeginHide(1);
  // Only a match's first round brings the display in slowly: training, the
  // challenge mode and the rounds after the first show it at once.
  const BattleState& battle = view.Record();
  const bool at_once =
      Btl_IsTrainingMode(battle) || BtlSetting(battle).GetGameMode() == 3 || battle.win_mark.rounds_played != 0;
  g_cockpit->BeginFadeIn(at_once ? 1 : 0);
}

void Cockpit_HideForFinish() {
  // Without the snap the slide keeps its place, but the picture still vanishes at once because the
  // fade value goes to 0.
  if (g_cockpit != nullptr) g_cockpit->BeginHide(0);
}

void Cockpit_ShakeChara(int32_t side) { Cockpit_SetCharaShake(side, 10); }

void Cockpit_SetCharaShake(int32_t side, int32_t frames) {
  if (g_cockpit == nullptr || (side != 0 && side != 1)) return;
  // Overwrites a shake still running, so a shorter one cuts it off.
  g_cockpit->CharaGrp(side)->shake_counter = frames;
}

void Cockpit_SetHpFlag(int32_t side) {
  if (g_cockpit == nullptr || (side != 0 && side != 1)) return;
  g_cockpit->Hp(side)->flags[0] = 1;
}

namespace {

// The block's first byte says whether a cockpit was there to save.
int32_t ReadCockpitBlock(CBattleCockpit* into, const uint8_t* in, size_t available) {
  // Returns the number of bytes used, or 0 for a refused block. A first byte of 0 is a whole block
  // of one byte, so the result is 1 and `into` is left as it was; values above 1 are refused.
  if (in == nullptr || available < 1 || in[0] > 1) return 0;
  if (in[0] == 0) return 1;
  BtlStateReader r(in + 1, available - 1);
  into->LoadState(r);
  return r.ok() ? static_cast<int32_t>(1 + r.consumed()) : 0;
}

}  // namespace

int32_t Cockpit_SaveBlock(uint8_t* out, size_t room) {
  if (out == nullptr || room < 1) return 0;
  // Writes the presence byte that ReadCockpitBlock tests first. The result is the full size with
  // that byte, or 0 when the room runs out.
  out[0] = g_cockpit != nullptr ? 1 : 0;
  if (g_cockpit == nullptr) return 1;
  BtlStateWriter w(out + 1, room - 1, BtlState_RecordingFieldMap());
  g_cockpit->SaveState(w);
  return w.ok() ? static_cast<int32_t>(1 + w.size()) : 0;
}

int32_t Cockpit_CheckBlock(const uint8_t* in, size_t available) {
  // Runs the real load on a throwaway cockpit, whose animation sets are built the same way, so the
  // size and the refusals match those of Cockpit_LoadBlock.
  CBattleCockpit scratch;
  return ReadCockpitBlock(&scratch, in, available);
}

int32_t Cockpit_LoadBlock(const uint8_t* in, size_t available) {
  if (g_cockpit != nullptr) return ReadCockpitBlock(g_cockpit.get(), in, available);
  // A cockpit saved while this battle has none is read past and dropped.
  return Cockpit_CheckBlock(in, available);
}

bool Cockpit_PushSnapshot(CBtlStateBufferPair& pair, const uint8_t* image, size_t size) {
  pair.Push(image, size);
  // True once an earlier image exists, which is what Draw needs before it reads the previous one.
  return pair.buffers[1].IsValid();
}

}  // namespace hud
