// This binary links only the parts beneath the battle: there is no battle
// record, and the parts' code is handed the part it runs on. The binary
// keeps one hits part (and the input, objects and records parts it is made
// of) for the whole run, as the game keeps its battle's, for the tests that
// run a long-lived part beside a fresh one of their own.
#include "records_part.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<battle::BtlHitsState> binary_part;

class RecordsPart : public ::testing::Environment {
 public:
  void SetUp() override { binary_part = std::make_unique<battle::BtlHitsState>(); }
  void TearDown() override { binary_part.reset(); }
};

const ::testing::Environment* const records_part = ::testing::AddGlobalTestEnvironment(new RecordsPart);

}  // namespace

battle::BtlHitsState& BinaryPart() { return *binary_part; }
