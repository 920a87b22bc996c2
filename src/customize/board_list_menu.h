// Public header of src/customize (namespace customize): the board-list
// pickers of the card's four parts (kinds 2 frames, 3 panels, 4 card
// characters, 5 plate bases).
//
// Each lists its item table one category tab at a time (all first), with
// every item's price or state, the card as stored and a preview card
// wearing the item under the cursor. Decide on an owned, free or unlocked
// item puts it on the card; on an item sold for points it asks (cursor on
// "no") and buys; the first button buys every item still for sale; the
// second shows owned items only; the shoulder buttons change tabs; cancel
// goes back to the card plate menu. What is bought and chosen is in the
// profile and the save data at once, written with the next save.
#pragma once

#include <cstdint>
#include <memory>

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace customize {

class CCustomizeMenuBase;
// The picker of kind 2..5; null for any other kind. It sells and lists
// the parts of `sysdata`, the system data, which outlives it.
std::unique_ptr<CCustomizeMenuBase> CreateBoardListMenu(int32_t kind, save::sysdata::SysSaveData& sysdata);

// What decide on an item does: put it on the card, offer it for points, or
// nothing.
enum ItemState : int32_t { kItemSelectable = 0, kItemPurchasable = 1, kItemLocked = 2 };
struct CustomizeItemRow;
ItemState CustomizeItemState(const save::sysdata::SysSaveData& sysdata, const CustomizeItemRow& row, int32_t letter,
                             bool owned);

// The points buying everything costs: the unowned rows sold for points
// (unlock index below 0). A row that a purchase would not grant costs
// nothing.
struct CustomizeItemTable;
uint32_t BuyEverythingCost(const save::sysdata::SysSaveData& sysdata, const CustomizeItemTable& table, int32_t kind);

}  // namespace customize
