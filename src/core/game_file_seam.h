// The one place where the text and table readers of this folder reach the
// game-file layer for a whole-file read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool GameFileSeam_ReadWhole(const char* path, std::vector<uint8_t>* out);

// Where a game path's bytes lie on the disk: the host file and the byte range
// in it (a packed entry lies inside its data file). size 0 with offset 0
// means the whole file.
bool GameFileSeam_Locate(const char* path, std::string* host_file, uint64_t* offset, uint64_t* size);
