// src/app (namespace app): the lesson menu's stage and music choice, made on
// the select's stage and music panel, and the battle preparation's way to
// the choice it made and the lesson it starts. Game thread.
#pragma once

namespace tutorial {
class TutorialBattleHost;
}

namespace app {

// Hands the tutorial menu its panel and the battle preparation the lessons'
// stage and music and the start of the chosen lesson, set up through
// `lessons` (the select's records; it outlives the run).
void InstallLessonStagePanel(tutorial::TutorialBattleHost& lessons);

}  // namespace app
