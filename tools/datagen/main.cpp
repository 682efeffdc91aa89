// Writes the sample data folder: datagen <folder>
#include <cstdio>
#include <string>

#include "tools/datagen/Datagen.h"
#include "tools/datagen/Parts.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: datagen <data folder>\n");
    return 2;
  }
  bool ok = datagen::WriteAll(argv[1]);
  ok = datagen::WritePreview(argv[1]) && ok;
  return ok ? 0 : 1;
}
