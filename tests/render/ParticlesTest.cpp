// Particle files, emission modes, motion and quads of one emitter.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uRandom.h"
#include "core/uTime.h"
#include "render/uParticles.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::RenderEnv;

namespace {

// Makes an emitter from text alone, with no file name behind it. Only the values are read here. A
// test that steps the emitter must call BuildTables and then ResetPool before Update, and only
// then read Pool, DrawOrder or the quads.
std::unique_ptr<TParticles> FromText(const std::string& text) {
  auto e = std::make_unique<TParticles>();
  e->LoadFromText(text);
  return e;
}

// Both globals are set together because the square is a variable of its own. With one changed
// alone, gravity (scaled by the square) would no longer fit the other motion. They outlive a test,
// so each test that steps an emitter sets them first.
void SetTicks(float tf) {
  TimeFactor = tf;
  TimeFactorSq = tf * tf;
}

// Each case loads its text into a fresh emitter and checks the fields. The shared log must still
// be empty at the end, so unknown keys, cut-off numbers and missing values are all accepted
// without a line.
TEST(ParticleFile, KeysValuesAndConversionsFollowTheFileRules) {
  RenderEnv env;
  struct Case {
    const char* what;
    const char* text;
    std::function<void(const TParticles&)> check;
  };
  const Case cases[] = {
      {"dollar signs are removed from colours", "Colors $FF0000FF FF0000FF FF$0000$FF 80FFFFFF",
       [](const TParticles& e) {
         // The first three keys all reduce to FF0000FF, read as alpha, red, green, blue. The
         // fourth has alpha 0x80, which is 128 of 255.
         for (int k = 0; k < 3; ++k) {
           EXPECT_FLOAT_EQ(e.Colors[k].b, 1);
           EXPECT_FLOAT_EQ(e.Colors[k].a, 1);
           EXPECT_FLOAT_EQ(e.Colors[k].r, 0);
         }
         EXPECT_NEAR(e.Colors[3].a, 128 / 255.0, 1e-6);
       }},
      {"six digits leave alpha 0", "Colors FFFFFF", [](const TParticles& e) {
         // The value is read as 00FFFFFF, so the missing top byte becomes alpha 0, not opaque.
         EXPECT_FLOAT_EQ(e.Colors[0].a, 0);
         EXPECT_FLOAT_EQ(e.Colors[0].r, 1);
       }},
      {"keys are case-sensitive", "queue 1\nBLEND 1\nCount 4", [](const TParticles& e) {
         // The first two keys are not recognised, so Queue and Blend keep their defaults and only
         // Count is taken.
         EXPECT_EQ(e.Queue, pqOnTop);
         EXPECT_EQ(e.Blend, pbAlpha);
         EXPECT_EQ(e.Count, 4);
       }},
      {"booleans only for true and 1", "EnableAxisRotate True\nEnableCenterRotate 1", [](const TParticles& e) {
         EXPECT_FALSE(e.EnableAxisRotate);
         EXPECT_TRUE(e.EnableCenterRotate);
       }},
      {"a CR before the line feed is not part of the value", "EnableAxisRotate true\r\nLifeTime 7\r\n",
       [](const TParticles& e) {
         EXPECT_TRUE(e.EnableAxisRotate);
         EXPECT_EQ(e.LifeTime, 7);
       }},
      {"missing values read 0", "Wind\nSize 0.5\nGrav 0.25", [](const TParticles& e) {
         // Strength and angle both read 0 here. With Grav 0.25 the angle alone is missing, and cos
         // 0 = 1 puts the whole strength on x.
         EXPECT_EQ(e.WindStrength, 0);
         EXPECT_EQ(e.WindX, 0);
         EXPECT_FLOAT_EQ(e.Size[0], 0.5f);
         EXPECT_EQ(e.Size[1], 0);
         EXPECT_FLOAT_EQ(e.GravStrength, 0.25f);
         EXPECT_FLOAT_EQ(e.GravX, 0.25f);  // angle 0
       }},
      {"the last duplicate wins; comment lines are skipped", "Count 5\n; Count 9\n// Count 8\nCount 7\n\n",
       [](const TParticles& e) { EXPECT_EQ(e.Count, 7); }},
      {"runs of blanks are one separator, tabs are not", "   Queue    2   \nBlend\t1", [](const TParticles& e) {
         // The tab does not end the key, so the Blend line matches no key and the default stays.
         EXPECT_EQ(e.Queue, pqRandom);
         EXPECT_EQ(e.Blend, pbAlpha);
       }},
      {"numbers stop at a bad character", "Count 12abc\nBornRadius 0.5x\nStartSpeed -0.25", [](const TParticles& e) {
         EXPECT_EQ(e.Count, 12);
         EXPECT_FLOAT_EQ(e.BornRadius, 0.5f);
         EXPECT_FLOAT_EQ(e.StartSpeed, -0.25f);
       }},
      {"wind angle pi drifts towards -x", "Wind 0.001 3.14159", [](const TParticles& e) {
         // cos of the angle is -1. 3.14159 falls short of pi by about 2.7e-6, which leaves about
         // 2.7e-9 on y, hence the tolerance of 1e-8.
         EXPECT_NEAR(e.WindX, -0.001, 1e-9);
         EXPECT_NEAR(e.WindY, 0, 1e-8);
       }},
      {"without UVIndex the size scale is 0", "Size 1 1 0", [](const TParticles& e) {
         // The scale comes with the sprite, so a file that gives Size but no UVIndex has quads of
         // no extent.
         EXPECT_EQ(e.SizeScale, 0);
         EXPECT_EQ(e.SpriteU2, 0);
       }},
      {"UVIndex picks the sprite and sets the scale", "UVIndex 3", [](const TParticles& e) {
         EXPECT_EQ(e.SizeScale, 32);
         EXPECT_FLOAT_EQ(e.SpriteU1, 0.25f);
         EXPECT_FLOAT_EQ(e.SpriteV2, 0.5f);
       }},
  };
  // Must be written before the loop, since loading "UVIndex 3" takes its corners from this entry.
  ParticleUV[3] = {0.25f, 0.125f, 0.375f, 0.5f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check(*FromText(c.text));
  }
  EXPECT_EQ(env.Log(), "");
}

TEST(ParticleFile, OutOfRangeValuesAreLoggedAndMadeSafe) {
  RenderEnv env;
  auto big = FromText("Count 5000\nLifeTime 10");
  // Too large a Count is held to the pool size, 2048, while a negative one becomes 0.
  EXPECT_EQ(big->Count, kParticlePool);
  auto negative = FromText("Count -3\nLifeTime 10");
  EXPECT_EQ(negative->Count, 0);
  auto uv = FromText("UVIndex 300\nCount 2\nLifeTime 5");
  // A refused index changes nothing: UVIndex and the corners keep their starting zeros.
  EXPECT_EQ(uv->SpriteU2, 0);
  EXPECT_EQ(uv->UVIndex, 0);
  auto colour = FromText("Colors FFFFFFFFFFFFFFFFF");
  EXPECT_EQ(colour->Colors[0].a, 0);
  // Lines come in the order of the loads above and end without a file name, because text loaded
  // directly has none.
  EXPECT_EQ(env.Log(),
            "TParticles.LoadFromFile: Count 5000 is outside 0..2048\r\n"
            "TParticles.LoadFromFile: Count -3 is outside 0..2048\r\n"
            "TParticles.SetUVIndex: index 300 is outside 0..255\r\n"
            "TParticles.LoadFromFile: bad colour \"FFFFFFFFFFFFFFFFF\"\r\n");
  env.ClearLog();

  // LifeTime 0 has no age step: no particles in use, nothing divided by zero.
  SetTicks(1);
  // LifeTime is absent and so 0. BuildTables answers by setting Count to 0, which keeps the later
  // steps from needing an age step of 1 / LifeTime.
  auto still = FromText("Count 10\nPartsPerStep 3\nUVIndex 0");
  still->BuildTables();
  still->ResetPool();
  EXPECT_EQ(still->Count, 0);
  still->Update();
  EXPECT_EQ(still->AliveCount(), 0);
  // An emitter with nothing alive stays until Emitting is off; the next update then marks it dead.
  still->Emitting = false;
  still->Update();
  EXPECT_TRUE(still->Dead);
  EXPECT_EQ(env.Log(), "TParticles.BuildTables: LifeTime 0 is not positive\r\n");

  // Count written past the pool by a caller is held to it.
  big->BuildTables();
  big->ResetPool();
  // Written after the tables and the reset, so neither of them can correct it. Update and
  // WriteQuads have to apply the limit themselves.
  big->Count = 100000;
  big->Update();
  std::vector<TColorTexVertex> v(6 * kParticlePool);
  // The room passed, 1 << 20 quads, is far more than the vector holds. Only the pool limit keeps
  // the writing inside its 6 x 2048 vertices.
  EXPECT_EQ(big->WriteQuads(v.data(), 1 << 20), kParticlePool);

  // Bytes of every value survive loading.
  std::string junk;
  // 7919 is odd, so the product runs through all 256 byte values, each 16 times in 4096 steps,
  // with line feeds and zero bytes among them.
  for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 7919) & 0xFF));
  auto garbage = FromText(junk + "\nCount 99999999999999\nColors $$$$ zz\nSize 1e999 -1e999");
  garbage->BuildTables();
  garbage->ResetPool();
  garbage->Update();
  EXPECT_LE(garbage->InUse(), kParticlePool);
}

