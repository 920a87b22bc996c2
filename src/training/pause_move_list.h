// src/training (namespace training): the move list the pause menu opens
// over a battle: the pausing player's fighter's moves, then the controls
// every fighter shares, from the game's move lists (menus/command_list.h).
// Up and down choose a row (the list wraps and scrolls); cancel, decide or
// the pause button close it. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace training {

struct PauseMenuInput;

class PauseMoveList {
 public:
  struct Row {
    std::string text;
    std::string command;
    std::string info;
    uint32_t colour = 0xFFFFFFFFu;
  };
  // Rows shown at once.
  static constexpr int32_t kShownRows = 12;

  // The fighter's rows, then the shared ones; a fighter without a list
  // shows the shared rows alone.
  void Open(int32_t chara);
  // One frame; false once it has closed.
  bool Update(const PauseMenuInput& in);

  const std::vector<Row>& rows() const { return rows_; }
  int32_t cursor() const { return cursor_; }
  int32_t scroll() const { return scroll_; }
  bool open() const { return open_; }

 private:
  void Add(int32_t list);
  std::vector<Row> rows_;
  int32_t cursor_ = 0;
  int32_t scroll_ = 0;
  bool open_ = false;
};

}  // namespace training
