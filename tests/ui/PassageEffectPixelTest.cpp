// The window capture and the fade read back from the OpenGL device (under Xvfb with Mesa).
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/uMaster.h"
#include "core/uPaths.h"
#include "core/uTime.h"
#include "render/uBlocks.h"
#include "render/uTGA.h"
#include "render/uVisual.h"
#include "render/uVisualTiles.h"
#include "render/uWindowCapture.h"
#include "tests/render/GlFixture.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/TestSupport.h"
#include "ui/uGroup.h"
#include "ui/uPassageEffect.h"

using namespace selv;
using rendertest::GlScreen;
using rendertest::RenderEnv;
using rendertest::TgaBytes;

namespace {

constexpr uint32_t kTopLeft = 0xFFE01010, kTopRight = 0xFF10E010, kBottomLeft = 0xFF1010E0, kBottomRight = 0xFFF0F0F0;
constexpr uint32_t kNewScreen = 0xFF806040;

// 800 x 600 in four coloured quarters, so that the row order shows.
std::vector<uint32_t> Quarters() {
  std::vector<uint32_t> p(800 * 600);
  for (int32_t y = 0; y < 600; ++y)
    for (int32_t x = 0; x < 800; ++x)
      p[y * 800 + x] = y < 300 ? (x < 400 ? kTopLeft : kTopRight) : (x < 400 ? kBottomLeft : kBottomRight);
  return p;
}

struct GlPassage {
  RenderEnv env{800, 600, false};
  GlScreen gl;
  TStateBlockDepot depot;
  testsupport::Override<bool> transitions{ScreenTransitions, true};
  testsupport::Override<float> tf{TimeFactor, 1.0f};

  bool Open() {
    if (!gl.Open(800, 600)) return false;
    StateBlockDepot = &depot;
    SetDefaultStates();
    depot.RestoreDeviceObjects();
    return true;
  }
  ~GlPassage() { StateBlockDepot = nullptr; }

  // One whole frame of the scene, presented; the back buffer read after the present.
  std::vector<uint32_t> Show(TMaster& scene) {
    gl.Clear(0xFF000000);
    gl.Begin();
    scene.Draw();
    gl.End();
    gl.Dev->Present();
    return gl.Read();
  }
};

int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// The old colour over the new with alpha a of 255, per channel within 2.
void ExpectBlend(uint32_t got, uint32_t oldColor, uint32_t newColor, int a) {
  for (int s : {0, 8, 16}) {
    int want = (Channel(oldColor, s) * a + Channel(newColor, s) * (255 - a) + 127) / 255;
    EXPECT_NEAR(Channel(got, s), want, 2) << std::hex << got << " channel " << s;
  }
}

TEST(PassageEffectPixels, CaptureHoldsTheFrameShownAndTheNewScreenFadesInFromIt) {
  GlPassage p;
  ASSERT_TRUE(p.Open()) << p.gl.Error;
  p.env.Dir.Write("Textures/Old.tga", TgaBytes(800, 600, Quarters()));
  p.env.Dir.Write("Textures/New.tga", TgaBytes(800, 600, std::vector<uint32_t>(800 * 600, kNewScreen)));

  // The old screen's last frame, shown; the switch captures it after the present.
  {
    TMaster old;
    Make<TTexRect256>(old, 0, 0, TexturesDir + "\\Old.tga", false, 128)->StateBlock1 = sbColor_T;
    p.Show(old);
  }
  ASSERT_TRUE(CaptureWindowToTga(CaptureFileName()));
  TTgaImage file;
  LoadTga(CaptureFileName(), file, 0);
  ASSERT_EQ(file.Width, 800);
  ASSERT_EQ(file.Height, 600);
  EXPECT_EQ(file.At(10, 10), kBottomLeft);  // the file's first row is the screen's bottom row
  EXPECT_EQ(file.At(790, 10), kBottomRight);
  EXPECT_EQ(file.At(10, 590), kTopLeft);
  EXPECT_EQ(file.At(790, 590), kTopRight);

  // The new screen: its own picture, then the effect as its last child. It updates once, then draws.
  TMaster screen;
  Make<TTexRect256>(screen, 0, 0, TexturesDir + "\\New.tga", false, 128)->StateBlock1 = sbColor_T;
  AddPassageEffect(screen);
  ASSERT_NE(PassageEffect, nullptr);
  screen.Update();
  const int firstAlpha = static_cast<int>(PassageEffect->Image->Color >> 24);
  EXPECT_EQ(firstAlpha, 246);
  auto first = p.Show(screen);
  const struct {
    int32_t x, y;
    uint32_t old;
  } spots[] = {{5, 5, kTopLeft}, {795, 5, kTopRight}, {5, 595, kBottomLeft}, {795, 595, kBottomRight},
               {399, 299, kTopLeft}, {400, 300, kBottomRight}};
  for (const auto& s : spots) ExpectBlend(p.gl.At(first, s.x, s.y), s.old, kNewScreen, firstAlpha);

  int frames = 1;
  while (PassageEffect && frames < 100) {
    screen.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 30);
  auto last = p.Show(screen);
  for (const auto& s : spots) EXPECT_EQ(p.gl.At(last, s.x, s.y), kNewScreen) << s.x << "," << s.y;
  EXPECT_FALSE(FileExists(CaptureFileName()));
}

}  // namespace
