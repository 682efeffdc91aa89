#include "platform/gfx/DrawCoverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace plat::gfx;

namespace {

constexpr uint32_t kFvf = FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1;  // x, y, z, rhw, colour, u, v: 28 bytes

// A screen-space quad over the pixels [x0, x1) x [y0, y1) (corners at pixel corners), texture
// coordinates u0..u1, v0..v1, every vertex of one colour; and the device's states it is drawn
// under: blending source alpha over its inverse, stage 0 its texture's alpha (or the vertices'
// without a texture), nearest filters, clamped.
struct Draw {
  DeviceState state;
  std::vector<uint8_t> vertices;
  CoverTexture texture;
  bool textured = true;
  bool second = false;  // the same texture bound on stage 1 as well
  PrimitiveType type = PT_TRIANGLESTRIP;

  Draw(float x0, float y0, float x1, float y1, uint32_t color = 0xFFFFFFFFu, float u0 = 0, float v0 = 0, float u1 = 1,
       float v1 = 1) {
    state.fvf = kFvf;
    state.rs[RS_ALPHABLENDENABLE] = 1;
    state.rs[RS_SRCBLEND] = BLEND_SRCALPHA;
    state.rs[RS_DESTBLEND] = BLEND_INVSRCALPHA;
    state.rs[RS_BLENDOP] = BLENDOP_ADD;
    state.rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    const float one = 1;
    std::memcpy(&state.rs[RS_POINTSIZE], &one, 4);
    for (auto& s : state.tss) {
      s[TSS_COLOROP] = TOP_DISABLE;
      s[TSS_ALPHAOP] = TOP_DISABLE;
      s[TSS_RESULTARG] = TA_CURRENT;
      s[TSS_ADDRESSU] = s[TSS_ADDRESSV] = TADDRESS_CLAMP;
      s[TSS_MINFILTER] = s[TSS_MAGFILTER] = TEXF_POINT;
    }
    state.tss[0][TSS_COLOROP] = TOP_SELECTARG1;
    state.tss[0][TSS_COLORARG1] = TA_TEXTURE;
    state.tss[0][TSS_ALPHAOP] = TOP_SELECTARG1;
    state.tss[0][TSS_ALPHAARG1] = TA_TEXTURE;
    const float pos[4][4] = {{x0 - 0.5f, y0 - 0.5f, u0, v0}, {x1 - 0.5f, y0 - 0.5f, u1, v0},
                             {x0 - 0.5f, y1 - 0.5f, u0, v1}, {x1 - 0.5f, y1 - 0.5f, u1, v1}};
    for (const auto& p : pos) {
      const float v[4] = {p[0], p[1], 0.5f, 1.0f};
      Put(v, 16);
      Put(&color, 4);
      Put(&p[2], 8);
    }
    texture.width = texture.height = 16;
    texture.inGl = true;
    texture.seen = {0, 0, 15, 15};
  }
  void Put(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    vertices.insert(vertices.end(), b, b + n);
  }
  void Untextured() {
    textured = false;
    state.tss[0][TSS_COLORARG1] = TA_DIFFUSE;
    state.tss[0][TSS_ALPHAARG1] = TA_DIFFUSE;
  }
  DrawInput Input(uint32_t w = 64, uint32_t h = 48) const {
    DrawInput in;
    in.state = &state;
    if (textured) in.textures[0] = &texture;
    if (second) in.textures[1] = &texture;
    in.stride = 28;
    in.type = type;
    in.vertices = vertices.data();
    in.count = static_cast<uint32_t>(vertices.size() / 28);
    in.width = w;
    in.height = h;
    in.blendEquation = true;
    return in;
  }
};

std::string BoxText(const PixelBox& b) {
  return std::to_string(b.x0) + "," + std::to_string(b.y0) + " " + std::to_string(b.x1) + "," + std::to_string(b.y1);
}

}  // namespace

