#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/se_manager.h"
#include "battle/base/replay_file.h"
#include "core/mode_words.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "platform/threading.h"
#include "replay/replay_menu.h"
#include "save/replay_players.h"
#include "save/replay_store.h"
#include "scene/color_fade.h"
#include "scene/csv_file.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/scene_control.h"
#include "scene/scene_dlg.h"
#include "scene/scene_step.h"
#include "scene/sys_window.h"

namespace replay {

namespace {

constexpr const char* kTextPath = "./System/str_jp/SceneReplayText.csv";
constexpr int32_t kTextRows = 31;
// Rows of the text file.
enum : int32_t {
  kTextHelp = 0,
  kTextHeader = 1,
  kTextEmpty = 2,
  kTextFilterAll = 3,
  kTextFilterProtected = 4,
  kTextDeleteQuestion = 5,
  kTextDeleteProtected = 7,
  kTextVersus = 8,
  kTextProtectLimit = 9,
  kTextNewerFormat = 10,
  kTextLeaveQuestion = 11,
  kTextConnectQuestion = 12,
  kTextOlderFormat = 18,
  kTextPlayer1Offline = 19,
  kTextRanked = 20,
  kTextPlayerMatch = 21,
  kTextLobbyMatch = 22,
  kTextHeadPlayer1 = 23,
  kTextHeadPlayer2 = 24,
  kTextHeadVersus = 25,
  kTextHeadDate = 26,
  kTextHeadNumber = 27,
  kTextPlayer1 = 28,
  kTextPlayer2 = 29,
  kTextRating = 30,
};

constexpr int32_t kFadeFrames = 12;
constexpr int32_t kRowsY = 117;
constexpr int32_t kRowPitch = 60;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGold = 0xFFFFE860u;
constexpr uint32_t kBackColour = 0xFF141A28u;
constexpr uint32_t kBandColour = 0xFF263048u;
constexpr uint32_t kCursorColour = 0x905070C0u;
constexpr uint32_t kMarkColour = 0xFFE0A030u;
constexpr int32_t kPriority = 10;
// The menu's buttons beside decide and cancel (pad button numbers): the
// filters on the shoulders, mark on the left trigger, the match
// information on the right, the winner marks and protect on the two face
// buttons decide and cancel leave free ("C" and "D" of a pad file), delete
// on back.
constexpr int32_t kButtonFilterNext = input::kPadRightShoulder;
constexpr int32_t kButtonFilterBack = input::kPadLeftShoulder;
constexpr int32_t kButtonMark = input::kPadLeftTrigger;
constexpr int32_t kButtonMatchInfo = input::kPadRightTrigger;
constexpr int32_t kButtonWinner = input::kPadFaceX;
constexpr int32_t kButtonProtect = input::kPadFaceY;
constexpr int32_t kButtonDelete = input::kPadBack;
constexpr uint32_t kGreyRow = 0xFF7F7F7Fu;
// A held direction repeats after 20 frames, then every fourth.
constexpr int32_t kRepeatDelay = 20;
constexpr int32_t kRepeatEvery = 4;

void Se(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

uint32_t HeaderWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t HeaderHalf(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

int32_t Width(const std::string& text) { return static_cast<int32_t>(scene::MeasureGlyphText(text.c_str(), 100, 100, 0)); }

// align: 0 left, 1 centred, 2 right.
void Text(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t align = 0) {
  if (text.empty()) return;
  const int32_t w = Width(text);
  const int32_t left = align == 1 ? x - w / 2 : align == 2 ? x - w : x;
  scene::DrawGlyphTextAligned(left, y, text.c_str(), scene::GetGuideIconTexture(), colour, kPriority, false, 100, 100,
                              0);
}

// Under the texts: the back (1), the band (2), the cursor (3), marks and bars
// (4 and 5).
void Box(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority = 4) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, priority, 1);
}

std::string CharaName(ReplayCharaNames& names, uint32_t chara) {
  const char* name = chara < save::kRepDataCharaLimit ? names.CharaName(static_cast<int32_t>(chara)) : nullptr;
  return name != nullptr ? name : "?";
}

// What the loader thread reads: the texts and the store. The game thread
// reads it only once the thread has ended.
struct LoadedMenu {
  std::vector<std::string> texts;
  std::vector<bool> has_text;
  std::vector<uint8_t> image;
  save::RepDataRead read = save::RepDataRead::kMissing;
  std::string message;
};

void LoadMenu(LoadedMenu* out) {
  out->texts.assign(kTextRows, std::string());
  out->has_text.assign(kTextRows, false);
  scene::CCsvFile csv;
  if (csv.Load(kTextPath)) {
    for (uint32_t row = 0; row < static_cast<uint32_t>(kTextRows) && row < csv.GetRowCount(); ++row) {
      const char* cell = csv.GetCell(row, 0);
      if (cell == nullptr || *cell == '\0') continue;
      out->texts[row] = cell;
      out->has_text[row] = true;
    }
  } else {
    std::fprintf(stderr, "replay menu: %s cannot be read; the menu shows no texts\n", kTextPath);
  }
  out->read = save::RepData_ReadStore(&out->image, &out->message);
}

enum class MenuState {
  kLoading,
  kFadeIn,
  kList,
  kConnecting,
  kEndingOnline,
  kDialog,
  kLeaving,
};

// What the open dialog asks or tells, and so what its answer does.
enum class Ask {
  kNone,
  kLeave,
  kDelete,
  kNotice,       // back to the list
  kNoticeLeave,  // then the menu leaves
  kOlderFormat,
  kConnect,
};

// The match kinds of online matches: their replays show the players'
// online names, which want the game online.
bool IsOnlineMatchKind(uint8_t kind) { return kind == 100 || kind == 101 || kind == 103; }

// It reads the pad the shell names (or every pad) at the input level
// itself, not the frame's plain menu input, which the step leaves aside.
class ReplayMenuScene : public scene::InputScene {
 public:
  ReplayMenuScene(ReplayMenuHost& host, scene::ReplaySession& session) : host_(host), session_(session) {}
  ~ReplayMenuScene() override { JoinLoader(); }

