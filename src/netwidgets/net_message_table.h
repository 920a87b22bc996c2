// The fixed chat messages players send in a room (namespace netwidgets),
// from "grpdat/Network/csv/message.csv": named categories, each with its
// messages and the sound each plays. A row whose first cell holds
// "%CATEGORY%" (anything before the first '%' ignored) starts a category
// named by the rest of the cell; every other row is a message of the
// category started last, its second cell the sound number (-1 when there
// is none). The table ends at the first row with an empty first cell.
//
// The table keeps copies of its texts, cut at a character boundary to 64
// bytes; rows beyond its 32 categories or 64 messages a category, and
// messages before the first category, are left out (and said so once a
// load).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace netwidgets {

inline constexpr int32_t kNetMessageCategories = 32;
inline constexpr int32_t kNetMessagesPerCategory = 64;
inline constexpr size_t kNetMessageTextMax = 64;
inline constexpr const char* kNetMessageTablePath = "grpdat/Network/csv/message.csv";

struct NetMessageEntry {
  std::string text;
  int32_t sound = -1;
};

struct NetMessageCategory {
  std::string name;
  std::array<NetMessageEntry, kNetMessagesPerCategory> entries{};
  int32_t count = 0;
};

// The name of a category row, or false for a message row.
bool ParseMessageCategoryCell(const char* cell, std::string* name);
// `text` cut to at most `max` bytes without splitting a UTF-8 character.
std::string CutToCharacters(const char* text, size_t max);

class NetMessageTable {
 public:
  void Clear();
  // Clears, then reads the file; a missing or unreadable file leaves the
  // table empty (named by the game-file layer).
  bool Load();
  void LoadFromImage(const char* text, size_t size);

  int32_t CategoryCount() const { return categoryCount_; }
  // Null for a category outside 0..count - 1.
  const NetMessageCategory* Category(int32_t c) const;
  // The message's text, or null outside the table.
  const char* MessageText(int32_t category, int32_t index) const;
  // The message's sound number; -1 for none or outside the table.
  int32_t MessageSound(int32_t category, int32_t index) const;
  // Rows the last load left out (over the limits, before a category).
  int32_t DroppedRows() const { return dropped_; }

 private:
  const NetMessageEntry* Entry(int32_t category, int32_t index) const;
  std::array<NetMessageCategory, kNetMessageCategories> categories_{};
  int32_t categoryCount_ = 0;
  int32_t dropped_ = 0;
};

}  // namespace netwidgets
