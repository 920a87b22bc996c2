// The point-gain notice: after play points are awarded, a small OK-only
// dialog tells the player how many were gained ("prefix 1,234 suffix" from
// "System/str_jp/IpPlusDialog.csv", or "Gained 1,234." without it).
#pragma once

#include <cstddef>
#include <cstdint>

// Reads the prefix (row 0) and suffix (row 1) texts; a missing or short
// file keeps nothing and the built-in text is used.
bool LoadIpPlusDialogText();
// The same from a file image in memory.
void LoadIpPlusDialogTextFrom(const char* image, size_t size);
void FreeIpPlusDialogText();
bool IsIpPlusDialogTextLoaded();

// The notice's message for a total (at most 255 bytes).
void FormatPointGainMessage(uint32_t total, char out[256]);

// Where the notice reads and clears the bonus total, and the dialog that
// shows it (the player record and the scene dialogs install these).
using PointGainTotalAccess = uint32_t* (*)();
void PointGain_SetTotalAccess(PointGainTotalAccess access);
using PointGainDialogOpener = void (*)(const char* message);
void PointGain_SetDialogOpener(PointGainDialogOpener opener);

// Formats the total into the message, clears the total and opens the
// dialog with the message.
void ShowPointGainDialog();
// The last message shown.
const char* GetPointGainMessage();
