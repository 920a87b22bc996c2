/*
 * Runs and draws the ranking and replay boards, and hands calls for other screens to others_.
 * StartScreen opens a board, UpdateScreen advances it by one step per call until it returns false,
 * and ScreenResult then says how it ended. While a replay is downloaded, decided on or reported,
 * or another player's record is on show, UpdateScreen steps only that and the board beneath stands
 * still. keep_state_ and member_state_ tell which of these is going on, and each returns to 0 as
 * the board's choice is cleared. The part animations live from BuildParts to ReleaseParts; without
 * them the text and rows still draw.
 */
#include "netmenu/net_board_screen.h"

#include <algorithm>
#include <cstdio>

#include "gfx/draw_list.h"
#include "netmenu/net_draw_bits.h"
#include "netmenu/net_menu_worker.h"
#include "netwidgets/list_cursor.h"
#include "netwidgets/net_chara_files.h"
#include "netwidgets/net_chara_sprite.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"
#include "online/network_dialog.h"
#include "scene/glyph_draw.h"
#include "scene/sys_window.h"

namespace netmenu {

namespace {

constexpr int32_t kBoardRankingTextTable = 9;
// Rows of ranking.csv.
constexpr int32_t kBoardRowReplayKinds = 8;  // 8..11: the replay kinds
constexpr int32_t kBoardRowReplayCentre = 15;
constexpr int32_t kBoardRowPlayerOne = 25, kBoardRowPlayerTwo = 26;
constexpr int32_t kBoardRowRankTitle = 38, kBoardRowPlayerTitle = 39;
constexpr int32_t kBoardRowEveryone = 53, kBoardRowFriends = 54;
constexpr int32_t kBoardRowRankingHelp = 55, kBoardRowReplayHelp = 56;
constexpr int32_t kBoardRowLoading = 52;
constexpr int32_t kBoardRowPlaceholders = 63;  // 63..65: not asked, asked, not there; 63 also the empty board
constexpr int32_t kBoardRowNotRanked = 66, kBoardRowOwnLabel = 67;
constexpr int32_t kBoardRowVersus = 78;
constexpr int32_t kBoardRowDateTitle = 57;
constexpr int32_t kBoardRowAllCharacters = 92;

// The value column titles of each ranking kind.
constexpr int32_t kBoardValueTitleRows[kRankingBoardKinds] = {41, 16, 16, 42, 49, 45, 43, 40};

constexpr uint32_t kBoardWhite = 0xFFFFFFFFu;
constexpr uint32_t kBoardValueColour = 0xFFFFE860u;
constexpr uint32_t kBoardFilterColour = 0xFF40FDFFu;
constexpr uint32_t kBoardTitleColour = 0xFFB8D8F8u;
constexpr uint32_t kBoardOwnColour = 0xFF80FFA0u;
constexpr uint32_t kBoardPlateColour = 0x42000000u;  // black at 0.26 of full alpha
constexpr uint32_t kBoardDotOn = 0xFFFFFFFFu, kBoardDotOff = 0xFF506070u;
// Higher numbers lie on top: the row plates at 106, then the scroll bar, the cursor at 108 and the
// text at 109. The information window starts at 500 and the member board at 600, so a layer added
// for the board itself has to stay below 500.
constexpr int32_t kBoardLayerPlate = 106, kBoardLayerScroll = 107, kBoardLayerCursor = 108, kBoardLayerText = 109,
                  kBoardLayerTop = 102;
constexpr int32_t kBoardRowsLeft = 225, kBoardRowsWidth = 830;
constexpr int32_t kBoardOwnCentreY = 648;
constexpr int32_t kBoardOwnLabelSize = 13;
// Over the board and its help line.
constexpr int32_t kMemberBoardLayer = 600;

int32_t BoardRowY(int32_t r) { return BoardLayoutParts::RowCentreY(r); }

// The menu's part data (network00.pat) and the windows drawn from it: the
// index window shows the kind's cell, the sort window its plate.
constexpr int32_t kBoardPartsSet = 1;
constexpr const char* kBoardIndexWindow = "RankingWin_Index";
constexpr const char* kBoardSortWindow = "RankingWin_Sort";
constexpr const char* kBoardReplaySortWindow = "ReplayBoardWin_Sort";
constexpr int32_t kBoardIndexX = 640, kBoardIndexY = 96;
constexpr int32_t kBoardSortX = 1110, kBoardSortY = 46;
constexpr int32_t kBoardLayerWindow = 100;
constexpr int32_t kBoardFilterKeyLeftX = 938, kBoardFilterKeyRightX = 1224;
// The information window over the board, under the board's dialogs.
constexpr int32_t kInfoLayer = 500;
constexpr int32_t kInfoTop = 200, kInfoHeight = 320;
// The top byte is zero because DrawReplayInfo ORs the window's current alpha into it; alpha bits
// set here would spoil the fade.
constexpr uint32_t kInfoFrameColour = 0x00101830u;

// Replaces the alpha byte and keeps the animation's red, green and blue. The clamp comes before
// the shift: 300 becomes 255 and -5 becomes 0, where -5 unclamped would put 0xFB in the byte and
// show nearly opaque.
void BoardAnimeAlpha(scene::CPaniData_Anime* a, int32_t alpha) {
  const uint32_t v = static_cast<uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
  a->colour = (a->colour & 0x00FFFFFFu) | v << 24;
}

void BoardQuad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c, int32_t layer) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, c, c, c, c, layer, 1);
}

}  // namespace

// Phase 0 is at rest, 1 is the old value leaving and 2 the new one arriving; each moving phase
// lasts kBoardLayoutFrames calls. shown changes only between 1 and 2, so the old text stays until
// it has faded. want is read at rest only: if it goes from 3 to 4 and on to 5 during a slide, the
// slide to 4 is finished first, and the next call at rest starts a second one to 5 with the
// direction of that call.
void BoardMenuScreens::Slide::Step(int32_t want, int32_t direction) {
  if (phase == 0) {
    if (want == shown) return;
    next = want;
    dir = direction;
    phase = 1;
    frames = 0;
    return;
  }
  if (++frames < kBoardLayoutFrames) return;
  frames = 0;
  if (phase == 1) {
    shown = next;
    phase = 2;
  } else {
    phase = 0;
  }
}

