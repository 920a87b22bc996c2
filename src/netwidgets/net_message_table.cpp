/*
 * Turns a CSV image into a fixed-size table of categories and messages that is then read by index.
 * Loading clears the table, walks the rows in order and files each message under the category
 * started last, counting the rows it cannot place. The lookups share the same range checks and
 * answer null or -1 outside the loaded counts. The pointers they return point into the table, so a
 * later Clear or load changes what they show.
 */
#include "netwidgets/net_message_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/csv_table.h"
#include "core/game_file.h"

namespace netwidgets {

// "x%CATEGORY%Hello" gives the name "Hello", while "100% or 50%" is a message, since the text
// between its signs is not the keyword. On false, name is left untouched.
bool ParseMessageCategoryCell(const char* cell, std::string* name) {
  if (cell == nullptr) return false;
  const char* first = std::strchr(cell, '%');
  if (first == nullptr) return false;
  const char* second = std::strchr(first + 1, '%');
  // Without a closing '%' the cell is a message that happens to hold one.
  if (second == nullptr) return false;
  // The length test is needed because strncmp alone would also accept a longer word beginning with
  // CATEGORY.
  if (second - first - 1 != 8 || std::strncmp(first + 1, "CATEGORY", 8) != 0) return false;
  if (name != nullptr) *name = second + 1;
  return true;
}

std::string CutToCharacters(const char* text, size_t max) {
  std::string s = text != nullptr ? text : "";
  if (s.size() <= max) return s;
  size_t end = max;
  // Step back over continuation bytes so the cut falls between characters.
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  s.resize(end);
  return s;
}

void NetMessageTable::Clear() {
  for (NetMessageCategory& c : categories_) {
    c.name.clear();
    c.count = 0;
    for (NetMessageEntry& e : c.entries) e = NetMessageEntry{};
  }
  categoryCount_ = 0;
  dropped_ = 0;
}

bool NetMessageTable::Load() {
  Clear();
  std::vector<uint8_t> image;
  if (!core::ReadGameFileWhole(kNetMessageTablePath, &image)) return false;
  LoadFromImage(reinterpret_cast<const char*>(image.data()), image.size());
  if (dropped_ > 0)
    std::fprintf(stderr, "network menu: %s has %d rows past its limits or before its first category; left out\n",
                 kNetMessageTablePath, static_cast<int>(dropped_));
  return true;
}

void NetMessageTable::LoadFromImage(const char* text, size_t size) {
  Clear();
  // The CSV reader takes a 32-bit size, so a larger image is refused before the cast could shorten
  // it.
  if (text == nullptr || size > UINT32_MAX) return;
  const core::CCsvTable csv(text, static_cast<uint32_t>(size));
  NetMessageCategory* current = nullptr;
  std::string name;
  for (uint32_t row = 0; row < csv.GetRowCount(); ++row) {
    // A blank row or an empty first cell ends the table.
    const char* cell = csv.GetCell(0, row);
    if (cell == nullptr || *cell == '\0') break;
    if (ParseMessageCategoryCell(cell, &name)) {
      if (categoryCount_ >= kNetMessageCategories) {
        // Without this, messages of a category past the limit would be added to the last one kept.
        current = nullptr;
        ++dropped_;
        continue;
      }
      current = &categories_[static_cast<size_t>(categoryCount_++)];
      current->name = CutToCharacters(name.c_str(), kNetMessageTextMax);
      continue;
    }
    if (current == nullptr || current->count >= kNetMessagesPerCategory) {
      ++dropped_;
      continue;
    }
    const char* sound = csv.GetCell(1, row);
    int32_t number = -1;
    if (sound != nullptr && *sound != '\0' && *sound != '\n') {
      // atoi's overflow is undefined: read as a long and kept within an int.
      const long v = std::strtol(sound, nullptr, 10);
      // Where long is wider than 32 bits, 3000000000 becomes 2147483647 instead of wrapping.
      number = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    }
    NetMessageEntry& e = current->entries[static_cast<size_t>(current->count++)];
    e.text = CutToCharacters(cell, kNetMessageTextMax);
    e.sound = number;
  }
}

const NetMessageCategory* NetMessageTable::Category(int32_t c) const {
  return c >= 0 && c < categoryCount_ ? &categories_[static_cast<size_t>(c)] : nullptr;
}

const NetMessageEntry* NetMessageTable::Entry(int32_t category, int32_t index) const {
  const NetMessageCategory* c = Category(category);
  if (c == nullptr || index < 0 || index >= c->count) return nullptr;
  return &c->entries[static_cast<size_t>(index)];
}

const char* NetMessageTable::MessageText(int32_t category, int32_t index) const {
  const NetMessageEntry* e = Entry(category, index);
  return e != nullptr ? e->text.c_str() : nullptr;
}

// A result of -1 can mean either a silent message or an index outside the table.
int32_t NetMessageTable::MessageSound(int32_t category, int32_t index) const {
  const NetMessageEntry* e = Entry(category, index);
  return e != nullptr ? e->sound : -1;
}

}  // namespace netwidgets
