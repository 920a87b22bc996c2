// Public header of src/core (namespace core).
// The process-wide system text table: numbered texts that battle, training,
// result, replay and network screens draw. Whoever loads the table installs
// it here; readers must accept a null text for a number the table lacks.
#pragma once

#include <cstdint>

namespace core {

// Installs the table (texts[0 .. count-1]); null uninstalls it. The texts stay
// the loader's and must outlive the installation.
void SetSystemTextTable(const char* const* texts, uint32_t count);
// "" while no table is installed; the table's text for a number below its
// length; null for any other number (a negative number read as unsigned is
// out of range).
const char* GetSystemText(uint32_t number);

}  // namespace core
