/*
 * Reads the gallery's CSV lists into items and a map of keys, works out which entries the player
 * has earned, and lays the items out on a grid for each category. GalleryLists_Load fills the key
 * map, which the unlock rules then search, so it must run before ApplyGalleryUnlockRules and
 * RefreshGallerySoundMarks. Unlocked and seen flags live in the save data and are looked up by
 * flag id, not copied into the items. The grid lists refer to items by index, and GalleryGridMove
 * works on grid positions alone.
 */
#include "gallery/gallery_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "battle/data/chara_table.h"
#include "core/csv_table.h"
#include "core/game_file.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"

namespace gallery {

namespace {

namespace sd = save::sysdata;

constexpr const char* kCategoryKeys[kCategories] = {"main", "movie", "csel",  "talk", "aced",    "sd",
                                                    "web",  "dot",   "voice", "bgm",  "windemo", "end"};

std::string Cell(const core::CCsvTable& csv, uint32_t column, uint32_t row) {
  const char* c = csv.GetCell(column, row);
  return c != nullptr ? std::string(c) : std::string();
}

// Missing and non-numeric cells both read as 0, so a row without an unlock kind counts as
// kUnlockAtOnce.
int32_t CellInt(const core::CCsvTable& csv, uint32_t column, uint32_t row) {
  const char* c = csv.GetCell(column, row);
  return c != nullptr ? std::atoi(c) : 0;
}

// The rows a list's data may use: up to 5,119, and an empty last row ends it.
uint32_t DataRowEnd(const core::CCsvTable& csv) {
  // The cap keeps a row number usable as an index into the kMaxItems slots that GalleryItems_Parse
  // fills.
  return std::min<uint32_t>(csv.GetRowCount(), static_cast<uint32_t>(kMaxItems));
}

// Where one list keeps its columns: a row counts as a key's provider when the required cell is
// filled and the role cell is "1", and flag_id turns the list's own number into a save data flag
// id.
struct ListShape {
  const char* path;
  uint32_t first_row, required, role, key, id, name;
  int32_t (*flag_id)(int32_t);
};
int32_t SameId(int32_t n) { return n; }
constexpr ListShape kLists[3] = {
    {kGalleryListPath, 1, 0, 12, 10, 9, 3, SameId},
    {kSoundListPath, 2, 1, 10, 3, 2, 4, SoundFlagId},
    {kWinDemoListPath, 2, 1, 9, 4, 3, 5, WinDemoFlagId},
};

}  // namespace

const char* CategoryKey(int32_t category) {
  return category >= 0 && category < kCategories ? kCategoryKeys[category] : nullptr;
}

int32_t CategoryOfKey(const std::string& key) {
  for (int32_t i = 0; i < kCategories; ++i)
    if (key == kCategoryKeys[i]) return i;
  return -1;
}

// Number 1,023 gives 2,047 and 1,024 gives 3,072; the gap from 2,048 to 3,071 holds the win demos
// numbered 0 to 1,023.
int32_t SoundFlagId(int32_t n) { return n < 1024 ? n + 1024 : n + 2048; }
int32_t WinDemoFlagId(int32_t n) { return n + 2048; }

bool IsGalleryItemUnlocked(int32_t flag_id) { return sd::GalleryFlag_Get(flag_id); }

std::map<std::string, GalleryKey>& GalleryKeyMap() {
  // Made on the first call, so its use does not depend on the order in which globals are set up.
  static std::map<std::string, GalleryKey> map;
  return map;
}

void GalleryKeys_AddList(int32_t list, const std::string& text) {
  if (list < 0 || list > 2) return;
  const ListShape& s = kLists[list];
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  for (uint32_t r = s.first_row; r < DataRowEnd(csv); ++r) {
    if (Cell(csv, s.required, r).empty() || Cell(csv, s.role, r) != "1") continue;
    const std::string key = Cell(csv, s.key, r);
    if (key.empty()) continue;
    // emplace leaves a known key alone; with the lists added in order, a gallery row's provider
    // wins over a sound or win demo row with the same key.
    GalleryKeyMap().emplace(key, GalleryKey{s.flag_id(CellInt(csv, s.id, r)), Cell(csv, s.name, r)});
  }
}

void GalleryLists_Load() {
  GalleryKeyMap().clear();
  for (int32_t list = 0; list < 3; ++list) {
    std::string text;
    if (!core::ReadGameFileText(kLists[list].path, &text)) {
      std::fprintf(stderr, "gallery: %s cannot be read; its keys and the lists after it are not known\n",
                   kLists[list].path);
      return;
    }
    GalleryKeys_AddList(list, text);
  }
}

bool IsGalleryKeyUnlocked(const std::string& key) {
  const auto it = GalleryKeyMap().find(key);
  // An unknown key counts as locked, and so does an empty one, because GalleryKeys_AddList skips
  // empty keys.
  return it != GalleryKeyMap().end() && IsGalleryItemUnlocked(it->second.flag_id);
}

bool CharaPlayableInTable(int32_t chara) {
  return battle::BtlCharaTbl_IsUsable(chara) && battle::BtlCharaTbl_IsReleased(chara);
}

int32_t GalleryItems_Parse(const std::string& text, const char* file, const CharaPlayable& playable,
                           std::vector<GalleryItem>* items) {
  // The full 5,120 slots are made even for a short file, so a row number is the index and the
  // picture viewer can step through them modulo kMaxItems.
  items->assign(static_cast<size_t>(kMaxItems), GalleryItem{});
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  int32_t kept = 0;
  for (uint32_t r = 1; r < DataRowEnd(csv); ++r) {
    const std::string key = Cell(csv, 0, r);
    if (key.empty()) continue;
    const int32_t category = CategoryOfKey(key);
    if (category < 0) {
      std::fprintf(stderr, "gallery: %s row %u names no category (\"%s\"); the row is left out\n", file,
                   static_cast<unsigned>(r), key.c_str());
      continue;
    }
    GalleryItem it;
    it.category = category;
    it.number = CellInt(csv, 1, r);
    it.thumb = CellInt(csv, 2, r);
    it.name = Cell(csv, 3, r);
    it.pages = std::max(CellInt(csv, 4, r), 0);
    it.hide_name = CellInt(csv, 5, r) != 0;
    it.unlock_kind = CellInt(csv, 7, r);
    it.unlock_param = CellInt(csv, 8, r);
    it.flag_id = CellInt(csv, 9, r);
    it.key = Cell(csv, 10, r);
    it.key_role = CellInt(csv, 12, r);
    it.chara_bound = CellInt(csv, 13, r);
    // For a bound row the number is also the character's. An empty playable function is tested for
    // first, since calling it would throw, and such rows are then left out.
    if (it.chara_bound == 1 && !(playable && playable(it.number))) continue;
    it.index = static_cast<int32_t>(r);
    char prefix[96];
    // Category "sd" with number 7 gives "./grpdat/Gallery/sd/007_", to which the viewer adds a
    // two-digit page.
    std::snprintf(prefix, sizeof prefix, "./grpdat/Gallery/%s/%03d_", key.c_str(), it.number);
    it.path_prefix = prefix;
    (*items)[r] = std::move(it);
    ++kept;
  }
  return kept;
}

bool GalleryItems_Load(std::vector<GalleryItem>* items) {
  std::string text;
  if (!core::ReadGameFileText(kGalleryListPath, &text)) {
    std::fprintf(stderr, "gallery: %s cannot be read; the gallery shows no items\n", kGalleryListPath);
    // Callers index the items by row, so the slots are filled with empty items on failure too.
    items->assign(static_cast<size_t>(kMaxItems), GalleryItem{});
    return false;
  }
  GalleryItems_Parse(text, kGalleryListPath, CharaPlayableInTable, items);
  return true;
}

int32_t SumGalleryFlags() {
  // Summed in 64 bits and capped, so large counters cannot turn the total negative.
  int64_t sum = 0;
  for (int32_t c = 0; c < sd::kCharaCount; ++c)
    if (const sd::CharaProgress* p = sd::Chara(c)) sum += p->arcade_clear_count;
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

bool UnlockKindEarned(int32_t kind, int32_t param) {
  switch (kind) {
    case kUnlockAtOnce: return true;
    case kUnlockClearTotal: return SumGalleryFlags() >= param;
    // A character outside the counters' tables has no counter to read.
    case kUnlockCharaUsed: {
      const sd::CharaProgress* p = param >= 0 && param < kUnlockCharas ? sd::Chara(param) : nullptr;
      return p != nullptr && p->use_count != 0;
    }
    case kUnlockCharaCleared: {
      const sd::CharaProgress* p = param >= 0 && param < kUnlockCharas ? sd::Chara(param) : nullptr;
      return p != nullptr && p->arcade_clear_count != 0;
    }
    // Bought items end here too: their flag is set by the purchase, not by a rule.
    default: return false;
  }
}

// The pass sets flags and clears none, so it can run again at each load. A provider is not tested
// against its own key: it has to gain its unlock through its kind or a purchase.
void ApplyGalleryUnlockRules(const std::vector<GalleryItem>& items) {
  for (const GalleryItem& it : items) {
    if (!it.Exists()) continue;
    if (UnlockKindEarned(it.unlock_kind, it.unlock_param)) sd::MarkGalleryItemUnlocked(it.flag_id);
    if (it.key_role != 1 && !it.key.empty() && IsGalleryKeyUnlocked(it.key)) sd::MarkGalleryItemUnlocked(it.flag_id);
    if (it.category >= kCategoryVoice && it.category <= kCategoryWinDemo) sd::MarkGalleryItemSeen(it.flag_id);
  }
}

int32_t GalleryCategoryList::CursorItem() const {
  if (cursor < 0 || cursor >= Count()) return -1;
  const GalleryCategoryEntry& e = entries[static_cast<size_t>(cursor)];
  return e.valid ? e.item : -1;
}

void BuildGalleryCategoryLists(const std::vector<GalleryItem>& items, GalleryCategoryLists* lists) {
  for (GalleryCategoryList& l : *lists) l = GalleryCategoryList{};
  for (const GalleryItem& it : items) {
    if (!it.Exists()) continue;
    GalleryCategoryList& l = (*lists)[static_cast<size_t>(it.category)];
    // The place decides the position: place 7 is column 1 of row 1, so x is 130 and y 260.
    const int32_t k = l.Count();
    if (k >= kCategoryCapacity) {
      std::fprintf(stderr, "gallery: %s row %d is past the 64 places of category \"%s\"; it is left out\n",
                   kGalleryListPath, static_cast<int>(it.index), CategoryKey(it.category));
      continue;
    }
    // Each category counts its own places, so rows of one category need
    // not stand together in the file.
    GalleryCategoryEntry e{kGridStepX * (k % kGridColumns), kGridStepY * (k / kGridColumns), true, it.index};
    if (k == 0) {
      l.min_x = l.max_x = e.x;
      l.min_y = l.max_y = e.y;
    } else {
      l.min_x = std::min(l.min_x, e.x);
      l.max_x = std::max(l.max_x, e.x);
      l.min_y = std::min(l.min_y, e.y);
      l.max_y = std::max(l.max_y, e.y);
    }
    l.entries.push_back(e);
  }
}

int32_t GalleryGridMove(const GalleryCategoryList& list, int32_t cursor, int32_t dir) {
  if (cursor < 0 || cursor >= list.Count()) return cursor;
  const GalleryCategoryEntry& at = list.entries[static_cast<size_t>(cursor)];
  int32_t best = -1;
  auto better = [&](int32_t candidate, auto less) {
    if (best < 0 || less(list.entries[static_cast<size_t>(candidate)], list.entries[static_cast<size_t>(best)]))
      best = candidate;
  };
  if (dir == 4 || dir == 6) {
    const bool left = dir == 4;
    // The nearest on the row in that direction, else the far end of the row.
    for (int32_t i = 0; i < list.Count(); ++i) {
      const GalleryCategoryEntry& e = list.entries[static_cast<size_t>(i)];
      if (i == cursor || !e.valid || e.y != at.y) continue;
      if (left ? e.x < at.x : e.x > at.x)
        better(i, [&](const auto& a, const auto& b) { return left ? a.x > b.x : a.x < b.x; });
    }
    // Nothing lies that way, so the same order is applied to the whole row: moving right it picks
    // the smallest x, moving left the largest.
    if (best < 0) {
      for (int32_t i = 0; i < list.Count(); ++i) {
        const GalleryCategoryEntry& e = list.entries[static_cast<size_t>(i)];
        if (i == cursor || !e.valid || e.y != at.y) continue;
        better(i, [&](const auto& a, const auto& b) { return left ? a.x > b.x : a.x < b.x; });
      }
    }
    return best < 0 ? cursor : best;
  }
  if (dir != 2 && dir != 8) return cursor;
  const bool up = dir == 8;
  // Among the entries not right of the cursor: the nearest row that way,
  // wrapping to the far row; in that row the right-most.
  int32_t row_y = std::numeric_limits<int32_t>::min();
  bool found = false;
  // With eight entries, down from place 5 (x 650) finds row 260 and lands on place 7, its
  // right-most; up from there goes to place 1, as the old column is not kept.
  for (const GalleryCategoryEntry& e : list.entries) {
    if (!e.valid || e.x > at.x) continue;
    if (up ? e.y < at.y : e.y > at.y) {
      if (!found || (up ? e.y > row_y : e.y < row_y)) row_y = e.y;
      found = true;
    }
  }
  if (!found) {
    // Without the direction test the same comparison picks the bottom row when going up and the
    // top row when going down.
    for (const GalleryCategoryEntry& e : list.entries) {
      if (!e.valid || e.x > at.x) continue;
      if (!found || (up ? e.y > row_y : e.y < row_y)) row_y = e.y;
      found = true;
    }
  }
  if (!found || row_y == at.y) return cursor;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const GalleryCategoryEntry& e = list.entries[static_cast<size_t>(i)];
    if (!e.valid || e.x > at.x || e.y != row_y) continue;
    better(i, [](const auto& a, const auto& b) { return a.x > b.x; });
  }
  return best < 0 ? cursor : best;
}

bool GalleryTexts_Load(GalleryTexts* texts) {
  // Cleared first, so a failed read leaves empty strings, not the previous language's.
  for (std::string& t : *texts) t.clear();
  std::string text;
  if (!core::ReadGameFileText(kGalleryTextPath, &text)) {
    std::fprintf(stderr, "gallery: %s cannot be read; the gallery shows no texts\n", kGalleryTextPath);
    return false;
  }
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  for (int32_t i = 0; i < kGalleryTexts; ++i) (*texts)[static_cast<size_t>(i)] = Cell(csv, 0, static_cast<uint32_t>(i));
  return true;
}

// Applies the unlock rules of the sound and win demo rows; the scene calls it when the sound
// player closes. The two files are handled apart, so failing to read one does not stop the other.
void RefreshGallerySoundMarks() {
  std::string text;
  if (core::ReadGameFileText(kSoundListPath, &text)) {
    const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
    for (uint32_t r = 2; r < DataRowEnd(csv); ++r) {
      if (Cell(csv, 1, r).empty()) continue;
      const int32_t id = SoundFlagId(CellInt(csv, 2, r));
      if (CellInt(csv, 8, r) == kUnlockAtOnce) sd::MarkGalleryItemUnlocked(id);
      // An empty key needs no test, as IsGalleryKeyUnlocked finds no provider for it.
      if (Cell(csv, 10, r) != "1" && IsGalleryKeyUnlocked(Cell(csv, 3, r))) sd::MarkGalleryItemUnlocked(id);
    }
  }
  if (core::ReadGameFileText(kWinDemoListPath, &text)) {
    const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
    for (uint32_t r = 2; r < DataRowEnd(csv); ++r) {
      if (Cell(csv, 1, r).empty()) continue;
      if (Cell(csv, 9, r) != "1" && IsGalleryKeyUnlocked(Cell(csv, 4, r)))
        sd::MarkGalleryItemUnlocked(WinDemoFlagId(CellInt(csv, 3, r)));
    }
  }
}

}  // namespace gallery