// Where a draw whose fragments of alpha 0 change nothing can change pixels.
TEST(DrawCoverage, ADrawReachesOnlyThePixelsThatSampleTexelsAboveAlphaZero) {
  // A 16x16 texture seen at texels 4..7 drawn 1:1 over pixels 0..15: the pixels whose centres a
  // linear filter (or the nearest, which lies within) reads them from, one more on every side
  // for rounding.
  const TexelBox middle{4, 4, 7, 7};
  struct Case {
    const char* name;
    void (*set)(Draw&);
    Reach want;
    PixelBox box;  // when kBox
  } cases[] = {
      {"seen texels in the middle", [](Draw&) {}, Reach::kBox, {2, 2, 9, 9}},
      {"no blending and no alpha test", [](Draw& d) { d.state.rs[RS_ALPHABLENDENABLE] = 0; }, Reach::kAll, {}},
      {"an alpha test that drops alpha 0, no blending",
       [](Draw& d) {
         d.state.rs[RS_ALPHABLENDENABLE] = 0;
         d.state.rs[RS_ALPHATESTENABLE] = 1;
         d.state.rs[RS_ALPHAFUNC] = CMP_GREATER;
       },
       Reach::kBox, {2, 2, 9, 9}},
      {"additive blending onto the target", [](Draw& d) { d.state.rs[RS_DESTBLEND] = BLEND_ONE; }, Reach::kBox, {2, 2, 9, 9}},
      {"blending that adds the source's colour", [](Draw& d) { d.state.rs[RS_SRCBLEND] = BLEND_ONE; }, Reach::kAll, {}},
      {"nothing seen", [](Draw& d) { d.texture.seen = {1, 0, 0, 0}; }, Reach::kNone, {}},
      {"a texture factor of alpha 0 modulates it",
       [](Draw& d) {
         d.state.tss[0][TSS_ALPHAOP] = TOP_MODULATE;
         d.state.tss[0][TSS_ALPHAARG2] = TA_TFACTOR;
         d.state.rs[RS_TEXTUREFACTOR] = 0x00FFFFFFu;
       },
       Reach::kNone, {}},
      {"the stage's alpha is not the texture's", [](Draw& d) { d.state.tss[0][TSS_ALPHAARG1] = TA_TFACTOR; }, Reach::kAll, {}},
      {"a filled mip level under a mip filter",
       [](Draw& d) {
         d.texture.mips = true;
         d.state.tss[0][TSS_MIPFILTER] = TEXF_POINT;
       },
       Reach::kAll, {}},
      {"a texture wrapping one way seen to its edge: a band",
       [](Draw& d) {
         d.state.tss[0][TSS_ADDRESSU] = TADDRESS_WRAP;
         d.texture.seen = {0, 4, 7, 7};
       },
       Reach::kBox, {0, 2, 16, 9}},  // the vertices' extent, a pixel more
      {"a texture wrapping both ways seen to its edges",
       [](Draw& d) {
         d.state.tss[0][TSS_ADDRESSU] = d.state.tss[0][TSS_ADDRESSV] = TADDRESS_WRAP;
         d.texture.seen = {0, 0, 7, 7};
       },
       Reach::kAll, {}},
      {"a second stage sampling", [](Draw& d) { d.state.tss[1][TSS_COLOROP] = TOP_MODULATE; }, Reach::kAll, {}},
      {"points", [](Draw& d) { d.type = PT_POINTLIST; }, Reach::kAll, {}},
  };
  for (const Case& c : cases) {
    Draw d(0, 0, 16, 16);
    d.texture.seen = middle;
    c.set(d);
    DrawInput in = d.Input();
    CoverTexture second = d.texture;
    if (d.state.tss[1][TSS_COLOROP] != TOP_DISABLE) in.textures[1] = &second;
    std::vector<CoverPoint> pts;
    PixelBox box{};
    const Reach got = ChangedPixels(in, pts, box);
    EXPECT_EQ(got, c.want) << c.name;
    if (got == Reach::kBox && c.want == Reach::kBox) {
      EXPECT_EQ(BoxText(box), BoxText(c.box)) << c.name;
    }
  }
}

