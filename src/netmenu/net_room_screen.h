// Public header of src/netmenu (namespace netmenu): the player-match room
// screen, shown while the player is in a room: the members in their queue
// order with what each is doing, the two seats of the next battle with the
// players' name plates, their ready tags and, after a set, the win and lose
// marks, over the room's background and floor with its title.
//
// The screen is the room's own way into its battles. In the idle room it
// takes the player's pad: decide says the player is ready (with left or
// right held towards the other seat it asks to swap seats), cancel takes
// the ready mark back, left and right step the player's fighter while it is
// not ready (the pick is told to the whole room at once); a room's ask to
// train while it waits is answered on the screen, and so is the owner's
// offer of its role (its notice). The chat button opens the room's
// fixed chat (netmenu/net_room_chat.h): the message chosen goes to every
// member, and the room's log, shown in the member list's place while the
// log button says so (up and down scroll it), has a line for it, for the
// player's coming into the room and for every member coming after. The
// menu button calls up
// the room's pop-up menu (netmenu/net_room_extra_menu.h) over the screen,
// when the screen was given its dialogs; while it is up it takes the pad. When the room sets a
// battle up the screen confirms the picks the players readied with, takes
// the versus select's step, and says when the battle is due; the flow that
// owns the screen launches it and brings the screen back after it, when the
// screen opens again and finishes the member event the room waits for. The
// owner's copy applies the room's set rules from the room's settings
// record. What it does it says on the log it is given, one line an event.
//
// The screen reads and drives the room only through its link, and draws
// only when it was given the widget kit. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "netmenu/net_room_view.h"
#include "online/room_layer.h"
#include "online/room_settings.h"
#include "scene/scene_step.h"

namespace netwidgets {
struct NetLogTime;
struct NetworkWidgetSet;
}

namespace netmenu {

class RoomExtraDialogs;
class RoomExtraMenu;
class RoomEntryNotice;
class RoomOwnerNotice;
struct RoomChat;
struct NetworkMenuTables;

// The settings record's words that carry the set rules.
inline constexpr int32_t kRuleWordIdle = 11;
inline constexpr int32_t kRuleWordSideLimit = 13;
inline constexpr int32_t kRuleWordSetLength = 14;
inline constexpr int32_t kRuleWordRotation = 15;
inline constexpr int32_t kRuleWordWatch = online::kRoomRuleWordWatch;
RoomSetRules SetRulesOf(const online::CNetLobbyInfo& settings);
// The words as a created room's settings take them from the create
// menu's value indexes (one a row, kCreateRows of them): every row's
// choice in the order the room carries them (the room setting window
// reads them), and among them the rule words: the idle limit
// from the round-time row (15), the sets in a row from row 11, the set
// length from row 12 (0, 1, 2 give codes 1, 2, 3; anything else 1), the
// rotation from row 13 and the watch mode from the spectators row (4): a
// room that lets members watch offers them the fighters' input display.
void FillRuleWordsFromCreateMenu(const int32_t* values, online::CNetLobbyInfo* settings);
// The same from each row's first choice.
void FillRuleWordsFromCreateDefaults(online::CNetLobbyInfo* settings);

// The link over the room protocol, with the local pick kept where the room
// reads it.
class LayerRoomLink final : public RoomScreenLink {
 public:
  // open_select opens the versus select for this machine's seated player
  // (false: it opens none, and the room moves on at once).
  LayerRoomLink(online::RoomLayer& room, std::function<void(const online::VsSelectEntry&)> set_selection,
                std::function<void(int32_t)> sound, std::function<bool()> open_select = nullptr)
      : room_(room),
        set_selection_(std::move(set_selection)),
        sound_(std::move(sound)),
        open_select_(std::move(open_select)) {}
  RoomScreenView View() override;
  void StepPad(const online::RoomPadInput& pad) override { room_.StepPlayerPad(pad); }
  bool ChooseFighter(int32_t chara, int32_t colour) override;
  void ApplySetRules(const RoomSetRules& rules) override;
  void SetUpDone() override { room_.SendReadyInState21(); }
  bool BeginVersusSelect() override {
    if (open_select_ && open_select_()) return true;
    room_.SetPhase(online::kRoomPhaseStarting);
    return false;
  }
  void MemberEventDone() override { room_.SetMemberEventDone(); }
  void AnswerTraining(bool accepted) override { room_.AnswerTrainingWait(accepted); }
  void StartTrainingAsk() override { room_.StartTrainingWait(); }
  void SendTurnReady(bool ready) override;
  void PlaySound(int32_t element) override {
    if (sound_) sound_(element);
  }
  bool RemoveMember(int32_t slot, uint64_t id) override { return room_.RemoveMember(slot, id); }
  bool OfferOwnerRole(int32_t slot, uint64_t id) override { return room_.OfferOwnerRole(slot, id); }
  void EndOwnerOffer() override { room_.EndOwnerOffer(); }
  void SendChat(int32_t category, int32_t index) override;
  bool TakeChat(int32_t slot, int32_t* category, int32_t* index) override;
  void ShareSettings(const online::CNetLobbyInfo& settings) override { room_.SetOwnSettings(settings); }
  bool ChangeSettings(const online::CNetLobbyInfo& settings) override { return room_.ChangeSettings(settings); }