// Phase 1 runs from 0 towards -20 * dir and phase 2 from 20 * dir back to 0, so with dir 1 the old
// value goes out to the left and the new one comes in from the right. Halfway through, that is -10
// and then 10. The product is taken before the division, as frames / kBoardLayoutFrames by itself
// would be 0 in integers.
int32_t BoardMenuScreens::Slide::XOffset() const {
  if (phase == 1) return -dir * 20 * frames / kBoardLayoutFrames;
  if (phase == 2) return dir * 20 * (kBoardLayoutFrames - frames) / kBoardLayoutFrames;
  return 0;
}

// Fades with the same phases as XOffset, so the text is at its faintest just when shown is
// exchanged and the jump from one side to the other is not seen.
int32_t BoardMenuScreens::Slide::Alpha() const {
  if (phase == 1) return 255 - 255 * frames / kBoardLayoutFrames;
  if (phase == 2) return 255 * frames / kBoardLayoutFrames;
  return 255;
}

BoardMenuScreens::BoardMenuScreens(const BoardScreenParts& parts, NetMenuScreens& others)
    : parts_(parts),
      others_(others),
      board_(parts.downloads, parts.dialog, parts.sounds, {}),
      member_board_(PlayerBoardParts{member_slot_, parts.sounds, parts.text, parts.cells, parts.characters,
                                     parts.faces, parts.cards,
                                     parts.resources != nullptr ? &parts.resources->ProfilePictures() : nullptr,
                                     parts.resources != nullptr ? &parts.resources->ActivityTable() : nullptr,
                                     parts.card_loader, parts.resources}) {
  // member_board_ was given this pointer from the constructor's argument, so clearing the copy in
  // parts_ does not take it away there; this class itself finds null from here on.
  parts_.cards = nullptr;
  // Without face files the sprites stay null, DrawFighter answers false, and the rows write the
  // character's name instead of a face.
  if (parts_.faces != nullptr) {
    const chardata::ColorEditPartLists* lists = parts_.characters != nullptr ? parts_.characters->PartLists() : nullptr;
    for (auto& sprite : sprites_) sprite = std::make_unique<netwidgets::CNetworkCharaSprite>(*parts_.faces, lists);
  }
}

BoardMenuScreens::~BoardMenuScreens() = default;

// Sets the sprite's character and colours again before each draw, so a slot need not last between
// frames, but two faces of one frame should not share one. In use are 0..9 for the rows, 14 for
// the player's own line, 15..24 for the second players of replay rows, and 10 and 25 for the
// information window. values[0] is the colour and the custom values follow from values[1]. False,
// from a failed check or from Draw itself, tells the caller to write the name. A negative layer
// means the board's text layer.
bool BoardMenuScreens::DrawFighter(int32_t slot, int32_t chara, const BoardColour& colour, int32_t x,
                                   int32_t centre_y, int32_t layer) const {
  if (slot < 0 || slot >= kSpriteSlots || sprites_[slot] == nullptr || chara < 0) return false;
  netwidgets::NetColorSelection selection;
  if (colour.valid) {
    selection.colour = colour.values[0];
    for (int32_t i = 0; i < netwidgets::kNetCustomColourValues; ++i) selection.custom[static_cast<size_t>(i)] = colour.values[i + 1];
  }
  sprites_[slot]->SetChara(chara, selection);
  return sprites_[slot]->Draw(x, centre_y - 24, 0, kBoardWhite, layer < 0 ? kBoardLayerText : layer);
}

// A negative arg asks the open board to leave instead of opening one; UpdateScreen then carries
// the closing through. Otherwise board_ has to be opened first, because BuildParts, the layout and
// both slides take their group, row and values from it.
void BoardMenuScreens::StartScreen(NetScreen screen, int32_t arg) {
  if (!IsBoard(screen)) {
    others_.StartScreen(screen, arg);
    return;
  }
  if (arg < 0) {
    board_.RequestLeave();
    return;
  }
  board_.SetCharacters(parts_.characters != nullptr ? parts_.characters->DisplayOrder() : std::vector<int32_t>{});
  const int32_t group = screen == NetScreen::kReplayBoard ? 1 : 0;
  board_.Open(group);
  BuildParts();
  layout_.Open(group, board_.cursor() - board_.top());
  // The slides take the board's present values at once, so a newly opened board does not slide
  // over from what the last one showed.
  title_.Reset(board_.kind());
  filter_.Reset(board_.SelectedCharacter());
  running_ = true;
  keep_state_ = 0;
  reopen_info_ = false;
  info_.Reset();
  // -1 means no replay is waiting to be played. It is cleared here because ScreenResult tests it
  // first and would go on answering 3 for the next board.
  play_slot_ = -1;
  std::printf("network menu: the %s board opens\n", group == 0 ? "ranking" : "replay");
  std::fflush(stdout);
}

