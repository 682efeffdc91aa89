// The particle visual's buffer and passes on the memory device, and the game master's factories.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/uOptions.h"
#include "core/uRandom.h"
#include "core/uTime.h"
#include "render/uParticleFile.h"
#include "render/uPartMaster.h"
#include "render/uParticles.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::RenderEnv;

namespace {

// An emitter of count particles, all alive, with its blend and a colour that names it.
TParticles* AddAlive(TPartMaster& m, int count, int blend, uint32_t colour) {
  auto* e = Make<TParticles>(m);
  char text[160];
  std::snprintf(text, sizeof text, "Count %d\nLifeTime 100\nQueue 3\nBlend %d\nUVIndex 0\nSize 1 1 0\nColors %08X",
                count, blend, colour);
  e->LoadFromText(text);
  e->BuildTables();
  e->ResetPool();
  e->OneShot = true;
  return e;
}

// One frame's draw inside a scene.
void DrawFrame(RenderEnv& env, TMaster& m) {
  env.Mem->BeginScene();
  m.Draw();
  env.Mem->EndScene();
}

int CountLines(const std::string& log, const std::string& line) {
  int n = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
  return n;
}

TEST(PartVisual, AlphaEmittersComeFirstThenAdditiveOnesInChildOrder) {
  RenderEnv env;
  TimeFactor = TimeFactorSq = 1;
  TPartMaster m;
  EXPECT_EQ(m.FirstChild, m.PartVisual);
  EXPECT_EQ(m.PartVisual->VertexCount, 6 * 16384);
  AddAlive(m, 2, pbAdditive, 0xFF0000B1);
  AddAlive(m, 3, pbAdditive, 0xFF0000B2);
  AddAlive(m, 4, pbAlpha, 0xFF0000A0);
  m.Update();
  env.Mem->ClearCalls();
  DrawFrame(env, m);
  TPartVisual& v = *m.PartVisual;
  EXPECT_EQ(v.Quads1, 4);
  EXPECT_EQ(v.Quads2, 5);
  const TColorTexVertex* q = v.VerticesAs<TColorTexVertex>();
  std::vector<uint32_t> quadColours;
  for (int i = 0; i < 9; ++i) quadColours.push_back(q[6 * i].Color & 0xFF);
  EXPECT_EQ(quadColours, (std::vector<uint32_t>{0xA0, 0xA0, 0xA0, 0xA0, 0xB1, 0xB1, 0xB2, 0xB2, 0xB2}));
  // One lock of the used part, then two draws with the additive factors set in between.
  std::vector<std::string> draws;
  for (const std::string& c : env.Mem->Calls)
    if (c.rfind("DrawPrimitive", 0) == 0 || c.rfind("VB.Lock", 0) == 0 || c.find("SetRenderState(19") == 0 ||
        c.find("SetRenderState(20") == 0)
      draws.push_back(c);
  ASSERT_GE(draws.size(), 5u);
  EXPECT_NE(draws[0].find("1296"), std::string::npos) << draws[0];  // 9 quads x 144 bytes
  EXPECT_EQ(draws[1], "DrawPrimitive(4, 0, 8)");
  EXPECT_EQ(draws[2], "SetRenderState(19, 5)");
  EXPECT_EQ(draws[3], "SetRenderState(20, 2)");
  EXPECT_EQ(draws[4], "DrawPrimitive(4, 24, 10)");
  EXPECT_EQ(env.Log(), "");
}

TEST(PartVisual, DeadParticlesStillTakeTheirQuadsWithColourZero) {
  RenderEnv env;
  TimeFactor = TimeFactorSq = 1;
  TPartMaster m;
  TParticles* e = AddAlive(m, 100, pbAlpha, 0xFFFFFFFF);
  m.Update();
  for (int i = 3; i < 100; ++i) e->Pool[i].Age = 1.5f;
  DrawFrame(env, m);
  EXPECT_EQ(m.PartVisual->Quads1, 100);
  int zero = 0;
  const TColorTexVertex* q = m.PartVisual->VerticesAs<TColorTexVertex>();
  for (int i = 0; i < 600; ++i) zero += q[i].Color == 0;
  EXPECT_EQ(zero, 97 * 6);
}

TEST(PartVisual, AnEmptyMasterDrawsNothingAndAFullOneStopsAtTheBuffer) {
  RenderEnv env;
  TimeFactor = TimeFactorSq = 1;
  {
    TPartMaster empty;
    env.Mem->ClearCalls();
    DrawFrame(env, empty);
    EXPECT_EQ(env.Mem->CountCalls("DrawPrimitive"), 0);
  }
  TPartMaster m;
  // 17 x 1024 quads: one emitter too many. The additive one added last loses its quads.
  for (int i = 0; i < 16; ++i) AddAlive(m, 1024, pbAlpha, 0xFF000000u | i);
  TParticles* late = AddAlive(m, 1024, pbAdditive, 0xFFFFFFFF);
  m.Update();
  DrawFrame(env, m);
  DrawFrame(env, m);
  EXPECT_EQ(m.PartVisual->Quads1, 16384);
  EXPECT_EQ(m.PartVisual->Quads2, 0);
  EXPECT_EQ(m.PartVisual->Vertices.size(), 6u * 16384 * sizeof(TColorTexVertex));
  EXPECT_EQ(CountLines(env.Log(), "TPartVisual.FillPeaks: RectCount is above maximal value\r\n"), 2);
  // Once there is room again the message stops and the additive quads come back.
  m.RemoveChild(m.PartVisual->Next, false);
  env.ClearLog();
  DrawFrame(env, m);
  EXPECT_EQ(m.PartVisual->Quads1, 15 * 1024);
  EXPECT_EQ(m.PartVisual->Quads2, 1024);
  EXPECT_EQ(env.Log(), "");
  (void)late;
}

TEST(PartVisual, EmittersEndThemselvesAndLeaveTheMaster) {
  RenderEnv env;
  TimeFactor = TimeFactorSq = 1;
  TPartMaster m;
  TParticles* e = AddAlive(m, 5, pbAlpha, 0xFFFFFFFF);
  e->LifeTime = 2;
  e->BuildTables();
  e->ResetPool();
  for (int t = 0; t < 2; ++t) m.Update();  // burst at age 0.5, then all at age 1
  EXPECT_EQ(m.ChildCount, 2);
  m.Update();
  EXPECT_EQ(m.ChildCount, 1);
  DrawFrame(env, m);
  EXPECT_EQ(m.PartVisual->Quads1, 0);
}

// The particle list as bytes.
std::vector<uint8_t> ListBytes(const TPartVisual& v) { return {v.Vertices.data(), v.Vertices.data() + v.Vertices.size()}; }

// Two emitters at work, then frozen: no step, no move. The frozen frames write and send nothing,
// and draw what the last gathering drew.
TEST(PartVisual, AFrozenMasterWritesAndSendsNothing) {
  RenderEnv env;
  TimeFactor = TimeFactorSq = 1;
  SetRandSeed(7);
  TPartMaster m;
  TParticles* a = AddAlive(m, 40, pbAlpha, 0xFF0000A0);
  a->EnableAxisRotate = a->EnableCenterRotate = true;
  a->StartSpeed = 0.01f;
  AddAlive(m, 30, pbAdditive, 0xFF0000B0);
  for (int t = 0; t < 3; ++t) m.Update();
  env.Mem->ClearCalls();
  DrawFrame(env, m);
  const std::vector<uint8_t> held = ListBytes(*m.PartVisual);
  std::vector<std::string> first;
  for (const std::string& c : env.Mem->Calls)
    if (c.rfind("VB.", 0) != 0) first.push_back(c);
  for (int frame = 0; frame < 5; ++frame) {
    env.Mem->ClearCalls();
    DrawFrame(env, m);
    EXPECT_EQ(env.Mem->CountCalls("VB.Lock"), 0) << "frame " << frame;
    EXPECT_EQ(env.Mem->Calls, first) << "frame " << frame;
  }
  EXPECT_TRUE(ListBytes(*m.PartVisual) == held);
  EXPECT_EQ(m.PartVisual->Quads1, 40);
  EXPECT_EQ(m.PartVisual->Quads2, 30);
  EXPECT_EQ(env.Log(), "");
}

// Each change in turn after a frozen frame: the quads are written and sent again exactly when
// they can differ, and the list then holds what a gathering from scratch gives.
TEST(PartVisual, EveryChangeOfAnEmitterOrOfTheSetWritesAgain) {
  struct Case {
    const char* what;
    std::function<void(TPartMaster&, TParticles&)> change;
    bool written;
  };
  const std::vector<Case> cases = {
      {"nothing", [](TPartMaster&, TParticles&) {}, false},
      {"a step of the master", [](TPartMaster& m, TParticles&) { m.Update(); }, true},
      {"a step of one emitter", [](TPartMaster&, TParticles& e) { e.Update(); }, true},
      {"a move", [](TPartMaster&, TParticles& e) { e.MoveEmitter(0.1f, 0.2f); }, true},
      {"the pool written, then touched", [](TPartMaster&, TParticles& e) { e.Pool[0].X += 0.5f, e.Touch(); }, true},
      {"the tables built again", [](TPartMaster&, TParticles& e) { e.Size[0] = 2, e.BuildTables(); }, true},
      {"the sprite", [](TPartMaster&, TParticles& e) { e.SetUVIndex(1); }, true},
      {"Count written", [](TPartMaster&, TParticles& e) { e.Count = 5; }, true},
      {"Blend written", [](TPartMaster&, TParticles& e) { e.Blend = pbAdditive; }, true},
      {"axis rotation switched on", [](TPartMaster&, TParticles& e) { e.EnableAxisRotate = true; }, true},
      {"centre rotation switched on", [](TPartMaster&, TParticles& e) { e.EnableCenterRotate = true; }, true},
      {"a sprite corner written", [](TPartMaster&, TParticles& e) { e.SpriteU2 = 0.75f; }, true},
      {"an emitter gone", [](TPartMaster& m, TParticles& e) { m.RemoveChild(&e, false); }, true},
      {"an emitter added", [](TPartMaster& m, TParticles&) { AddAlive(m, 3, pbAlpha, 0xFF0000C0); }, true},
      {"the order of the emitters", [](TPartMaster& m, TParticles& e) { m.MoveToEnd(&e); }, true},
      {"MaxQuads", [](TPartMaster& m, TParticles&) { m.PartVisual->MaxQuads = 20; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderEnv env;
    TimeFactor = TimeFactorSq = 1;
    SetRandSeed(11);
    TPartMaster m;
    TParticles* e = AddAlive(m, 12, pbAlpha, 0xFF0000A0);
    e->StartSpeed = 0.01f;
    AddAlive(m, 6, pbAdditive, 0xFF0000B0);
    m.Update();
    DrawFrame(env, m);
    DrawFrame(env, m);
    c.change(m, *e);
    env.Mem->ClearCalls();
    DrawFrame(env, m);
    EXPECT_EQ(env.Mem->CountCalls("VB.Lock"), c.written ? 1 : 0);
    const std::vector<uint8_t> now = ListBytes(*m.PartVisual);
    const int32_t q1 = m.PartVisual->Quads1, q2 = m.PartVisual->Quads2;
    // A gathering from scratch: every emitter touched.
    for (TBasic* k = m.FirstChild; k; k = k->Next)
      if (auto* p = dynamic_cast<TParticles*>(k)) p->Touch();
    DrawFrame(env, m);
    EXPECT_TRUE(now == ListBytes(*m.PartVisual)) << "the list differs from a gathering from scratch";
    EXPECT_EQ(q1, m.PartVisual->Quads1);
    EXPECT_EQ(q2, m.PartVisual->Quads2);
  }
}

// A lock the buffer refuses leaves the buffer behind the list: the next frame, frozen or not,
// sends the quads again.
TEST(PartVisual, AQuadsUploadThatFailedIsMadeAtTheNextFrame) {
  RenderEnv env;
  TimeFactor = TimeFactorSq = 1;
  TPartMaster m;
  AddAlive(m, 4, pbAlpha, 0xFF0000A0);
  m.Update();
  env.Mem->FailCall("VB.Lock", plat::gfx::ERR_FAIL);
  DrawFrame(env, m);
  env.Mem->ClearCalls();
  DrawFrame(env, m);
  EXPECT_EQ(env.Mem->CountCalls("VB.Lock"), 1);
  env.Mem->ClearCalls();
  DrawFrame(env, m);
  EXPECT_EQ(env.Mem->CountCalls("VB.Lock"), 0);
  env.ClearLog();
}

TEST(GamePartMaster, FactoriesLoadByNameAndPlace) {
  RenderEnv env;
  env.Dir.Write("Particles/@Spark.prt", "Count 8\r\nLifeTime 20\r\nQueue 3\r\nUVIndex 0\r\n");
  TGamePartMaster m;
  TParticles* point = m.AddPointEmitter("@Spark.prt", 0, 0);
  // The centre of the top-left pixel of the back buffer.
  EXPECT_FLOAT_EQ(point->EmitterX, WorldLeft + HalfPixel);
  EXPECT_FLOAT_EQ(point->EmitterY, WorldTop - HalfPixel);
  EXPECT_FALSE(point->OneShot);
  EXPECT_EQ(point->Count, 8);
  EXPECT_FLOAT_EQ(point->BornAccum, 8);  // a burst file owes its burst
  TParticles* burst = m.AddBurst("@Spark.prt", 400, 300);
  EXPECT_TRUE(burst->OneShot);
  EXPECT_NEAR(burst->EmitterX, HalfPixel, 1e-7);
  EXPECT_NEAR(burst->EmitterY, -HalfPixel, 1e-7);
  TParticles* moving = m.AddMovingBurst("@Spark.prt", 0.25f, -0.5f);
  EXPECT_TRUE(moving->OneShot);
  EXPECT_EQ(moving->EmitterX, 0.25f);
  EXPECT_EQ(moving->EmitterY, -0.5f);
  EXPECT_EQ(moving->PrevEmitterX, 0);  // the factories leave the previous position alone
  TParticles* area = m.AddAreaEmitter("@Spark.prt", 10, 20, 109, 39);
  EXPECT_FALSE(area->OneShot);
  EXPECT_TRUE(area->BornInRect);
  EXPECT_FLOAT_EQ(area->BirthWidth, 100 * UnitsPerPixel);
  EXPECT_FLOAT_EQ(area->BirthHeight, 20 * UnitsPerPixel);
  EXPECT_FLOAT_EQ(area->EmitterX, PixelCentreX(10) + 50 * UnitsPerPixel);
  EXPECT_FLOAT_EQ(area->EmitterY, PixelCentreY(20) - 10 * UnitsPerPixel);
  // Children in creation order after the visual.
  std::vector<TBasic*> kids;
  for (TBasic* c = m.FirstChild; c; c = c->Next) kids.push_back(c);
  EXPECT_EQ(kids, (std::vector<TBasic*>{m.PartVisual, point, burst, moving, area}));
  EXPECT_EQ(env.Log(), "");

  TParticles* unknown = m.AddBurst("@Nope.prt", 1, 1);
  EXPECT_EQ(unknown->Count, 0);
  EXPECT_EQ(env.Log(), "TParticles.LoadFromFile: File not exists \"" + Dir + "\\Particles\\@Nope.prt\"\r\n");
}

TEST(GamePartMaster, AFileIsReadOnceASessionAndEachOfItsFaultsLoggedOnce) {
  // A damaged file and a missing one, each made into an emitter at every effect of a long run.
  RenderEnv env;
  env.Dir.Write("Particles/@Bad.prt",
                "Count 5000\nLifeTime 0\nUVIndex 999\nSize 1e308 0 0\nPartsPerStep 1e308\nColors FFFFFFFFFFFFFFFFF\n");
  const std::string bad = Dir + "\\Particles\\@Bad.prt", missing = Dir + "\\Particles\\@Gone.prt";
  TGamePartMaster m;
  for (int i = 0; i < 50; ++i) {
    TParticles* e = m.AddBurst("@Bad.prt", 10, 10);
    EXPECT_EQ(e->Count, 0) << "no age step: no particles in use";
    EXPECT_EQ(e->LifeTime, 0);
    m.AddMovingBurst("@Gone.prt", 0, 0);
    m.Update();
  }
  EXPECT_EQ(env.Log(),
            "TParticles.SetUVIndex: index 999 is outside 0..255 \"" + bad + "\"\r\n"
            "TParticles.LoadFromFile: bad colour \"FFFFFFFFFFFFFFFFF\" \"" + bad + "\"\r\n"
            "TParticles.LoadFromFile: PartsPerStep inf is outside 0..2048 \"" + bad + "\"\r\n"
            "TParticles.LoadFromFile: Size inf 0 0 is outside -100..100 \"" + bad + "\"\r\n"
            "TParticles.LoadFromFile: Count 5000 is outside 0..2048 \"" + bad + "\"\r\n"
            "TParticles.BuildTables: LifeTime 0 is not positive\r\n"
            "TParticles.LoadFromFile: File not exists \"" + missing + "\"\r\n");
  EXPECT_EQ(env.Boxes.size(), 5u) << "one box for each fault told, not one at every effect";

  // The reading is kept for the session: the file is not read again, a file put in place of the
  // missing one neither.
  env.Dir.Write("Particles/@Bad.prt", "Count 7\nLifeTime 9\n");
  env.Dir.Write("Particles/@Gone.prt", "Count 7\nLifeTime 9\n");
  EXPECT_EQ(m.AddBurst("@Bad.prt", 0, 0)->LifeTime, 0);
  EXPECT_EQ(m.AddBurst("@Gone.prt", 0, 0)->Count, 0);
  EXPECT_EQ(ParticleFiles.Size(), 2u);

  // An emitter made by hand, with no file, still has its LifeTime judged by its tables.
  env.ClearLog();
  TParticles* own = Make<TParticles>(m);
  own->Count = 3;
  own->BuildTables();
  EXPECT_EQ(env.Log(), "TParticles.BuildTables: LifeTime 0 is not positive\r\n");
}

}  // namespace
