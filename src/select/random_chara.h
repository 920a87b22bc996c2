// Public header of src/select (namespace selection).
// Random character picks outside the battle: the select screens' random
// character (a demo match's opponent, a gallery win demo's partner, the
// online random pick) and the online character select's remembered choice.
//
// The draws come from the game's menu generator (generator 9), never from
// the battle's master generator: a pick made on a menu must not change the
// battle a replay or a rollback session replays. Game thread only.
#pragma once

#include <cstdint>

namespace selection {

// The filter every caller of this game uses: every character the grid shows
// that may be drawn at random.
inline constexpr int32_t kRandomCharaAny = 0;
// The menu generator the picks draw from.
inline constexpr int32_t kRandomCharaGenerator = 9;

// A character of the select grid that filter 0 lets a random pick take:
// numbers 1 to 98 (99 is the random cell, 0 and below are not characters
// a random pick may give) whose table entry is valid, selectable and not
// marked "norandom" or "unselect". A character shown in two cells is twice
// as likely. Another filter allows nothing. Returns the character, 0 (and
// no draw) when nothing is allowed; with `slot` 0 to 3 the pick also goes
// into that selection record (nothing is written when the pick is 0).
int32_t PickRandomChara(int32_t filter, int32_t slot = -1);
// PickRandomChara(0) without touching any selection record.
int32_t PickAnyRandomChara();

// The online character select's choice: the character a network match
// offers for the local player, whose illustration and card the network
// menus show. Character 0 is a fighter like any other: "none" is -1.
struct NetCharaSelectChoice {
  // While set, nothing changes the choice (the player has confirmed it).
  uint8_t locked = 0;
  // The choice the computer made for the player (the random option), and
  // the player's own (the pick the player last made on a network match's
  // select, or the one the player's online record keeps); -1: none.
  int32_t cpu_choice = -1;
  int32_t player_choice = -1;
  // The choice in force (-1 before the first pick), and whether the last
  // pick changed it.
  int32_t choice = -1;
  uint8_t changed = 0;
  // The last pick changed the choice and was asked to switch to it (flag
  // 1): the select shows the switch.
  uint8_t switch_requested = 0;
};
extern NetCharaSelectChoice g_NetCharaSelectChoice;
void NetCharaSelect_Reset();
// Unless locked: the stored computer choice, else the player's, else a
// random character (PickAnyRandomChara) becomes the choice; `changed` says
// whether it differs from the one before, and with a nonzero `flag` a
// change also asks for the switch. Returns the choice in force.
int32_t NetCharaSelect_PickRandom(int32_t flag);
// The player's own pick: a character of the table (CharaTable_GetName
// names it) becomes the player's choice; anything else is ignored, so a
// damaged record or a stray number never clears the pick the player made.
// The choice in force changes only at the next pick.
void NetCharaSelect_SetPlayerChoice(int32_t chara);
// The choice the network menus open on. Until the player picks in this
// run, the pick the player's online record keeps (`kept`, -1: none) is the
// player's; the choice in force then follows the player's latest pick. A
// player who never picked is shown `fallback` (the fighter a match would
// fight with for such a player) or, when that is no character, a random
// fighter drawn once. Unless locked. Returns the choice in force.
int32_t NetCharaSelect_ChoiceForMenu(int32_t kept, int32_t fallback);

}  // namespace selection