// Each case must give exactly one log line and leave the value as it was read. Queue -1 is kept as
// 255, for example, so code that uses Queue or Blend can meet values outside the named ones. The
// mark's bytes stand in a literal of their own because the hex escape would otherwise take the C
// of Count as another digit.
TEST(ParticleFile, ReadingsNoDescriptionMeansAreOneLineNamingTheFileAndKeptAsRead) {
  const struct {
    const char* what;
    std::string text;
    std::string line;  // after "TParticles.LoadFromFile: ", before the file's name
    // Null where the log line is all there is to test.
    std::function<void(const TParticles&)> check;
  } cases[] = {
      {"a byte-order mark", "\xEF\xBB\xBF" "Count 5\r\nLifeTime 9\r\n", "a UTF-8 byte-order mark stands before the first key",
       [](const TParticles& e) {
         EXPECT_EQ(e.Count, 0);  // the first key is not known with the mark before it
         EXPECT_EQ(e.LifeTime, 9);
       }},
      {"line ends of CR alone", "// bubbles\rCount 5\rLifeTime 9\r", "line ends of CR alone, read as one line",
       [](const TParticles& e) { EXPECT_EQ(e.Count, 0); }},
      {"Queue 7", "Queue 7", "Queue 7 is outside 0..3", [](const TParticles& e) { EXPECT_EQ(e.Queue, 7); }},
      {"Queue -1", "Queue -1", "Queue -1 is outside 0..3", [](const TParticles& e) { EXPECT_EQ(e.Queue, 255); }},
      {"Blend 2", "Blend 2", "Blend 2 is outside 0..1", [](const TParticles& e) { EXPECT_EQ(e.Blend, 2); }},
      {"PartsPerStep infinite", "PartsPerStep 1e999", "PartsPerStep inf is outside 0..2048",
       [](const TParticles& e) { EXPECT_TRUE(std::isinf(e.PartsPerStep)); }},
      {"PartsPerStep 1e6", "PartsPerStep 1000000", "PartsPerStep 1e+06 is outside 0..2048",
       [](const TParticles& e) { EXPECT_EQ(e.PartsPerStep, 1e6f); }},
      {"PartsPerStep negative", "PartsPerStep -2", "PartsPerStep -2 is outside 0..2048", nullptr},
      {"Size far out", "Size 0.5 5000 0", "Size 0.5 5000 0 is outside -100..100",
       [](const TParticles& e) { EXPECT_EQ(e.Size[1], 5000.0f); }},
      {"Size infinite", "Size -1e999 0.1 0", "Size -inf 0.1 0 is outside -100..100", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new environment for each case, so the log holds the lines of this load only.
    RenderEnv env;
    env.Dir.Write("Particles/@Odd.prt", c.text);
    TParticles e;
    const std::string file = Dir + "\\Particles\\@Odd.prt";
    e.LoadFromFile(file);
    EXPECT_EQ(env.Log(), "TParticles.LoadFromFile: " + c.line + " \"" + file + "\"\r\n");
    if (c.check) c.check(e);
  }
  // Values inside their ranges and the sample files' forms say nothing.
  RenderEnv env;
  // These are the limits themselves, which shows that the ranges include their ends.
  FromText("Queue 3\r\nBlend 1\r\nPartsPerStep 2048\r\nSize -100 100 0\r\n");
  EXPECT_EQ(env.Log(), "");
}

TEST(ParticleFile, AMissingFileIsLoggedAndLeavesAnEmptyEmitter) {
  RenderEnv env;
  TParticles e;
  e.LoadFromFile(Dir + "\\Particles\\@Nothing.prt");
  EXPECT_EQ(env.Log(), "TParticles.LoadFromFile: File not exists \"" + Dir + "\\Particles\\@Nothing.prt\"\r\n");
  e.BuildTables();  // a second line only for an emitter that has particles
  EXPECT_EQ(e.Count, 0);
  EXPECT_EQ(env.Log(), "TParticles.LoadFromFile: File not exists \"" + Dir + "\\Particles\\@Nothing.prt\"\r\n");
}

// The pool sets its entries up when they are first reached: they read as zeros before the reset
// and as dead after it, whether reached before or after; what was written stays.
TEST(ParticlePool, EntriesReachedLateReadAsTheResetLeftThem) {
  TParticlePool pool;
  EXPECT_EQ(pool[5].Age, 0.0f);
  EXPECT_EQ(pool[5].X, 0.0f);
  pool[3].X = 2.5f;
  pool[3].Age = 0.25f;
  pool.KillAll();
  // Entries 3 and 5 were reached before the reset, the others are reached here for the first time.
  // Both kinds must read 1.1, an age past 1 and therefore dead.
  for (int32_t i : {0, 3, 5, 6, 1000, kParticlePool - 1}) EXPECT_FLOAT_EQ(pool[i].Age, 1.1f) << i;
  // The reset touches the age only; a position written earlier survives it.
  EXPECT_FLOAT_EQ(pool[3].X, 2.5f);
  EXPECT_EQ(pool[1000].X, 0.0f);
  pool[kParticlePool - 1].Age = 0.5f;
  EXPECT_FLOAT_EQ(pool[kParticlePool - 1].Age, 0.5f);
  // Reached for the first time after the last entry was written, so the setting up does not depend
  // on entries being reached in rising order.
  EXPECT_FLOAT_EQ(pool[1500].Age, 1.1f);
}

TEST(ParticleTables, ColourKeysSplitTheLifeInThirdsAndSizeIsAHalfDiagonal) {
  RenderEnv env;
  auto e = FromText("Colors FF000000 FFFF0000 FF00FF00 FF0000FF\nSize 1 0 0\nUVIndex 0\nLifeTime 4\nCount 1");
  e->BuildTables();
  // One tick's share of the life: 1 / LifeTime = 1 / 4.
  EXPECT_FLOAT_EQ(e->AgeStep, 0.25f);
  // Entry i stands for age i / 256. Entry 84 is 84 / 256 x 3 = 0.984 of the way from black to red,
  // and 0.984 x 255 = 251 = FB.
  EXPECT_EQ(e->ColorByAge[0], 0xFF000000u);
  // Step 84 is the end of the first third (black to red at 0.984), 85 starts red to green at
  // 3 x (0.33203 - 0.33), 172 starts green to blue.
  EXPECT_EQ(e->ColorByAge[84], 0xFFFB0000u);
  EXPECT_EQ(e->ColorByAge[85], 0xFFFD0200u);
  // 172 / 256 = 0.6719, and 3 x (0.6719 - 0.67) = 0.0056. That leaves green at 254 and gives blue
  // 1.
  EXPECT_EQ(e->ColorByAge[172], 0xFF00FE01u);
  EXPECT_NE(e->ColorByAge[255], 0xFF0000FFu);  // the last key is approached, never reached
  // Without axis rotation a size of 1 is a square of half-side 32 px x 0.7071.
  EXPECT_FLOAT_EQ(e->SizeByAge[0], static_cast<float>(32 * UnitsPerPixel * 0.7071));
  // Entry 128 is age 0.5, half way from the first size, 1, to the second, 0.
  EXPECT_FLOAT_EQ(e->SizeByAge[128], static_cast<float>(0.5 * 32 * UnitsPerPixel * 0.7071));
  auto r = FromText("Size 1 1 0\nUVIndex 0\nLifeTime 4\nEnableAxisRotate 1");
  r->BuildTables();
  // With axis rotation the table holds the half diagonal itself, the radius the corners turn on,
  // so the factor 0.7071 is left out. The size stays 1 through the life because both its ends are
  // 1.
  EXPECT_FLOAT_EQ(r->SizeByAge[200], 32 * UnitsPerPixel);
}

// The runtime generator, drawn as the emitter draws it.
struct Lcg {
  // The state wraps at 32 bits, which is the generator's modulus, so it must stay unsigned and 32
  // bits wide.
  uint32_t s;
  float F() {
    s = s * 134775813u + 1u;
    return static_cast<float>(s / 4294967296.0);
  }
  // Takes the high half of state x n, which lies in 0..n-1. A state of half the range with n = 3
  // gives 1.5, cut to 1. The state moves on even when n is 1.
  int32_t R(int32_t n) {
    s = s * 134775813u + 1u;
    return static_cast<int32_t>((static_cast<uint64_t>(s) * n) >> 32);
  }
};

// Steps the emitter beside a small model of it that draws from its own copy of the generator. The
// model must draw in the emitter's order: the slot (random mode only), x, y, angle, speed. One
// draw more, fewer or in another place shifts every later value.
TEST(ParticleModes, FixedSeedGivesTheSameFieldTickByTick) {
  RenderEnv env;
  SetTicks(1);
  const char* base =
      "Count 3\nLifeTime 2\nBornRadius 0.1\nStartSpeed 0.01\nWind 0.001 3.14159\nGrav 0.0001 4.712389\n";
  struct Tick {
    std::vector<int> order;  // DrawOrder after the tick
    std::vector<int> born;   // pool indices born in the tick, in birth order (-1: by Random)
  };
  struct Case {
    const char* what;
    std::string extra;
    std::vector<Tick> ticks;
    bool deadAfter;  // the emitter ends in the tick after the last
  };
  // LifeTime 2 makes the age step 0.5, and a newborn is stepped in its birth tick, so it is dead
  // after its second. On top takes the first of the order and moves it to the end: 0 1 2 becomes 1
  // 2 0. Below takes the last and moves it to the front: 2 0 1.
  const Case cases[] = {
      {"on top: newborns written last",
       "Queue 0\nPartsPerStep 1",
       {{{1, 2, 0}, {0}}, {{2, 0, 1}, {1}}, {{0, 1, 2}, {2}}},
       false},
      {"below: newborns written first",
       "Queue 1\nPartsPerStep 1",
       {{{2, 0, 1}, {2}}, {{1, 2, 0}, {1}}, {{0, 1, 2}, {0}}},
       false},
      {"random: no reordering, dead slots picked at random",
       "Queue 2\nPartsPerStep 1",
       {{{0, 1, 2}, {-1}}, {{0, 1, 2}, {-1}}, {{0, 1, 2}, {-1}}},
       false},
      {"one-shot burst: all at once, then the emitter ends",
       "Queue 3\nPartsPerStep 0",
       {{{0, 1, 2}, {0, 1, 2}}, {{0, 1, 2}, {}}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = FromText(std::string(base) + c.extra);
    e->BuildTables();
    e->ResetPool();
    e->EmitterX = 0.2f;
    e->EmitterY = -0.1f;
    // Queue 3 alone would burst again whenever enough births are owed. OneShot is what lets the
    // emitter end after its first burst.
    if (c.extra.find("Queue 3") != std::string::npos) e->OneShot = true;
    // Seeded after the setup, so that the emitter and the model start from the same state at the
    // first tick.
    SetRandSeed(12345);
    Lcg rng{12345};
    struct P {
      // An age of 1.1 is how the reset leaves a slot, so the model starts with three dead ones.
      float x = 0, y = 0, vx = 0, vy = 0, gx = 0, gy = 0, age = 1.1f;
    } ref[3];
    std::vector<int> order = {0, 1, 2};
    for (size_t t = 0; t < c.ticks.size(); ++t) {
      SCOPED_TRACE("tick " + std::to_string(t + 1));
      e->Update();
      const Tick& tick = c.ticks[t];
      for (int b : tick.born) {
        if (b < 0) {  // the k-th free slot of the draw order, from k on
          std::vector<int> freeSlots;
          // Positions of the draw order are gathered, not pool indices, and the order is still
          // that of the previous tick. In the first tick all three are free, and the first draw
          // from seed 12345 is 0.385 of the range: 0.385 x 3 = 1.16, position 1.
          for (int k = 0; k < 3; ++k)
            if (ref[order[k]].age >= 1) freeSlots.push_back(k);
          b = order[freeSlots[rng.R(static_cast<int32_t>(freeSlots.size()))]];
        }
        P& p = ref[b];
        p.age = 0;
        // BornRadius is the full side of the birth square, so a particle starts at most 0.05 from
        // the emitter on either axis.
        p.x = 0.2f + (rng.F() - 0.5f) * 0.1f;
        p.y = -0.1f + (rng.F() - 0.5f) * 0.1f;
        const double a = rng.F() * 6.283185307179586;
        const float s = rng.F() * 0.01f;
        p.vx = static_cast<float>(std::cos(a) * s);
        p.vy = static_cast<float>(std::sin(a) * s);
        // A slot is used again, so the gravity speed its former particle gathered has to be
        // cleared.
        p.gx = p.gy = 0;
      }
      // Newborns are stepped too, in the tick of their birth.
      for (P& p : ref)
        if (p.age < 1) {
          // Position takes the gravity speed gathered before this tick, and the speed grows
          // afterwards. Gravity therefore first shows in a particle's second tick.
          p.x += (p.vx + e->WindX) + p.gx;
          p.y += (p.vy + e->WindY) + p.gy;
          p.gx += e->GravX;
          p.gy += e->GravY;
          p.age += 0.5f;
        }
      for (int k = 0; k < 3; ++k) EXPECT_EQ(e->DrawOrder[k], tick.order[k]) << "position " << k;
      for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(e->Pool[i].Age, ref[i].age) << "particle " << i;
        // Skips only slots never born, at 1.1. A particle that has just reached 1 was still moved
        // in this tick and is compared.
        if (ref[i].age > 1) continue;
        EXPECT_NEAR(e->Pool[i].X, ref[i].x, 1e-6) << "particle " << i;
        EXPECT_NEAR(e->Pool[i].Y, ref[i].y, 1e-6) << "particle " << i;
      }
      order = tick.order;
    }
    // Three births of four draws make 12. The random mode adds one draw for each slot it picks,
    // which makes 15.
    EXPECT_EQ(RandSeed, rng.s) << "every draw accounted for";
    e->Update();
    EXPECT_EQ(e->Dead, c.deadAfter);
  }
}

TEST(ParticleModes, OwedBirthsWaitForDeadSlotsAndBurstsRepeatWhenContinuous) {
  RenderEnv env;
  SetTicks(1);
  SetRandSeed(1);
  // Half a birth per tick: one birth every second tick.
  auto slow = FromText("Count 10\nLifeTime 100\nPartsPerStep 0.5");
  slow->BuildTables();
  slow->ResetPool();
  std::vector<int> alive;
  for (int t = 0; t < 6; ++t) {
    slow->Update();
    alive.push_back(slow->AliveCount());
  }
  // The debt goes 0.5, 1, 0.5, 1 and so on, and a particle is born in each tick where it reaches a
  // whole one.
  EXPECT_EQ(alive, (std::vector<int>{0, 1, 1, 2, 2, 3}));

  // All alive: the debt grows and is paid, up to the dead, once particles die.
  auto full = FromText("Count 4\nLifeTime 3\nPartsPerStep 4");
  full->BuildTables();
  full->ResetPool();
  full->Update();  // 4 born, debt 0
  full->Update();  // none dead: debt 4
  EXPECT_EQ(full->AliveCount(), 4);
  EXPECT_FLOAT_EQ(full->BornAccum, 4);
  full->Update();  // debt 8 while the four die in this tick
  EXPECT_FLOAT_EQ(full->BornAccum, 8);
  full->Update();  // all four reborn, debt 4 left
  EXPECT_EQ(full->AliveCount(), 4);
  // The fourth tick adds 4 to the 8 owed and pays for the four dead slots: 12 - 4 = 8.
  EXPECT_FLOAT_EQ(full->BornAccum, 8);

  // The same burst file used continuously bursts again, restarting living particles.
  auto again = FromText("Queue 3\nCount 5\nLifeTime 100\nPartsPerStep 1");
  again->BuildTables();
  again->ResetPool();
  again->Update();
  EXPECT_EQ(again->AliveCount(), 5);
  for (int t = 0; t < 3; ++t) again->Update();
  // Born in the first tick and stepped in each of the four: 4 x 0.01.
  EXPECT_NEAR(again->Pool[0].Age, 0.04f, 1e-6);
  again->Update();  // debt reaches 5 again
  // The burst sets a particle that was still alive back to age 0, and the step of the same tick
  // takes it to 0.01.
  EXPECT_FLOAT_EQ(again->Pool[0].Age, 0.01f);
  EXPECT_TRUE(again->Emitting);

  // Count 0: shows nothing; once not emitting it ends at the next update.
  auto none = FromText("Count 0\nLifeTime 10\nPartsPerStep 5");
  none->BuildTables();
  none->ResetPool();
  none->Update();
  // An emitter with nothing to show is kept as long as it is emitting.
  EXPECT_FALSE(none->Dead);
  none->Emitting = false;
  none->Update();
  EXPECT_TRUE(none->Dead);
}

TEST(ParticleModes, TimeFactorScalesMotionRotationAndAgeAndColourFollowsTheAgeBeforeItsStep) {
  RenderEnv env;
  SetTicks(2);
  SetRandSeed(8);
  auto e = FromText(
      "Queue 3\nCount 1\nLifeTime 10\nWind 0.001 0\nGrav 0.0001 1.570796\nUVIndex 0\nSize 1 0 0\n"
      "Colors FF000000 FFFFFFFF FFFFFFFF FFFFFFFF\nEnableAxisRotate 1\nAxisRotate 0.5 1.5 0\n"
      "EnableCenterRotate 1\nCenterRotate 0 2 0 0.1 0.3");
  e->BuildTables();
  e->ResetPool();
  e->OneShot = true;
  e->Update();
  // A copy, because the next update overwrites the pool entry. The later one can be a reference.
  const TParticle p1 = e->Pool[0];
  const float vx = p1.VX;
  e->Update();
  const TParticle& p = e->Pool[0];
  EXPECT_FLOAT_EQ(p.Age, 0.4f);                            // 0.1 a tick, two ticks a frame
  // The second frame begins at age 0.2, so the index is 51 although the age ends at 0.4. The first
  // frame begins at age 0 and shows the first key, black.
  EXPECT_EQ(p.ColorIndex, RoundHalfEven(0.2 * 255));       // the age before this frame's step
  EXPECT_EQ(p.Color, e->ColorByAge[p.ColorIndex]);
  EXPECT_EQ(p1.Color, 0xFF000000u);
  EXPECT_FLOAT_EQ(p.AxisAngle, 0.5f + 4 * 0.1f);           // 1 radian over the life
  // From 0.1 to 0.3 over ten ticks is 0.02 a tick, and two frames of two ticks give 0.18.
  EXPECT_FLOAT_EQ(p.CenterRadius, 0.1f + 4 * 0.02f);
  EXPECT_NEAR(p.CenterAngle - p1.CenterAngle, 2 * 0.2f, 1e-6);
  // Own speed and wind are both multiplied by the time factor, 2.
  EXPECT_NEAR(p.X - p1.X, (vx + 0.001f) * 2, 1e-7);
  // Gravity gathered in the first frame (4 x 0.0001 up) moves the particle in the second.
  EXPECT_NEAR(p.Y - p1.Y, p1.VY * 2 + 0.0004f, 1e-7);
  // Each frame adds 0.0001 x 4, the square of the time factor, so two frames give 0.0008.
  EXPECT_NEAR(p.GravVY, 0.0008f, 1e-8);
  // Puts the shared factor back, since it would otherwise stay at 2 for code that runs later and
  // does not set it.
  SetTicks(1);
}

// The text has no birth square, speed, wind or gravity, so any spread along x comes from
// interpolation alone. Without it all 50 particles would be born at 0.5 and the lower bound would
// fail.
TEST(ParticleModes, InterpolatedBirthsLieOnTheLastMove) {
  RenderEnv env;
  SetTicks(1);
  SetRandSeed(99);
  auto e = FromText("Count 50\nLifeTime 100\nPartsPerStep 50");
  e->BuildTables();
  e->ResetPool();
  e->EmitterX = -0.5f;
  e->SetInterpolate(true);
  e->MoveEmitter(0.5f, 0);
  e->Update();
  // Starting values beyond the path's ends, -0.5 and 0.5, so the first particle replaces both.
  float lo = 1, hi = -1;
  for (int i = 0; i < 50; ++i) {
    lo = std::min(lo, e->Pool[i].X);
    hi = std::max(hi, e->Pool[i].X);
    EXPECT_FLOAT_EQ(e->Pool[i].Y, 0);
  }
  EXPECT_LT(lo, -0.3f);
  EXPECT_GT(hi, 0.3f);
}

TEST(ParticleQuads, CornersFollowSizeRotationAndCentreRotation) {
  RenderEnv env;
  SetTicks(1);
  ParticleUV[1] = {0.1f, 0.2f, 0.3f, 0.4f};
  struct Case {
    const char* what;
    const char* text;
    // P1 is the top left corner and P4 the bottom right, found at vertices 0 and 5 of the quad.
    float ax, ay, bx, by;  // expected P1 and P4 relative to the particle
  };
  const float h = 32 * UnitsPerPixel;  // Size 1 with rotation: half-diagonal
  // 0.7071 is the sine and cosine of 45 degrees: a half diagonal of 32 pixels gives a half side of
  // about 22.6.
  const float s = static_cast<float>(h * 0.7071);
  const Case cases[] = {
      {"upright square", "Size 1 1 0", -s, s, s, -s},
      {"rotation at angle 0: a diamond", "Size 1 1 0\nEnableAxisRotate true\nAxisRotate 0 0 0", -h, 0, h, 0},
      {"centre rotation moves the quad", "Size 1 1 0\nEnableCenterRotate true\nCenterRotate 0 0 0 0.5 0.5", -s, s, s,
       -s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = FromText(std::string(c.text) + "\nUVIndex 1\nCount 2\nLifeTime 10\nQueue 3\nColors FF102030");
    e->BuildTables();
    e->ResetPool();
    e->OneShot = true;
    e->Update();
    e->Pool[1].Age = 1.5f;  // dead: colour 0, nothing else written
    // The filler 7 shows which fields were written and which were left alone.
    std::vector<TColorTexVertex> v(12, TColorTexVertex{7, 7, 7, 0xFFFFFFFF, 7, 7});
    // The second argument counts quads, not vertices. The vector has room for two, and Count 2
    // keeps the writing within it. The dead particle is counted in the result.
    ASSERT_EQ(e->WriteQuads(v.data(), 10), 2);
    const TParticle& p = e->Pool[e->DrawOrder[0]];
    float cx = p.X, cy = p.Y;
    if (e->EnableCenterRotate) {
      // Both radii in the text are 0.5, so the quad's centre lies 0.5 from the particle's position
      // at any age.
      cx += std::cos(p.CenterAngle) * 0.5f;
      cy += std::sin(p.CenterAngle) * 0.5f;
    }
    EXPECT_NEAR(v[0].X - cx, c.ax, 1e-6);
    EXPECT_NEAR(v[0].Y - cy, c.ay, 1e-6);
    EXPECT_NEAR(v[5].X - cx, c.bx, 1e-6);
    EXPECT_NEAR(v[5].Y - cy, c.by, 1e-6);
    // The triangles are P1 P2 P3 and P2 P3 P4, so vertices 1 and 3 are the top right corner, 2 and
    // 4 the bottom left.
    EXPECT_EQ(v[1].X, v[3].X);
    EXPECT_EQ(v[2].Y, v[4].Y);
    EXPECT_EQ(v[0].Z, 7);  // z is never written
    EXPECT_EQ(v[0].Color, 0xFF102030u);
    EXPECT_FLOAT_EQ(v[0].U, 0.1f);
    EXPECT_FLOAT_EQ(v[1].U, 0.3f);
    EXPECT_FLOAT_EQ(v[2].V, 0.4f);
    EXPECT_FLOAT_EQ(v[5].V, 0.4f);
    // The dead particle's quad gets colour 0 on all six vertices, while its positions keep what
    // the buffer held.
    for (int i = 6; i < 12; ++i) {
      EXPECT_EQ(v[i].Color, 0u);
      EXPECT_EQ(v[i].X, 7);
    }
  }
}

TEST(ParticleSampleData, EveryParticleFileOfTheDataSetLoadsCleanly) {
  const std::filesystem::path data = std::filesystem::path(SELV_BUILD_DIR) / "data" / "Particles";
  if (!std::filesystem::exists(data)) GTEST_SKIP() << "no sample data set in " << data;
  RenderEnv env;
  int files = 0;
  for (const auto& f : std::filesystem::directory_iterator(data)) {
    const std::string name = f.path().filename().string();
    SCOPED_TRACE(name);
    ASSERT_EQ(name.substr(0, 1), "@");
    TParticles e;
    e.LoadFromFile(f.path().string());
    // Must come before the checks: it fills SizeByAge, and for a LifeTime of 0 it would log and
    // clear Count.
    e.BuildTables();
    EXPECT_GT(e.LifeTime, 0);
    EXPECT_GT(e.Count, 0);
    EXPECT_LE(e.Count, kParticlePool);
    // The scale is 0 until a sprite is chosen, so this shows that the file names a UVIndex in
    // range.
    EXPECT_EQ(e.SizeScale, 32);
    EXPECT_TRUE(e.Blend == pbAlpha || e.Blend == pbAdditive);
    // Loading keeps a Queue outside 0..3 as it was read, so the range has to be tested here.
    EXPECT_LE(e.Queue, pqBurst);
    EXPECT_GT(e.SizeByAge[0], 0);
    ++files;
  }
  // Keeps the test from passing on an empty or partly filled folder, where the loop would check
  // little or nothing.
  EXPECT_EQ(files, 25);
  EXPECT_EQ(env.Log(), "");
}

}  // namespace
