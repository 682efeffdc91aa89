/*
 * Checks what the drawables ask of the device by comparing the text of its recorded calls. Each
 * test makes its own RenderEnv, creates drawables and then reads env.Mem's call list, the vertex
 * buffer bytes or env.Log. Order matters: a file must be written to env.Dir before the object that
 * loads it is made, and a count covers everything since the last ClearCalls. The tests also take
 * the objects through a device reset and through device calls that are made to fail.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/uErrorLog.h"
#include "core/uMaster.h"
#include "render/uBlocks.h"
#include "render/uDebug.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "render/uVisualRects.h"
#include "render/uVisualTiles.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::RenderEnv;
using rendertest::TgaBytes;

namespace {

// The calls of one Draw, with the resource creation before it left out.
std::vector<std::string> DrawCalls(RenderEnv& env, TVisual& v) {
  // The list is cleared after BeginScene and copied before EndScene, so neither scene call is in
  // the result and index 0 is the drawable's own first call.
  env.Mem->BeginScene();
  env.Mem->ClearCalls();
  v.Draw();
  std::vector<std::string> calls = env.Mem->Calls;
  env.Mem->EndScene();
  return calls;
}

// The bytes the vertex buffer holds.
std::vector<uint8_t> BufferBytes(TVisual& v) {
  uint8_t* p = nullptr;
  // A missing buffer or a failed lock gives an empty vector, so a caller that copies a fixed size
  // out of the result needs the buffer to exist.
  if (!v.VertexBuffer || v.VertexBuffer->Lock(0, 0, p) < 0) return {};
  // The copy is made before Unlock because p is only good while the buffer is locked.
  std::vector<uint8_t> b(p, p + v.VertexBuffer->Length());
  v.VertexBuffer->Unlock();
  return b;
}

TEST(DrawCalls, EachDrawableSetsUpAndDrawsAsItsKindDoes) {
  RenderEnv env;
  env.Dir.Write("a.tga", TgaBytes(2, 2, {1, 2, 3, 4}));
  env.Dir.Write("Textures/Big.tga", TgaBytes(200, 100, std::vector<uint32_t>(200 * 100, 0xFFFFFFFF)));
  env.Dir.Write("S.dscr", "[Body]\n0 0 1 1 0 0\n0 0 1 1 5 5\n");
  TTexArr table(0);
  table.CreateTex(5, "a.tga");

  TTexRect rect;
  rect.TexIndex = 5;
  rect.SetRect(0, 0, 2, 2);
  rect.UploadVertices();
  EXPECT_EQ(DrawCalls(env, rect),
            (std::vector<std::string>{"SetStreamSource(0, 1, 24)", "SetVertexShader(322)", "SetTransform(256)",
                                      "SetTexture(0, T1)", "DrawPrimitive(5, 0, 2)"}));
  // A hidden drawable returns before its set-up, so the list is empty and not just short of a
  // draw.
  rect.Visible = false;
  EXPECT_EQ(DrawCalls(env, rect), std::vector<std::string>{});

  // A 200 x 100 picture in tiles of 128 needs two columns and one row, which gives 3 + 2 * 2 = 7
  // calls.
  TTexRect256 tiles(0, 0, "\\Textures\\Big.tga", false, 128);
  const auto t = DrawCalls(env, tiles);
  ASSERT_EQ(t.size(), 7u);  // stream, shader, world, then a bind and a draw per tile
  EXPECT_EQ(t[3], "SetTexture(0, T2)");
  EXPECT_EQ(t[4], "DrawPrimitive(4, 0, 2)");
  // The second tile starts at vertex 6, after the first tile's two triangles of three vertices
  // each.
  EXPECT_EQ(t[6], "DrawPrimitive(4, 6, 2)");

  TTexMultiRect sheet(2, "S.dscr");
  sheet.TexIndex = 5;
  sheet.ShowRect(1, 1);
  sheet.ShowRect(2, 2);
  sheet.SlotVisible[1] = false;
  // With slot 1 hidden, the visible slot 2 is drawn from vertex 0: the rebuild leaves no gap for
  // hidden slots.
  sheet.UpdateVertices();
  EXPECT_EQ(DrawCalls(env, sheet).back(), "DrawPrimitive(4, 0, 2)");
  sheet.SlotVisible[2] = false;
  sheet.UpdateVertices();  // nothing visible: no draw at all
  // The returned list is not needed; the call is made for the fresh record it leaves in env.Mem,
  // which CountCalls reads next.
  DrawCalls(env, sheet);
  EXPECT_EQ(env.Mem->CountCalls("DrawPrimitive"), 0);

  TColorRect color;
  color.SetRect(0, 0, 10, 10);
  const auto c = DrawCalls(env, color);
  EXPECT_EQ(c[1], "SetVertexShader(66)");
  EXPECT_EQ(c.back(), "DrawPrimitive(5, 0, 2)");
  for (const auto& call : c) EXPECT_EQ(call.find("SetTexture"), std::string::npos);  // binds no texture

  TTexRecter batch;
  for (int i = 0; i < 3; ++i) batch.AddRect(10 * i, 0, 10, 10, 0xFFFFFFFF, {0, 0, 1, 1});
  // The three rectangles become one draw of 3 * 2 = 6 triangles, not three draws.
  batch.Build();
  batch.TexIndex = 5;
  EXPECT_EQ(DrawCalls(env, batch).back(), "DrawPrimitive(4, 0, 6)");
  EXPECT_EQ(env.Log(), "");  // every call was accepted
}

TEST(DrawCalls, StateBlocksAreAppliedInOrderAfterTheStream) {
  RenderEnv env;
  TStateBlockDepot depot;
  StateBlockDepot = &depot;
  SetDefaultStates();
  depot.RestoreDeviceObjects();
  // Builds the expected text from the handle the depot holds, so the test does not depend on
  // handle values.
  auto block = [&](int32_t index) { return "ApplyStateBlock(" + std::to_string(depot.Blocks[index]) + ")"; };

  TTexRect r;
  r.StateBlock1 = sbColor_T;
  r.StateBlock3 = sbLinearFilter;  // 2 stays 0
  auto calls = DrawCalls(env, r);
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[1], "SetVertexShader(322)");
  EXPECT_EQ(calls[2], block(sbColor_T));
  // This follows the first block directly, so the unset second one adds no call.
  EXPECT_EQ(calls[3], block(sbLinearFilter));
  EXPECT_EQ(calls[4], "SetTransform(256)");

  TItfData d;
  d.Charset = "A?";
  env.Dir.Write("F.itf", WriteItf(d));
  env.Dir.Write("F.tga", TgaBytes(2, 2, {0, 0, 0, 0}));
  TIndexedTextureFont font("F.itf");
  TTexLabelExParams p;
  p.Font = &font;
  p.Text = "A";
  TTexLabelEx label(p);
  label.Scaled = true;  // a scaled label also filters linearly
  label.ScaleX = label.ScaleY = 2;
  calls = DrawCalls(env, label);
  // No block was set on this label, so this is its default; the filter block for scaling comes
  // after it.
  EXPECT_EQ(calls[2], block(sbBlend_T_T));
  EXPECT_EQ(calls[3], block(sbLinearFilter));

  TTexRecter batch;  // applies its first block only
  batch.StateBlock1 = sbBlend_T_T;
  batch.StateBlock2 = sbAdditiveBlend;
  batch.AddRect(0, 0, 1, 1, 0, {});
  batch.Build();
  env.Mem->BeginScene();
  env.Mem->ClearCalls();
  batch.Draw();
  env.Mem->EndScene();
  EXPECT_EQ(env.Mem->CountCalls("ApplyStateBlock"), 1);
  // depot is a local object, so the global must stop pointing at it before the test returns.
  StateBlockDepot = nullptr;
  EXPECT_EQ(env.Log(), "");
}

TEST(DrawCalls, ColourChangesUploadOnlyWhenTheColourChanges) {
  RenderEnv env;
  TTexRect r;
  env.Mem->ClearCalls();
  // A new TTexRect already has this colour, so nothing is uploaded. The counts run on from
  // ClearCalls, so the 1 after the next call belongs to that call alone.
  r.SetColor(0xFFFFFFFF);
  EXPECT_EQ(env.Mem->CountCalls("VB.Lock"), 0);
  r.SetColor(0x80FFFFFF);
  EXPECT_EQ(env.Mem->CountCalls("VB.Lock"), 1);
  TColorTexVertex v[4];
  // BufferBytes locks the buffer itself, so it runs after the lock counts are checked. Looking at
  // the last of the four vertices shows that the new colour reached the end of the buffer.
  std::memcpy(v, BufferBytes(r).data(), sizeof v);
  EXPECT_EQ(v[3].Color, 0x80FFFFFFu);

  env.Dir.Write("p.tga", TgaBytes(64, 64, std::vector<uint32_t>(64 * 64, 0)));
  TTexRect256 p(0, 0, "p.tga", false, 64);
  env.Mem->ClearCalls();
  p.SetColor(0);  // the colour it starts with
  EXPECT_EQ(env.Mem->CountCalls("VB.Lock"), 0);
  p.SetColor(0xFFFFFFFF);
  EXPECT_EQ(env.Mem->CountCalls("VB.Lock"), 1);
}

TEST(DrawCalls, DeviceResetKeepsEveryPicture) {
  RenderEnv env;
  env.Dir.Write("a.tga", TgaBytes(2, 2, {0xFF010203, 2, 3, 4}));
  env.Dir.Write("p.tga", TgaBytes(100, 40, rendertest::CoordPixels(100, 40)));
  TItfData d;
  d.Charset = "AB?";
  d.LineHeight = 12;
  for (int i = 0; i < 3; ++i) d.Glyphs[i] = {8 * i, 0, 8, 10, 1, 0};
  env.Dir.Write("Fonts/F.itf", WriteItf(d));
  env.Dir.Write("Fonts/F.tga", TgaBytes(32, 16, std::vector<uint32_t>(32 * 16, 0xFFFFFFFF)));
  TTexArr table(0);
  table.CreateTex(5, "a.tga");

  // Make hangs each object in this tree, which is how the walk below reaches them. The texture
  // table is not part of it and has to be released and restored by hand.
  TMaster scene;
  auto* font = Make<TIndexedTextureFont>(scene, FontsDir + "\\F.itf");
  auto* rect = Make<TTexRect>(scene);
  rect->TexIndex = 5;
  rect->SetRectRotated(10, 10, 42, 42, 1);
  rect->UploadVertices();
  auto* tiles = Make<TTexRect256>(scene, 5, 5, "p.tga", true, 64);
  TTexLabelExParams lp;
  lp.Font = font;
  lp.Text = "AB\nA";
  auto* label = Make<TTexLabelEx>(scene, lp);
  auto* color = Make<TColorRect>(scene);
  color->SetRect(1, 2, 3, 4);
  color->SetCornerColors(1, 2, 3, 4);
  color->UploadVertices();

  std::vector<TVisual*> drawables = {rect, tiles, label, color};
  std::vector<std::vector<uint8_t>> before;
  for (TVisual* v : drawables) before.push_back(BufferBytes(*v));
  const float u2 = font->LetterRecs[1].U2;

  // The reset walk: every object's release, the device reset, every object's restore.
  auto walk = [&](bool restore) {
    // The root is handled first; NextInTree then moves node on and returns false once the tree is
    // done.
    TBasic* node = &scene;
    // The cast drops the result of RestoreDeviceObjects so that both arms of ?: are void, and one
    // loop serves both passes.
    do restore ? (void)node->RestoreDeviceObjects() : node->InvalidateDeviceObjects();
    while (scene.NextInTree(node));
  };
  walk(false);
  table.InvalidateDeviceObjects();
  for (TVisual* v : drawables) EXPECT_EQ(v->VertexBuffer, nullptr);
  EXPECT_EQ(font->Texture, nullptr);
  // Releasing the font empties its character set, so finding "AB?" again later shows that the font
  // was really loaded anew.
  EXPECT_EQ(font->Charset, "");
  plat::gfx::PresentParams pp;
  pp.BackBufferWidth = 800;
  pp.BackBufferHeight = 600;
  ASSERT_EQ(env.Mem->Reset(pp), 0);
  table.RestoreDeviceObjects();
  // Slot 5 is filled again from the same file before the tree is restored, so the texture rect
  // refers to is back in place.
  table.CreateTex(5, "a.tga");
  walk(true);

  for (size_t i = 0; i < drawables.size(); ++i) EXPECT_EQ(BufferBytes(*drawables[i]), before[i]) << i;
  EXPECT_EQ(font->Charset, "AB?");
  EXPECT_EQ(font->LetterRecs[1].U2, u2);
  EXPECT_NE(tiles->Tiles[0], nullptr);
  uint8_t* bits;
  int32_t pitch;
  ASSERT_EQ(DevLockTexture(tiles->Tiles[1].get(), bits, pitch), 0);
  uint32_t px;
  std::memcpy(&px, bits, 4);
  // The 100 x 40 picture gives two tiles of 64, and the second begins at picture column 64, row 0.
  // Its first texel carries that column shifted left by 12, where the first tile's would carry 0,
  // so each tile got its own part back.
  EXPECT_EQ(px, 0xFF000000u | (64 << 12));
  DevUnlockTexture(tiles->Tiles[1].get());
  EXPECT_EQ(env.Log(), "");
}

TEST(DrawCalls, FailedDeviceCallsAreLoggedAndSurvived) {
  RenderEnv env;
  env.Dir.Write("a.tga", TgaBytes(2, 2, {1, 2, 3, 4}));
  TTexArr table(0);

  // This is armed before the constructor because the buffer is created there; construction still
  // finishes, with a null VertexBuffer.
  env.Mem->FailCall("CreateVertexBuffer", plat::gfx::ERR_OUTOFVIDEOMEMORY);
  TTexRect r;
  EXPECT_EQ(r.VertexBuffer, nullptr);
  r.SetColor(0x12345678);  // an upload without a buffer does nothing
  DrawCalls(env, r);       // set-up, but no draw without a buffer
  EXPECT_EQ(env.Mem->CountCalls("DrawPrimitive"), 0);
  // The log holds the one creation error: neither the colour change nor the draw adds another for
  // the missing buffer.
  EXPECT_EQ(env.Log(), D3DErrorText(plat::gfx::ERR_OUTOFVIDEOMEMORY) + "\r\n");

  env.ClearLog();
  env.Mem->FailCall("LockRect", plat::gfx::ERR_INVALIDCALL);
  table.CreateTex(5, "a.tga");
  EXPECT_NE(table.Tex[5].Texture, nullptr);  // created, contents undefined
  EXPECT_EQ(env.Log(), D3DErrorText(plat::gfx::ERR_INVALIDCALL) + "\r\n");

  env.ClearLog();
  env.Mem->FailCall("CreateTexture", plat::gfx::ERR_OUTOFVIDEOMEMORY);
  table.CreateTex(6, "a.tga");
  // The width of 2 comes from the file, so only Texture tells whether the slot can be drawn; the
  // sizes do not.
  EXPECT_EQ(table.Tex[6].Texture, nullptr);
  EXPECT_EQ(table.Tex[6].TexWidth, 2);  // the sizes are still set
}

}  // namespace
