// lessoninput_tool write SPEC OUT.dat | dump IN.dat
//
// SPEC is a text of frame sets: a line "set" starts the next set (a text
// without one has a single set), and each line "<frames> <input>" adds that
// many frames of one input: the numpad direction the fighter holds, as it
// faces, then its buttons A, B, C, D, E, F ("5" neutral, "6" forward,
// "2A" crouch and A). "//" starts a comment; blank lines are skipped.
//
// The file: version 1, the set count (8), then per set its frame count and
// its 16-bit frames (direction x 256 + button bits A 1 ... F 32), all
// little-endian.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSets = 8;
constexpr int kVersion = 1;

void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t Le32(const std::vector<uint8_t>& in, size_t at) {
  return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
         static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

// "6A" -> 0x0601; false for anything else.
bool ParseInput(const std::string& text, uint16_t* frame) {
  if (text.empty() || text[0] < '1' || text[0] > '9') return false;
  uint16_t bits = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] < 'A' || text[i] > 'F') return false;
    bits |= static_cast<uint16_t>(1u << (text[i] - 'A'));
  }
  *frame = static_cast<uint16_t>((text[0] - '0') << 8 | bits);
  return true;
}

int Write(const char* spec_path, const char* out_path) {
  std::ifstream spec(spec_path);
  if (!spec) {
    std::fprintf(stderr, "lessoninput_tool: cannot read %s\n", spec_path);
    return 1;
  }
  std::vector<std::vector<uint16_t>> sets(1);
  std::string line;
  int number = 0;
  while (std::getline(spec, line)) {
    ++number;
    const size_t comment = line.find("//");
    if (comment != std::string::npos) line.erase(comment);
    std::istringstream in(line);
    std::string first, second;
    if (!(in >> first)) continue;
    if (first == "set") {
      if (sets.size() >= kSets) {
        std::fprintf(stderr, "%s:%d: more than %d sets\n", spec_path, number, kSets);
        return 1;
      }
      if (!sets.back().empty()) sets.emplace_back();
      continue;
    }
    uint16_t frame = 0;
    int frames = 0;
    try {
      frames = std::stoi(first);
    } catch (...) {
      frames = -1;
    }
    if (frames <= 0 || !(in >> second) || !ParseInput(second, &frame)) {
      std::fprintf(stderr, "%s:%d: expected \"<frames> <input>\"\n", spec_path, number);
      return 1;
    }
    sets.back().insert(sets.back().end(), static_cast<size_t>(frames), frame);
  }
  std::vector<uint8_t> out;
  PutLe32(&out, kVersion);
  PutLe32(&out, kSets);
  for (int i = 0; i < kSets; ++i) {
    const std::vector<uint16_t> none;
    const std::vector<uint16_t>& set = i < static_cast<int>(sets.size()) ? sets[static_cast<size_t>(i)] : none;
    PutLe32(&out, static_cast<uint32_t>(set.size()));
    for (uint16_t w : set) {
      out.push_back(static_cast<uint8_t>(w));
      out.push_back(static_cast<uint8_t>(w >> 8));
    }
  }
  std::ofstream file(out_path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file) {
    std::fprintf(stderr, "lessoninput_tool: cannot write %s\n", out_path);
    return 1;
  }
  return 0;
}

int Dump(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (in.size() < 8) {
    std::fprintf(stderr, "%s: too short\n", path);
    return 1;
  }
  std::printf("// version %u\n", Le32(in, 0));
  const uint32_t sets = Le32(in, 4);
  size_t at = 8;
  for (uint32_t s = 0; s < sets; ++s) {
    if (in.size() - at < 4) {
      std::fprintf(stderr, "%s: set %u cut short\n", path, s);
      return 1;
    }
    const auto n = static_cast<int32_t>(Le32(in, at));
    at += 4;
    std::printf("set\n");
    if (n > 0 && (in.size() - at) / 2 < static_cast<size_t>(n)) {
      std::fprintf(stderr, "%s: set %u cut short\n", path, s);
      return 1;
    }
    int run = 0;
    uint16_t last = 0;
    auto flush = [&] {
      if (run == 0) return;
      std::printf("%d %d", run, last >> 8);
      for (int b = 0; b < 6; ++b) {
        if ((last & (1 << b)) != 0) std::printf("%c", 'A' + b);
      }
      std::printf("\n");
    };
    for (int32_t k = 0; k < n; ++k, at += 2) {
      const auto w = static_cast<uint16_t>(in[at] | in[at + 1] << 8);
      if (run > 0 && w != last) {
        flush();
        run = 0;
      }
      last = w;
      ++run;
    }
    flush();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "write") return Write(argv[2], argv[3]);
  if (argc == 3 && std::string(argv[1]) == "dump") return Dump(argv[2]);
  std::fprintf(stderr, "usage: lessoninput_tool write SPEC OUT.dat | dump IN.dat\n");
  return 2;
}
