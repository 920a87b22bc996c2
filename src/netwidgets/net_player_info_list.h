// The player information list (namespace netwidgets): a player's results
// per character as a scrolling list of up to 39 rows, 53 pixels apart. The
// rows are queued once into a 1024 x 2048 texture row and afterwards each
// frame shows a 740-pixel-wide window of that texture at the scroll
// position: scrolling moves the window, never the rows. Three row kinds,
// each fed by a row source its owner fills and keeps:
//   record rows (kind 0): the face, a value (with a second one after " / "
//     when the row shows the pair), a count, a rate and a small count;
//   count rows (kind 1): the face, two counts with their labels and the
//     rate of the two with its label, centred on the list;
//   name rows (kind 2): the face, the character's name and a count, the
//     row centred on the screen.
// The list is drawn again only after a Set..., Clear or Release; an owner
// that rebinds a drawn list sets it again to see the change. Game thread
// only.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "netwidgets/net_chara_sprite.h"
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

inline constexpr int32_t kPlayerInfoRows = 39;

struct PlayerInfoRecordRow {
  int32_t chara = -1;
  int32_t value = 0;
  int32_t second_value = 0;  // negative: no value ("-,---")
  bool show_pair = false;
  bool grey = false;  // the pair's second half in grey
  uint32_t count = 0;
  uint32_t small_count = 0;
  NetColorSelection member;
  int32_t rate_total = 0, rate_part = 0;
};
struct PlayerInfoCountRow {
  int32_t chara = -1;
  uint32_t first = 0, second = 0;
};
struct PlayerInfoNameRow {
  int32_t chara = -1;
  uint32_t count = 0;
  NetColorSelection member;
};

// A source's rows; a source whose valid flag is clear lists nothing.
template <typename Row>
struct PlayerInfoRowSource {
  std::array<Row, kPlayerInfoRows> rows{};
  int32_t count = 0;
  bool valid = false;
  // Appends a row; nothing once all 39 are used.
  void Add(const Row& row) {
    if (count < kPlayerInfoRows) rows[static_cast<size_t>(count++)] = row;
  }
  void Reset() {
    count = 0;
    valid = false;
  }
};
using PlayerInfoRecordRows = PlayerInfoRowSource<PlayerInfoRecordRow>;
using PlayerInfoCountRows = PlayerInfoRowSource<PlayerInfoCountRow>;
using PlayerInfoNameRows = PlayerInfoRowSource<PlayerInfoNameRow>;

// What the list draws with. Without the text engine nothing but the faces
// is drawn; without the faces table the rows have no faces.
struct PlayerInfoListParts {
  NetworkText* text = nullptr;
  const NetCharaTable* faces = nullptr;
  const chardata::ColorEditPartLists* part_lists = nullptr;
  // A character's name ("" when it has none).
  std::function<std::string(int32_t)> names;
  MenuSounds* sounds = nullptr;
  // Shown centred at (640, 430) on the screen for a source without rows.
  std::string empty_text;
  // The count rows' labels: after the first count, after the second, after
  // the rate.
  std::string count_labels[3];
  // The name rows' header over the name and over the count.
  std::string name_header[2];
};

class CPlayerInfoList {
 public:
  enum Kind : int32_t { kRecordRows = 0, kCountRows = 1, kNameRows = 2 };
  static constexpr int32_t kRowHeight = 53, kFirstRow = 5, kStep = 8;
  // Tall enough for all 39 rows: 5 + 39 x 53 = 2072 pixels would not fit
  // a 2048-pixel texture, and the last row's foot, which the scroll
  // reaches, would show nothing.
  static constexpr int32_t kTextureWidth = 1024;
  static constexpr int32_t kTextureHeight = std::max(2048, kFirstRow + kPlayerInfoRows * kRowHeight);
  static constexpr int32_t kWidth = CTextureRow::kWindowWidth;
  static constexpr int32_t kRecordHeight = 345, kCountHeight = 335, kNameHeight = 338;
  static constexpr int32_t kSeCursor = 150;

  explicit CPlayerInfoList(const PlayerInfoListParts& parts);
  ~CPlayerInfoList();
  CPlayerInfoList(const CPlayerInfoList&) = delete;
  CPlayerInfoList& operator=(const CPlayerInfoList&) = delete;

  // Cleared, then the kind's window height, a fresh texture and the rows
  // bound from the source (which must outlive the list). The scroll stays.
  void SetRecordRows(const PlayerInfoRecordRows* source);
  void SetCountRows(const PlayerInfoCountRows* source);
  void SetNameRows(const PlayerInfoNameRows* source);
  // The binding alone: the kind, the texture and the drawn flag stay.
  void RebindRecordRows(const PlayerInfoRecordRows* source);
  void RebindCountRows(const PlayerInfoCountRows* source);
  void RebindNameRows(const PlayerInfoNameRows* source);
  // Kind 0, no height, no rows, no sources, the texture freed; the scroll
  // stays.
  void Clear();
  void Release() { Clear(); }
  void ScrollToTop() { scroll_ = 0; }
  // The texts of the parts, for a list made before its tables were read;
  // the rows show them from their next drawing into the texture.
  void SetTexts(const std::string& empty_text, const std::string (&count_labels)[3],
                const std::string (&name_header)[2]) {
    parts_.empty_text = empty_text;
    for (int i = 0; i < 3; ++i) parts_.count_labels[i] = count_labels[i];
    for (int i = 0; i < 2; ++i) parts_.name_header[i] = name_header[i];
  }

