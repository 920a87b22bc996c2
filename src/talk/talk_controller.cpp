/*
 * Runs a talk from its script to its end as a state machine stepped by the frame. UpdateWithKeys
 * repeats Step until a state answers 0; StepReadOn reads the script to its next wait, StepReveal
 * brings the text out, ActOnWaitKind picks the waiting state, and the end of a wait leads back to
 * reading on. messageDraw holds the reading position and gets the controller as its command host.
 * Characters, pictures, sounds and fades are shared state: UpdateLayers moves them and Draw shows
 * them. A talk needs SetScriptPath before LoadMessageConfig, and Release joins the loader thread
 * before it frees what that thread may use.
 */
#include "talk/talk_controller.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "battle/data/chara_table.h"
#include "battle/game_mode_query.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "core/text_format.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/pat_file.h"
#include "gfx/prim_list.h"
#include "input/pad_input.h"
#include "scene/now_loading.h"
#include "scene/part_anime.h"
#include "scene/scene_control.h"
#include "scene/select_cursor.h"
#include "save/sys_save_data.h"
#include "squirrel/squirrel.h"
#include "talk/message_config.h"
#include "options/options_scene.h"

namespace talk {
namespace {

// Also played when fast forward starts and when an answer is chosen, not just when the log or the
// pause menu opens.
constexpr int32_t kSeOpen = 156;
constexpr int32_t kSeClose = 143;
constexpr int32_t kSceneGalleryTalk = 43;
// A key wait under automatic advance: how long a message without a voice
// stays, and the least a voiced one stays after its voice.
constexpr int32_t kAutoAdvanceFrames = 300;
// Counted from the start of the key wait, not from the end of the voice: StepKeyWait lowers it
// while the voice still sounds. A voice longer than 121 frames therefore adds no further delay
// once it stops.
constexpr int32_t kVoicedKeyWaitDelay = 121;
constexpr int32_t kEndFadeFrames = 40;
constexpr int32_t kEndFadePriority = 850;
constexpr int32_t kMarkPriority = 771;
constexpr int32_t kBoardPriority = 255;
constexpr int32_t kFastForwardBarStart = 300;
constexpr int32_t kFastForwardBarStep = 30;
// A message closing after the code "l" fades by a step that starts at 2
// and grows by 4 each frame, in hundredths of its opacity.
constexpr int32_t kMessageFadeFirstStep = 2;
constexpr int32_t kMessageFadeStepGrowth = 4;

// Declared ahead because ShowNoticeText measures with it long before the definition. The unnamed
// namespaces inside talk are one namespace within this source file, so this declaration and the
// later definition match.
int32_t DrawFontText(int32_t x, int32_t y, const std::string& text, int32_t height, uint32_t colour,
                     int32_t priority);
constexpr int32_t kChoiceTextHeight = 26;
constexpr int32_t kNoticeTextHeight = 30;

// The controller whose texts a device reset draws again (the one that
// started the last talk).
CTalkController* g_reset_owner = nullptr;

// The device takes a plain function as its hook, so the controller to redraw is found through
// g_reset_owner. Release clears that pointer, which is why null must be accepted here.
void RelayoutAfterReset() {
  if (g_reset_owner != nullptr) g_reset_owner->RelayoutText();
}

// Turns the script's timer argument into frames. Zero and the small negative values are presets,
// so 0 means 120 frames and not "no wait"; 45 gives 45 frames. A value below -3 comes back
// negative, and kStateTimer then passes at once because timerCount is not below it.
int32_t TimerFrames(int32_t arg) {
  switch (arg) {
    case 0: return 120;
    case -1: return 60;
    case -2: return 180;
    case -3: return 240;
    default: return arg;
  }
}

}  // namespace

// Setting 0 holds automatic advance the other way round: SyncAutoAdvance turns 0 into on and 1
// into off. With setting 1 at 1, StepReveal shows a message whole at once. An unknown number reads
// as 0.
int32_t TalkSetting(const save::sysdata::SysSaveData& sysdata, int32_t which) {
  if (which == 0) return static_cast<int32_t>(sysdata.talk_a);
  if (which == 1) return static_cast<int32_t>(sysdata.talk_b);
  return 0;
}

// A value other than 0 is stored as 1. The save is marked pending only when the stored word really
// changes, so setting the same value repeatedly causes no write.
void SetTalkSetting(save::sysdata::SysSaveData& sysdata, int32_t which, int32_t value) {
  if (which != 0 && which != 1) return;
  uint32_t& slot = which == 0 ? sysdata.talk_a : sysdata.talk_b;
  const uint32_t v = value != 0 ? 1u : 0u;
  if (slot == v) return;
  slot = v;
  save::sysdata::MarkSavePending();
}

int32_t TalkCurrentScene() { return scene::g_SceneControl.scene_no; }
int32_t TalkGameMode() { return core::g_BtlSetting.game_mode; }

// ---- keys ----

void CTalkKeyState::Conditions(const input::CPadSnapshot& snap, bool out[kEntries]) {
  // The argument 1 asks for what was pushed this frame, 0 for what is held. Directions are laid
  // out like a number pad: 8 is up, 2 down, 4 left, 6 right.
  const uint8_t pushed_dir = input::DirByte(snap.dir, 1);
  const uint8_t held_dir = input::DirByte(snap.dir, 0);
  const bool decide = snap.IsDecidePushed(1);
  const bool cancel = snap.IsCancelPushed(1);
  out[kKeyDecide] = decide;
  out[kKeyDecideHeld] = snap.IsDecidePushed(0);
  out[kKeyStart] = snap.TestStartButton(1);
  out[kKeyStartHeld] = snap.TestStartButton(0);
  // One push fills two entries, as cancel does below. Taking one leaves the other free, so two
  // readers can each see the same push.
  out[kKeyDecide2] = decide;
  out[kKeyCancel] = cancel;
  out[kKeyUp] = pushed_dir == 8;
  out[kKeyDown] = pushed_dir == 2;
  out[kKeyLeft] = pushed_dir == 4;
  out[kKeyRight] = pushed_dir == 6;
  out[kKeyBackLog] = (snap.buttons[0] & input::kPadPushed) != 0;
  out[kKeyCancel2] = cancel;
  // Held up and down accept the diagonals (7 to 9, 1 to 3), while the pushed entries above want
  // the straight direction. A stick held slightly sideways thus still counts as held up or down.
  out[kKeyUpHeld] = held_dir >= 7 && held_dir <= 9;
  out[kKeyDownHeld] = held_dir >= 1 && held_dir <= 3;
  out[kKeyBackLogHeld] = (snap.buttons[0] & input::kPadHeld) != 0;
  out[kKeyFastForward] = (snap.buttons[4] & input::kPadPushed) != 0;
}

// Writing 1 over pressed also wipes the taken mark, so an entry whose condition stays true can be
// taken again next frame. That a push counts once comes from the pushed conditions, not from here.
void CTalkKeyState::Update(const bool conditions[kEntries]) {
  for (int32_t i = 0; i < kEntries; ++i) {
    if (conditions[i]) {
      entries[i].pressed = 1;
      ++entries[i].frames;
    } else {
      entries[i].pressed = 0;
      entries[i].frames = 0;
    }
  }
}

void CTalkKeyState::UpdateFromPad(int32_t player) {
  input::CPadSnapshot snap;
  // A player without a pad reads as the empty snapshot: nothing pressed.
  if (!snap.ReadPlayerPad(player, 0)) input::ClearPadSnapshot(&snap);
  bool conditions[kEntries] = {};
  Conditions(snap, conditions);
  Update(conditions);
}

// Answers true to the first caller after an Update and false to later ones, because the taken mark
// makes the value differ from 1. This keeps one push from driving several steps of the same frame,
// and it makes the order of the callers matter: whoever asks first gets the key.
bool CTalkKeyState::Take(int32_t entry) {
  if (entry < 0 || entry >= kEntries) return false;
  const int32_t value = entries[entry].pressed;
  entries[entry].pressed = value | kTakenBit;
  return value == 1;
}

void CTalkKeyState::Clear() {
  for (Entry& e : entries) e = Entry{};
}

// ---- fades ----

void TalkScreenFade::Reset() {
  // The priority is left alone, so callers set or restore it themselves. The length goes to 1, not
  // 0, because Alpha divides by it.
  active = false;
  clear_when_done = false;
  start_alpha = 0;
  alpha_change = 0;
  length = 1;
  frame = 0;
  colour = 0;
}

void TalkScreenFade::Start(int32_t from, int32_t to, int32_t frames, int32_t at_priority, uint32_t rgb) {
  // clear_when_done is not touched: a caller that reuses a fade must set it, or call Reset first,
  // or the last fade's choice carries over.
  active = true;
  start_alpha = from;
  alpha_change = to - from;
  // A fade of no frames is over at once rather than a division by zero.
  length = frames > 0 ? frames : 1;
  frame = frames > 0 ? 0 : 1;
  priority = at_priority;
  colour = rgb & 0x00FFFFFFu;
}

void TalkScreenFade::Step() {
  // A finished fade stays active and holds its last opacity unless clear_when_done is set. A fade
  // to black depends on this: the screen stays covered until somebody resets or restarts the fade.
  if (!active) return;
  if (frame < length) ++frame;
  if (frame >= length && clear_when_done) Reset();
}

int32_t TalkScreenFade::Alpha() const {
  // Straight interpolation in whole numbers: from 0 to 255 over 40 frames, frame 20 gives 255 * 20
  // / 40 = 127. The clamp keeps the result within one byte, since FadeQuad shifts it into the top
  // byte of a colour.
  const int32_t a = start_alpha + alpha_change * frame / (length > 0 ? length : 1);
  return std::clamp(a, 0, 255);
}

// ---- controller ----

CTalkController::CTalkController(const TalkModeRecord& record, save::sysdata::SysSaveData& sysdata,
                                 TalkStageFighterProvider* stage_fighters, TalkOverlay* overlay)
    : messageDraw(TalkCommandHosts{*this, record, *this, *this, *this}), sysdata_(sysdata),
      stage_fighters_(stage_fighters), overlay_(overlay) {
  callStack.reserve(8);
  includedFiles.reserve(8);
  // Runs after the member initialisers, as it must: SyncAutoAdvance inside Reset reads the save
  // data through sysdata_.
  Reset();
}

// The controller owns paniData. Release frees its contents but keeps the object for another talk,
// so the object itself goes here, once the loader thread has been joined.
CTalkController::~CTalkController() {
  Release();
  delete paniData;
}

// Puts the running state back to idle. It neither joins the loader thread nor frees the script
// file, the companion script or the interface picture; that is Release's work. The constructor
// calls it too, so what it touches must be usable right after construction.
void CTalkController::Reset() {
  endFlags = 0;
  sceneClass = -1;
  state = kStateIdle;
  savedState = 0;
  // Keys do nothing until kStateStart sets this to 0, so a push left over from the scene before
  // cannot reach the talk.
  inputOff = 1;
  loadBusy = 0;
  endBusy = 0;
  keys.Clear();
  revealCount = 0;
  revealTotal = 0;
  revealSpeed = 100;
  timerCount = 0;
  timerLength = 0;
  waitArg = 0;
  waitPatternSlot = -1;
  waitPattern = -1;
  waitPatternActive = 0;
  voicedMessage = 0;
  SyncAutoAdvance();
  autoCountdown = keyWaitDelay = clearOnAdvance = noKeyAdvance = autoWaitVoiced = autoWaitPlain = 0;
  endCode = 0;
  screenFade.Reset();
  screenFade.priority = 0;
  static constexpr int32_t kExtraFadePriorities[3] = {772, 600, 505};
  for (int32_t i = 0; i < 3; ++i) {
    extraFades[i].Reset();
    extraFades[i].priority = kExtraFadePriorities[i];
  }
  messageDraw.Reset();
  dimScreen = 0;
  ReleaseWindowAnimations();
  ReleaseLayers();
  quake.Reset();
  lastVoice = TalkLastVoice{};
  for (CTalkSoundBGM& b : bgm) b.RefreshVolume();
  for (CTalkSoundVoice& v : voices) v.RefreshVolume();
  for (CTalkSoundSE& e : se) e.RefreshVolume();
  staffRollPicture.clear();
  npcShadowKind = -1;
  npcEffectMode = -1;
  for (int32_t& c : talkColours) c = 0;
  talkCharasOnly = 0;
  charaLoadPending = battleBgLoadPending = 0;
  battleBgIndex = -1;
  stageShown = 0;
  battleWords = gfx::TalkControllerWords{};
  endingBgm = -1;
  staffRollLength = 94;
  lastCgSet = 0;
  staffRollKeepPicture = 0;
  staffRoll.Reset();
  lastCg.Reset();
  loadAbort = 0;
  loadKind = 0;
  scriptPath.clear();
  fastForward = fastForwardFrames = fastForwardBarActive = fastForwardBarOffset = 0;
  fadeMessageOnClose = 0;
  messageFadeValue = 0;
  messageFadeStep = kMessageFadeFirstStep;
  choiceResult = -1;
  choiceSelected = -1;
  choiceCursor = 0;
  choiceTexts.clear();
  // Anything but 0 makes ResolveModeSetting keep the script's own choice, so that is what a fresh
  // talk does.
  branchOverride = -1;
  monoEffect = 0;
  callPushed = false;
  noticeState = 0;
  noticeX = 0;
  noticeWidth = 0;
  noticeFrames = 0;
  noticeText.clear();
  pauseMenu.Reset();
  backLogFromMenu = 0;
  hiddenBlink = 0;
  skipRequested = 0;
  noEndOnScriptEnd = 0;
  messageText.clear();
  speakerName.clear();
  speakerNameStyle = -1;
  speakerNameExtra = TalkParamPair{};
  nameText.ClearText();
  easyMessage.ClearText();
  messageBody.ClearText();
  easyText.clear();
  easyX = easyY = easyStyle = -1;
  frameCount = 0;
  playedSounds.clear();
  // The controller reset last takes over the device hook; an earlier one is no longer redrawn
  // after a device reset.
  g_reset_owner = this;
  gfx::SetDeviceResetHook(&RelayoutAfterReset);
}

void CTalkController::RelayoutText() {
  // A device reset leaves the font pictures empty, and a changed message
  // page may have changed the fonts: the message (whole, with the fonts of
  // the current configuration), the name plate, the easy message and the
  // log are drawn again from what they hold.
  ApplyMessageFonts();
  // Before the first message there is no texture to fill, and after ClearMessage no text, so a
  // reset at those times leaves the body alone.
  if (messageBody.Created() && !messageText.empty()) {
    LayoutMessage();
    // Behind the log and the pause menu the count stays as it was.
    if (state != kStateBackLog && state != kStatePauseMenu) revealTotal = messageDraw.GlyphCount() * 100;
    // The message comes back whole, even if it was still being revealed: the count is set to the
    // end rather than kept.
    revealCount = revealTotal;
  }
  if (!speakerName.empty() && speakerNameStyle >= 0) nameText.Layout(speakerName, speakerNameStyle, speakerNameExtra);
  if (!easyText.empty()) easyMessage.Layout(easyText, easyStyle, easyX, easyY, playerSide);
  backLog.Relayout();
}

void CTalkController::Release() {
  battleWordsPublished = false;
  // The order matters: the flag tells a running load to stop, and the join waits for it, before
  // any of the pictures, sounds and script data below are freed. Freeing first would pull them
  // from under the loader.
  loadAbort = 1;
  loaderThread.Join();
  loaded_.reset();
  ReleaseSoundPlayers(true);
  ReleaseTalkTextTable();
  nameTable.clear();
  for (std::string& t : noticeTexts) t.clear();
  textCount = 0;
  for (int32_t i = 0; i < kTalkTableRows; ++i) {
    textIds[i] = 0;
    textLines[i][0].clear();
    textLines[i][1].clear();
  }
  // The companion script gets its "Finalize" call while the rest of the talk's layers still exist;
  // those are released further down.
  FinalizeCompanion();
  scriptFile.Free();
  includedFiles.clear();
  ReleaseWindowAnimations();
  if (paniData != nullptr) paniData->FreePat();
  ReleaseInterfacePicture();
  backLog.Release();
  pauseMenu.ClearItems();
  // A controller reset later may own the hook by now. Both checks make sure that releasing an
  // older controller does not take the hook away from the newer one.
  if (g_reset_owner == this) {
    g_reset_owner = nullptr;
    if (gfx::GetDeviceResetHook() == &RelayoutAfterReset) gfx::SetDeviceResetHook(nullptr);
  }
  // Lowered again after the join, so that the stop asked for here does not carry over into a later
  // load.
  loadAbort = 0;
  scriptPath.clear();
  callStack.clear();
  messageDraw.Reset();
  nameText.Reset();
  easyMessage.Reset();
  messageBody.Reset();
  ReleaseLayers();
  staffRoll.Release();
  lastCg.Release();
}

void CTalkController::LoadInterfacePicture() {
  // Dropping the old picture first lets this be called repeatedly without losing a texture. A
  // missing file is reported but does not stop the talk; Draw hands the null picture to the log.
  ReleaseInterfacePicture();
  interfacePicture = gfx::LoadTextureFromFile(kTalkInterfacePicturePath);
  if (interfacePicture == nullptr)
    std::fprintf(stderr, "talk: no picture %s (the log shows without its bar and marks)\n", kTalkInterfacePicturePath);
}

void CTalkController::ReleaseInterfacePicture() {
  if (interfacePicture != nullptr) gfx::DeleteDxTexture(interfacePicture);
  interfacePicture = nullptr;
}

void CTalkController::ReleaseLayers() {
  for (CTalkChara& c : charas) c.Release();
  ReleaseFighters();
  speakerCg.Release();
  for (CTalkEventCG& e : eventCgs) e.Release();
  background.Release();
}

void CTalkController::PlayMenuSe(int32_t number) {
  playedSounds.push_back(number);
  audio::SoundEffectManager().PlayNormal(number);
}

// Loads nothing itself: it enters the loading state, and Step passes control to RunLoadStep from
// there. Kind 1 is asked for at the start and for the epilogue talk, 2 for the staff roll, 4 for a
// fighter and 5 for a stage. Restarting the loading display and lowering loadAbort belong to each
// new load.
void CTalkController::StartLoad(int32_t kind) {
  state = kStateLoading;
  loadBusy = 1;
  loadAbort = 0;
  loadKind = kind;
  loadThreadPending = 1;
  scene::GetNowLoading().Restart();
}

void CTalkController::ClearMessage() {
  // With the count at zero the next message begins unseen. StepReadOn does not reset it, which is
  // how a message kept on screen goes on from the glyphs already shown.
  revealCount = 0;
  messageDraw.ClearMessage();
  nameText.ClearText();
  easyMessage.ClearText();
  messageBody.ClearText();
  messageText.clear();
  speakerName.clear();
  speakerNameStyle = -1;
  speakerNameExtra = TalkParamPair{};
  easyText.clear();
  easyX = easyY = easyStyle = -1;
}

void CTalkController::WindowControl(int32_t code) {
  // Indexed by code - 1001, so code 1003 gives 0x10004. Bits 4 and 8 mark an ending;
  // CreateWindowAnimations, BeginEnd and ApplyTalkStyle test them.
  static constexpr int32_t kStyleCodeFlags[7] = {2, 4, 0x10004, 16, 32, 8, 0x10008};
  switch (code) {
    case 0: cinemaScape.Play(); break;
    case 1: OpenWindow(true); break;
    case 2: OpenWindow(false); break;
    case 10:
      messageWindow.Close();
      title.PlayOut();
      cinemaScape.PlayOut();
      // A banner sliding in or standing is sent out; one already leaving, or none, is left as it
      // is.
      if (noticeState == 1 || noticeState == 2) noticeState = 3;
      break;
    case 11: cinemaScape.Hide(); break;
    case 20:
      messageWindow.FadeIn();
      title.FadeIn(false);
      cinemaScape.FadeIn(false);
      break;
    case 21:
      messageWindow.FadeOut();
      title.FadeOut(false);
      cinemaScape.FadeOut(false);
      break;
    case 200: messageWindow.Close(); break;
    case 1000:
      // Flag 1 with end code 0 makes a plain talk: at the script's end it fades to black and is
      // over, with no roll after it.
      endFlags = 1;
      endCode = 0;
      break;
    case 9999:
      // The script part ends here: the screen is emptied, what it played
      // stops and the reading goes on from where it stands.
      ResetLayers();
      ReleaseSoundPlayers(true);
      voicedMessage = 0;
      state = kStateReadOn;
      break;
    default:
      // The tens digit picks the first argument, and the last digit, 0 to 2, becomes -1 to 1. Code
      // 121 calls SetWindow(2, 0, false) and code 120 SetWindow(2, -1, false); 123 fails the digit
      // test and does nothing.
      if (code >= 100 && code <= 132 && code % 10 <= 2) {
        messageWindow.SetWindow(code / 10 % 10, code % 10 - 1, false);
        break;
      }
      if (code >= 1001 && code <= 1007) {
        // The flags must be stored before ApplyTalkStyle works out the end code; the two belong
        // together, since the script's end reads both.
        endFlags = kStyleCodeFlags[code - 1001];
        ApplyTalkStyle(endFlags);
      }
      break;
  }
}

void CTalkController::OpenWindow(bool with_title) {
  messageWindow.Open();
  if (with_title) title.Play();
}

void CTalkController::ResetLayers() {
  // Leaves the third music player running, because the ending music plays there across the roll
  // and the last pictures. The code 9999 stops it separately.
  ReleaseSoundPlayers(false);
  screenFade.Reset();
  screenFade.priority = 0;
  for (TalkScreenFade& f : extraFades) {
    // The three extra fades lie at different depths, set in Reset. The depth has to survive the
    // clearing, or a later fade would show at the wrong layer.
    const int32_t keep = f.priority;
    f.Reset();
    f.priority = keep;
  }
  messageWindow.Stop();
  keyWaitMark.Stop();
  EndAutoMark();
  title.Stop();
  cinemaScape.Stop();
  stageBgBoard.Stop();
  ReleaseLayers();
  quake.Reset();
  // Unlike Reset, this empties the screen in the middle of a talk: the script position, the call
  // stack, the end flags and the log stay, so the talk can go on afterwards.
  staffRoll.state = staffRoll.scrollState = staffRoll.phase = 0;
  lastCg.state = TalkEndingLastCg::kIdle;
  ClearMessage();
}

void CTalkController::CreateWindowAnimations() {
  ReleaseWindowAnimations();
  // Without the picture data the holders stay detached, having just been reset. endFlags must be
  // final before this runs, because the window kind is chosen here once and passed to the window
  // and the bars.
  if (paniData == nullptr) return;
  // An ending's windows are of their own kind.
  const int32_t kind = (endFlags & (4 | 8)) != 0 ? 2 : 1;
  scene::CPaniData_Anime* window = animeManager.Add(paniData, "MessageWindow");
  scene::CPaniData_Anime* sub = animeManager.Add(paniData, "MessageWindowSub");
  scene::CPaniData_Anime* side = animeManager.Add(paniData, "MessageWindowSide");
  messageWindow.Attach(window, sub, side, kind);
  keyWaitMark.Attach(animeManager.Add(paniData, "KeyWaitAnime"), kMarkPriority);
  keyWaitMarkAuto.Attach(animeManager.Add(paniData, "KeyWaitAnimeAuto"), kMarkPriority);
  title.Attach(animeManager.Add(paniData, "TalkTitle"), CTalkCinemaScape::kPriority);
  cinemaScape.AttachBars(animeManager.Add(paniData, "TalkCinemaScape"), kind);
  stageBgBoard.Attach(animeManager.Add(paniData, "TalkBgBoard"), kBoardPriority);
}

void CTalkController::ReleaseWindowAnimations() {
  // The holders let go first and the manager is finalized last, so that none of them is left
  // pointing at an animation the manager has dropped.
  messageWindow.Init();
  keyWaitMark.Reset();
  keyWaitMarkAuto.Reset();
  keyWaitMarkAuto.shown = false;
  title.Reset();
  cinemaScape.Reset();
  stageBgBoard.Reset();
  animeManager.Finalize();
}

void CTalkController::PlaceKeyWaitMark() {
  // After the message's last line, at its right end (from the centre, as
  // the talk picture's cells are placed).
  int32_t line_height = GetTalkMessageLineHeight();
  if (line_height <= 0) line_height = 40;
  const int32_t lines = static_cast<int32_t>(messageDraw.Lines().size());
  // With three lines, a pitch of 40 and a message at y 560 the mark lands at 560 + 2 * 40 + 20 =
  // 660, which is 300 below the centre. An empty message counts as one line, so the mark does not
  // rise above the text.
  const int32_t y = GetTalkConfigInt(kCfgMessage, kKeyMsgPosY) + std::max(0, lines - 1) * line_height + 20;
  keyWaitMark.SetPosition(1100 - 640, y - 360);
}

void CTalkController::ShowAutoMark() {
  // StepReveal calls this in each frame of a reveal under automatic advance; without the check the
  // animation would start over every time.
  if (keyWaitMarkAuto.shown) return;
  keyWaitMarkAuto.Play();
  keyWaitMarkAuto.SetPosition(580, 280);
  keyWaitMarkAuto.shown = true;
}

void CTalkController::EndAutoMark() {
  keyWaitMarkAuto.Stop();
  keyWaitMarkAuto.shown = false;
}

void CTalkController::ShowBackground(const std::string& name, int32_t preset, int32_t condition) {
  // Condition -1 shows the background in any scene class, 0 only in class 1. Another condition
  // shows nothing, and the background already up stays.
  if (!(condition == -1 || (condition == 0 && sceneClass == 1))) return;
  const TalkParamPair p = TalkParamPair::FromPreset(preset);
  background.ShowIn(name, p.first, p.second != 0);
}

void CTalkController::HideBackground(int32_t preset) {
  const TalkParamPair p = TalkParamPair::FromPreset(preset);
  background.FadeOut(p.first, p.second != 0);
}

void CTalkController::ShowEventCg(int32_t slot, const std::string& name, int32_t code) {
  if (slot < 0 || slot >= CTalkEventCG::kSlots) return;
  const TalkParamEventCode e = TalkParamEventCode::FromCode(code);
  eventCgs[slot].ShowIn(name, e.frameDigit, false, e.sizeCode);
}

void CTalkController::HideEventCg(int32_t slot, int32_t code) {
  if (slot < 0 || slot >= CTalkEventCG::kSlots) return;
  CTalkEventCG& e = eventCgs[slot];
  if (!e.Loaded()) return;
  // The last digit of the code sets the length: 14 and 4 both give 120 frames, 5 gives 180, 6
  // gives 240 and the rest 30, as does a negative code.
  const int32_t units = code >= 0 ? code % 10 : 0;
  const int32_t frames = units == 4 ? 120 : units == 5 ? 180 : units == 6 ? 240 : 30;
  // Start and end position are the same, so the picture fades out where it stands. The flag below
  // has it released once the motion is over instead of cutting it off now.
  e.StartMotionEaseOut(3, e.picture.x, e.picture.y, e.picture.x, e.picture.y, 255, 0, frames, 0, -1);
  e.releaseWhenStill = 1;
}

void CTalkController::ClearEventCg(int32_t slot) {
  if (slot >= 0 && slot < CTalkEventCG::kSlots) eventCgs[slot].Release();
}

// ---- characters ----

namespace {

bool CharaSlot(int32_t slot) { return slot >= 0 && slot < kTalkCharaSlots; }

// The partner of a character slot (0 and 2, 1 and 3), or -1.
int32_t PartnerOf(int32_t slot) { return slot >= 0 && slot < 4 ? slot ^ 2 : -1; }

}  // namespace

void CTalkController::PushPriority(int32_t priority, int32_t step, int32_t depth) {
  // Room is made at the next priority first, so a row of characters moves
  // back (or forward) one step each.
  bool taken = false;
  for (const CTalkChara& c : charas)
    if (c.Loaded() && c.picture.priority == priority) taken = true;
  if (!taken) return;
  // The next place is emptied before anyone moves into it. With characters at 550 and 549 and a
  // step of -1, the one at 549 goes to 548 first, then 550 goes to 549, and 550 is free. Moving
  // 550 first would leave two at 549 that then move as one. The depth limits the recursion to the
  // number of slots.
  if (depth < kTalkCharaSlots) PushPriority(priority + step, step, depth + 1);
  for (CTalkChara& c : charas)
    if (c.Loaded() && c.picture.priority == priority) c.picture.priority = priority + step;
}

void CTalkController::CharaIn(int32_t slot, int32_t set, int32_t face, int32_t path, int32_t preset) {
  if (!CharaSlot(slot)) return;
  CTalkChara& c = charas[slot];
  const TalkParamCharaIn p = TalkParamCharaIn::FromPreset(playerSide, preset);
  // When the face cannot be set nothing else happens: the character keeps its place, its motion
  // and its priority.
  if (!c.SetFace(set, face)) return;
  c.ClearEmotionMove();
  const TalkStage stage = TalkStage::FromConfig();
  TalkPos start{c.picture.x, c.picture.y};
  TalkPos end = start;
  stage.InPath(playerSide, path, &start, &end);
  const int32_t mirror = TalkFacingCode(p.hundreds, end.x);
  // The motion starts at the end's height, so a character comes in level whatever height it had
  // before. The ten-thousands digit makes it opaque from the first frame instead of fading it in.
  c.StartMotionEaseOut(0, start.x, end.y, end.x, end.y, p.tenThousands != 0 ? 255 : 0, 255,
                       TalkFramesCode(p.thousands), mirror, -1);
  c.releaseWhenStill = 0;
  if (p.units != 0) {
    // Dims the characters already there to 128 and lights the new one at 256. The loop covers the
    // new one as well, so its own value has to be set after it.
    if (p.tens == 1) {
      for (CTalkChara& other : charas)
        if (other.Loaded()) other.SetMultipliers(128);
      c.SetMultipliers(256);
    }
    if (p.units == 1 || p.units == 2) {
      // 1 puts the character in front at 550 and pushes the others down one at a time; 2 puts it
      // at the back at 546 and pushes them up. It is parked at -1 meanwhile, so that PushPriority
      // does not find it at the target and move it along.
      const int32_t target = p.units == 1 ? 550 : 546;
      c.picture.priority = -1;
      PushPriority(target, p.units == 1 ? -1 : 1, 0);
      c.picture.priority = target;
    }
  }
  // Comes last because it works on the end position and the length of the motion just started.
  PairSide(slot);
}

void CTalkController::CharaOut(int32_t slot, int32_t set, int32_t face, int32_t path, int32_t preset) {
  if (!CharaSlot(slot)) return;
  CTalkChara& c = charas[slot];
  const TalkParamCharaOut p = TalkParamCharaOut::FromPreset(playerSide, preset);
  if (!c.SetFace(set, face)) return;
  c.ClearEmotionMove();
  const TalkStage stage = TalkStage::FromConfig();
  const TalkPos from{c.picture.x, c.picture.y};
  TalkPos end = from;
  stage.OutPath(playerSide, path, from, &end);
  const int32_t mirror = TalkFacingCode(p.tens, end.x);
  c.StartMotionEaseIn(0, from.x, from.y, end.x, end.y, 255, p.thousands != 0 ? 255 : 0,
                      TalkFramesCode(p.hundreds), mirror, -1);
  // The picture is needed until the motion has ended and is released then; CharaIn takes the flag
  // back if the character returns first.
  c.releaseWhenStill = 1;
  // Must follow the start of the motion: the partner's timing is taken from its length, and the
  // partner moves only if this character leaves from one of the stage's known places.
  FollowPartner(p.tenThousands, slot);
}

void CTalkController::SetCharaFace(int32_t slot, int32_t face, int32_t delayed, int32_t delay) {
  if (!CharaSlot(slot)) return;
  if (charas[slot].SetFace(-1, face, delayed, delay)) PairSide(slot);
}

void CTalkController::ClearChara(int32_t slot) {
  if (CharaSlot(slot)) charas[slot].Release();
}

void CTalkController::SetCharaMirror(int32_t slot, int32_t code) {
  if (CharaSlot(slot)) charas[slot].SetMirror(code);
}

void CTalkController::SetCharaFocusColor(int32_t slot, int32_t mode) {
  // Mode 0 lights at 256 and mode 1 dims to 128, the same pair CharaIn uses. Slot -1 means all
  // loaded characters.
  if (mode != 0 && mode != 1) return;
  if (slot != -1 && !CharaSlot(slot)) return;
  for (int32_t i = 0; i < kTalkCharaSlots; ++i)
    if ((slot == -1 || slot == i) && charas[i].Loaded()) charas[i].SetMultipliers(mode == 0 ? 256 : 128);
}

void CTalkController::CharaEmotion(int32_t slot, int32_t face, int32_t kind) {
  if (!CharaSlot(slot)) return;
  if (charas[slot].SetFace(-1, face)) charas[slot].SetEmotionMove(playerSide == 1 ? 1 : 0, kind);
}

void CTalkController::PairSide(int32_t slot) {
  // Characters share a side in pairs: 0 with 2 and 1 with 3. A slot without a loaded partner keeps
  // its place.
  const int32_t partner_slot = PartnerOf(slot);
  if (partner_slot < 0 || !charas[partner_slot].Loaded()) return;
  CTalkChara& c = charas[slot];
  CTalkChara& partner = charas[partner_slot];
  TalkStage::SidePair r;
  // Works with where both will end up, not where they are now, so two characters still walking do
  // not come to rest on one spot.
  if (!TalkStage::FromConfig().ResolveSidePair(c.picture.endX, partner.picture.endX, &r)) return;
  c.picture.endX = r.ownX;
  if (!c.Moving()) {
    c.picture.x = c.picture.endX;
    c.picture.y = c.picture.endY;
  }
  if (r.movePartner) {
    const TalkPos from{partner.picture.endX, partner.picture.endY};
    // The partner makes room in two thirds of the newcomer's time: a motion of 30 frames gives 20,
    // so the place is clear before the newcomer arrives.
    partner.StartMove(1, 2, from, TalkPos{r.partnerX, partner.picture.endY}, 2 * c.picture.motion.total / 3);
  }
}

void CTalkController::FollowPartner(int32_t kind, int32_t slot) {
  const int32_t partner_slot = PartnerOf(slot);
  if (kind == 0 || partner_slot < 0) return;
  CTalkChara& partner = charas[partner_slot];
  // A partner already on its way is not redirected.
  if (!partner.Loaded() || partner.Moving()) return;
  const CTalkChara& c = charas[slot];
  const TalkStage stage = TalkStage::FromConfig();
  const int32_t x = c.picture.x;
  int32_t in_x;
  // The leaving character must stand exactly on its side's front or back place. From anywhere
  // else, such as the middle at 640, the partner has no place to close up to and stays.
  if (x < 640 && (x == stage.leftFront || x == stage.leftBack)) {
    in_x = stage.leftIn;
  } else if (x > 640 && (x == stage.rightFront || x == stage.rightBack)) {
    in_x = stage.rightIn;
  } else {
    return;
  }
  const TalkPos from{partner.picture.x, partner.picture.y};
  // The partner takes half as long again as the one leaving: 30 frames give 45. Its height does
  // not change.
  partner.StartMove(kind == 1 ? 1 : 2, 2, from, TalkPos{in_x, from.y}, 3 * c.picture.motion.total / 2);
}

void CTalkController::ShowSpeakerCg(const int32_t* v) {
  if (!speakerCg.ChangePicture(v[0], v[1])) return;
  // Needs twelve values, and v[11] goes in ahead of v[9] and v[10]. HideSpeakerCg passes the same
  // list and differs only in the first argument.
  speakerCg.StartFixedSizeMotion(false, 0, v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[11], v[9], v[10]);
}

void CTalkController::HideSpeakerCg(const int32_t* v) {
  if (!speakerCg.ChangePicture(v[0], v[1])) return;
  speakerCg.StartFixedSizeMotion(true, 0, v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[11], v[9], v[10]);
}

void CTalkController::ScreenFadeCommand(int32_t fade, int32_t mode, int32_t red, int32_t green, int32_t blue,
                                        int32_t speed) {
  if (fade < -1 || fade > 2) return;
  TalkScreenFade& f = fade == -1 ? screenFade : extraFades[fade];
  // Mode 2 removes the fade at once, keeping its depth. Mode 0 covers the screen and holds it
  // covered; any other mode uncovers it and then clears the fade away.
  if (mode == 2) {
    const int32_t keep = f.priority;
    f.Reset();
    f.priority = keep;
    return;
  }
  const auto c = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  // The screen's own fade lies over the whole talk, as the end's fade does:
  // at its reset priority it would lie behind the background and show
  // nothing.
  const int32_t priority = fade == -1 ? kEndFadePriority : f.priority;
  // Speed 1 means a jump: Start treats zero frames as a fade that has already arrived.
  const int32_t frames = speed == 1 ? 0 : 90;
  if (mode == 0) {
    f.Start(0, 255, frames, priority, c(red) << 16 | c(green) << 8 | c(blue));
    f.clear_when_done = false;
  } else {
    f.Start(255, 0, frames, priority, c(red) << 16 | c(green) << 8 | c(blue));
    f.clear_when_done = true;
  }
}

bool CTalkController::LoadNpcChara(int32_t slot, int32_t chara, int32_t x, int32_t y, int32_t facing,
                                   int32_t frames) {
  if (slot < kTalkFighterFirstSlot || slot >= kTalkFighterFirstSlot + kTalkFighterSlots) return false;
  CTalkStageFighter& f = fighters[slot - kTalkFighterFirstSlot];
  TalkStageFighterProvider* provider = stage_fighters_;
  if (chara < -1) {
    // The fighter already there walks and turns; an empty slot has no one
    // to move.
    if (!f.Shown()) return false;
    // A negative facing turns the fighter round (1 - facing swaps 0 and 1); otherwise zero and
    // non-zero set it outright.
    f.facing = facing >= 0 ? (facing != 0 ? 1 : 0) : 1 - f.facing;
    f.MoveTo(x, y, frames);
    return false;
  }
  // Whatever stood in the slot goes before a new fighter is asked for, so -1 simply empties it.
  // False tells the caller there is no load to wait for.
  if (provider != nullptr) provider->Release(slot);
  f.Clear();
  if (chara == -1) return false;
  if (provider == nullptr) {
    std::fprintf(stderr, "talk: battle character %d for slot %d: no fighters can be shown here; the talk goes on\n",
                 chara, slot);
    return false;
  }
  charaLoadRequest = CharaLoadRequest{};
  charaLoadRequest.slot = slot;
  charaLoadRequest.chara = chara;
  charaLoadRequest.x = x;
  charaLoadRequest.y = y;
  charaLoadRequest.facing = facing != 0 ? 1 : 0;
  charaLoadRequest.frames = frames;
  // Only noted here, with the whole request. The true answer lets the script stop at its character
  // wait, from which StepReadOn starts the load of kind 4.
  charaLoadPending = 1;
  return true;
}

void CTalkController::ReleaseFighters() {
  TalkStageFighterProvider* provider = stage_fighters_;
  for (int32_t i = 0; i < kTalkFighterSlots; ++i) {
    // The provider is asked to release only slots that show a fighter, while the records here are
    // cleared in any case. A request still pending is dropped too, as its slot is gone.
    if (provider != nullptr && fighters[i].Shown()) provider->Release(kTalkFighterFirstSlot + i);
    fighters[i].Clear();
  }
  charaLoadPending = 0;
  charaLoadRequest = CharaLoadRequest{};
}

bool CTalkController::BattleStageBehind() const {
  const TalkStageFighterProvider* provider = stage_fighters_;
  // A loaded stage counts as behind the talk if the talk shows it or the battle scene is running,
  // where the battle draws it itself. UpdateLayers tells the background board the result.
  if (provider == nullptr || provider->LoadedStage() < 0) return false;
  return stageShown != 0 || scene::g_SceneControl.scene_no == scene::scene_no::kBattle;
}

void CTalkController::ReleaseTalkBattleResources() {
  ReleaseFighters();
  TalkStageFighterProvider* provider = stage_fighters_;
  // A stage is released only if the talk showed it or was still waiting for it; one it never used
  // is left to its owner.
  if (provider != nullptr && (stageShown != 0 || battleBgLoadPending != 0) && provider->LoadedStage() >= 0)
    provider->ReleaseStage();
  battleBgIndex = -1;
  stageShown = 0;
  battleBgLoadPending = 0;
}

bool CTalkController::RequestBattleBg(int32_t stage) {
  TalkStageFighterProvider* provider = stage_fighters_;
  if (provider == nullptr) {
    std::fprintf(stderr, "talk: stage %d: no stage can be shown here; the talk goes on\n", stage);
    // The number is kept although nothing can be shown: the battle's talk host reads battleBgIndex
    // as the stage the talk asked for.
    battleBgIndex = stage;
    return false;
  }
  // A stage the presentation holds already is shown as it is; another one
  // goes first and the talk waits for the new one.
  const int32_t held = provider->LoadedStage();
  // Three cases: a new stage drops the old one and sets the wait, the stage already held is shown
  // at once, and one asked for before but not held changes nothing. The answer is whether a load
  // is outstanding, not whether this call started one.
  if (stage != battleBgIndex && stage != held) {
    provider->ReleaseStage();
    stageShown = 0;
    battleBgLoadPending = 1;
  } else if (stage == held) {
    stageShown = 1;
  }
  battleBgIndex = stage;
  return battleBgLoadPending != 0;
}

void CTalkController::SetNpcEffect(int32_t mode, int32_t stage) {
  if (mode < -1 || mode > 2) return;
  // Recorded for every valid mode and passed to the battle by PublishBattleWords. Only mode 1
  // needs lighting data, and a failure to load it does not undo the mode.
  npcEffectMode = mode;
  if (mode != 1) return;
  TalkStageFighterProvider* provider = stage_fighters_;
  if (provider == nullptr) {
    std::fprintf(stderr, "talk: the fighters' light of stage %d: no stage can be shown here\n", stage);
  } else if (!provider->LoadLighting(stage)) {
    std::fprintf(stderr, "talk: the fighters' light of stage %d does not load; they keep the default light\n",
                 stage);
  }
}

void CTalkController::SetTalkColour(int32_t slot, int32_t colour) {
  if (slot >= 0 && slot < kTalkColourSlots) talkColours[slot] = colour;
}

void CTalkController::WatchCharaPattern(int32_t slot, int32_t pattern) {
  // A slot outside 0 to 7 becomes 0. AreLayersStill gives up the watch if the slot has no fighter,
  // so a wrong number cannot hold the talk for ever.
  waitPatternSlot = slot >= 0 && slot <= 7 ? slot : 0;
  waitPattern = pattern;
  waitPatternActive = 1;
}

void CTalkController::SetCharaMove(int32_t kind, int32_t slot, int32_t value, const std::string& name) {
  // The pattern watch ends with any order to a battle character.
  waitPatternSlot = -1;
  waitPattern = -1;
  waitPatternActive = 0;
  // The watch above has ended even when the order itself is refused here for a wrong or empty
  // slot.
  if (slot < kTalkFighterFirstSlot || slot >= kTalkFighterFirstSlot + kTalkFighterSlots) return;
  TalkStageFighterProvider* provider = stage_fighters_;
  if (provider == nullptr || !fighters[slot - kTalkFighterFirstSlot].Shown()) return;
  std::string why;
  // Kind 0 starts a move by its name, 1 by its number, and the rest sets a pattern directly. A
  // failure is reported and the talk goes on.
  if (kind == 0) {
    if (!provider->StartMove(slot, name, &why)) std::fprintf(stderr, "talk: battle character in slot %d: %s\n", slot, why.c_str());
  } else if (kind == 1) {
    if (!provider->StartMoveById(slot, value, &why))
      std::fprintf(stderr, "talk: battle character in slot %d: %s\n", slot, why.c_str());
  } else if (!provider->SetPattern(slot, value)) {
    std::fprintf(stderr, "talk: battle character in slot %d has no pattern %d\n", slot, value);
  }
}

namespace {

bool PlayerIndex(int32_t i) { return i >= 0 && i < kTalkSoundPlayers; }

}  // namespace

void CTalkController::PlayBgm(int32_t player, int32_t number, int32_t volume) {
  if (player == 99) {
    // Player 99 plays nothing: it notes the number for the ending, which LoadEndingPictures loads
    // into the third player and StartEndingMusic starts.
    endingBgm = number;
    return;
  }
  if (!PlayerIndex(player)) return;
  std::string path;
  double loop_position = 0.0;
  uint8_t loop = 0;
  // The lookup comes before anything is stopped, so an unknown number leaves the current music
  // playing.
  if (!audio::GetBgmInfo(number, &path, &loop_position, &loop)) {
    std::fprintf(stderr, "talk: no music %d\n", number);
    return;
  }
  // The talk's music takes over from the game's: two tracks never play
  // over each other.
  audio::StopBgmIfPlaying();
  bgm[player].Play(path, loop_position, loop, 2.0f, volume);
}

void CTalkController::StopBgm(int32_t player) {
  if (PlayerIndex(player)) bgm[player].stream.Stop();
}

void CTalkController::FadeBgm(int32_t player, int32_t from, int32_t to, int32_t frames, int32_t stop) {
  if (PlayerIndex(player)) bgm[player].stream.StartFade(from, to, TalkFramesPreset(frames), stop);
}

void CTalkController::PlayVoice(int32_t player, const std::string& name, int32_t volume) {
  if (!PlayerIndex(player)) return;
  const bool named = TalkSoundNameAllowed(name);
  if (!named) std::fprintf(stderr, "talk: the voice name \"%s\" is not a name in se/talk\n", name.c_str());
  const bool ok = named && voices[player].Play(CTalkSoundVoice::kFolder + name, 0.0, 0, 1.0f, volume);
  // voicedMessage is a pair of bits for the message on screen: 1 for the voice of player 0, 2 for
  // the effect of player 0. Non-zero makes EnterKeyWait choose the wait for a voiced message. The
  // other players do not count.
  if (player == 0) voicedMessage = ok ? (voicedMessage | 1) : (voicedMessage & ~1);
  if (player == 0 && ok && state != kStateBackLog) StartMouths(TalkVoiceFrames(voices[0].stream.path));
  // The backlog replays the voice of a message; replaying it there must
  // not make the replayed voice the last one.
  if (state != kStateBackLog) {
    // Kept until StepReadOn reaches a message that waits for a key; it goes into that message's
    // log entry and is then forgotten. Only the last voice started before that point is
    // remembered.
    lastVoice.recorded = 1;
    lastVoice.player = player;
    lastVoice.name = name.substr(0, 255);
    lastVoice.volume = volume;
  }
}

void CTalkController::StopVoice(int32_t player) {
  if (!PlayerIndex(player)) return;
  voices[player].stream.Stop();
  voices[player].Release();
  if (player == 0) {
    voicedMessage &= ~1;
    StopMouths();
  }
}

int32_t CTalkController::SpeakerSlot() const {
  // The tail points at the speaker's half of the stage; the one in front
  // there speaks.
  const int32_t side = messageWindow.side;
  // Side 0 is the left half and 1 the right; with any other value there is no speaker and no mouth
  // moves.
  if (side != 0 && side != 1) return -1;
  int32_t best = -1;
  for (int32_t i = 0; i < kTalkCharaSlots; ++i) {
    const CTalkChara& c = charas[i];
    // The end of the motion decides the half, so a character still walking in already counts for
    // the side it is heading for. On equal priority the lower slot wins, because only a higher one
    // replaces it.
    if (!c.Loaded() || (c.picture.endX < 640) != (side == 0)) continue;
    if (best < 0 || c.picture.priority > charas[best].picture.priority) best = i;
  }
  return best;
}

void CTalkController::StartMouths(int32_t frames) {
  // The earlier speaker's mouth stops first, so at most one character is talking.
  StopMouths();
  const int32_t slot = SpeakerSlot();
  if (slot >= 0) charas[slot].StartMouth(frames);
}

void CTalkController::StopMouths() {
  for (CTalkChara& c : charas) c.StopMouth();
}

void CTalkController::PlayTalkSe(int32_t player, const std::string& name, int32_t loop, int32_t volume) {
  if (!PlayerIndex(player)) return;
  const bool named = TalkSoundNameAllowed(name);
  if (!named) std::fprintf(stderr, "talk: the sound name \"%s\" is not a name in se/talk/talk_se\n", name.c_str());
  const bool ok =
      named && se[player].Play(std::string(CTalkSoundSE::kFolder) + "talk/talk_se/" + name, 0.0, loop, 1.0f, volume);
  if (player == 0) voicedMessage = ok ? (voicedMessage | 2) : (voicedMessage & ~2);
}

void CTalkController::StopTalkSe(int32_t player) {
  if (!PlayerIndex(player)) return;
  se[player].stream.Stop();
  se[player].Release();
  if (player == 0) voicedMessage &= ~2;
}

bool CTalkController::SoundPlaying() const {
  // Looks at the first player of each kind, the same two that set voicedMessage. Longer background
  // sounds on the other players thus do not hold up an automatic advance.
  return voices[0].stream.IsPlaying() || se[0].stream.IsPlaying();
}

void CTalkController::ApplyMessageFonts() {
  const int32_t normal = GetTalkConfigInt(kCfgMessage, kKeyMsgNormalFontH);
  const int32_t ruby = GetTalkConfigInt(kCfgMessage, kKeyMsgRubyFontH);
  messageFonts.slot = 2;
  messageFonts.normal = normal;
  messageFonts.sub = ruby;
  messageFonts.emphasis = GetTalkConfigInt(kCfgMessage, kKeyMsgEmphasisFontH);
  messageFonts.emphasisOffset = GetTalkConfigInt(kCfgMessage, kKeyMsgEmphasisAddY);
  messageFonts.scaleX = TalkFontDrawInfo(4);
  messageFonts.scaleY = TalkFontDrawInfo(5);
  messageDrawOffset = GetTalkConfigInt(kCfgMessage, kKeyMsgDrawOffsetX);
  // Each line leaves room above it for its ruby.
  messageTop = ruby;
  // messageTop and the pitch must be set before LayoutMessage uses them. The ruby height is room
  // above the line in the texture, and Draw takes it off again: with a ruby height of 14 the
  // texture goes 14 higher, so the text itself sits at the configured y.
  messagePitch = GetTalkMessageLineHeight();
  // The large font of the font size tags: 36 high, its own pitch and scales.
  messageLargeFonts = messageFonts;
  messageLargeFonts.normal = 36;
  messageLargeFonts.scaleX = TalkFontDrawInfo(6);
  messageLargeFonts.scaleY = TalkFontDrawInfo(7);
  // Five more than the font's 36 plus the ruby: a ruby height of 14 gives a pitch of 55.
  messageLargePitch = ruby + 41;
}

TalkPoint CTalkController::MessagePosition() const {
  if (dimScreen != 0) return {TalkFontDrawInfo(9), TalkFontDrawInfo(0) + TalkFontDrawInfo(1) + TalkFontDrawInfo(8)};
  return {GetTalkConfigInt(kCfgMessage, kKeyMsgPosX), GetTalkConfigInt(kCfgMessage, kKeyMsgPosY)};
}

void CTalkController::LayoutMessage() {
  // The texture is made once and reused; PrepareTexture below readies it for each new message.
  if (!messageBody.Created()) {
    messageBody.CreateTexture(1280, 512);
    messageBody.SetLineSpare(16);
  }
  messageBody.PrepareTexture(messageTop, messagePitch);
  const std::vector<std::string>& lines = messageDraw.Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    // Font and pitch are chosen line by line, so large and normal lines can stand in one message.
    const bool large = messageDraw.LineLarge(i);
    messageBody.DrawLine(lines[i], large ? messageLargeFonts : messageFonts, large ? messageLargePitch : messagePitch);
  }
}

