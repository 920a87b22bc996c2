// The selection records a lesson's set-up writes, kept as the select keeps
// them, without the select: the free colour is what the test says, and the
// AI loads and the trips to the battle preparation are counted.
#pragma once

#include <cstdint>
#include <vector>

#include "tutorial/lesson_battle_setup.h"
#include "tutorial/tutorial_menu.h"

namespace test_support {

class RecordedLessonSelection : public tutorial::TutorialBattleHost {
 public:
  int32_t chara[4] = {-1, -1, -1, -1};
  int32_t color[4] = {};
  int32_t kind[4] = {};
  int32_t free_color = 0;
  int32_t ai_loads = 0;
  std::vector<uint8_t> last_ai;
  int32_t preparations = 0;
  int32_t SelectionChara(int32_t slot) override { return chara[slot]; }
  int32_t SelectionColor(int32_t slot) override { return color[slot]; }
  void SetSelection(int32_t slot, int32_t k, int32_t c, int32_t ch, int32_t /*team*/) override {
    kind[slot] = k;
    color[slot] = c;
    chara[slot] = ch;
  }
  int32_t PickFreeColor(int32_t /*side*/, int32_t /*wanted*/) override { return free_color; }
  void SetSelectionPick(int32_t slot, int32_t ch, int32_t c) override {
    chara[slot] = ch;
    color[slot] = c;
  }
  // A clash (the same fighter in the same colour) takes the test's free colour.
  int32_t ResolveFreeColor(int32_t taken_chara, int32_t taken_color, int32_t ch, int32_t wanted) override {
    return taken_chara == ch && taken_color == wanted ? free_color : wanted;
  }
  void LoadOpponentAi(const std::vector<uint8_t>& text) override {
    ++ai_loads;
    last_ai = text;
  }
  void GoToBattlePreparation() override { ++preparations; }
};

// One for a test binary, as the shell builds one for the run.
inline RecordedLessonSelection& LessonSelection() {
  static RecordedLessonSelection selection;
  return selection;
}

// The lesson menus' stage and music panel without the select: it never
// opens (the menu goes back to its list), and its openings are counted.
class RefusingStagePanel : public tutorial::LessonStagePanel {
 public:
  int32_t openings = 0;
  bool Open(int32_t /*stage*/, int32_t /*music*/, int32_t /*chara*/, int32_t /*priority*/) override {
    ++openings;
    return false;
  }
  int32_t Step(int32_t* /*stage*/, int32_t* /*music*/) override { return -1; }
  void Draw() override {}
  void Release() override {}
  void PlayMusic(int32_t /*music*/) override {}
};

inline RefusingStagePanel& StagePanel() {
  static RefusingStagePanel panel;
  return panel;
}

}  // namespace test_support
