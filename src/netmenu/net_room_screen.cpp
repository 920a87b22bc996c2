/*
 * Runs the room screen as a state machine stepped once a frame. Each step takes a fresh
 * RoomScreenView through the link, and the log, seat marks, windows and drawing all work from that
 * one snapshot. While the screen is in the room, the room's phase decides what a step does: idle
 * frames feed the windows and the pad, and the later phases hand over to the versus select and the
 * battle. Hand-overs are one-shot flags the caller collects with the Take methods, which also
 * change the state; Resume brings the screen back afterwards. Without widgets nothing is drawn,
 * but the logic still runs.
 */
#include "netmenu/net_room_screen.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include "netmenu/net_player_match_menus.h"
#include "netmenu/net_room_chat.h"
#include "netmenu/net_room_extra_menu.h"
#include "netmenu/net_room_notices.h"
#include "netwidgets/net_avatar_card.h"
#include "netwidgets/net_chara_sprite.h"
#include "netwidgets/net_chat_queue.h"
#include "netwidgets/net_chat_sounds.h"
#include "netwidgets/net_member_marks.h"
#include "netwidgets/net_member_rows.h"
#include "netwidgets/net_menu_background.h"
#include "netwidgets/net_names.h"
#include "netwidgets/net_room_floor.h"
#include "netwidgets/net_slot_tags.h"
#include "netwidgets/net_text_cells.h"
#include "netwidgets/net_widget_set.h"
#include "netwidgets/net_windows.h"

