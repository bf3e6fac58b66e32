// main() of a fuzz target without libFuzzer: runs it on every file of a folder.
#include "fuzz/file_bytes.h"
#include "fuzz/target.h"

int main(int argc, char** argv) {
  require(argc == 2 && !std::filesystem::is_empty(argv[1]), "no folder of inputs is named");
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::absolute(argv[1]))) {
    std::fprintf(stderr, "%s\n", entry.path().c_str());
    fuzz_one(file_bytes(entry));
  }
}
