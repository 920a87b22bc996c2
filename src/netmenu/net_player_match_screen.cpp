#include "netmenu/net_player_match_screen.h"

#include <cstdio>

#include "scene/not_built.h"
#include "text_entry/ime.h"

namespace netmenu {

// ---- the text entry

bool KeyboardRoomTextEntry::Open(const std::string& initial, int32_t max_chars) {
  ime_.SetInitialText(initial);
  ime_.SetMaxChars(max_chars);
  return ime_.Open();
}

bool KeyboardRoomTextEntry::Step() { return ime_.Update(); }

bool KeyboardRoomTextEntry::Confirmed() const { return ime_.GetResult() == text_entry::CIme::kConfirmed; }

std::string KeyboardRoomTextEntry::Text() const { return ime_.IsActive() ? ime_.Text() : ime_.ResultText(); }

int32_t KeyboardRoomTextEntry::Caret() const { return ime_.GetCursor(); }

void KeyboardRoomTextEntry::Cancel() { ime_.Abandon(); }

// ---- the screen

PlayerMatchScreen::PlayerMatchScreen(NetMenuOnline& online, const PlayerMatchMenuParts& parts,
                                     netwidgets::MenuSounds& sounds)
    : online_(online), create_(parts, sounds), search_(parts, sounds, conditions_) {}

bool PlayerMatchScreen::Start(int32_t mode) {
  create_.Reset();
  search_.Reset();
  running_ = false;
  mode_ = mode;
  if (mode == kPlayerMatchCreate) {
    create_.Open(online_.PlayerName());
  } else if (mode == kPlayerMatchSearch) {
    search_.Open();
  } else {
    return false;
  }
  running_ = true;
  std::printf("network menu: the player-match %s menu opens\n", mode == kPlayerMatchCreate ? "create" : "search");
  std::fflush(stdout);
  return true;
}

void PlayerMatchScreen::RequestClose() {
  if (mode_ == kPlayerMatchCreate) create_.RequestClose();
  if (mode_ == kPlayerMatchSearch) search_.RequestClose();
}

bool PlayerMatchScreen::Step(const scene::MenuInput& input) {
  if (!running_) return false;
  if (mode_ == kPlayerMatchCreate) {
    create_.Update(input);
    // A made room closes the menu; what follows belongs to the room list.
    if (create_.state() == PlayerMatchCreateMenu::kDecided) create_.RequestClose();
    if (!create_.finished()) return true;
  } else {
    search_.Update(input);
    if (!search_.finished()) return true;
  }
  running_ = false;
  ReportDecision();
  return false;
}

void PlayerMatchScreen::ReportDecision() {
  if (mode_ == kPlayerMatchCreate) {
    if (create_.result() != PlayerMatchCreateMenu::kClosedAfter) return;
    std::printf("network menu: a room to make: \"%s\", %d members\n", create_.room_name().c_str(),
                create_.Value(kCreateMembersRow) + 2);
  } else {
    if (search_.result() != PlayerMatchSearchMenu::kSearch) return;
    std::printf("network menu: rooms to find: keyword \"%s\"\n", search_.keyword().c_str());
  }
  std::fflush(stdout);
  scene::ReportNotBuiltOnce("The player-match room list");
}

void PlayerMatchScreen::Draw() {
  if (!running_) return;
  if (mode_ == kPlayerMatchCreate) create_.Draw();
  if (mode_ == kPlayerMatchSearch) search_.Draw();
}

}  // namespace netmenu
