// Public header of src/core (namespace core).
// The local wall-clock time as separate calendar fields; the profile code
// stamps records with it.
#pragma once

#include <cstdint>

namespace core {

class CSysTimeAccess_Base {
 public:
  virtual ~CSysTimeAccess_Base() = default;
  int32_t year = 0;
  int32_t month = 0;  // 1..12 once updated
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
};

class CSysTimeAccess_Win : public CSysTimeAccess_Base {
 public:
  // Reads the local time into the fields; returns 1.
  virtual int32_t Update();
};

class CSysTimeAccess : public CSysTimeAccess_Win {};

}  // namespace core
