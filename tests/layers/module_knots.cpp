// Finds the modules inside each source folder that include each other round
// a cycle, and holds them to a list of the knots known today.
//
//   module_knots <src folder> <known knots file>
//
// A module is a header and its source together (one stem in one folder: a
// library holds both, so an include from either file is the module's). An
// edge goes from a module to a module of the same folder whose header it
// includes ("menus/title_scene.h" from src/menus). Each strongly connected
// set of two or more modules is a knot; every knot found must lie inside one
// known knot of its folder, so knots only shrink or split: a module pulled
// into a knot, two knots tied together or a new knot fails. A known knot
// that came apart is named so that its line can be brought down to what is
// left. Strongly connected sets rather than the cycles themselves: a knot of
// ten modules holds hundreds of cycles, and the sets are found in one pass
// over the graph, in milliseconds.
//
// The known-knots file has one knot a line, "folder: module module ...",
// with '#' comments. Exits 0 when every knot is known, 1 otherwise, 2 on a
// usage or read error.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Knot = std::set<std::string>;

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".c" || ext == ".inl";
}

// The folder's module graph: module -> the modules whose headers it includes.
std::map<std::string, std::set<std::string>> ReadFolder(const fs::path& dir, const std::string& folder) {
  std::map<std::string, std::set<std::string>> graph;
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && IsSource(e.path())) files.push_back(e.path());
  for (const fs::path& f : files) graph[f.stem().string()];
  // An include names the folder, then a stem of it with no further folder
  // ("menus/title_scene.h"; an include of "battle/base/..." from src/battle
  // names another folder).
  const std::string prefix = folder + "/";
  for (const fs::path& f : files) {
    const std::string from = f.stem().string();
    std::ifstream in(f);
    std::string line;
    while (std::getline(in, line)) {
      const size_t hash = line.find_first_not_of(" \t");
      if (hash == std::string::npos || line[hash] != '#') continue;
      const size_t word = line.find_first_not_of(" \t", hash + 1);
      if (word == std::string::npos || line.compare(word, 7, "include") != 0) continue;
      const size_t open = line.find_first_not_of(" \t", word + 7);
      if (open == std::string::npos || line[open] != '"') continue;
      const size_t close = line.find('"', open + 1);
      if (close == std::string::npos) continue;
      const std::string path = line.substr(open + 1, close - open - 1);
      if (path.compare(0, prefix.size(), prefix) != 0) continue;
      const fs::path named = path.substr(prefix.size());
      if (named.has_parent_path() || (named.extension() != ".h" && named.extension() != ".inl")) continue;
      const std::string to = named.stem().string();
      if (to != from && graph.count(to) != 0) graph[from].insert(to);
    }
  }
  return graph;
}

// Tarjan's strongly connected sets, sets of two or more only.
class Knots {
 public:
  explicit Knots(const std::map<std::string, std::set<std::string>>& graph) : graph_(graph) {
    for (const auto& [node, edges] : graph_)
      if (index_.count(node) == 0) Visit(node);
  }
  const std::vector<Knot>& Found() const { return found_; }

 private:
  void Visit(const std::string& v) {
    index_[v] = low_[v] = next_++;
    stack_.push_back(v);
    on_stack_.insert(v);
    for (const std::string& w : graph_.at(v)) {
      if (index_.count(w) == 0) {
        Visit(w);
        low_[v] = std::min(low_[v], low_[w]);
      } else if (on_stack_.count(w) != 0) {
        low_[v] = std::min(low_[v], index_[w]);
      }
    }
    if (low_[v] != index_[v]) return;
    Knot knot;
    std::string w;
    do {
      w = stack_.back();
      stack_.pop_back();
      on_stack_.erase(w);
      knot.insert(w);
    } while (w != v);
    if (knot.size() > 1) found_.push_back(knot);
  }

  const std::map<std::string, std::set<std::string>>& graph_;
  std::map<std::string, int> index_, low_;
  std::vector<std::string> stack_;
  std::set<std::string> on_stack_;
  int next_ = 0;
  std::vector<Knot> found_;
};

std::string Join(const Knot& knot) {
  std::string s;
  for (const std::string& m : knot) s += (s.empty() ? "" : " ") + m;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: module_knots <src folder> <known knots file>\n");
    return 2;
  }
  const fs::path src = argv[1];
  std::ifstream known_file(argv[2]);
  if (!fs::is_directory(src) || !known_file) {
    std::fprintf(stderr, "module_knots: cannot read %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  std::multimap<std::string, Knot> known;
  std::string line;
  while (std::getline(known_file, line)) {
    line = line.substr(0, line.find('#'));
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream words(line.substr(colon + 1));
    std::string folder = line.substr(0, colon), module;
    folder.erase(0, folder.find_first_not_of(" \t"));
    folder.erase(folder.find_last_not_of(" \t") + 1);
    Knot knot;
    while (words >> module) knot.insert(module);
    if (!knot.empty()) known.emplace(folder, knot);
  }

  std::vector<fs::path> dirs;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(src))
    if (e.is_directory()) dirs.push_back(e.path());
  std::sort(dirs.begin(), dirs.end());
  int unknown = 0;
  std::set<std::pair<std::string, Knot>> whole;  // known knots found as they are listed
  for (const fs::path& dir : dirs) {
    const std::string folder = fs::relative(dir, src).generic_string();
    const auto graph = ReadFolder(dir, folder);
    const Knots knots(graph);
    for (const Knot& knot : knots.Found()) {
      bool inside = false;
      const auto [first, last] = known.equal_range(folder);
      for (auto it = first; it != last; ++it) {
        if (std::includes(it->second.begin(), it->second.end(), knot.begin(), knot.end())) {
          inside = true;
          if (knot == it->second) whole.emplace(folder, knot);
        }
      }
      if (!inside) {
        std::printf("modules of src/%s include each other round a knot not known: %s\n", folder.c_str(),
                    Join(knot).c_str());
        ++unknown;
      }
    }
  }
  for (const auto& [folder, knot] : known)
    if (whole.count({folder, knot}) == 0)
      std::printf("the known knot of src/%s came apart or shrank (%s): list what is left of it\n", folder.c_str(),
                  Join(knot).c_str());
  if (unknown != 0) {
    std::printf("%d knot(s) not known: cut the include that ties them (a header of the modules' shared "
                "types, an interface handed in), or, for a knot that only shrank, list what is left in %s\n",
                unknown, argv[2]);
    return 1;
  }
  std::printf("every knot of modules inside a folder is a known one\n");
  return 0;
}
