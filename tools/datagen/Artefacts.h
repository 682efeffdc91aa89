#pragma once
#include <cstdint>
#include <vector>

#include "tools/datagen/Canvas.h"

// The artefact pictures, shared with the pictures that show an artefact (story pages, help pages).
namespace datagen {

constexpr int kArtSize = 256;

struct ArtPieces {
  int count = 0;
  std::vector<int> index;         // piece of every pixel, 0 outside the artefact
  std::vector<uint32_t> colours;  // mask colour of piece i at [i - 1]
};

Image ArtefactNorm(int country);
void DrawLion(cairo_t* cr);
ArtPieces CutPieces(int country, const Image& norm);
// Every pixel of piece i carries exactly its colour; the alpha follows the picture's edge.
Image MaskPicture(const Image& norm, const ArtPieces& p);

}  // namespace datagen
