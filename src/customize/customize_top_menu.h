// Public header of src/customize (namespace customize): the three text
// menus of the customisation scene.
//
// The top menu (kind 0) lists four categories from
// "System/str_jp/CustomizeMenuText.csv" (a row's code below 100 starts a
// category, 100 or more is a sub-entry of the category before it); the
// first two open sub-lists whose entries lead, by their running number, to
// the card plate menu, the card information menu, the default colours and
// the custom colours; the third leads to the menu character and the fourth
// leaves. It reopens where the player left it.
//
// The card plate menu (kind 1) leads to the four part pickers, the card
// information menu (kind 6) to the information editor and the title
// picker; both list five items from their own CSV (label, description) and
// go back to the top menu from the fifth or on cancel.
//
// A decision taken while the cursor still glides (four frames after a
// move) is held and answered when the glide ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace customize {

class CCustomizeMenuBase;

// The cursors that outlive the menus.
struct CustomizeTopMenuMemory {
  int32_t category = 0;
  int32_t sub_entry = 0;
  int32_t level = -1;  // -1 none, 0 the category list, 1 a sub-list
};
CustomizeTopMenuMemory& TopMenuMemory();
// The card plate menu's item of the last decision on a part (0..3).
int32_t& CardPlateMenuMemory();
// The card information menu's cursor (0..4); the information editor edits
// the line it names.
int32_t& CardInfoMenuCursor();

inline constexpr const char* kTopMenuTextPath = "System/str_jp/CustomizeMenuText.csv";
inline constexpr const char* kCardPlateMenuTextPath = "System/str_jp/CustomizePlayerCardMenuText.csv";
inline constexpr const char* kCardInfoMenuTextPath = "System/str_jp/CustomizePlayerInfoMenuText.csv";

// The top menu's rows as read: at most 12 rows, four categories, six
// sub-entries each; rows past those limits are named and left out.
struct TopMenuTable {
  static constexpr int32_t kRows = 12, kCategories = 4, kSubsMax = 6;
  int32_t row_count = 0;
  int32_t category_count = 0;
  int32_t category_row[kCategories] = {-1, -1, -1, -1};
  int32_t subs[kCategories][kSubsMax] = {};  // running numbers
  int32_t sub_count[kCategories] = {};
  int32_t codes[kRows] = {};
  std::string descriptions[kRows];
  // The row whose code is `code`, or -1.
  int32_t RowOfCode(int32_t code) const;
};
TopMenuTable ReadTopMenuTable(const std::string& csv_text, const char* file);
// The kind a sub-entry's running number leads to: 0 -> 1, 1 -> 6, 2 -> 9,
// 3 -> 11; -1 for any other.
int32_t TopMenuSubEntryKind(int32_t running);

// The top menu (kind 0) and the card menus (1, 6); null for other kinds.
// Their card shows the lines chosen in `sysdata`, the system data.
std::unique_ptr<CCustomizeMenuBase> CreateTextMenu(int32_t kind, const save::sysdata::SysSaveData& sysdata);
// The cell of the top menu's back panel for a frame number:
// "submenu_listbg" and the number in three digits.
std::string TopMenuBackPanelCell(int32_t number);

}  // namespace customize