  scene::SceneChange Step(const scene::MenuInput& /*input*/) override {
    if (core::SceneEntryCode != 0) {
      core::SceneEntryCode = 0;
      Begin();
    }
    ++frames_;
    // The connection the menu went online with is watched every frame; a
    // lost one is said (its message answered) and online play ended while
    // the list waits.
    online_step_ = host_.StepOnlineConnect();
    scene::SceneChange change;
    switch (state_) {
      case MenuState::kLoading: UpdateLoading(); break;
      case MenuState::kFadeIn:
        if (scene::UpdateColorFade() == 0) state_ = MenuState::kList;
        break;
      case MenuState::kList:
        if (online_step_ != 0) UpdateList();
        break;
      case MenuState::kDialog: UpdateDialog(); break;
      case MenuState::kConnecting: UpdateConnecting(); break;
      case MenuState::kEndingOnline:
        if (online_step_ < 0) BeginLeave();
        break;
      case MenuState::kLeaving: change = UpdateLeaving(); break;
    }
    Draw();
    return change;
  }

  void Draw() override {
    Box(0, 0, 1280, 720, kBackColour, 1);
    if (state_ != MenuState::kLoading && loaded_) {
      DrawList();
      if (dialog_) dialog_->Draw();
      host_.DrawOnlineConnect();
    }
    scene::DrawColorFade();
  }

  void Release() override {
    JoinLoader();
    CloseDialog();
  }

 private:
  void Begin() {
    JoinLoader();
    CloseDialog();
    state_ = MenuState::kLoading;
    frames_ = 0;
    loaded_ = false;
    play_slot_ = -1;
    to_viewer_ = false;
    held_dir_ = 0;
    held_frames_ = 0;
    mark_winner_ = false;
    match_info_ = false;
    model_.image.clear();
    model_.selection.clear();
    model_.modified = false;
    model_.filter_charas.clear();
    for (int32_t c = 0; c < static_cast<int32_t>(save::kRepDataCharaLimit); ++c) {
      if (host_.CharaName(c) != nullptr) model_.filter_charas.push_back(c);
    }
    scene::ScreenFade_SetBlack();
    scene::StartColorFade(0);
    loader_done_ = false;
    loading_ = std::make_unique<LoadedMenu>();
    LoadedMenu* out = loading_.get();
    try {
      loader_ = std::thread([this, out] {
        LoadMenu(out);
        loader_done_ = true;
      });
      if (vrk::LoadersFinishOnStart()) JoinLoader();
    } catch (const std::exception&) {
      // No thread to be had: the reading is done here instead.
      LoadMenu(out);
      loader_done_ = true;
    }
  }

  void JoinLoader() {
    if (loader_.joinable()) loader_.join();
  }

