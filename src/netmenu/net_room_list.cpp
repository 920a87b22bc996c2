#include "netmenu/net_room_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "gfx/draw_list.h"
#include "gfx/language_font.h"
#include "netmenu/net_player_match_menus.h"
#include "netmenu/net_player_match_steps.h"
#include "netmenu/net_ranking_board.h"
#include "netmenu/net_room_extra_menu.h"
#include "netmenu/net_room_popup.h"
#include "netmenu/net_room_screen.h"
#include "netwidgets/list_cursor.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"
#include "online/network_dialog.h"
#include "online/room_layer.h"
#include "online/room_list.h"

namespace netmenu {

namespace {

// The create menu's rows the keys read.
constexpr int32_t kMembersRow = 3;
constexpr int32_t kRoundsRow = 5;
constexpr int32_t kLowestGradeRow = 6;
constexpr int32_t kHighestGradeRow = 7;
// The search's rule words count from 1 as the filter writer names them.
constexpr int32_t kSearchMode = 0;
// The page: its cues, the message of a search that found nothing, the
// rows' plate and the layer its texts go on.
constexpr int32_t kCueMove = 150;
constexpr int32_t kCueDecide = 156;
constexpr int32_t kCueCancel = 143;
constexpr int32_t kMsgNoRoom = 78;
constexpr int32_t kPlateX = 225;
constexpr int32_t kPlateW = 830;
constexpr int32_t kPlateH = 56;
constexpr int32_t kListLayer = 120;
// The plates: a faint white, the highlighted one a light blue.
constexpr uint32_t kPlateColour = 0x42FFFFFFu;
constexpr uint32_t kCursorPlateColour = 0x8C5A96DCu;
// A room the player cannot enter: a fainter plate, its words grey.
constexpr uint32_t kGreyPlateColour = 0x1EFFFFFFu;
constexpr uint32_t kGreyTextColour = 0xFF808080u;

// The room as the link gives it, its screen's cues played as the menus'
// own ("normal_se").
class SoundedRoomLink final : public RoomScreenLink {
 public:
  SoundedRoomLink(RoomScreenLink& room, netwidgets::MenuSounds& sounds) : room_(room), sounds_(sounds) {}
  RoomScreenView View() override { return room_.View(); }
  void StepPad(const online::RoomPadInput& pad) override { room_.StepPad(pad); }
  bool ChooseFighter(int32_t chara, int32_t colour) override { return room_.ChooseFighter(chara, colour); }
  void ApplySetRules(const RoomSetRules& rules) override { room_.ApplySetRules(rules); }
  void SetUpDone() override { room_.SetUpDone(); }
  bool BeginVersusSelect() override { return room_.BeginVersusSelect(); }
  void MemberEventDone() override { room_.MemberEventDone(); }
  void AnswerTraining(bool accepted) override { room_.AnswerTraining(accepted); }
  void StartTrainingAsk() override { room_.StartTrainingAsk(); }
  void SendTurnReady(bool ready) override { room_.SendTurnReady(ready); }
  void PlaySound(int32_t element) override { sounds_.PlayNormal(element); }
  bool RemoveMember(int32_t slot, uint64_t id) override { return room_.RemoveMember(slot, id); }
  bool OfferOwnerRole(int32_t slot, uint64_t id) override { return room_.OfferOwnerRole(slot, id); }
  void EndOwnerOffer() override { room_.EndOwnerOffer(); }
  void SendChat(int32_t category, int32_t index) override { room_.SendChat(category, index); }
  bool TakeChat(int32_t slot, int32_t* category, int32_t* index) override {
    return room_.TakeChat(slot, category, index);
  }
  void ShareSettings(const online::CNetLobbyInfo& settings) override { room_.ShareSettings(settings); }
  bool ChangeSettings(const online::CNetLobbyInfo& settings) override { return room_.ChangeSettings(settings); }