void CTalkController::SetSpeakerName(const std::string& name) {
  // A dimmed screen shows no name plate. The stored name stays as it was, so the plate is laid out
  // once a message arrives with the screen no longer dimmed.
  if (dimScreen != 0) return;
  speakerName = name;
  speakerNameStyle = 1;
  speakerNameExtra = TalkParamPair::NamePlate();
  nameText.Setup();
  nameText.Layout(speakerName, speakerNameStyle, speakerNameExtra);
}

void CTalkController::SetupEasyMessage(int32_t main_height, int32_t sub_height, int32_t emphasis_height,
                                       int32_t extra, int32_t line_offset, int32_t columns, int32_t rows) {
  easyMessage.Reset();
  if (easyMessage.Created()) return;
  easyMessage.mainHeight = main_height;
  easyMessage.subHeight = sub_height;
  easyMessage.lineOffset = line_offset;
  // The size comes from the script: a texture is kept to what a screen can
  // show, and the product never overflows.
  const auto side = [](int32_t a, int32_t b) {
    // A height of 26 and 40 columns give 1,040; 100 by 100 is cut from 10,000 to 2,048, and a zero
    // or negative size becomes 1 rather than an empty texture.
    const int64_t v = static_cast<int64_t>(std::clamp(a, 0, 4096)) * std::clamp(b, 0, 4096);
    return static_cast<int32_t>(std::clamp<int64_t>(v, 1, 2048));
  };
  easyMessage.CreateTexture(side(main_height, columns), side(line_offset, rows));
  easyMessage.SetupFonts(0, main_height, sub_height, emphasis_height, extra);
  easyMessage.PrepareTexture(0, line_offset);
}

