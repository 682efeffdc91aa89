// Writes the sample data folder: datagen <folder>
#include <cstdio>
#include <string>

#include "tools/datagen/Datagen.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: datagen <data folder>\n");
    return 2;
  }
  return datagen::WriteAll(argv[1]) ? 0 : 1;
}
