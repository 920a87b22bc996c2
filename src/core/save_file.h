// Where the game writes, and how it writes without losing what was there.
//
// Every path the game writes ("Save\zavpw.ini", the save stores, replays) is
// a relative game path kept below one save root folder: the player's data
// folder, or a folder a test names. A replacing write goes to a temporary file
// in the same folder, is flushed to the disk and only then renamed over the
// old file, so a crash or a full disk leaves the previous good file in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The folder below which relative save paths lie (kept as an absolute path);
// empty means the working directory. Set once at start-up before any save
// path is used.
void SetSaveRootFolder(const std::string& folder);
const std::string& GetSaveRootFolder();

// The absolute host path of a game path under the save root: "\" becomes
// "/", one leading "./" is dropped; absolute paths stay as they are.
std::string ResolveSavePath(const std::string& game_path);

// Reads a host file whole. False when it cannot be opened or read.
bool ReadHostFile(const std::string& host_path, std::vector<uint8_t>* out);

// Replaces a host file with the given bytes (temporary file, flush, fsync,
// rename). False, with the old file untouched, when any step fails.
bool ReplaceHostFile(const std::string& host_path, const void* data, size_t size);

// Creates every missing folder of a host path (the path itself is a folder).
bool CreateHostFolders(const std::string& host_path);
bool IsHostFolder(const std::string& host_path);

// Test seam: called after the temporary file is complete and before the
// rename; returning false stops the write there, as a crash would.
using ReplaceFileInterruptHook = bool (*)(const std::string& temp_path);
void SetReplaceFileInterruptHook(ReplaceFileInterruptHook hook);
