// Public header of src/gallery (namespace gallery): what the gallery holds
// and how each entry is unlocked.
//
// Three lists under System/str_jp name every entry: GalleryList.csv (the
// gallery's own items, one row each; row i is item i), SoundList.csv (the
// voices and music) and WinnerDemoList.csv (the win demos). Every entry has a
// flag id from 0 to 5,119 whose unlocked and seen flags the save data keeps.
// An entry may name a key: a row whose key role is "1" provides it, any
// other row with the same key unlocks when the provider is unlocked.
//
// Bad rows are refused with a message naming the file and the row (an
// unknown category, a category past its 64 places); the rest of the list is
// used. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gallery {

inline constexpr int32_t kFlagIds = 5120;
inline constexpr int32_t kMaxItems = 5120;
inline constexpr int32_t kCategories = 12;
inline constexpr int32_t kCategoryCapacity = 64;
inline constexpr int32_t kGridColumns = 6;
inline constexpr int32_t kGridStepX = 130, kGridStepY = 260;
inline constexpr int32_t kCategoryMovie = 1;
inline constexpr int32_t kCategoryVoice = 8, kCategoryMusic = 9, kCategoryWinDemo = 10;
inline constexpr int32_t kCategoryExit = 11;
// Unlock kinds.
inline constexpr int32_t kUnlockAtOnce = 0, kUnlockBought = 1, kUnlockClearTotal = 2, kUnlockCharaUsed = 3,
                         kUnlockCharaCleared = 4;
// Characters whose counters the unlock kinds 3 and 4 may name.
inline constexpr int32_t kUnlockCharas = 40;

inline constexpr const char* kGalleryListPath = "./System/str_jp/GalleryList.csv";
inline constexpr const char* kSoundListPath = "./System/str_jp/SoundList.csv";
inline constexpr const char* kWinDemoListPath = "./System/str_jp/WinnerDemoList.csv";
inline constexpr const char* kGalleryTextPath = "./System/str_jp/GalleryText.csv";

// "main", "movie", "csel", "talk", "aced", "sd", "web", "dot", "voice",
// "bgm", "windemo", "end"; null outside 0..11.
const char* CategoryKey(int32_t category);
// -1 for a key that is none of the twelve.
int32_t CategoryOfKey(const std::string& key);
// SoundList.csv number n: n + 1,024 below 1,024, else n + 2,048.
int32_t SoundFlagId(int32_t n);
// WinnerDemoList.csv number n: n + 2,048.
int32_t WinDemoFlagId(int32_t n);

// The save data's flags of an id; ids outside 0..5,119 have none.
bool IsGalleryItemUnlocked(int32_t flag_id);

struct GalleryItem {
  int32_t index = -1;  // the row; -1 when the row is no item
  int32_t category = 0;
  int32_t number = 0;
  int32_t thumb = 0;
  std::string name;
  int32_t pages = 0;
  bool hide_name = false;
  int32_t unlock_kind = 0;
  int32_t unlock_param = 0;  // the price for kind 1
  int32_t flag_id = -1;
  std::string key;
  int32_t key_role = 0;
  int32_t chara_bound = 0;
  std::string path_prefix;  // "./grpdat/Gallery/<key>/<number>_"

  bool Exists() const { return index >= 0; }
  // Kind 1 with a price that takes points (a negative one would give them).
  bool Buyable() const { return unlock_kind == kUnlockBought && unlock_param >= 0; }
};

// ---- the key registry ----
struct GalleryKey {
  int32_t flag_id = -1;
  std::string name;
};
std::map<std::string, GalleryKey>& GalleryKeyMap();
// Rebuilds the registry from the three lists; a list that cannot be read
// ends the reading (the lists after it are not read) with a message.
void GalleryLists_Load();
// The providers of one list's text into the registry (`list` 0 gallery,
// 1 sound, 2 win demo); the first registration of a key wins.
void GalleryKeys_AddList(int32_t list, const std::string& text);
bool IsGalleryKeyUnlocked(const std::string& key);

// ---- the gallery's items ----
// Whether a character-bound row's character is playable.
using CharaPlayable = std::function<bool(int32_t chara)>;
bool CharaPlayableInTable(int32_t chara);
// The items of GalleryList.csv text: index i for row i; rows refused are
// named on stderr with `file`. Returns the number of items that exist.
int32_t GalleryItems_Parse(const std::string& text, const char* file, const CharaPlayable& playable,
                           std::vector<GalleryItem>* items);
// Reads GalleryList.csv; false (no items) with a message when it cannot.
bool GalleryItems_Load(std::vector<GalleryItem>* items);

// The total of every character's arcade clears.
int32_t SumGalleryFlags();
// Unlocks every item its kind or its key allows; sound, music and win-demo
// items are marked seen (they open lists, whose entries carry the marks).
void ApplyGalleryUnlockRules(const std::vector<GalleryItem>& items);
// Whether an entry of kind 0, 2, 3 or 4 has earned its unlock.
bool UnlockKindEarned(int32_t kind, int32_t param);

// ---- the grid of each category ----
struct GalleryCategoryEntry {
  int32_t x = 0, y = 0;
  bool valid = false;
  int32_t item = -1;
};
struct GalleryCategoryList {
  std::vector<GalleryCategoryEntry> entries;
  int32_t cursor = 0;
  int32_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  int32_t Count() const { return static_cast<int32_t>(entries.size()); }
  // The item under the cursor; -1 for none.
  int32_t CursorItem() const;
};
using GalleryCategoryLists = std::array<GalleryCategoryList, kCategories>;
// Places the existing items, in index order, six to a row of their
// category; a category's 65th item and later are refused with a message.
void BuildGalleryCategoryLists(const std::vector<GalleryItem>& items, GalleryCategoryLists* lists);
// The entry a numpad direction (2, 4, 6, 8) moves the cursor to; the same
// entry when there is nowhere to go.
int32_t GalleryGridMove(const GalleryCategoryList& list, int32_t cursor, int32_t dir);

// ---- texts ----
inline constexpr int32_t kGalleryTexts = 35;
// Text i is the first cell of line i; "" when missing.
using GalleryTexts = std::array<std::string, kGalleryTexts>;
bool GalleryTexts_Load(GalleryTexts* texts);

// ---- the sound lists' marks ----
// Kind 0 sound entries unlock, and consumers of an unlocked key in both
// sound lists.
void RefreshGallerySoundMarks();

}  // namespace gallery
