// The receive thread's control record, the network version file and the
// small session records.
#include "online/net_receive_control.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/csv_table.h"
#include "core/game_file.h"

namespace online {

// Must come before Start: the endpoints begin closed, and a routine that finds both closed ends at
// once. The second endpoint keeps only the low 16 bits of its port, so 70000 becomes 4464 there
// while second_port_ holds the full value.
int32_t NetReceiveThreadControl::SetEndpoints(uint16_t address, uint16_t first_port, uint32_t second_port) {
  address_ = address;
  first_port_ = first_port;
  second_port_ = second_port;
  first_.address = address;
  first_.port = first_port;
  second_.address = address;
  second_.port = static_cast<uint16_t>(second_port);
  first_.state.store(kEndpointOpen);
  second_.state.store(kEndpointOpen);
  return 0;
}

int32_t NetReceiveThreadControl::Start() {
  // A thread whose routine has returned stays joinable until Stop joins it, so Start makes no new
  // one before that.
  if (thread_.joinable()) return 0;
  if (!routine_) {
    status_ = kReceiveThreadFailed;
    return kReceiveThreadFailed;
  }
  try {
    // The thread runs the member itself, not a copy, so routine_ must not be replaced or reset
    // while it runs.
    thread_ = std::thread([this] { routine_(*this); });
  } catch (const std::system_error&) {
    status_ = kReceiveThreadFailed;
    return kReceiveThreadFailed;
  }
  return 0;
}

bool NetReceiveThreadControl::IsStopRequested() const {
  return first_.state.load() == kEndpointClosed && second_.state.load() == kEndpointClosed;
}

// The endpoints close before the join, or the loop would never end. The caller must not hold the
// receive mutex, since the thread may be waiting for it inside Dispatch, and must not be the
// receive thread itself.
int32_t NetReceiveThreadControl::Stop() {
  first_.state.store(kEndpointClosed);
  second_.state.store(kEndpointClosed);
  if (!thread_.joinable()) return -1;
  thread_.join();
  return 0;
}

// Leaves the endpoints and the thread alone. The routine is gone afterwards, so Start fails until
// set_routine is called again.
void NetReceiveThreadControl::ResetStatus() {
  status_ = detail_ = 0;
  routine_ = nullptr;
  address_ = first_port_ = 0;
  second_port_ = 0;
}

bool NetVersionTable::Load(const char* path) {
  image_.clear();
  core::CFileObj f;
  if (!f.Open(path)) return false;
  const uint32_t size = f.GetSize();
  std::vector<char> image(size);
  // An empty file skips the read and still counts as read, with the version unchanged.
  if (size > 0 && (!f.Read(image.data(), size, size) || f.GetDone() != size)) return false;
  return LoadText(image.data(), size);
}

bool NetVersionTable::LoadText(const char* text, uint32_t size) {
  image_.assign(text, text + size);
  core::CCsvTable table;
  table.Parse(image_.data(), size);
  // The first row only; a missing, empty or blank first cell keeps the
  // version as it was.
  const char* cell = table.GetCell(0, 0);
  // atoi gives 0 for text that does not start with a number, so such a cell sets the version to 0.
  if (cell != nullptr && cell[0] != '\0') version_ = std::atoi(cell);
  return true;
}

void NetTrainingSelection::Set(int32_t character1, int32_t character2, const NetTrainingMember& member1,
                               const NetTrainingMember& member2, int32_t value1, int32_t value2, int32_t value3,
                               int32_t value4) {
  set = true;
  characters[0] = character1;
  characters[1] = character2;
  members[0] = member1;
  members[1] = member2;
  values[0] = value1;
  values[1] = value2;
  values[2] = value3;
  values[3] = value4;
}

void NetTrainingSelection::Clear() {
  set = false;
  characters[0] = characters[1] = -1;
  values[0] = values[1] = -1;
  values[2] = values[3] = 0;
}

// Valid indices run from 0 to character_count - 1, so a count of 0 refuses every selection, as do
// the -1 values Clear leaves.
bool NetTrainingSelection::IsValid(int32_t character_count) const {
  for (int32_t c : characters) {
    if (c < 0 || c >= character_count) return false;
  }
  return true;
}

void NetIdText_Copy(const NetIdText& source, NetIdText* destination) {
  destination->valid = true;
  destination->id = source.id;
  // The largest 64-bit id has 20 digits, well within the 64 bytes.
  std::snprintf(destination->text, sizeof destination->text, "%llu", static_cast<unsigned long long>(source.id));
  destination->word = source.word;
}

}  // namespace online
