/*
 * Runs the game's single SDL window through messages: SDL events, posted messages and blocking
 * sends all go to the window procedure, or to DefWindowProc when none is set. The thread that
 * calls InitVideo becomes the UI thread, creates the window and has to keep calling PeekUiMessage,
 * which serves the sends and returns other messages for DispatchUiMessage. Other threads hand over
 * work in g_posted and g_sends under g_queue_mutex. Focus, rectangle and the minimised state are
 * mirrored in atomics for questions from elsewhere.
 */
#include "platform/window.h"

#include "platform/gl_device.h"

#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace vrk {
namespace {

// Shared by the sender and the UI thread, since either may be finished with it first. After
// queueing, result, done and abandoned are touched only under g_queue_mutex.
struct PendingSend {
  UiMessage msg;
  int64_t result = 0;
  bool done = false;
  bool abandoned = false;
};

std::atomic<WindowProc> g_proc{nullptr};
// Written by the signal handler, read by the UI thread: a lock-free atomic is
// safe in both places.
std::atomic<int> g_close_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Keeps the number of the first signal for good, whereas g_close_signal is used up by
// PeekUiMessage.
std::atomic<int> g_first_close_signal{0};

// Touches only lock-free atomics: a handler may interrupt a thread that holds the queue mutex, so
// posting a message from here could deadlock.
void OnCloseSignal(int sig) {
  int none = 0;
  // Succeeds only while the value is 0: a SIGTERM after a SIGINT leaves SIGINT on record but still
  // asks for a close.
  g_first_close_signal.compare_exchange_strong(none, sig);
  g_close_signal.store(1);
}
std::atomic<bool> g_headless{false};
std::atomic<bool> g_video_up{false};
std::thread::id g_ui_thread;

SDL_Window* g_window = nullptr;  // UI thread only
std::atomic<bool> g_has_window{false};
std::atomic<bool> g_focus{true};
std::atomic<bool> g_minimised{false};
std::atomic<int> g_x{0}, g_y{0}, g_w{0}, g_h{0};

std::mutex g_title_mutex;
std::string g_title;

std::mutex g_queue_mutex;
std::condition_variable g_send_done;
std::condition_variable g_message_waiting;
std::deque<UiMessage> g_posted;
std::deque<std::shared_ptr<PendingSend>> g_sends;

bool OnUiThread() { return g_video_up.load() && std::this_thread::get_id() == g_ui_thread; }

void RefreshRect() {
  if (g_window == nullptr) return;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(g_window, &x, &y);
  SDL_GetWindowSize(g_window, &w, &h);
  // SDL places the client area; the game keeps the frame's top-left corner.
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(g_window, &top, &left, nullptr, nullptr) == 0) {
    // With borders of 5 at the left and 30 on top, a client area at 100, 130 is kept as 95, 100.
    // If SDL cannot tell the borders, the client position stands. Width and height are those of
    // the client area either way.
    x -= left;
    y -= top;
  }
  g_x = x;
  g_y = y;
  g_w = w;
  g_h = h;
}

int64_t CallProc(const UiMessage& msg) {
  WindowProc proc = g_proc.load();
  return proc != nullptr ? proc(msg) : DefWindowProc(msg);
}

// Runs the queued sends in order on the UI thread. The lock is not held during the procedure,
// which may itself post messages. Sends given up before their turn are dropped unrun.
void ServeSends() {
  for (;;) {
    std::shared_ptr<PendingSend> send;
    {
      std::lock_guard<std::mutex> lock(g_queue_mutex);
      while (!g_sends.empty() && g_sends.front()->abandoned) g_sends.pop_front();
      if (g_sends.empty()) return;
      send = g_sends.front();
      g_sends.pop_front();
    }
    const int64_t result = CallProc(send->msg);
    {
      std::lock_guard<std::mutex> lock(g_queue_mutex);
      send->result = result;
      send->done = true;
    }
    // All senders wait on one condition variable, so all are woken and each looks at its own done
    // flag.
    g_send_done.notify_all();
  }
}