  const std::string& T(int32_t row) const {
    static const std::string empty;
    return row >= 0 && row < static_cast<int32_t>(texts_.size()) ? texts_[static_cast<size_t>(row)] : empty;
  }

  void UpdateLoading() {
    if (!loader_done_) return;
    JoinLoader();
    LoadedMenu& l = *loading_;
    texts_ = std::move(l.texts);
    model_.image = std::move(l.image);
    loaded_ = true;
    scene::StartColorFadeFrom(kFadeFrames);
    state_ = MenuState::kFadeIn;
    if (l.read == save::RepDataRead::kDamaged) {
      // Nothing of a store that does not read whole is shown or written.
      std::fprintf(stderr, "replay menu: %s\n", l.message.c_str());
      model_.image.clear();
      model_.Build(0);
      OpenDialog(Ask::kNoticeLeave, "The replays cannot be shown: " + l.message + ".");
      return;
    }
    // The filter the player left the menu on stays, unless it is empty now.
    if (model_.Build(model_.filter) == 0) {
      model_.filter = 0;
      model_.Build(0);
    }
    model_.ClampWindow();
    if (model_.HasNewerFormat()) {
      std::fprintf(stderr, "replay menu: %s holds a replay of a newer format; the menu leaves it as it is\n",
                   save::RepData_FileName().c_str());
      OpenDialog(Ask::kNoticeLeave, T(kTextNewerFormat));
    } else if (!session_.pending_notice.empty()) {
      // A replay file the viewer could not play says why here, where the
      // player lands.
      OpenDialog(Ask::kNotice, session_.pending_notice);
    }
    session_.pending_notice.clear();
    loading_.reset();
  }

  int32_t MenuPad() const { return host_.MenuPad(); }

  bool ReadPad(input::CPadSnapshot* snap) const {
    const int32_t pad = MenuPad();
    return pad >= 0 ? snap->ReadPad(pad, 0) : snap->ReadAllPads();
  }

  static bool Pushed(const input::CPadSnapshot& snap, int32_t button) {
    return (snap.buttons[button] & input::kPadPushed) != 0;
  }

  void UpdateList() {
    input::CPadSnapshot snap;
    if (!ReadPad(&snap)) return;
    if (snap.IsCancelPushed(1)) {
      Se(scene::kSeCancel);
      OpenDialog(Ask::kLeave, T(kTextLeaveQuestion));
      return;
    }
    // Decide and cancel come first: a pad set up with decide on one of the
    // menu's other buttons still plays.
    if (snap.IsDecidePushed(1)) {
      if (model_.Count() > 0) {
        Se(scene::kSeDecide);
        ChoosePlay();
      }
      return;
    }
    // Start opens the replay files: the viewer comes back here.
    if (snap.TestStartButton(1)) {
      Se(scene::kSeDecide);
      to_viewer_ = true;
      BeginLeave();
      return;
    }
    if (Pushed(snap, kButtonFilterNext) || Pushed(snap, kButtonFilterBack)) {
      model_.StepFilter(Pushed(snap, kButtonFilterNext) ? 1 : -1);
      Se(scene::kSeCursorMove);
      return;
    }
    if (MoveCursor(snap)) return;
    if (model_.Count() == 0) return;
    if (Pushed(snap, kButtonMark)) {
      model_.ToggleSelection();
      Se(scene::kSeCursorMove);
    } else if (Pushed(snap, kButtonProtect)) {
      Se(scene::kSeCursorMove);
      if (!model_.ToggleProtect()) OpenDialog(Ask::kNotice, T(kTextProtectLimit));
    } else if (Pushed(snap, kButtonDelete)) {
      Se(scene::kSeDecide);
      if (model_.TargetsHaveProtected()) {
        OpenDialog(Ask::kNotice, T(kTextDeleteProtected));
      } else {
        OpenDialog(Ask::kDelete, T(kTextDeleteQuestion));
      }
    } else if (Pushed(snap, kButtonWinner)) {
      mark_winner_ = !mark_winner_;
      Se(scene::kSeCursorMove);
    } else if (Pushed(snap, kButtonMatchInfo)) {
      match_info_ = !match_info_;
      Se(scene::kSeCursorMove);
    }
  }

