// This binary links only the parts beneath the battle, so there is no
// process record to fall back on: every test runs in one hits part (and
// the input, objects and records parts it is made of) made current for the whole
// run, as the process record's parts would be in the game. A test that needs a clean
// part makes its own (BtlObjectsScope; the records', the input's and the
// hits' code is handed the part it runs on).
#include <gtest/gtest.h>

#include <memory>

#include "battle/hits/hits_state.h"

namespace {

class RecordsPart : public ::testing::Environment {
 public:
  void SetUp() override {
    records_ = std::make_unique<battle::BtlHitsState>();
    scope_ = std::make_unique<battle::BtlObjectsScope>(*records_);
  }
  void TearDown() override {
    scope_.reset();
    records_.reset();
  }

 private:
  std::unique_ptr<battle::BtlHitsState> records_;
  std::unique_ptr<battle::BtlObjectsScope> scope_;
};

const ::testing::Environment* const records_part = ::testing::AddGlobalTestEnvironment(new RecordsPart);

}  // namespace
