// Public header of src/platform (namespace vrk).
// The game window and the UI thread's message pump (SDL2 underneath).
//
// The UI thread is the thread that calls InitVideo (the process's main
// thread). It owns the window and pumps: PeekUiMessage hands out one message
// at a time, either a window event turned into a message or a private message
// that another thread posted; DispatchUiMessage runs the window procedure on
// it. Other threads talk to the window only through PostUiMessage (queued)
// and SendUiMessage (waits until the UI thread has handled it).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct SDL_Window;

namespace vrk {

// Message numbers keep the values the game's window code was written with.
enum UiMessageId : uint32_t {
  kMsgCreate = 0x0001,
  kMsgDestroy = 0x0002,
  kMsgMove = 0x0003,
  kMsgSize = 0x0005,
  kMsgSetFocus = 0x0007,
  kMsgKillFocus = 0x0008,
  kMsgClose = 0x0010,
  kMsgQuit = 0x0012,
  kMsgKeyDown = 0x0100,
  kMsgKeyUp = 0x0101,
  kMsgSysKeyDown = 0x0104,
  kMsgSysKeyUp = 0x0105,
  kMsgLButtonDown = 0x0201,
  kMsgLButtonUp = 0x0202,
  kMsgRButtonDown = 0x0204,
  kMsgRButtonUp = 0x0205,
  kMsgUser = 0x0400,
  kMsgApp = 0x8000,
  // Our own: another start of the game asks this one to come forward.
  kMsgRaiseWindow = kMsgApp + 0x100,
};

struct UiMessage {
  uint32_t id = 0;
  uint64_t wparam = 0;
  int64_t lparam = 0;
};

// The window procedure: runs on the UI thread for every dispatched message.
using WindowProc = int64_t (*)(const UiMessage& msg);
void SetWindowProc(WindowProc proc);

// What a window procedure falls back to for messages it does not handle:
// close destroys the window, raise brings it forward; the rest give 0.
int64_t DefWindowProc(const UiMessage& msg);

// Headless runs use SDL's offscreen video driver and no sound device; message
// boxes go to stderr only. Must be decided before InitVideo.
void SetHeadless(bool headless);
bool IsHeadless();

// Starts SDL video on the calling thread, which becomes the UI thread.
bool InitVideo();
void ShutdownVideo();

// Creates the one game window (OpenGL-capable, shown) with the given title and
// client size, and sends kMsgCreate through the window procedure. False when
// the system refuses.
bool CreateMainWindow(const std::string& title, int width, int height);
// Sends kMsgDestroy through the window procedure and destroys the window.
// Does nothing when there is no window. UI thread only.
void DestroyMainWindow();
bool HasMainWindow();
SDL_Window* MainSdlWindow();  // for the device layer inside src/platform

void SetMainWindowTitle(const std::string& title);  // UI thread
std::string MainWindowTitle();
bool MainWindowHasFocus();
bool MainWindowIsMinimised();
void RaiseMainWindow();  // UI thread
// Top-left corner of the window frame and the client size; false without
// a window. Callable from any thread (the UI thread keeps a copy current).
bool GetMainWindowRect(int* x, int* y, int* width, int* height);

// Asks the window to close as if the player had clicked its close button;
// callable from any thread.
void RequestMainWindowClose();

// SIGINT and SIGTERM become a close request for the window, whenever they
// arrive: one that comes before the message loop runs is kept until then.
// Call early in main, before anything starts threads.
void InstallCloseSignalHandlers();
// The number of the first close signal that arrived (0: none), so that a
// run it ended does not pass for one that finished.
int CloseSignalReceived();

// Queues a private message for the UI thread; callable from any thread.
bool PostUiMessage(uint32_t id, uint64_t wparam = 0, int64_t lparam = 0);
// Queues kMsgQuit with the given exit value.
void PostQuitMessage(int exit_value);

// Runs the window procedure on msg on the UI thread and waits for it. From
// the UI thread it calls the procedure directly. The wait ends early, with
// false, once *abort becomes true (so a thread being stopped never hangs on a
// UI thread that no longer pumps). result may be null.
bool SendUiMessage(uint32_t id, uint64_t wparam, int64_t lparam, int64_t* result,
                   const std::atomic<bool>* abort);

// UI thread: serves every waiting SendUiMessage, then takes one message (a
// posted one first, else one window event). False when there is none.
bool PeekUiMessage(UiMessage* out);
int64_t DispatchUiMessage(const UiMessage& msg);

// UI thread: the pause between passes of the message loop. Returns after
// timeout_ms, or earlier as soon as a message is posted or sent, so that a
// thread waiting in SendUiMessage is served without waiting out the pause.
void WaitForUiMessage(int timeout_ms);

}  // namespace vrk
