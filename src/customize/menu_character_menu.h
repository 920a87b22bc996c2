// Public header of src/customize (namespace customize): the menu character
// picker, where the player chooses the announcers whose voices the menus
// speak with, and buys the ones not yet owned.
//
// The announcer list comes from "grpdat/Customize/AnnounceCharaList.csv"
// (a header row, then per announcer: display name, character number, kind
// 1 bought only / 2 not for sale / other bought or in a bundle, voice
// folder under "se/mainmenu_se/", voice id 0..63, bundle number), read at
// start-up. Decide on an announcer one has adds it to the voices the menus
// draw from at random or takes it out (one always stays); on one not yet
// had it offers to buy it for 5,000 points.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace customize {

class CCustomizeMenuBase;

inline constexpr int32_t kAnnouncerMax = 64;
inline constexpr int32_t kAnnouncerPrice = 5000;
inline constexpr const char* kAnnouncerListPath = "grpdat/Customize/AnnounceCharaList.csv";

struct AnnouncerEntry {
  std::string name;
  int32_t chara = -1;
  int32_t kind = 3;
  std::string folder;
  int32_t voice = -1;
  int32_t bundle = -1;
};

// (Re)reads the list; a missing file leaves it empty (named on stderr).
void AnnounceCharaList_Load();
// The same from a file's text (named `where` in messages).
void AnnounceCharaList_LoadText(const std::string& text, const char* where);
int32_t AnnounceCharaList_Count();
const AnnouncerEntry* AnnounceCharaList_At(int32_t i);
// Owned in `sysdata`, or to be had without buying (not kind 1, a bundle
// 0..33).
bool Announcer_IsAvailable(const save::sysdata::SysSaveData& sysdata, const AnnouncerEntry& e);

// Sells and selects the voices of `sysdata`, which outlives the picker.
std::unique_ptr<CCustomizeMenuBase> CreateMenuCharacterPicker(save::sysdata::SysSaveData& sysdata);

}  // namespace customize