void CTalkController::ShowEasyMessage(const std::string& text, int32_t x, int32_t y, int32_t style) {
  // The easy message holds 511 bytes; a longer text is cut there, before
  // the glyph the cut would split.
  size_t keep = std::min(text.size(), kTalkEasyTextLimit);
  // Bytes of the form 10xxxxxx continue a UTF-8 glyph. If a three-byte glyph starts at byte 510,
  // byte 511 is a continuation, so keep steps back to 510 and the glyph is left out whole. A text
  // that fits is not touched.
  if (keep < text.size())
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0u) == 0x80u) --keep;
  const std::string shown = text.substr(0, keep);
  easyMessage.Layout(shown, style, x, y, playerSide);
  // The shortened text and its place are remembered because RelayoutText must be able to draw it
  // again after a device reset.
  easyText = shown;
  easyX = x;
  easyY = y;
  easyStyle = style;
}

void CTalkController::ReleaseSoundPlayers(bool all) {
  // The third music player may carry on into what follows the talk.
  bgm[0].Release();
  bgm[1].Release();
  if (all) bgm[2].Release();
  for (CTalkSoundVoice& v : voices) v.Release();
  for (CTalkSoundSE& e : se) e.Release();
}

bool CTalkController::IsAdvancePressed() {
  // The push is taken even when the script has switched key advance off, so it does not linger for
  // a later reader. The gallery lets the key through regardless.
  if (keys.Take(kKeyDecide) && (TalkCurrentScene() == kSceneGalleryTalk || noKeyAdvance == 0)) return true;
  // Fast forward acts as a press on every third frame. The count moves once a frame, so several
  // steps within one frame get the same answer.
  if (fastForward != 0) return fastForwardFrames % 3 == 0;
  return false;
}

