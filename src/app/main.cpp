// Entry point of the game. The process shell grows here as its parts land.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("vrkgame 0.1");
      return 0;
    }
  }
  return 0;
}
