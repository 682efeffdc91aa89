// Pictures whose pixels fit a smaller texture format, drawn through the real drawables and the
// recorded state blocks on the OpenGL device (under Xvfb with Mesa), pixel by pixel against the
// same pictures made unpackable by one coloured texel; and what a lock of such a texture reads.
#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/uMaster.h"
#include "render/uBlocks.h"
#include "render/uTGA.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "render/uVisualTiles.h"
#include "tests/render/GlFixture.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::GlScreen;
using rendertest::RenderEnv;
using rendertest::TgaBytes;

namespace {

constexpr uint32_t kBackground = 0xFF405060u;
constexpr uint32_t kSpoiler = 0x80123457u;  // neither grey nor white nor 4 bits a channel

// How many of the live GL textures of a size are held in each internal format. Every texture
// name is looked at on unit 0, and the bindings are put back as they were.
std::map<GLint, int> HeldFormats(int32_t w, int32_t h) {
  GLint unit = 0, bound = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  std::map<GLint, int> formats;
  for (GLuint name = 1; name < 4096; ++name) {
    if (!glIsTexture(name)) continue;
    glBindTexture(GL_TEXTURE_2D, name);
    GLint tw = 0, th = 0, internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    if (tw == w && th == h) ++formats[internal];
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  glActiveTexture(static_cast<GLenum>(unit));
  return formats;
}

class PackedTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.Open(800, 600)) << gl.Error;
    StateBlockDepot = &depot;
    SetDefaultStates();
    depot.RestoreDeviceObjects();
  }
  void TearDown() override {
    depot.InvalidateDeviceObjects();
    StateBlockDepot = nullptr;
  }

  // One frame of one drawable over the background, read back.
  std::vector<uint32_t> Drawn(TVisual& v) {
    gl.Clear(kBackground);
    gl.Begin();
    v.Draw();
    gl.End();
    return gl.Read();
  }

  // The two frames agree everywhere but at the pixels skip names; at most three faults are listed.
  void ExpectSame(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, const char* what,
                  const std::function<bool(int32_t, int32_t)>& skip = nullptr) {
    int bad = 0;
    for (int32_t y = 0; y < gl.H; ++y)
      for (int32_t x = 0; x < gl.W; ++x)
        if ((!skip || !skip(x, y)) && gl.At(got, x, y) != gl.At(want, x, y) && ++bad <= 3)
          ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << gl.At(got, x, y)
                        << ", unpacked " << gl.At(want, x, y);
    EXPECT_EQ(bad, 0) << what;
  }

  RenderEnv env{800, 600, false};
  GlScreen gl;
  TStateBlockDepot depot;
};

// A picture of 160 x 100 in 64-pixel tiles: two whole tiles and four cut at the picture's edges.
constexpr int32_t kPicW = 160, kPicH = 100, kTile = 64;

struct Kind {
  const char* what;
  uint32_t (*texel)(int32_t x, int32_t y);
  std::map<GLint, int> held;  // the six tiles' formats: the cut ones hold transparent black too
};

uint32_t Grey(int32_t v) { return static_cast<uint32_t>(v & 0xFF) * 0x010101u; }

const Kind kKinds[] = {
    {"alpha alone", [](int32_t x, int32_t y) { return 0x00FFFFFFu | static_cast<uint32_t>((x * 3 + y * 5) & 0xFF) << 24; },
     {{GL_ALPHA8, 2}, {GL_LUMINANCE8_ALPHA8, 4}}},
    {"luminance", [](int32_t x, int32_t y) { return 0xFF000000u | Grey(x * 7 + y * 13); },
     {{GL_LUMINANCE8, 2}, {GL_LUMINANCE8_ALPHA8, 4}}},
    {"luminance and alpha",
     [](int32_t x, int32_t y) { return Grey(x * 7 + y * 13) | static_cast<uint32_t>((x * 3 + y * 5) & 0xFF) << 24; },
     {{GL_LUMINANCE8_ALPHA8, 6}}},
    {"4 bits a channel",
     [](int32_t x, int32_t y) {
       auto n = [](int32_t v) { return static_cast<uint32_t>(v & 15) * 17; };
       return n(x + y) << 24 | n(x) << 16 | n(y) << 8 | n(x * 3 + y);
     },
     {{GL_RGBA4, 6}}},
};

// The texel of each tile that makes the twin unpackable.
bool IsSpoiled(int32_t x, int32_t y) { return x % kTile == 10 && y % kTile == 10; }