// Returns whether the screen goes on. Once board_.Update has answered false, running_ stays false
// and further calls do nothing until StartScreen opens a board again.
bool BoardMenuScreens::UpdateScreen(NetScreen screen, const scene::MenuInput& input) {
  if (!IsBoard(screen)) return others_.UpdateScreen(screen, input);
  if (!running_) return false;
  // 1 is the download, 2 a message, 3 the information window. The call that ends this still
  // returns true without touching the board, so the input that closed a message or window is not
  // also read by the board in the same call.
  if (keep_state_ != 0) {
    StepReplayKeep(input);
    return true;
  }
  if (member_state_ != 0) {
    StepMemberBoard(input, parts_.buttons.Read());
    return true;
  }
  // The state tests keep the request from being repeated once the board is leaving or finished.
  // board_.Update still runs below, so the board closes by its ordinary steps.
  if (parts_.online != nullptr && parts_.online->LobbyJoinPending() && board_.state() != CNetRankingBoard::kLeaving &&
      board_.state() != CNetRankingBoard::kFinished) {
    std::printf("network menu: a lobby to join closes the board\n");
    std::fflush(stdout);
    board_.RequestLeave();
  }
  const BoardButtons buttons = parts_.buttons.Read();
  // State and kind are read before Update so that the change it makes can be seen afterwards: the
  // log line comes once, on the step from first download to browsing, and the title's direction
  // comes from comparing the kinds. With eight kinds, going from 7 to 0 matches (7 + 1) % 8 and
  // counts as a move to the right, while 0 to 7 does not match and gives -1.
  const int32_t before = board_.state();
  const int32_t kind = board_.kind();
  running_ = board_.Update(input, buttons);
  StepLayout();
  // The release waits until StepLayout is done, as that still updates the cursor's animations on
  // the last call.
  if (!running_) ReleaseParts();
  // A move to the right sends the old title out to the left.
  title_.Step(board_.kind(),
              board_.kind() == (kind + 1) % (board_.group() == 0 ? kRankingBoardKinds : kReplayBoardKinds) ? 1 : -1);
  // The direction counts only on the call that starts a slide; while the filter rests on the
  // selected character, Step returns before using it.
  filter_.Step(board_.SelectedCharacter(), buttons.held[4] ? 1 : -1);
  if (board_.state() == CNetRankingBoard::kBrowsing && before == CNetRankingBoard::kFirstDownload) {
    std::printf("network menu: the %s board shows %d entries (%s), board %d\n",
                board_.group() == 0 ? "ranking" : "replay", static_cast<int>(board_.total()),
                board_.mode() == 3 ? "friends" : "everyone", static_cast<int>(board_.SelectedBoard()));
    std::fflush(stdout);
  }
  if (board_.member_chosen()) OpenMemberBoard();
  if (board_.entry_chosen()) {
    // Only a successful Begin sets keep_state_ to 1, which is why StepReplayKeep and
    // StepReplayInfo use parts_.replays without a null test. With no keeper, or when Begin
    // refuses, the message is shown and the choice is cleared once it closes.
    if (parts_.replays != nullptr && parts_.replays->Begin(board_.chosen_replay(), board_.SelectedBoard())) {
      keep_state_ = 1;
    } else {
      std::fprintf(stderr, "network menu: the chosen replay cannot be downloaded\n");
      parts_.dialog.Open(kMsgReplayNotKept, kBoardDialogLayer, 0);
      keep_state_ = 2;
    }
  }
  return running_;
}

// Releases first, so that opening a board over another one's parts does not add the windows twice.
// Without loaded part data it returns early and windows_built_ stays false, which makes DrawParts
// do nothing. The replay board has its own cursor and filter window; the index window serves both
// boards.
void BoardMenuScreens::BuildParts() {
  ReleaseParts();
  if (parts_.resources == nullptr) return;
  netwidgets::NetPatternSet& set = parts_.resources->PatternSet(kBoardPartsSet);
  if (!set.IsLoaded()) {
    std::fprintf(stderr, "network menu: the board's part data is not loaded: no cursor or windows\n");
    return;
  }
  const bool replay = board_.group() == 1;
  cursor_anims_.Build(replay ? netwidgets::SlidingCursorKind::kReplay : netwidgets::SlidingCursorKind::kSort,
                      &set.Data());
  layout_.header().Build(&set.Data());
  // The replay cursor's row marks are not the board's.
  for (int32_t i = 0; i < netwidgets::kReplayRowMarks; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Cursor_Na_%d", static_cast<int>(i));
    if (scene::CPaniData_Anime* mark = cursor_anims_.Set().FindByName(name)) mark->SetView(0);
  }
  // One cell per board kind, chosen as it is drawn; the windows do not
  // play on their own.
  scene::AddAnimeFramesByFormat(scene::AddNamedAnime(&windows_, &set.Data(), kBoardIndexWindow, kRankingBoardKinds),
                                "network_ranking%03d", 0, kRankingBoardKinds, 1);
  scene::AddAnimeFramesByFormat(
      scene::AddNamedAnime(&windows_, &set.Data(), replay ? kBoardReplaySortWindow : kBoardSortWindow, 1),
      "ranking_sort_win%03d", 0, 1, 1);
  windows_built_ = true;
}

// May be called before anything was built or twice in a row: windows_ is finalized only if
// BuildParts reached its end, and the flag is cleared afterwards.
void BoardMenuScreens::ReleaseParts() {
  cursor_anims_.Release();
  layout_.header().Release();
  if (windows_built_) windows_.Finalize();
  windows_built_ = false;
}

void BoardMenuScreens::StepLayout() {
  // The frame follows the board: it closes as the board's layout does, and
  // the cursor follows the chosen row within the view.
  if (board_.layout_state() >= 2 && layout_.state() != BoardLayoutParts::kClosing &&
      layout_.state() != BoardLayoutParts::kClosed)
    layout_.BeginClose();
  // The layout wants the row within the view, not in the whole list: cursor 23 with top 20 gives
  // row 3. The clamp holds it to the ten rows if the cursor lies outside the view.
  layout_.SetCursorRow(std::clamp(board_.cursor() - board_.top(), 0, 9));
  layout_.Update();
  if (cursor_anims_.Loaded()) cursor_anims_.Set().Update();
}

