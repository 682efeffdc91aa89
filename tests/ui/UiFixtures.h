#pragma once
#include <string>
#include <vector>

#include "core/uOptions.h"
#include "render/uTexLabels.h"
#include "tests/render/RenderFixtures.h"

// Helpers shared by the control tests.
namespace uitest {

// A font "Fonts\<name>" for the letters "OkNo?": glyphs 8 x 10 pixels, the given line height.
inline void WriteGlyphFont(const rendertest::RenderEnv& env, const std::string& name, int32_t lineHeight) {
  selv::TItfData d;
  d.Charset = "OkNo?";
  d.LineHeight = lineHeight;
  for (int32_t i = 0; i < 5; ++i) d.Glyphs[i] = {8 * i, 0, 8, 10, 1, 0};
  env.Dir.Write("Fonts/" + name + ".itf", selv::WriteItf(d));
  env.Dir.Write("Fonts/" + name + ".tga",
                rendertest::TgaBytes(64, 16, std::vector<uint32_t>(64 * 16, 0xFFFFFFFF)));
}

// A white picture "Textures\<name>".
inline void WritePicture(const rendertest::RenderEnv& env, const std::string& name, int32_t w, int32_t h) {
  env.Dir.Write("Textures/" + name,
                rendertest::TgaBytes(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0xFFFFFFFF)));
}

}  // namespace uitest