// Without a texture the vertices' alpha decides: all 0 reaches nothing, anything else everything;
// a draw over the whole picture reaches all of it.
TEST(DrawCoverage, UntexturedDrawsReachNothingOnlyWhenEveryVertexHasAlphaZero) {
  std::vector<CoverPoint> pts;
  PixelBox box{};
  Draw clear(2, 2, 10, 10, 0x00FF0000u);
  clear.Untextured();
  EXPECT_EQ(ChangedPixels(clear.Input(), pts, box), Reach::kNone);
  Draw faint(2, 2, 10, 10, 0x01FF0000u);
  faint.Untextured();
  EXPECT_EQ(ChangedPixels(faint.Input(), pts, box), Reach::kAll);
  Draw whole(0, 0, 16, 16);
  whole.texture.seen = {1, 1, 14, 14};
  EXPECT_EQ(ChangedPixels(whole.Input(16, 16), pts, box), Reach::kAll) << "the box is the picture";
}

// A mesh reaches what its triangles reach one by one: those wholly within the texels seen, those
// wholly outside them and those across their edges alike.
TEST(DrawCoverage, AMeshReachesWhatItsTrianglesReachOneByOne) {
  // A 4x4 grid of 8-pixel quads over pixels 0..32, the 16x16 texture once over it, texels 4..9
  // seen in both axes: the columns and rows of quads lie across, within, across and outside them.
  Draw mesh(0, 0, 1, 1);
  mesh.type = PT_TRIANGLELIST;
  mesh.vertices.clear();
  mesh.texture.seen = {4, 4, 9, 9};
  std::vector<std::vector<uint8_t>> triangles;
  for (int gy = 0; gy < 4; ++gy)
    for (int gx = 0; gx < 4; ++gx) {
      const float x0 = gx * 8.0f, y0 = gy * 8.0f, x1 = x0 + 8, y1 = y0 + 8;
      const float halves[2][6] = {{x0, y0, x1, y0, x0, y1}, {x1, y0, x1, y1, x0, y1}};
      for (const auto& h : halves) {
        Draw one = mesh;
        one.vertices.clear();
        for (int k = 0; k < 3; ++k) {
          const float x = h[2 * k], y = h[2 * k + 1];
          const float v[4] = {x - 0.5f, y - 0.5f, 0.5f, 1.0f}, uv[2] = {x / 32, y / 32};
          const uint32_t colour = 0xFFFFFFFFu;
          one.Put(v, 16);
          one.Put(&colour, 4);
          one.Put(uv, 8);
        }
        triangles.push_back(one.vertices);
        mesh.Put(one.vertices.data(), one.vertices.size());
      }
    }
  std::vector<CoverPoint> pts;
  PixelBox whole, joined;
  ASSERT_EQ(ChangedPixels(mesh.Input(), pts, whole), Reach::kBox);
  int reached = 0, none = 0;
  for (const auto& t : triangles) {
    Draw one = mesh;
    one.vertices = t;
    PixelBox box;
    const Reach r = ChangedPixels(one.Input(), pts, box);
    ASSERT_NE(r, Reach::kAll);
    if (r == Reach::kNone) ++none;
    if (r == Reach::kBox) ++reached, joined = joined.Union(box);
  }
  EXPECT_EQ(none, 15) << "those of the last row and column, and the first quad's first, short of the seen corner";
  EXPECT_EQ(reached, 17);
  // Texels 4..9 are read by u in (3.5 - 1/64, 10.5 + 1/64) / 16: pixels (7 - 1/32, 21 + 1/32), whose
  // centres stand half a pixel before their positions; a pixel more on every side.
  EXPECT_EQ(BoxText(whole), "6,6 21,21");
  EXPECT_EQ(BoxText(whole), BoxText(joined));
  // DrawBox, which makes the points for coverage itself, reaches the same.
  DrawReach kept;
  DrawBox(mesh.Input(), pts, kept);
  EXPECT_EQ(kept.reach, Reach::kBox);
  EXPECT_EQ(BoxText(kept.box), BoxText(whole));
}