namespace netmenu {
namespace {

constexpr int32_t kRoomSoundMove = 150;
constexpr int32_t kRoomSoundDecide = 156;
constexpr int32_t kRoomSoundBack = 143;
// Where the screen draws: the member list, its rows and the state line
// above the seats.
constexpr int32_t kRoomMemberListLayer = 550;
constexpr int32_t kRoomStateLineLayer = 561;
constexpr int32_t kRoomTagLayer = 300;
// player_match.csv rows: the owner's word, the two seat lines.
constexpr int32_t kRoomRowHost = 10;
constexpr int32_t kRoomRowWaitingForPlayers = 33;
constexpr int32_t kRoomRowBattleSoon = 34;

// Gives the place in the queue, where 0 and 1 are the two seats, or -1 when the slot is not in it.
// A slot of -1 matches nothing, because the entries are unsigned and compare as 0 to 65535.
int32_t RoomPositionOf(const std::vector<uint16_t>& order, int32_t slot) {
  for (size_t k = 0; k < order.size(); ++k) {
    if (order[k] == slot) return static_cast<int32_t>(k);
  }
  return -1;
}

// True also promises that the seat's entry in the order can index the view's members; callers do
// so without a further check. An order shorter than two entries leaves the later seat empty.
bool RoomSeatTaken(const RoomScreenView& v, int32_t seat) {
  return static_cast<int32_t>(v.order.size()) > seat && v.order[static_cast<size_t>(seat)] < kRoomScreenMembers;
}

std::string RoomOrderText(const std::vector<uint16_t>& order) {
  std::string text;
  for (const uint16_t s : order) {
    if (!text.empty()) text += ',';
    text += std::to_string(s);
  }
  return text.empty() ? "-" : text;
}

}  // namespace

namespace {

// The create menu's spectators row: 0 lets members watch.
constexpr int32_t kCreateSpectatorsRow = 4;

}  // namespace

// Reads back the words FillRuleWordsFromCreateMenu writes for the set rules, so both have to go by
// the same word indices.
RoomSetRules SetRulesOf(const online::CNetLobbyInfo& settings) {
  RoomSetRules r;
  r.length = settings.words[kRuleWordSetLength];
  r.rotation = settings.words[kRuleWordRotation];
  r.idle = settings.words[kRuleWordIdle];
  r.side_limit = settings.words[kRuleWordSideLimit];
  r.watch = settings.words[kRuleWordWatch];
  return r;
}

RoomScreenView LayerRoomLink::View() {
  RoomScreenView v;
  v.phase = room_.phase();
  v.slot_count = room_.slot_count();
  // An index at or past the member table becomes -1, for the owner as well. Code that uses either
  // as an index tests it for 0 or more first.
  v.local = room_.local_index() < kRoomScreenMembers ? room_.local_index() : -1;
  v.owner = room_.owner_index() < kRoomScreenMembers ? room_.owner_index() : -1;
  v.order = room_.member_order();
  const online::RoomMemberOrder order = room_.order();
  v.seat_ready[0] = order.side_flag(0);
  v.seat_ready[1] = order.side_flag(1);
  v.member_event_step = room_.member_event_step();
  v.training_ask = room_.training_wait_active();
  v.training = room_.training_wait();
  v.owner_offer = room_.owner_offer();
  v.settings = room_.room_settings();
  v.settings_version = room_.flow_flags().settings_serial;
  v.others_busy = room_.OthersOweAcknowledgements();
  // Both bounds count: the room's slot count may be larger than the fixed member table. Free slots
  // are skipped and keep the defaults of a new RoomScreenMember, with used left unset.
  for (int32_t s = 0; s < v.slot_count && s < kRoomScreenMembers; ++s) {
    if (room_.link_state(s) == online::kRoomMemberFree) continue;
    RoomScreenMember& m = v.members[static_cast<size_t>(s)];
    m.used = true;
    m.id = room_.slot(s).id;
    const online::NetRoomMemberInfo info = room_.member_info(s);
    // The length is capped at the array's size, so a name that fills it without a terminating zero
    // is still copied within bounds.
    m.name.assign(info.name, strnlen(info.name, sizeof info.name));
    m.grade = info.grade;
    const online::VsSelectEntry pick = room_.selection(s);
    m.chara = pick.chara;
    m.colour = pick.colour < 0 ? 0 : pick.colour;
    m.set_result = room_.set_result(s);
  }
  return v;
}

void LayerRoomLink::SendTurnReady(bool ready) {
  if (ready) {
    // Back from the training for the battle (its start marks written,
    // which ends the training's hold on the room's set-up), then ready.
    room_.SendStartSignal(1);
    room_.SendSideNotice(1);
    return;
  }
  // The turn went: the ready mark back, and the player trains on.
  room_.SendSideNotice(0);
  room_.set_training_wait(true);
}

void LayerRoomLink::SendChat(int32_t category, int32_t index) {
  // Checked before the casts, since -1 would turn into 4294967295 as an unsigned value.
  if (category < 0 || index < 0) return;
  room_.SendRoomChoice(static_cast<uint32_t>(category), static_cast<uint32_t>(index));
}

// True means a message was taken from the slot, even if its values then read as -1, so a caller
// draining the messages has to go on until false. On false the outputs are left as they were.
bool LayerRoomLink::TakeChat(int32_t slot, int32_t* category, int32_t* index) {
  uint32_t value = 0, entry = 0;
  if (!room_.TakeRoomChoice(slot, &value, &entry)) return false;
  // A peer's words: out of any table's range they read as nothing.
  *category = value < 0x10000u ? static_cast<int32_t>(value) : -1;
  *index = entry < 0x10000u ? static_cast<int32_t>(entry) : -1;
  return true;
}

bool LayerRoomLink::ChooseFighter(int32_t chara, int32_t colour) {
  online::VsSelectEntry pick;
  pick.Set(chara, colour, 0, -1, false, 0, 0);
  // The announcement takes no pick as an argument, so the new one is handed over through the
  // setter first. The result is the announcement's alone, whether or not a setter is installed.
  if (set_selection_) set_selection_(pick);
  return room_.AnnounceSelection();
}

void LayerRoomLink::ApplySetRules(const RoomSetRules& rules) {
  room_.set_set_rules(rules.length, rules.rotation, rules.idle);
  room_.set_side_limit(rules.side_limit);
  room_.set_watch_mode(rules.watch);
}

// Turns the create menu's row choices into rule words. The array must reach at least index 15.
// Words not assigned here keep what the settings already held, which lets the owner change a
// running room's rules without losing the rest.
void FillRuleWordsFromCreateMenu(const int32_t* values, online::CNetLobbyInfo* settings) {
  const int32_t set = values[12];
  const int32_t rounds = values[5];
  int32_t* w = settings->words;
  w[1] = values[3];
  w[2] = values[4];
  w[4] = values[6];
  w[5] = values[7];
  // The rounds the other way round (1 four, 4 one; 0 the standard).
  w[8] = rounds >= 1 && rounds <= 4 ? 5 - rounds : 0;
  w[9] = values[9];
  w[10] = values[14];
  w[kRuleWordIdle] = values[15];
  w[12] = values[8];
  w[kRuleWordSideLimit] = values[11];
  // Choices 0, 1 and 2 become lengths 1, 2 and 3; a value outside that range falls back to 1.
  w[kRuleWordSetLength] = set >= 0 && set <= 2 ? set + 1 : 1;
  w[kRuleWordRotation] = values[13];
  w[kRuleWordWatch] = values[kCreateSpectatorsRow] == 0 ? online::kRoomWatchInputDisplay : 0;
  // The room kind from 1 (0 is a search's "any").
  w[16] = values[10] + 1;
}

// Sends the default of each row through the same conversion as a real menu, so the words come out
// as if the menu had been confirmed untouched.
void FillRuleWordsFromCreateDefaults(online::CNetLobbyInfo* settings) {
  int32_t values[kCreateRows] = {};
  for (int32_t r = 0; r < kCreateRows; ++r) values[r] = CreateRowSpec(r).default_index;
  FillRuleWordsFromCreateMenu(values, settings);
}

// Position is a place in the queue, not a slot number. In an idle room positions 0 and 1 are
// choosing or ready, 2 is next and 3 has no state; during a battle 0 and 1 fight and both 2 and 3
// watch. The battle test is a range, so it depends on the order of the phase values from linking
// to battle.
int32_t MemberStateOf(int32_t position, const RoomScreenView& view) {
  if (position < 0) return kMemberStateNone;
  const bool battle = view.phase >= online::kRoomPhaseLinking && view.phase <= online::kRoomPhaseBattle;
  if (position == 0 || position == 1) {
    if (battle) return kMemberStateFighting;
    return view.seat_ready[position] ? kMemberStateReady : kMemberStateChoosing;
  }
  if (battle) return kMemberStateWatching;
  return position == 2 ? kMemberStateNext : kMemberStateNone;
}

// ---------------------------------------------------------------- drawing

namespace {

// The members' names, as the room carries them.
class RoomViewNames final : public netwidgets::NetPersonaNames {
 public:
  // Keeps a reference, not a copy: the screen assigns each new snapshot into the same view object,
  // so lookups here follow it frame by frame.
  explicit RoomViewNames(const RoomScreenView& view) : view_(view) {}
  // A member who has left keeps the name it had: the log still shows it.
  std::string PersonaName(uint64_t id) override {
    // A member whose name is still empty does not match, so it neither overwrites a remembered
    // name nor hides it. An id never seen with a name gives an empty string.
    for (const RoomScreenMember& m : view_.members) {
      if (m.used && m.id == id && !m.name.empty()) return seen_[id] = m.name;
    }
    const auto it = seen_.find(id);
    return it != seen_.end() ? it->second : "";
  }

 private:
  const RoomScreenView& view_;
  std::map<uint64_t, std::string> seen_;
};

// The log's chat sounds are not played in the room (no sound is made).
class SilentChatSounds final : public netwidgets::ChatSoundFactory {
 public:
  std::unique_ptr<netwidgets::ChatSound> Load(const std::string&) override { return nullptr; }
};

// The log's cues, as the screen's own.
class LinkSounds final : public netwidgets::MenuSounds {
 public:
  explicit LinkSounds(RoomScreenLink& link) : link_(link) {}
  void PlayNormal(int32_t element) override { link_.PlaySound(element); }

