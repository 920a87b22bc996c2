// Public header of src/core (namespace core).
// Faults found in the game's own data files that change what a battle does
// (its rules file, a fighter's AI or command script missing a part or
// damaged). The game goes on with the defaults the loaders keep, with a
// message naming the file; a run that must reproduce a battle exactly (the
// battle runner) looks here after its loads and refuses to play another
// battle than the one asked for. Any thread may report (the fighter loader
// runs on its own).
#pragma once

#include <string>
#include <vector>

namespace core {

// Prints "<file>: <why>" on stderr (file and reason shown as printable
// text) and keeps it until the next clear.
void ReportDataFault(const std::string& file, const std::string& why);
// What was reported since the last clear, in order.
std::vector<std::string> DataFaults();
void ClearDataFaults();

}  // namespace core