// The box of pixels a draw can change: about its vertices, a pixel more for rounding, more for
// points; nothing when it reaches nothing; the picture for a vertex behind the eye.
TEST(DrawCoverage, TheDrawBoxHoldsTheVerticesWithAMarginWithinThePicture) {
  std::vector<CoverPoint> pts;
  DrawReach kept;
  Draw quad(10, 8, 20, 16);
  quad.state.rs[RS_ALPHABLENDENABLE] = 0;
  PixelBox b = DrawBox(quad.Input(), pts, kept);
  EXPECT_EQ(b.x0, 9);
  EXPECT_EQ(b.y0, 7);
  EXPECT_EQ(b.x1, 20);
  EXPECT_EQ(b.y1, 16);
  Draw edge(-5, -5, 70, 60);
  edge.state.rs[RS_ALPHABLENDENABLE] = 0;
  b = DrawBox(edge.Input(), pts, kept);
  EXPECT_EQ(b.x0, 0);
  EXPECT_EQ(b.y1, 47);
  Draw points(10, 8, 20, 16);
  points.state.rs[RS_ALPHABLENDENABLE] = 0;
  points.type = PT_POINTLIST;
  const float size = 6;
  std::memcpy(&points.state.rs[RS_POINTSIZE], &size, 4);
  b = DrawBox(points.Input(), pts, kept);
  EXPECT_EQ(b.x0, 9 - 1 - 3);
  EXPECT_EQ(b.x1, 20 + 1 + 3);
  Draw hidden(10, 8, 20, 16);
  hidden.texture.seen = {1, 0, 0, 0};
  EXPECT_TRUE(DrawBox(hidden.Input(), pts, kept).Empty());
  Draw behind(10, 8, 20, 16);
  const float negative = -1;
  std::memcpy(&behind.vertices[12], &negative, 4);  // the first vertex's rhw
  b = DrawBox(behind.Input(), pts, kept);
  EXPECT_EQ(b.Area(), 64 * 48);
  // What it keeps for issuing the draw again is ChangedPixels' answer, where that was asked.
  Draw seen(0, 0, 16, 16);
  seen.texture.seen = {4, 4, 7, 7};
  for (Draw* d : {&quad, &edge, &points, &hidden, &seen}) {
    DrawBox(d->Input(), pts, kept);
    PixelBox box;
    ASSERT_TRUE(kept.known);
    EXPECT_EQ(kept.reach, ChangedPixels(d->Input(), pts, box));
    if (kept.reach == Reach::kBox) {
      EXPECT_EQ(BoxText(kept.box), BoxText(box));
    }
  }
  DrawBox(behind.Input(), pts, kept);
  EXPECT_FALSE(kept.known) << "a vertex behind the eye reaches everywhere before coverage is asked";
}