 private:
  RoomScreenLink& room_;
  netwidgets::MenuSounds& sounds_;
};

void SetInt(online::IntAttributes* ints, int32_t attribute, int32_t value) {
  const int32_t slot = attribute - online::kIntKeyBase;
  ints->set[slot] = true;
  ints->value[slot] = value;
}

// The member band of a member count: 1 two, 2 three to five, 3 six to nine.
int32_t MemberBand(int32_t members) { return members <= 2 ? 1 : members <= 5 ? 2 : 3; }

// Rounds and spectators as the room settings count them: 0 stays, 1..4
// become 4..1.
int32_t Reversed(int32_t v) { return v >= 1 && v <= 4 ? 5 - v : 0; }

// A room's ping as its row shows it: not measured yet "-", failed "?".
std::string PingText(int32_t ping_ms) {
  if (ping_ms == 0) return "-";
  if (ping_ms < 0) return "?";
  return std::to_string(ping_ms) + " ms";
}

// Held directions repeat on the first frame, the 24th and every fourth
// after.
bool RepeatFrame(int32_t held) { return held == 1 || (held >= 24 && (held - 24) % 4 == 0); }

// The direction held (8 up, 2 down).
int32_t DirOf(uint8_t byte) { return byte == 8 ? -1 : byte == 2 ? 1 : 0; }

}  // namespace

// ---- keys

online::SessionPublication PlayerMatchRoom(const int32_t values[kRoomKeyValues], const std::string& name,
                                           const std::string& comment, int32_t level, int32_t version) {
  const int32_t members = std::clamp(values[kMembersRow] + 2, 2, online::kRoomSlots);
  online::IntAttributes ints;
  SetInt(&ints, 7, online::SearchKey_Value(online::SearchKey_ModePart(kSearchMode), version, false));
  SetInt(&ints, 8, MemberBand(members));
  SetInt(&ints, 9, values[kLowestGradeRow]);
  SetInt(&ints, 10, values[kHighestGradeRow]);
  SetInt(&ints, 11, online::RoomRule_ToIndex(level));
  SetInt(&ints, 12, Reversed(values[kRoundsRow]));
  online::RoomGlobals info;
  std::memcpy(info.text, name.data(), std::min(name.size(), sizeof info.text - 1));
  return online::PlayerMatchPublication(members, ints, comment.substr(0, online::kLobbyNameCut), info);
}

online::MatchSearchConditions PlayerMatchSearch(const int32_t c[11], const std::string& keyword, int32_t level,
                                                int32_t version) {
  // C1..C11 of the search result record are its values 0..10.
  auto C = [c](int32_t n) { return c[n - 1]; };
  online::MatchSearchConditions s;
  s.match_type = online::kOnlineMatchPlayer;
  online::RoomSearchGlobals& g = s.player.filters;
  g.mode = kSearchMode;
  const int32_t rules[13] = {C(11), C(4), C(5), level, Reversed(C(2)), Reversed(C(3)), C(1), 5, C(8),
                             C(9),  C(6), C(7), C(10)};
  std::copy(std::begin(rules), std::end(rules), g.rules);
  g.key_number = version;
  std::memcpy(g.name, keyword.data(), std::min(keyword.size(), sizeof g.name - 1));
  s.player.search_text = keyword.substr(0, kKeywordBytes);
  s.player.show_blocked = C(11);
  s.player.connection = C(6);
  return s;
}

bool RoomPassesFilters(const online::IntAttributes& ints, const online::MatchSearchConditions& search) {
  online::SearchFilterEntry filters[7];
  const int32_t n = search.player.filters.BuildFilters(search.player.beta, filters);
  for (int32_t i = 0; i < n; ++i) {
    const online::SearchFilterEntry& f = filters[i];
    const int32_t slot = f.attribute - online::kIntKeyBase;
    if (slot < 0 || slot >= online::kAttributeSlots || !ints.set[slot]) return false;
    const int32_t v = ints.value[slot];
    if (f.comparison == online::kFilterEqual && v != f.number) return false;
    if (f.comparison == online::kFilterLowerBound && v < f.number) return false;
    if (f.comparison == online::kFilterUpperBound && v > f.number) return false;
  }
  return true;
}

// ---- the page

void RoomListPage::Open(std::vector<RoomListEntry> rooms) {
  rooms_ = std::move(rooms);
  if (static_cast<int32_t>(rooms_.size()) > online::kRoomListRooms) rooms_.resize(online::kRoomListRooms);
  cursor_ = top_ = held_ = held_dir_ = 0;
  empty_notice_ = rooms_.empty();
  shown_ = true;
  if (empty_notice_) dialog_.Open(kMsgNoRoom, RoomListProcess::kDialogLayer, 0);
}

bool RoomListPage::Refresh(std::vector<RoomListEntry> rooms) {
  if (!shown_ || empty_notice_) return false;
  if (static_cast<int32_t>(rooms.size()) > online::kRoomListRooms) rooms.resize(online::kRoomListRooms);
  bool changed = rooms.size() != rooms_.size();
  for (size_t i = 0; !changed && i < rooms.size(); ++i)
    changed = rooms[i].index != rooms_[i].index || rooms[i].unavailable != rooms_[i].unavailable;
  const int32_t at = Highlighted() != nullptr ? Highlighted()->index : -1;
  rooms_ = std::move(rooms);
  const int32_t n = static_cast<int32_t>(rooms_.size());
  int32_t cursor = n > 0 ? std::min(cursor_, n - 1) : 0;
  for (int32_t i = 0; i < n; ++i) {
    if (rooms_[static_cast<size_t>(i)].index == at) cursor = i;
  }
  cursor_ = cursor;
  if (cursor_ < top_) top_ = cursor_;
  if (cursor_ >= top_ + kRows) top_ = cursor_ - kRows + 1;
  return changed;
}

const RoomListEntry* RoomListPage::Highlighted() const {
  return cursor_ >= 0 && cursor_ < static_cast<int32_t>(rooms_.size()) ? &rooms_[static_cast<size_t>(cursor_)]
                                                                        : nullptr;
}

void RoomListPage::MarkHighlightedGone() {
  if (cursor_ >= 0 && cursor_ < static_cast<int32_t>(rooms_.size()))
    rooms_[static_cast<size_t>(cursor_)].unavailable = true;
}

void RoomListPage::Move(int32_t step, bool fresh) {
  const int32_t n = static_cast<int32_t>(rooms_.size());
  if (n <= 1) return;
  int32_t next = cursor_ + step;
  if (next < 0 || next >= n) {
    // Held, the cursor stops at the ends; a fresh press goes round.
    if (!fresh) return;
    next = next < 0 ? n - 1 : 0;
  }
  cursor_ = next;
  if (cursor_ < top_) top_ = cursor_;
  if (cursor_ >= top_ + kRows) top_ = cursor_ - kRows + 1;
  sounds_.PlayNormal(kCueMove);
}

int32_t RoomListPage::Update(const scene::MenuInput& input, bool search) {
  if (empty_notice_) {
    if (search) {
      sounds_.PlayNormal(kCueDecide);
      dialog_.Close();
      empty_notice_ = false;
      return kSearchAgain;
    }
    if (dialog_.Tick()) return kNone;
    dialog_.Close();
    empty_notice_ = false;
    return kBack;
  }
  const int32_t dir = DirOf(input.all.direction);
  if (dir == 0) {
    held_ = held_dir_ = 0;
  } else {
    held_ = dir == held_dir_ ? held_ + 1 : 1;
    held_dir_ = dir;
    if (RepeatFrame(held_)) Move(dir, held_ == 1);
  }
  if (input.all.decide) {
    // A room that is full, locked or does not let the player in after all
    // takes no pick, and says nothing.
    const RoomListEntry* room = Highlighted();
    if (room == nullptr || room->unavailable) return kNone;
    sounds_.PlayNormal(kCueDecide);
    if (events_ != nullptr) events_->PostToRoomList(kRoomChosen, cursor_);
    return kJoin;
  }
  if (input.all.cancel) {
    sounds_.PlayNormal(kCueCancel);
    return kBack;
  }
  return search ? kSearchAgain : kNone;
}

void RoomListPage::StepScreen() {
  if (events_ == nullptr) return;
  int32_t kind = 0;
  while (events_->PopForResultList(&kind, nullptr)) {
    if (kind != kRoomEntered) continue;
    shown_ = false;
    events_->PostToRoomList(kListClosedEntered);
  }
}

void RoomListPage::Draw() {
  if (!shown_) return;
  if (empty_notice_) {
    dialog_.Draw();
    return;
  }
  netwidgets::NetworkText* text = look_.text;
  if (text == nullptr) return;
  // The rows' colours are the page's own: the text's are given back after.
  const netwidgets::NetworkTextState kept = text->State();
  const int32_t end = std::min(static_cast<int32_t>(rooms_.size()), top_ + kRows);
  for (int32_t k = top_; k < end; ++k) {
    const RoomListEntry& room = rooms_[static_cast<size_t>(k)];
    const int32_t r = k - top_;
    const int32_t y = 60 * r + 192;
    const uint32_t plate = k == cursor_ ? kCursorPlateColour : room.unavailable ? kGreyPlateColour : kPlateColour;
    gfx::DrawColorQuad(nullptr, kPlateX, y - 28, kPlateW, kPlateH, plate, plate, plate, plate, kListLayer, 1);
    text->SetNetTextColourAll(room.unavailable ? kGreyTextColour : kept.textColour);
    if (k == cursor_) text->DrawNetworkText(kPlateX - 34, y - 12, ">", kListLayer + 1);
    {
      const netwidgets::TypedTextScope typed(*text);
      text->DrawNetworkText(kPlateX + 28, y - 12, room.name.c_str(), kListLayer + 1);
      text->DrawNetworkText(kPlateX + 430, y - 12, room.owner.c_str(), kListLayer + 1);
    }
    const std::string count = std::to_string(room.members) + "/" + std::to_string(room.capacity);
    text->DrawNetTextRightAligned(kPlateX + kPlateW - 28, y - 12, count.c_str(), kListLayer + 1);
    const std::string ping = PingText(room.ping_ms);
    text->DrawNetTextRightAligned(kPlateX + kPlateW - 150, y - 12, ping.c_str(), kListLayer + 1);
  }
  text->State().textColour = kept.textColour;
  text->State().numberColour = kept.numberColour;
  text->State().systemColour = kept.systemColour;
}

// ---- the process

RoomListProcess::RoomListProcess(RoomListLink& link, online::CNetworkCommonDialog& dialog,
                                 netwidgets::MenuSounds& sounds, const MenuPanelLook& look,
                                 PlayerMatchCreateFlowStep& create, PlayerMatchSearchFlowStep& search,
                                 netwidgets::NetworkWidgetSet* widgets, BoardButtonSource* buttons,
                                 const NetworkMenuTables* tables)
    : link_(link),
      dialog_(dialog),
      sounds_(sounds),
      create_(create),
      search_(search),
      page_(dialog, sounds, look, &switch_),
      look_(look),
      result_window_(sounds, look.text),
      widgets_(widgets),
      buttons_(buttons),
      tables_(tables) {}

RoomListProcess::~RoomListProcess() = default;

NetResultTexts RoomListProcess::ResultTexts() const {
  NetResultTexts t;
  const netwidgets::NetworkMenuTextCells* cells = look_.cells;
  if (cells == nullptr) return t;
  auto cell = [cells](int32_t table, int32_t row) {
    const char* c = cells->TableCell(table, row);
    return std::string(c != nullptr ? c : "");
  };
  // Rows 14 and 15 are also the first-entry level choice's title and first
  // level, which the lobbies show: the window's two lines have rows of their
  // own (10 and 11, which nothing else reads), or it would ask its question
  // in the choice's words.
  t.title = cell(netwidgets::kRootMenuTable, 12);
  t.label = cell(netwidgets::kRootMenuTable, 13);
  t.lines[0] = cell(netwidgets::kRootMenuTable, 10);
  t.lines[1] = cell(netwidgets::kRootMenuTable, 11);
  t.guide = cell(netwidgets::kKeyTable, 20);
  return t;
}

bool RoomListProcess::InRoom() { return link_.RoomPhase() > online::kRoomPhaseNone; }

void RoomListProcess::ReturnFromBattle(int32_t kind) {
  result_ = 0;
  select_away_ = false;
  abort_ = false;
  dialog_.Close();
  std::printf("network menu: back from the room's battle (return %d)\n", static_cast<int>(kind));
  std::fflush(stdout);
  ClosePopup();
  // A room's battle that ended takes down the notice of the room before
  // it; a battle that broke off puts up its own.
  notice_kind_ = 0;
  notice_opened_ = notice_dialog_ = false;
  if (kind != 18) link_.SetRoomNotice(0);
  switch (kind) {
    case 18:
      if (leave_after_battle_) {
        leave_after_battle_ = false;
        Say("the player leaves the room, as chosen over its battle");
        Resume();
        return;
      }
      // Nothing was fought out: no window asks to keep it. The room takes
      // the member back as after an abort and says why.
      link_.ReturnAfterBrokenBattle();
      said_phase_ = said_members_ = 0;
      if (screen_) screen_->Resume();
      state_ = kInRoom;
      return;
    case 0:
      if (leave_after_battle_) {
        leave_after_battle_ = false;
        Say("the player leaves the room, as chosen over its battle");
        Resume();
        return;
      }
      said_phase_ = said_members_ = 0;
      result_window_.Open(ResultTexts());
      // The room's screen opens again under the window: the member event
      // the room waits for is its opening, whatever the player answers.
      if (screen_) screen_->Resume();
      state_ = kResultWindow;
      return;
    case 1: Fail(30); return;
    case 2: Fail(29); return;
    case 3: Fail(31); return;
    case 5:
    case 6:
      // The room went while its battle was on.
      page_.MarkHighlightedGone();
      Fail(kind == 5 ? 13 : 14);
      return;
    case 7: Fail(16); return;
    case 16: Fail(15); return;
    case 17: Fail(22); return;
    case 15:
      // The player stood out of the battle: it goes back into the room
      // withdrawn from the battle's seats, and the owner is told.
      link_.WithdrawFromBattle();
      said_phase_ = said_members_ = 0;
      if (screen_) screen_->Resume();
      state_ = kInRoom;
      return;
    case 13:
    case 14:
    case 21:
      // The room takes the player back as it stands: no window asks.
      said_phase_ = said_members_ = 0;
      if (screen_) screen_->Resume();
      state_ = kInRoom;
      return;
    case 8:
    case 9:
    case 20: Resume(); return;
    default: Fail(12); return;
  }
}

int32_t RoomListProcess::BattleReturnKind() {
  // A select that broke before its battle fought nothing, whatever the
  // battle before it left: the room takes the player back as after one
  // that broke off, with no window over a result that is not this one's.
  if (select_away_) return 18;
  return link_.BattlePlayedOut() ? 0 : 18;
}

int32_t RoomListProcess::NoticeMessage(int32_t kind, bool owner) {
  switch (kind) {
    case 1: return owner ? 73 : 74;
    case 2: return 46;
    case 3: return 47;
    case 5:
    case 7: return 48;
    case 6: return 179;
    default: return 0;
  }
}

void RoomListProcess::StepRoomNotice() {
  const int32_t kind = link_.RoomNotice();
  if (kind != notice_kind_) {
    notice_kind_ = kind;
    notice_opened_ = false;
  }
  const auto open = [this, kind] {
    const int32_t message = NoticeMessage(kind, owner_);
    notice_opened_ = true;
    if (message == 0) return;
    dialog_.Open(message, kNoticeLayer, 0);
    notice_dialog_ = true;
    std::printf("network menu: the room's notice %d, message %d\n", static_cast<int>(kind),
                static_cast<int>(message));
    std::fflush(stdout);
  };
  switch (kind) {
    case 1:
      // The question waits for the player's answer: yes 1, no (or cancel) 0.
      if (!notice_opened_) {
        open();
        return;
      }
      if (notice_dialog_ && !dialog_.Tick()) {
        const int32_t answer = dialog_.IsCancelled() ? 0 : 1;
        link_.AnswerRoomNotice(answer);
        dialog_.Close();
        notice_dialog_ = false;
        std::printf("network menu: the room's notice %d answers %d\n", static_cast<int>(kind), static_cast<int>(answer));
        std::fflush(stdout);
      }
      return;
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
      // A notice that only tells is answered at once; its words stay up
      // until the player closes them.
      if (!notice_opened_) {
        open();
        link_.AnswerRoomNotice(1);
        return;
      }
      break;
    case 9:
      // The notice before it is taken down, and then answered.
      if (notice_dialog_) {
        // Asked each frame: a window still opening takes the close once
        // it is open.
        dialog_.BeginClose();
        if (dialog_.Tick()) return;
        dialog_.Close();
        notice_dialog_ = false;
      }
      if (!notice_opened_) {
        notice_opened_ = true;
        link_.AnswerRoomNotice(1);
      }
      return;
    default: break;
  }
  if (notice_dialog_ && !dialog_.Tick()) {
    dialog_.Close();
    notice_dialog_ = false;
  }
}

int32_t RoomListProcess::FailureMessage(int32_t kind) {
  switch (kind) {
    case 1: return 193;
    case 3: return 32;
    case 4: return 33;
    case 5: return 34;
    case 6: return 35;
    case 8: return 36;
    case 9: return 37;
    case 10: return 38;
    case 11: return 99;
    case 7: return 39;
    case 12: return 40;
    case 14: return 44;
    case 15: return 49;
    case 16: return 45;
    case 21: return 127;
    case 22: return 43;
    case 23: return 53;
    case 24: return 54;
    case 25: return 21;
    case 26: return 50;
    case 27: return 61;
    case 28: return 62;
    case 32: return 170;
    case 29: return 67;
    case 30: return 68;
    case 31: return 69;
    case 20: return 126;
    default: return 31;
  }
}

int32_t RoomListProcess::SystemMessageOf(int32_t kind) {
  switch (kind) {
    case 17: return 0;
    case 18:
    case 19: return 3;
    default: return -1;
  }
}

int32_t RoomListProcess::JoinFailureKind(int32_t code) {
  switch (code) {
    case -999: return 8;
    case -998: return 9;
    case -997: return 10;
    case -996: return 11;
    case -989: return 18;
    default: return code >= -994 && code <= -990 ? 20 : 6;
  }
}

int32_t RoomListProcess::RoomFailureKind(int32_t code) {
  switch (code) {
    case online::kRoomErrorJoin: return 23;
    case online::kRoomErrorOwnerLost: return 22;
    case online::kRoomErrorAlone: return 25;
    case online::kRoomErrorUnanswered: return 26;
    case online::kRoomErrorRefused: return 27;
    case online::kRoomErrorConflict: return 28;
    case online::kRoomErrorRemoved: return 14;
    case kRoomErrorServiceLost: return 17;
    default: return 12;
  }
}

void RoomListProcess::KeepReplay() {
  std::string said;
  const bool kept = link_.KeepBattleReplay(&said);
  std::printf("network menu: the room's battle is %s as a replay: %s\n", kept ? "kept" : "not kept", said.c_str());
  std::fflush(stdout);
}

void RoomListProcess::Say(const char* what) {
  std::printf("network menu: %s\n", what);
  std::fflush(stdout);
}

void RoomListProcess::BeginEntry(int32_t mode) {
  mode_ = mode;
  result_ = 0;
  activity_ = kNothing;
  failure_kind_ = 0;
  abort_ = false;
  owner_ = false;
  closing_create_ = false;
  said_phase_ = said_members_ = 0;
}

void RoomListProcess::Start(int32_t mode) {
  BeginEntry(mode);
  if (mode == kPlayerMatchJoinPending) {
    StartPendingJoin();
    return;
  }
  std::printf("network menu: the player-match %s menu opens\n", mode == kPlayerMatchCreate ? "create" : "search");
  std::fflush(stdout);
  if (mode == kPlayerMatchCreate) {
    create_.Begin();
    state_ = kCreateFlow;
  } else {
    search_.Begin();
    state_ = kSearchFlow;
  }
}

void RoomListProcess::StartRefused() {
  BeginEntry(kPlayerMatchSearch);
  activity_ = kRefusedEntry;
  Say("the entry was refused");
  Fail(32);
}

void RoomListProcess::BeginBattleRoom() {
  BeginEntry(kPlayerMatchBattleRoom);
  room_name_.clear();
  BattleRoomPlayers battle;
  if (!link_.BattlePlayers(&battle)) {
    std::fprintf(stderr, "network menu: no online battle's players to make a room of\n");
    activity_ = kMustEnd;
    Fail(2);
    return;
  }
  const BattleRoom room = MakeBattleRoom(battle.players, battle.local_side, battle.owner, battle.match_kind,
                                         battle.secondary_kind, link_.Version());
  owner_ = room.owner;
  // A leave goes where a made room's or a found room's would.
  activity_ = owner_ ? kMaking : kFinding;
  // The owner counts the room's sets by the create menu's plain rules.
  for (int32_t r = 0; r < kRoomKeyValues; ++r) made_values_[r] = r < kCreateRows ? CreateRowSpec(r).default_index : 0;
  std::printf("network menu: the room of the battle's two players, %s, owner %016llx, kind %d\n",
              owner_ ? "its owner" : "a guest", static_cast<unsigned long long>(room.info.owner.id),
              static_cast<int>(room.kind));
  std::fflush(stdout);
  link_.StartBattleRoom(room);
  frames_ = 0;
  state_ = kEnteringBattleRoom;
}

void RoomListProcess::Finish(int32_t result) {
  result_ = result;
  state_ = kFinished;
  select_away_ = false;
  std::printf("network menu: the room list ends (result %d)\n", static_cast<int>(result));
  std::fflush(stdout);
}

void RoomListProcess::Cancel() { Finish(kBackedOut); }

void RoomListProcess::StartCreate() {
  PlayerMatchCreateMenu& menu = create_.menu();
  int32_t* values = made_values_;
  for (int32_t r = 0; r < kRoomKeyValues; ++r) values[r] = r < kCreateRows ? menu.Value(r) : 0;
  room_name_ = menu.room_name();
  const online::SessionPublication room =
      PlayerMatchRoom(values, menu.room_name(), menu.room_comment(), link_.Level(), link_.Version());
  std::printf("network menu: making the room \"%s\" of %d members\n", menu.room_name().c_str(), room.max_members);
  std::fflush(stdout);
  // The menu stays on its decided row until the room is asked for, then
  // closes.
  menu.RequestClose();
  closing_create_ = true;
  activity_ = kMaking;
  link_.StartCreate(room, room.max_members);
  dialog_.Open(kMsgMaking, kDialogLayer, 0);
  frames_ = 0;
  state_ = kCreating;
}

void RoomListProcess::StartSearch() {
  activity_ = kFinding;
  conditions_ = PlayerMatchSearch(search_.conditions(), search_.keyword(), link_.Level(), link_.Version());
  std::printf("network menu: searching the rooms, keyword \"%s\"\n", search_.keyword().c_str());
  std::fflush(stdout);
  link_.StartSearch(conditions_);
  dialog_.Open(kMsgSearching, kDialogLayer, 0);
  frames_ = 0;
  state_ = kSearching;
}

void RoomListProcess::RestartSearch() {
  Say("searching the rooms again");
  link_.StartSearch(conditions_);
  dialog_.Open(kMsgSearching, kDialogLayer, 0);
  frames_ = 0;
  state_ = kSearching;
}

void RoomListProcess::StartJoin(int32_t index) {
  const RoomListEntry* room = page_.Highlighted();
  room_name_ = room != nullptr ? room->name : std::string();
  std::printf("network menu: joining the room \"%s\"\n", room_name_.c_str());
  std::fflush(stdout);
  link_.StartJoin(index);
  dialog_.Open(kMsgJoining, kDialogLayer, 0);
  frames_ = 0;
  state_ = kJoining;
}

void RoomListProcess::PickRoom() {
  chosen_ = page_.Highlighted()->index;
  // The pick the page sent moves the switch to its join; the result screen
  // is then told the room is being entered.
  switch_.ProcessRequests();
  switch_.PostToResultList(kRoomEntered);
  state_ = kJoinHandshake;
}

void RoomListProcess::StepJoinHandshake() {
  page_.StepScreen();
  switch_.ProcessRequests();
  switch_.Process();
  // Only the screen's "closed, entered" lets the join go on; whatever else
  // it said is dropped.
  int32_t kind = 0;
  while (switch_.PopForRoomList(&kind, nullptr)) {
    if (kind != kListClosedEntered) continue;
    switch_.Stop();
    StartJoin(chosen_);
    return;
  }
}

void RoomListProcess::StartPendingJoin() {
  Say("joining the room the player was invited to");
  link_.StartPendingJoin();
  dialog_.Open(kMsgJoining, kDialogLayer, 0);
  frames_ = 0;
  state_ = kJoining;
}

void RoomListProcess::EnterRoom(bool owner) {
  owner_ = owner;
  dialog_.Close();
  Say(owner ? "in the room as its owner" : "in the room as a guest");
  state_ = kInRoom;
  OpenScreen(owner);
}

void RoomListProcess::SayRows(const char* head) const {
  std::printf("network menu: %s %d rooms\n", head, static_cast<int>(page_.rooms().size()));
  for (const RoomListEntry& room : page_.rooms())
    std::printf("network menu: room \"%s\" of %s, ping %s%s\n", room.name.c_str(), room.owner.c_str(),
                PingText(room.ping_ms).c_str(), room.unavailable ? ", not open to the player" : "");
  std::fflush(stdout);
}

void RoomListProcess::OpenScreen(bool owner) {
  CloseScreen();
  RoomScreenLink* link = link_.ScreenLink();
  if (link == nullptr) return;
  RoomScreenStart start;
  if (!link_.ScreenStart(owner, &start) || start.fighters.empty()) {
    std::fprintf(stderr, "network menu: this game has no fighter to take into the room; the room shows no screen\n");
    return;
  }
  // The owner counts the sets by the rules it made the room with; a
  // guest's copy only names the room.
  online::CNetLobbyInfo settings;
  if (owner) FillRuleWordsFromCreateMenu(made_values_, &settings);
  std::snprintf(settings.name, sizeof settings.name, "%s", room_name_.c_str());
  screen_link_ = std::make_unique<SoundedRoomLink>(*link, sounds_);
  screen_ = std::make_unique<RoomScreen>(*screen_link_, widgets_, [](const std::string& line) {
    std::printf("network menu: %s\n", line.c_str());
    std::fflush(stdout);
  });
  // The menu is called up with a button beyond decide and cancel: without
  // them the room has none.
  if (buttons_ != nullptr) {
    if (!room_dialogs_) room_dialogs_ = std::make_unique<SharedRoomDialogs>(dialog_, kDialogLayer, 0);
    screen_->EnableExtraMenu(*room_dialogs_, tables_);
    popup_ = std::make_unique<RoomSessionPopup>(*screen_->extra_menu(), *screen_link_);
  }
  leave_after_battle_ = false;
  screen_->Start(std::move(start.fighters), start.first_pick, start.colour, settings);
}

void RoomListProcess::CloseScreen() {
  if (!screen_) return;
  screen_->Leave();
  popup_.reset();
  popup_shown_ = false;
  screen_.reset();
  screen_link_.reset();
}

bool RoomListProcess::LocalReady() const {
  if (!screen_) return false;
  const RoomScreenView& v = screen_->view();
  for (int32_t seat = 0; seat < 2; ++seat) {
    if (static_cast<int32_t>(v.order.size()) > seat && v.local >= 0 &&
        v.order[static_cast<size_t>(seat)] == static_cast<uint16_t>(v.local) && v.seat_ready[seat])
      return true;
  }
  return false;
}

int32_t RoomListProcess::SayPhase() {
  const int32_t phase = link_.RoomPhase();
  if (phase != said_phase_) {
    said_phase_ = phase;
    std::printf("network menu: the room is in phase %d\n", static_cast<int>(phase));
    std::fflush(stdout);
  }
  return phase;
}

bool RoomListProcess::BattleAway() const { return state_ == kFinished && result_ == kBattleDue && screen_; }

bool RoomListProcess::TrainingAway() const { return state_ == kFinished && result_ == kTrainingDue && screen_; }

int32_t RoomListProcess::StepUnderTraining(const scene::MenuInput& input, bool menu_pushed) {
  if (!TrainingAway()) return kTrainingGoesOn;
  const int32_t phase = SayPhase();
  if (phase == online::kRoomPhaseFailed || phase == online::kRoomPhaseLeft) {
    Say("the room is gone under the training");
    CloseScreen();
    link_.Leave();
    result_ = kRoomEnded;
    return kTrainingRoomGone;
  }
  screen_->StepTraining(input, menu_pushed, popup_shown_);
  if (screen_->TakeSelectDue()) {
    Say("the room's versus select is due");
    result_ = kBattleDue;
    select_away_ = true;
    return kTrainingBattleDue;
  }
  if (!screen_->TakeBattleDue()) return kTrainingGoesOn;
  Say("the room's battle is due");
  result_ = kBattleDue;
  return kTrainingBattleDue;
}

bool RoomListProcess::SelectAway() const { return BattleAway() && select_away_; }

int32_t RoomListProcess::StepUnderSelect() {
  if (!SelectAway()) return kTrainingGoesOn;
  const int32_t phase = SayPhase();
  if (phase == online::kRoomPhaseFailed || phase == online::kRoomPhaseLeft || phase == online::kRoomPhaseNone) {
    Say("the room is gone under the versus select");
    select_away_ = false;
    return kTrainingRoomGone;
  }
  screen_->Step(scene::MenuInput{});
  if (!screen_->TakeBattleDue()) return kTrainingGoesOn;
  Say("the room's battle is due");
  select_away_ = false;
  return kTrainingBattleDue;
}

void RoomListProcess::DrawUnderTraining() {
  if (TrainingAway()) screen_->DrawTraining();
}

void RoomListProcess::StepPopupOverScene(const char* where, int32_t hold_frames, bool restrict_to_sides,
                                         const RoomPopupInput& input) {
  if (!popup_ || !BattleAway()) return;
  popup_->Update(false, true, hold_frames, restrict_to_sides, input);
  if (popup_->shown() != popup_shown_) {
    popup_shown_ = popup_->shown();
    std::printf("network menu: the room's menu %s over %s\n", popup_shown_ ? "opens" : "is gone", where);
    std::fflush(stdout);
  }
  int32_t reason = 0;
  if (popup_->TakeLeave(&reason) && !leave_after_battle_) {
    leave_after_battle_ = true;
    std::printf("network menu: the player leaves the room once its battle is over (reason %d)\n",
                static_cast<int>(reason));
    std::fflush(stdout);
  }
}

void RoomListProcess::DrawPopupOverScene() {
  if (popup_ && widgets_ != nullptr && BattleAway()) popup_->Draw(*widgets_);
}

void RoomListProcess::ClosePopup() {
  if (popup_) popup_->Close();
  popup_shown_ = false;
}

bool RoomListProcess::MenuUp() const {
  return screen_ && screen_->extra_menu() != nullptr && screen_->extra_menu()->shown();
}

void RoomListProcess::Fail(int32_t kind) {
  failure_kind_ = kind;
  switch (kind) {
    // A full room sends a searching player back to the search and an
    // invited one back to where the invitation found them; so does a room
    // that refused the player, went or lost its owner.
    case 7: case 8: case 9: case 10: case 11: break;
    case 13: case 14: case 15: break;
    case 20: break;
    case 22: case 23: case 24: case 25: case 26: case 27: case 28: break;
    case 32: break;
    // The service's own words: the player goes back to the menu it came
    // from, as after a refusal.
    case 17: case 18: activity_ = kServiceFailure; break;
    default: activity_ = kMustEnd; break;
  }
  OpenFailureMessage(kind);
  CloseScreen();
  link_.Leave();
  state_ = kFailure;
}

void RoomListProcess::OpenFailureMessage(int32_t kind) {
  dialog_.Close();
  const int32_t system = SystemMessageOf(kind);
  if (system < 0) {
    // A room gone under its battle says whose room it was.
    const int32_t message = kind == 13 ? (owner_ ? kMsgOwnRoomGone : kMsgRoomGone) : FailureMessage(kind);
    std::printf("network menu: the room list failed (kind %d), message %d\n", kind, message);
    std::fflush(stdout);
    dialog_.Open(message, kDialogLayer, 0);
    return;
  }
  int32_t shown = system;
  const char* text = gfx::GetSystemMessage(shown);
  if (text == nullptr) text = gfx::GetSystemMessage(shown = 0);
  if (text == nullptr) {
    // Without the service's words the player still reads that the room
    // failed, in the dialog table's words for a failure it cannot name.
    std::fprintf(stderr, "network menu: System/str_jp/SystemMessage.csv has no message %d; message %d instead\n",
                 system, FailureMessage(12));
    std::printf("network menu: the room list failed (kind %d), message %d\n", kind, FailureMessage(12));
    std::fflush(stdout);
    dialog_.Open(FailureMessage(12), kDialogLayer, 0);
    return;
  }
  std::printf("network menu: the room list failed (kind %d), system message %d\n", kind, shown);
  std::fflush(stdout);
  dialog_.OpenCustom(online::eDlgType_Ok, text, kSystemMessageKeys, 0, 0, kDialogLayer);
}

// Leaves what was begun and, once nothing runs, goes back to the menu the
// player came from (or ends).
void RoomListProcess::Resume() {
  switch_.Stop();
  dialog_.Close();
  CloseScreen();
  link_.Leave();
  frames_ = 0;
  state_ = kLeaving;
}

void RoomListProcess::Abandon() {
  switch_.Stop();
  dialog_.Close();
  CloseScreen();
  link_.Leave();
  result_ = 0;
  state_ = kFinished;
}

bool RoomListProcess::CheckCancel(const scene::MenuInput& input) {
  if (!input.all.cancel) return false;
  sounds_.PlayNormal(kCueCancel);
  Say("the wait is cancelled");
  Resume();
  return true;
}

bool RoomListProcess::Update(const scene::MenuInput& input) {
  ++frames_;
  switch (state_) {
    case kCreateFlow: {
      if (abort_) create_.RequestAbort();
      if (create_.Update(input)) return true;
      switch (create_.result()) {
        case PlayerMatchCreateFlowStep::kMake: StartCreate(); return true;
        case PlayerMatchCreateFlowStep::kCancelled:
        case PlayerMatchCreateFlowStep::kLobbyJoin:
        case PlayerMatchCreateFlowStep::kAborted: Cancel(); return false;
        default: Fail(2); return true;
      }
    }
    case kSearchFlow: {
      if (abort_) search_.RequestAbort();
      if (search_.Update(input)) return true;
      switch (search_.result()) {
        case PlayerMatchSearchFlowStep::kSearch: StartSearch(); return true;
        case PlayerMatchSearchFlowStep::kCancelled:
        case PlayerMatchSearchFlowStep::kLobbyJoin:
        case PlayerMatchSearchFlowStep::kAborted: Cancel(); return false;
        default: Fail(2); return true;
      }
    }
    case kCreating:
      if (closing_create_) {
        create_.menu().Update(scene::MenuInput{});
        closing_create_ = !create_.menu().finished();
      }
      dialog_.Tick();
      if (CheckCancel(input)) return true;
      if (link_.StepTask()) return true;
      // The room is entered once the menu under the wait has closed.
      if (closing_create_) return true;
      if (link_.TaskResult() != 0) {
        Fail(3);
        return true;
      }
      EnterRoom(true);
      return true;
    case kSearching:
      dialog_.Tick();
      if (CheckCancel(input)) return true;
      if (link_.StepTask()) return true;
      if (link_.TaskResult() != 0) {
        Fail(link_.TaskResult() == -997 ? 1 : 5);
        return true;
      }
      dialog_.Close();
      switch_.Start();
      page_.Open(link_.Rooms());
      SayRows("the room list shows");
      state_ = kList;
      return true;
    case kList: {
      // The room list goes on measuring and deciding while it is shown.
      if (page_.Refresh(link_.Rooms())) SayRows("the room list now shows");
      const bool search = buttons_ != nullptr && buttons_->Read().pushed[RoomListPage::kSearchButton];
      switch (page_.Update(input, search)) {
        case RoomListPage::kJoin: PickRoom(); return true;
        case RoomListPage::kBack: Resume(); return true;
        case RoomListPage::kSearchAgain: RestartSearch(); return true;
        default: return true;
      }
    }
    case kJoinHandshake: StepJoinHandshake(); return true;
    case kEnteringBattleRoom: {
      if (link_.StepTask()) return true;
      const int32_t code = link_.TaskResult();
      if (code != 0) {
        const int32_t room_error = link_.RoomError();
        Fail(room_error != 0 ? RoomFailureKind(room_error) : owner_ ? 3 : JoinFailureKind(code));
        return true;
      }
      EnterRoom(owner_);
      return true;
    }
    case kJoining: {
      dialog_.Tick();
      if (CheckCancel(input)) return true;
      if (link_.StepTask()) return true;
      const int32_t code = link_.TaskResult();
      if (code != 0) {
        // A join the room itself refused says the room's words.
        const int32_t room_error = link_.RoomError();
        const int32_t kind = room_error != 0 ? RoomFailureKind(room_error) : JoinFailureKind(code);
        // A full room is no lobby to join later.
        if (kind == 18) link_.DropPendingJoin();
        Fail(kind);
        return true;
      }
      EnterRoom(false);
      return true;
    }
    case kInRoom: {
      const int32_t phase = SayPhase();
      const int32_t members = link_.RoomMembers();
      if (phase == online::kRoomPhaseIdle && members != said_members_) {
        said_members_ = members;
        std::printf("network menu: the room holds %d members\n", static_cast<int>(members));
        std::fflush(stdout);
      }
      if (phase == online::kRoomPhaseFailed) {
        Fail(RoomFailureKind(link_.RoomError()));
        return true;
      }
      if (phase == online::kRoomPhaseLeft) {
        CloseScreen();
        link_.Leave();
        Finish(kRoomEnded);
        return false;
      }
      // The room's notice: while its dialog is up it takes the pad, and
      // the room goes on under it.
      StepRoomNotice();
      if (notice_dialog_) {
        if (screen_) screen_->Step(scene::MenuInput{});
        return true;
      }
      // The room's screen first: a ready player's cancel is its own (it
      // takes the mark back), as of the room this frame began with; so is
      // every pad while its pop-up menu is up (a cancel there closes it).
      bool menu_up = false;
      if (screen_) {
        menu_up = MenuUp();
        const BoardButtons pressed = buttons_ != nullptr ? buttons_->Read() : BoardButtons{};
        screen_->Step(input, pressed.pushed[kMenuButton], pressed.pushed[kChatButton], pressed.pushed[kLogButton],
                      pressed.pushed[kTrainingButton]);
        menu_up = menu_up || MenuUp();
        if (screen_->TakeTrainingDue()) {
          Say("the player trains while the room waits");
          Finish(kTrainingDue);
          return false;
        }
        if (screen_->TakeSelectDue()) {
          // The select leads on to the battle: the list is away for both.
          Say("the room's versus select is due");
          Finish(kBattleDue);
          select_away_ = true;
          return false;
        }
        if (screen_->TakeBattleDue()) {
          Say("the room's battle is due");
          Finish(kBattleDue);
          return false;
        }
        if (screen_->TakeLeaveAsked()) {
          Say("the player leaves the room through its menu");
          Resume();
          return true;
        }
      }
      // Leaving the room: what the room's screen offers besides is its own.
      if (phase == online::kRoomPhaseIdle && input.all.cancel && !menu_up && !LocalReady()) {
        sounds_.PlayNormal(kCueCancel);
        Say("the player leaves the room");
        Resume();
      }
      return true;
    }
    case kLeaving:
      if (link_.Busy()) return true;
      switch (activity_) {
        case kMaking: activity_ = kNothing; Start(kPlayerMatchCreate); return true;
        case kFinding: activity_ = kNothing; Start(kPlayerMatchSearch); return true;
        case kMustEnd: Finish(kFailedOut); return false;
        case kServiceFailure:
          activity_ = kNothing;
          if (mode_ == kPlayerMatchCreate || mode_ == kPlayerMatchSearch) {
            Start(mode_);
            return true;
          }
          Cancel();
          return false;
        default: Cancel(); return false;
      }
    case kFailure:
      if (dialog_.Tick()) return true;
      Resume();
      return true;
    case kResultWindow:
      // The room goes on under the window: its screen takes no pad.
      if (screen_) screen_->Step(scene::MenuInput{});
      // The room's next battle is handed over while the window still asks
      // (a watcher presses nothing, and its room goes on without it): the
      // battle does not wait the window's fifteen seconds out, the window
      // answers as its time running out would.
      if (screen_ && screen_->battle_due()) result_window_.GiveWay();
      if (result_window_.Update(input)) return true;
      std::printf("network menu: the result window answers %d\n", static_cast<int>(result_window_.answer()));
      std::fflush(stdout);
      if (result_window_.answer() == NetResultWindow::kFirst) KeepReplay();
      result_window_.Clear();
      state_ = kInRoom;
      return true;
    case kFinished: return false;
    default: Fail(2); return true;
  }
}

void RoomListProcess::Draw() {
  switch (state_) {
    case kCreateFlow: create_.Draw(); return;
    case kSearchFlow: search_.Draw(); return;
    case kCreating:
    case kSearching:
    case kJoining:
    case kFailure: dialog_.Draw(); return;
    case kList: page_.Draw(); return;
    case kInRoom:
      if (screen_) screen_->Draw();
      if (notice_dialog_) dialog_.Draw();
      return;
    case kResultWindow:
      if (screen_) screen_->Draw();
      result_window_.Draw();
      return;
    default: return;
  }
}

}  // namespace netmenu