bool CTalkController::AreLayersStill() {
  if (waitPatternActive != 0 && TalkCurrentScene() != kSceneGalleryTalk) {
    // A fighter on the stage is watched until it shows the pattern; a slot
    // without one would never show it, so the wait gives way.
    const int32_t i = waitPatternSlot - kTalkFighterFirstSlot;
    TalkStageFighterProvider* provider = stage_fighters_;
    if (i >= 0 && i < kTalkFighterSlots && fighters[i].Shown() && provider != nullptr &&
        provider->Pattern(waitPatternSlot) != waitPattern)
      return false;
    // The watch is over once the pattern shows or can no longer show. This method therefore
    // changes state, and a later call no longer looks at the pattern.
    waitPatternSlot = -1;
    waitPattern = -1;
    waitPatternActive = 0;
  }
  for (const CTalkStageFighter& f : fighters)
    if (f.IsBusy()) return false;
  for (const CTalkChara& c : charas)
    if (c.IsBusy()) return false;
  if (speakerCg.IsBusy()) return false;
  if (messageWindow.IsBusy() || title.IsPlaying() || cinemaScape.IsBusy()) return false;
  for (const CTalkEventCG& e : eventCgs)
    if (e.IsBusy()) return false;
  if (background.IsBusy()) return false;
  // Only the extra fades are waited for. The screen's own fade is left out, so a script can go on
  // under it.
  for (const TalkScreenFade& f : extraFades)
    if (f.active && !f.AtEnd()) return false;
  return true;
}