// Turns one SDL event into a window message; false for events the window
// procedure has no use for.
bool TranslateEvent(const SDL_Event& ev, UiMessage* out) {
  *out = UiMessage{};
  switch (ev.type) {
    case SDL_QUIT:
      out->id = kMsgClose;
      return true;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out->id = kMsgClose;
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // The mirrored state changes when the event is translated, so it is already new when the
          // procedure gets the message.
          g_focus = true;
          out->id = kMsgSetFocus;
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          g_focus = false;
          out->id = kMsgKillFocus;
          return true;
        case SDL_WINDOWEVENT_MOVED:
          RefreshRect();
          out->id = kMsgMove;
          return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          RefreshRect();
          out->id = kMsgSize;
          return true;
        case SDL_WINDOWEVENT_MINIMIZED:
          g_minimised = true;
          out->id = kMsgSize;
          out->wparam = 1;  // minimised, as the size message says it
          return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          g_minimised = false;
          RefreshRect();
          out->id = kMsgSize;
          return true;
        default:
          return false;
      }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
      if (ev.button.button == SDL_BUTTON_LEFT) {
        out->id = down ? kMsgLButtonDown : kMsgLButtonUp;
      } else if (ev.button.button == SDL_BUTTON_RIGHT) {
        out->id = down ? kMsgRButtonDown : kMsgRButtonUp;
      } else {
        return false;
      }
      // Packs y above x in 16 bits each: x 5, y 2 gives 131077. A coordinate of -1 becomes 0xFFFF,
      // so the reader has to extend the sign.
      out->lparam = (static_cast<int64_t>(ev.button.y & 0xFFFF) << 16) | (ev.button.x & 0xFFFF);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Keys reach the game through the keyboard state; only keys pressed with
      // Alt come through as messages, because the window handles Alt+Enter.
      if ((ev.key.keysym.mod & KMOD_ALT) == 0) return false;
      out->id = ev.type == SDL_KEYDOWN ? kMsgSysKeyDown : kMsgSysKeyUp;
      switch (ev.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          // Windows virtual-key codes: this one for both Enter keys, the next for F4. Other keys
          // with Alt go out as 0.
          out->wparam = 0x0D;
          break;
        case SDLK_F4:
          out->wparam = 0x73;
          break;
        default:
          out->wparam = 0;
          break;
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void SetWindowProc(WindowProc proc) { g_proc = proc; }

int CloseSignalReceived() { return g_first_close_signal.load(); }

void InstallCloseSignalHandlers() {
  // SDL installs its own quit handlers only where none is set, so ours stay.
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int64_t DefWindowProc(const UiMessage& msg) {
  switch (msg.id) {
    case kMsgClose:
      // The SDL window belongs to the UI thread; from any other thread the message is dropped
      // here.
      if (OnUiThread()) DestroyMainWindow();
      return 0;
    case kMsgRaiseWindow:
      if (OnUiThread()) RaiseMainWindow();
      return 0;
    default:
      return 0;
  }
}

void SetHeadless(bool headless) {
  g_headless = headless;
  if (headless) {
    // The drivers are chosen from these variables at start-up, so this has to run before
    // InitVideo. Passing false later clears the flag but leaves the variables set.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
  }
}

bool IsHeadless() { return g_headless.load(); }

// The GL driver libraries are loaded and unloaded by SDL with each window.
// Keeping them resident makes the one allocation the EGL driver never frees
// show up under its own name in leak reports (where it is suppressed) rather
// than as an unnamed module, and saves reloading them.
void KeepGlDriversLoaded() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0"}) {
    // The handle is not kept, because RTLD_NODELETE holds the library in memory anyway. A library
    // that is not installed is passed over.
    dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
  }
}

bool InitVideo() {
  if (g_video_up) return true;
  // A drawless process never loads a GL driver.
  if (!DrawlessDevices()) KeepGlDriversLoaded();
  if (g_headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "video start-up failed: %s\n", SDL_GetError());
    return false;
  }
  // Stored before g_video_up is raised: OnUiThread reads the id only after it has seen the flag.
  g_ui_thread = std::this_thread::get_id();
  g_video_up = true;
  return true;
}

void ShutdownVideo() {
  if (!g_video_up) return;
  // Comes first, while video still counts as up, so the procedure gets its destroy message;
  // anything it posts then is cleared below.
  DestroyMainWindow();
  {
    std::lock_guard<std::mutex> lock(g_queue_mutex);
    g_posted.clear();
    // Wakes blocked senders with a failure; without it they would wait for a UI thread that no
    // longer serves them.
    for (auto& send : g_sends) send->abandoned = true;
    g_sends.clear();
  }
  g_send_done.notify_all();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Quit();
  g_video_up = false;
}

bool CreateMainWindow(const std::string& title, int width, int height) {
  if (!g_video_up || g_window != nullptr) return false;
  // SDL reads these attributes when it creates the window, so they have to be set before: OpenGL
  // 3.3 core, 24-bit depth, 8-bit stencil.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  const int pos = SDL_WINDOWPOS_CENTERED;
  const Uint32 gl = DrawlessDevices() ? 0 : SDL_WINDOW_OPENGL;
  g_window = SDL_CreateWindow(title.c_str(), pos, pos, width, height, gl | SDL_WINDOW_SHOWN);
  if (g_window == nullptr && gl != 0) {
    // Without OpenGL the window still runs the game; the device layer then
    // reports its own failure.
    g_window = SDL_CreateWindow(title.c_str(), pos, pos, width, height, SDL_WINDOW_SHOWN);
  }
  if (g_window == nullptr) {
    std::fprintf(stderr, "window creation failed: %s\n", SDL_GetError());
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(g_title_mutex);
    g_title = title;
  }
  g_has_window = true;
  g_focus = true;
  g_minimised = false;
  RefreshRect();
  // Sent last, so the procedure already finds the title, rectangle and flags of the new window.
  UiMessage create;
  create.id = kMsgCreate;
  CallProc(create);
  return true;
}