// kind is the title's shown kind, not board_.kind(), so during a slide the index window changes
// its cell together with the title text. The frame, place, layer and alpha are set on every draw.
// The filter's window is hidden for kinds without characters, even while the layout would draw it.
void BoardMenuScreens::DrawParts(int32_t kind) const {
  if (!windows_built_) return;
  const bool replay = board_.group() == 1;
  if (scene::CPaniData_Anime* a = windows_.FindByName(kBoardIndexWindow)) {
    a->SetFrameIndex(std::clamp(kind, 0, kRankingBoardKinds - 1));
    a->SetPosition(kBoardIndexX, kBoardIndexY);
    a->SetPrio(kBoardLayerWindow);
    a->SetView(layout_.index_window().Drawn() ? 1 : 0);
    BoardAnimeAlpha(a, layout_.index_window().Alpha());
  }
  if (scene::CPaniData_Anime* a = windows_.FindByName(replay ? kBoardReplaySortWindow : kBoardSortWindow)) {
    a->SetPosition(kBoardSortX, kBoardSortY);
    a->SetPrio(kBoardLayerWindow);
    a->SetView(layout_.sort_window().Drawn() && BoardKindHasCharacters(board_.group(), kind) ? 1 : 0);
    BoardAnimeAlpha(a, layout_.sort_window().Alpha());
  }
  windows_.Render();
}

// The record is emptied and marked as loading before the request, so nothing of the player shown
// before remains. If the request cannot start, the board opens all the same with the error status.
// member_state_ becomes 1 only when a request is running, so StepMemberBoard may use
// parts_.players without a null test in that state; 2 means there is nothing to wait for.
void BoardMenuScreens::OpenMemberBoard() {
  const uint64_t user = board_.chosen_member();
  member_slot_.record = PlayerBoardRecord();
  member_slot_.record.status = PlayerBoardRecord::kLoading;
  if (parts_.players == nullptr || !parts_.players->Start(user)) {
    std::fprintf(stderr, "network menu: the record of player %llu cannot be asked for\n",
                 static_cast<unsigned long long>(user));
    member_slot_.record.status = PlayerBoardRecord::kError;
  }
  member_board_.Open(PlayerBoardScreen::kMemberBoard);
  member_state_ = member_slot_.record.status == PlayerBoardRecord::kLoading ? 1 : 2;
  std::printf("network menu: the member board of rank %d opens\n", static_cast<int>(board_.chosen_rank()));
  std::fflush(stdout);
}

void BoardMenuScreens::StepMemberBoard(const scene::MenuInput& input, const BoardButtons& buttons) {
  // The record is taken once, when the request has stopped running. Moving on to 2 keeps Take from
  // being called again and tells the closing below that no request is left to cancel.
  if (member_state_ == 1 && !parts_.players->Running()) {
    parts_.players->Take(&member_slot_.record);
    member_state_ = 2;
    std::printf("network menu: the member board shows %s (%s)\n",
                member_slot_.record.status == PlayerBoardRecord::kReady ? member_slot_.record.name.c_str() : "-",
                member_slot_.record.status == PlayerBoardRecord::kReady    ? "ready"
                : member_slot_.record.status == PlayerBoardRecord::kNoData ? "no data"
                                                                           : "error");
    std::fflush(stdout);
  }
  // A lobby chosen from outside closes the board, then the ranking board.
  if (parts_.online != nullptr && parts_.online->LobbyJoinPending() &&
      member_board_.state() != PlayerBoardScreen::kClosing && member_board_.state() != PlayerBoardScreen::kClosed)
    member_board_.BeginClose();
  member_board_.Update(input, buttons);
  // Nothing on another player's board acts yet: the request is dropped.
  member_board_.TakeActionRequest();
  if (!member_board_.finished()) return;
  // Still 1 here means the board was closed before the record arrived, so the request is given up.
  if (member_state_ == 1) parts_.players->Cancel();
  member_state_ = 0;
  // UpdateScreen opens the member board whenever board_ reports a chosen member; if the choice
  // were kept, the same record would open again.
  board_.ClearChosen();
  std::printf("network menu: the member board closes\n");
  std::fflush(stdout);
}

// State 1 goes to 3 when the replay passed, else to 2 with a message. State 3 goes to 0 on back or
// on a play that was kept, else to 2. State 2 returns to 3 after a save that worked and to 0
// otherwise. Each return to 0 comes with ClearChosen, because UpdateScreen begins a download
// whenever an entry is chosen.
void BoardMenuScreens::StepReplayKeep(const scene::MenuInput& input) {
  if (keep_state_ == 1) {
    if (parts_.replays->Step()) return;
    if (parts_.replays->Result() == 1) {
      // Downloaded and fit to keep: the player says what becomes of it.
      info_.Open(board_.chosen_replay(), true);
      keep_state_ = 3;
      return;
    }
    parts_.dialog.Open(kMsgReplayNotKept, kBoardDialogLayer, 0);
    reopen_info_ = false;
    keep_state_ = 2;
    return;
  }
  if (keep_state_ == 3) {
    StepReplayInfo(input);
    return;
  }
  if (parts_.dialog.Tick()) return;
  parts_.dialog.Close();
  if (reopen_info_) {
    // After a keep the window shows again on the same replay.
    reopen_info_ = false;
    // The entry is read from info_ after StepReplayInfo has reset it, so this depends on Reset
    // leaving the entry in place.
    info_.Open(info_.entry(), true);
    keep_state_ = 3;
    return;
  }
  keep_state_ = 0;
  board_.ClearChosen();
}

// The choice is read before Reset so that it cannot be lost. Saving and playing both keep the
// replay first, since a replay is played from its slot in the store. A play that could not be kept
// ends like a failed save: the message is shown, the window does not come back, and the board
// stays open.
void BoardMenuScreens::StepReplayInfo(const scene::MenuInput& input) {
  info_.Update(input.all.direction, input.all.entered, input.all.decide, input.all.cancel, parts_.sounds);
  if (!info_.finished()) return;
  const int32_t chosen = info_.chosen();
  info_.Reset();
  if (chosen == ReplayInfoWindow::kBack) {
    keep_state_ = 0;
    board_.ClearChosen();
    return;
  }
  int32_t slot = -1;
  const bool kept = parts_.replays->Keep(&slot);
  if (chosen == ReplayInfoWindow::kPlay && kept) {
    // The board leaves, and the menu plays the replay from its slot.
    play_slot_ = slot;
    keep_state_ = 0;
    board_.ClearChosen();
    board_.RequestLeave();
    std::printf("network menu: the replay in slot %d is to be played\n", static_cast<int>(slot));
    std::fflush(stdout);
    return;
  }
  parts_.dialog.Open(kept ? kMsgReplayKept : kMsgReplayNotKept, kBoardDialogLayer, 0);
  reopen_info_ = kept;
  keep_state_ = 2;
}

