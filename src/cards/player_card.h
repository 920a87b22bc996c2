// Public header of src/cards (namespace cards): the player card, the one
// card renderer of the game.
//
// A card is four part pictures of 512 x 192 (frame, panel, character
// picture, plate base) with the player's texts and up to three information
// lines, drawn in one of 18 kinds (layouts). Its owner fills it (Clear, the
// setters), prepares its pictures once and draws it every frame; the card
// frees what it loaded itself and never what it borrowed from the part
// caches (cards/card_resources.h). A part whose picture is missing shows
// picture 0 of that part, and the card's id becomes 0.
//
// Information lines: the kind picks what the values a, b, c say; the label
// and the format come from the information item table
// (cards/card_info_items.h). Formats are data: they are filled by the card's
// own formatter, which takes each conversion from the value it is given
// (never from the format), so a format naming the wrong conversion or more
// conversions than values prints what it can and nothing unsafe.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/dx_texture.h"

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace cards {

inline constexpr int32_t kCardKinds = 18;
inline constexpr int32_t kCardW = 512, kCardH = 192;
inline constexpr int32_t kCardParts = 4;

enum InfoKind : int32_t {
  kInfoNone = 0,
  kInfoRating = 1,
  kInfoWinRecord = 2,  // format(a matches, b wins, b x 100 / a)
  kInfoMarks = 6,      // ten 2-bit result marks in a
  kInfoWinsOf = 8,     // format(b, a)
  kInfoTime = 9,       // a frames as 00'00"00
  kInfoTitle = 10,     // the card's title
};

// The loader of the card's part pictures: the picture loader of the game
// files unless set (tests hand in their own; null puts the game's back).
using CardPictureLoader = gfx::DxTexHandle (*)(const char* base_name);
void SetCardPictureLoader(CardPictureLoader load);
// A part picture (0 frame .. 3 plate base) through that loader; with
// `fallback`, picture 0 of the part when the id has none.
gfx::DxTexHandle Card_LoadPart(int32_t part, int32_t id, bool fallback);

// ---- texts ----
// "1,234,567"; "-,---" for a negative value.
std::string FormatRatingText(int32_t value);
// The words the information lines use besides the item table: the two
// rating words and the three result marks. The demo's own by default.
struct CardWords {
  std::string rating = "Rating";
  std::string second_rating;  // "IR" when empty
  std::string marks[3] = {"W", "L", "D"};
};
CardWords& GetCardWords();
// A format filled with values: %d %i %u %x print an integer, %f %e %g a
// number, %s a text, %% a percent sign, with the usual flags, width and
// precision; each conversion takes the next value as that value is (an
// integer given to %s prints as digits, a text given to %d prints as it
// is); a conversion without a value prints nothing.
struct FormatValue {
  enum Type { kInt, kNumber, kText } type = kInt;
  int64_t i = 0;
  double d = 0.0;
  std::string s;
  static FormatValue Int(int64_t v) { return FormatValue{kInt, v, 0.0, {}}; }
  static FormatValue Number(double v) { return FormatValue{kNumber, 0, v, {}}; }
  static FormatValue Text(std::string v) { return FormatValue{kText, 0, 0.0, std::move(v)}; }
};
std::string FormatWithValues(const std::string& format, const std::vector<FormatValue>& values);
// An information line's text. `values` true: the values in the item's
// format ("%s" when the table has none), false (label mode): the item's
// label, and for the title the three title words of `chosen` joined (the
// system data whose words the player chose; none when null), the label
// only when they are all empty and the table has more than ten rows.
std::string FormatInfoLine(bool values, int32_t kind, int32_t a, int32_t b, int32_t c, const std::string& title,
                           const save::sysdata::SysSaveData* chosen = nullptr);

// One information line of a card at (x, y), line 0 to 2 (rows 22 apart,
// centred on the row by the text's height): kind 1 as the rating word and
// the digits of a (not in label mode; with c set, and unless `rating_alone`,
// b after them), other kinds the text left-aligned at x + 52 in `colour`;
// a rating is white with `colour`'s alpha. Texts go to priority + 1;
// nothing for an empty text.
void DrawInfoLine(int32_t kind, bool labels, bool rating_alone, int32_t line, int32_t a, int32_t b, int32_t c,
                  const std::string& text, int32_t x, int32_t y, uint32_t colour, int32_t priority);

// ---- the card ----
class CPlayerBoard {
 public:
  CPlayerBoard();
  ~CPlayerBoard();
  CPlayerBoard(const CPlayerBoard&) = delete;
  CPlayerBoard& operator=(const CPlayerBoard&) = delete;

  // Ids, score and ratio 0; icon 0, -1; texts, info lines and marks empty;
  // colour white. Textures, kind, position, priority and alpha stay.
  void Clear();
  void SetKind(int32_t kind) { kind_ = kind >= 0 && kind < kCardKinds ? kind : 0; }
  int32_t Kind() const { return kind_; }
  // Part words: 0 frame, 1 panel, 2 character picture, 3 plate base. A
  // part that changes gives up the picture it had.
  void SetParts(int32_t frame, int32_t panel, int32_t chara, int32_t plate_base);
  int32_t Part(int32_t part) const { return part >= 0 && part < kCardParts ? ids_[static_cast<size_t>(part)] : -1; }
  void SetScore(int32_t score) { score_ = score; }
  void SetRatio(int32_t count, int32_t wins) {
    ratio_count_ = count;
    ratio_wins_ = wins;
  }
  void SetNameMark(bool on) { name_mark_ = on ? 1 : 0; }
  void SetTexts(const std::string& name, const std::string& title, const std::string& comment,
                const std::string& guild);
  const std::string& Name() const { return name_; }
  const std::string& Title() const { return title_; }
  const std::string& Comment() const { return comment_; }
  // The name of kinds 7 to 17 (a persona name, say).
  void SetNameView(const std::string& name) { name_view_ = name; }
  // The two text lines of kinds 7 to 9 under the name (at most 127
  // characters each; empty: left out).
  void SetLines(const std::string& second, const std::string& third) {
    lines_[0] = second.substr(0, 127);
    lines_[1] = third.substr(0, 127);
  }
  // 0 the second line, 1 the third.
  const std::string& ExtraLine(int32_t i) const { return lines_[i == 1 ? 1 : 0]; }
  void SetInfo(int32_t line, int32_t kind, int32_t a, int32_t b, int32_t c);
  int32_t InfoKind(int32_t line) const;
  void SetPosition(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
  }
  void SetPriority(int32_t p) { priority_ = p; }
  void SetAlpha(int32_t a) { alpha_ = a < 0 ? 0 : a > 255 ? 255 : a; }
  void SetColour(uint32_t rgb) { colour_ = rgb; }
  void SetHighlight(bool on) { highlight_ = on ? 1 : 0; }
  bool IsHighlighted() const { return highlight_ == 1; }
  void SetDarken(bool on) { darken_ = on ? 1 : 0; }
  // A preview (kind 1) shows the lines and title words the player chose in
  // `sysdata`, read at each draw (a card shown without it shows none). The
  // record outlives the card.
  void ShowChosenLines(const save::sysdata::SysSaveData& sysdata) { chosen_ = &sysdata; }

  // Resolves the four part pictures: a part cache's picture is borrowed;
  // else (unless `cache_only`) the card loads the id's picture, or picture
  // 0 with the id set to 0; with `cache_only` a part neither its id nor id
  // 0 has in the cache fails. Kinds 3, 5 and 6 need none. True when every
  // part resolved.
  bool PrepareTextures(bool cache_only = false);
  // Frees what the card loaded; with `clear_ids` the ids become 0 first.
  void ReleaseTextures(bool clear_ids);
  gfx::DxTexHandle Texture(int32_t part) const;
  bool OwnsTexture(int32_t part) const;

  // Queues the card's pictures and texts by kind (nothing for 2, 4, 5).
  void Draw();
  // The texts the information lines showed at the last draw.
  const std::string& InfoText(int32_t line) const;
  std::string FormatScore() const;
  std::string FormatRatio() const;

 private:
  void ReleasePart(int32_t part);
  void DrawParts() const;
  void DrawInfo(bool labels, bool rating_alone);
  uint32_t White() const;

  int32_t kind_ = 0;
  std::array<int32_t, kCardParts> ids_{};
  int32_t score_ = 0;
  int32_t ratio_count_ = 0, ratio_wins_ = 0;
  int32_t icon_kind_ = 0, icon_variant_ = -1;
  uint8_t name_mark_ = 0;
  std::string name_, title_, comment_, guild_;
  std::array<std::string, 3> info_texts_;
  std::array<int32_t, 3> info_kinds_{};
  std::array<std::array<int32_t, 3>, 3> info_values_{};
  int32_t x_ = 0, y_ = 0;
  int32_t priority_ = 100;
  int32_t alpha_ = 255;
  uint32_t colour_ = 0xFFFFFFFFu;
  int32_t highlight_ = 0;
  uint8_t darken_ = 0;
  std::array<gfx::DxTexHandle, kCardParts> textures_{};
  std::array<uint8_t, kCardParts> owned_{};
  std::string name_view_;
  const save::sysdata::SysSaveData* chosen_ = nullptr;
  std::array<std::string, 2> lines_;
};

}  // namespace cards
