/*
 * Keeps validated pack index images in one process-wide registry and answers path lookups straight
 * from their bytes, without building a second table. At start-up LoadPackIndexFiles reads each
 * index and hands it to RegisterPackIndex, which validates and appends it. A lookup normalizes the
 * path, splits it at the last backslash, scans the images in registration order for the folder,
 * then searches that folder's run of file records for the name. The PackIndexView accessors do no
 * bounds checks, so an image must pass Validate before they are used. One mutex guards the
 * registry, and a function holding it must not call another that takes it.
 */
#include "core/pack_index.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/archive.h"
#include "core/byte_order.h"
#include "core/game_file.h"
#include "platform/file_system.h"

namespace core {

namespace {

using namespace pack_layout;

// The cast restores the sign, so stored bytes FF FF FF FF read as -1 and the negative checks in
// Validate can catch them.
int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(GetLe32(p)); }

// The view points into the image and is good only as long as those bytes live. strnlen stops at
// the field's end, so a field without a NUL gives fieldSize characters and no read beyond it.
std::string_view BoundedText(const uint8_t* p, size_t fieldSize) {
  const char* s = reinterpret_cast<const char*>(p);
  return std::string_view(s, ::strnlen(s, fieldSize));
}

bool HasTerminator(const uint8_t* p, size_t fieldSize) {
  return std::memchr(p, 0, fieldSize) != nullptr;
}

// Equal sizes are required first, so strncasecmp stays inside both views, neither of which
// promises a NUL at its end. Two empty views match without their data pointers being used;
// SplitFolder yields such a default view for a path with no folder.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || ::strncasecmp(a.data(), b.data(), a.size()) == 0);
}

// An empty prefix matches every text, which PackFolderExists relies on when asked about the root.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         (prefix.empty() || ::strncasecmp(text.data(), prefix.data(), prefix.size()) == 0);
}