const char* BoardMenuScreens::InfoText(int32_t row) const {
  return parts_.tables != nullptr ? NetworkMenuTables::Row(parts_.tables->replay_info, row) : "";
}

void BoardMenuScreens::DrawReplayInfo() const {
  const int32_t alpha = info_.alpha();
  // Scales the window's alpha so that the panel ends at 0xF0, slightly see-through: 255 gives 240
  // and 128 gives 120.
  const uint32_t a = static_cast<uint32_t>(alpha * 0xF0 / 255) << 24;
  BoardQuad(0, kInfoTop, 1280, kInfoHeight, kInfoFrameColour | a, kInfoLayer);
  BoardQuad(0, kInfoTop, 1280, 2, kBoardTitleColour, kInfoLayer + 1);
  BoardQuad(0, kInfoTop + kInfoHeight - 2, 1280, 2, kBoardTitleColour, kInfoLayer + 1);
  // Until the window is fully open, and again while it closes, only the panel and its two edge
  // lines are drawn. Returning here is possible because the text state has not been changed or
  // saved yet.
  if (info_.state() != ReplayInfoWindow::kOpen) return;
  const ReplayEntry& e = info_.entry();
  netwidgets::NetworkText* text = parts_.text;
  netwidgets::NetworkTextState saved;
  if (text != nullptr) saved = text->State();
  // When it was recorded, then the two players with their fighters.
  if (e.year > 0) {
    char date[64];
    std::snprintf(date, sizeof date, "%s %04d/%02d/%02d %02d:%02d", InfoText(kReplayInfoRowRecorded), e.year, e.month,
                  e.day, e.hour, e.minute);
    DrawText(640, kInfoTop + 24, date, kBoardValueColour, kInfoLayer + 2, 1);
  }
  const int32_t players_y = kInfoTop + 92;
  for (int32_t side = 0; side < 2; ++side) {
    const ReplayPlayer& p = e.players[side];
    const uint32_t colour = board_.show_result() && e.winner == side ? kBoardValueColour : kBoardWhite;
    std::string who = p.name;
    // The faces' slots of the board's own rows are bound anew as they draw.
    const int32_t face_x = side == 0 ? 640 - 120 - 48 : 640 + 120;
    if (!DrawFighter(10 + 15 * side, p.chara, p.colour, face_x, players_y, kInfoLayer + 2))
      who += " (" + CharacterName(p.chara) + ")";
    if (side == 0) {
      DrawText(640 - 180, players_y - 9, who.c_str(), colour, kInfoLayer + 2, 2);
    } else {
      DrawText(640 + 180, players_y - 9, who.c_str(), colour, kInfoLayer + 2, 0);
    }
  }
  DrawText(640, players_y - 9, Cell(kBoardRowVersus), kBoardValueColour, kInfoLayer + 2, 1);
  // The items (play only when offered), the cursor's on its plate.
  int32_t y = kInfoTop + 150;
  // The text row follows the item's number, not its place on the screen, so the rows from
  // kReplayInfoRowSave on must be in the order of the window's items. y moves on only for an item
  // that is drawn: the first stands at 350 and the next at 390, and leaving out play makes no gap.
  for (int32_t item = 0; item < ReplayInfoWindow::kItems; ++item) {
    if (item == ReplayInfoWindow::kPlay && !info_.allow_play()) continue;
    const bool on = info_.cursor() == item;
    if (on) BoardQuad(640 - 160, y - 4, 320, 32, 0xA0305080u, kInfoLayer + 1);
    DrawText(640, y, InfoText(kReplayInfoRowSave + item), on ? kBoardValueColour : kBoardWhite, kInfoLayer + 2, 1);
    y += 40;
  }
  DrawText(640, kInfoTop + kInfoHeight - 30, InfoText(kReplayInfoRowHelp), kBoardTitleColour, kInfoLayer + 2, 1);
  if (text != nullptr) text->State() = saved;
}

// 3 asks for the replay in play_slot_ to be played. It is tested before leave_result because a
// board that closes for a replay leaves too, and its own result would hide the request.
int32_t BoardMenuScreens::ScreenResult(NetScreen screen) {
  if (!IsBoard(screen)) return others_.ScreenResult(screen);
  if (play_slot_ >= 0) return 3;
  return board_.leave_result() == 1 ? 1 : 0;
}

// The information window and the member board go over the board by their layers. The dialog is
// left out in keep state 3, where the information window takes the player's answer.
void BoardMenuScreens::DrawScreen(NetScreen screen) {
  if (!IsBoard(screen)) {
    others_.DrawScreen(screen);
    return;
  }
  DrawBoard();
  if (member_state_ != 0) member_board_.Draw(kMemberBoardLayer);
  if (keep_state_ == 3) DrawReplayInfo();
  if (board_.state() == CNetRankingBoard::kFailed || board_.state() == CNetRankingBoard::kJump ||
      (keep_state_ != 0 && keep_state_ != 3))
    parts_.dialog.Draw();
}

