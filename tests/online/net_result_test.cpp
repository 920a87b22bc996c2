#include "online/net_result.h"

#include <gtest/gtest.h>

namespace {

TEST(NetResultTest, ClearZeroesTheCountAndEveryValue) {
  online::NetResultRecord record;
  record.count = 7;
  for (int32_t i = 0; i < 8; ++i) record.values[i] = i + 1;
  online::NetResultRecord_Clear(&record);
  EXPECT_EQ(record.count, 0);
  for (int32_t v : record.values) EXPECT_EQ(v, 0);
  online::NetResultRecord_Clear(nullptr);  // no record: nothing to clear
}

}  // namespace