 private:
  RoomScreenLink& link_;
};

void LocalLogTime(netwidgets::NetLogTime* t) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // On failure the time is left untouched, so valid is not set here and the caller's own initial
  // value stands.
  if (localtime_r(&now, &local) == nullptr) return;
  t->valid = true;
  // The C library counts years from 1900 and months from 0, so tm_year 100 with tm_mon 0 becomes
  // year 2000, month 1.
  t->year = static_cast<uint16_t>(local.tm_year + 1900);
  t->month = static_cast<uint16_t>(local.tm_mon + 1);
  t->day = static_cast<uint16_t>(local.tm_mday);
  t->hour = static_cast<uint16_t>(local.tm_hour);
  t->minute = static_cast<uint16_t>(local.tm_min);
  t->second = static_cast<uint16_t>(local.tm_sec);
}

}  // namespace

// The widgets the screen owns, wired to one another by reference. Members are built in the order
// they are declared, so each has to stay below the ones it is given: names before drawer, silent
// before chat_loader, chat_loader before chat_queue, and all of these before log_panel.
struct RoomScreen::Parts {
  Parts(netwidgets::NetworkWidgetSet& w, const RoomScreenView& view, RoomChat& chat, RoomScreenLink& link)
      : widgets(w),
        names(view),
        drawer(w.text, w.sheets, names),
        chat_loader(w.resources.ChatSounds(), silent),
        chat_queue(chat_loader),
        sounds(link),
        log_panel(chat.log, w.text, drawer, w.textCells, chat.messages, w.resources, chat_queue, sounds),
        rows(w.text, w.sheets, drawer, w.textCells),
        window(w.resources),
        message(w.text, w.resources),
        background(w.resources.Slots(), w.quads),
        marks{netwidgets::RoomMemberMark(w.resources.MemberMarks()),
              netwidgets::RoomMemberMark(w.resources.MemberMarks())},
        cards{netwidgets::NetAvatarCard(w.resources.Avatars()), netwidgets::NetAvatarCard(w.resources.Avatars())} {
    for (auto& s : sprites) s = std::make_unique<netwidgets::CNetworkCharaSprite>(w.resources.DotFaces(), nullptr);
  }
  void Open() {
    window.Open();
    log_panel.Open();
    floor.Load(widgets.resources);
    for (int32_t side = 0; side < 2; ++side) plates[side].Open(side);
    tag.Start();
  }
  // Both Leave and the screen's destructor call this, so it can run twice on the same parts and
  // each release in it has to bear that.
  void Release() {
    window.Release();
    log_panel.Release();
    message.Release();
    floor.Release();
    for (auto& p : plates) p.Release();
    for (auto& c : cards) c.Release();
  }
  // A missing table cell becomes an empty string, so callers can measure and draw the result
  // without a null check.
  const char* Cell(int32_t row) const {
    const char* t = widgets.textCells.TableCell(netwidgets::kPlayerMatchTable, row);
    return t != nullptr ? t : "";
  }
  const char* KeyCell(int32_t row) const {
    const char* t = widgets.textCells.TableCell(netwidgets::kKeyTable, row);
    return t != nullptr ? t : "";
  }

  netwidgets::NetworkWidgetSet& widgets;
  RoomViewNames names;
  netwidgets::NetNameDrawer drawer;
  SilentChatSounds silent;
  netwidgets::CNetworkSeLoadThread chat_loader;
  netwidgets::CChatSeQueue chat_queue;
  LinkSounds sounds;
  netwidgets::MemberLogPanel log_panel;
  netwidgets::NetMemberRowDrawer rows;
  netwidgets::NetMemberListWindow window;
  netwidgets::CNetworkMessageWindow message;
  netwidgets::TiledMenuBackground background;
  netwidgets::RoomFloorAnime floor;
  netwidgets::SlotNamePlate plates[2];
  netwidgets::CMoverPair tag;
  netwidgets::RoomSlotTagEntries tags;
  netwidgets::RoomMemberMark marks[2];
  // The two players' avatars at their seats.
  netwidgets::NetAvatarCard cards[2];
  std::array<std::unique_ptr<netwidgets::CNetworkCharaSprite>, kRoomScreenMembers> sprites;
};

RoomScreen::RoomScreen(RoomScreenLink& link, netwidgets::NetworkWidgetSet* widgets,
                       std::function<void(const std::string&)> log)
    : link_(link),
      widgets_(widgets),
      chat_(std::make_unique<RoomChat>()),
      log_clock_(LocalLogTime),
      log_(std::move(log)) {
  // The parts hold references to view_ and the chat, so those must exist before this line and keep
  // their address for as long as the parts live. With no widgets parts_ stays null, and code that
  // uses it tests for that.
  if (widgets_ != nullptr) parts_ = std::make_unique<Parts>(*widgets_, view_, *chat_, link_);
  entry_notice_ = std::make_unique<RoomEntryNotice>(link_, parts_ ? &parts_->message : nullptr);
}

RoomScreen::~RoomScreen() {
  if (parts_) parts_->Release();
}

// Adds the menu, the owner's notice and the dialogs. Until this is called their steps return false
// and the training question is answered straight from the pad. The dialogs are not owned: the
// screen keeps a plain pointer, so they must outlive its use of them.
void RoomScreen::EnableExtraMenu(RoomExtraDialogs& dialogs, const NetworkMenuTables* tables) {
  extra_ = std::make_unique<RoomExtraMenu>(link_, &dialogs, tables);
  owner_notice_ = std::make_unique<RoomOwnerNotice>(link_, &dialogs, parts_ ? &parts_->message : nullptr);
  dialogs_ = &dialogs;
  chat_->window.set_dialogs(&dialogs);
}

// The slot indexes the member table unchecked, so it must be a valid one. A category and index of
// -1 make the line for a member coming in; other values name a chat message. Without widgets there
// is no sound queue to pass.
void RoomScreen::AddMemberLine(int32_t slot, int32_t category, int32_t index) {
  const RoomScreenMember& m = view_.members[static_cast<size_t>(slot)];
  netwidgets::NetNameItem name;
  name.valid = 1;
  name.userId = m.id;
  name.yellow = slot == view_.local ? 1 : 0;
  netwidgets::NetLogTime time;
  if (log_clock_) log_clock_(&time);
  netwidgets::CChatSeQueue* queue = parts_ ? &parts_->chat_queue : nullptr;
  chat_->log.AddMemberRow(time, name, slot, 0, category, index, chat_->messages, queue);
}