void CTalkController::SyncAutoAdvance() { autoAdvance = TalkSetting(sysdata_, 0) == 0 ? 1 : 0; }

void CTalkController::SetTalkSetting0(int32_t value) {
  SetTalkSetting(sysdata_, 0, value);
  SyncAutoAdvance();
}

bool CTalkController::CanOpenMenus() const {
  // The log and the pause menu open only where the talk rests with the player: at a message that
  // clears on a key, or at a choice. During loads, timers and motions they stay shut.
  return (messageDraw.waitKind == kWaitKeyClear && (state == kStateReveal || state == kStateKeyWait)) ||
         (messageDraw.waitKind == kWaitChoice && state == kStateChoice);
}

void CTalkController::Skip() {
  // The text is completed so that it does not stand half-written under the fade.
  if (revealTotal > 0) revealCount = revealTotal;
  ReleaseSoundPlayers(false);
  BeginEnd();
  EndAutoMark();
}

void CTalkController::BeginEnd() {
  endBusy = 1;
  // The ending state calls HandleEnd once the fade has arrived, or in its first step if no fade is
  // active.
  state = kStateEnding;
  screenFade.Reset();
  // An ending with flag 0x200 goes to its roll without the fade to black, because the roll takes
  // over the picture still on screen. A skip, or a talk that ends without a roll, fades after all.
  const bool ending_roll = (endFlags & 0x200) != 0 && (endFlags & (4 | 8)) != 0;
  if (!ending_roll || noEndOnScriptEnd == 1 || skipRequested == 1)
    screenFade.Start(0, 255, kEndFadeFrames, kEndFadePriority, 0);
}

void CTalkController::HandleEnd() {
  // The end code is a chain that each stage moves on. 1 runs the roll, which sets 2; 2 shows the
  // last pictures, which set 3; 3 ends the talk. 5 runs the roll, which sets 4, and 4 starts the
  // talk after the ending.
  switch (endCode) {
    case 1: StartStaffRoll(0); break;
    case 2: GotoEndingLastCG(); break;
    case 4: StartEpilogueTalk(); break;
    case 5: StartStaffRoll(1); break;
    default: state = kStateEnded; break;
  }
  // An ended talk stays busy ending: a later start press must not begin
  // its end (and its fade) a second time under the owner that reads it.
  if (state != kStateEnded) endBusy = 0;
}

void CTalkController::SetEndCodeFadeIn(int32_t code) {
  endCode = code;
  // Going on to the epilogue talk needs no fade-in unless the player skipped, since only a skip
  // has left the screen black.
  if (code == 4 && skipRequested == 0) return;
  screenFade.Reset();
  screenFade.Start(255, 0, kEndFadeFrames, kEndFadePriority, 0);
}

void CTalkController::SetEndCodeTwo() {
  SetEndCodeFadeIn(2);
  // Keeps the fade running for its 40 frames but invisible, because the picture handed to the roll
  // is still on screen and must not flash to black.
  screenFade.start_alpha = 0;
  screenFade.alpha_change = 0;
}

void CTalkController::StartStaffRoll(int32_t keep) {
  // With flag 0x200 the caller's wish is overruled: the picture is kept unless the talk was
  // skipped, in which case the screen is already black.
  if ((endFlags & 0x200) != 0) keep = skipRequested != 1 ? 1 : 0;
  staffRollKeepPicture = keep;
  CallCompanion("GotoStaffRoll");
  ReleaseTalkBattleResources();
  StartLoad(2);
}

int32_t CTalkController::LoadEndingPictures() {
  staffRoll.explicitBackdrop = staffRollPicture;
  const int32_t roll = staffRoll.Load(staffRollLength, &loadAbort);
  // loadAbort is passed on and looked at again between the loads, so a Release waiting for the
  // loader need not sit through the rest.
  if (roll == 1 || loadAbort != 0) return kLoadStopped;
  if (roll != 0) return kLoadFailed;
  // A set without its last pictures is skipped when they are due; only a
  // picture that is named and missing fails the load.
  if (lastCg.Load(&loadAbort) == -1) return kLoadFailed;
  if (loadAbort != 0) return kLoadStopped;
  std::string path;
  double loop_position = 0.0;
  uint8_t loop = 0;
  if (audio::GetBgmInfo(endingBgm, &path, &loop_position, &loop)) {
    // Only loaded here; StartEndingMusic starts it when the roll asks for it. An unknown number is
    // no failure of the load.
    bgm[2].Load(path, loop_position, loop, 2.0f);
  } else {
    std::fprintf(stderr, "talk: no ending music %d (the roll runs silent)\n", endingBgm);
  }
  return loadAbort != 0 ? kLoadStopped : kLoadDone;
}

void CTalkController::RunStaffRoll() {
  gfx::DxTexHandle keep = nullptr;
  if (staffRollKeepPicture == 1) {
    // The picture on screen is handed to the roll, which fades it out.
    for (int32_t i = 0; i < 2 && keep == nullptr; ++i) {
      // Ownership moves with the pointer: the slot is emptied so that ResetLayers below cannot
      // delete the texture the roll is about to draw. Only the first two event pictures are looked
      // at, and the first one found is taken.
      keep = eventCgs[i].picture.texture;
      eventCgs[i].picture.texture = nullptr;
    }
  }
  ResetLayers();
  int32_t extra_wait = 0;
  if (endCode == 5) {
    SetEndCodeFadeIn(4);
  } else if (staffRollKeepPicture == 1) {
    SetEndCodeTwo();
  } else {
    SetEndCodeFadeIn(2);
    // The roll waits out the 40 frames of the fade-in, so its start is not lost behind the black.
    extra_wait = kEndFadeFrames;
  }
  state = kStateStaffRoll;
  staffRoll.Start(keep, extra_wait);
  // A roll without pictures would have nothing to wait for; the end code set just above takes the
  // talk to its next stage at once.
  if (staffRoll.pictureCount == 0) HandleEnd();
}

void CTalkController::GotoEndingLastCG() {
  CallCompanion("GotoEndingLastCG");
  // The ending music (the third player) plays on over the pictures.
  ReleaseSoundPlayers(false);
  staffRoll.state = staffRoll.scrollState = staffRoll.phase = 0;
  // 3 has no case in HandleEnd, so after these pictures the talk is over. That also covers a set
  // without pictures, where HandleEnd is called right below.
  endCode = 3;
  screenFade.Reset();
  screenFade.Start(255, 0, kEndFadeFrames, kEndFadePriority, 0);
  state = kStateLastPictures;
  lastCg.Start();
  if (!lastCg.IsLoaded()) HandleEnd();
}

void CTalkController::StartEpilogueTalk() {
  ReleaseTalkBattleResources();
  staffRoll.state = staffRoll.scrollState = staffRoll.phase = 0;
  // Must be set before SelectTalkStyle, whose ApplyTalkStyle passes it on to choose the end code.
  // It also makes ActOnWaitKind end this talk at its script's end instead of running a second
  // roll.
  noEndOnScriptEnd = 1;
  stageBgBoard.Stop();
  const int32_t kind = battle::GameMode_GetCurrentKind();
  const bool special = kind == kTalkKindBossRush || kind == kTalkKindBossRush + 1;
  // Styles 7 and 5 give the ending flags 8 and 4.
  SelectTalkStyle(std::string(), special ? 7 : 5);
  std::string path;
  const int32_t variant = kind == kTalkKindStory ? -1 : core::g_BtlSetting.setup_kind;
  // Without a talk for after the ending the talk ends here rather than
  // playing the ending's script again.
  if (!BuildTalkScriptPath(kind, battle::GameMode_GetActiveChara(), kTalkCodeAfterLastPicture, variant, &path) ||
      !SetScriptPath(path)) {
    state = kStateEnded;
    return;
  }
  // The old call frames hold positions in the ending's script, so the stack starts again with the
  // new script at its beginning.
  callStack.clear();
  callStack.push_back({scriptPath, std::string(), 0});
  StartLoad(1);
}

void CTalkController::StartEndingMusic(int32_t onlyWhenAsked) {
  const int32_t s = staffRoll.musicState;
  // musicState 1 means the roll has asked for the music and 2 that it was started. Step calls this
  // every frame: during the roll only a 1 starts it, during the last pictures anything but 2 does.
  if (onlyWhenAsked == 1 ? s != 1 : s == 2) return;
  // Set before the stream is opened, so a file that fails to open is not tried again in each
  // frame.
  staffRoll.musicState = 2;
  CSoundStreamPlay& p = bgm[2].stream;
  // Clears any fade left on the third player and restores full volume, or the ending music could
  // start silent or stop itself. The game's own music is stopped only once the stream has opened.
  p.stopAtFadeEnd = 0;
  p.fadeState = 0;
  p.volume = 10000;
  p.fadeFrom = 10000;
  p.fadeTo = p.fadeElapsed = p.fadeTotal = 0;
  p.ApplyVolume();
  if (p.Open()) {
    audio::StopBgmIfPlaying();
    p.PlayFromStart();
  }
}

void CTalkController::SelectEndingEntry(int32_t kind, int32_t late, int32_t chara) {
  const int32_t variant = core::g_BtlSetting.setup_kind;
  if (kind == 0) {
    staffRoll.endingMode = variant == 1 ? 3 : 0;
  } else if (kind == kTalkKindBossRush || kind == kTalkKindBossRush + 1) {
    staffRoll.endingMode = late == 1 ? 1 : 2;
  } else {
    staffRoll.endingMode = 0;
  }
  staffRoll.chara = chara;
  std::string name;
  battle::BtlCharaTbl_CopyName(chara, &name);
  // Without a name there is no default backdrop, rather than one called just "_ed001".
  staffRoll.defaultBackdrop = name.empty() ? std::string() : name + "_ed001";
  // Fills in the ending music, the length of the roll and the set of last pictures together. These
  // have to stand before LoadEndingPictures runs, which reads the first two.
  FindTalkEnding(kind, name, variant, &endingBgm, &staffRollLength, &lastCgSet);
  CurrentEndingIndex() = lastCgSet;
}

void CTalkController::EndAutoAdvance() {
  // Kept in the save data: later talks start without automatic advance.
  SetTalkSetting0(1);
  autoAdvance = 0;
  // The automatic-advance mark goes and the key-wait mark may be seen.
  EndAutoMark();
  keyWaitMark.SetSuppressed(false);
  // A menu with a seventh item shows the advance there: now by hand.
  if (pauseMenu.ItemCount() >= 7) pauseMenu.items[6]->currentChoice = 1;
}

void CTalkController::EnterKeyWait(int32_t clear_after) {
  state = kStateKeyWait;
  keyWaitDelay = 0;
  // Three cases. With key advance off the script's own waits apply, one for voiced and one for
  // plain messages. A voiced message has no countdown, only the least stay of 121 frames. A plain
  // one counts 300 frames. The last two matter only under automatic advance.
  if (noKeyAdvance != 0) {
    autoCountdown = voicedMessage != 0 ? autoWaitVoiced : autoWaitPlain;
  } else if (voicedMessage != 0) {
    autoCountdown = 0;
    keyWaitDelay = kVoicedKeyWaitDelay;
  } else {
    autoCountdown = kAutoAdvanceFrames;
  }
  if (noKeyAdvance == 0) {
    // Under automatic advance the mark runs unseen.
    keyWaitMark.Play();
    keyWaitMark.SetSuppressed(autoAdvance != 0);
  }
  PlaceKeyWaitMark();
  clearOnAdvance = clear_after;
}

