/*
 * Loads character illustrations, plays their poses and swaps one for another. Requests are
 * one-shot flags that NetIllustPart_Update uses up as it moves a part between poses. For a swap,
 * CIllustSwitcher has a thread fill a free slot, plays the old part's exit, releases it and then
 * enters the new one. Each part's loaded value passes between the threads: 0 is empty, 1 is being
 * filled, and 2 lets update and draw touch the part.
 */
#include "netwidgets/net_illust.h"

#include <cstdio>

namespace netwidgets {

namespace {

constexpr const char* kIllustAnime = "Illust";
constexpr int32_t kIllustCentreX = 640, kIllustCentreY = 360;

// The cells of each pose, eight frames each (the still pose one).
struct PoseFrames {
  // Unused places are 0, which is also a real cell, so count decides how many are read.
  int32_t cells[4];
  int32_t count;
  int32_t frames;
};
// Indexed by the Manager values below, so both must keep the same order.
constexpr PoseFrames kPoseFrames[kIllustManagers] = {
    {{0}, 1, 1},                 // still
    {{400, 411, 412}, 3, 8},     // entry
    {{301, 302}, 2, 8},          // exit
    {{0, 1, 2, 100}, 4, 8},      // turn
    {{100}, 1, 8},               // focus
    {{100, 111, 112, 0}, 4, 8},  // back
};
enum Manager : int32_t { kStillSet = 0, kEntrySet = 1, kExitSet = 2, kTurnSet = 3, kFocusSet = 4, kBackSet = 5 };

int32_t ManagerOf(int32_t state) {
  switch (state) {
    case kIllustStill: return kStillSet;
    case kIllustEntering: return kEntrySet;
    case kIllustTurning: return kTurnSet;
    case kIllustFocused: return kFocusSet;
    case kIllustTurningBack: return kBackSet;
    case kIllustLeaving: return kExitSet;
    default: return -1;
  }
}

// The state changes even if the animation is missing; Advance then reports the pose as ended, so a
// timed pose passes at once.
void Play(NetIllustPart& part, int32_t set, int32_t state) {
  if (scene::CPaniData_Anime* anime = part.managers[static_cast<size_t>(set)].FindByName(kIllustAnime)) anime->ResetPlay();
  part.state = state;
}

// Advances the pose's manager; true once its animation has stopped at its end.
bool Advance(NetIllustPart& part, int32_t set) {
  scene::CPaniData_AnimeManager& manager = part.managers[static_cast<size_t>(set)];
  manager.Update();
  const scene::CPaniData_Anime* anime = manager.FindByName(kIllustAnime);
  return anime == nullptr || anime->stopped != 0;
}

bool Take(uint8_t& request) {
  if (request == 0) return false;
  request = 0;
  return true;
}

}  // namespace

NetIllustPart::~NetIllustPart() { NetIllustPart_Release(*this); }

void NetIllustPart_Load(NetIllustPart& part, int32_t character) {
  NetIllustPart_Release(part);
  part.state = kIllustHidden;
  part.enter = part.exit = part.turn = part.back = part.focus = 0;
  part.shown = 0;
  // Marks the slot as taken while the file is read: FindFree wants 0, and update and draw want 2.
  part.loaded.store(1, std::memory_order_release);
  part.layer = kIllustLayer;
  part.character = character;
  char path[96];
  std::snprintf(path, sizeof(path), "./grpdat/Network/new/net_chr/net_chr%03d.pat", static_cast<int>(character));
  part.data.Clear();
  if (!part.data.Load(path)) std::fprintf(stderr, "network menu: illustration %s cannot be read\n", path);
  for (int32_t set = 0; set < kIllustManagers; ++set) {
    const PoseFrames& pose = kPoseFrames[set];
    scene::CPaniData_Anime* anime =
        scene::AddNamedAnime(&part.managers[static_cast<size_t>(set)], &part.data, kIllustAnime, pose.count + 1);
    if (anime == nullptr) continue;
    // Cells are added one at a time because their numbers are not always consecutive: the entry
    // pose shows 400, 411 and 412 for 8 frames each, 24 in all.
    for (int32_t i = 0; i < pose.count; ++i) scene::AddAnimeFramesByFormat(anime, "face_net%03d", pose.cells[i], 1, pose.frames);
    anime->AddEnd(false);
    anime->SetPrio(kIllustLayer);
  }
  // Stored last with release order, so a thread that reads 2 with acquire also sees the finished
  // animations.
  part.loaded.store(2, std::memory_order_release);
}

void NetIllustPart_Release(NetIllustPart& part) {
  if (part.loaded.load(std::memory_order_acquire) == 2) {
    for (scene::CPaniData_AnimeManager& manager : part.managers) manager.Finalize();
    part.data.FreePat();
  }
  part.loaded.store(0, std::memory_order_release);
}

// Frees nothing, and sets loaded to 0, after which Release would skip the part; a loaded part has
// to be released first, as Unload does.
void NetIllustPart_Reset(NetIllustPart& part) {
  part.character = -1;
  part.state = kIllustHidden;
  part.enter = part.exit = part.turn = part.back = part.focus = 0;
  part.shown = 0;
  part.loaded.store(0, std::memory_order_release);
  part.layer = 0;
}

void NetIllustPart_Unload(NetIllustPart& part) {
  NetIllustPart_Release(part);
  NetIllustPart_Reset(part);
}

void NetIllustPart_RequestEnter(NetIllustPart& part) { part.enter = 1; }
void NetIllustPart_RequestExit(NetIllustPart& part) {
  // An exit request left on a hidden part would otherwise send it off again right after its next
  // entry.
  if (part.state != kIllustHidden) part.exit = 1;
}
void NetIllustPart_PlayEnter(NetIllustPart& part) { Play(part, kEntrySet, kIllustEntering); }
void NetIllustPart_PlayExit(NetIllustPart& part) { Play(part, kExitSet, kIllustLeaving); }
void NetIllustPart_PlayTurn(NetIllustPart& part) { Play(part, kTurnSet, kIllustTurning); }
void NetIllustPart_PlayFocus(NetIllustPart& part) { Play(part, kFocusSet, kIllustFocused); }
void NetIllustPart_PlayBack(NetIllustPart& part) { Play(part, kBackSet, kIllustTurningBack); }
void IllustPart_Restart(NetIllustPart& part) { Play(part, kStillSet, kIllustStill); }

// A request is used only in a state that looks for it and otherwise stays set: a turn asked during
// the entry starts once the part is still. When several wait in the still pose, exit goes before
// turn and turn before focus.
void NetIllustPart_Update(NetIllustPart& part) {
  if (part.loaded.load(std::memory_order_acquire) != 2) return;
  switch (part.state) {
    case kIllustHidden:
      if (Take(part.enter)) {
        NetIllustPart_PlayEnter(part);
      } else if (Take(part.focus)) {
        NetIllustPart_PlayFocus(part);
      }
      return;
    case kIllustStill:
      Advance(part, kStillSet);
      if (Take(part.exit)) {
        NetIllustPart_PlayExit(part);
      } else if (Take(part.turn)) {
        NetIllustPart_PlayTurn(part);
      } else if (Take(part.focus)) {
        NetIllustPart_PlayFocus(part);
      }
      return;
    case kIllustEntering:
      if (Advance(part, kEntrySet)) IllustPart_Restart(part);
      return;
    case kIllustTurning:
      if (Advance(part, kTurnSet)) NetIllustPart_PlayFocus(part);
      return;
    case kIllustFocused:
      Advance(part, kFocusSet);
      if (Take(part.exit)) {
        // The focused pose leaves without playing the exit animation.
        part.state = kIllustHidden;
      } else if (Take(part.back)) {
        NetIllustPart_PlayBack(part);
      }
      return;
    case kIllustTurningBack:
      if (Advance(part, kBackSet)) IllustPart_Restart(part);
      return;
    case kIllustLeaving:
      if (Advance(part, kExitSet)) part.state = kIllustHidden;
      return;
    default: return;
  }
}

void NetIllustLabel_Draw(const NetIllustLabel& label, const NetIllustLabelLook& look, int32_t layer) {
  if (!label.shown || look.text == nullptr || look.sheets == nullptr || look.names == nullptr) return;
  NetworkTextState& s = look.text->State();
  // Names in the label take font 4 where the menu font's language has it;
  // the override is put back as it was.
  const int32_t old_font = s.itemFont;
  s.itemFont = look.text->Fonts().Language() <= 8 ? 4 : 0;
  // Measured after the font is set. A width of 100 puts the icon at x 212 and the name at 246, so
  // longer names start further left.
  const int32_t w = look.names->GetPersonaNameItemWidth(label.text.userId);
  look.sheets->DrawNetworkIcon(s.itemIconDrawList, 312 - w, 536, label.iconKind, label.iconVariant, 0xFFFFFFFFu,
                               layer + 1);
  look.names->DrawNetworkTextItem(346 - w, 540, label.text, 0xFFFFFFFFu, layer + 1);
  s.itemFont = old_font;
}

void NetIllustPart_Draw(NetIllustPart& part, const NetIllustLabel* label, const NetIllustLabelLook* look) {
  // shown is separate from loaded, so a part just loaded by the thread stays invisible until the
  // swap reaches it.
  if (part.loaded.load(std::memory_order_acquire) != 2 || part.shown == 0) return;
  const int32_t set = ManagerOf(part.state);
  if (set < 0) return;
  scene::CPaniData_AnimeManager& manager = part.managers[static_cast<size_t>(set)];
  if (scene::CPaniData_Anime* anime = manager.FindByName(kIllustAnime)) {
    anime->SetView(1);
    anime->SetPosition(kIllustCentreX, kIllustCentreY);
  }
  manager.Render();
  if (part.state == kIllustFocused && label != nullptr && look != nullptr)
    NetIllustLabel_Draw(*label, *look, part.layer);
}

// ---- both slots ----

void NetIllustSlots::ResetAll() {
  for (NetIllustPart& part : parts) NetIllustPart_Unload(part);
}

void NetIllustSlots::Load(int32_t character) {
  ResetAll();
  if (NetIllustPart* part = FindFree()) {
    NetIllustPart_Load(*part, character);
    // The part starts hidden, so setting shown draws nothing until an enter or focus request is
    // taken.
    part->shown = 1;
  }
}

NetIllustPart* NetIllustSlots::FindFree() {
  for (NetIllustPart& part : parts)
    if (part.loaded.load(std::memory_order_acquire) == 0) return &part;
  return nullptr;
}

NetIllustPart* NetIllustSlots::FindLoaded() {
  for (NetIllustPart& part : parts)
    if (part.loaded.load(std::memory_order_acquire) == 2) return &part;
  return nullptr;
}

void NetIllustSlots::UpdateAll() {
  for (NetIllustPart& part : parts) NetIllustPart_Update(part);
}

void NetIllustSlots::DrawAll(const NetIllustLabel* label, const NetIllustLabelLook* look) {
  for (NetIllustPart& part : parts) NetIllustPart_Draw(part, label, look);
}

void NetIllustrations::ShowCharacterNow() {
  slots.ResetAll();
  if (choice.current != -1) slots.Load(choice.current);
}

// ---- the loader thread ----

int32_t CNetworkMenuSelectIllustPaniThread::Run() {
  // Runs on the loader thread. The target is null when no slot was free, and the thread then still
  // reports itself done.
  if (target_ != nullptr) {
    NetIllustPart_Unload(*target_);
    NetIllustPart_Load(*target_, character_);
  }
  SetDone();
  return 1;
}

// ---- the switcher ----

void CIllustSwitcher::Start() {
  stop_ = hideAll_ = turn_ = back_ = focus_ = 0;
  incoming_ = outgoing_ = nullptr;
  state_ = kWaiting;
}

void CIllustSwitcher::Clear() {
  Start();
  state_ = kIdle;
}

void CIllustSwitcher::StartSwitch() {
  // The choice is copied and its pending flag cleared now, so a flag set again during the swap is
  // served on the return to kWaiting.
  choice_.current = choice_.requested;
  choice_.switchPending = 0;
  outgoing_ = slots_.FindLoaded();
  incoming_ = slots_.FindFree();
  loader_.Set(incoming_, choice_.current);
  // A thread that cannot start is taken as ended: the switch goes on with
  // the slot empty rather than waiting for ever.
  loader_.Start();
  state_ = kLoading;
}

void CIllustSwitcher::StepWaiting() {
  auto loaded = [](NetIllustPart& part) { return part.loaded.load(std::memory_order_acquire) == 2; };
  // At most one request is handled per call, and a call that takes one skips the parts' update and
  // the start of a swap.
  if (Take(stop_)) {
    // With hideAll_ the parts are asked to leave and the switcher keeps running so that their
    // exits can play; a stop without it ends in kStopped.
    if (hideAll_ != 0) {
      for (NetIllustPart& part : slots_.parts)
        if (loaded(part) && part.state != kIllustHidden) part.exit = 1;
      hideAll_ = 0;
    } else {
      state_ = kStopped;
    }
    return;
  }
  if (Take(turn_)) {
    for (NetIllustPart& part : slots_.parts)
      if (loaded(part)) part.turn = 1;
    // A turn is played at once, whatever the part's state, while focus and back wait for the
    // part's own update.
    for (NetIllustPart& part : slots_.parts)
      if (loaded(part) && Take(part.turn)) NetIllustPart_PlayTurn(part);
    return;
  }
  if (Take(focus_)) {
    for (NetIllustPart& part : slots_.parts)
      if (loaded(part)) part.focus = 1;
    return;
  }
  if (Take(back_)) {
    for (NetIllustPart& part : slots_.parts)
      if (loaded(part)) part.back = 1;
    return;
  }
  slots_.UpdateAll();
  if (choice_.switchPending != 0) StartSwitch();
}

bool CIllustSwitcher::Update() {
  switch (state_) {
    case kWaiting: StepWaiting(); return true;
    case kLoading:
      slots_.UpdateAll();
      if (loader_.IsRunning()) return true;
      loader_.Join();
      // The old part went on animating during the load and is asked to leave only after the thread
      // has ended.
      if (outgoing_ != nullptr && outgoing_->state != kIllustHidden) outgoing_->exit = 1;
      state_ = kSwapping;
      return true;
    case kSwapping:
      slots_.UpdateAll();
      if (outgoing_ != nullptr) {
        // Holds the swap until the old part is hidden, so the new one enters only after it has
        // gone.
        if (outgoing_->state != kIllustHidden) return true;
        outgoing_->shown = 0;
        NetIllustPart_Release(*outgoing_);
        NetIllustPart_Reset(*outgoing_);
        outgoing_ = nullptr;
      }
      if (incoming_ != nullptr) {
        incoming_->shown = 1;
        incoming_->enter = 1;
      }
      state_ = kShowing;
      return true;
    case kShowing:
      slots_.UpdateAll();
      // No new swap starts until the entry ends in the still pose, after 3 cells of 8 frames.
      if (incoming_ == nullptr || incoming_->state == kIllustStill) {
        incoming_ = nullptr;
        state_ = kWaiting;
      }
      return true;
    default: return false;
  }
}

// Gives an entry to parts made visible by NetIllustSlots::Load, which sets shown without asking
// for one.
void CIllustSwitcher::RequestEnterShown() {
  for (NetIllustPart& part : slots_.parts) {
    if (part.loaded.load(std::memory_order_acquire) == 2 && part.shown != 0 && part.state == kIllustHidden)
      NetIllustPart_RequestEnter(part);
  }
}

void CIllustSwitcher::Draw(const NetIllustLabel* label, const NetIllustLabelLook* look) {
  if (state_ >= kWaiting && state_ <= kShowing) slots_.DrawAll(label, look);
}

}  // namespace netwidgets