  // The window at (x, y) (the rows queued into the texture first when they
  // are not); DrawCentred puts the window's middle at x.
  void Draw(int32_t x, int32_t y, int32_t layer);
  void DrawCentred(int32_t x, int32_t y, int32_t layer) { Draw(x - kWidth / 2, y, layer); }
  // One frame of the held direction: 8 pixels, while the rows are taller
  // than the window, sounding on the frames the direction repeats.
  void UpdateScroll(const scene::MenuInput& input);
  // The rows queued into a list with the texture's top left at (x, y),
  // for a list shown at screen x `list_x`: what the texture holds.
  void QueueRows(gfx::CDrawList* into, int32_t x, int32_t y, int32_t list_x, int32_t layer = 0);
  // The widest value pair of the record rows (0 without them).
  int32_t GetWidestValuePair();
  // The name rows' width and their header above them, centred on the
  // screen.
  int32_t MeasureNameRow();
  void DrawNameHeader(int32_t y, int32_t layer);

  int32_t kind() const { return kind_; }
  int32_t scroll() const { return scroll_; }
  int32_t visible_height() const { return visible_; }
  bool rendered() const { return rendered_; }
  int32_t count() const { return count_; }
  // The rows' full height as the scroll bar counts it.
  int32_t content_height() const { return count_ * row_height_; }
  // How many times the rows went into the texture.
  int32_t renders() const { return renders_; }
  const CTextureRow& texture() const { return texture_; }

 private:
  struct Entry {
    int32_t chara = -1;
    std::unique_ptr<CNetworkCharaSprite> sprite;
  };
  void Prepare(int32_t kind, int32_t visible);
  template <typename Row>
  void Bind(const PlayerInfoRowSource<Row>* source);
  bool HasSource() const;
  void ClearEntries();
  void DrawFace(gfx::CDrawList* into, int32_t i, const NetColorSelection& member, int32_t x, int32_t y,
                int32_t pattern);
  int32_t Width(const std::string& s);
  void Text(gfx::CDrawList* into, int32_t x, int32_t y, const std::string& s, int32_t align, bool grey,
            bool highlight);
  void QueueRecordRow(gfx::CDrawList* into, int32_t i, int32_t x, int32_t t);
  void QueueCountRow(gfx::CDrawList* into, int32_t i, int32_t x, int32_t t);
  void QueueNameRow(gfx::CDrawList* into, int32_t i, int32_t x, int32_t t, int32_t list_x);

  PlayerInfoListParts parts_;
  int32_t kind_ = kRecordRows;
  int32_t scroll_ = 0;
  int32_t visible_ = 0;
  bool rendered_ = false;
  CTextureRow texture_;
  std::array<Entry, kPlayerInfoRows> entries_;
  int32_t count_ = 0;
  const PlayerInfoRecordRows* records_ = nullptr;
  const PlayerInfoCountRows* counts_ = nullptr;
  const PlayerInfoNameRows* names_ = nullptr;
  int32_t row_height_ = kRowHeight;
  int32_t renders_ = 0;
  // The layer rows are queued on (0 into the texture).
  int32_t queue_layer_ = 0;
};

// The one-line character picker over a list of characters (the rows'
// characters and colours; their counts are not read): the chosen row's
// face and name between the left and right button glyphs, which show only
// while there is more than one row to choose from. The gaps beside the
// face and after the name stay whether or not the glyphs show.
class CPlayerInfoSpriteB {
 public:
  static constexpr int32_t kGap = 100, kNameGap = 8;

  // order: the characters the widest name is taken over.
  CPlayerInfoSpriteB(const PlayerInfoListParts& parts, std::vector<int32_t> order);
  // The picker cleared and bound to the rows (which outlive it; null: none).
  void Bind(const PlayerInfoNameRows* rows);
  void SetEmptyText(const std::string& text) { parts_.empty_text = text; }
  // Draws at (x, y) (a negative layer only measures) and returns the
  // width: the glyphs', both gaps, the face, the name column.
  int32_t DrawAt(int32_t x, int32_t y, int32_t chara, const NetColorSelection& member, int32_t layer);
  int32_t Measure() { return DrawAt(0, 0, 0, NetColorSelection{}, -1); }
  // Row n centred on x; nothing for a row past the list; for a list
  // without rows the empty text, centred at (640, 230).
  void DrawEntry(int32_t x, int32_t y, int32_t n, int32_t layer);
  // The widest display name among the order's characters (0 for none).
  int32_t GetWidestCharaNameWidth();

 private:
  int32_t Glyph(int32_t x, int32_t y, const char* tag, int32_t layer);

  PlayerInfoListParts parts_;
  std::vector<int32_t> order_;
  const PlayerInfoNameRows* rows_ = nullptr;
  std::unique_ptr<CNetworkCharaSprite> sprite_;
};

}  // namespace netwidgets
