// Public header of src/netmenu (namespace netmenu): the lobby's match-up,
// run every frame of the lobby flow's matching search: once the network
// session knows both players of a match (linked, both set-ups in and
// alike) it opens the matching screen with the two players, writes both
// ready flags into it each frame and hands the player's answer to the
// session's start agreement: an accept asks to start, a decline gives the
// match up. The session's own cancel of an accept (the cancel button while
// waiting) withdraws it on the screen, which asks again. A match that ends
// before both accepted resets the screen. A direct match shows the name
// view first: the match window with the opponent's name over the own,
// until the player presses a button; then the screen. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "netmenu/matching_screen.h"
#include "scene/scene_step.h"

namespace netwidgets {
class CMatchWindow;
class CNoticeBar;
class MenuSounds;
}  // namespace netwidgets

namespace netmenu {

// What the match-up reads of the session each frame.
struct MatchUpView {
  // Both players known and the start agreement waits for this player.
  bool known = false;
  int32_t local_side = -1;
  bool local_ready = false;
  bool peer_ready = false;
  std::string local_name;
  std::string opponent_name;
  // The opponent's grade (0 none, 1 .. 5) and connection level (1 .. 6).
  int32_t opponent_grade = 0;
  int32_t connection = 0;
};

// The session's start agreement as the screen answers it.
class MatchAnswerLink {
 public:
  virtual ~MatchAnswerLink() = default;
  virtual MatchUpView MatchUp() = 0;
  // The next match's start waits for the player's answer instead of
  // starting as soon as both set-ups agree (asked every searching frame
  // while no screen is open).
  virtual void LeaveAnswerToPlayer() = 0;
  // accept: ask to start; otherwise give the match up.
  virtual void Answer(bool accept) = 0;
};

// The matching screen's draw layer over the lobby.
inline constexpr int32_t kLobbyMatchingLayer = 600;

class LobbyMatchUp {
 public:
  // The name view's window and its sounds (either null: no name view).
  LobbyMatchUp(MatchAnswerLink& link, MatchingScreen& screen, netwidgets::CMatchWindow* name_view = nullptr,
               netwidgets::MenuSounds* sounds = nullptr)
      : link_(link), screen_(screen), name_view_(name_view), sounds_(sounds) {}

  // One frame of the search; bar (may be null) is lent to the question;
  // `direct`: a direct match's, the name view first.
  void Step(const scene::MenuInput& input, netwidgets::CNoticeBar* bar, bool direct = false);
  void Draw();
  void Reset();

  MatchingScreen& screen() { return screen_; }
  // Answers given to the session this match (accepts and declines).
  int32_t answers() const { return answers_; }
  // The name view: 0 not yet, 1 shown (waiting for a button), 2 passed.
  int32_t view_step() const { return view_step_; }

 private:
  // The name view's step; true once it has passed (or there is none).
  bool StepNameView(const scene::MenuInput& input, const MatchUpView& v);

  MatchAnswerLink& link_;
  MatchingScreen& screen_;
  netwidgets::CMatchWindow* name_view_;
  netwidgets::MenuSounds* sounds_;
  int32_t view_step_ = 0;
  // The window keeps the texts' pointers.
  std::string view_title_, view_second_;
  bool opened_ = false;
  bool answered_ = false;
  bool was_ready_ = false;
  int32_t answers_ = 0;
};

}  // namespace netmenu