struct Registry {
  std::mutex lock;  // guards the directory scan, as lookups run on loader threads
  // Each image has its own heap object, so growth of this vector does not move image bytes, and
  // pointers given out by GetPackIndexFiles stay good until the table is cleared.
  std::vector<std::unique_ptr<std::vector<uint8_t>>> images;
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

// Drops one leading "./" and turns "/" into "\"; false when too long.
bool ToPackPath(const char* path, std::string* out) {
  if (!path) return false;
  std::string_view p(path);
  if (p.size() >= 2 && p[0] == '.' && (p[1] == '/' || p[1] == '\\')) p.remove_prefix(2);
  // The length is tested after the leading "./" is gone, so those two characters do not count
  // towards the limit.
  if (p.size() > kMaxGamePath) return false;
  out->assign(p);
  for (char& c : *out) {
    if (c == '/') c = '\\';
  }
  return true;
}

// "data\chr\a.bin" splits into folder "data\chr" and name "a.bin". Without a backslash the folder
// is empty and matches only a directory record with an empty path. Both results are views into
// path, which must outlive them.
void SplitFolder(std::string_view path, std::string_view* folder, std::string_view* name) {
  size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos) {
    *folder = std::string_view();
    *name = path;
  } else {
    *folder = path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

// The caller must already hold the registry lock; taking it here would lock a std::mutex twice on
// one thread. The outputs are written only on a match.
bool FindFolderLocked(std::string_view folder, int* indexNumber, int* directoryRecord) {
  Registry& reg = GetRegistry();
  for (size_t i = 0; i < reg.images.size(); ++i) {
    PackIndexView view(reg.images[i]->data(), reg.images[i]->size());
    for (int32_t d = 0; d < view.DirectoryCount(); ++d) {
      if (EqualNoCase(view.FolderPath(d), folder)) {
        *indexNumber = static_cast<int>(i);
        *directoryRecord = d;
        // Stopping at the first match makes registration order the priority between images that
        // list the same folder.
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool PackIndexView::Validate(const uint8_t* data, size_t size, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // This test must come first, because the folder count and the data-file name are read from the
  // header right after it.
  if (!data || size < kHeaderSize) return fail("shorter than its 64-byte header");
  int32_t dirs = ReadI32(data);
  if (dirs < 0) return fail("negative folder count");
  // The sum is done in 64 bits so that a huge count cannot wrap round and pass the size test. Two
  // folders give 64 + 2 * 128 = 320, the offset of the first file record.
  uint64_t filesStart = kHeaderSize + static_cast<uint64_t>(dirs) * kDirectoryRecordSize;
  if (filesStart > size) return fail("folder count " + std::to_string(dirs) + " runs past the end");
  const uint8_t* nameField = data + kDataFileNameOffset;
  if (!HasTerminator(nameField, kDataFileNameSize)) return fail("data-file name is not terminated");
  std::string_view dataName = BoundedText(nameField, kDataFileNameSize);
  if (dataName.find_first_of("/\\:") != std::string_view::npos || dataName == "." || dataName == "..")
    return fail("data-file name is not a plain file name");
  for (int32_t d = 0; d < dirs; ++d) {
    const uint8_t* rec = data + kHeaderSize + static_cast<size_t>(d) * kDirectoryRecordSize;
    int32_t count = ReadI32(rec);
    int32_t first = ReadI32(rec + 4);
    if (count < 0 || first < 0) return fail("folder " + std::to_string(d) + " has a negative count or start");
    // With two folders, first 3 and count 4, the end is 320 + 7 * 80 = 880, so the image needs at
    // least 880 bytes. Folders may share file records, since only the range of each is checked.
    uint64_t end = filesStart + (static_cast<uint64_t>(first) + static_cast<uint64_t>(count)) * kFileRecordSize;
    if (end > size) return fail("folder " + std::to_string(d) + " lists file records past the end");
    if (!HasTerminator(rec + kFolderPathOffset, kFolderPathSize))
      return fail("folder " + std::to_string(d) + " has an unterminated path");
    // Only file records listed by some folder have their names checked; FindPackEntry reaches no
    // others.
    for (int32_t f = 0; f < count; ++f) {
      const uint8_t* file = data + filesStart + (static_cast<uint64_t>(first) + f) * kFileRecordSize;
      if (!HasTerminator(file + kFileNameOffset, kFileNameSize))
        return fail("file record " + std::to_string(first + f) + " has an unterminated name");
    }
  }
  return true;
}

int32_t PackIndexView::DirectoryCount() const { return ReadI32(data_); }
std::string_view PackIndexView::DataFileName() const {
  return BoundedText(data_ + kDataFileNameOffset, kDataFileNameSize);
}
uint32_t PackIndexView::IndexWord() const { return GetLe32(data_ + kIndexWordOffset); }

std::string_view PackIndexView::FolderPath(int32_t dir) const {
  return BoundedText(data_ + kHeaderSize + static_cast<size_t>(dir) * kDirectoryRecordSize + kFolderPathOffset,
                     kFolderPathSize);
}
int32_t PackIndexView::FolderFileCount(int32_t dir) const {
  return ReadI32(data_ + kHeaderSize + static_cast<size_t>(dir) * kDirectoryRecordSize);
}
int32_t PackIndexView::FolderFirstFile(int32_t dir) const {
  return ReadI32(data_ + kHeaderSize + static_cast<size_t>(dir) * kDirectoryRecordSize + 4);
}
// The file records follow the last directory record, so file numbers run through the whole image
// and do not restart per folder. With two folders, record 3 starts at 320 + 3 * 80 = 560 and its
// name at 576.
const uint8_t* PackIndexView::FileRecords() const {
  return data_ + kHeaderSize + static_cast<size_t>(DirectoryCount()) * kDirectoryRecordSize;
}
std::string_view PackIndexView::FileName(int32_t file) const {
  return BoundedText(FileRecords() + static_cast<size_t>(file) * kFileRecordSize + kFileNameOffset, kFileNameSize);
}
uint32_t PackIndexView::FileSize(int32_t file) const {
  return GetLe32(FileRecords() + static_cast<size_t>(file) * kFileRecordSize + 4);
}
uint32_t PackIndexView::FileOffset(int32_t file) const {
  return GetLe32(FileRecords() + static_cast<size_t>(file) * kFileRecordSize + 12);
}

bool RegisterPackIndex(std::vector<uint8_t> image, std::string* error) {
  // Validation runs before the lock is taken, so a malformed image never enters the registry and
  // checking a large one does not hold up lookups.
  if (!PackIndexView::Validate(image.data(), image.size(), error)) return false;
  Registry& reg = GetRegistry();
  std::lock_guard<std::mutex> guard(reg.lock);
  if (reg.images.size() >= static_cast<size_t>(kMaxPackIndices)) return true;
  reg.images.push_back(std::make_unique<std::vector<uint8_t>>(std::move(image)));
  return true;
}

int GetPackIndexCount() {
  Registry& reg = GetRegistry();
  std::lock_guard<std::mutex> guard(reg.lock);
  return static_cast<int>(reg.images.size());
}

// The pointer is used after the lock is released, so it must not be kept across
// ClearPackIndexTable.
const uint8_t* GetPackIndexFiles(int index) {
  Registry& reg = GetRegistry();
  std::lock_guard<std::mutex> guard(reg.lock);
  if (index < 0 || static_cast<size_t>(index) >= reg.images.size()) return nullptr;
  const auto& img = *reg.images[static_cast<size_t>(index)];
  return PackIndexView(img.data(), img.size()).FileRecords();
}

void ClearPackIndexTable() {
  Registry& reg = GetRegistry();
  std::lock_guard<std::mutex> guard(reg.lock);
  reg.images.clear();
}

// The last component is always cut off as a file name. To ask for the folder "data\chr", pass
// "data\chr\" or the path of something in it; plain "data\chr" looks for "data".
bool FindPackFolder(const char* path, int* indexNumber, int* directoryRecord) {
  if (!path) return false;
  std::string_view folder, name;
  SplitFolder(path, &folder, &name);
  Registry& reg = GetRegistry();
  std::lock_guard<std::mutex> guard(reg.lock);
  return FindFolderLocked(folder, indexNumber, directoryRecord);
}

bool FindPackEntry(const char* path, int* indexNumber, int* fileRecord) {
  if (!path) return false;
  std::string_view folder, name;
  SplitFolder(path, &folder, &name);
  Registry& reg = GetRegistry();
  std::lock_guard<std::mutex> guard(reg.lock);
  int idx = 0, dir = 0;
  // The first folder match settles the image. If the name is not among its records the search
  // fails, and the outputs keep their old values.
  if (!FindFolderLocked(folder, &idx, &dir)) return false;
  const auto& img = *reg.images[static_cast<size_t>(idx)];
  PackIndexView view(img.data(), img.size());
  int32_t first = view.FolderFirstFile(dir);
  int32_t count = view.FolderFileCount(dir);
  // The range excludes its end, so a folder with count 0 is found but holds no files. If a name is
  // listed twice, the lower record wins.
  for (int32_t f = first; f < first + count; ++f) {
    if (EqualNoCase(view.FileName(f), name)) {
      *indexNumber = idx;
      *fileRecord = f;
      return true;
    }
  }
  return false;
}

bool LookupPackIndex(const char* path, PackEntryInfo* out) {
  std::string packPath;
  if (!ToPackPath(path, &packPath)) return false;
  int idx = 0, file = 0;
  if (!FindPackEntry(packPath.c_str(), &idx, &file)) return false;
  // A null out turns the call into a plain existence test.
  if (out) {
    Registry& reg = GetRegistry();
    // FindPackEntry has released the lock by now, so it can be taken again here. Registration only
    // appends, so idx still names the same image.
    std::lock_guard<std::mutex> guard(reg.lock);
    const auto& img = *reg.images[static_cast<size_t>(idx)];
    PackIndexView view(img.data(), img.size());
    out->size = view.FileSize(file);
    out->offset = view.FileOffset(file);
    std::memset(out->dataFileName, 0, sizeof(out->dataFileName));
    std::string_view dataName = view.DataFileName();
    // The buffer is zeroed first and at most 47 of its 48 bytes are copied, which keeps the name
    // terminated.
    std::memcpy(out->dataFileName, dataName.data(), std::min(dataName.size(), sizeof(out->dataFileName) - 1));
    out->indexWord = view.IndexWord();
  }
  return true;
}

bool PackFolderExists(const char* path) {
  std::string full;
  // Unlike FindPackFolder, this takes the whole path as the folder, and trailing separators are
  // dropped: "data/chr/" is looked up as "data\chr".
  if (!ToPackPath(path, &full)) return false;
  while (!full.empty() && full.back() == '\\') full.pop_back();
  // A folder exists when a record names it, or names a folder below it. The
  // test keeps to whole components: "data\chrx" is not below "data\chr", and
  // a record "data" says nothing about "data\xyz".
  std::string below = full.empty() ? std::string() : full + "\\";
  Registry& reg = GetRegistry();
  std::lock_guard<std::mutex> guard(reg.lock);
  for (const auto& img : reg.images) {
    PackIndexView view(img->data(), img->size());
    for (int32_t d = 0; d < view.DirectoryCount(); ++d) {
      std::string_view folder = view.FolderPath(d);
      // The record "data\chr\a" matches a query for "data\chr" through the prefix "data\chr\". For
      // the root both strings are empty, so any folder record at all gives true.
      if (EqualNoCase(folder, full) || StartsWithNoCase(folder, below)) return true;
    }
  }
  return false;
}

// The order matters beyond loading: when two indexes list the same folder, the earlier name here
// serves it.
const char* const kPackIndexNames[kPackIndexNameCount] = {
    "oooFoOtuzqeqoruxquzra", "ooxoosCsoxporpsooyvcM", "oMtaqooqotvvonnpwmq", "eohGonbwaokebajjok",
    "olotkxLluoootokrin",    "Ywjfsooxawfaoxgode",    "ojombmooogjopfjJugb", "oagyeLboblhoyoitxbg",
    "oooFsuwcbotwzswbtc",    "VycozuyzchnLimfnf3y",   "fyLym4ozcfychziVunn", "Pshszb7ogFztcohwstw",
    "fmjisrkojmp",           "bswPtcotwzua",          "hexeojmpimrjs",       "lzwp1onbeaejbkCh",
    "7osxauxctdVgeupi",      "lgMotvl9rxojuzko",      "vxlj0zrolookgtMu",    "dzrao7bpruqmfuxS",
    "cfopiyiGczyzhc",        "kluioyxovozlort",       "rhmekdhnoed",         "bswGtcotwzs5",
    "iz3Nadozdgaj",          "phkUh1ogqngk",          "wnrBoxoorun9",        "veIxqtuhovybuyd",
    "rcwWiiqjmxpmojs",       "IQHoknqjnskt",
};

bool LoadPackIndexFiles() {
  for (const char* name : kPackIndexNames) {
    std::string path = std::string("d\\") + name;
    std::vector<uint8_t> image;
    if (!ReadGameFileWhole(path.c_str(), &image)) {
      // Without this line the process would end with nothing but its exit
      // code, and a player could not tell a broken install from a crash.
      const bool there = vrk::GetPathKind(DataRootPath(std::string("d/") + name)) != vrk::PathKind::None;
      const std::string why = there ? "cannot be read" : "not found in the data folder " + GetDataRoot();
      std::fprintf(stderr, "pack index d/%s: %s\n", name, why.c_str());
      // Images registered before the failure stay in the registry; nothing is rolled back.
      return false;
    }
    std::string error;
    // The image is moved into the registry, so it must not be used after this call.
    if (!RegisterPackIndex(std::move(image), &error)) {
      std::fprintf(stderr, "pack index %s is damaged: %s\n", path.c_str(), error.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace core
