// The information list (namespace netwidgets): a player's battle activity
// as a scrolling list, one line per row of the battle activity table, the
// row's label on the left and its value text right-aligned. Its lines are
// queued once into a 1024 x 2048 texture row and only a 600 x 430 window of
// that texture is shown each frame, with a scroll bar and the two button
// glyphs of its jumps; the up and down keys scroll the window, never the
// lines. The texture is drawn again only when a line's text changes (a new
// record, another table, a name or a mark that reads differently) or after
// the owner opens the view again. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "netwidgets/net_battle_activity.h"
#include "netwidgets/net_texture_row.h"

namespace gfx {
class CDrawList;
}
namespace scene {
struct MenuInput;
}

namespace netwidgets {

class MenuSounds;
class NetworkText;

// What the view draws with. The text engine, the table and the value
// source are needed for any line; without the sounds the scroll is silent.
struct InfoListParts {
  NetworkText* text = nullptr;
  const BattleActivityTable* table = nullptr;
  BattleActivitySource* source = nullptr;
  MenuSounds* sounds = nullptr;
  // Shown alone, centred, while the record holds no battle yet.
  std::string empty_text;
};

// The lines of a record (label, value), one per table row up to the first
// unused one, at most 30; none without a record, a table or a source, or
// while the record holds no battle.
std::vector<std::pair<std::string, std::string>> InfoListLines(const BattleActivityRecord* record,
                                                               const BattleActivityTable* table,
                                                               BattleActivitySource* source,
                                                               const int32_t* label_mode);

class CInfoListView {
 public:
  static constexpr int32_t kTop = 10, kBottom = -760, kStep = 8;
  static constexpr int32_t kTextureWidth = 1024, kTextureHeight = 2048;
  static constexpr int32_t kWindowWidth = 600, kWindowHeight = 430;
  static constexpr int32_t kLinePitch = 40, kFirstLine = 5;
  // The run the scroll bar stands for: 30 lines of 40.
  static constexpr int32_t kContentHeight = 1200;
  static constexpr int32_t kSeCursor = 150;

  explicit CInfoListView(const InfoListParts& parts) : parts_(parts) {}
  CInfoListView(const CInfoListView&) = delete;
  CInfoListView& operator=(const CInfoListView&) = delete;

  // A fresh texture for the record (null: nothing is drawn); when the
  // label mode points to 2, line 2 takes its label from the row's second
  // text. The scroll stays where it was.
  void Open(std::shared_ptr<const BattleActivityRecord> record, const int32_t* label_mode = nullptr);
  void ScrollToTop() { scroll_ = kTop; }
  void Release();
  // One frame: the held direction moves the window 8 pixels (down to -760,
  // up to 10), sounding on the frames the direction repeats; the top jump,
  // or else the end jump, moves it at once and sounds when it moved.
  void HandleScroll(const scene::MenuInput& input, bool top_pushed, bool end_pushed);
  // The window at (x, y); the scroll bar's top at bar_y + 205, the jump
  // glyphs 37 pixels above it and 15 below its foot.
  void Draw(int32_t x, int32_t y, int32_t bar_y, int32_t layer);
  // The lines as they are drawn, label then value (empty while the record
  // holds no battle).
  std::vector<std::pair<std::string, std::string>> Lines() const {
    return InfoListLines(record_.get(), parts_.table, parts_.source, label_mode_);
  }
  // The lines queued into a list with the texture's top left at (x, y):
  // what the texture holds, drawn straight onto a screen.
  void QueueLines(gfx::CDrawList* into, int32_t x, int32_t y, int32_t layer) const;

  void set_empty_text(std::string text) { parts_.empty_text = std::move(text); }
  const BattleActivityRecord* record() const { return record_.get(); }
  int32_t scroll() const { return scroll_; }
  bool built() const { return built_; }
  // How many times the lines went into the texture.
  int32_t builds() const { return builds_; }
  const CTextureRow& texture() const { return texture_; }

 private:
  void BuildTexture(std::vector<std::pair<std::string, std::string>> lines);
  // The given lines queued as QueueLines queues the view's own.
  void QueueTheseLines(const std::vector<std::pair<std::string, std::string>>& lines, gfx::CDrawList* into,
                       int32_t x, int32_t y, int32_t layer) const;

  InfoListParts parts_;
  int32_t scroll_ = kTop;
  bool built_ = false;
  // Shared with the record it came with, so a record replaced under the
  // view does not leave it pointing at nothing.
  std::shared_ptr<const BattleActivityRecord> record_;
  const int32_t* label_mode_ = nullptr;
  CTextureRow texture_;
  // What the texture holds, to see a line change.
  std::vector<std::pair<std::string, std::string>> built_lines_;
  int32_t builds_ = 0;
  int32_t pulse_ = 0;
};

}  // namespace netwidgets
