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

// The series notice at the foot of a matchmaking battle once a side has
// two series wins and this side has not answered yet: the notice text
// centred in a frame of three pieces of the key-guide sheet (the frame's
// caps stand out from the text, its middle as wide as the text).
struct SeriesNoticeLayout {
  int32_t x = 0;  // the text's pen and the frame's middle
  int32_t y = 0;  // the text's pen
  int32_t width = 0;
  static constexpr int32_t kFrameY = 684;
  static constexpr int32_t kPiece = 32;
  static constexpr int32_t kPriority = 800;
  static constexpr int32_t kFont = 3;
  // The source x of the left cap, the middle and the right cap in the
  // sheet (all at y 224).
  static constexpr int32_t kSourceX[3] = {128, 160, 192};
  static constexpr int32_t kSourceY = 224;
};
// Where a text of that width goes with a font of that line height: a text
// wider than the screen's inside starts at its left edge, any other is
// centred; its pen is centred in the frame's 22-pixel band.
SeriesNoticeLayout SeriesNoticeLayoutOf(int32_t text_width, int32_t font_height);
// Queues the notice (the font of its slot drawn at 100 %, its scale given
// back afterwards); without that font only the frame is drawn.
SeriesNoticeLayout DrawSeriesNoticeText(const std::string& text);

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