TEST_F(PackedTextures, TiledPicturesOfEveryPackedKindDrawAsTheirUnpackedTwins) {
  const int32_t left = 40, top = 30;
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.what);
    std::vector<uint32_t> px(static_cast<size_t>(kPicW) * kPicH), spoiled;
    for (int32_t y = 0; y < kPicH; ++y)
      for (int32_t x = 0; x < kPicW; ++x) px[static_cast<size_t>(y) * kPicW + x] = k.texel(x, y);
    spoiled = px;
    for (int32_t y = 0; y < kPicH; ++y)
      for (int32_t x = 0; x < kPicW; ++x)
        if (IsSpoiled(x, y)) spoiled[static_cast<size_t>(y) * kPicW + x] = kSpoiler;
    env.Dir.Write("Packed.tga", TgaBytes(kPicW, kPicH, px));
    env.Dir.Write("Unpacked.tga", TgaBytes(kPicW, kPicH, spoiled));

    std::vector<uint32_t> packed[2], unpacked[2];
    const struct {
      int32_t block;
      uint32_t colour;
    } looks[2] = {{sbBlend_T_T, 0xFFFFFFFFu}, {sbBlend_TD_TD, 0xC0A0E070u}};
    {
      TTexRect256 pic(left, top, "Packed.tga", false, kTile);
      ASSERT_EQ(pic.TileCount, 6);
      for (int i = 0; i < 2; ++i) {
        pic.StateBlock1 = looks[i].block;
        pic.SetColor(looks[i].colour);
        packed[i] = Drawn(pic);
      }
      EXPECT_EQ(HeldFormats(kTile, kTile), k.held);
    }
    {
      TTexRect256 pic(left, top, "Unpacked.tga", false, kTile);
      for (int i = 0; i < 2; ++i) {
        pic.StateBlock1 = looks[i].block;
        pic.SetColor(looks[i].colour);
        unpacked[i] = Drawn(pic);
      }
      EXPECT_EQ(HeldFormats(kTile, kTile), (std::map<GLint, int>{{GL_RGBA8, 6}}));
    }
    // The spoiled texels and their neighbours, which a filter may reach, are left out.
    auto nearSpoiler = [&](int32_t x, int32_t y) {
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t tx = x - left + dx, ty = y - top + dy;
          if (tx >= 0 && ty >= 0 && tx < kPicW && ty < kPicH && IsSpoiled(tx, ty)) return true;
        }
      return false;
    };
    for (int i = 0; i < 2; ++i) {
      ExpectSame(packed[i], unpacked[i], i ? "texture and diffuse" : "texture alone", nearSpoiler);
      // The picture is there, across every tile edge, and nothing lies outside it.
      GlScreen::Box b = gl.Covered(packed[i], kBackground);
      EXPECT_GE(b.x0, left);
      EXPECT_LE(b.x1, left + kPicW - 1);
      EXPECT_GE(b.y0, top);
      EXPECT_LE(b.y1, top + kPicH - 1);
      EXPECT_GT(b.count, kPicW * kPicH / 2);
    }
  }
}

// The tile-by-tile fill leaves a cut tile held packed; a lock reads the file's pixels back, and
// transparent black beyond the picture.
TEST_F(PackedTextures, ALockOnTheLastCutTileReadsTheFilesPixels) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.what);
    std::vector<uint32_t> px(static_cast<size_t>(kPicW) * kPicH);
    for (int32_t y = 0; y < kPicH; ++y)
      for (int32_t x = 0; x < kPicW; ++x) px[static_cast<size_t>(y) * kPicW + x] = k.texel(x, y);
    env.Dir.Write("Packed.tga", TgaBytes(kPicW, kPicH, px));
    TTexRect256 pic(0, 0, "Packed.tga", false, kTile);
    ASSERT_EQ(pic.TileCount, 6);
    Drawn(pic);
    TDevTexture* last = pic.Tiles.back().get();
    ASSERT_NE(last, nullptr);
    plat::gfx::LockedRect lr;
    ASSERT_EQ(last->LockRect(0, lr), plat::gfx::OK);
    int bad = 0;
    for (int32_t y = 0; y < kTile; ++y)
      for (int32_t x = 0; x < kTile; ++x) {
        const int32_t fx = 2 * kTile + x, fy = kTile + y;
        const uint32_t want = fx < kPicW && fy < kPicH ? px[static_cast<size_t>(fy) * kPicW + fx] : 0;
        uint32_t got = 0;
        std::memcpy(&got, static_cast<const uint8_t*>(lr.Bits) + static_cast<size_t>(y) * lr.Pitch + 4 * x, 4);
        if (got != want && ++bad <= 3)
          ADD_FAILURE() << "texel (" << x << ", " << y << ") reads " << std::hex << got << ", the file holds " << want;
      }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(last->UnlockRect(0), plat::gfx::OK);
  }
}