void RoomScreen::StepLogLines() {
  // The player's own coming in, once it is in the room; the members
  // already there are taken as they are (a joining room's members are not
  // news).
  if (!chat_->started) {
    // Until the player has a slot in an idle room nothing is logged, and waiting chat messages are
    // not taken from the link either.
    if (view_.local < 0 || view_.phase != online::kRoomPhaseIdle) return;
    chat_->started = true;
    for (int32_t s = 0; s < kRoomScreenMembers; ++s) {
      const RoomScreenMember& m = view_.members[static_cast<size_t>(s)];
      chat_->known[static_cast<size_t>(s)] = m.used ? m.id : 0;
    }
    AddMemberLine(view_.local, -1, -1);
    return;
  }
  for (int32_t s = 0; s < kRoomScreenMembers; ++s) {
    const RoomScreenMember& m = view_.members[static_cast<size_t>(s)];
    uint64_t& known = chat_->known[static_cast<size_t>(s)];
    const uint64_t id = m.used ? m.id : 0;
    // Compares ids rather than the used flag, so a slot that changes hands between two frames
    // still gets a line for the newcomer. A departure only sets the known id to 0, which makes the
    // same member's return count as a new arrival.
    if (id != known) {
      known = id;
      if (id != 0 && s != view_.local) {
        AddMemberLine(s, -1, -1);
        Say("log: slot " + std::to_string(s) + " came in");
      }
    }
    int32_t category = -1, index = -1;
    // Empties the slot's waiting messages in one frame. Those of an empty slot are taken and
    // dropped too, or they would later be credited to whoever fills the slot next.
    while (link_.TakeChat(s, &category, &index)) {
      // A message from nobody the room knows, or one no category of the
      // table holds (another game's table, or a peer's junk), is dropped.
      if (id == 0) continue;
      // The check needs a loaded table; without one the message is logged unchecked.
      if (chat_->messages_loaded && chat_->messages.MessageText(category, index) == nullptr) continue;
      AddMemberLine(s, category, index);
      Say("log: slot " + std::to_string(s) + " says message " + std::to_string(index) + " of category " +
          std::to_string(category));
    }
  }
}

// Returns true when the chat window has the frame's input, which stops the caller from passing it
// on to the menu or the room.
bool RoomScreen::StepChatWindow(const scene::MenuInput& input, bool chat_pushed) {
  RoomChoiceWindow& window = chat_->window;
  if (window.open()) {
    window.Update(input.all, chat_pushed, link_, view_.others_busy);
    int32_t category = -1, index = -1;
    if (window.TakeChoice(&category, &index)) {
      link_.SendChat(category, index);
      Say("chat: message " + std::to_string(index) + " of category " + std::to_string(category) + " sent");
    }
    // Still true on the frame the window closes, so the press that closed it does not also reach
    // the menu or the room.
    return true;
  }
  if (!chat_pushed || view_.member_event_step != 0 || training_open_ || view_.training_ask) return false;
  if (extra_ && extra_->shown()) return false;
  // With no message categories there would be nothing to choose, so the push is left for others to
  // read.
  if (chat_->messages.CategoryCount() == 0) return false;
  window.Open();
  link_.PlaySound(kRoomSoundDecide);
  Say("chat open");
  return true;
}

// Starts the notice when the view carries an offer, steps it until it ends, and returns whether it
// took this frame's input. The notice is kept stepping even while it is not allowed to read the
// pad.
bool RoomScreen::StepOwnerNotice(const scene::MenuInput& input, bool menu_pushed) {
  if (!owner_notice_) return false;
  if (!owner_notice_->running()) {
    if (view_.owner_offer < 0) return false;
    owner_notice_->Start(view_.owner_offer, parts_ ? parts_->Cell(kOwnerNoticeTextRow) : nullptr,
                         parts_ ? parts_->KeyCell(kOwnerNoticeKeyRow) : nullptr);
    Say("the owner offers its role");
  }
  // The notice waits while the room's windows hold the pad.
  const bool allowed = !(extra_ && extra_->shown()) && !training_open_ && !view_.training_ask;
  // Read before the update so that the change to answered is reported on the one frame it happens.
  const bool answered = owner_notice_->answered();
  const bool running = owner_notice_->Update(input.all, menu_pushed, allowed);
  if (!answered && owner_notice_->answered()) Say("the owner's offer answered");
  if (!running) {
    Say(owner_notice_->answered() ? "the owner's offer is over" : "the owner's offer went unanswered");
    owner_notice_->Reset();
    // Ended at the link together with the reset: an offer still at 0 or above in the next view
    // would start the notice over again.
    link_.EndOwnerOffer();
    return false;
  }
  // Its dialog takes the pad; the message only its own answer (the menu
  // button with up or down held never calls the menu up under it).
  const bool answer_press = menu_pushed && (input.all.direction == 2 || input.all.direction == 8);
  return owner_notice_->dialog_open() || (allowed && answer_press);
}

bool RoomScreen::TakeLeaveAsked() {
  const bool asked = leave_asked_;
  leave_asked_ = false;
  return asked;
}

