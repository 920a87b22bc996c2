// Public header of src/ranking (namespace ranking): the local ranking scene
// (17) and its eight pages, one shown at a time over an animated backdrop:
// the score table, the versus win table, four pages the local records hold
// nothing for, the character usage shares and the matchup diagram.
//
// Left and right turn the pages (pad 1 wins over pad 0), cancel starts the
// scene again from its first page, decide leaves for the boot sequence, but
// not before the scene's 62nd frame. Everything is loaded on the entry
// frame: a picture that is missing is left out (the font's texts with it).
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "ranking/rank_lists.h"
#include "scene/scene_procedures.h"
#include "scene/scene_step.h"

namespace ranking {

inline constexpr int32_t kRankingPages = 8;
// Pages by index, in the order they turn.
enum RankingPage : int32_t {
  kPageScore = 0,
  kPageVsWin = 1,
  kPagePeloRip = 2,
  kPagePeloVs = 3,
  kPageScoreAttack = 4,
  kPageTimeAttack = 5,
  kPageCharaUsage = 6,
  kPageDiagram = 7,
};

class CRankingScene;

// Reads its pads from the frame's menu input and hands its scene change
// back: cancel enters the scene again, decide the boot sequence.
class CScene_Ranking : public scene::InputScene {
 public:
  // `online`: the session whose break the rankings give way to.
  explicit CScene_Ranking(scene::SceneSessionProvider& online);
  ~CScene_Ranking() override;
  scene::SceneChange Step(const scene::MenuInput& input) override;

  // What the tests look at; -1 outside the scene.
  int32_t CurrentPage() const;
  int32_t Frames() const { return frames_; }
  bool HasBody() const { return body_ != nullptr; }
  float FadeAlpha() const;
  const CListCharaUsage* Usage() const;
  const CListDiagramRank* Diagram() const;
  // The backdrop's noise flicker showing (0..4, -1 none) and the frames
  // until the next one.
  int32_t ShownNoise() const;
  int32_t NoiseCountdown() const;
  void Reset();

 private:
  scene::SceneSessionProvider& online_;
  int32_t frames_ = 0;
  int32_t exit_request_ = 0;
  int32_t direction_ = 0;
  int32_t end_ = 0;
  std::unique_ptr<CRankingScene> body_;
};


}  // namespace ranking