BoardScrollBarShape BoardScrollBarOf(bool ranking, int32_t total, int32_t top) {
  BoardScrollBarShape bar;
  // Eight rows' pitch (nine on the replay board) less 16, times 0.805.
  bar.track = ranking ? 373 : 421;
  bar.units = std::max(total, 0);
  bar.first = std::max(top, 0);
  // The whole board in at most 1000 steps.
  if (total >= 1000) {
    // The product is made in 64 bits, since a first row above 2147483 times 1000 would overflow
    // 32. Row 500 of 2500 becomes step 200 of 1000.
    bar.first = static_cast<int32_t>(static_cast<int64_t>(bar.first) * 1000 / total);
    bar.units = 1000;
  }
  // An empty board gets no knob values, and DrawBoard draws the knob only when units is above 0.
  // The knob is never shorter than 12, however long the board is. max(units - shown, 1) avoids
  // dividing by zero when all rows fit. The rows shown are not scaled down with the total, so
  // first can pass units - shown (row 4990 of 5000 becomes 998); the last min then keeps the knob
  // from running off the track.
  if (bar.units > 0) {
    const int32_t shown = std::min(kBoardScrollRows, bar.units);
    bar.knob = std::max(12, bar.track * shown / bar.units);
    const int32_t y = kBoardScrollTop + (bar.track - bar.knob) * bar.first / std::max(bar.units - shown, 1);
    bar.knob_y = std::min(y, kBoardScrollTop + bar.track - bar.knob);
  }
  return bar;
}

// Gives an empty string for a missing table or cell, never null, so the result can go into a
// std::string as CharacterName does; DrawText draws nothing for it.
const char* BoardMenuScreens::Cell(int32_t row) const {
  const char* s = parts_.cells != nullptr ? parts_.cells->TableCell(kBoardRankingTextTable, row) : nullptr;
  return s != nullptr ? s : "";
}

std::string BoardMenuScreens::CharacterName(int32_t chara) const {
  // Tested before the check for negative numbers, so the entry for all characters gets its title
  // whatever its number is.
  if (chara == kBoardAllCharacters) return Cell(kBoardRowAllCharacters);
  if (parts_.characters == nullptr || chara < 0) return std::string();
  return parts_.characters->ShortName(chara);
}

// align 0 puts the left edge at x, 1 centres on x, and other values put the right edge there.
// Colour and raw mode are put back after the draw, so one text cannot change the next; the size is
// whatever the caller has set.
void BoardMenuScreens::DrawText(int32_t x, int32_t y, const char* s, uint32_t colour, int32_t layer,
                                int32_t align, bool raw) const {
  netwidgets::NetworkText* text = parts_.text;
  if (text == nullptr || s == nullptr || *s == '\0') return;
  const uint32_t saved = text->State().textColour;
  text->State().textColour = colour;
  // A rate's "%" would open a grade tag and drop itself.
  const bool was_raw = text->State().rawText;
  if (raw) text->SetRawText(true);
  if (align == 0) {
    text->DrawNetworkText(x, y, s, layer);
  } else if (align == 1) {
    text->DrawNetTextCentered(x, y, s, layer);
  } else {
    text->DrawNetTextRightAligned(x, y, s, layer);
  }
  if (raw) text->SetRawText(was_raw);
  text->State().textColour = saved;
}

// State 4 is a full entry. States 1 to 3 have a placeholder, taken from row 63 on, so state 2
// reads row 64; other states draw nothing. The own line shows no rank beside a placeholder. The
// offsets 110, 260, 600, 690 and 800 are also those of the column titles in DrawBoard and have to
// be changed in both places.
void BoardMenuScreens::DrawRankingRow(const RankingEntry& e, int32_t cy, bool own_line, int32_t slot) const {
  const int32_t ty = cy - 9;
  const int32_t kind = board_.kind();
  const uint32_t name_colour = e.own ? kBoardOwnColour : kBoardWhite;
  char rank[16];
  std::snprintf(rank, sizeof rank, "%d", static_cast<int>(e.rank));
  if (e.state >= 1 && e.state <= 3) {
    if (!own_line) DrawText(kBoardRowsLeft + 110, ty, rank, kBoardWhite, kBoardLayerText, 2);
    DrawText(kBoardRowsLeft + 210, ty, Cell(kBoardRowPlaceholders + e.state - 1), kBoardTitleColour, kBoardLayerText,
             0);
    return;
  }
  if (e.state != 4) return;
  DrawText(kBoardRowsLeft + 110, ty, rank, kBoardWhite, kBoardLayerText, 2);
  // The fighter the entry was made with, beside the name.
  if (!DrawFighter(slot, e.chara, e.colour, kBoardRowsLeft + 150, cy))
    DrawText(kBoardRowsLeft + 140, ty, CharacterName(e.chara).c_str(), kBoardTitleColour, kBoardLayerText, 0);
  DrawText(kBoardRowsLeft + 260, ty, e.name, name_colour, kBoardLayerText, 0);
  const std::string value = RankingValueText(kind, e);
  if (kind == 1 || kind == 2) {
    DrawText(kBoardRowsLeft + 600, ty, FormatGroupedCount(BoardWins(e)).c_str(), kBoardValueColour, kBoardLayerText, 1);
    DrawText(kBoardRowsLeft + 690, ty, FormatGroupedCount(BoardLosses(e)).c_str(), kBoardValueColour, kBoardLayerText,
             1);
    const std::string rate = BoardWinRate(e) + "%";
    DrawText(kBoardRowsLeft + 800, ty, rate.c_str(), kBoardValueColour, kBoardLayerText, 2, true);
  } else {
    DrawText(kBoardRowsLeft + 800, ty, value.c_str(), kBoardValueColour, kBoardLayerText, 2);
  }
}