// A draw blended over its inverse is split into the box of pixels that sample only solid texels,
// drawn without blending, and the rest of what it can reach within its vertices' box, blended; not
// where the solid box is too small for the extra draws to pay. The solid box DrawBox keeps for the
// draw splits it as the one found afresh does.
TEST(DrawCoverage, BlendedDrawsSplitAtTheirSolidTexelsWhereThatPays) {
  const PixelBox all{0, 0, 399, 299};
  struct Case {
    const char* name;
    TexelBox solid;
    PixelBox reach;
    std::vector<Piece> want;
  } cases[] = {
      {"a large solid core", {16, 16, 239, 239}, all,
       {{{26, 26, 249, 249}, false},
        {{9, 9, 266, 25}, true},
        {{9, 250, 266, 266}, true},
        {{9, 26, 25, 249}, true},
        {{250, 26, 266, 249}, true}}},
      {"a reach short of the core's right side", {16, 16, 239, 239}, {0, 0, 199, 299},
       {{{26, 26, 199, 249}, false}, {{9, 9, 199, 25}, true}, {{9, 250, 199, 266}, true}, {{9, 26, 25, 249}, true}}},
      {"solid throughout (clamped): one unblended draw", {0, 0, 255, 255}, all, {{{9, 9, 266, 266}, false}}},
      {"a small core does not pay", {100, 100, 139, 139}, all, {}},
      {"a reach that misses the core", {16, 16, 239, 239}, {300, 0, 399, 299}, {}},
      {"no solid texel", {1, 0, 0, 0}, all, {}},
  };
  for (const Case& c : cases) {
    Draw d(10, 10, 266, 266);
    d.texture.width = d.texture.height = 256;
    d.texture.seen = {0, 0, 255, 255};
    d.texture.solid = c.solid;
    std::vector<CoverPoint> pts;
    std::vector<Piece> pieces;
    SplitAtSolidPixels(SolidPixels(d.Input(400, 300), pts), c.reach, pieces);
    DrawReach kept;
    std::vector<Piece> keptPieces;
    DrawBox(d.Input(400, 300), pts, kept);
    ASSERT_TRUE(kept.solidKnown) << c.name;
    SplitAtSolidPixels(kept.solid, c.reach, keptPieces);
    for (const auto* got : {&pieces, &keptPieces}) {
      ASSERT_EQ(got->size(), c.want.size()) << c.name;
      for (size_t i = 0; i < got->size(); ++i) {
        EXPECT_EQ(BoxText((*got)[i].box), BoxText(c.want[i].box)) << c.name << ", piece " << i;
        EXPECT_EQ((*got)[i].blend, c.want[i].blend) << c.name << ", piece " << i;
      }
    }
  }
  // A texture not yet in GL: the draw's solid box is left to be found when it is issued.
  Draw later(10, 10, 266, 266);
  later.texture.inGl = false;
  DrawReach kept;
  std::vector<CoverPoint> pts;
  DrawBox(later.Input(400, 300), pts, kept);
  EXPECT_TRUE(kept.known);
  EXPECT_FALSE(kept.solidKnown);
}

// Blending and the alpha test are left off where they cannot change a pixel.
TEST(DrawCoverage, BlendingIsLeftOffWhereEveryFragmentHasAlphaOne) {
  struct Case {
    const char* name;
    void (*set)(Draw&);
    BlendChoice want;
  } cases[] = {
      {"opaque texture over its inverse", [](Draw& d) { d.texture.opaque = true; }, {false, false, false}},
      {"translucent texture over its inverse", [](Draw&) {}, {true, false, true}},
      {"added onto the picture: blended, never split", [](Draw& d) { d.state.rs[RS_DESTBLEND] = BLEND_ONE; },
       {true, false, false}},
      {"a border of alpha 0 around an opaque texture",
       [](Draw& d) {
         d.texture.opaque = true;
         d.state.tss[0][TSS_ADDRESSU] = TADDRESS_BORDER;
       },
       {true, false, true}},
      {"one over zero replaces", [](Draw& d) {
         d.state.rs[RS_SRCBLEND] = BLEND_ONE;
         d.state.rs[RS_DESTBLEND] = BLEND_ZERO;
       },
       {false, false, false}},
      {"an alpha test 1 fails keeps blending's split off",
       [](Draw& d) {
         d.state.rs[RS_ALPHATESTENABLE] = 1;
         d.state.rs[RS_ALPHAFUNC] = CMP_LESS;
       },
       {true, true, false}},
      {"opaque vertices without a texture", [](Draw& d) { d.Untextured(); }, {false, false, false}},
      {"lit world-space vertices are not looked at",
       [](Draw& d) {
         d.texture.opaque = true;
         d.state.rs[RS_LIGHTING] = 1;
       },
       {false, false, false}},  // screen-space vertices are never lit
  };
  for (const Case& c : cases) {
    Draw d(0, 0, 16, 16);
    c.set(d);
    const BlendChoice got = ChooseBlend(d.Input());
    EXPECT_EQ(got.blend, c.want.blend) << c.name;
    EXPECT_EQ(got.test, c.want.test) << c.name;
    EXPECT_EQ(got.over, c.want.over) << c.name;
  }
}

