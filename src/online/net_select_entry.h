// Public header of src/online (namespace online): the small records that
// travel between room members and live inside every online player record:
// the versus selection entry (`VsSelectEntry`) and a character's colour
// choice (`CNetMemberId`), with their wire forms.
//
// Readers of these forms take bytes from a peer or from the cloud: a
// character outside -1..40 or a colour number outside -1..46 is refused
// (the reader answers false and the caller drops what it was reading), as
// both are indexes into per-character tables further on. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace online {

class BeReader;
class BeWriter;

// Entries of the per-character tables: characters 0..38, then the
// all-characters entry and the random-select entry.
inline constexpr int32_t kNetCharas = 39;
inline constexpr int32_t kEntryAll = 39;
inline constexpr int32_t kEntryRandom = 40;
inline constexpr int32_t kNetEntries = 41;
// Colour numbers 0..46; 42..46 are the player's five custom colour slots.
inline constexpr int32_t kColourNumbers = 47;
inline constexpr int32_t kFirstCustomColour = 42;
inline constexpr int32_t kColourWords = 6;

inline constexpr size_t kSelectShortBytes = 58;
inline constexpr size_t kSelectLongBytes = 84;
inline constexpr size_t kColourChoiceBytes = 14;

// What the standing code asks of the game above it: the colour edit's
// custom colours, the character table, the card's unlocks and the local
// save data's figures. The shell hands one in; without one no custom
// colour has parameters, every character 0..38 is selectable with every
// colour, nothing unlocks and the save data's figures are 0.
class StandingGameData {
 public:
  virtual ~StandingGameData() = default;
  // The six parameters of custom slot 0..4 of a character; false when none.
  virtual bool GetCustomColorEntry(int32_t chara, int32_t slot, int32_t words[kColourWords]) = 0;
  // Present and selectable in the character table.
  virtual bool IsCharaSelectable(int32_t chara) = 0;
  // The colour availability table (47 entries per character).
  virtual bool IsColourAvailable(int32_t chara, int32_t number) = 0;
  // Items unlocked by a character's ranking points (the card's parts).
  virtual void UnlockItemsByPoints(int32_t chara, int32_t points) = 0;
  // The local save data's figure a card info panel of kind 7, 8 or 9 shows.
  virtual uint32_t LocalPanelFigure(int32_t kind) = 0;
};

struct CNetMemberId {
  uint8_t valid = 0;
  int32_t number = 0;
  int32_t words[kColourWords] = {};

  void Assign(const CNetMemberId& other) { *this = other; }
  bool Equals(const CNetMemberId& other) const;
  void Set(int32_t colour_number, const int32_t colour_words[kColourWords]);
  void SetWords(int32_t colour_number, const int32_t colour_words[kColourWords]) { Set(colour_number, colour_words); }
  void Clear() { *this = CNetMemberId(); }
  // Valid, the number, and the custom colour's words for 42 and up (else 0).
  void Build(StandingGameData* game, int32_t chara, int32_t colour_number);
  // 14 bytes: u16 number, six u16 words.
  void Write(BeWriter& w) const;
  // False (and the choice cleared) for a number outside 0..46 (0xFFFF
  // stands for none, -1).
  bool ReadFromPacket(BeReader& r);
};

struct VsSelectEntry {
  uint8_t valid = 0;
  int32_t chara = -1;
  int32_t colour = -1;
  int32_t colour_words[kColourWords] = {-1, -1, -1, -1, -1, -1};
  int32_t choice_a = 0;
  uint8_t a_is_default = 0;
  uint8_t locked = 1;
  int32_t choice_b = -1;
  // Flag C. A room member's pick says with it that the computer plays the
  // member's side: every machine of the room, watchers too, builds the
  // battle with the computer's sides of both picks.
  uint8_t choice_flag = 0;
  int32_t packed = 0;
  uint8_t ready = 0;
  // The extended part.
  uint64_t option_bits = 0;
  uint64_t content_bits = 0;
  uint32_t option_word1 = 0;
  uint32_t option_word2 = 0;
  uint16_t extended_valid = 0;

  // Items 1..10; the ready byte and the extended part stay.
  void NetMemberStatus_Reset();
  void ResetWithReady() {
    NetMemberStatus_Reset();
    ready = 0;
  }
  void FullClear() { *this = VsSelectEntry(); }
  void CopyShort(const VsSelectEntry& other);
  void CopyLong(const VsSelectEntry& other);
  void Set(int32_t c, int32_t colour_number, int32_t a, int32_t b, bool flag, int32_t low, int32_t high);
  // Word A given; a locked entry is unlocked and forgets B and its flag.
  void SetWordA(int32_t value);
  // The default selection: character 0, colour 0.
  void SetDefault();
  int32_t PackedLow() const { return packed & 15; }
  int32_t PackedHigh() const { return packed >> 4; }

  void WriteShort(BeWriter& w) const;
  void WriteLong(BeWriter& w) const;
  // Reset, then the fields in order; false for a character outside -1..40
  // or a colour outside -1..46 (the entry is then left reset).
  bool ReadShort(BeReader& r);
  bool ReadLong(BeReader& r);
};

// The local selection checked against the character table: an unknown or
// unselectable character becomes character 0 with colour 0 and no words.
void ValidateLocalSelection(StandingGameData* game, VsSelectEntry* entry);

}  // namespace online