void BoardMenuScreens::DrawReplayRow(const ReplayEntry& e, int32_t cy, int32_t slot) const {
  const int32_t ty = cy - 9;
  char rank[16];
  std::snprintf(rank, sizeof rank, "%d", static_cast<int>(e.rank));
  DrawText(kBoardRowsLeft + 60, ty, rank, kBoardWhite, kBoardLayerText, 2);
  if (e.state >= 1 && e.state <= 3) {
    DrawText(kBoardRowsLeft + 160, ty, Cell(kBoardRowPlaceholders + e.state - 1), kBoardTitleColour, kBoardLayerText,
             0);
    return;
  }
  if (e.state != 4) return;
  const int32_t centre = 640;
  for (int32_t side = 0; side < 2; ++side) {
    const ReplayPlayer& p = e.players[side];
    // The winner is coloured only when the board is set to show results, so that a replay's
    // outcome is not given away otherwise.
    const bool won = board_.show_result() && e.winner == side;
    const uint32_t colour = won ? kBoardValueColour : kBoardWhite;
    // The fighter's face beside the name, on the side away from the
    // versus mark; the name alone says who fought without faces.
    const int32_t width = parts_.text != nullptr ? parts_.text->GetNetworkTextWidth(p.name) : 0;
    // The name's width decides where the face stands, so it has to be measured at the size the
    // name is drawn with. For a width of 100 the left name covers 500..600 and its face starts at
    // 444; the right name covers 680..780 and its face starts at 788. With 48 for a face, both
    // have a gap of 8.
    const int32_t face_x = side == 0 ? centre - 40 - width - 56 : centre + 40 + width + 8;
    std::string who = p.name;
    if (!DrawFighter(slot + 15 * side, p.chara, p.colour, face_x, cy)) who += " (" + CharacterName(p.chara) + ")";
    if (side == 0) {
      DrawText(centre - 40, ty, who.c_str(), colour, kBoardLayerText, 2);
    } else {
      DrawText(centre + 40, ty, who.c_str(), colour, kBoardLayerText, 0);
    }
  }
  DrawText(centre, ty, Cell(kBoardRowVersus), kBoardValueColour, kBoardLayerText, 1);
  if (e.year > 0) {
    char date[40];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d  %02d:%02d", e.year, e.month, e.day, e.hour, e.minute);
    DrawText(kBoardRowsLeft + kBoardRowsWidth - 10, ty, date, kBoardValueColour, kBoardLayerText, 2);
  }
}