void DestroyMainWindow() {
  if (g_window == nullptr) return;
  // The procedure runs while the window still exists and can clean up what depends on it. It must
  // not answer by calling DestroyMainWindow, since g_window is still set and the call would
  // recurse.
  UiMessage destroy;
  destroy.id = kMsgDestroy;
  CallProc(destroy);
  SDL_DestroyWindow(g_window);
  g_window = nullptr;
  g_has_window = false;
}

bool HasMainWindow() { return g_has_window.load(); }
SDL_Window* MainSdlWindow() { return g_window; }

void SetMainWindowTitle(const std::string& title) {
  {
    std::lock_guard<std::mutex> lock(g_title_mutex);
    g_title = title;
  }
  if (g_window != nullptr && OnUiThread()) SDL_SetWindowTitle(g_window, title.c_str());
}

std::string MainWindowTitle() {
  std::lock_guard<std::mutex> lock(g_title_mutex);
  return g_title;
}

bool MainWindowHasFocus() { return g_focus.load(); }
bool MainWindowIsMinimised() { return g_minimised.load(); }

void RaiseMainWindow() {
  if (g_window == nullptr) return;
  if (g_minimised) SDL_RestoreWindow(g_window);
  SDL_RaiseWindow(g_window);
}

bool GetMainWindowRect(int* x, int* y, int* width, int* height) {
  if (!g_has_window) return false;
  if (x) *x = g_x;
  if (y) *y = g_y;
  if (width) *width = g_w;
  if (height) *height = g_h;
  return true;
}

void RequestMainWindowClose() { PostUiMessage(kMsgClose); }

bool PostUiMessage(uint32_t id, uint64_t wparam, int64_t lparam) {
  {
    std::lock_guard<std::mutex> lock(g_queue_mutex);
    g_posted.push_back(UiMessage{id, wparam, lparam});
  }
  g_message_waiting.notify_one();
  return true;
}

// Widened with its sign, so an exit value of -1 can be cast back from wparam unchanged.
void PostQuitMessage(int exit_value) { PostUiMessage(kMsgQuit, static_cast<uint64_t>(static_cast<int64_t>(exit_value))); }

bool SendUiMessage(uint32_t id, uint64_t wparam, int64_t lparam, int64_t* result,
                   const std::atomic<bool>* abort) {
  const UiMessage msg{id, wparam, lparam};
  // On the UI thread the procedure is called directly; a queued send would wait for the very
  // thread that has to serve it.
  if (OnUiThread()) {
    const int64_t r = CallProc(msg);
    if (result) *result = r;
    return true;
  }
  auto send = std::make_shared<PendingSend>();
  send->msg = msg;
  std::unique_lock<std::mutex> lock(g_queue_mutex);
  if (!g_video_up) return false;
  g_sends.push_back(send);
  g_message_waiting.notify_one();
  for (;;) {
    // Tested before the abort flag, so a result that has arrived is returned even when an abort
    // came at the same time.
    if (send->done) {
      if (result) *result = send->result;
      return true;
    }
    if (send->abandoned || (abort != nullptr && abort->load())) {
      // Makes ServeSends skip the message if it is still queued. If the procedure is already
      // running it, it takes effect although the sender gets false.
      send->abandoned = true;
      return false;
    }
    // The abort flag is written without this lock, so look at it again now
    // and then rather than rely on a notification.
    g_send_done.wait_for(lock, std::chrono::milliseconds(2));
  }
}

// Returns one message per call in a fixed order: sends are served first, then come posted
// messages, a close signal and SDL events. False means that none of them had anything to give.
bool PeekUiMessage(UiMessage* out) {
  ServeSends();
  {
    std::lock_guard<std::mutex> lock(g_queue_mutex);
    if (!g_posted.empty()) {
      *out = g_posted.front();
      g_posted.pop_front();
      return true;
    }
  }
  // Reads and clears in one step, so several signals between two calls make one close message.
  if (g_close_signal.exchange(0) != 0) {
    *out = UiMessage{};
    out->id = kMsgClose;
    return true;
  }
  if (!g_video_up) return false;
  SDL_Event ev;
  // Events the window has no use for are taken off SDL's queue and passed over.
  while (SDL_PollEvent(&ev) != 0) {
    if (TranslateEvent(ev, out)) return true;
  }
  return false;
}

int64_t DispatchUiMessage(const UiMessage& msg) { return CallProc(msg); }

// Only sends and posts end the wait early. SDL events and close signals do not notify, so the
// caller needs a short timeout to keep up with them. A negative timeout counts as 0 here, not as
// endless.
void WaitForUiMessage(int timeout_ms) {
  std::unique_lock<std::mutex> lock(g_queue_mutex);
  auto waiting = [] {
    for (const auto& send : g_sends) {
      // An abandoned send does not count as work, just as ServeSends would drop it.
      if (!send->abandoned) return true;
    }
    return !g_posted.empty();
  };
  if (waiting()) return;
  g_message_waiting.wait_for(lock, std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms), waiting);
}

}  // namespace vrk