// Steps the menu if it is up, otherwise opens it on a push. Returns true whenever the menu had the
// frame, including the one that opens it, so the rest of the idle step is skipped.
bool RoomScreen::StepExtraMenu(const scene::MenuInput& input, bool menu_pushed) {
  if (!extra_) return false;
  if (extra_->shown()) {
    // The menu button closes everything only from the menu's plain open state; in its other states
    // the push does not close it from here.
    if (menu_pushed && extra_->state() == RoomExtraMenu::kOpen) {
      extra_->CloseAll();
      link_.PlaySound(kRoomSoundBack);
    }
    const bool settings_shown = extra_->setting_window().open();
    extra_->Update(input.all, view_);
    if (!settings_shown && extra_->setting_window().open()) Say("the room's settings shown");
    // Each action handled here is cleared as it is taken, so it is carried out once and not again
    // on later frames.
    if (extra_->GetChosenAction() == kExtraLeave) {
      extra_->ClearResult();
      leave_asked_ = true;
      Say("leave asked");
    } else if (extra_->GetChosenAction() == kExtraMemberActions) {
      extra_->ClearResult();
      Say("member removed");
    } else if (extra_->GetChosenAction() == kExtraSettingChange) {
      extra_->ClearResult();
      // The owner's choices over the room's settings, the rest kept.
      online::CNetLobbyInfo changed;
      changed.CopyFrom(view_.settings);
      FillRuleWordsFromCreateMenu(extra_->setting_change().values().data(), &changed);
      // Only an accepted change reaches the screen's own copy, so a refusal leaves the title, the
      // shared settings and the set rules as they were.
      if (link_.ChangeSettings(changed)) {
        SetSettings(changed);
        // The link is asked again because view_ was taken before the change. With the older number
        // the next step would take the screen's own change for a new version.
        settings_version_ = link_.View().settings_version;
        Say("the room's settings changed");
      }
    }
    return true;
  }
  // Not while the room waits on a member event or the training ask.
  if (!menu_pushed || view_.member_event_step != 0 || training_open_ || view_.training_ask) return false;
  extra_->SetHiddenItems(RoomExtraHiddenItems(view_.local >= 0 && view_.local == view_.owner, false, 0));
  extra_->Open(view_.local >= 0 && view_.local == view_.owner);
  link_.PlaySound(kRoomSoundDecide);
  Say("menu open");
  return true;
}

void RoomScreen::Say(const std::string& line) const {
  if (log_) log_("room screen: " + line);
}

// Resets the screen for a new room. The view has to be taken before the log, the sharing and the
// rules are touched, because all three look up the local slot and the owner in it.
void RoomScreen::Start(std::vector<int32_t> fighters, int32_t first_pick, int32_t colour,
                       const online::CNetLobbyInfo& settings) {
  fighters_ = std::move(fighters);
  pick_index_ = 0;
  for (size_t i = 0; i < fighters_.size(); ++i) {
    // A first pick that is not in the list leaves the index at 0; if it is there more than once,
    // the last place wins.
    if (fighters_[i] == first_pick) pick_index_ = static_cast<int32_t>(i);
  }
  settings_.CopyFrom(settings);
  // Forces the rules out again even when they equal those of the previous room.
  rules_applied_ = false;
  marks_[0] = marks_[1] = 0;
  // 0xffff stands for no slot. It lies past the member table, so the range checks on slots reject
  // it.
  mark_slots_[0] = mark_slots_[1] = 0xffff;
  fought_[0] = fought_[1] = 0xffff;
  said_order_.clear();
  said_ready_[0] = said_ready_[1] = false;
  training_open_ = false;
  training_due_ = training_taken_ = false;
  select_due_ = false;
  entry_notice_->Reset();
  state_ = kOpening;
  frames_ = 0;
  input_wait_ = 0;
  if (parts_) parts_->Open();
  view_ = link_.View();
  colour_ = colour;
  // A new room's log: it starts once the player is in the room.
  if (!chat_->messages_loaded) chat_->messages_loaded = chat_->messages.Load();
  chat_->log.Clear();
  chat_->log_shown = false;
  chat_->started = false;
  StepLogLines();
  // The owner's settings are the room's: its guests are given them.
  if (view_.local >= 0 && view_.local == view_.owner) link_.ShareSettings(settings_);
  settings_version_ = view_.settings_version;
  ApplyRules();
  Say("open in slot " + std::to_string(view_.local) + ", fighter " + std::to_string(pick()));
}

void RoomScreen::SetSettings(const online::CNetLobbyInfo& settings) {
  settings_.CopyFrom(settings);
  if (view_.local >= 0 && view_.local == view_.owner) link_.ShareSettings(settings_);
  ApplyRules();
}

void RoomScreen::ApplyRules() {
  // The room's reference copy is the owner's: only it counts the sets.
  if (view_.local < 0 || view_.local != view_.owner) return;
  const RoomSetRules rules = SetRulesOf(settings_);
  // rules_applied_ is needed beside the comparison: before anything has been sent, applied_ could
  // equal the wanted rules by chance and they would never go out.
  if (rules_applied_ && rules == applied_) return;
  link_.ApplySetRules(rules);
  applied_ = rules;
  rules_applied_ = true;
  Say("set rules: length " + std::to_string(rules.length) + ", rotation " + std::to_string(rules.rotation) +
      ", idle " + std::to_string(rules.idle) + ", in a row " + std::to_string(rules.side_limit));
}

// Collects the battle once and puts the screen in kAway. From then on Step keeps the view and the
// animations going but reads no input, and Draw shows nothing, until Resume is called.
bool RoomScreen::TakeBattleDue() {
  if (!battle_due_) return false;
  battle_due_ = false;
  if (state_ == kTraining) entry_notice_->Finish();
  state_ = kAway;
  return true;
}

bool RoomScreen::TakeSelectDue() {
  if (!select_due_) return false;
  select_due_ = false;
  // A training the select ends gives its screen back to the room's.
  if (state_ == kTraining) {
    entry_notice_->Finish();
    state_ = kInRoom;
  }
  return true;
}

// Goes back through the opening, so its frames and the input wait run again before the pad is
// read. The hand-over flags are cleared to let the next battle's set-up and select be done afresh.
// A screen never started, or already left, is not revived; that takes Start.
void RoomScreen::Resume() {
  if (state_ == kOff || state_ == kLeft) return;
  state_ = kOpening;
  frames_ = 0;
  input_wait_ = 0;
  setup_done_ = versus_done_ = false;
  select_due_ = false;
}

void RoomScreen::Leave() {
  if (parts_) parts_->Release();
  state_ = kLeft;
}

// Reports the queue once per change and only while the room is idle. Order 4,1 with the player in
// slot 1 reads "order 4,1, here player 2"; a player outside the first two places is watching.
void RoomScreen::SayOrder() {
  if (view_.phase != online::kRoomPhaseIdle || view_.order == said_order_) return;
  said_order_ = view_.order;
  const int32_t position = RoomPositionOf(view_.order, view_.local);
  Say("order " + RoomOrderText(view_.order) + ", here " +
      (position == 0 || position == 1 ? "player " + std::to_string(position + 1) : std::string("watching")));
}