bool CTalkController::SetScriptPath(const std::string& path) {
  // scriptPath changes only after the file has opened, so a false answer leaves the earlier path
  // in force. StartEpilogueTalk relies on this answer to end the talk instead of loading a missing
  // script.
  if (path.empty() || path.size() > 259) return false;
  core::CFileObj file;
  if (!file.Open(path.c_str())) return false;
  scriptPath = path;
  return true;
}

void CTalkController::LoadMessageConfig() {
  state = kStateStart;
  const bool story = TalkGameMode() == 0 && core::g_BtlSetting.single_play_kind == core::kSinglePlayCsStory;
  // The configuration must be selected before backLog.Init, because the log takes its geometry
  // from the one current at that moment.
  SelectMessageConfig(story ? kStoryMessageConfigPath : kArcadeMessageConfigPath);
  backLog.Init(this);
  callStack.clear();
  // The script itself is the bottom frame of the call stack. ReturnStep needs at least two frames
  // to go back, so scriptPath has to be set before this runs.
  callStack.push_back({scriptPath, std::string(), 0});
}

void CTalkController::SelectTalkStyle(const std::string& name, int32_t style) {
  static constexpr int32_t kStyleFlags[] = {1, 16, 2, 32, 0x10004, 4, 0x10008, 8};
  if (style >= 0 && style <= 7) {
    endFlags = kStyleFlags[style];
    ApplyTalkStyle(endFlags);
    return;
  }
  // Style 9 reads the style from the file name; any other number outside 0 to 7 changes nothing.
  if (style != 9) return;
  // The ending mark: "_80." is an ending's talk, "_90.", "_95." and
  // "_90_NN." the talk after it.
  int32_t mark = 0;  // 1 = A, 2 = B
  if (name.find("_80.") != std::string::npos) {
    mark = 1;
  } else if (name.find("_90.") != std::string::npos || name.find("_95.") != std::string::npos) {
    mark = 2;
  } else {
    for (int32_t i = 0; i < 100 && mark == 0; ++i) {
      char pattern[16];
      // The dot is part of the pattern: "x_90_07.txt" matches at 7, while "x_90_071.txt" matches
      // none of the hundred.
      std::snprintf(pattern, sizeof pattern, "_90_%02d.", i);
      if (name.find(pattern) != std::string::npos) mark = 2;
    }
  }
  int32_t flags;
  if (name.find("br_") != std::string::npos) {
    // Bits 4 and 8 tell the two families of endings apart, and 0x200 marks flags that came from a
    // name. A name with "br_" and "_90." gives 0x208, one with "_80." alone gives 0x10204.
    flags = mark == 1 ? 0x10208 : mark == 2 ? 0x208 : 0x200;
  } else {
    flags = mark == 1 ? 0x10204 : mark == 2 ? 0x204 : 0x200;
    // Has to come before ApplyTalkStyle below, which reads it.
    if (mark == 2 && name.find("_95.") != std::string::npos) noEndOnScriptEnd = 1;
  }
  endFlags = flags;
  ApplyTalkStyle(flags);
}

void CTalkController::ApplyTalkStyle(int32_t flags) {
  const bool ending = (flags & (4 | 8)) != 0;
  const int32_t mode = battle::CurrentChara_GetTalkMode(noEndOnScriptEnd);
  if ((flags & 0x200) != 0) {
    // Talk mode 2 means nothing follows an ending. Mode 1 gives code 5, the roll and then a
    // further talk, but only without flag 0x200; with that flag the roll leads to the last
    // pictures.
    endCode = ending && mode != 2 ? 1 : 0;
  } else if (ending) {
    endCode = mode == 1 ? 5 : mode != 2 ? 1 : 0;
  } else {
    endCode = 0;
  }
}

// ---- the frame ----

void CTalkController::PublishBattleWords() {
  // These words are the talk's orders to the battle drawn behind it. Draw fills in the camera
  // shift in the same record, and Release withdraws it by lowering the flag.
  battleWords.shadowStyle = npcShadowKind;
  battleWords.stageLight = npcEffectMode;
  battleWordsPublished = true;
}

void CTalkController::Update() {
  bool conditions[CTalkKeyState::kEntries] = {};
  input::CPadSnapshot snap;
  // Without a pad the conditions stay false, so the talk runs on as if nothing were pressed.
  if (snap.ReadPlayerPad(core::g_BtlSceneWords.active_player, 0)) CTalkKeyState::Conditions(snap, conditions);
  UpdateWithKeys(conditions);
}

void CTalkController::UpdateWithKeys(const bool conditions[CTalkKeyState::kEntries]) {
  // Done once, ahead of the steps: refreshing the keys inside the loop would wipe the taken marks
  // and let one push act several times in a frame.
  keys.Update(conditions);
  bool update_layers = true;
  // The keys are looked at in every step (a push is taken once); the bar
  // and the fast-forward count move once a frame, after the first step.
  bool bar_stepped = false;
  // Each waiting state answers 0 at once; a bound keeps a script that never
  // waits (a fault of the data) from holding the frame for ever.
  for (int32_t steps = 0; steps < 100000; ++steps) {
    const int32_t more = Step(&update_layers);
    if (!bar_stepped) {
      StepFastForwardBar();
      bar_stepped = true;
    }
    if (more == 0) break;
  }
  PublishBattleWords();
  // A state that rests the layers, such as a menu or the ending fade, has lowered the flag. The
  // screen fade and the banner move regardless, and must: kStateEnding waits for that fade to
  // arrive.
  if (update_layers) UpdateLayers();
  screenFade.Step();
  NoticeStep();
}

void CTalkController::UpdateLayers() {
  // Read once before the characters are stepped, so all mouths follow the same answer.
  const bool voice_heard = voices[0].stream.IsPlaying();
  for (CTalkChara& c : charas) {
    c.Update();
    c.StepMouth(voice_heard);
  }
  if (TalkStageFighterProvider* provider = stage_fighters_) {
    for (int32_t i = 0; i < kTalkFighterSlots; ++i) {
      if (!fighters[i].Shown()) continue;
      fighters[i].Update();
      provider->Step(kTalkFighterFirstSlot + i);
    }
  }
  speakerCg.Update();
  for (CTalkEventCG& e : eventCgs) e.Update();
  for (CTalkSoundBGM& b : bgm) b.stream.UpdateFade();
  for (CTalkSoundVoice& v : voices) v.stream.UpdateFade();
  for (CTalkSoundSE& e : se) e.stream.UpdateFade();
  background.Update();
  quake.Update();
  messageWindow.Update();
  keyWaitMark.Update();
  keyWaitMarkAuto.Update();
  title.Update();
  cinemaScape.Update();
  stageBgBoard.UpdateWith(BattleStageBehind());
  // The window steps its own animation; the others step here.
  for (size_t i = 0; i < animeManager.Count(); ++i) {
    scene::CPaniData_Anime* a = animeManager.At(i);
    if (a != nullptr && a != messageWindow.window) a->Update();
  }
  // The roll runs faster while decide is held (read, not taken); the last
  // pictures end on a push once they have shown long enough.
  const bool decide_held = (keys.entries[kKeyDecideHeld].pressed & 1) != 0;
  staffRoll.Step(decide_held, fastForward != 0, true);
  if (lastCg.state != TalkEndingLastCg::kIdle) {
    // The key is taken only when the last pictures can use it. Before that the push is left alone,
    // and after the end it is not swallowed either.
    const bool decide = lastCg.state != TalkEndingLastCg::kFinished && lastCg.done != 0 && keys.Take(kKeyDecide);
    lastCg.Step(decide);
  }
  ++frameCount;
  for (TalkScreenFade& f : extraFades) f.Step();
  // The companion script rests while a load runs, as it does for drawing.
  if (state != kStateLoading) CallCompanion("Update");
}

void CTalkController::StepKeys() {
  if (inputOff != 0) return;
  // The log is looked at before the start key and the fast-forward keys, and opening it switches
  // fast forward off, so the player does not come back to a talk still racing.
  if (CanOpenMenus() && keys.Take(kKeyBackLog)) {
    fastForward = 0;
    OpenBackLog(false);
    PlayMenuSe(kSeOpen);
  }
  if (!PauseMenuOpen() && state != kStateHidden && keys.Take(kKeyStart)) {
    // Start skips in the gallery, in game modes other than 0, and during the roll or the last
    // pictures; elsewhere it opens the pause menu.
    if (TalkCurrentScene() == kSceneGalleryTalk || TalkGameMode() != 0 || state == kStateStaffRoll ||
        state == kStateLastPictures) {
      const bool fading = screenFade.active && !screenFade.AtEnd();
      // Not the pause menu's skip item: an ending skipped here goes to its
      // roll at once, keeping its picture.
      if (!fading && loadBusy == 0 && endBusy == 0) Skip();
    } else if (CanOpenMenus()) {
      fastForward = 0;
      OpenPauseMenu(true, false);
      PlayMenuSe(kSeOpen);
    }
  }
  // The range test relies on the pause menu, the hidden windows and the two option pages lying
  // between these two states. A new menu state belongs inside that range, or fast forward could be
  // switched from within it.
  if (state != kStateBackLog && (state < kStatePauseMenu || state > kStateMessageOptions)) {
    if (fastForward != 0) {
      // A push that stops fast forward is used up here, ahead of the state's own step, so the same
      // decide does not also advance the message.
      if (keys.Take(kKeyDecide) || keys.Take(kKeyCancel) || keys.Take(kKeyFastForward)) {
        fastForward = 0;
        PlayMenuSe(kSeClose);
      }
    } else if (keys.Take(kKeyFastForward)) {
      fastForward = 1;
      fastForwardFrames = 0;
      fastForwardBarActive = 1;
      fastForwardBarOffset = kFastForwardBarStart;
      PlayMenuSe(kSeOpen);
    }
  }
}

void CTalkController::StepFastForwardBar() {
  if (fastForwardBarActive != 0) {
    if (fastForward != 0) {
      // The guide slides in from 300 to 0 in ten frames. On the way out it turns inactive above
      // 300, that is in the eleventh frame, once it is fully off.
      fastForwardBarOffset = std::max(0, fastForwardBarOffset - kFastForwardBarStep);
    } else {
      fastForwardBarOffset += kFastForwardBarStep;
      if (fastForwardBarOffset > kFastForwardBarStart) fastForwardBarActive = 0;
    }
  }
  // Starts from 0 when switched on and moves after the first step, so IsAdvancePressed already
  // answers true in the frame of the push.
  if (fastForward != 0) ++fastForwardFrames;
}

// Runs one state. 1 means step again within this frame, 0 means wait for the next. The waiting
// states that leave the switch by break have finished, and the lines after it send them back to
// reading on.
int32_t CTalkController::Step(bool* update_layers) {
  StepKeys();
  switch (state) {
    case kStateIdle:
    case kStateLoadFailed:
    case kStateEnded:
      *update_layers = false;
      return 0;
    case kStateStart:
      inputOff = 0;
      StartLoad(1);
      *update_layers = false;
      return 0;
    case kStateLoading: {
      const int32_t r = RunLoadStep();
      *update_layers = r != 0;
      return r;
    }
    case kStateReadOn:
      return StepReadOn();
    case kStateReveal:
      return StepReveal();
    case kStateWaitMotion:
      // Argument 0 waits for the layers and 1 for a quake of the kinds that end by themselves. A
      // quake outside that range, or another argument, does not hold the script.
      if (waitArg == 0 ? AreLayersStill()
                       : waitArg != 1 || quake.kind < TalkQuake::kShakeTimed || quake.kind > TalkQuake::kSineShake)
        break;
      return 0;
    case kStateWaitMusic:
      if (bgm[waitArg].stream.fadeState == 0) break;
      return 0;
    case kStateWaitVoice:
      if (!voices[waitArg].stream.IsPlaying()) break;
      return 0;
    case kStateWaitSound:
      if (!se[waitArg].stream.IsPlaying()) break;
      return 0;
    case kStateWaitScript: {
      const int32_t r = CallCompanionWait(waitArg);
      // Only a 1 keeps waiting. A missing companion script or function answers -1 and so lets the
      // talk go on.
      if (r == 1) return 0;
      break;
    }
    case kStateKeyWait:
      return StepKeyWait();
    case kStateCloseMessage:
      return StepCloseMessage();
    case kStateTimer:
      // With argument 1 the player may cut the timer short; otherwise the key is not even taken.
      if (waitArg == 1 && IsAdvancePressed()) {
        EndAutoAdvance();
        timerCount = timerLength;
      }
      // A length of 60 holds the talk for 60 frames and reads on in the step after them.
      if (timerCount < timerLength) {
        ++timerCount;
        return 0;
      }
      break;
    case kStateEnding:
      *update_layers = false;
      // BeginEnd may have left the fade inactive, and then there is nothing to wait for.
      if (!screenFade.active || screenFade.AtEnd()) HandleEnd();
      return 0;
    case kStateBackLog:
      *update_layers = false;
      return BackLogStep();
    case kStatePauseMenu:
      *update_layers = false;
      return PauseMenuStep();
    case kStateHidden:
      *update_layers = false;
      return HiddenWindowsStep();
    case kStateSoundOptions:
    case kStateMessageOptions:
      *update_layers = false;
      return OptionsStep();
    case kStateChoice:
      return ChoiceStep();
    case kStateCall:
      CallStep();
      return 1;
    case kStateReturn:
      return ReturnStep();
    case kStateStaffRoll:
      // Asked in every frame, as the roll decides during its run when the music begins.
      StartEndingMusic(1);
      if (staffRoll.state == TalkStaffRoll::kOff || staffRoll.state == TalkStaffRoll::kFinished) BeginEnd();
      return 0;
    case kStateLastPictures:
      StartEndingMusic(0);
      if (lastCg.state == TalkEndingLastCg::kIdle || lastCg.state == TalkEndingLastCg::kFinished) BeginEnd();
      return 0;
    default:
      *update_layers = false;
      return 0;
  }
  state = kStateReadOn;
  return 1;
}

