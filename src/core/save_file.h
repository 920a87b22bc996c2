// Public header of src/core (namespace core).
// How the game writes its save files without losing what was there.
//
// Every path the game writes ("Save\zavpw.ini", the save stores, replays) is
// a relative game path kept below the save root of the file layer
// (core/game_file.h). A replacing write goes to a temporary file in the same
// folder, is flushed to the disk and only then renamed over the old file, so
// a crash or a full disk leaves the previous good file in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace core {

// The host path of a game path under the save root: "\" becomes "/", one
// leading "./" is dropped, existing folders match without regard to case;
// absolute paths stay as they are.
std::string ResolveSavePath(const std::string& game_path);

// What the game reads from a player's disk is a regular file of a size its
// format can have: a device, a pipe or a folder in its place, or a file
// grown without bound, is refused before it is read.
constexpr size_t kMaxHostFileBytes = size_t{64} << 20;

// Reads a regular host file whole, at most max_bytes. False, with `why` (may
// be null) saying so in words ("missing", "is not a regular file", "is larger
// than N bytes", "cannot be read"), when it cannot.
bool ReadHostFileBounded(const std::string& host_path, size_t max_bytes, std::vector<uint8_t>* out,
                         std::string* why);
// Reads a host file whole. False when it cannot be opened or read.
bool ReadHostFile(const std::string& host_path, std::vector<uint8_t>* out);

// Replaces a host file with the given bytes (temporary file, flush, fsync,
// rename). False, with the old file untouched, when any step fails.
bool ReplaceHostFile(const std::string& host_path, const void* data, size_t size);

// Writes a new host file the same safe way, but never over one that is
// there: the finished temporary file is linked in under the name only if
// the name is free, so a file that already has it keeps every byte.
enum class NewHostFile { kWritten, kNameTaken, kFailed };
NewHostFile CreateHostFileNew(const std::string& host_path, const void* data, size_t size);

// Removes the temporary files a replace of host_path left behind when the
// process died before its rename ("<file>.tmpXXXXXX" beside it). Only one
// game instance runs per save root, so none of them is still being written.
// Returns how many were removed.
int32_t RemoveStaleReplaceFiles(const std::string& host_path);

// The same for every file of a folder whose name ends in `ending` (".rep",
// compared without regard to ASCII case): the temporary files of replaces
// of any of them that a dead process left ("x.rep.tmpXXXXXX"). Returns how
// many were removed.
int32_t RemoveStaleReplaceFilesIn(const std::string& host_folder, const std::string& ending);

// Creates every missing folder of a host path (the path itself is a folder).
bool CreateHostFolders(const std::string& host_path);
bool IsHostFolder(const std::string& host_path);

// While set, every replace stops after the temporary file is complete and
// before the rename, as a crash there would, and fails: tests show what such
// a crash leaves behind.
void SetReplaceHostFileInterrupted(bool interrupted);

}  // namespace core