// Collects the training once and moves the screen to kTraining. Step then returns at once, so the
// caller has to run StepTraining and DrawTraining in place of Step and Draw.
bool RoomScreen::TakeTrainingDue() {
  if (!training_due_) return false;
  training_due_ = false;
  state_ = kTraining;
  if (extra_) extra_->CloseAll();
  RoomEntryTexts texts;
  if (parts_) {
    texts.turn = parts_->Cell(kEntryNoticeTurnRow);
    texts.key = parts_->KeyCell(kEntryNoticeKeyRow);
    texts.opponent_lost = parts_->Cell(kEntryNoticeOpponentLostRow);
    texts.turn_lost = parts_->Cell(kEntryNoticeTurnLostRow);
    texts.seat_moved = parts_->Cell(kEntryNoticeSeatMovedRow);
  }
  entry_notice_->Start(texts);
  Say("away training");
  return true;
}

void RoomScreen::StepTraining(const scene::MenuInput& input, bool menu_pushed, bool menu_up) {
  if (state_ != kTraining) return;
  view_ = link_.View();
  ++frames_;
  const int32_t before = entry_notice_->state();
  entry_notice_->Update(view_, input.all, menu_pushed, menu_up);
  const int32_t after = entry_notice_->state();
  if (after != before) {
    switch (after) {
      case RoomEntryNotice::kAsk: Say("entry notice: the turn is the player's"); break;
      case RoomEntryNotice::kReady: Say("entry notice: the turn taken, ready"); break;
      case RoomEntryNotice::kParked: Say("entry notice: waits under the menu"); break;
      case RoomEntryNotice::kOpponentLost: Say("entry notice: the opponent went"); break;
      case RoomEntryNotice::kTurnLost: Say("entry notice: the turn went"); break;
      default: break;
    }
  }
  SayReadies();
  // The battle's set-up and the versus select go on during training too, so the hand-over is
  // stepped here as well. The notice survives those phases and is finished only when the battle is
  // due.
  if (StepHandOver() && battle_due_) entry_notice_->Finish();
}

void RoomScreen::SayReadies() {
  for (int32_t side = 0; side < 2; ++side) {
    // The remembered flag follows the seat in both directions, so a player who withdraws and gets
    // ready again is reported a second time. Outside the idle phase it is left alone.
    if (view_.seat_ready[side] != said_ready_[side] && view_.phase == online::kRoomPhaseIdle) {
      said_ready_[side] = view_.seat_ready[side];
      if (said_ready_[side]) Say("player " + std::to_string(side + 1) + " is ready");
    }
  }
}

void RoomScreen::DrawTraining() {
  if (state_ == kTraining) entry_notice_->Draw();
}

// Returns whether the room is in one of the hand-over phases, not whether something was done this
// frame. A phase lasts for many frames, so a flag for each makes its action run once.
bool RoomScreen::StepHandOver() {
  switch (view_.phase) {
    // The battle's set-up, then the versus select, where the two seated
    // players pick what they fight (the screen's link opens it).
    case online::kRoomPhaseSetup:
      if (!setup_done_) {
        setup_done_ = true;
        link_.SetUpDone();
      }
      return true;
    case online::kRoomPhaseReady:
      if (!versus_done_) {
        // Set before the attempt, so a refused select is not tried again until an idle frame or
        // Resume clears the flag.
        versus_done_ = true;
        if (link_.BeginVersusSelect()) {
          select_due_ = true;
          Say("versus select due");
        }
      }
      return true;
    case online::kRoomPhaseBattle:
      if (!battle_due_) {
        // The battle takes the screen, and the menu over it goes.
        if (extra_) extra_->CloseAll();
        battle_due_ = true;
        for (int32_t side = 0; side < 2; ++side) {
          // The pair is recorded now because the queue may have moved on by the time StepMarks
          // shows the results. An empty seat is kept as 0xffff.
          fought_[side] = RoomSeatTaken(view_, side) ? view_.order[static_cast<size_t>(side)] : uint16_t{0xffff};
        }
        Say("battle due");
      }
      return true;
    default: return false;
  }
}

