// Public header of src/battle_view (namespace battle_view).
// The characters' colour bars: each character's small script file names its
// colours and gives each up to three display colours, which the character
// and story selection screens draw as swatches beside the colour's name.
// The store loads them for every character of the character table once at
// start-up and keeps them for the run.
//
// File "./grpdat/CharaColorBar/cb_<name>.txt": a root slot "Color", an array
// of at most 47 tables {name = "...", rgb = [[r, g, b], ...]} (at most three
// colours of at most three components). Anything past those limits is left
// out with a message; a missing or failing file leaves the character's
// colours cleared.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

namespace battle_view {

inline constexpr int32_t kColorBarSlots = 42;
inline constexpr int32_t kColorBarEntries = 47;
inline constexpr int32_t kColorBarCharas = 100;

struct CharaColorBarEntry {
  int32_t valid = 0;
  uint8_t colours[3][4] = {{0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}};  // R, G, B, spare
  char name[32] = {};
};

struct CharaColorBarSlot {
  CharaColorBarEntry entries[kColorBarEntries];
};

class CharaColorBarStore {
 public:
  CharaColorBarStore();
  // False (nothing loaded) with every slot handed out (also for a character
  // that has one), or for a character number outside 0..99. A character
  // keeps the slot it has; the slot is cleared and filled from the
  // character's file.
  bool Load(int32_t chara);
  // Clears the character's slot and fills it again; false without a slot or
  // without a name in the character table.
  bool Reload(int32_t chara);
  // Null for a character without a slot.
  const CharaColorBarSlot* GetSlot(int32_t chara) const;
  // Every character without a slot, no slot used.
  void Reset();
  // Copies text into the entry's name when it is shorter than 32 characters.
  static void CopyName(CharaColorBarEntry* entry, const char* text);
  // Fills a slot from a file's text (named `where` in messages).
  static void FillFromText(CharaColorBarSlot* slot, const std::string& text, const std::string& where);

  int32_t used = 0;

 private:
  bool Fill(int32_t chara);
  CharaColorBarSlot slots_[kColorBarSlots];
  int32_t slot_of_[kColorBarCharas];
};

extern CharaColorBarStore g_CharaColorBarStore;

// Loads the colour bars of every character of the character table.
void CharaColorBar_LoadAll();

}  // namespace battle_view
