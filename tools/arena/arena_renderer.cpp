/*
 * Opens a window and draws either the running game or a text entry into it, one whole frame per
 * call. CreateGDIRenderer brings up video, window and drawing device in that order, and the
 * WindowRenderer it returns takes them down in reverse. Each draw call first dispatches the
 * waiting window messages, which is how ArenaWindowProc gets to set the shared close flag. Open
 * reads that flag, so callers should ask it after drawing to learn that the run should end.
 */
#include "arena_renderer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/display_change.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/dx_texture.h"
#include "gfx/gfx_frame.h"
#include "platform/window.h"
#include "text_entry/ime.h"

namespace arena {

namespace {

// Ship colours by player, then the bullets' and the text's.
constexpr uint32_t kShipColours[kShips] = {0xFFE03030u, 0xFF30C040u};
constexpr uint32_t kBulletColour = 0xFFFFA020u;
constexpr uint32_t kTextColour = 0xFFC0C0C0u;
constexpr uint32_t kBoundsColour = 0xFF3050E0u;
constexpr int32_t kPriority = 100;

// Kept outside the class because the window procedure is a plain function with no renderer at
// hand. CreateGDIRenderer clears it, so an earlier window's close does not end a new one.
bool g_close_requested = false;

int64_t ArenaWindowProc(const vrk::UiMessage& msg) {
  // Closing is only noted here and not passed on to the default handler; the window itself goes in
  // the renderer's destructor.
  if (msg.id == vrk::kMsgClose) {
    g_close_requested = true;
    return 0;
  }
  return vrk::DefWindowProc(msg);
}

class WindowRenderer final : public Renderer {
 public:
  // Can take down all three layers without checks, since an instance is made only after each of
  // them came up.
  ~WindowRenderer() override {
    gfx::ShutdownGraphics();
    vrk::DestroyMainWindow();
    vrk::ShutdownVideo();
  }
  void Draw(const ArenaGame& game) override {
    vrk::UiMessage msg;
    while (vrk::PeekUiMessage(&msg)) vrk::DispatchUiMessage(msg);
    // Checked after the messages, so a close that has just arrived stops this frame from being
    // drawn.
    if (!Open()) return;
    gfx::FrameResetDrawLists();
    gfx::FrameRestoreMainRenderTarget();
    gfx::FrameClearMainRenderTarget();
    const GameState& s = game.state;
    // The far edges are exclusive, so a width of 1280 puts the right line at x = 1279.
    const int32_t l = s.bounds[0], t = s.bounds[1], r = s.bounds[2] - 1, b = s.bounds[3] - 1;
    gfx::QueueLine(l, t, r, t, kBoundsColour, kPriority, 0);
    gfx::QueueLine(r, t, r, b, kBoundsColour, kPriority, 0);
    gfx::QueueLine(r, b, l, b, kBoundsColour, kPriority, 0);
    gfx::QueueLine(l, b, l, t, kBoundsColour, kPriority, 0);
    // The kShips limit also guards kShipColours, which has two entries while the state has four
    // ship slots.
    for (int32_t i = 0; i < s.ship_count && i < kShips; ++i) {
      const Ship& ship = s.ships[i];
      const int32_t x = static_cast<int32_t>(ship.x), y = static_cast<int32_t>(ship.y), rad = ship.radius;
      const uint32_t c = kShipColours[i];
      // A radius of 15 gives a 30-pixel square centred on the ship.
      gfx::DrawColorQuad(nullptr, x - rad, y - rad, 2 * rad, 2 * rad, c, c, c, c, kPriority, 0);
      const double a = ship.heading * 3.14159265358979323846 / 180.0;
      // Uses the same angle as Update, so the line points where thrust and shots go. It is 30
      // pixels long for radius 15, reaching past the square.
      gfx::QueueLine(x, y, x + static_cast<int32_t>(2 * rad * std::cos(a)), y + static_cast<int32_t>(2 * rad * std::sin(a)),
                     0xFFFFFFFFu, kPriority, 0);
      for (const Bullet& bullet : ship.bullets) {
        if (!bullet.active) continue;
        gfx::DrawColorQuad(nullptr, static_cast<int32_t>(bullet.x) - 2, static_cast<int32_t>(bullet.y) - 2, 4, 4,
                           kBulletColour, kBulletColour, kBulletColour, kBulletColour, kPriority, 0);
      }
    }
    std::string text;
    for (const std::string& line : StatusLines(game)) text += line + "\n";
    if (!status_.empty()) text += status_ + "\n";
    gfx::DrawDebugTextBackground(16, 16, text.c_str(), 2.0f, 2.0f, kTextColour, kPriority + 1);
    gfx::FrameRenderDrawLists();
    gfx::FrameCompose(false);
    gfx::FramePresent();
    gfx::FrameEnd();
  }
  void SetStatusText(const std::string& text) override { status_ = text; }
  // Draws the entry as it stands without advancing it; the caller updates it between frames.
  void DrawEntry(const std::string& prompt, const text_entry::CIme& ime) override {
    vrk::UiMessage msg;
    while (vrk::PeekUiMessage(&msg)) vrk::DispatchUiMessage(msg);
    if (!Open()) return;
    gfx::FrameResetDrawLists();
    gfx::FrameRestoreMainRenderTarget();
    gfx::FrameClearMainRenderTarget();
    gfx::DrawDebugTextBackground(440, 300, prompt.c_str(), 2.0f, 2.0f, kTextColour, kPriority + 1);
    text_entry::DrawIme(ime, 440, 330, kPriority);
    gfx::FrameRenderDrawLists();
    gfx::FrameCompose(false);
    gfx::FramePresent();
    gfx::FrameEnd();
  }
  bool Open() const override { return !g_close_requested && vrk::HasMainWindow(); }

 private:
  std::string status_;
};

}  // namespace

bool DisplayAvailable() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // This choice of SDL driver outranks the display variables below, which count as unset when they
  // are empty.
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Every failing step undoes what came up before it and returns null, so no half-built window is
// left for the caller.
std::unique_ptr<Renderer> CreateGDIRenderer() {
  g_close_requested = false;
  vrk::SetWindowProc(ArenaWindowProc);
  if (!vrk::InitVideo()) {
    std::fprintf(stderr, "arena: no video; running without a window\n");
    return nullptr;
  }
  if (!vrk::CreateMainWindow("arena", 1280, 720)) {
    std::fprintf(stderr, "arena: the window cannot be made; running without one\n");
    vrk::ShutdownVideo();
    return nullptr;
  }
  // The comma expression puts the default draw list between the device and the display setup. If
  // the device fails, neither of the two runs; the display setup succeeds only with 1.
  if (!gfx::CreateDirect3D() || (gfx::StartUpCreateDefaultDrawList(), gfx::SetUpInitialDisplay() != 1)) {
    std::fprintf(stderr, "arena: the window has no drawing device; running without a window\n");
    gfx::ShutdownGraphics();
    vrk::DestroyMainWindow();
    vrk::ShutdownVideo();
    return nullptr;
  }
  gfx::StartUpCreateScreenTargets();
  gfx::StartUpRegisterShadersAndLists();
  return std::make_unique<WindowRenderer>();
}

}  // namespace arena
