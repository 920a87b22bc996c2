// A run folder's save data made before the game starts, for the runs that
// need a player who has already played (words owned, messages seen, an old
// profile).
#pragma once

#include <string>

#include "save/sys_save_data.h"

// Writes record as the run folder's system save data (Save/{1}/SYS-DATA),
// stored as the game stores it; false when it cannot be made or written.
bool WriteSeededSave(const std::string& dir, const save::sysdata::SysSaveData& record);
