// Particles drawn on the OpenGL device with the sample data set's particle texture: the two
// passes read back, the reach of a burst at its first tick, and a screenshot of sample emitters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/uOptions.h"
#include "core/uRandom.h"
#include "core/uTime.h"
#include "render/uBlocks.h"
#include "render/uDebug.h"
#include "render/uPartMaster.h"
#include "render/uParticles.h"
#include "render/uTGA.h"
#include "render/uTex.h"
#include "tests/render/GlFixture.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::GlScreen;
using rendertest::RenderEnv;

namespace {

const std::filesystem::path kData = std::filesystem::path(SELV_BUILD_DIR) / "data";

// The OpenGL screen with the depot's blocks and the particle texture of the sample data set.
struct ParticleScreen {
  RenderEnv env{800, 600, false};
  GlScreen gl;
  TStateBlockDepot depot;
  std::unique_ptr<TTexArr> table;

  bool Open() {
    for (const char* sub : {"Textures", "Particles"})
      std::filesystem::create_directory_symlink(kData / sub, std::filesystem::path(env.Dir.Path()) / sub);
    if (!gl.Open(800, 600)) return false;
    StateBlockDepot = &depot;
    SetDefaultStates();
    depot.RestoreDeviceObjects();
    table = std::make_unique<TTexArr>(0);
    table->CreateTex(txParticles, "\\Textures\\Particles.tga");
    LoadUVFromFile(Dir + "\\Textures\\Particles.uv", ParticleUV, ParticleUVCount);
    return true;
  }
  ~ParticleScreen() { StateBlockDepot = nullptr; }

  std::vector<uint32_t> Frame(TMaster& m, uint32_t background) {
    gl.Clear(background);
    gl.Begin();
    m.Draw();
    gl.End();
    return gl.Read();
  }
};

// A burst of the glow sprite at the screen centre, in one pass.
TParticles* CentreBurst(TGamePartMaster& m, int blend, const char* colour, float bornRadius, float speed,
                        float size) {
  TParticles* e = m.AddBurst("@None.prt", 400, 300);
  char text[300];
  std::snprintf(text, sizeof text,
                "Queue 3\nBlend %d\nCount 300\nLifeTime 100\nBornRadius %g\nStartSpeed %g\nUVIndex 0\n"
                "Colors %s %s %s %s\nSize %g %g 0",
                blend, bornRadius, speed, colour, colour, colour, colour, size, size);
  e->LoadFromText(text);
  e->BuildTables();
  e->ResetPool();
  return e;
}

int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

TEST(ParticlesPixel, AdditiveBurstIsBrighterAtItsCentreThanTheAlphaPass) {
  if (!std::filesystem::exists(kData / "Textures")) GTEST_SKIP() << "no sample data set";
  ParticleScreen s;
  ASSERT_TRUE(s.Open()) << s.gl.Error;
  TimeFactor = TimeFactorSq = 1;
  uint32_t centre[2] = {};
  for (int blend : {0, 1}) {
    SetRandSeed(7);
    TGamePartMaster m;
    CentreBurst(m, blend, "80806040", 0.02f, 0.0005f, 0.4f);
    m.Update();
    const std::vector<uint32_t> px = s.Frame(m, 0xFF303030);
    centre[blend] = s.gl.At(px, 400, 300);
  }
  // The alpha pass tends to the particle colour, the additive one adds up past it.
  EXPECT_NEAR(Channel(centre[0], 16), 0x80, 12) << std::hex << centre[0];
  EXPECT_NEAR(Channel(centre[0], 0), 0x40, 12) << std::hex << centre[0];
  for (int sh : {16, 8, 0}) EXPECT_GT(Channel(centre[1], sh), Channel(centre[0], sh) + 40) << std::hex << centre[1];
  EXPECT_EQ(Channel(centre[1], 16), 0xFF);
}

TEST(ParticlesPixel, AtTickOneNothingIsLitBeyondBirthSquareSizeAndOneStep) {
  if (!std::filesystem::exists(kData / "Textures")) GTEST_SKIP() << "no sample data set";
  ParticleScreen s;
  ASSERT_TRUE(s.Open()) << s.gl.Error;
  TimeFactor = TimeFactorSq = 1;
  SetRandSeed(3);
  const float born = 0.1f, speed = 0.01f, size = 0.25f;
  TGamePartMaster m;
  CentreBurst(m, 1, "FFFFFFFF", born, speed, size);
  m.Update();
  const std::vector<uint32_t> px = s.Frame(m, 0xFF000000);
  const double u = UnitsPerPixel;
  // Half the birth square, one step, the quad's half side, and a pixel for the raster.
  const double reach = (born / 2 + speed) / u + size * 32 * 0.7071 + 1;
  double far = 0;
  int lit = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      if ((s.gl.At(px, x, y) & 0xFFFFFF) != 0) {
        ++lit;
        far = std::max({far, std::fabs(x + 0.5 - 400.5), std::fabs(y + 0.5 - 300.5)});
      }
  EXPECT_GT(lit, 500);
  EXPECT_LE(far, reach);
  EXPECT_GT(far, reach - 6) << "the burst fills its square";
}

TEST(ParticlesPixel, ScreenshotOfSampleEmittersAfterSixtyTicks) {
  if (!std::filesystem::exists(kData / "Particles")) GTEST_SKIP() << "no sample data set";
  ParticleScreen s;
  ASSERT_TRUE(s.Open()) << s.gl.Error;
  TimeFactor = TimeFactorSq = 1;
  SetRandSeed(2024);
  TGamePartMaster m;
  // Continuous emitters from the start; a trail that circles; bursts that start at tick 40.
  m.AddAreaEmitter("@Bubbles1.prt", 40, 560, 240, 590);
  m.AddAreaEmitter("@Bubbles2.prt", 560, 560, 760, 590);
  m.AddPointEmitter("@Fire3.prt", 400, 520);
  TParticles* trail = m.AddPointEmitter("@Fire.prt", 400, 120);
  trail->SetInterpolate(true);
  m.AddPointEmitter("@LitExpl2.prt", 650, 120);
  const char* bursts[] = {"@LittleExplosion_Red.prt", "@LittleExplosion_Blue.prt", "@LittleExplosion_Green.prt",
                          "@MoneyExpl.prt", "@Expl_Paint.prt", "@ArtMagic.prt", "@TimeOff.prt", "@LitExpl.prt"};
  for (int t = 0; t < 60; ++t) {
    if (t == 40)
      for (int i = 0; i < 8; ++i) m.AddBurst(bursts[i], 100 + 200 * (i % 4), 260 + 150 * (i / 4));
    const double a = t * 0.1;
    trail->MoveEmitter(PixelCentreX(150 + static_cast<int>(60 * std::cos(a))),
                       PixelCentreY(120 + static_cast<int>(60 * std::sin(a))));
    m.Update();
  }
  const std::vector<uint32_t> px = s.Frame(m, 0xFF101828);
  s.gl.SaveShot(px, "particles_60_ticks");
  EXPECT_EQ(s.env.Log(), "");
  // Every burst shows around its point.
  for (int i = 0; i < 8; ++i) {
    const int cx = 100 + 200 * (i % 4), cy = 260 + 150 * (i / 4);
    int lit = 0;
    for (int y = cy - 40; y <= cy + 40; ++y)
      for (int x = cx - 40; x <= cx + 40; ++x) lit += s.gl.At(px, x, y) != 0xFF101828u;
    EXPECT_GT(lit, 30) << bursts[i];
  }
}

}  // namespace
