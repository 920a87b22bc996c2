// Mutable state of every kind the battle must not keep, beside read-only
// tables it may: the statics check must name exactly the first group.
#include <cstdint>
#include <string>

namespace battle {

int32_t g_planted_count = 0;
namespace {
std::string planted_name = "planted";
}
thread_local int32_t planted_per_thread = 0;
struct PlantedTable {
  static int32_t rows;
};
int32_t PlantedTable::rows = 4;

int32_t* PlantedCounter() {
  static int32_t count = 0;
  return &count;
}

// Read-only: these pass.
extern const int32_t kPlantedLimit;
const int32_t kPlantedLimit = 3;
extern const char* const kPlantedWords[];
const char* const kPlantedWords[] = {"one", "two"};

size_t PlantedLength() { return planted_name.size() + static_cast<size_t>(planted_per_thread); }

// Allowed: named as the process record's CPU state kept at exit is.
namespace detail {
int32_t g_cpu_state_kept_at_exit = 0;
int32_t* PlantedKeptAtExit() { return &g_cpu_state_kept_at_exit; }
}  // namespace detail

}  // namespace battle
