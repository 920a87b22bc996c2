#include "battle_view/player_plate.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/battle_setup.h"
#include "battle_view/battle_fonts.h"
#include "core/csv_table.h"
#include "core/game_file.h"
#include "core/system_text.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"

namespace {

const char* Word(uint32_t number) {
  const char* text = GetSystemText(number);
  return text != nullptr ? text : "";
}

std::string Printf(const char* format, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// Thousands separators in every run of four or more digits.
std::string GroupDigits(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
      out += text[i++];
      continue;
    }
    size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
    const size_t n = end - i;
    for (size_t k = 0; k < n; ++k) {
      if (k > 0 && (n - k) % 3 == 0) out += ',';
      out += text[i + k];
    }
    i = end;
  }
  return out;
}

int32_t g_RankValues[kSinglePlayRankValues] = {};

int32_t HigherIsBetter(int32_t v, int32_t group) {
  for (int32_t k = 0; k < 5; ++k) {
    if (v >= g_RankValues[group * 5 + k]) return 5 - k;
  }
  return 0;
}

}  // namespace

// ---- the plate texture record ----

std::string Plate_PartPath(PlatePart part, int32_t id) {
  static constexpr const char* kPrefix[kPlatePartCount] = {"fr", "pa", "ch", "ba"};
  if (id < 0 || part < 0 || part >= kPlatePartCount) return {};
  return Printf("./grpdat/Customize/plate/%s_%04d", kPrefix[part], id);
}

gfx::DxTexHandle Plate_LoadPartWith(PlatePart part, int32_t id, bool fallback, gfx::DxTexHandle (*load)(const char*)) {
  if (id < 0) return nullptr;
  gfx::DxTexHandle t = load(Plate_PartPath(part, id).c_str());
  if (t == nullptr && fallback) t = load(Plate_PartPath(part, 0).c_str());
  return t;
}

gfx::DxTexHandle Plate_LoadPart(PlatePart part, int32_t id, bool fallback) {
  return Plate_LoadPartWith(part, id, fallback, gfx::LoadTextureFromFile);
}

void Plate_LoadAll(PlateTextures* record, int32_t player) {
  if (record->loaded != 0) return;
  for (int32_t k = 0; k < kPlatePartCount; ++k) {
    record->textures[k] = Plate_LoadPart(static_cast<PlatePart>(k), record->part_ids[k], true);
  }
  record->player = player;
  record->loaded = 1;
}

void PlateTextures_Clear(PlateTextures* record) { *record = PlateTextures{}; }

void PlateTextures_Free(PlateTextures* record) {
  for (int32_t k = 0; k < kPlatePartCount; ++k) {
    if (record->textures[k] != nullptr) gfx::DeleteDxTexture(record->textures[k]);
    record->textures[k] = nullptr;
    record->part_ids[k] = 0;
  }
  record->word = 0;
  record->forced_visible = 0;
  record->loaded = 0;
}

bool PlayerPlate_CanDraw(const PlateTextures& record, bool guest_profile) {
  for (gfx::DxTexHandle t : record.textures) {
    if (t == nullptr) return false;
  }
  return record.forced_visible != 0 || !guest_profile;
}

// ---- drawing ----

namespace {

constexpr int32_t kPlateW = 512, kPlateH = 192;
constexpr uint32_t kPlateLightBlue = 0x50D2FFu;

void DrawCentred(gfx::CDrawList* list, const std::string& text, int32_t x, int32_t y, uint32_t colour,
                 int32_t priority) {
  if (text.empty()) return;
  if (gfx::CBMFont* font = FindBMFontSlot20()) font->DrawTextCentered(list, x, y, text.c_str(), colour, priority);
}

}  // namespace

void PlayerPlate_DrawParts(gfx::CDrawList* list, const PlateTextures& record, int32_t x, int32_t y, int32_t alpha,
                           int32_t priority) {
  const uint32_t colour = static_cast<uint32_t>(alpha & 0xFF) << 24 | 0xFFFFFFu;
  for (gfx::DxTexHandle t : record.textures) {
    if (t == nullptr) continue;
    gfx::DrawTexQuad(list, t, x, y, kPlateW, kPlateH, 0, 0, kPlateW, kPlateH, colour, 0, priority, 0);
  }
}

void PlayerPlate_DrawName(gfx::CDrawList* list, const std::string& name, int32_t x, int32_t y, uint32_t colour,
                          int32_t priority) {
  DrawCentred(list, name, x + 160, y + 50, colour, priority);
}

void PlayerPlate_DrawRating(gfx::CDrawList* list, int32_t points, int32_t x, int32_t y, uint32_t colour,
                            int32_t priority) {
  gfx::CBMFont* font = FindBMFontSlot20();
  if (font == nullptr) return;
  // Grouped in threes from the right, the sign kept in front.
  const std::string digits = std::to_string(points < 0 ? -static_cast<int64_t>(points) : static_cast<int64_t>(points));
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  if (points < 0) text.insert(text.begin(), '-');
  font->DrawTextRight(list, x + 184, y + 108, text.c_str(), colour, priority);
}