  // Directions: a fresh press, or a held one repeating.
  bool MoveCursor(const input::CPadSnapshot& snap) {
    const uint8_t fresh = input::DirByte(snap.dir, 1);
    const uint8_t now = input::DirByte(snap.dir, 0);
    uint8_t dir = 0;
    bool is_fresh = false;
    if (fresh == 2 || fresh == 8 || fresh == 4 || fresh == 6) {
      dir = fresh;
      is_fresh = true;
      held_dir_ = fresh;
      held_frames_ = 0;
    } else if (now != 0 && now == held_dir_) {
      ++held_frames_;
      if (held_frames_ >= kRepeatDelay && (held_frames_ - kRepeatDelay) % kRepeatEvery == 0) dir = now;
    } else {
      held_dir_ = 0;
      held_frames_ = 0;
    }
    const int32_t delta = dir == 8 ? -1 : dir == 2 ? 1 : dir == 4 ? -kReplayMenuPage : dir == 6 ? kReplayMenuPage : 0;
    if (delta == 0) return false;
    if (model_.Move(delta, is_fresh)) Se(scene::kSeCursorMove);
    return true;
  }

  void ChoosePlay() {
    const int32_t slot = model_.CurrentSlot();
    if (slot < 0) return;
    const uint8_t* data = model_.image.data() + static_cast<size_t>(slot) * save::kRepDataSlotBytes;
    if (IsOnlineMatchKind(data[save::kRepDataMatchKindAt]) && !host_.OnlineReady()) {
      OpenDialog(Ask::kConnect, T(kTextConnectQuestion));
      return;
    }
    std::string why;
    // The slot's numbers are checked before anything is set up from them.
    if (!save::RepData_ReadSlotReplay(data, &play_header_, &play_replay_, nullptr, &why)) {
      std::fprintf(stderr, "%s: stored replay %d is refused: %s\n", save::RepData_FileName().c_str(), slot, why.c_str());
      OpenDialog(Ask::kNotice, "This replay cannot be played: " + why + ".");
      return;
    }
    // So are the numbers the battle looks up (the characters in the table,
    // the stage), while the player is still here to be told.
    if (!host_.CheckPlayback(play_header_, play_replay_, &why)) {
      std::fprintf(stderr, "%s: stored replay %d is refused: %s\n", save::RepData_FileName().c_str(), slot, why.c_str());
      OpenDialog(Ask::kNotice, "This replay cannot be played: " + why + ".");
      return;
    }
    play_slot_ = slot;
    play_slot_header_.assign(data, data + save::kRepDataHeaderBytes);
    if (HeaderWord(data) < save::kRepDataHeaderVersion) {
      OpenDialog(Ask::kOlderFormat, T(kTextOlderFormat));
      return;
    }
    BeginLeave();
  }

  void OpenDialog(Ask ask, const std::string& text) {
    CloseDialog();
    ask_ = ask;
    dialog_ = std::make_unique<scene::CSceneMessageDlg>();
    const bool question = ask == Ask::kLeave || ask == Ask::kDelete || ask == Ask::kOlderFormat || ask == Ask::kConnect;
    dialog_->Open(question ? scene::kDlgYesNo : scene::kDlgOk, 1);
    dialog_->SetPriority(900);
    dialog_->AddMessage(text.empty() ? " " : text.c_str(), -1);
    const int32_t pad = MenuPad();
    if (pad >= 0) {
      dialog_->SetInputSource(0, pad);
    } else {
      dialog_->SetInputSource(1, -1);
    }
    // A question starts on "no": a careless press keeps what is there.
    if (question) dialog_->SelectById(1);
    dialog_->BeginOpen();
    state_ = MenuState::kDialog;
  }

  void CloseDialog() {
    if (dialog_) dialog_->ReleaseInputLock();
    dialog_.reset();
    ask_ = Ask::kNone;
  }

  void UpdateDialog() {
    if (!dialog_) {
      state_ = MenuState::kList;
      return;
    }
    if (!(dialog_->IsIdle() && dialog_->result != scene::kDlgResultNone)) {
      dialog_->Update();
      if (!(dialog_->IsIdle() && dialog_->result != scene::kDlgResultNone)) return;
    }
    const bool yes = dialog_->result == scene::kDlgResultPositive;
    const Ask ask = ask_;
    CloseDialog();
    state_ = MenuState::kList;
    switch (ask) {
      case Ask::kLeave:
        if (yes) BeginLeave();
        break;
      case Ask::kDelete:
        if (yes) model_.DeleteTargets();
        break;
      case Ask::kOlderFormat:
        if (yes) {
          BeginLeave();
        } else {
          play_slot_ = -1;
        }
        break;
      case Ask::kNoticeLeave:
        model_.modified = false;
        play_slot_ = -1;
        BeginLeave();
        break;
      case Ask::kConnect:
        if (yes) {
          host_.StartOnlineConnect();
          state_ = MenuState::kConnecting;
        }
        break;
      case Ask::kNotice:
      case Ask::kNone: break;
    }
  }