int32_t CTalkController::StepReadOn() {
  // Carries out the script's commands up to the next wait and leaves that wait's kind and
  // arguments in messageDraw. The waits for a key are the ones that make a log entry.
  messageDraw.ReadOn();
  if (messageDraw.fadeOnClose) fadeMessageOnClose = 1;
  if (messageDraw.waitKind == kWaitKeyClear || messageDraw.waitKind == kWaitKeyKeep) {
    // The log takes the message as it is laid out, with the voice it was
    // spoken with; that voice belongs to this message only.
    TalkVoiceRecord voice;
    if (lastVoice.recorded != 0) {
      voice.hasVoice = 1;
      voice.voicePlayer = lastVoice.player;
      voice.file = lastVoice.name;
      voice.parameter = lastVoice.volume;
    }
    backLog.SetSpeakerName(messageDraw.SpeakerName());
    backLog.AddMessage(messageDraw.Lines(), messageDraw.PlainText(), voice.hasVoice != 0 ? &voice : nullptr);
    // Cleared even if the message had no voice of its own, so the next one cannot inherit it.
    lastVoice = TalkLastVoice{};
  }
  if (messageDraw.waitKind == kWaitCharaLoad) {
    // A load interrupts without a new layout: the message on screen, if any, stays as it is.
    StartLoad(4);
  } else if (messageDraw.waitKind == kWaitStageLoad) {
    StartLoad(5);
  } else {
    messageText = messageDraw.PlainText();
    const std::string& speaker = messageDraw.SpeakerName();
    if (speaker.empty()) {
      speakerName.clear();
      nameText.ClearText();
    } else if (speaker != speakerName) {
      SetSpeakerName(speaker);
    }
    LayoutMessage();
    state = kStateReveal;
    // Counted in hundredths of a glyph: 25 glyphs make 2,500, and the usual speed of 100 shows one
    // a frame. The count itself is not reset, so after a wait that keeps the message the new text
    // goes on from the glyphs already out.
    revealTotal = messageDraw.GlyphCount() * 100;
  }
  return 1;
}

int32_t CTalkController::StepReveal() {
  if (autoAdvance == 1) ShowAutoMark();
  if (revealCount < revealTotal) {
    if (IsAdvancePressed()) {
      EndAutoAdvance();
      revealCount = revealTotal;
    } else if (TalkSetting(sysdata_, 1) == 1) {
      revealCount = revealTotal;
    } else {
      // The cap keeps the count from running past the end when the speed does not divide the
      // total. The wait itself is acted on only once the text is out.
      revealCount = std::min(revealTotal, revealCount + revealSpeed);
      return 0;
    }
  }
  ActOnWaitKind();
  // ActOnWaitKind chose a state; only reading on continues in this frame, while the real waits
  // begin with the next one.
  return state == kStateReadOn ? 1 : 0;
}

void CTalkController::ActOnWaitKind() {
  const int32_t arg1 = messageDraw.waitArg1;
  switch (messageDraw.waitKind) {
    case kWaitEnd:
      EndAutoMark();
      // Whole values are compared, not bits: an ending selected by file name carries 0x200 as well
      // and therefore takes the second branch, through BeginEnd.
      if (endFlags == 4 || endFlags == 8 || endFlags == 0x10004 || endFlags == 0x10008) {
        // An ending the game started goes straight on to its roll.
        if (noEndOnScriptEnd == 0) {
          StartStaffRoll(1);
        } else {
          state = kStateEnded;
        }
      } else if ((endFlags & 0x200) != 0 || endFlags == 1 || endFlags == 2 || endFlags == 16 || endFlags == 32) {
        BeginEnd();
      } else {
        state = kStateEnded;
      }
      break;
    case kWaitKeyClear: EnterKeyWait(1); break;
    case kWaitKeyKeep: EnterKeyWait(0); break;
    case kWaitMotion:
      waitArg = arg1;
      state = kStateWaitMotion;
      break;
    case kWaitMusic:
    case kWaitVoice:
    case kWaitSound:
      // The argument indexes an array of three players in Step, so a number out of range falls
      // back to the first.
      waitArg = arg1 >= 0 && arg1 <= 2 ? arg1 : 0;
      // Depends on the music, voice and sound waits standing in the same order in both
      // enumerations; reordering one alone would wait on the wrong player.
      state = kStateWaitMusic + (messageDraw.waitKind - kWaitMusic);
      break;
    case kWaitScript:
      waitArg = arg1;
      state = kStateWaitScript;
      break;
    case kWaitTimer:
      state = kStateTimer;
      timerCount = 0;
      timerLength = TimerFrames(messageDraw.waitArg2);
      waitArg = arg1;
      break;
    case kWaitChoice: OpenChoice(); break;
    case kWaitCall: state = kStateCall; break;
    case kWaitReturn: state = kStateReturn; break;
    default: state = kStateReadOn; break;
  }
}

int32_t CTalkController::StepKeyWait() {
  // Runs down even while the voice sounds, unlike autoCountdown, which stands still until the
  // sound has ended.
  if (keyWaitDelay > 0) --keyWaitDelay;
  // Automatic advance may have been switched off during the wait, by a key or in a menu, so the
  // mark is brought up here if it was hidden or has not been started.
  if (autoAdvance == 0) {
    keyWaitMark.SetSuppressed(false);
    if (!keyWaitMark.HasItems()) {
      keyWaitMark.Play();
      PlaceKeyWaitMark();
    }
  }
  if (IsAdvancePressed()) {
    EndAutoAdvance();
  } else {
    // An automatic advance waits for the voice, then for the countdowns.
    if ((noKeyAdvance == 0 && autoAdvance != 1) || SoundPlaying()) return 0;
    if (autoCountdown > 0) {
      --autoCountdown;
      return 0;
    }
    if (keyWaitDelay > 0) return 0;
  }
  state = kStateCloseMessage;
  return 1;
}

int32_t CTalkController::StepCloseMessage() {
  // A message that fades out as it closes: faster each frame, and the
  // closing waits until it is gone.
  if (fadeMessageOnClose == 1) {
    // The step grows before it is used, so the first frame takes 6, not 2. The value runs 6, 16,
    // 30, 48, 70, 96 and then 126, which passes 100: six frames of waiting, and the seventh closes
    // the message.
    messageFadeStep += kMessageFadeStepGrowth;
    messageFadeValue += messageFadeStep;
    if (messageFadeValue <= 100) return 0;
    messageFadeValue = 100;
  }
  // The message's voice and effect end with it, and the speaker's mouth.
  voices[0].stream.Stop();
  voices[0].Release();
  StopMouths();
  se[0].stream.Stop();
  se[0].Release();
  keyWaitMark.Stop();
  voicedMessage = 0;
  // A wait that keeps the message skips this, and with it the reset of the reveal count, so the
  // next text adds to what is shown.
  if (clearOnAdvance == 1) ClearMessage();
  fadeMessageOnClose = 0;
  messageFadeValue = 0;
  messageFadeStep = kMessageFadeFirstStep;
  state = kStateReadOn;
  return 1;
}

// ---- choices, calls, the banner ----

void CTalkController::OpenChoice() {
  state = kStateChoice;
  choiceSelected = -1;
  choiceCursor = 0;
}

int32_t CTalkController::ChoiceStep() {
  // A choice with no answers to offer has nothing to wait for.
  if (choiceTexts.empty()) {
    SetChoiceResult(-1);
    return 1;
  }
  const int32_t count = static_cast<int32_t>(choiceTexts.size());
  // Adding count before the modulo keeps the value from going negative: with three answers, up
  // from 0 gives (0 + 3 - 1) % 3 = 2.
  if (keys.Take(kKeyUp)) choiceCursor = (choiceCursor + count - 1) % count;
  if (keys.Take(kKeyDown)) choiceCursor = (choiceCursor + 1) % count;
  if (!keys.Take(kKeyDecide)) return 0;
  choiceSelected = choiceCursor;
  PlayMenuSe(kSeOpen);
  SetChoiceResult(choiceSelected);
  return 1;
}

void CTalkController::SetChoiceResult(int32_t answer) {
  choiceResult = answer;
  state = kStateReadOn;
  ClearMessage();
}

bool CTalkController::PushCallFrame(const std::string& file, const std::string& pattern) {
  callPushed = false;
  // A script that calls itself without end is stopped here. callPushed stays false then, so
  // CallStep knows that the top frame is not its own and leaves it on the stack.
  if (callStack.size() >= kTalkMaxCallDepth) return false;
  callStack.push_back({file, pattern, 0});
  callPushed = true;
  return true;
}

bool CTalkController::CallStep() {
  const bool pushed = callPushed;
  callPushed = false;
  // Undoes the call: its own frame is removed, if one was pushed, and the caller reads on behind
  // the call with the message cleared.
  auto fail = [&] {
    if (pushed && !callStack.empty()) callStack.pop_back();
    state = kStateReadOn;
    ClearMessage();
    return false;
  };
  if (!pushed || callStack.size() < 2 || scriptFile.Empty()) return fail();
  const char* image = scriptFile.Buffer();
  // The caller goes on where the drawer stands now.
  if (!messageDraw.TextIdActive())
    callStack[callStack.size() - 2].position =
        static_cast<int32_t>(messageDraw.TextBase() - image) + static_cast<int32_t>(messageDraw.Position());
  // The caller's position was saved above as an offset into the image, not a pointer, since an
  // include may move the image. A text base at 1,000 with 250 read is kept as 1,250.
  const TalkCallFrame& callee = callStack.back();
  // A call that finds nothing reads on past it: said, with the file, so a
  // damaged or missing script part has a reason on record.
  const auto missing = [&](const char* what) {
    std::fprintf(stderr, "talk: %s: the call to \"%s\" %s; the talk reads on\n",
                 core::PrintableText(callee.path.empty() ? scriptPath : callee.path).c_str(),
                 core::PrintableText(callee.pattern).c_str(), what);
    return fail();
  };
  uint32_t from = 0;
  if (!callee.path.empty()) {
    if (!IncludeScriptFile(callee.path)) return missing("cannot read its file");
    const TalkIncludedFile* entry = FindIncludedFile(callee.path);
    if (entry == nullptr) return fail();
    // The search starts at the called file's own part of the image, so an equal label earlier in
    // it is not found by mistake. A call without a file searches from the beginning.
    from = static_cast<uint32_t>(entry->offset);
    image = scriptFile.Buffer();  // the include may have moved the image
  }
  if (callee.pattern.empty()) return fail();
  const char* end = image + scriptFile.Size();
  const char* hit = std::search(image + from, end, callee.pattern.begin(), callee.pattern.end());
  if (hit == end) return missing("finds no such place in it");
  // Reading begins behind the label: a hit at 100 with a label of 8 bytes starts at 108.
  const uint32_t start = static_cast<uint32_t>(hit - image) + static_cast<uint32_t>(callee.pattern.size());
  messageDraw.SetText(image + start, scriptFile.Size() - start, 0);
  state = kStateReadOn;
  ClearMessage();
  return true;
}

int32_t CTalkController::ReturnStep() {
  if (callStack.size() >= 2) {
    callStack.pop_back();
    // Read after the pop, so this is the caller's frame with the place CallStep saved. A negative
    // place falls back to the start of the script.
    const int32_t at = callStack.back().position;
    SetScriptText(at >= 0 ? static_cast<uint32_t>(at) : 0);
    state = kStateReadOn;
    ClearMessage();
  } else {
    // A return with no call to return to ends the talk.
    if (revealTotal > 0) revealCount = revealTotal;
    ReleaseSoundPlayers(false);
    BeginEnd();
  }
  return 1;
}

void CTalkController::SetAdvanceMode(int32_t on, int32_t speed, int32_t voiced, int32_t plain) {
  noKeyAdvance = on != 0 ? 1 : 0;
  autoWaitVoiced = voiced;
  autoWaitPlain = plain;
  // In hundredths of a glyph per frame: 50 shows one glyph every two frames. Switching the mode
  // off restores 100. Zero or less becomes 1, because a reveal that does not move would never end.
  revealSpeed = on != 0 ? speed : 100;
  if (revealSpeed <= 0) revealSpeed = 1;
}

void CTalkController::ClearOverlayColour() {
  if (overlay_ != nullptr) overlay_->colour = 0;
}

void CTalkController::SetMonoEffect(int32_t on) {
  gfx::PushDxEffTag(nullptr);
  monoEffect = on == 1 ? 1 : 0;
}

int32_t CTalkController::ResolveModeSetting(int32_t choice) {
  // Only an override of 0 together with flag 0x200 lets episodeValue replace the script's choice,
  // and -1 there means no value is set.
  if (branchOverride != 0) return choice;
  // The player's talk option that decides a talk of another kind is not
  // kept by this game: its choice stands.
  if ((endFlags & 0x200) == 0) return choice;
  return episodeValue != -1 ? episodeValue : choice;
}