// The sample data set's white font page packs; labels drawn from it with the blocks labels use
// match those drawn from the same page with one coloured texel no glyph reaches.
TEST_F(PackedTextures, APackedFontPageDrawsItsLabelsAsTheUnpackedPage) {
  const std::filesystem::path fonts = std::filesystem::path(SELV_BUILD_DIR) / "data" / "Fonts";
  if (!std::filesystem::exists(fonts / "WhiteCourier11.itf")) GTEST_SKIP() << "no sample data set in " << fonts;
  auto bytesOf = [](const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  };
  const std::string itf = bytesOf(fonts / "WhiteCourier11.itf"), tga = bytesOf(fonts / "WhiteCourier11.tga");
  ASSERT_GE(tga.size(), static_cast<size_t>(kTgaHeaderSize));
  TItfData glyphs;
  ASSERT_TRUE(ParseItf(itf, glyphs));
  TTgaHeader head;
  DecodeTgaHeader(reinterpret_cast<const uint8_t*>(tga.data()), head);
  // A texel two or more texels away from every glyph, as stored or turned.
  auto reached = [&](int32_t x, int32_t y) {
    for (size_t i = 0; i < glyphs.Charset.size(); ++i) {
      const TItfGlyph& g = glyphs.Glyphs[i];
      for (bool turned : {false, true}) {
        const int32_t gx = turned ? g.Y : g.X, gy = turned ? g.X : g.Y, gw = turned ? g.H : g.W, gh = turned ? g.W : g.H;
        if (x >= gx - 2 && x < gx + gw + 2 && y >= gy - 2 && y < gy + gh + 2) return true;
      }
    }
    return false;
  };
  int32_t sx = -1, sy = -1;
  for (int32_t y = head.Height - 1; y >= 0 && sx < 0; --y)
    for (int32_t x = head.Width - 1; x >= 0 && sx < 0; --x)
      if (!reached(x, y)) sx = x, sy = y;
  ASSERT_GE(sx, 0) << "every texel of the page lies by a glyph";
  std::string spoiled = tga;
  const size_t at = kTgaHeaderSize + (static_cast<size_t>(head.Height - 1 - sy) * head.Width + sx) * 4;  // bottom-up
  for (int k = 0; k < 4; ++k) spoiled[at + k] = static_cast<char>((kSpoiler >> (8 * k)) & 0xFF);
  env.Dir.Write("Fonts/Packed.itf", itf);
  env.Dir.Write("Fonts/Packed.tga", tga);
  env.Dir.Write("Fonts/Unpacked.itf", itf);
  env.Dir.Write("Fonts/Unpacked.tga", spoiled);

  // Every glyph of the page, in lines of 32.
  std::string text;
  for (size_t i = 0; i < glyphs.Charset.size(); ++i) {
    const char ch = glyphs.Charset[i];
    if (ch == '\r' || ch == '\n') continue;
    if (!text.empty() && i % 32 == 0) text += '\n';
    text += ch;
  }
  struct Frames {
    std::vector<uint32_t> line, faded, block;
  };
  auto draw = [&](const char* name) {
    TMaster scene;
    auto* font = Make<TIndexedTextureFont>(scene, FontsDir + "\\" + name + ".itf");
    Frames f;
    auto* line = Make<TTexLabel>(scene, font, 1, text.substr(0, text.find('\n')));
    line->SetPosPx(400, 100);
    f.line = Drawn(*line);  // its own block, texture alone
    line->StateBlock = sbBlend_T_TD;
    line->SetColor(0x90FFFFFFu);
    f.faded = Drawn(*line);
    TTexLabelExParams p;
    p.Font = font;
    p.Text = text;
    p.LineSpacing = 2;
    auto* block = Make<TTexLabelEx>(scene, p);
    PixelToWorldCorner(100, 200, block->CentreX, block->CentreY);
    block->StateBlock1 = sbBlend_TD_TD;
    block->SetColor(0xE0C08040u);
    f.block = Drawn(*block);
    const std::map<GLint, int> held = HeldFormats(font->TexWidth, font->TexHeight);
    EXPECT_EQ(held.size(), 1u) << name;
    if (!held.empty()) {
      EXPECT_EQ(held.begin()->first == GL_RGBA8, std::string(name) == "Unpacked") << name;
    }
    return f;
  };
  const Frames packed = draw("Packed"), unpacked = draw("Unpacked");
  EXPECT_EQ(env.Log(), "");
  ExpectSame(packed.line, unpacked.line, "one line");
  ExpectSame(packed.faded, unpacked.faded, "one line, faded");
  ExpectSame(packed.block, unpacked.block, "a coloured block");
  EXPECT_GT(gl.Covered(packed.block, kBackground).count, 1000);
}

}  // namespace
