// This binary links only the parts beneath the battle, so there is no
// process record to fall back on: every test runs in one records part made
// current for the whole run, as the process record's part would be in the
// game. A test that needs a clean part makes its own (BtlRecordsScope).
#include <gtest/gtest.h>

#include <memory>

#include "battle/records/records_state.h"

namespace {

class RecordsPart : public ::testing::Environment {
 public:
  void SetUp() override {
    records_ = std::make_unique<battle::BtlRecordsState>();
    scope_ = std::make_unique<battle::BtlRecordsScope>(*records_);
  }
  void TearDown() override {
    scope_.reset();
    records_.reset();
  }

 private:
  std::unique_ptr<battle::BtlRecordsState> records_;
  std::unique_ptr<battle::BtlRecordsScope> scope_;
};

const ::testing::Environment* const records_part = ::testing::AddGlobalTestEnvironment(new RecordsPart);

}  // namespace
