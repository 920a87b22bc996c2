// src/select (namespace selection): the lessons' battle set-up writes the
// selection records, picks the opponent's free colour, loads a lesson's AI
// into the opponent's CPU slot and sends the game to the battle
// preparation through this host (tutorial/lesson_battle_setup.h). The
// shell installs it at start-up. Game thread.
#pragma once

namespace selection {

void InstallLessonBattleHost();

}  // namespace selection