 private:
  online::RoomLayer& room_;
  std::function<void(const online::VsSelectEntry&)> set_selection_;
  std::function<void(int32_t)> sound_;
  std::function<bool()> open_select_;
};

// The member state lines of the member list (rows of player_match.csv
// counted from the first state line).
enum : int32_t {
  kMemberStateNone = 0,
  kMemberStateNext = 1,
  kMemberStateFighting = 2,
  kMemberStateWatching = 3,
  kMemberStateReady = 4,
  kMemberStateChoosing = 5,
};
// The state line of the member at queue position `position`.
int32_t MemberStateOf(int32_t position, const RoomScreenView& view);

class RoomScreen {
 public:
  enum State : int32_t { kOff = 0, kOpening = 2, kInRoom = 3, kAway = 4, kTraining = 5, kLeft = 7 };
  // The frames the screen's opening fade takes, and those it waits after
  // it before it takes input.
  static constexpr int32_t kOpenFrames = 12;
  static constexpr int32_t kInputWait = 3;

  // widgets may be null: the screen then draws nothing (a headless room).
  RoomScreen(RoomScreenLink& link, netwidgets::NetworkWidgetSet* widgets, std::function<void(const std::string&)> log);
  ~RoomScreen();
  RoomScreen(const RoomScreen&) = delete;
  RoomScreen& operator=(const RoomScreen&) = delete;

  // Opens the screen on the room: the fighters the player may pick from
  // (at least one), the one picked first and the room's settings record
  // (its set rules are the owner's to apply).
  void Start(std::vector<int32_t> fighters, int32_t first_pick, int32_t colour, const online::CNetLobbyInfo& settings);
  // The settings changed (the owner's record, or the one it sent).
  void SetSettings(const online::CNetLobbyInfo& settings);
  // The room's pop-up menu, its questions asked through dialogs (the
  // room's ask to train too, as the dialog table's message); tables may be
  // null (the texts are then empty).
  void EnableExtraMenu(RoomExtraDialogs& dialogs, const NetworkMenuTables* tables);
  // One frame. The menu input's "all" pad drives it; menu_pushed is the
  // menu button's push, chat_pushed and log_pushed the chat and log
  // buttons'.
  // training_pushed is the training button's: the room is asked to let
  // the player train while it waits.
  void Step(const scene::MenuInput& input, bool menu_pushed = false, bool chat_pushed = false, bool log_pushed = false,
            bool training_pushed = false);
  // The ask to train was answered yes: true once, on the frame the room
  // lets the player go; the screen is then the training's (StepTraining)
  // until the room's battle has the player.
  bool TakeTrainingDue();
  // One frame under the training: the entry notice over it takes the pad
  // (its menu button's push and whether the room's pop-up menu is up) and
  // the room's hand-over to its battle goes on as on the screen, up to
  // TakeBattleDue.
  void StepTraining(const scene::MenuInput& input, bool menu_pushed, bool menu_up);
  // The entry notice over the training.
  void DrawTraining();
  const RoomEntryNotice* entry_notice() const { return entry_notice_.get(); }
  // The player chose to leave the room in its menu: true once.
  bool TakeLeaveAsked();
  // The room hands a battle over: true once on the frame it does; the
  // screen is away until Resume.
  bool TakeBattleDue();
  // The room has handed a battle over that TakeBattleDue has not taken yet.
  bool battle_due() const { return battle_due_; }
  // The link opened the versus select for this machine's player: true
  // once, on the frame it did. The room waits for the select's end; the
  // screen (out of a training, back in the room's) goes on with no pad
  // meanwhile, up to TakeBattleDue.
  bool TakeSelectDue();
  // Back from a battle: the screen opens again.
  void Resume();
  void Leave();
  void Draw();

