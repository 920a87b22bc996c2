#include "netmenu/search_state_line.h"

#include "netwidgets/net_csv.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_text.h"

namespace netmenu {

namespace {

// The widget kit's pattern set the window parts load into.
constexpr int32_t kWindowPartsSet = 4;
constexpr int32_t kMarkY = 26;
constexpr int32_t kTextY = 16;
// The mark's room before the text.
constexpr int32_t kMarkWidth = 32;
// Each cell shows for 30 of 60 frames a second.
constexpr int32_t kMarkCellFrames = 30;
constexpr int32_t kMarkCells = 4;
constexpr int32_t kSearchingFirstCell = 0;
constexpr int32_t kStopFirstCell = 100;
// A kind with no text stands at x 624.
constexpr int32_t kNoTextX = 624;

// The battle.csv row of a kind: the first of its pair while searching.
int32_t StateRow(int32_t kind, bool searching) {
  switch (kind) {
    case 0: return searching ? 7 : 8;
    case 1: return searching ? 3 : 4;
    case 2: return searching ? 5 : 6;
    default: return -1;
  }
}

void BuildMarks(scene::CPaniData_AnimeManager* set, scene::CPaniData* parts, const char* name, int32_t first) {
  scene::CPaniData_Anime* mark = scene::AddNamedAnime(set, parts, name, kMarkCells + 1);
  scene::AddAnimeFramesByFormat(mark, "network_search%03d", first, kMarkCells, kMarkCellFrames);
  mark->AddJump(0);
  mark->SetView(1);
}

}  // namespace

SearchStateChoice ChooseSearchStateLine(const SearchStateWords& words) {
  SearchStateChoice choice;
  if (words.battle_begun) return choice;
  if (words.direct_match && (words.match_type == 2 || words.match_type == 1)) {
    choice.kind = words.match_type == 2 ? 0 : 1;
    choice.searching = words.searching;
  } else if (words.room_member && words.room_wait == 0) {
    // A room's member is always shown as waiting.
    choice.kind = 2;
    choice.searching = true;
  } else {
    return choice;
  }
  choice.row = StateRow(choice.kind, choice.searching);
  return choice;
}

void SearchStateLine::FollowParts() {
  netwidgets::NetPatternSet& set = resources_.PatternSet(kWindowPartsSet);
  const gfx::CPatData* now = set.IsLoaded() ? set.Data().cut_data : nullptr;
  if (now == built_for_) return;
  // The animations point into the set's data: a set let go or loaded
  // anew takes them with it.
  searching_.Finalize();
  stop_.Finalize();
  built_for_ = now;
  if (now == nullptr) return;
  BuildMarks(&searching_, &set.Data(), "Searching", kSearchingFirstCell);
  BuildMarks(&stop_, &set.Data(), "Stop", kStopFirstCell);
}

bool SearchStateLine::HasMarks() {
  FollowParts();
  return built_for_ != nullptr;
}

void SearchStateLine::Update() {
  FollowParts();
  if (built_for_ == nullptr) return;
  searching_.Update();
  stop_.Update();
}

const char* SearchStateLine::Text(int32_t row) const {
  const char* line = row >= 0 ? tables_.GetBattleStateLine(row) : nullptr;
  return line != nullptr ? line : "";
}

int32_t SearchStateLine::CentredX(int32_t kind, bool searching) {
  const int32_t row = StateRow(kind, searching);
  if (row < 0) return kNoTextX;
  const int32_t width = text_.GetNetworkTextWidth(Text(row));
  return 640 - (width + kMarkWidth) / 2;
}

void SearchStateLine::DrawAt(int32_t kind, int32_t x, bool searching) {
  FollowParts();
  if (built_for_ != nullptr) {
    scene::CPaniData_AnimeManager& set = searching ? searching_ : stop_;
    if (scene::CPaniData_Anime* mark = set.FindByName(searching ? "Searching" : "Stop")) {
      mark->SetPrio(kSearchStateLayer);
      mark->SetPosition(x, kMarkY);
    }
    set.Render();
  }
  const int32_t row = StateRow(kind, searching);
  if (row < 0) return;
  const char* line = Text(row);
  if (line[0] == '\0') return;
  text_.State().textColour = kSearchStateColour;
  text_.DrawNetworkText(x + kMarkWidth, kTextY, line, kSearchStateLayer);
  text_.State().textColour = 0xFFFFFFFFu;
}

void SearchStateLine::Draw(const SearchStateWords& words) {
  const SearchStateChoice choice = ChooseSearchStateLine(words);
  if (choice.kind < 0) return;
  DrawAt(choice.kind, CentredX(choice.kind, choice.searching), choice.searching);
}

}  // namespace netmenu