  // The sign-in the connect question began: once online the chosen replay
  // goes on to its checks and plays; a sign-in that ended without it
  // leaves the player on the list.
  void UpdateConnecting() {
    if (online_step_ == 0) return;
    state_ = MenuState::kList;
    if (online_step_ > 0 && host_.OnlineReady()) ChoosePlay();
  }

  void BeginLeave() {
    // Online play the menu began ends before it leaves for anywhere but a
    // playback (whose battle goes on watching the connection).
    if (play_slot_ < 0 && online_step_ >= 0) {
      host_.EndOnline();
      state_ = MenuState::kEndingOnline;
      return;
    }
    state_ = MenuState::kLeaving;
    scene::StartColorFade(kFadeFrames);
    // The store is written back whole once, as the menu leaves, and only
    // when something in it changed.
    if (model_.modified && model_.image.size() == save::kRepDataBytes) {
      std::string message;
      if (!save::RepData_WriteStore(model_.image, &message)) {
        std::fprintf(stderr, "replay menu: the changes are not kept: %s\n", message.c_str());
      }
      model_.modified = false;
    }
  }

  scene::SceneChange UpdateLeaving() {
    if (scene::UpdateColorFade() != 0) return scene::SceneChange::Stay();
    model_.image.clear();
    model_.image.shrink_to_fit();
    model_.list.clear();
    model_.selection.clear();
    if (play_slot_ >= 0) {
      std::string why;
      const int32_t slot = play_slot_;
      play_slot_ = -1;
      if (host_.SetUpPlayback(play_header_, play_replay_, &why)) {
        // Online (the menu went online for this replay, or was already):
        // the playback is a local one with the players' online names.
        const int32_t kind = host_.OnlineReady() ? save::kReplayPlaybackLocalOnline : save::kReplayPlaybackLocal;
        if (play_slot_header_.size() == save::kRepDataHeaderBytes)
          save::ReplayPlayers_StartFromSlot(play_slot_header_.data(), kind);
        return scene::SceneChange::Enter(scene::scene_no::kVsScreen);
      }
      std::fprintf(stderr, "%s: stored replay %d is refused: %s\n", save::RepData_FileName().c_str(), slot, why.c_str());
    }
    if (to_viewer_) {
      to_viewer_ = false;
      return scene::SceneChange::EnterReplayViewerFromMenu();
    }
    return scene::SceneChange::Enter(scene::scene_no::kMainMenu);
  }

  // ---- drawing ----

  void DrawList() {
    Box(0, 80, 1280, 560, kBandColour, 2);
    // The filter's name between the page marks.
    std::string filter_name = model_.filter == 0   ? T(kTextFilterAll)
                              : model_.filter == 1 ? T(kTextFilterProtected)
                                                   : CharaName(host_, static_cast<uint32_t>(
                                                         model_.filter_charas[static_cast<size_t>(model_.filter - 2)]));
    Text(1052, 41, "< " + filter_name + " >", kWhite, 1);
    Text(545, 91, T(kTextHeadVersus), kWhite, 1);
    Text(475, 91, T(kTextHeadPlayer1), kWhite, 2);
    Text(615, 91, T(kTextHeadPlayer2), kWhite);
    Text(185, 91, T(kTextHeadNumber), kWhite);
    Text(829, 91, T(kTextHeadDate), kWhite, 1);
    const int32_t count = model_.Count();
    if (count == 0) {
      Text(640, 360, T(kTextEmpty), kWhite, 1);
    }
    for (int32_t i = 0; i < kReplayMenuRows && model_.top + i < count; ++i) {
      const int32_t index = model_.top + i;
      DrawRow(index, kRowsY + kRowPitch * i + 30);
    }
    if (count > 0) Box(120, kRowsY + kRowPitch * (model_.cursor - model_.top) + 20, 1080, 44, kCursorColour, 3);
    if (count > kReplayMenuRows) {
      // The scroll bar: the window's share of the list.
      const int32_t height = 420 * kReplayMenuRows / count;
      const int32_t y = 147 + (420 - height) * model_.top / (count - kReplayMenuRows);
      Box(1216, 147, 8, 420, 0x60FFFFFFu);
      Box(1216, y, 8, height, kWhite, 5);
    }
    // The notice bar: the buttons.
    Box(0, 650, 1280, 40, 0xC0000000u, 3);
    Text(40, 660, T(kTextHeader), kGold);
    Text(1240, 660, T(kTextHelp), kWhite, 2);
  }