  int32_t state() const { return state_; }
  // Whether the seat's player (0 or 1) was last said to be ready.
  bool said_ready(int32_t seat) const { return seat >= 0 && seat < 2 && said_ready_[seat]; }
  int32_t pick() const { return fighters_.empty() ? -1 : fighters_[static_cast<size_t>(pick_index_)]; }
  int32_t colour() const { return colour_; }
  const RoomScreenView& view() const { return view_; }
  // The marks shown on the two seats: 1 win, 2 lose, 0 none.
  int32_t seat_mark(int32_t seat) const { return seat == 0 || seat == 1 ? marks_[seat] : 0; }
  bool training_dialog_open() const { return training_open_; }
  const RoomOwnerNotice* owner_notice() const { return owner_notice_.get(); }
  // The room's chat: its table (loaded on the first start), window and log.
  RoomChat& chat() { return *chat_; }
  const RoomChat& chat() const { return *chat_; }
  // Where the log's lines take their time from (the local clock unless
  // told).
  void set_log_clock(std::function<void(netwidgets::NetLogTime*)> clock) { log_clock_ = std::move(clock); }
  const RoomExtraMenu* extra_menu() const { return extra_.get(); }
  // The same menu called up over the room's other scenes.
  RoomExtraMenu* extra_menu() { return extra_.get(); }

 private:
  struct Parts;
  void Say(const std::string& line) const;
  void StepIdle(const scene::MenuInput& input, bool training_pushed);
  void StepTrainingAsk(const scene::MenuInput& input);
  // The room's set-up, versus select and battle as they come (phases 21
  // to 24): true when the phase was one of them.
  bool StepHandOver();
  void StepMarks();
  // True while the pop-up menu takes the frame's pad.
  bool StepExtraMenu(const scene::MenuInput& input, bool menu_pushed);
  // True while the owner's offer takes the frame's pad.
  bool StepOwnerNotice(const scene::MenuInput& input, bool menu_pushed);
  // True while the chat window takes the frame's pad.
  bool StepChatWindow(const scene::MenuInput& input, bool chat_pushed);
  // The log's lines of the members who came and the messages that did.
  void StepLogLines();
  void AddMemberLine(int32_t slot, int32_t category, int32_t index);
  void DrawMembers();
  void SayOrder();
  // The seats' ready marks as they rise in the idle room.
  void SayReadies();
  void ApplyRules();

  RoomScreenLink& link_;
  netwidgets::NetworkWidgetSet* widgets_;
  // Before the parts, which draw its log.
  std::unique_ptr<RoomChat> chat_;
  std::function<void(netwidgets::NetLogTime*)> log_clock_;
  std::unique_ptr<Parts> parts_;
  std::function<void(const std::string&)> log_;
  State state_ = kOff;
  int32_t frames_ = 0;
  int32_t input_wait_ = 0;
  RoomScreenView view_;
  std::vector<int32_t> fighters_;
  int32_t pick_index_ = 0;
  int32_t colour_ = 0;
  online::CNetLobbyInfo settings_;
  RoomSetRules applied_;
  bool rules_applied_ = false;
  int32_t marks_[2] = {0, 0};
  uint16_t mark_slots_[2] = {0xffff, 0xffff};
  // The seats of the last battle handed over (0xffff none yet).
  uint16_t fought_[2] = {0xffff, 0xffff};
  bool setup_done_ = false;
  bool versus_done_ = false;
  bool battle_due_ = false;
  bool select_due_ = false;
  bool training_open_ = false;
  int32_t training_choice_ = 1;  // 0 yes, 1 no
  std::vector<uint16_t> said_order_;
  bool said_ready_[2] = {false, false};
  std::unique_ptr<RoomExtraMenu> extra_;
  std::unique_ptr<RoomOwnerNotice> owner_notice_;
  std::unique_ptr<RoomEntryNotice> entry_notice_;
  bool training_due_ = false;
  bool training_taken_ = false;
  RoomExtraDialogs* dialogs_ = nullptr;
  bool leave_asked_ = false;
  // The settings version the screen last saw (a guest says when it moves).
  uint32_t settings_version_ = 0;
};

}  // namespace netmenu
