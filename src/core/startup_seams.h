// The data and save roots the process shell sets at start-up, and a whole
// game file read below the data root.
#pragma once

#include <string>

namespace seam {

// ---- Paths (game-file layer) ----
void SetDataRoot(const std::string& dir);
void SetSaveRoot(const std::string& dir);
const std::string& DataRoot();
const std::string& SaveRoot();
// Reads a whole game file below the data root; false when missing.
bool ReadGameFileText(const std::string& path, std::string* text);

}  // namespace seam
