// Bitmap fonts: the input as the ".itf" glyph table beside a small valid picture; a label laid out
// with every byte.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "render/uTGA.h"
#include "render/uTexLabels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  fuzzsupport::UseMemoryDevice();
  static bool picture = false;
  if (!picture) {
    selv::TTgaImage img;
    selv::CreateImage(img, 16, 16);
    selv::FillImage(img, 0xFFFFFFFF);
    fuzzsupport::WriteFile("Font.tga", selv::TgaFileBytes(img, 0));
    picture = true;
  }
  fuzzsupport::WriteFile("Font.itf", data, size);
  selv::TIndexedTextureFont font("Font.itf");
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  float w = 0, h = 0;
  font.TextExtent(all, 1.0f, w, h);
  {
    selv::TTexLabel label(&font, 1, all.substr(0, 64));
    label.UpdateVertices();
  }
  fuzzsupport::EndInput();
  return 0;
}
