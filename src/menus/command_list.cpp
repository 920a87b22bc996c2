/*
 * Loads the move lists in two steps that share one static store. The read step fills each record's
 * script text and a key list under the same id, then raises the pending flag. The parse step runs
 * each text as a Squirrel script, turns its table entries into row objects, expands their key
 * texts, swaps table indices for colours and drops the key lists. The getters hand out pointers
 * into the store, so row texts taken from them do not outlast a release or a new read.
 */
#include "menus/command_list.h"

#include <cstdio>
#include <cstring>

#include "battle/data/chara_table.h"
#include "core/game_file.h"
#include "core/script_handle.h"
#include "core/script_host.h"

namespace menus {

using namespace squirrel;

namespace {

constexpr int32_t kRowKindMove = 1;
constexpr int32_t kRowKindColor = -100;
constexpr uint32_t kColorValueChars = 31;

// One index serves records and keys alike: the character number, or 100 for the basic list. A null
// key list means the row texts stay as the script wrote them.
struct CommandListStore {
  CmdListRecord records[kCommandListCount];
  std::unique_ptr<CExStringKeyList> keys[kCommandListCount];
  uint32_t colors[kCommandColorCount] = {};
  bool pending = false;  // a first step ran; its second has not
  CommandListStore() {
    for (uint32_t& c : colors) c = kCommandColorDefault;
  }
};
// Built on first use, so the colours are already the default grey before anything is loaded. No
// lock guards it: the two steps must not overlap.
CommandListStore& Store() {
  static CommandListStore store;
  return store;
}

int32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

void ReadColorTable(core::CIniFile& ini) {
  CommandListStore& s = Store();
  // Resetting first keeps a missing section or key from leaving a colour of the previous load in
  // place.
  for (uint32_t& c : s.colors) c = kCommandColorDefault;
  if (!ini.HasSection("color")) return;
  for (int32_t n = 0; n < kCommandColorCount; ++n) {
    char key[8];
    std::snprintf(key, sizeof key, "%02d", n);
    char value[kColorValueChars + 1] = {};
    ini.GetString("color", key, value, sizeof value);
    // An empty value must be skipped, because parsing it would give 0 (black) instead of the
    // default.
    if (value[0] != '\0') s.colors[n] = ParseCommandColor(value);
  }
}

// Each list runs in a VM of its own, so no script sees another's root table. The rows copy their
// strings and so outlive that VM.
void ParseList(int32_t id, CmdListRecord* record) {
  core::CSquirrel vm(1024);
  char name[32];
  std::snprintf(name, sizeof name, "CmdList%03d", id);
  if (!vm.LoadScriptBuffer(record->image.data(), static_cast<int32_t>(record->image.size()), name)) {
    std::fprintf(stderr, "move list %d: its script does not run; the list is empty\n", id);
    return;
  }
  core::SQ_ObjectArray rows(core::GetSlotObject(Sqrat::RootTable(vm.GetVM()), "CmdList"));
  if (rows.GetType() != OT_ARRAY) {
    std::fprintf(stderr, "move list %d: no array CmdList; the list is empty\n", id);
    return;
  }
  // The running colour: after a colour row with 3, each following move row gets 3 until the next
  // colour row. Small values stay plain indices here and are resolved by LoadCommandLists.
  uint32_t color = kCommandRowColorStart;
  const int32_t n = rows.GetLength();
  for (int32_t i = 0; i < n; ++i) {
    Sqrat::Object e;
    if (!rows.GetAt(&e, i) || e.GetType() != OT_TABLE) continue;
    const int32_t type = core::GetSlotInt(e, "type", 0);
    if (type == kRowKindColor) {
      color = static_cast<uint32_t>(core::GetSlotInt(e, "color", 0));
    } else if (type == kRowKindMove) {
      auto row = std::make_unique<CmdList_Cmd>();
      row->SetText(core::GetSlotString(e, "text", ""));
      row->SetCommand(core::GetSlotString(e, "cmd", ""));
      row->SetInfo(core::GetSlotString(e, "info", ""));
      row->SetColor(color);
      record->rows.push_back(std::move(row));
    }
  }
}

}  // namespace

// Later calls overwrite earlier ones key by key, so the order of calls decides which text wins. A
// section that exists but has no keys still returns true.
bool CExStringKeyList::AddSection(core::CIniFile& ini, const char* section) {
  if (ini.FindSection(section) == nullptr) return false;
  char key[512];
  char value[4096];
  while (ini.NextKey(key)) {
    value[0] = '\0';
    ini.GetCurrentValue(value);
    texts_[key] = value;
  }
  return true;
}

const std::string* CExStringKeyList::Find(const std::string& key) const {
  const auto it = texts_.find(key);
  return it != texts_.end() ? &it->second : nullptr;
}

// "/a/b/" looks up "a" at position 1, then "b" at position 3, and joins their texts. An unknown
// key adds nothing.
std::string CExStringKeyList::Expand(const std::string& text) const {
  if (text.empty() || text[0] != '/') return std::string();
  std::string out;
  size_t at = 1;
  while (at < text.size()) {
    const size_t slash = text.find('/', at);
    if (slash == std::string::npos) break;  // a key never closed adds nothing
    if (const std::string* t = Find(text.substr(at, slash - at))) out += *t;
    at = slash + 1;
  }
  return out;
}

// Each digit shifts the value left by four bits, so a short text is not padded: "FF" gives
// 0x0000FF. Null gives 0.
uint32_t ParseCommandColor(const char* text) {
  uint32_t v = 0;
  for (int32_t i = 0; i < 6 && text != nullptr && text[i] != '\0'; ++i) {
    v = (v << 4) | static_cast<uint32_t>(HexDigit(text[i]));
  }
  return v;
}

// The colour table is kept. Clearing the pending flag turns a later LoadCommandLists into a no-op.
void ReleaseCommandLists() {
  CommandListStore& s = Store();
  for (CmdListRecord& r : s.records) {
    r.rows.clear();
    r.image.clear();
    r.has_image = false;
  }
  for (auto& k : s.keys) k.reset();
  s.pending = false;
}

void ReadCommandListFiles() {
  ReleaseCommandLists();
  CommandListStore& s = Store();
  core::CIniFile def, names;
  const std::string folder = kCommandListFolder;
  const bool have_def = def.Load((folder + "/cmddef.ini").c_str());
  const bool have_names = names.Load((folder + "/cmddef_name.ini").c_str());
  if (!have_def) std::fprintf(stderr, "%s/cmddef.ini: cannot be read; move texts stay as written\n", folder.c_str());
  for (uint32_t& c : s.colors) c = kCommandColorDefault;
  if (have_def) ReadColorTable(def);
  // The basic list, then every selectable character in the select's order.
  std::vector<std::pair<int32_t, std::string>> lists = {{kCommandListBasic, "basic"}};
  const int32_t order = battle::BtlCharaTbl_GetDisplayOrderCount();
  for (int32_t i = 0; i < order && static_cast<int32_t>(lists.size()) < kCommandListCount; ++i) {
    const int32_t no = battle::BtlCharaTbl_GetDisplayOrderAt(i);
    std::string name;
    // The range test comes first because the number later indexes the records, and 100 is reserved
    // for the basic list.
    if (no < 0 || no >= kCommandListBasic || !battle::BtlCharaTbl_IsSelectable(no)) continue;
    if (!battle::BtlCharaTbl_CopyName(no, &name) || name.empty()) continue;
    lists.emplace_back(no, name);
  }
  for (const auto& [id, name] : lists) {
    CmdListRecord& r = s.records[id];
    r.rows.clear();
    r.image.clear();
    r.has_image = false;
    const std::string path = folder + "/cmd_" + name + ".txt";
    if (core::FileExists(path.c_str())) {
      if (core::ReadGameFileText(path, &r.image)) {
        r.has_image = !r.image.empty();
      } else {
        std::fprintf(stderr, "%s: cannot be read; the move list is empty\n", path.c_str());
      }
    }
    if (!have_def) continue;
    auto keys = std::make_unique<CExStringKeyList>();
    // Both sections are read even when the first is missing.
    const bool has_data = keys->AddSection(def, "data");
    const bool has_own = keys->AddSection(def, name.c_str());
    const bool filled = has_data || has_own;
    // Texts found only in cmddef_name.ini do not make a key list; cmddef.ini must have at least
    // one of the two sections.
    if (!filled) continue;
    if (have_names) {
      keys->AddSection(names, "data");
      keys->AddSection(names, name.c_str());
    }
    s.keys[id] = std::move(keys);
  }
  // Raised even when files were missing, so the second step still finishes whatever was read.
  s.pending = true;
}

void LoadCommandLists() {
  CommandListStore& s = Store();
  // Without a first step the key lists are gone and the rows would be
  // appended a second time.
  if (!s.pending) return;
  s.pending = false;
  for (int32_t id = 0; id < kCommandListCount; ++id) {
    CmdListRecord& r = s.records[id];
    if (r.has_image) ParseList(id, &r);
    if (const CExStringKeyList* keys = s.keys[id].get()) {
      for (auto& row : r.rows) {
        // Once a list has keys, a text without the leading "/" becomes empty here.
        row->SetText(keys->Expand(row->GetText()).c_str());
        row->SetCommand(keys->Expand(row->GetCommand()).c_str());
        row->SetInfo(keys->Expand(row->GetInfo()).c_str());
      }
    }
    for (auto& row : r.rows) {
      const uint32_t c = row->GetColor();
      // Values 0 to 9 are table indices: 3 with "03" set to FF8000 becomes 0xFFFF8000. Larger
      // values, the starting colour among them, are kept as full colours.
      if (c <= 9) row->SetColor(ColorWithAlpha(static_cast<int32_t>(c), 0xFF));
    }
    s.keys[id].reset();
  }
}

// A valid id gives a record even if its list is empty, so callers must check the rows as well.
const CmdListRecord* GetCommandList(int32_t id) {
  return id >= 0 && id < kCommandListCount ? &Store().records[id] : nullptr;
}

const char* GetCommandRowInfo(int32_t id, int32_t row) {
  const CmdListRecord* r = GetCommandList(id);
  if (r == nullptr || row < 0 || static_cast<size_t>(row) >= r->rows.size()) return nullptr;
  return r->rows[static_cast<size_t>(row)]->GetInfo();
}

uint32_t ColorWithAlpha(int32_t index, uint32_t alpha) {
  const uint32_t rgb = index >= 0 && index < kCommandColorCount ? Store().colors[index] : kCommandColorDefault;
  return (alpha << 24) | (rgb & 0xFFFFFFu);
}

bool CommandListFilesPending() { return Store().pending; }

}  // namespace menus
