// Writer and dumper of pack indexes and their packed data files. The demo
// data build, the command-line tool and the tests all use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace packtool {

struct IndexFileRecord {
  std::string name;  // file name without folders, at most 63 bytes
  uint32_t size = 0;
  uint32_t offset = 0;  // in the data file
};

struct IndexFolder {
  std::string path;  // "\" between folders, no trailing "\"; "" is the top folder
  std::vector<IndexFileRecord> files;
};

// Lays out an index: the header, one directory record per folder in the
// given order, then the folders' file records one folder after another.
// False when a name does not fit its field.
bool WritePackIndex(const std::string& dataFileName, uint32_t indexWord, const std::vector<IndexFolder>& folders,
                    std::vector<uint8_t>* index, std::string* error);

struct PackInput {
  std::string path;  // game path, "/" or "\" between folders
  std::vector<uint8_t> data;
};

// Packs files into one data file and writes the index that describes it.
// Folders appear in the order of their first file.
bool BuildPack(const std::vector<PackInput>& files, const std::string& dataFileName, uint32_t indexWord,
               std::vector<uint8_t>* index, std::vector<uint8_t>* dataFile, std::string* error);

// A readable listing of an index, or why it is refused.
bool DumpPackIndex(const std::vector<uint8_t>& index, std::string* text);

// Writes the 30 start-up indexes into <dataRoot>/d/, empty where nothing is
// packed.
bool WriteDemoPackIndexes(const std::string& dataRoot, std::string* error);

// Writes bytes to a host file.
bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace packtool
