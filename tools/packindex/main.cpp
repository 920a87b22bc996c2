// packindex: writes and lists pack indexes.
//   packindex demo <data root>                    the 30 start-up indexes, empty
//   packindex build <index> <data file> <name> <folder>   pack every file below a folder
//   packindex dump <index>                        list an index
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "packindex/pack_index_writer.h"
#include "platform/file_system.h"

namespace {

// Walks the tree depth first, growing the disk path and the pack path side by side. With game
// empty at the start, the root folder's own name stays out of the pack: walking "out/data" turns
// "out/data/a/b.bin" into "a/b.bin". Folders yield no entry of their own, so an empty one leaves
// no trace, and the listing order becomes the order in which BuildPack lays out the data.
void Collect(const std::string& host, const std::string& game, std::vector<packtool::PackInput>* out) {
  std::vector<vrk::DirectoryEntry> entries;
  if (!vrk::ListDirectory(host, &entries)) return;
  for (const vrk::DirectoryEntry& e : entries) {
    std::string childHost = host + "/" + e.name;
    std::string childGame = game.empty() ? e.name : game + "/" + e.name;
    if (e.isDirectory) {
      Collect(childHost, childGame, out);
    } else {
      packtool::PackInput in;
      in.path = childGame;
      if (vrk::ReadWholeFile(childHost, &in.data)) out->push_back(std::move(in));
    }
  }
}

int Usage() {
  std::fputs("usage: packindex demo <data root>\n"
             "       packindex build <index out> <data out> <data-file name> <folder>\n"
             "       packindex dump <index>\n",
             stderr);
  return 2;
}

}  // namespace

// Exit codes: 0 for success, 1 when the work failed, 2 when the arguments match no command. argc
// counts the program name too, so build with its four operands needs 6.
int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string command = argv[1];
  std::string error;
  if (command == "demo" && argc == 3) {
    if (!packtool::WriteDemoPackIndexes(argv[2], &error)) {
      std::fprintf(stderr, "packindex: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (command == "dump" && argc == 3) {
    std::vector<uint8_t> bytes;
    if (!vrk::ReadWholeFile(argv[2], &bytes)) {
      std::fprintf(stderr, "packindex: cannot read %s\n", argv[2]);
      return 1;
    }
    std::string text;
    bool ok = packtool::DumpPackIndex(bytes, &text);
    // A refusal's reason goes to stderr, which keeps it out of a redirected listing.
    std::fputs(text.c_str(), ok ? stdout : stderr);
    return ok ? 0 : 1;
  }
  if (command == "build" && argc == 6) {
    std::vector<packtool::PackInput> inputs;
    Collect(argv[5], "", &inputs);
    std::vector<uint8_t> index, data;
    // The chain stops at the first failure, so neither output file is touched unless packing
    // succeeded.
    if (!packtool::BuildPack(inputs, argv[4], 0, &index, &data, &error) ||
        !packtool::WriteHostFile(argv[2], index) || !packtool::WriteHostFile(argv[3], data)) {
      std::fprintf(stderr, "packindex: %s\n", error.empty() ? "cannot write the output" : error.c_str());
      return 1;
    }
    return 0;
  }
  return Usage();
}
