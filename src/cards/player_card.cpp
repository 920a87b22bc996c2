/*
 * Turns card data into texts and pictures and draws them in the layout its kind number selects.
 * Ids, texts and values are set first; PrepareTextures then borrows part pictures from the shared
 * caches or loads ones the card owns, and Draw uses whatever pictures are there without loading
 * more. Information lines pass through FormatInfoLine, which fills the item's format by way of
 * FormatWithValues, and then DrawInfoLine. An owned flag per part decides whether a picture is
 * deleted or only forgotten.
 */
#include "cards/player_card.h"

#include <cstdio>
#include <cstring>

#include "battle/side_timer.h"
#include "battle_view/player_plate.h"
#include "cards/card_info_items.h"
#include "cards/card_resources.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "save/sysdata_settings.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/glyph_text.h"
#include "scene/sys_window.h"

namespace cards {

namespace {

constexpr uint32_t kNameRed = 0xFF4040u;
constexpr uint32_t kNameYellow = 0xFFE800u;
constexpr uint32_t kGuildBlue = 0x50D2FFu;
constexpr int32_t kInfoX = 52, kInfoRowStep = 22;
// Kinds 7 to 9: the two lines under the information lines.
constexpr int32_t kExtraLineY = 148;
constexpr uint32_t kExtraLineColour = 0x64FFFFu;

std::string Grouped(int64_t v) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(v < 0 ? -v : v));
  std::string out = v < 0 ? "-" : "";
  const size_t n = std::strlen(digits);
  for (size_t k = 0; k < n; ++k) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three.
    // For 1234567 (n = 7) that is at k = 1 and k = 4, giving 1,234,567. The minus sign is added
    // beforehand so that it does not count.
    if (k > 0 && (n - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

// One conversion of a format: its flags, width and precision as written,
// with the conversion letter the value's own type asks for.
std::string Convert(const std::string& spec, char letter, const FormatValue& v) {
  char out[512];
  // The argument must match the conversion letter, as a mismatch is undefined in snprintf. The
  // value's own type therefore wins: the integer 5 under "%.1f" is cast and prints 5.0, and a text
  // under "%d" is printed with s.
  const std::string f = "%" + spec;
  switch (v.type) {
    case FormatValue::kInt:
      if (letter == 'f' || letter == 'e' || letter == 'g') {
        std::snprintf(out, sizeof out, (f + letter).c_str(), static_cast<double>(v.i));
      } else if (letter == 'x' || letter == 'X' || letter == 'u') {
        // The 64-bit argument needs "ll"; FormatWithValues has already dropped the length letters
        // the format was written with.
        std::snprintf(out, sizeof out, (f + "ll" + letter).c_str(), static_cast<unsigned long long>(v.i));
      } else {
        std::snprintf(out, sizeof out, (f + "lld").c_str(), static_cast<long long>(v.i));
      }
      return out;
    case FormatValue::kNumber:
      if (letter == 'd' || letter == 'i' || letter == 'u' || letter == 'x' || letter == 'X') {
        // The cast cuts the fraction: 66.7 under "%d" prints 66.
        std::snprintf(out, sizeof out, (f + "lld").c_str(), static_cast<long long>(v.d));
      } else if (letter == 's') {
        std::snprintf(out, sizeof out, (f + "g").c_str(), v.d);
      } else {
        std::snprintf(out, sizeof out, (f + letter).c_str(), v.d);
      }
      return out;
    case FormatValue::kText:
      std::snprintf(out, sizeof out, (f + "s").c_str(), v.s.c_str());
      return out;
  }
  return {};
}

// Null means that pictures come from files. The shared caches load through Card_LoadPart, so a
// loader set here serves them as well as the cards.
CardPictureLoader g_loader = nullptr;

gfx::DxTexHandle LoadPart(int32_t part, int32_t id, bool fallback) {
  return battle_view::Plate_LoadPartWith(static_cast<battle_view::PlatePart>(part), id, fallback,
                                         g_loader != nullptr ? g_loader : gfx::LoadTextureFromFile);
}

const CustomizeInfoItem* Item(int32_t kind) { return CustomizeInfoItems_Get(kind); }

// Without an item or a format the line falls back to "%s", which Convert adapts to the value: the
// integer 7 prints as 7.
std::string FormatOf(int32_t kind) {
  const CustomizeInfoItem* item = Item(kind);
  return item != nullptr && !item->Format().empty() ? item->Format() : "%s";
}

std::string TimeText(int32_t frames) {
  // Zero stands for no time and shows dashes instead of a row of zeros.
  if (frames == 0) return "--'--\"--";
  const battle::SplitTime t = battle::Time_SplitFrames(frames);
  char out[32];
  std::snprintf(out, sizeof out, "%02d'%02d\"%02d", t.minutes, t.seconds, t.hundredths);
  return out;
}

// The total comes first and the share second: 40 and 30 give 75. A total of zero gives 0 instead
// of dividing by it.
double Percent(int32_t a, int32_t b) { return a == 0 ? 0.0 : static_cast<double>(b) * 100.0 / a; }

// The system font: the glyph text of font 0 at full size.
void Text(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t priority) {
  if (!text.empty())
    scene::DrawGlyphTextAligned(x, y, text.c_str(), scene::GetGuideIconTexture(), colour, priority, false, 100, 100,
                                0);
}

int32_t Width(const std::string& text) {
  return static_cast<int32_t>(scene::MeasureGlyphText(text.c_str(), 100, 100, 0));
}

void Centred(int32_t cx, int32_t y, const std::string& text, uint32_t colour, int32_t priority) {
  Text(cx - Width(text) / 2, y, text, colour, priority);
}

// The height 18 stands in while font 0 is not loaded.
int32_t FontHeight() {
  const gfx::CBMFont* font = gfx::GetBMFont(0);
  return font != nullptr ? font->line_height : 18;
}

}  // namespace

void SetCardPictureLoader(CardPictureLoader load) { g_loader = load; }

gfx::DxTexHandle Card_LoadPart(int32_t part, int32_t id, bool fallback) { return LoadPart(part, id, fallback); }

// A negative value shows dashes, while 0 still prints as a number.
std::string FormatRatingText(int32_t value) { return value < 0 ? "-,---" : Grouped(value); }

// One set of words for the whole program, built at first use and returned by reference, so a
// change through it shows on each card drawn afterwards.
CardWords& GetCardWords() {
  static CardWords words;
  return words;
}

// Works like printf, but with the values' own types. Ordinary characters are copied, and each
// known conversion takes the next value; one that finds no value left prints nothing. For example,
// "%3d/%ld" with 7 and 12 gives two spaces, then 7/12.
std::string FormatWithValues(const std::string& format, const std::vector<FormatValue>& values) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Flags, width and precision (digits only: a "*" would take a value of
    // its own), length letters skipped, then the conversion.
    // A width above three digits or a precision above two is dropped: a
    // card line is never that wide.
    size_t j = i + 1;
    std::string spec;
    while (j < format.size() && std::strchr("-+ #0", format[j]) != nullptr) {
      // Each flag is kept once, so the specification stays short however often the format repeats
      // it.
      if (spec.find(format[j]) == std::string::npos) spec += format[j];
      ++j;
    }
    const auto digits = [&](size_t keep) {
      // Surplus digits are still consumed, so that parsing resumes behind them: "%1000d" loses its
      // width and prints like "%d".
      std::string d;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') d += format[j++];
      return d.size() <= keep ? d : std::string();
    };
    spec += digits(3);
    if (j < format.size() && format[j] == '.') {
      ++j;
      const std::string precision = digits(2);
      // The dot stays even when no digits are kept, and snprintf reads a bare dot as precision 0:
      // "%.123f" prints without decimals.
      spec += "." + precision;
    }
    while (j < format.size() && std::strchr("hlLqjzt", format[j]) != nullptr) ++j;
    // A format that ends in the middle of a conversion loses that unfinished tail.
    if (j >= format.size()) break;
    const char letter = format[j];
    i = j;
    // An unknown letter disappears from the output and uses up no value, so the next conversion
    // still gets the right one.
    if (std::strchr("diuxXfeEgGs", letter) == nullptr) continue;
    // Convert tests only the lowercase e and g, hence the ASCII step of 32 from the capitals. X
    // keeps its case.
    if (next < values.size()) out += Convert(spec, static_cast<char>(letter == 'E' || letter == 'G' ? letter + 32 : letter),
                                             values[next]);
    ++next;
  }
  return out;
}

// With values it fills the item's format; without them it gives the label for a preview. A kind
// outside the known range gives an empty text, which DrawInfoLine skips.
std::string FormatInfoLine(bool values, int32_t kind, int32_t a, int32_t b, int32_t c, const std::string& title,
                           const save::sysdata::SysSaveData* chosen) {
  if (kind <= kInfoNone || kind > kInfoTitle) return {};
  if (!values) {
    if (kind == kInfoTitle) {
      std::string words;
      for (int32_t i = 0; i < 3 && chosen != nullptr; ++i)
        if (const char* w = save::sysdata::CardText(*chosen, i)) words += w;
      // A preview of the title line joins up to three chosen words. If that leaves nothing, the
      // label from the table is used below, but only when the table has more than ten items;
      // otherwise the empty text is returned.
      if (!words.empty() || CustomizeInfoItems_Count() <= 10) return words;
    }
    const CustomizeInfoItem* item = Item(kind);
    return item != nullptr ? item->Label() : std::string();
  }
  const std::string f = FormatOf(kind);
  using V = FormatValue;
  switch (kind) {
    case kInfoRating: {
      // The rating is put together here and ignores the item's format. With the word R, a = 1500,
      // b = 900, c = 1 and no second word set, the text is "R 1,500   IR 900".
      const CardWords& w = GetCardWords();
      std::string s = w.rating + " " + FormatRatingText(a);
      if (c != 0) s += "   " + (w.second_rating.empty() ? std::string("IR") : w.second_rating) + " " + FormatRatingText(b);
      return s;
    }
    case kInfoWinRecord: return FormatWithValues(f, {V::Int(a), V::Int(b), V::Number(Percent(a, b))});
    case 5: return FormatWithValues(f, {V::Number(Percent(a, b))});
    case kInfoMarks: {
      std::string marks;
      const CardWords& w = GetCardWords();
      for (int32_t i = 0; i < 10; ++i) {
        // The value packs ten marks of two bits each, lowest first. Code 0 shows nothing, and 1 to
        // 3 pick marks 0 to 2: 0x39 is binary 11 10 01, so marks 0, 1 and 2 appear in that order.
        const uint32_t code = (static_cast<uint32_t>(a) >> (2 * i)) & 3u;
        if (code != 0) marks += w.marks[code - 1];
      }
      return FormatWithValues(f, {V::Text(marks)});
    }
    // The values swap places: b fills the format's first conversion and a the second.
    case kInfoWinsOf: return FormatWithValues(f, {V::Int(b), V::Int(a)});
    case kInfoTime: return FormatWithValues(f, {V::Text(TimeText(a))});
    case kInfoTitle: return FormatWithValues(f, {V::Text(title)});
    default: return FormatWithValues(f, {V::Int(a)});  // 3, 4, 7
  }
}

// ---- the card ----

CPlayerBoard::CPlayerBoard() { Clear(); }

CPlayerBoard::~CPlayerBoard() { ReleaseTextures(true); }

// Resets the contents only. Kind, position, alpha, priority, the chosen lines and the pictures
// already held stay as they are; letting go of the pictures is the job of ReleaseTextures.
void CPlayerBoard::Clear() {
  ids_ = {};
  score_ = ratio_count_ = ratio_wins_ = 0;
  icon_kind_ = 0;
  icon_variant_ = -1;
  name_mark_ = 0;
  name_.clear();
  title_.clear();
  comment_.clear();
  guild_.clear();
  for (std::string& t : info_texts_) t.clear();
  info_kinds_ = {};
  info_values_ = {};
  highlight_ = 0;
  darken_ = 0;
  name_view_.clear();
  for (std::string& line : lines_) line.clear();
  colour_ = 0xFFFFFFFFu;
}

void CPlayerBoard::ReleasePart(int32_t k) {
  const size_t i = static_cast<size_t>(k);
  // A borrowed picture belongs to the part cache. Deleting it here would leave the cache and other
  // cards with a dead handle, so it is only forgotten.
  if (owned_[i] != 0 && textures_[i] != nullptr) gfx::DeleteDxTexture(textures_[i]);
  textures_[i] = nullptr;
  owned_[i] = 0;
}

void CPlayerBoard::SetParts(int32_t frame, int32_t panel, int32_t chara, int32_t plate_base) {
  const int32_t ids[kCardParts] = {frame, panel, chara, plate_base};
  for (int32_t k = 0; k < kCardParts; ++k) {
    // A part that already shows this id keeps its picture. Otherwise the slot is emptied, and
    // PrepareTextures has to run before the part can be drawn again.
    if (ids_[static_cast<size_t>(k)] == ids[k] && textures_[static_cast<size_t>(k)] != nullptr) continue;
    ReleasePart(k);
    ids_[static_cast<size_t>(k)] = ids[k];
  }
}

void CPlayerBoard::SetTexts(const std::string& name, const std::string& title, const std::string& comment,
                            const std::string& guild) {
  name_ = name.substr(0, 63);
  title_ = title.substr(0, 63);
  comment_ = comment.substr(0, 127);
  guild_ = guild.substr(0, 127);
}

void CPlayerBoard::SetInfo(int32_t line, int32_t kind, int32_t a, int32_t b, int32_t c) {
  if (line < 0 || line > 2) return;
  info_kinds_[static_cast<size_t>(line)] = kind;
  info_values_[static_cast<size_t>(line)] = {a, b, c};
}

int32_t CPlayerBoard::InfoKind(int32_t line) const {
  return line >= 0 && line <= 2 ? info_kinds_[static_cast<size_t>(line)] : 0;
}

// Fills the empty picture slots, asking the shared cache first. With cache_only nothing is loaded:
// an uncached id gives way to id 0, and the result is false if id 0 is not cached either. Without
// cache_only the result is always true.
bool CPlayerBoard::PrepareTextures(bool cache_only) {
  // These kinds draw no part pictures, so there is nothing to wait for.
  if (kind_ == 3 || kind_ == 5 || kind_ == 6) return true;
  bool all = true;
  for (int32_t k = 0; k < kCardParts; ++k) {
    const size_t i = static_cast<size_t>(k);
    if (textures_[i] != nullptr) continue;
    if (gfx::DxTexHandle cached = PlayerBoardParts_FindTexture(k, ids_[i])) {
      textures_[i] = cached;
      owned_[i] = 0;
      continue;
    }
    if (!cache_only) {
      gfx::DxTexHandle t = LoadPart(k, ids_[i], false);
      if (t == nullptr) {
        // The id changes along with the picture. A later SetParts with the failed id therefore
        // sees a difference, drops the substitute and lets that id be tried again.
        ids_[i] = 0;
        t = LoadPart(k, 0, false);
      }
      textures_[i] = t;
      owned_[i] = t != nullptr ? 1 : 0;
      continue;
    }
    // Id 0 has just been looked up and missed, so there is no substitute left to try.
    if (ids_[i] == 0) {
      all = false;
      continue;
    }
    // From here on the wanted id is forgotten: later calls look for id 0 until SetParts names the
    // wanted one again.
    ids_[i] = 0;
    if (gfx::DxTexHandle cached = PlayerBoardParts_FindTexture(k, 0)) {
      textures_[i] = cached;
      owned_[i] = 0;
    } else {
      all = false;
    }
  }
  return all;
}

void CPlayerBoard::ReleaseTextures(bool clear_ids) {
  for (int32_t k = 0; k < kCardParts; ++k) {
    if (clear_ids) ids_[static_cast<size_t>(k)] = 0;
    ReleasePart(k);
  }
}

gfx::DxTexHandle CPlayerBoard::Texture(int32_t part) const {
  return part >= 0 && part < kCardParts ? textures_[static_cast<size_t>(part)] : nullptr;
}

bool CPlayerBoard::OwnsTexture(int32_t part) const {
  return part >= 0 && part < kCardParts && owned_[static_cast<size_t>(part)] != 0;
}

const std::string& CPlayerBoard::InfoText(int32_t line) const {
  // Static, so that the reference returned for a line outside 0 to 2 stays valid.
  static const std::string kNone;
  return line >= 0 && line <= 2 ? info_texts_[static_cast<size_t>(line)] : kNone;
}

std::string CPlayerBoard::FormatScore() const { return battle_view::Fmt_ScoreRank(score_, 0, 0); }

std::string CPlayerBoard::FormatRatio() const { return battle_view::Fmt_Ratio(ratio_count_, ratio_wins_, 1); }

uint32_t CPlayerBoard::White() const { return static_cast<uint32_t>(alpha_) << 24 | 0xFFFFFFu; }

void CPlayerBoard::DrawParts() const {
  const uint32_t white = White();
  for (gfx::DxTexHandle t : textures_)
    if (t != nullptr) gfx::DrawTexQuad(nullptr, t, x_, y_, kCardW, kCardH, 0, 0, kCardW, kCardH, white, 0, priority_, 0);
}

void DrawInfoLine(int32_t kind, bool labels, bool rating_alone, int32_t line, int32_t a, int32_t b, int32_t c,
                  const std::string& text, int32_t x, int32_t y, uint32_t colour, int32_t priority) {
  // For a rating with values the text only decides whether the line shows at all; word and numbers
  // are drawn separately from a, b and c.
  if (text.empty()) return;
  // A rating ignores the line's colour but keeps its alpha.
  const uint32_t white = (colour & 0xFF000000u) | 0xFFFFFFu;
  const int32_t h = kind == kInfoRating ? 18 : FontHeight();
  const int32_t r = (kInfoRowStep - h) / 2;
  if (kind == kInfoRating) {
    const int32_t row_y = y + 83 + kInfoRowStep * line + r;
    // The rating's badge is its word; the digits follow unless previewed.
    Text(x + kInfoX, row_y, labels ? text : GetCardWords().rating, white, priority + 1);
    if (labels) return;
    const std::string first = FormatRatingText(a);
    const int32_t after = x + kInfoX + Width(GetCardWords().rating) + 8;
    Text(after, row_y, first, white, priority + 1);
    if (c != 0 && !rating_alone) Text(after + Width(first) + 48, row_y, FormatRatingText(b), white, priority + 1);
    return;
  }
  Text(x + kInfoX, y + 81 + kInfoRowStep * line + r, text, colour, priority + 1);
}

void CPlayerBoard::DrawInfo(bool labels, bool rating_alone) {
  const uint32_t a = static_cast<uint32_t>(alpha_) << 24;
  for (int32_t i = 0; i < 3; ++i) {
    const size_t l = static_cast<size_t>(i);
    // A preview card (kind 1) shows the lines the player has chosen, as
    // labels; every other card its own lines with their values.
    const int32_t kind = !labels ? info_kinds_[l] : chosen_ != nullptr ? save::sysdata::CardInfoKind(*chosen_, i) : 0;
    const auto& v = info_values_[l];
    // Kept in the card because InfoText returns it; until a line has been drawn its text is empty.
    info_texts_[l] = FormatInfoLine(!labels, kind, v[0], v[1], v[2], title_, chosen_);
    DrawInfoLine(kind, labels, rating_alone, i, v[0], v[1], v[2], info_texts_[l], x_, y_, a | (colour_ & 0xFFFFFFu),
                 priority_);
  }
}

void CPlayerBoard::Draw() {
  const uint32_t a = static_cast<uint32_t>(alpha_) << 24;
  const uint32_t white = a | 0xFFFFFFu;
  const int32_t p = priority_ + 1;
  const uint32_t marked = a | (name_mark_ != 0 ? kNameRed : 0xFFFFFFu);
  // The highlight wins over the red mark here, while the colour above knows only the mark; the
  // layouts differ in which of the two they use.
  const uint32_t named = a | (highlight_ == 1 ? kNameYellow : name_mark_ != 0 ? kNameRed : 0xFFFFFFu);
  switch (kind_) {
    case 0:
    case 1:
      Centred(x_ + 194, y_ + 50, name_, white, p);
      Centred(x_ + 256, y_ + 135, guild_, a | kGuildBlue, p);
      DrawParts();
      // Kind 1 is the preview and shows labels in place of values.
      DrawInfo(kind_ == 1, false);
      break;
    case 3:
      Centred(x_, y_ + 8, name_, white, p);
      Centred(x_, y_ + 40, FormatRatio(), white, p);
      Centred(x_, y_ + 70, FormatScore(), white, p);
      break;
    case 6: {
      // Line 0 alone, in the card's colour (halved when darkened).
      uint32_t rgb = colour_ & 0xFFFFFFu;
      // Halves all three channels at once. The shift pushes each channel's lowest bit into the top
      // of the next, and the mask clears it: 0x64FFFF becomes 0x327FFF, then 0x327F7F.
      if (darken_ != 0) rgb = (rgb >> 1) & 0x7F7F7Fu;
      const auto& v = info_values_[0];
      info_texts_[0] = FormatInfoLine(true, info_kinds_[0], v[0], v[1], v[2], title_);
      Centred(x_ + 136, y_ - 9, info_texts_[0], a | rgb, p);
      break;
    }
    case 7:
    case 8:
    case 9:
      Text(x_ + 72, y_ + 52, name_view_, named, p);
      // The second and third lines stand under the information lines, in
      // the card's last rows.
      Text(x_ + kInfoX, y_ + kExtraLineY, lines_[0], a | kExtraLineColour, p);
      Text(x_ + kInfoX, y_ + kExtraLineY + kInfoRowStep, lines_[1], a | kExtraLineColour, p);
      DrawParts();
      DrawInfo(false, false);
      break;
    case 10:
    case 11:
    case 12:
      Text(x_ + 72, y_ + 52, name_view_, named, p);
      Text(x_ + 52, y_ + 88, FormatRatio(), white, p);
      DrawParts();
      break;
    case 13:
    case 17:
      Text(x_ + 72, y_ + 52, name_view_, marked, p);
      Centred(x_ + 280, y_ + 79, FormatRatio(), white, p);
      Centred(x_ + 280, y_ + 103, FormatScore(), white, p);
      DrawParts();
      if (kind_ == 17) DrawInfo(false, false);
      break;
    case 14:
    case 15:
    case 16:
      Text(x_ + 72, y_ + 52, name_view_, named, p);
      // The last argument leaves out the second rating, so a rating line shows its first number
      // alone.
      DrawInfo(false, true);
      DrawParts();
      break;
    default: break;  // 2, 4 and 5 draw nothing
  }
}

}  // namespace cards
