// Public header of src/netmenu (namespace netmenu): the one-time level
// choice of a player's first online entry.
//
// A player who has never played online is asked once per run, before the
// first online row of the root menu is entered, which opponents to meet:
// any grade, close in strength or the same grade only (stored levels 0, 2
// and 4). A player with online history is never asked; the choice-made
// flag is then set on the first look, so the record is read once. The
// record lives as long as the menu's screens (the whole run). Game thread
// only.
#pragma once

#include <cstdint>

namespace online {
struct OnlinePlayerRecord;
}
namespace netwidgets {
struct NetChoiceMenu4;
class NetworkMenuTextCells;
class NetworkText;
}  // namespace netwidgets

namespace netmenu {

class NetMenuRecordSource;

struct FirstEntryLevel {
  int32_t level = 0;
  int32_t counter = 0;
  bool choice_made = false;
};

// Whether the player has played online: the record's overall ranked,
// casual and player-match counters (a frozen counter counts as played).
bool HasOnlineHistory(const online::OnlinePlayerRecord& record);

// Where the screen asks whether the player has played online.
class OnlineHistorySource {
 public:
  virtual ~OnlineHistorySource() = default;
  virtual bool HasOnlineHistory() = 0;
};

// The player's own online record, read afresh each time it is asked.
class RecordOnlineHistory final : public OnlineHistorySource {
 public:
  explicit RecordOnlineHistory(NetMenuRecordSource& record) : record_(record) {}
  bool HasOnlineHistory() override;

 private:
  NetMenuRecordSource& record_;
};

// False once the choice was made; otherwise true without history, and with
// history the flag is set and the answer is false. A null source counts as
// history: nobody to ask about, nothing to ask.
bool NeedsFirstEntryChoice(FirstEntryLevel& entry, OnlineHistorySource* history);

// The choice over the root menu: the dimmed screen, the band with its
// title, the three levels and the back line, the cursor and the line that
// tells the row; while a level is being confirmed, the yes/no window over
// it. Texts from root_menu.csv rows 14 .. 25 and key.csv row 2 (a missing
// one is left empty; without the text engine or the cells no text).
void DrawFirstEntryChoice(const netwidgets::NetChoiceMenu4& menu, netwidgets::NetworkText* text,
                          const netwidgets::NetworkMenuTextCells* cells);

}  // namespace netmenu