// One frame of the room screen. The view comes first since everything after it reads from it; the
// log and the animations follow, then the state and the phase decide who gets the input. Training
// has its own step, so it leaves here at once.
void RoomScreen::Step(const scene::MenuInput& input, bool menu_pushed, bool chat_pushed, bool log_pushed,
                      bool training_pushed) {
  if (state_ == kOff || state_ == kLeft || state_ == kTraining) return;
  view_ = link_.View();
  ++frames_;
  if (state_ != kAway) StepLogLines();
  // A guest is told when the owner changed the room's settings.
  if (view_.settings_version != settings_version_) {
    settings_version_ = view_.settings_version;
    if (view_.local >= 0 && view_.local != view_.owner) {
      Say("the room's settings are now the owner's version " + std::to_string(settings_version_));
    }
  }
  if (parts_) {
    parts_->log_panel.Update();
    parts_->window.Update();
    parts_->floor.Update();
    for (int32_t side = 0; side < 2; ++side) {
      netwidgets::SlotPlateMember m;
      netwidgets::NetAvatarCard& card = parts_->cards[side];
      if (RoomSeatTaken(view_, side)) {
        const RoomScreenMember& r = view_.members[view_.order[static_cast<size_t>(side)]];
        m.valid = r.used;
        m.userId = r.id;
        m.yellow = view_.order[static_cast<size_t>(side)] == view_.local ? 1 : 0;
        // An entry whose member is not in use still passes the seat test, so the card is given -1
        // in place of a fighter.
        card.Assign(r.used ? r.chara : -1, r.colour, r.id, side);
      } else {
        card.Release();
      }
      card.Advance();
      parts_->plates[side].Update(m);
      parts_->marks[side].Update();
    }
    const int32_t position = RoomPositionOf(view_.order, view_.local);
    const int32_t seat = position == 0 || position == 1 ? position : -1;
    for (int32_t side = 0; side < 2; ++side) {
      parts_->tags.slots[static_cast<size_t>(side)].kind = view_.seat_ready[side] ? 1 : 2;
      parts_->tags.slots[static_cast<size_t>(side)].tint = view_.seat_ready[side] ? 0 : 255;
    }
    // The tag marks the player's own seat only in an idle room; when watching or in another phase
    // it is given -1 for no seat.
    parts_->tag.StepSlide(view_.phase == online::kRoomPhaseIdle ? seat : -1, parts_->tags);
  }
  if (state_ == kAway) return;
  if (state_ == kOpening) {
    if (frames_ < kOpenFrames) return;
    state_ = kInRoom;
    input_wait_ = 0;
    return;
  }
  StepMarks();
  SayOrder();
  SayReadies();
  switch (view_.phase) {
    case online::kRoomPhaseIdle:
      setup_done_ = versus_done_ = false;
      // Only idle frames count towards the wait, and until it is over no press reaches the windows
      // or the room.
      if (input_wait_ < kInputWait) {
        ++input_wait_;
        return;
      }
      // The order is the priority: the owner's notice, then chat, then the menu, then the training
      // question. The first to claim the frame keeps the input from those after it and from the
      // room.
      if (StepOwnerNotice(input, menu_pushed)) return;
      if (StepChatWindow(input, chat_pushed)) return;
      if (StepExtraMenu(input, menu_pushed)) return;
      if (view_.training_ask || training_open_) {
        StepTrainingAsk(input);
        return;
      }
      // The ask said yes and the room let the player go: the training.
      if (view_.training && !training_taken_) {
        training_taken_ = true;
        training_due_ = true;
        return;
      }
      if (!view_.training) training_taken_ = false;
      if (log_pushed) {
        chat_->log_shown = !chat_->log_shown;
        Say(chat_->log_shown ? "the log shown" : "the member list shown");
      }
      // The pad is not used up here: it still goes on to StepIdle, where a 4 or 6 steps the
      // fighter even with the log shown.
      if (chat_->log_shown && parts_) parts_->log_panel.HandleScroll(input.all.entered);
      StepIdle(input, training_pushed);
      return;
    case online::kRoomPhaseSetup:
    case online::kRoomPhaseReady:
    case online::kRoomPhaseBattle: StepHandOver(); return;
    // Back from a battle: the member event the room waits for is the
    // screen's opening again, now done.
    case online::kRoomPhaseAfterLinkFailure:
    case online::kRoomPhaseAfterAbort:
    case online::kRoomPhaseMatchEnd:
      // Only steps 5 to 7 are answered from here; at any other step the screen just waits for the
      // room.
      if (view_.member_event_step >= 5 && view_.member_event_step <= 7) {
        link_.MemberEventDone();
        Say("member event " + std::to_string(view_.member_event_step) + " done");
      }
      return;
    default: return;
  }
}

// Gives the frame either to the fighter choice or to the room, never both: a fighter step returns
// before the pad is passed on, even when the link refuses the change.
void RoomScreen::StepIdle(const scene::MenuInput& input, bool training_pushed) {
  const scene::MenuPad& pad = input.all;
  const int32_t position = RoomPositionOf(view_.order, view_.local);
  const bool ready_player = (position == 0 || position == 1) && view_.seat_ready[position];
  // Left and right alone step the fighter (with decide they ask for the
  // other seat); a ready player keeps the fighter it readied with.
  if (!pad.decide && !ready_player && fighters_.size() > 1 && (pad.entered == 4 || pad.entered == 6)) {
    const int32_t n = static_cast<int32_t>(fighters_.size());
    // Wraps at both ends. With 5 fighters, left from 0 gives (0 + 4) % 5 = 4 and right from 4
    // gives (4 + 1) % 5 = 0; adding n - 1 avoids a negative remainder.
    const int32_t next = (pick_index_ + (pad.entered == 6 ? 1 : n - 1)) % n;
    // The index moves only if the choice was announced, so the screen and the room keep agreeing
    // on the fighter.
    if (link_.ChooseFighter(fighters_[static_cast<size_t>(next)], colour_)) {
      pick_index_ = next;
      link_.PlaySound(kRoomSoundMove);
      Say("fighter " + std::to_string(pick()));
    }
    return;
  }
  online::RoomPadInput room_pad;
  room_pad.decide = pad.decide;
  room_pad.cancel = pad.cancel;
  room_pad.direction = pad.direction;
  room_pad.training = training_pushed;
  link_.StepPad(room_pad);
}

// Opens the question, waits for an answer through the dialogs or, without them, from the pad, and
// passes it to the link. training_open_ records that the question is up and holds back the chat
// and the extra menu meanwhile.
void RoomScreen::StepTrainingAsk(const scene::MenuInput& input) {
  if (!view_.training_ask) {
    // The room's limit ran out before an answer: the ask is gone.
    if (training_open_ && dialogs_ != nullptr) dialogs_->Close();
    training_open_ = false;
    return;
  }
  if (!training_open_) {
    training_open_ = true;
    // 0 is yes and 1 is no, so pressing decide without moving first declines. The opening frame
    // returns before it reads any input.
    training_choice_ = 1;
    if (dialogs_ != nullptr) dialogs_->Open(kRoomMessageTrainingAsk);
    Say("training asked");
    return;
  }
  if (dialogs_ != nullptr) {
    // The dialog takes the pads and says the answer.
    const int32_t answer = dialogs_->Tick();
    // 0 means no answer yet. After that 1 accepts, and any other value declines.
    if (answer == 0) return;
    dialogs_->Close();
    link_.AnswerTraining(answer == 1);
    training_open_ = false;
    Say(answer == 1 ? "training accepted" : "training declined");
    return;
  }
  const scene::MenuPad& pad = input.all;
  if (pad.entered == 4 || pad.entered == 6) {
    training_choice_ = 1 - training_choice_;
    link_.PlaySound(kRoomSoundMove);
  }
  if (pad.decide || pad.cancel) {
    // Cancel declines wherever the choice stands, but if both buttons come in the same frame,
    // decide on yes wins.
    const bool yes = pad.decide && training_choice_ == 0;
    link_.PlaySound(yes ? kRoomSoundDecide : kRoomSoundBack);
    link_.AnswerTraining(yes);
    training_open_ = false;
    Say(yes ? "training accepted" : "training declined");
  }
}

