/*
 * Lays out pack indexes and the data files they describe, lists existing indexes and writes the
 * results to disk. BuildPack sorts its inputs into folders while joining their contents, then
 * passes the folder list to WritePackIndex, which alone knows how the records are written.
 * WriteDemoPackIndexes uses that same layout with no folders at all. DumpPackIndex goes the other
 * way, reading through PackIndexView once the bytes have been validated.
 */
#include "packindex/pack_index_writer.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "core/pack_index.h"
#include "platform/file_system.h"

using namespace core;

namespace packtool {

namespace {

using namespace pack_layout;

// Stores the low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12. The
// buffer must already reach at + 4.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
  out[at + 2] = static_cast<uint8_t>(v >> 16);
  out[at + 3] = static_cast<uint8_t>(v >> 24);
}

bool PutText(std::vector<uint8_t>& out, size_t at, size_t field, const std::string& text) {
  // A text as long as its field is refused too, so at least one zero of the prefilled buffer
  // remains as terminator: a field of 64 bytes takes 63.
  if (text.size() >= field) return false;
  std::memcpy(out.data() + at, text.data(), text.size());
  return true;
}

}  // namespace

bool WritePackIndex(const std::string& dataFileName, uint32_t indexWord, const std::vector<IndexFolder>& folders,
                    std::vector<uint8_t>* index, std::string* error) {
  size_t fileCount = 0;
  for (const IndexFolder& f : folders) fileCount += f.files.size();
  // Sized once for all records and zero-filled; PutText and the record bytes that are not set
  // below rely on those zeros.
  std::vector<uint8_t> out(kHeaderSize + folders.size() * kDirectoryRecordSize + fileCount * kFileRecordSize, 0);
  PutU32(out, 0, static_cast<uint32_t>(folders.size()));
  if (!PutText(out, kDataFileNameOffset, kDataFileNameSize, dataFileName)) {
    if (error) *error = "data-file name too long: " + dataFileName;
    return false;
  }
  PutU32(out, kIndexWordOffset, indexWord);
  size_t filesStart = kHeaderSize + folders.size() * kDirectoryRecordSize;
  size_t next = 0;
  for (size_t d = 0; d < folders.size(); ++d) {
    const IndexFolder& folder = folders[d];
    size_t rec = kHeaderSize + d * kDirectoryRecordSize;
    PutU32(out, rec, static_cast<uint32_t>(folder.files.size()));
    // next numbers files across the whole index, so this is the folder's first file: folders with
    // 2 and 3 files start at 0 and 2.
    PutU32(out, rec + 4, static_cast<uint32_t>(next));
    if (!PutText(out, rec + kFolderPathOffset, kFolderPathSize, folder.path)) {
      if (error) *error = "folder path too long: " + folder.path;
      return false;
    }
    for (const IndexFileRecord& file : folder.files) {
      size_t at = filesStart + next * kFileRecordSize;
      PutU32(out, at + 4, file.size);
      PutU32(out, at + 12, file.offset);
      if (!PutText(out, at + kFileNameOffset, kFileNameSize, file.name)) {
        if (error) *error = "file name too long: " + file.name;
        return false;
      }
      ++next;
    }
  }
  *index = std::move(out);
  return true;
}

bool BuildPack(const std::vector<PackInput>& files, const std::string& dataFileName, uint32_t indexWord,
               std::vector<uint8_t>* index, std::vector<uint8_t>* dataFile, std::string* error) {
  std::vector<IndexFolder> folders;
  std::map<std::string, size_t> folderOf;
  std::vector<uint8_t> data;
  for (const PackInput& in : files) {
    std::string path = in.path;
    // Dropped so that "./a.bin" lands in the top folder "" and not in one called ".".
    if (path.rfind("./", 0) == 0 || path.rfind(".\\", 0) == 0) path.erase(0, 2);
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    // "a\b\c.bin" splits into folder "a\b" and name "c.bin"; a path without a separator belongs to
    // the top folder.
    size_t slash = path.rfind('\\');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Offsets and sizes are 32-bit in the index. Checking the sum before appending keeps both
    // casts below from truncating.
    if (data.size() + in.data.size() > 0xFFFFFFFFu) {
      if (error) *error = "data file would pass 4 GiB";
      return false;
    }
    // The map holds positions, not pointers, because push_back may move the folders. Inputs a\1,
    // b\2, a\3 give folder a files 1 and 3 and folder b file 2, while the data keeps the input
    // order.
    auto it = folderOf.find(folder);
    if (it == folderOf.end()) {
      it = folderOf.emplace(folder, folders.size()).first;
      folders.push_back(IndexFolder{folder, {}});
    }
    // The offset is the data size before this file is appended, so the record must come before the
    // insert. Files of 10 and 5 bytes get offsets 0 and 10, with no padding between them.
    folders[it->second].files.push_back(
        IndexFileRecord{name, static_cast<uint32_t>(in.data.size()), static_cast<uint32_t>(data.size())});
    data.insert(data.end(), in.data.begin(), in.data.end());
  }
  if (!WritePackIndex(dataFileName, indexWord, folders, index, error)) return false;
  *dataFile = std::move(data);
  return true;
}

bool DumpPackIndex(const std::vector<uint8_t>& index, std::string* text) {
  std::string error;
  if (!PackIndexView::Validate(index.data(), index.size(), &error)) {
    *text = "refused: " + error + "\n";
    return false;
  }
  PackIndexView view(index.data(), index.size());
  std::string out = "data file \"" + std::string(view.DataFileName()) + "\", index word " +
                    std::to_string(view.IndexWord()) + ", " + std::to_string(view.DirectoryCount()) + " folders\n";
  for (int32_t d = 0; d < view.DirectoryCount(); ++d) {
    out += "[" + std::string(view.FolderPath(d)) + "]\n";
    int32_t first = view.FolderFirstFile(d);
    // File numbers run through the whole index, so f goes to the accessors as it is, without
    // subtracting first.
    for (int32_t f = first; f < first + view.FolderFileCount(d); ++f) {
      out += "  " + std::string(view.FileName(f)) + "  offset " + std::to_string(view.FileOffset(f)) + "  size " +
             std::to_string(view.FileSize(f)) + "\n";
    }
  }
  *text = out;
  return true;
}

bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  vrk::File f;
  if (!f.Create(path)) return false;
  size_t done = 0;
  // A write may take only part of the bytes, so the loop resumes where it stopped. Zero counts as
  // failure, since otherwise the loop might never end.
  while (done < bytes.size()) {
    int64_t n = f.Write(bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteDemoPackIndexes(const std::string& dataRoot, std::string* error) {
  std::string folder = vrk::JoinPath(dataRoot, "d");
  if (!vrk::MakeDirectory(dataRoot) || !vrk::MakeDirectory(folder)) {
    if (error) *error = "cannot create " + folder;
    return false;
  }
  // Nothing of the demo set is packed yet: every index is valid and empty.
  std::vector<uint8_t> index;
  // With no folders the index is just a header, and the same bytes serve for every name below.
  if (!WritePackIndex("", 0, {}, &index, error)) return false;
  for (const char* name : kPackIndexNames) {
    std::string path = vrk::JoinPath(folder, name);
    if (!WriteHostFile(path, index)) {
      if (error) *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace packtool
