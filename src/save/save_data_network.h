// Public header of src/save (namespace save).
// The online menus' remembered choices (room member slots, search
// conditions, room settings and texts per language, the menu music, last
// character picks): one record kept as a 10,240-byte big-endian block of the
// system save image. The block's size never changes, but its inner layout
// did twice; the reader takes the image's version, and a record with any
// value out of range after reading is reset whole, so a damaged block can
// never reach the room screens half-read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace save {

class CSaveDataNetwork {
 public:
  static constexpr size_t kBytes = 10240;
  static constexpr uint32_t kMagic = 0xE03D21EAu;
  static constexpr int32_t kSlots = 32;
  static constexpr int32_t kLanguages = 9;
  static constexpr int32_t kTextBytes = 128;
  static constexpr int32_t kPickSides = 2;
  static constexpr int32_t kPickCharas = 41;

  struct SlotTable {
    int32_t values[kSlots] = {};
    uint8_t flags[kSlots] = {};  // 0 unset, 1 set
  };
  struct RoomTexts {
    char a[kTextBytes] = {};
    char b[kTextBytes] = {};
    uint8_t flag = 0;
    char c[kTextBytes] = {};
  };
  struct ReservedRow {
    int32_t value = -1;
    uint32_t pairs[32][2] = {};
  };

  CSaveDataNetwork() { Reset(); }
  virtual ~CSaveDataNetwork() = default;
  CSaveDataNetwork(const CSaveDataNetwork&) = default;
  CSaveDataNetwork& operator=(const CSaveDataNetwork&) = default;

  // Writes the current layout; returns 10,240.
  size_t Serialize(uint8_t* out) const;
  // Reads a block written by an image of `version` (the caller has checked
  // that 10,240 bytes are there), then validates it; returns 10,240.
  size_t Deserialize(uint32_t version, const uint8_t* in);
  // Resets the record when the magic, the zero word or any ranged value is
  // wrong; true when it was kept.
  bool Validate(uint32_t magic, uint32_t zero);
  void Reset();

  // ---- accessors (slots and characters out of range read 0 and store nothing) ----
  SlotTable& MemberSlotsA() { return member_a_; }
  SlotTable& MemberSlotsB() { return member_b_; }
  SlotTable& SearchTable() { return search_; }
  SlotTable& RoomSettingsA() { return room_a_; }
  SlotTable& RoomSettingsB() { return room_b_; }
  static int32_t SlotValue(const SlotTable& t, int32_t slot);
  static void SetSlotValue(SlotTable* t, int32_t slot, int32_t value);
  static bool IsSlotUnset(const SlotTable& t, int32_t slot);
  static void MarkSlotSet(SlotTable* t, int32_t slot);

  // Text 0 (A), 1 (B) or 2 (C) of a language; null for a language above 8.
  const char* RoomText(int32_t language, int32_t which) const;
  // Stores at most 127 bytes of `text` (the 128 bytes are cleared first).
  void SetRoomText(int32_t language, int32_t which, const char* text, size_t length);
  void SetRoomName(const char* text, size_t length);
  // The flag byte beside a language's texts: the player named the room
  // (false and nothing stored for a language above 8).
  bool RoomTextFlag(int32_t language) const {
    return language >= 0 && language < kLanguages && texts_[language].flag != 0;
  }
  void SetRoomTextFlag(int32_t language, bool on) {
    if (language >= 0 && language < kLanguages) texts_[language].flag = on ? 1 : 0;
  }
  const char* RoomName() const { return room_text_; }

  int32_t MenuMusic(int32_t index) const { return index == 0 ? music_index_ : 0; }
  void SetMenuMusic(int32_t index, int32_t track) {
    if (index == 0) music_index_ = track;
  }
  bool IsMenuMusicSet(int32_t index) const { return index == 0 && music_set_ != 0; }
  void MarkMenuMusicSet(int32_t index) {
    if (index == 0) music_set_ = 1;
  }

  // F5 and F7 are stored inverted: the setter stores the negation, the test
  // reports whether the stored byte is 0.
  bool BattleNoticeA() const { return flags_[4] == 0; }
  void SetBattleNoticeA(bool on) { flags_[4] = on ? 0 : 1; }
  void SetBattleNoticeB(bool on) { flags_[5] = on ? 0 : 1; }
  bool RoomListOption() const { return flags_[6] == 0; }
  void SetRoomListOption(bool on) { flags_[6] = on ? 0 : 1; }
  bool IsCharaSelectSeen() const { return flags_[7] != 0; }
  void MarkCharaSelectSeen() { flags_[7] = 1; }
  uint8_t MatchSelection() const { return flags_[9]; }
  void SetMatchSelection(uint8_t value) { flags_[9] = value; }
  // Flag Fn as stored (1 to 10), for tests and the image reader.
  uint8_t RawFlag(int32_t n) const { return n >= 1 && n <= 10 ? flags_[n - 1] : 0; }

  int32_t SideValue(int32_t side) const { return side == 0 || side == 1 ? side_values_[side] : 0; }
  void SetSideValue(int32_t side, int32_t value) {
    if (side == 0 || side == 1) side_values_[side] = value;
  }
  int32_t RoomValue() const { return room_value_; }
  void SetRoomValue(int32_t value) { room_value_ = value; }
  int32_t CharaSelectValue() const { return chara_select_value_; }
  void SetCharaSelectValue(int32_t value) { chara_select_value_ = value; }

  int32_t LastPick(int32_t side, int32_t chara) const;
  void LastPick_Set(int32_t side, int32_t chara, int32_t value);
  int32_t LastPick_GetHighBits(int32_t side, int32_t chara) const;
  void LastPick_SetPacked(int32_t side, int32_t chara, int32_t b, int32_t c);

  int32_t ReservedValue() const { return v_; }

 private:
  int32_t v_ = 0;
  SlotTable member_a_, search_, room_a_, room_b_, member_b_;
  RoomTexts texts_[kLanguages];
  int32_t music_index_ = 0;
  int32_t music_set_ = 0;
  char room_text_[kTextBytes] = {};
  uint8_t flags_[10] = {};  // F1 .. F10
  int32_t unread_[2] = {};
  int32_t room_value_ = -1;
  int32_t side_values_[2] = {-1, -1};
  uint64_t value64_ = 0;
  int32_t picks_[kPickSides][kPickCharas] = {};
  int32_t packed_[kPickSides][kPickCharas] = {};
  int32_t chara_select_value_ = 0;
  ReservedRow reserved_[2];
  int32_t trailing_ = 0;
};

}  // namespace save
