// Public header of src/online (namespace online): the series-answer
// window, which slides in over a matchmaking battle once the series stands
// at two wins or more on a side and the opponent has answered whether it
// plays on: the series notice text beside the window of the part
// animation "grpdat/Network/new/network00.pat" (cell network_matchwin001).
// The end-of-battle menu closes it again (it slides back out). Game thread
// only; the network session owns it and clears its closing flag with every
// match.
#pragma once

#include <cstdint>
#include <string>

#include "scene/part_anime_manager.h"

namespace scene {
class CPaniData;
}

namespace online {

class SeriesAnswerWindow {
 public:
  static constexpr int32_t kSlideFrames = 8;
  static constexpr int32_t kSlideWidth = 420;
  static constexpr int32_t kLayer = 1106;
  static constexpr const char* kPicturePath = "grpdat/Network/new/network00.pat";

  SeriesAnswerWindow() = default;
  ~SeriesAnswerWindow();
  SeriesAnswerWindow(const SeriesAnswerWindow&) = delete;
  SeriesAnswerWindow& operator=(const SeriesAnswerWindow&) = delete;

  // Whether it shows: a battle runs in a matchmaking session, the larger
  // series count (negatives as 0) is 2 or more and the answer came.
  static bool IsShown(bool matchmaking_battle, const int32_t series_wins[2], bool answer_seen);

  // One frame: on the first (slid out, not closing) the picture is read
  // again and its two windows made; then the slide moves one step in (or
  // out while closing), and the text and the second window are queued at
  // the slide's offset.
  void Draw(const std::string& text);
  void set_closing(bool closing) { closing_ = closing; }
  bool closing() const { return closing_; }
  // Its graphics go (the session's shutdown).
  void Release();

  int32_t slide() const { return slide_; }
  int32_t frames() const { return frames_; }
  // The x offset of the slide: 420 slid out, 0 in.
  int32_t x_offset() const { return (kSlideFrames - slide_) * kSlideWidth / kSlideFrames; }
  // Times the picture was read.
  int32_t loads() const { return loads_; }
  // The picture was read (the last time it was asked for).
  bool picture_read() const { return picture_read_; }

 private:
  void Load();

  scene::CPaniData* data_ = nullptr;  // owned
  scene::CPaniData_AnimeManager anime_;
  scene::CPaniData_Anime* windows_[2] = {nullptr, nullptr};
  int32_t slide_ = 0;
  int32_t frames_ = 0;
  int32_t loads_ = 0;
  bool closing_ = false;
  bool picture_read_ = false;
};

}  // namespace online
