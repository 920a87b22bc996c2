/*
 * Runs the network menu's top menu and passes its other screens on. The top menu goes from
 * OpenTopMenu through UpdateTopMenu each frame until choice_ is set, which also ends it. The
 * boards and the replay menu are handed to the sub-screen switch, which is updated, drawn and
 * asked for its result here. The lobby and the rooms have no sub-screen, so starting one reports
 * it and its first update already says it is over.
 */
#include "netmenu/net_menu_screens.h"

#include <cstdio>

#include "gfx/draw_list.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/not_built.h"
#include "scene/sys_window.h"

namespace netmenu {

namespace {

constexpr uint32_t kBackTop = 0xFF0C2038u;
constexpr uint32_t kBackBottom = 0xFF06101Cu;
constexpr uint32_t kHeaderColour = 0xFF1E4C7Cu;
constexpr uint32_t kHeaderLine = 0xFF58A8E8u;
constexpr uint32_t kPanelColour = 0xC0102840u;
constexpr uint32_t kCursorColour = 0xFF2E6CA8u;
constexpr uint32_t kTopWhite = 0xFFFFFFFFu;
constexpr uint32_t kTopDim = 0xFFA8C0D8u;
constexpr int32_t kDecideSe = 156;
constexpr int32_t kCancelSe = 143;

void TopText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t priority, int32_t scale = 100) {
  scene::DrawGlyphTextAligned(x, y, text, scene::GetGuideIconTexture(), colour, priority, false, scale, scale, 0);
}

void TopCentredText(int32_t y, const char* text, uint32_t colour, int32_t priority, int32_t scale = 100) {
  // Measured at the scale it is drawn at, then centred on 640, the middle of the 1280 pixel wide
  // background: a text 200 wide starts at 540.
  const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(text, scale, scale, 0));
  TopText(640 - w / 2, y, text, colour, priority, scale);
}

const char* NetScreenName(NetScreen screen) {
  switch (screen) {
    case NetScreen::kLobby: return "The online matchmaking lobby";
    case NetScreen::kRoomProcess: return "The player-match rooms";
    case NetScreen::kRankingBoard: return "The online ranking board";
    case NetScreen::kReplayBoard: return "The online replay board";
    case NetScreen::kReplayMenu: return "The online replay menu";
  }
  return "A network screen";
}

}  // namespace

void PlainNetMenuScreens::OpenTopMenu(bool /*fade*/) {
  running_ = true;
  choice_ = 0;
  frames_ = 0;
  // Kept for the whole opening: DrawTopMenu shows this copy and does not ask again.
  name_ = online_.PlayerName();
  std::printf("network menu: top menu open, signed in as %s\n", name_.c_str());
  std::fflush(stdout);
}

bool PlainNetMenuScreens::UpdateTopMenu(const scene::MenuInput& input) {
  if (!running_) return false;
  // The losses are checked from the first update on, the buttons from the second, so a press still
  // reported on the opening frame cannot leave the menu.
  ++frames_;
  // The top menu is the screen a lost link finds the player on: each loss
  // ends it with the choice that shows its notice.
  if (online_.SessionLost()) {
    // One choice comes out of an update, so when several links are lost the session goes first,
    // then the network, then the storefront, and a button press comes last.
    choice_ = kTopChoiceSessionLost;
  } else if (online_.NetworkLost()) {
    choice_ = kTopChoiceNetworkLost;
  } else if (online_.StorefrontLost()) {
    choice_ = kTopChoiceStorefrontLost;
  } else if (frames_ > 1 && (input.all.cancel || input.all.decide)) {
    // Its one entry is the way back: decide and cancel both take it.
    choice_ = kTopChoiceLeave;
    sound_.PlayNormal(input.all.cancel ? kCancelSe : kDecideSe);
  }
  if (choice_ != 0) running_ = false;
  return running_;
}

void PlainNetMenuScreens::DrawTopMenu() {
  // The priorities stack the picture: panel 20, entry bar 25, texts 30. DrawCommon uses 10 and
  // below, which keeps its background apart from these.
  gfx::DrawColorQuad(nullptr, 340, 250, 600, 250, kPanelColour, kPanelColour, kPanelColour, kPanelColour, 20, 1);
  const std::string who = "Signed in as " + name_;
  TopCentredText(280, who.c_str(), kTopDim, 30);
  gfx::DrawColorQuad(nullptr, 400, 350, 480, 44, kCursorColour, kCursorColour, kCursorColour, kCursorColour, 25, 1);
  TopCentredText(360, "Leave online play", kTopWhite, 30);
  TopCentredText(440, "%OK% Leave   %CANCEL% Back", kTopDim, 30);
}

namespace {

// The sub-screen a screen of the menu opens as, -1 for the screens that
// are not sub-screens.
int32_t SubScreenRequest(NetScreen screen) {
  switch (screen) {
    case NetScreen::kRankingBoard: return kSubRequestRankingBoard;
    case NetScreen::kReplayBoard: return kSubRequestReplayBoard;
    case NetScreen::kReplayMenu: return kSubRequestReplayMenu;
    // StartScreen, UpdateScreen and DrawScreen take a negative value to mean there is nothing to
    // hand to the switch.
    default: return -1;
  }
}

}  // namespace

void PlainNetMenuScreens::StartScreen(NetScreen screen, int32_t arg) {
  // A close request (-1) finds a plain screen closing by itself.
  if (arg < 0) return;
  const int32_t request = SubScreenRequest(screen);
  if (request >= 0) {
    sub_screens_.Request(request);
    return;
  }
  scene::ReportNotBuiltOnce(NetScreenName(screen));
}

bool PlainNetMenuScreens::UpdateScreen(NetScreen screen, const scene::MenuInput& /*input*/) {
  if (SubScreenRequest(screen) < 0) return false;
  sub_screens_.Update(online_.SessionLost());
  // True keeps the screen running. The switch is stepped before it is asked, so a screen that
  // finishes in this step ends in this frame.
  return !sub_screens_.IsDone(kSubRequestNone);
}

int32_t PlainNetMenuScreens::ScreenResult(NetScreen screen) {
  // Each hands the player back to the top menu.
  switch (screen) {
    case NetScreen::kLobby: return 6;
    case NetScreen::kRoomProcess: return 2;
    case NetScreen::kReplayMenu: return sub_screens_.replay_menu_exit_kind() == 3 ? 3 : 1;
    // A board result of 0 becomes 1; other results pass through unchanged.
    default: return sub_screens_.board_result() == 0 ? 1 : sub_screens_.board_result();
  }
}

int32_t PlainNetMenuScreens::ScreenData(NetScreen /*screen*/) { return 0; }

void PlainNetMenuScreens::DrawScreen(NetScreen screen) {
  if (SubScreenRequest(screen) >= 0) sub_screens_.Draw();
}

void PlainNetMenuScreens::DrawCommon() {
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kBackTop, kBackTop, kBackBottom, kBackBottom, 1, 1);
  gfx::DrawColorQuad(nullptr, 0, 60, 1280, 90, kHeaderColour, kHeaderColour, kHeaderColour, kHeaderColour, 5, 1);
  gfx::DrawColorQuad(nullptr, 0, 150, 1280, 4, kHeaderLine, kHeaderLine, kHeaderLine, kHeaderLine, 6, 1);
  TopText(80, 88, "NETWORK", kTopWhite, 10, 150);
}

}  // namespace netmenu
