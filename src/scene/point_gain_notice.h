// Public header of src/scene (namespace scene).
// The point-gain notice: after play points are awarded, a small OK-only
// dialog tells the player how many were gained ("prefix 1,234 suffix" from
// "System/str_jp/IpPlusDialog.csv", or "Gained 1,234." without it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace scene {

// Reads the prefix (row 0) and suffix (row 1) texts; a missing or short
// file keeps nothing and the built-in text is used.
bool LoadIpPlusDialogText();
// The same from a file image in memory.
void LoadIpPlusDialogTextFrom(const char* image, size_t size);
void FreeIpPlusDialogText();
bool IsIpPlusDialogTextLoaded();

// The notice's message for a total (at most 255 bytes).
void FormatPointGainMessage(uint32_t total, char out[256]);

// Where the notice reads and clears the bonus total: the play-point awards
// keep it in the save data, above this layer, so the shell installs it.
using PointGainTotalAccess = uint32_t* (*)();
void PointGain_SetTotalAccess(PointGainTotalAccess access);

// The total a ShowPointGainDialog would show now (0: nothing gained).
uint32_t PendingPointGainTotal();
// Formats the total into the message, clears the total and opens the
// dialog with the message. The main menu shows it on entry when play
// points were gained since it was last shown.
void ShowPointGainDialog();

// The notice's own dialog (GetPointGainDialog) opened OK-only in the compact
// window, the message as its one line in font 0, answered by any of the
// four pads, its published alpha following the fade, opening at once.
void OpenPointGainMessageDialog(const char* message);
// The dialog's Update and Draw, once per frame while it is shown.
int32_t UpdatePointGainDialog();
int32_t DrawPointGainDialog();
// True while the dialog has no result yet (also before it was ever shown:
// callers ask only after showing it).
bool IsPointGainDialogRunning();
// Both draw priorities of the dialog := 50 (the main menu draws it there).
void SetPointGainDialogPriority();
// The last message shown.
const char* GetPointGainMessage();

}  // namespace scene
