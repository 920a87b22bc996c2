// Public header of src/select (namespace selection).
// A fighter's own moves played on a talk stage, where no battle runs: its
// move table and command list run in a small script VM of their own, whose
// battle tables answer for one body that has a pattern, a position and a
// motion vector and nothing else. A move's Init runs when it starts and its
// Update every frame after; patterns go to the body, vectors move it (1/128
// pixel, x forward), the ground stops a fall (the landing step of the
// character data plays then) and a move's next move follows it. What a talk
// stage lacks answers as nothing: no stick (5), no buttons, no opponent, no
// effects, no hits. A phase that fails is reported once, naming the fighter,
// the move and the phase, and the fighter stands as it was.
//
// Game thread only. The VM is made at the first move asked for, so a
// fighter that never moves costs nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace core {
class CSquirrel;
}

namespace selection {

// What the moves act on.
class TalkMoveBody {
 public:
  virtual ~TalkMoveBody() = default;
  // The pattern of that name, -1 when the fighter has none.
  virtual int32_t FindPattern(const std::string& name) const = 0;
  // Starts the pattern from its first frame; false when there is none.
  virtual bool StartPattern(int32_t pattern) = 0;
  // The pattern shown now.
  virtual int32_t CurrentPattern() const = 0;
  // The character data's landing step, when a fall reaches the ground.
  virtual void Land() = 0;
};

class TalkStageMoves {
 public:
  TalkStageMoves();
  ~TalkStageMoves();
  TalkStageMoves(const TalkStageMoves&) = delete;
  TalkStageMoves& operator=(const TalkStageMoves&) = delete;

  // Which fighter (its table name's stem, "demo_a") and where its move
  // table and command list are; nothing is read yet. Forgets the last
  // fighter's moves.
  void SetFighter(const std::string& name, const std::string& move_path, const std::string& command_path);
  // The same with the two scripts given as texts (a fighter built in a
  // test).
  void SetFighterTexts(const std::string& name, const std::string& move_text, const std::string& command_text);
  void Release();

  // Asks for the move as the next one (it starts at the next Step). False
  // with *why when the fighter has no move of that name, or its scripts do
  // not load.
  bool Reserve(const std::string& move, std::string* why);
  // The move of the command list's record with that number.
  bool ReserveById(int32_t number, std::string* why);

  // One frame: a move asked for starts (its Init), else the running move's
  // Update; then the body moves by its vector.
  void Step(TalkMoveBody* body);

  // The running move ("" none) and the body's offset from where the talk
  // placed it, in pixels, x forward and y down.
  std::string Move() const;
  int32_t OffsetX() const;
  int32_t OffsetY() const;

 private:
  bool EnsureLoaded(std::string* why);

  std::string name_;
  std::string move_path_, command_path_;
  std::string move_text_, command_text_;
  bool from_texts_ = false;
  bool tried_ = false;
  std::string load_error_;
  std::unique_ptr<core::CSquirrel> vm_;
};

}  // namespace selection
