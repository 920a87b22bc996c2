#include "online/net_result.h"

#include <algorithm>
#include <iterator>

namespace online {

void NetResultRecord_Clear(NetResultRecord* record) {
  if (record == nullptr) return;
  record->count = 0;
  std::fill(std::begin(record->values), std::end(record->values), 0);
}

}  // namespace online