bool PlayerPlate_Draw(gfx::CDrawList* list, const PlateTextures& record, const PlatePlayerView& player, int32_t x,
                      int32_t y, int32_t alpha, int32_t priority) {
  if (record.owner == nullptr || record.owner->chara_no < 0 || !PlayerPlate_CanDraw(record, player.guest)) {
    return false;
  }
  const uint32_t a = static_cast<uint32_t>(alpha & 0xFF) << 24;
  const uint32_t white = a | 0xFFFFFFu;
  const int32_t p = priority + 1;
  if (!player.guest) {
    PlayerPlate_DrawName(list, player.name, x, y, white, p);
    if (player.online_kind != 2) {
      if (player.matches >= 0) {
        DrawCentred(list, Fmt_Ratio(player.matches, player.wins, player.language_kind), x + 280, y + 78, white, p);
      }
      const int32_t rank = player.grade >= 0 ? player.grade + 1 : 0;
      DrawCentred(list, Fmt_ScoreRank(player.points, 0, rank), x + 280, y + 98, PlateLevel_GetColour(rank, white), p);
    }
    DrawCentred(list, player.guild, x + 256, y + 120, a | kPlateLightBlue, p);
  }
  PlayerPlate_DrawParts(list, record, x, y, alpha, priority);
  return true;
}

// ---- text formats ----

std::string Fmt_Count(uint32_t n) {
  if (n == 0) return "-----";
  return Printf("%u %s", n, Word(n == 1 ? 152 : 153));
}

int32_t Fmt_RatioPerMille(int32_t count, int32_t wins) {
  if (count <= 0 || wins == 0) return 0;
  if (count == wins) return 1000;
  return static_cast<int32_t>(static_cast<int64_t>(wins) * 1000 / count);
}

std::string Fmt_Ratio(int32_t count, int32_t wins, int32_t language_kind) {
  if (count < 0) return {};
  const uint32_t c = static_cast<uint32_t>(count);
  std::string out;
  if (wins >= 0x7FFF) {
    out = Printf("%u %s", c, Word(115));
  } else if (language_kind >= 0 && language_kind <= 8) {
    // Kind 0 formats in one piece and kinds 1 to 8 join the same parts: the
    // texts come out alike.
    const int32_t ratio = Fmt_RatioPerMille(count, wins);
    out = Printf("%u %s %u %s", c, Word(115), static_cast<uint32_t>(wins), Word(116));
    out += Word(118);
    out += Word(117);
    out += Printf(" %u.%u", static_cast<uint32_t>(ratio / 10), static_cast<uint32_t>(ratio % 10));
    out += Word(119);
  }
  // Only very long system words pass the 255 characters the text holds.
  if (out.size() > 255) out.resize(255);
  return out;
}

std::string Fmt_CountWord(uint32_t n) { return Printf("%u %s", n, Word(115)); }

std::string Fmt_ScoreRank(int32_t points, int32_t delta, int32_t rank) {
  if (points < 0) return {};
  std::string text;
  if (delta != 0) {
    text = Printf("%s %8d(%+d)", Word(199), points, delta);
  } else if (rank >= 1 && rank <= 20) {
    text = Printf("%s %8d  RANK %d", Word(199), points, rank);
  } else {
    text = Printf("%s %8d", Word(199), points);
  }
  text = GroupDigits(text);
  if (text.size() > 255) text.resize(255);
  return text;
}

uint32_t PlateLevel_GetColour(int32_t level, uint32_t colour) {
  uint32_t rgb;
  if (level == 1) {
    rgb = 0xC896FF;
  } else if (level >= 2 && level <= 5) {
    rgb = 0x5096FF;
  } else if (level >= 6 && level <= 10) {
    rgb = 0xFF5050;
  } else if (level >= 11 && level <= 15) {
    rgb = 0xE18C00;
  } else if (level >= 16 && level <= 20) {
    rgb = 0xE1E100;
  } else {
    return colour;
  }
  return (colour & 0xFF000000u) | rgb;
}

// ---- single-play rank thresholds ----

bool SinglePlayRankText_Load() {
  std::string text;
  if (!ReadGameFileText("System/str_jp/SinglePlayRankText.csv", &text)) return false;
  CCsvTable table;
  table.Parse(text.data(), static_cast<uint32_t>(text.size()));
  for (int32_t row = 0; row < kSinglePlayRankValues; ++row) {
    const char* cell = table.GetCell(1, static_cast<uint32_t>(row));
    g_RankValues[row] = cell != nullptr ? std::atoi(cell) : 0;
  }
  return true;
}

void SinglePlayRankText_Set(const int32_t values[kSinglePlayRankValues]) {
  for (int32_t k = 0; k < kSinglePlayRankValues; ++k) g_RankValues[k] = values[k];
}

int32_t SinglePlayRank_GetThreshold(int32_t index) {
  return index >= 0 && index < kSinglePlayRankValues ? g_RankValues[index] : 0;
}

int32_t SinglePlayRank_GetScoreGrade(int32_t v) { return HigherIsBetter(v, 2); }

int32_t SinglePlayRank_GetGradeForced(int32_t v, bool forced) { return forced ? 5 : HigherIsBetter(v, 0); }

int32_t SinglePlayRank_GetTimeGrade(int32_t v) {
  if (v == 0) return 0;
  for (int32_t k = 0; k < 5; ++k) {
    if (v <= g_RankValues[5 + k]) return 5 - k;
  }
  return 0;
}