  void DrawRow(int32_t index, int32_t y) {
    const int32_t slot_no = model_.list[static_cast<size_t>(index)];
    const uint8_t* slot = model_.image.data() + static_cast<size_t>(slot_no) * save::kRepDataSlotBytes;
    const bool is_protected = save::RepDataSlot_IsProtected(slot);
    char number[16];
    std::snprintf(number, sizeof number, "%03d", index + 1);
    Text(185, y, number, is_protected ? kGold : kWhite);
    if (is_protected) Box(157, y - 2, 18, 22, kMarkColour);
    for (int32_t marked : model_.selection) {
      if (marked == slot_no) Box(134, y + 2, 14, 14, kWhite);
    }
    const uint32_t p1 = HeaderWord(slot + save::kRepDataPlayerAt[0] + 16);
    const uint32_t p2 = HeaderWord(slot + save::kRepDataPlayerAt[1] + 16);
    // An online match's row is grey while the game is not online.
    const uint32_t ink = ReplayRow_IsGreyed(slot, host_.OnlineReady()) ? kGreyRow : kWhite;
    Text(545, y, T(kTextVersus), ink == kWhite ? kGold : ink, 1);
    Text(495, y, CharaName(host_, p1), ink, 2);
    Text(595, y, CharaName(host_, p2), ink);
    // Under each fighter, its player's label (or the match's kind).
    const ReplayRowTexts labels{T(kTextPlayer1Offline), T(kTextPlayer1), T(kTextPlayer2), T(kTextRanked),
                                T(kTextPlayerMatch),    T(kTextLobbyMatch), T(kTextRating)};
    Text(495, y + 22, ReplayRow_PlayerText(slot, 0, match_info_, labels), ink, 2);
    Text(595, y + 22, ReplayRow_PlayerText(slot, 1, match_info_, labels), ink);
    if (mark_winner_) {
      const int32_t winner = static_cast<int32_t>(HeaderWord(slot + save::kRepDataWinnerAt));
      if (winner == 0) Box(290, y + 2, 12, 12, kGold);
      if (winner == 1) Box(760, y + 2, 12, 12, kGold);
    }
    const uint8_t* t = slot + save::kRepDataSaveTimeAt;
    char date[48];
    std::snprintf(date, sizeof date, "%04u/%02u/%02u %02u:%02u", HeaderHalf(t), HeaderHalf(t + 2) % 100u, HeaderHalf(t + 6) % 100u,
                  HeaderHalf(t + 8) % 100u, HeaderHalf(t + 10) % 100u);
    Text(829, y, date, kGold, 1);
  }

  MenuState state_ = MenuState::kLoading;
  ReplayMenuModel model_;
  std::vector<std::string> texts_;
  std::unique_ptr<LoadedMenu> loading_;
  ReplayMenuHost& host_;
  scene::ReplaySession& session_;
  std::thread loader_;
  std::atomic<bool> loader_done_{false};
  bool loaded_ = false;
  std::unique_ptr<scene::CSceneMessageDlg> dialog_;
  Ask ask_ = Ask::kNone;
  int32_t frames_ = 0;
  // The connect dialog's word this frame: 1 online, 0 it runs (signing in,
  // an error shown, ending), -1 at rest.
  int32_t online_step_ = -1;
  int32_t play_slot_ = -1;
  // The chosen slot's 632-byte header: its player blocks fill the side
  // profiles the playback shows.
  std::vector<uint8_t> play_slot_header_;
  battle::ReplayHeader play_header_;
  battle::ReplayInputData play_replay_;
  uint8_t held_dir_ = 0;
  int32_t held_frames_ = 0;
  bool mark_winner_ = false;
  bool match_info_ = false;
  bool to_viewer_ = false;
};

}  // namespace

std::unique_ptr<scene::InputScene> MakeReplayMenuScene(ReplayMenuHost& host, scene::ReplaySession& session) {
  return std::make_unique<ReplayMenuScene>(host, session);
}

}  // namespace replay
