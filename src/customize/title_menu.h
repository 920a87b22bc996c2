// Public header of src/customize (namespace customize): the title picker
// (kind 8), opened from the card information menu.
//
// The player composes the card's title from up to three words of the title
// word table (customize/title_words.h), listed one group at a time thirteen
// rows at a time (customize/word_list.h). Decide on an owned word adds it;
// on another it offers the word for 50 points (bought, it is added too).
// The first button offers every word still for sale, the second shows owned
// words only, the shoulder buttons change the group. A third word, or
// start, asks whether to set the title: yes stores it in the profile and in
// the save's three title words and goes back to the card information menu;
// no drops the third word. Cancel drops the last word, and with none leaves
// with the profile's title as it was. The group names and the question's
// brackets come from "System/str_jp/CustomizeTitleText.csv"; without that
// file the picker still opens and lists the words, without group names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace customize {

class CCustomizeMenuBase;
// Sells the words of `sysdata`, the system data (it outlives the picker).
std::unique_ptr<CCustomizeMenuBase> CreateTitleMenu(save::sysdata::SysSaveData& sysdata);

inline constexpr const char* kTitleTextPath = "System/str_jp/CustomizeTitleText.csv";
inline constexpr int32_t kTitleTexts = 39;

// What tests read of an open picker (null for another menu).
struct TitleMenuView {
  int32_t group = 0;
  int32_t cursor = 0;  // index in the shown list
  int32_t shown = 0;   // words in the shown list
  int32_t chosen = 0;
  std::string composed;
  bool dialog_open = false;
};
bool TitleMenu_View(const CCustomizeMenuBase* menu, TitleMenuView* out);

}  // namespace customize
