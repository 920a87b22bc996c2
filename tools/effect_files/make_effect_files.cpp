// Writes the effect files of the demo data set: every source in the shader
// folder is parsed and written back (a file that does not parse stops the
// build), and the bloom template gives "Shader/bgK_K.txt" for K = 1..11.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gl_effect.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk. False means the file could not be opened; an
// empty file is a success with an empty string.
bool ReadText(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return true;
}

// Parsing comes before the output is opened, so a source with an error leaves a file from an
// earlier run untouched. The name serves the error message only.
bool WriteEffect(const std::string& text, const std::string& name, const fs::path& out_path) {
  vrk::EffectSource source;
  std::string error;
  if (!vrk::ParseEffectSource(text.data(), text.size(), &source, &error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return false;
  }
  std::ofstream out(out_path, std::ios::binary);
  out << vrk::WriteEffectSource(source);
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_effect_files SOURCE_DIR DATA_ROOT\n");
    return 2;
  }
  const fs::path sources = argv[1];
  const fs::path shader_dir = fs::path(argv[2]) / "Shader";
  std::error_code ec;
  fs::create_directories(shader_dir, ec);
  // Errors are counted and the loop goes on, so one run reports each bad source and the exit code
  // is still 1.
  int failures = 0;
  for (const auto& entry : fs::directory_iterator(sources)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".txt") continue;
    std::string text;
    if (!ReadText(entry.path(), &text)) {
      std::fprintf(stderr, "%s: cannot read\n", name.c_str());
      ++failures;
      continue;
    }
    if (name == "bg_radius.txt") {
      for (int k = 1; k <= 11; ++k) {
        std::string copy = text;
        const std::string key = "@K@", value = std::to_string(k);
        // The search resumes behind the inserted digits: for k = 11 a key at offset 5 becomes two
        // characters and the next search starts at 7. The template itself is not written to the
        // output folder.
        for (size_t at = copy.find(key); at != std::string::npos; at = copy.find(key, at + value.size()))
          copy.replace(at, key.size(), value);
        const std::string out_name = "bg" + value + "_" + value + ".txt";
        if (!WriteEffect(copy, out_name, shader_dir / out_name)) ++failures;
      }
      continue;
    }
    if (!WriteEffect(text, name, shader_dir / name)) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