void RoomScreen::StepMarks() {
  // The marks belong to the pair that just fought: the seats may turn
  // before the screen is back, and the loser's mark stays with its seat.
  for (int32_t side = 0; side < 2; ++side) {
    // The recorded fighter of the seat comes first; before any battle has been recorded, whoever
    // sits there now is used. A seat with neither is skipped and its mark stays as it is.
    const uint16_t slot = fought_[side] < kRoomScreenMembers ? fought_[side]
                          : RoomSeatTaken(view_, side)                ? view_.order[static_cast<size_t>(side)]
                                                             : uint16_t{0xffff};
    if (slot >= kRoomScreenMembers) continue;
    const int32_t result = view_.members[slot].set_result;
    const int32_t kind = result == 1 || result == 2 ? result : 0;
    // Nothing is done while both the result and the slot are the same, so a mark already showing
    // is not set again every frame.
    if (kind == marks_[side] && slot == mark_slots_[side]) continue;
    marks_[side] = kind;
    mark_slots_[side] = slot;
    if (parts_) {
      if (kind != 0) {
        parts_->marks[side].Set(kind, side, netwidgets::kMarkSlotX[side]);
      } else {
        parts_->marks[side].Clear();
      }
    }
    if (kind != 0) Say((kind == 1 ? "win mark on player " : "lose mark on player ") + std::to_string(side + 1) +
                       " (slot " + std::to_string(slot) + ")");
  }
}

void RoomScreen::DrawMembers() {
  Parts& p = *parts_;
  netwidgets::NetworkWidgetSet& w = p.widgets;
  p.window.Draw(0, kRoomMemberListLayer);
  int32_t row = 0;
  // k is the place in the queue and row the line drawn; they part when an entry is skipped. If the
  // second of three entries is unused, the third is drawn on row 1 but takes its state from
  // position 2.
  for (size_t k = 0; k < view_.order.size() && row < kRoomScreenMembers; ++k) {
    const uint16_t slot = view_.order[k];
    if (slot >= kRoomScreenMembers || !view_.members[slot].used) continue;
    const RoomScreenMember& m = view_.members[slot];
    netwidgets::NetMemberRow r;
    r.row = row;
    r.chara = m.chara;
    r.colour.colour = m.colour;
    r.name.valid = 1;
    r.name.iconKind = m.grade;
    r.name.iconVariant = 1;
    r.name.name.valid = 1;
    r.name.name.userId = m.id;
    r.name.name.yellow = slot == view_.local ? 1 : 0;
    r.stateIconKind = slot == view_.owner ? 2 : 6;
    r.stateKind = MemberStateOf(static_cast<int32_t>(k), view_);
    // The sprites belong to rows, not to members, so a change in the queue gives a row's sprite
    // another fighter to show.
    p.rows.DrawTexts(r, *p.sprites[static_cast<size_t>(row)], 0);
    // Rows are 60 apart, so the owner's word on row 2 is drawn at a height of 60 * 2 + 121 = 241.
    if (slot == view_.owner) w.text.DrawNetworkText(560, 60 * row + 121, p.Cell(kRoomRowHost), kRoomStateLineLayer);
    ++row;
  }
  // Carries on from the first unused row, so the members drawn and the empty lines together fill
  // the room's slot count, up to the table's size.
  for (; row < view_.slot_count && row < kRoomScreenMembers; ++row) p.rows.DrawEmpty(row, 0);
}

// Draws from the last snapshot and changes none of the screen's state. Nothing is drawn without
// widgets, or before the start, after leaving, or while a battle has the screen.
void RoomScreen::Draw() {
  if (!parts_ || state_ == kOff || state_ == kLeft || state_ == kAway) return;
  Parts& p = *parts_;
  netwidgets::NetworkWidgetSet& w = p.widgets;
  p.background.Draw(netwidgets::MenuBgVariant{});
  p.floor.Draw(false, w.fonts);
  netwidgets::NetEntryName title;
  title.name = settings_.name;
  // A room without a name takes its owner's name as the title; with no known owner the title stays
  // empty.
  if (title.name.empty() && view_.owner >= 0) title.name = view_.members[static_cast<size_t>(view_.owner)].name;
  netwidgets::DrawRoomTitle(p.drawer, title);
  // The members in their queue order, then the vacant slots; or the log
  // in their place.
  if (chat_->log_shown) {
    p.log_panel.Draw(0);
  } else {
    DrawMembers();
  }
  // The seats: the players' plates, the tag of this member's seat, the
  // marks of the set just played and the seats' line.
  for (int32_t side = 0; side < 2; ++side) {
    p.plates[side].Draw(p.drawer, netwidgets::kMarkSlotX[side], 2 + side, 1);
    p.marks[side].Draw();
    p.cards[side].Draw(netwidgets::kAvatarCardX[side], netwidgets::kAvatarCardY, side == 1, w.resources.AvatarOffsets());
  }
  p.tag.Draw(w.text, w.textCells, p.tags, kRoomTagLayer);
  if (owner_notice_ && owner_notice_->running()) owner_notice_->Draw();
  chat_->window.Draw(w);
  if (extra_) extra_->Draw(w, view_);
  if ((training_open_ || chat_->window.refusing()) && dialogs_ != nullptr) dialogs_->Draw();
  const bool both = RoomSeatTaken(view_, 0) && RoomSeatTaken(view_, 1) && view_.seat_ready[0] && view_.seat_ready[1];
  const char* line = p.Cell(both ? kRoomRowBattleSoon : kRoomRowWaitingForPlayers);
  const int32_t width = w.text.GetNetworkTextWidth(line);
  // Centres the line on 962: a text 240 wide starts at 962 - 120 = 842.
  w.text.DrawNetworkText(962 - width / 2, 300, line, kRoomStateLineLayer);
}

}  // namespace netmenu
