// A peer's member summary, profile message, selection entry and colour
// choice, and a downloaded online record: every reader must refuse or read
// any bytes without reading past them, leave what it refuses untouched,
// and keep every index it takes inside its table; what it takes must write
// back to bytes that read the same.
//
// The first byte picks the reader. For the profile message and the stored
// record the rest of the input overwrites the start of a valid form, so the
// search starts past the length checks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "online/net_profile_messages.h"
#include "online/online_player_record.h"
#include "online/standing_bytes.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckRecord(const online::OnlinePlayerRecord& r) {
  Check(r.class_level <= 9 && r.class_step <= 3 && r.class_points >= -100 && r.class_points <= 100);
  Check(r.frame_grade <= 5);
  Check(r.select.chara >= -1 && r.select.chara < online::kNetEntries);
  Check(r.select.colour >= -1 && r.select.colour < online::kColourNumbers);
  for (const online::CNetMemberId& c : r.colours) Check(c.number >= -1 && c.number < online::kColourNumbers);
  for (const online::ResultWindow& w : r.windows) Check(w.count <= 100 && w.wins <= 100);
  Check(r.stored.name[sizeof r.stored.name - 1] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t kind = data[0] % 5;
  ++data;
  --size;
  // An exact-size copy, so a read past the end shows under the sanitizer.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  auto record = std::make_unique<online::OnlinePlayerRecord>();
  switch (kind) {
    case 0: {
      if (online::ReadMemberSummary(bytes.get(), size, record.get())) {
        Check(size == online::kMemberSummaryBytes);
        uint8_t again[online::kMemberSummaryBytes];
        online::WriteMemberSummary(*record, false, again);
        // Two bytes do not come back as sent: the name's last byte, always
        // its terminator, and the pad after the panel kinds, always zero.
        uint8_t expect[online::kMemberSummaryBytes];
        std::memcpy(expect, bytes.get(), sizeof expect);
        constexpr size_t kNameEnd = 3 * 8 + 64 - 1;
        constexpr size_t kPanelKindsPad = 3 * 8 + 64 + 4 * 4 + 3;
        expect[kNameEnd] = 0;
        expect[kPanelKindsPad] = 0;
        Check(std::memcmp(again, expect, sizeof expect) == 0);
      }
      break;
    }
    case 1: {
      online::VsSelectEntry e;
      online::BeReader r(bytes.get(), size);
      if (e.ReadLong(r)) {
        Check(size >= online::kSelectLongBytes);
        std::vector<uint8_t> again(online::kSelectLongBytes);
        online::BeWriter w(again.data(), again.size());
        e.WriteLong(w);
        online::VsSelectEntry back;
        online::BeReader r2(again.data(), again.size());
        Check(back.ReadLong(r2) && back.chara == e.chara && back.colour == e.colour && back.packed == e.packed);
      } else {
        Check(e.chara == -1);
      }
      online::CNetMemberId id;
      online::BeReader r3(bytes.get(), size);
      if (id.ReadFromPacket(r3)) Check(id.number >= -1 && id.number < online::kColourNumbers);
      break;
    }
    case 2: {
      std::vector<uint8_t> message(online::kProfileMessageBytes);
      online::WriteProfileMessage(*record, message.data());
      std::memcpy(message.data(), bytes.get(), std::min(size, message.size()));
      if (online::ReadProfileMessage(message.data(), message.size(), record.get())) CheckRecord(*record);
      break;
    }
    case 3: {
      std::vector<uint8_t> stored = record->Serialize(1);
      std::memcpy(stored.data(), bytes.get(), std::min(size, stored.size()));
      // Cut to the length the input's first word asks for, when it says.
      if (size >= 6) stored.resize(std::min<size_t>(stored.size(), (size_t{bytes[4]} << 8 | bytes[5]) * 64 + 8));
      record->SetOverall(777);
      const uint32_t version = static_cast<uint32_t>(stored[0]) << 24 | stored[1] << 16 | stored[2] << 8 | stored[3];
      if (record->Deserialize(stored.data(), stored.size())) {
        CheckRecord(*record);
        Check(version <= 4 && stored.size() >= online::StoredRecordLength(version));
        // What was read writes back and reads the same.
        const std::vector<uint8_t> again = record->Serialize(record->stored_time);
        auto back = std::make_unique<online::OnlinePlayerRecord>();
        Check(back->Deserialize(again.data(), again.size()));
        Check(back->overall == record->overall && back->class_level == record->class_level);
      } else {
        Check(record->overall == 777);
      }
      break;
    }
    default: {
      if (size == 0) break;
      online::BeReader r(bytes.get(), size);
      online::OnlinePlayerRecord& rec = *record;
      if (rec.ReadProfileSection(r, bytes[0] % 5)) CheckRecord(rec);
      break;
    }
  }
  return 0;
}