void BoardMenuScreens::DrawBoard() const {
  netwidgets::NetworkText* text = parts_.text;
  netwidgets::NetworkTextState saved;
  if (text != nullptr) {
    // The whole text state is saved because the size is changed here and again for the own line's
    // label; it is put back at the end for whatever draws next.
    saved = text->State();
    text->SetTextDrawSize(18);
  }
  // 0 is opening, 1 open, 2 closing, 3 closed. The alpha fades titles, arrows and help line; the
  // rows are not faded but appear only when the layout is open.
  const int32_t ls = board_.layout_state();
  const int32_t frames = board_.layout_frames();
  int32_t alpha = 255;
  if (ls == 0) alpha = 255 * frames / kBoardLayoutFrames;
  if (ls == 2) alpha = 255 - 255 * frames / kBoardLayoutFrames;
  if (ls == 3) alpha = 0;
  const bool ranking = board_.group() == 0;
  const int32_t kind = board_.kind();
  // The board's title, the filter's character, the view.
  // The title window: the board's name between its arrows, sliding
  // sideways when the kind changes; the filter window: the character.
  const int32_t shown_kind = std::clamp(title_.shown, 0, kRankingBoardKinds - 1);
  // The ranking kinds are the table's first rows, so the kind is its own row; the replay kinds
  // start at row 8, so replay kind 2 reads row 10. The min keeps a larger number within the replay
  // titles.
  const int32_t title_row = ranking ? shown_kind : kBoardRowReplayKinds + std::min(shown_kind, kReplayBoardKinds - 1);
  DrawText(640 + title_.XOffset(), 89, Cell(title_row), ScaleAlpha(kBoardWhite, alpha * title_.Alpha() / 255), 101, 1);
  scene::DrawArrowLeft(393, 83, ScaleAlpha(kBoardWhite, alpha), 101);
  scene::DrawArrowRight(855, 83, ScaleAlpha(kBoardWhite, alpha), 101);
  if (BoardKindHasCharacters(board_.group(), kind)) {
    DrawText(1110 + filter_.XOffset(), 37, CharacterName(filter_.shown).c_str(),
             ScaleAlpha(kBoardFilterColour, alpha * filter_.Alpha() / 255), kBoardLayerTop, 1);
    // The keys that page the character stand at the filter window's ends.
    if (layout_.sort_window().Drawn()) {
      const gfx::DxTexHandle keys = scene::GetGuideIconTexture();
      const uint32_t white = ScaleAlpha(kBoardWhite, alpha);
      scene::DrawGlyphTextAligned(kBoardFilterKeyLeftX, 37, "%L1%", keys, white, kBoardLayerTop, false, 100, 100, 0);
      scene::DrawGlyphTextAligned(kBoardFilterKeyRightX, 37, "%R1%", keys, white, kBoardLayerTop, false, 100, 100, 0);
    }
  }
  DrawText(1110, 100, Cell(board_.mode() == 3 ? kBoardRowFriends : kBoardRowEveryone),
           ScaleAlpha(kBoardTitleColour, alpha), kBoardLayerTop, 1);
  if (ranking) {
    // The eight board dots, the current one lit.
    const int32_t n = kRankingBoardKinds;
    // Eight cells of 16 with gaps of 2 make 142, so the strip starts at 640 - 71 = 569. Each dot
    // is 10 wide and set in by 3 to stand in the middle of its cell, the first at 572.
    const int32_t width = 16 * n + 2 * (n - 1);
    const int32_t dots = layout_.dots().Alpha();
    if (layout_.dots().Drawn()) {
      for (int32_t i = 0; i < n; ++i)
        BoardQuad(640 - width / 2 + i * 18 + 3, 120 - 5, 10, 10,
                  ScaleAlpha(i == kind ? kBoardDotOn : kBoardDotOff, dots), 103);
    }
  }
  layout_.header().Draw();
  DrawParts(shown_kind);
  // The title strip and the column titles.
  if (layout_.title_strip().Drawn())
    BoardQuad(224, 152, 832, 3, ScaleAlpha(kBoardTitleColour, layout_.title_strip().Alpha()), kBoardLayerTop);
  const uint32_t title = ScaleAlpha(kBoardTitleColour, alpha);
  if (ranking) {
    DrawText(kBoardRowsLeft + 110, 128, Cell(kBoardRowRankTitle), title, kBoardLayerTop, 2);
    DrawText(kBoardRowsLeft + 260, 128, Cell(kBoardRowPlayerTitle), title, kBoardLayerTop, 0);
    if (kind == 1 || kind == 2) {
      DrawText(kBoardRowsLeft + 600, 128, Cell(16), title, kBoardLayerTop, 1);
      DrawText(kBoardRowsLeft + 690, 128, Cell(17), title, kBoardLayerTop, 1);
      DrawText(kBoardRowsLeft + 800, 128, Cell(44), title, kBoardLayerTop, 2);
    } else {
      DrawText(kBoardRowsLeft + 800, 128, Cell(kBoardValueTitleRows[kind]), title, kBoardLayerTop, 2);
    }
  } else {
    DrawText(640 - 150, 128, Cell(kBoardRowPlayerOne), title, kBoardLayerTop, 2);
    DrawText(640, 128, Cell(kBoardRowReplayCentre), title, kBoardLayerTop, 1);
    DrawText(640 + 150, 128, Cell(kBoardRowPlayerTwo), title, kBoardLayerTop, 0);
    DrawText(kBoardRowsLeft + kBoardRowsWidth - 10, 128, Cell(kBoardRowDateTitle), title, kBoardLayerTop, 2);
  }
  // A failed board keeps its rows behind the dialog, whatever the layout is doing.
  if (ls == 1 || board_.state() == CNetRankingBoard::kFailed) {
    std::vector<RankingEntry> rows;
    std::vector<ReplayEntry> replays;
    const int32_t status = board_.BuildVisibleRows(&rows, &replays);
    const int32_t n = static_cast<int32_t>(ranking ? rows.size() : replays.size());
    // The order of the tests matters: 7 is the empty board and would otherwise fall under the last
    // case, which takes 4 and up. The same text serves a loaded board without rows. Below 2
    // nothing is written.
    if (status == 2 || status == 3) {
      DrawText(640, 350, Cell(kBoardRowLoading), kBoardWhite, kBoardLayerText, 1);
    } else if (status == 7 || (status >= 4 && n == 0)) {
      DrawText(640, 350, Cell(kBoardRowPlaceholders), kBoardWhite, kBoardLayerText, 1);
    } else if (status >= 4) {
      // The cursor's animation where the layout's cursor stands.
      if (cursor_anims_.Loaded() && layout_.cursor().Drawn()) {
        if (scene::CPaniData_Anime* c = cursor_anims_.Set().FindByName("Cursor")) {
          c->SetPosition(layout_.CursorX(), layout_.CursorY());
          c->SetPrio(kBoardLayerCursor);
          BoardAnimeAlpha(c, layout_.cursor().Alpha());
          cursor_anims_.Set().Render();
        }
      }
      // More than ten rows must not be drawn, because the row number is also the face slot: 10
      // belongs to the information window, 14 to the own line, and 15 on to the second players.
      for (int32_t i = 0; i < n && i < 10; ++i) {
        BoardQuad(kBoardRowsLeft, 60 * i + 164, kBoardRowsWidth, 56, kBoardPlateColour, kBoardLayerPlate);
        if (ranking) {
          DrawRankingRow(rows[static_cast<size_t>(i)], BoardRowY(i), false, i);
        } else {
          DrawReplayRow(replays[static_cast<size_t>(i)], BoardRowY(i), i);
        }
      }
      const BoardScrollBarShape bar = BoardScrollBarOf(ranking, board_.total(), board_.top());
      BoardQuad(kBoardScrollX + 2, kBoardScrollTop, 6, bar.track, 0x80203040u, kBoardLayerScroll);
      if (bar.units > 0) BoardQuad(kBoardScrollX, bar.knob_y, 10, bar.knob, 0xFFA0D8FFu, kBoardLayerScroll);
    }
    // The player's own entry on its own line.
    if (ranking) {
      BoardQuad(kBoardRowsLeft, kBoardOwnCentreY - 28, kBoardRowsWidth, 56, 0x60102848u, kBoardLayerPlate);
      // The label sits small at the plate's top left, clear of the rank
      // under it.
      if (text != nullptr) text->SetTextDrawSize(kBoardOwnLabelSize);
      DrawText(kBoardRowsLeft + 8, kBoardOwnCentreY - 27, Cell(kBoardRowOwnLabel), kBoardTitleColour, kBoardLayerText,
               0);
      // Back to the size of the rows, since the own entry is drawn by the same DrawRankingRow.
      if (text != nullptr) text->SetTextDrawSize(18);
      // 8 means the own entry is there, 7 and 9 that the player is not ranked. In the other states
      // the line shows the text of a row that has been asked for.
      const int32_t own = board_.own_state();
      if (own == 8) {
        DrawRankingRow(board_.own_entry(), kBoardOwnCentreY, true, 14);
      } else if (own == 7 || own == 9) {
        DrawText(kBoardRowsLeft + 210, kBoardOwnCentreY - 9, Cell(kBoardRowNotRanked), kBoardTitleColour,
                 kBoardLayerText, 0);
      } else {
        DrawText(kBoardRowsLeft + 210, kBoardOwnCentreY - 9, Cell(kBoardRowPlaceholders + 1), kBoardTitleColour,
                 kBoardLayerText, 0);
      }
    }
  }
  DrawText(640, 688, Cell(ranking ? kBoardRowRankingHelp : kBoardRowReplayHelp), ScaleAlpha(kBoardTitleColour, alpha),
           kBoardLayerTop, 1);
  if (text != nullptr) text->State() = saved;
}

}  // namespace netmenu