namespace {

// A 32 x 22 quad at (8, 8) of a texture solid throughout, blended source alpha over its inverse:
// drawn filled with every channel, without culling, it sets (8, 8)-(39, 29) whatever they held.
PixelBox OpaquePixels(void (*change)(Draw&)) {
  Draw d(8, 8, 40, 30);
  d.state.rs[RS_COLORWRITEENABLE] = 0xF;
  d.state.rs[RS_FILLMODE] = FILL_SOLID;
  d.state.rs[RS_CULLMODE] = CULL_NONE;
  d.texture.solid = {0, 0, 15, 15};
  d.texture.opaque = true;
  change(d);
  std::vector<CoverPoint> pts;
  const SolidFound solid = SolidPixels(d.Input(), pts);
  return OpaqueQuadPixels(d.Input(), pts, solid);
}
const PixelBox kQuad{8, 8, 39, 29};

}  // namespace

// The pixels an opaque quad sets whatever they held: its solid pixels strictly inside the quad,
// where its two triangles cover the quad.
TEST(DrawCoverage, AnOpaqueQuadSetsItsSolidPixelsInsideIt) {
  struct Case {
    const char* name;
    void (*change)(Draw&);
    PixelBox want;
  } cases[] = {
      {"an opaque textured quad", [](Draw&) {}, kQuad},
      {"blending turned off", [](Draw& d) { d.state.rs[RS_ALPHABLENDENABLE] = 0; }, kQuad},
      {"a texture solid in its left half",
       [](Draw& d) { d.texture.solid = {0, 0, 7, 15}; }, {8, 8, 23, 29}},
      {"drawn as a fan of the corners in turn",
       [](Draw& d) {
         d.type = PT_TRIANGLEFAN;
         std::swap_ranges(d.vertices.begin() + 56, d.vertices.begin() + 84, d.vertices.begin() + 84);  // TL TR BR BL
       },
       kQuad},
      {"a strip of the corners in turn leaves a corner out",
       [](Draw& d) { std::swap_ranges(d.vertices.begin() + 56, d.vertices.begin() + 84, d.vertices.begin() + 84); }, {}},
      {"a texture with no solid texel", [](Draw& d) { d.texture.solid = {1, 1, 0, 0}; }, {}},
      {"vertices of alpha below 1 modulate it",
       [](Draw& d) {
         d.state.tss[0][TSS_ALPHAOP] = TOP_MODULATE;
         d.state.tss[0][TSS_ALPHAARG2] = TA_DIFFUSE;
         for (size_t a = 16 + 3; a < d.vertices.size(); a += 28) d.vertices[a] = 0xFE;
       },
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(OpaquePixels(c.change), c.want) << c.name;
}

// A quad counts as opaque only while every state that could keep one of its fragments from being
// written, or from replacing what the pixel held, lets a fragment of alpha 1 through: each such
// state set in turn leaves it not opaque; set where it lets alpha 1 through, it stays opaque.
TEST(DrawCoverage, AQuadIsOpaqueOnlyWhileNoStateCouldKeepAFragmentFromBeingWritten) {
  struct Case {
    const char* name;
    void (*change)(Draw&);
    bool opaque;
  } cases[] = {
      {"a stencil test", [](Draw& d) { d.state.rs[RS_STENCILENABLE] = TRUE_; }, false},
      {"a depth test",
       [](Draw& d) {
         d.state.rs[RS_ZENABLE] = TRUE_;
         d.state.rs[RS_ZFUNC] = CMP_LESSEQUAL;
       },
       false},
      {"a depth test that always passes",
       [](Draw& d) {
         d.state.rs[RS_ZENABLE] = TRUE_;
         d.state.rs[RS_ZFUNC] = CMP_ALWAYS;
       },
       true},
      {"depth written", [](Draw& d) { d.state.rs[RS_ZWRITEENABLE] = TRUE_; }, true},
      {"a clip plane", [](Draw& d) { d.state.rs[RS_CLIPPLANEENABLE] = 1; }, false},
      {"an alpha test below a reference", [](Draw& d) {
         d.state.rs[RS_ALPHATESTENABLE] = TRUE_;
         d.state.rs[RS_ALPHAFUNC] = CMP_LESS;
         d.state.rs[RS_ALPHAREF] = 0x80;
       }, false},
      {"an alpha test above a reference of 255", [](Draw& d) {
         d.state.rs[RS_ALPHATESTENABLE] = TRUE_;
         d.state.rs[RS_ALPHAFUNC] = CMP_GREATER;
         d.state.rs[RS_ALPHAREF] = 0xFF;
       }, false},
      {"an alpha test equal to a reference below 255", [](Draw& d) {
         d.state.rs[RS_ALPHATESTENABLE] = TRUE_;
         d.state.rs[RS_ALPHAFUNC] = CMP_EQUAL;
         d.state.rs[RS_ALPHAREF] = 0x80;
       }, false},
      {"an alpha test that never passes", [](Draw& d) {
         d.state.rs[RS_ALPHATESTENABLE] = TRUE_;
         d.state.rs[RS_ALPHAFUNC] = CMP_NEVER;
       }, false},
      {"an alpha test above a reference below 255", [](Draw& d) {
         d.state.rs[RS_ALPHATESTENABLE] = TRUE_;
         d.state.rs[RS_ALPHAFUNC] = CMP_GREATER;
         d.state.rs[RS_ALPHAREF] = 0x80;
       }, true},
      {"red, green and blue written alone", [](Draw& d) { d.state.rs[RS_COLORWRITEENABLE] = 0x7; }, false},
      {"alpha written alone", [](Draw& d) { d.state.rs[RS_COLORWRITEENABLE] = 0x8; }, false},
      {"added onto the picture", [](Draw& d) { d.state.rs[RS_SRCBLEND] = d.state.rs[RS_DESTBLEND] = BLEND_ONE; }, false},
      {"blended by the picture's alpha", [](Draw& d) { d.state.rs[RS_SRCBLEND] = BLEND_DESTALPHA; }, false},
      {"subtracted from the picture", [](Draw& d) { d.state.rs[RS_BLENDOP] = BLENDOP_REVSUBTRACT; }, false},
      {"blended at the lightest", [](Draw& d) { d.state.rs[RS_BLENDOP] = BLENDOP_MAX; }, false},
      {"replacing the picture",
       [](Draw& d) {
         d.state.rs[RS_SRCBLEND] = BLEND_ONE;
         d.state.rs[RS_DESTBLEND] = BLEND_ZERO;
       },
       true},
      {"culled by its winding", [](Draw& d) { d.state.rs[RS_CULLMODE] = CULL_CCW; }, false},
      {"in wireframe", [](Draw& d) { d.state.rs[RS_FILLMODE] = FILL_WIREFRAME; }, false},
      {"as points", [](Draw& d) { d.state.rs[RS_FILLMODE] = FILL_POINT; }, false},
      {"the first stage's result kept apart", [](Draw& d) { d.state.tss[0][TSS_RESULTARG] = TA_TEMP; }, false},
      {"a second stage sampling a texture",
       [](Draw& d) {
         d.second = true;
         d.state.tss[1][TSS_COLOROP] = d.state.tss[1][TSS_ALPHAOP] = TOP_SELECTARG1;
         d.state.tss[1][TSS_COLORARG1] = d.state.tss[1][TSS_ALPHAARG1] = TA_CURRENT;
       },
       false},
      {"a second stage set up without a texture",
       [](Draw& d) { d.state.tss[1][TSS_COLOROP] = d.state.tss[1][TSS_ALPHAOP] = TOP_MODULATE; }, true},
      // States the tables do not name are harmless only at 0, the value the device gives them.
      {"a render state no table names", [](Draw& d) { d.state.rs[kRenderStateCount - 1] = 1; }, false},
      {"a stage state no table names", [](Draw& d) { d.state.tss[1][kStageStateCount - 1] = 1; }, false},
  };
  for (const Case& c : cases) EXPECT_EQ(OpaquePixels(c.change), c.opaque ? kQuad : PixelBox{}) << c.name;
}
