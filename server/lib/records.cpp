/*
 * Converts stored values to numbers and board details to bytes and back, and checks record names.
 */
#include "records.h"

#include <cstdlib>
#include <utility>

namespace vrkserver {

int64_t SqlValue::AsInt() const {
  switch (kind) {
    // Text is read as decimal up to the first character that does not fit: "12ab" gives 12, and
    // text without digits 0.
    case Kind::kInt: return number;
    case Kind::kText: return std::strtoll(bytes.c_str(), nullptr, 10);
    default: return 0;
  }
}

Records::Records(Service& service, RecordLimits limits) : service_(service), limits_(limits) {}

Bytes PackDetails(const google::protobuf::RepeatedField<int32_t>& words) {
  Bytes out;
  out.reserve(static_cast<size_t>(words.size()) * 4);
  for (int32_t w : words) {
    const auto u = static_cast<uint32_t>(w);
    // Lowest byte first, whatever the host's order: 258 becomes 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
  }
  return out;
}

void UnpackDetails(const Bytes& bytes, google::protobuf::RepeatedField<int32_t>* words) {
  // A tail shorter than four bytes is ignored: 10 bytes give two words.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    uint32_t u = 0;
    for (size_t j = 0; j < 4; ++j) u |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + j])) << (8 * j);
    words->Add(static_cast<int32_t>(u));
  }
}

bool ValidRecordName(const std::string& name, size_t max) {
  return !name.empty() && name.size() <= max && name.find('\0') == std::string::npos;
}

}  // namespace vrkserver