int32_t BattleModeRecord::CharaPassed(const std::string& name) const {
  const int32_t no = battle::BtlCharaTbl_FindByName(name.c_str());
  // -1 says the name is not in the character table, which is different from 0, a known character
  // whose stage is not passed.
  if (no < 0) return -1;
  return battle::GameMode_IsStagePassed(no) ? 1 : 0;
}

int32_t BattleModeRecord::ModeCounter() const { return battle::GameMode_GetModeCounter(); }

bool CTalkController::FindTextPairById(int32_t id, std::string* first, std::string* second) {
  // The first row with the number wins. If none has it, both strings are left as they were, so
  // callers must look at the answer.
  for (int32_t i = 0; i < textCount && i < kTalkTableRows; ++i) {
    if (textIds[i] != id) continue;
    *first = textLines[i][0];
    *second = textLines[i][1];
    return true;
  }
  return false;
}

void CTalkController::ShowNoticeText(const std::string& text) {
  noticeText = text;
  // Drawn here only for the width it returns. The 40 leave a margin of 20 on each side, since
  // DrawNotice centres the text in the box.
  noticeWidth = DrawFontText(0, 0, text, kNoticeTextHeight, 0, -1) + 40;
  // Just off the left edge by this banner's own width, so it slides in
  // whole (the last banner's width would pop it in part-way or hold it
  // off screen).
  noticeX = -noticeWidth;
  noticeState = 1;
}

void CTalkController::HideNotice() {
  if (noticeState != 0) noticeState = 3;
}

void CTalkController::NoticeStep() {
  switch (noticeState) {
    // States 1, 2 and 3 slide in, hold for 600 frames and slide out. A banner 300 wide starts at
    // -300, reaches 20 after 16 frames and begins to hold in the next. Leaving, it is gone after
    // 17 frames, at -320, when its right edge has passed 0.
    case 1:
      noticeX += 20;
      if (noticeX > 20) {
        noticeX = 20;
        noticeFrames = 0;
        noticeState = 2;
      }
      break;
    case 2:
      if (++noticeFrames >= 600) noticeState = 3;
      break;
    case 3:
      noticeX -= 20;
      if (noticeX + noticeWidth < 0) noticeState = 0;
      break;
    default:
      break;
  }
}

// ---- companion script ----

void CTalkController::LoadCompanion() {
  FinalizeCompanion();
  // Only a dot behind the last slash is an extension: "a/t01.txt" gives "a/t01_sq.txt", while the
  // dot in "a.b/t01" is left alone.
  const size_t dot = scriptPath.find_last_of('.');
  const size_t slash = scriptPath.find_last_of("/\\");
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? scriptPath.substr(0, dot) : scriptPath;
  const std::string path = stem + "_sq.txt";
  core::CFileObj probe;
  // A talk need not have a companion script, so a missing file ends this quietly.
  if (!probe.Open(path.c_str())) return;
  probe.Close();
  core::CSquirrel* vm = core::BattleScript_GetVM();
  if (vm == nullptr) return;
  if (!companionScript.Load(vm, path.c_str(), "Talk")) return;
  CallCompanion("Initialize");
}

void CTalkController::FinalizeCompanion() {
  if (!companionScript.IsLoaded()) return;
  CallCompanion("Finalize");
  // Fetched before Release, while the script still knows its machine; it is needed afterwards to
  // delete the table.
  core::CSquirrel* vm = companionScript.GetSquirrel();
  companionScript.Release();
  // The table goes with the script, so that the next talk's companion (or
  // none) finds no stale functions.
  if (vm != nullptr) vm->DeleteRootEntry("Talk");
}

void CTalkController::CallCompanion(const char* name) {
  if (companionScript.IsLoaded()) companionScript.CallFunction("Talk", name);
}

int32_t CTalkController::CallCompanionWait(int32_t arg) { return CallCompanionInts("Wait", {arg}); }

int32_t CTalkController::CallCompanionInts(const char* name, std::initializer_list<int32_t> args) {
  if (!companionScript.IsLoaded()) return -1;
  Sqrat::Object fn = companionScript.GetTableMember("Talk", name);
  // -1 stands for no script, no such function or a failed call; a function that returns something
  // other than an integer gives 0.
  if (fn.IsNull()) return -1;
  squirrel::HSQUIRRELVM v = companionScript.GetSquirrel()->GetVM();
  const squirrel::SQInteger top = squirrel::sq_gettop(v);
  squirrel::sq_pushobject(v, fn.GetObject());
  // The root table is the function's "this" and counts as a parameter, hence the argument count
  // plus one in the call.
  squirrel::sq_pushroottable(v);
  for (const int32_t a : args) squirrel::sq_pushinteger(v, a);
  int32_t result = -1;
  if (SQ_SUCCEEDED(squirrel::sq_call(v, static_cast<squirrel::SQInteger>(args.size()) + 1, SQTrue, SQTrue))) {
    squirrel::SQInteger value = 0;
    result = SQ_SUCCEEDED(squirrel::sq_getinteger(v, -1, &value)) ? static_cast<int32_t>(value) : 0;
  }
  // Puts the stack back to its earlier height after success and failure alike. Without this, each
  // frame's calls would leave values on it.
  squirrel::sq_settop(v, top);
  return result;
}

}  // namespace talk

namespace talk {
namespace {

constexpr int32_t kMessagePriority = 771;
// Just below the message at 771, so the darkening covers the stage but not the text.
constexpr int32_t kDimPriority = 769;
constexpr int32_t kFastForwardBarPriority = 795;
constexpr int32_t kChoicePriority = 790;
constexpr int32_t kNoticePriority = 785;
constexpr uint32_t kNameColour = 0xFFFFE080u;
constexpr uint32_t kTextColour = 0xFFFFFFFFu;

void FadeQuad(const TalkScreenFade& f) {
  if (!f.active) return;
  // The opacity goes into the top byte. Start has masked the colour to 24 bits, so the two cannot
  // overlap.
  const uint32_t c = static_cast<uint32_t>(f.Alpha()) << 24 | f.colour;
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, c, c, c, c, f.priority, 1);
}

}  // namespace

namespace {

int32_t DrawFontText(int32_t x, int32_t y, const std::string& text, int32_t height, uint32_t colour,
                     int32_t priority) {
  return DrawTalkFontText(x, y, text, height, colour, priority);
}

}  // namespace

void CTalkController::DrawChoices() {
  // The answers in a column over the middle of the screen, the one under
  // the cursor on a lighter bar.
  const int32_t count = static_cast<int32_t>(choiceTexts.size());
  // Bars are 60 apart and the column is centred on y 300: three answers start at 210 and follow at
  // 270 and 330.
  const int32_t top = 300 - count * 30;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t bar = i == choiceCursor ? 0xE0506890u : 0xC0182030u;
    gfx::DrawColorQuad(nullptr, 340, top + i * 60, 600, 48, bar, bar, bar, bar, kChoicePriority, 1);
    const std::string& text = choiceTexts[static_cast<size_t>(i)];
    const int32_t width = DrawFontText(0, 0, text, kChoiceTextHeight, 0, -1);
    DrawFontText(640 - width / 2, top + i * 60 + (48 - kChoiceTextHeight) / 2, text, kChoiceTextHeight, kTextColour,
                 kChoicePriority + 1);
  }
}

void CTalkController::DrawNotice() {
  const uint32_t c = 0xC8000000u;
  gfx::DrawColorQuad(nullptr, noticeX, 20, noticeWidth, 100, c, c, c, c, kNoticePriority, 1);
  const int32_t width = DrawFontText(0, 0, noticeText, kNoticeTextHeight, 0, -1);
  DrawFontText(noticeX + noticeWidth / 2 - width / 2, 60 - kNoticeTextHeight / 2, noticeText, kNoticeTextHeight,
               kTextColour, kNoticePriority + 1);
}

uint32_t CTalkController::MessageColour() const {
  // White, fading out with the message as it closes.
  const uint32_t alpha = static_cast<uint32_t>(255 * (100 - std::clamp(messageFadeValue, 0, 100)) / 100);
  // A fade value of 48 gives an opacity of 255 * 52 / 100 = 132; at 100 the message is gone.
  return alpha << 24 | (kTextColour & 0x00FFFFFFu);
}

void CTalkController::Draw() {
  // The quake shakes the stage: the characters, the event pictures and the
  // background; the speaker face and the texts stay put.
  quake.FlipDirection();
  // The same shift goes to everything that shakes in this frame, the companion script included, so
  // the layers do not drift apart.
  const int32_t dx = quake.x, dy = quake.y;
  // The battle behind the talk shakes with it: its camera moves the other
  // way, in the battle's units.
  battleWords.cameraX = -dx * 128;
  battleWords.cameraY = -dy * 128;
  // A load in the middle of a talk (a fighter, a stage) keeps the picture
  // up; only the companion script waits for the load to end.
  const bool loading = state == kStateLoading;
  {
    // The stage in grey while the script asks for it (a memory, say); the
    // speaker face and the texts keep their colours.
    if (monoEffect == 1) gfx::CDxEffTag::CreateByName("TecTalkMono");
    // Behind the log, the menu and the option pages the layers are not updated, so the mouths are
    // told to rest instead of freezing half open.
    const bool rest = state == kStateBackLog || state == kStatePauseMenu || state == kStateHidden ||
                      state == kStateSoundOptions || state == kStateMessageOptions;
    for (CTalkChara& c : charas) {
      c.mouthRests = rest;
      c.Draw(dx, dy);
    }
    // The stage the talk brought in, behind everything it shows; in a
    // battle the battle's own drawing shows its stage.
    if (TalkStageFighterProvider* stage = stage_fighters_;
        stage != nullptr && stageShown != 0 && scene::g_SceneControl.scene_no != scene::scene_no::kBattle)
      stage->DrawStage(kTalkStagePriority);
    if (const TalkStageFighterProvider* provider = stage_fighters_) {
      for (int32_t i = 0; i < kTalkFighterSlots; ++i) {
        const CTalkStageFighter& f = fighters[i];
        // The loader thread has the slot it loads to itself.
        if (loading && loadKind == 4 && charaLoadRequest.slot == kTalkFighterFirstSlot + i) continue;
        if (f.Shown() && f.opacity > 0)
          provider->Draw(kTalkFighterFirstSlot + i, f.ScreenX() + dx, f.ScreenY() + dy, f.facing, f.opacity,
                         kTalkFighterPriority);
      }
    }
    for (const CTalkEventCG& e : eventCgs) e.Draw(dx, dy);
    background.Draw(dx, dy);
    if (!loading) CallCompanionInts("Render", {dx, dy});
    // Ends the grey before the speaker face and the roll are drawn; leaving it on would colour
    // whatever is drawn next.
    if (monoEffect == 1) gfx::PushDxEffTag(nullptr);
    speakerCg.Draw(0, 0);
    staffRoll.Draw();
    lastCg.Draw();
  }
  animeManager.Render();
  if (state != kStateBackLog && state != kStateHidden && !messageText.empty()) {
    const TalkPoint at = MessagePosition();
    const int32_t x = at.x;
    const int32_t y = at.y;
    int32_t line_height = GetTalkMessageLineHeight();
    if (line_height <= 0) line_height = 40;
    const gfx::CBMFont* font = gfx::GetBMFont(messageFonts.slot);
    if (font != nullptr && font->IsLoaded() && messageBody.HasTexture()) {
      // The name plate and the message as the bitmap fonts drew them.
      if (!speakerName.empty()) nameText.Draw(kMessagePriority, kNameColour);
      messageBody.SetPosition(x + messageDrawOffset, y - messageTop);
      // -1 draws the whole text; until then the count is turned from hundredths into whole glyphs.
      messageBody.Draw(kMessagePriority, MessageColour(), revealCount >= revealTotal ? -1 : revealCount / 100);
    } else {
      // Without the message font (or a device) the lines still show, in the
      // guide font.
      if (!speakerName.empty()) scene::DrawGuideText(x, y - 20 - line_height / 2, speakerName.c_str(), kNameColour,
                                                     kMessagePriority);
      int32_t shown = revealCount / 100;
      int32_t line_y = y;
      for (const std::string& line : messageDraw.Lines()) {
        if (shown <= 0) break;
        const std::string part = FirstGlyphs(line, shown);
        // Each line uses up its share of the glyphs: with 12 shown and 8 in the first line, 4 are
        // left for the second. At zero the loop stops.
        shown -= CountGlyphs(line);
        if (!part.empty()) scene::DrawGuideText(x, line_y, part.c_str(), MessageColour(), kMessagePriority);
        line_y += line_height;
      }
    }
  }
  if (state != kStateHidden && state != kStateBackLog && !easyText.empty()) easyMessage.Draw(kTalkEasyMessagePriority);
  if (state == kStateBackLog) backLog.Draw(interfacePicture);
  if (state == kStateSoundOptions || state == kStateMessageOptions) options::COptionCS::Draw();
  if (state == kStateHidden) DrawHiddenGuide();
  if (state == kStateChoice) DrawChoices();
  if (noticeState != 0) DrawNotice();
  FadeQuad(screenFade);
  for (const TalkScreenFade& f : extraFades) FadeQuad(f);
  if (dimScreen != 0) {
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xC8000000u, 0xC8000000u, 0xC8000000u, 0xC8000000u, kDimPriority, 1);
  }
  if (fastForwardBarActive != 0) {
    if (const char* text = GetTalkText(6))
      scene::DrawGuideLine(1280 + fastForwardBarOffset, 690, 1, text, 0xFFFFFFFFu, kFastForwardBarPriority,
                           frameCount);
  }
  if (PauseMenuOpen()) pauseMenu.Draw(state != kStateBackLog);
}

}  // namespace talk
