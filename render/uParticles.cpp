/*
 * Simulates particle emitters and draws a master's emitters from one vertex buffer. A TParticles
 * is loaded, then BuildTables turns its description into colour and size by age and ResetPool
 * kills the pool; after that each Update gathers births, revives dead entries according to Queue
 * and moves and ages the living. DrawOrder decides both which entry is reused and which quad lies
 * on top. TPartVisual collects the quads of the emitters that follow it in the list, alpha-blended
 * ones before additive ones, and compares stamps to skip the rewrite when nothing changed.
 */
#include "render/uParticles.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <new>

#include "core/D3DApp.h"
#include "core/uErrorLog.h"
#include "core/uRandom.h"
#include "core/uTime.h"
#include "render/uDebug.h"
#include "render/uParticleFile.h"
#include "render/uTex.h"

namespace selv {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int32_t kQuadBytes = 6 * static_cast<int32_t>(sizeof(TColorTexVertex));  // 144

float Rnd() { return static_cast<float>(RandomFloat()); }

// Stamps are unique over every emitter of the process, so that an emitter made where a freed one
// was is never taken for it.
uint64_t NextStamp() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

float PixelCentreX(int32_t x) { return CalcPixelX(x); }
float PixelCentreY(int32_t y) { return static_cast<float>(static_cast<double>(CalcPixelY(y)) - UnitsPerPixel); }

// ---- TParticlePool ----

TParticlePool::TParticlePool() {
  const size_t bytes = sizeof(TParticle) * kParticlePool;
  // An anonymous mapping is zero-filled and takes memory page by page as it is touched, so an
  // emitter with few particles stays small. No constructor runs here; Reach puts the default
  // values in.
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p != MAP_FAILED) {
    items_ = static_cast<TParticle*>(p);
    mapped_ = true;
  } else {
    items_ = new TParticle[kParticlePool];
  }
}

TParticlePool::~TParticlePool() {
  if (mapped_)
    ::munmap(items_, sizeof(TParticle) * kParticlePool);
  else
    delete[] items_;
}

void TParticlePool::Reach(int32_t i) {
  for (; reached_ <= i; ++reached_) {
    items_[reached_] = TParticle();
    items_[reached_].Age = freshAge_;
  }
}

void TParticlePool::KillAll() {
  // Past 1 and so dead; items not reached yet get the same age from Reach later, which spares
  // touching their memory now.
  freshAge_ = 1.1f;
  for (int32_t i = 0; i < reached_; ++i) items_[i].Age = freshAge_;
}

// ---- TParticles ----

TParticles::TParticles() : stamp_(NextStamp()) {
  // Starts as the identity. The emit methods just permute or read it, so each pool index stays in
  // it once.
  for (int32_t i = 0; i < kParticlePool; ++i) DrawOrder[i] = static_cast<int16_t>(i);
  SetInterpolate(false);
}

// A new stamp makes TPartVisual write the quads again, so a change to the particles or the tables
// needs this call.
void TParticles::Touch() { stamp_ = NextStamp(); }

void TParticles::LoadFromFile(const std::string& path) { LoadFromDesc(ParticleFiles.Get(path)); }

void TParticles::LoadFromText(const std::string& text, const std::string& file) {
  const TParticleDesc desc = ReadParticleText(text, file);
  LogParticleFaults(desc);
  LoadFromDesc(desc);
}

// Copies the values and leaves the tables and the pool as they were, so BuildTables and ResetPool
// have to follow in that order.
void TParticles::LoadFromDesc(const TParticleDesc& d) {
  Touch();
  Queue = static_cast<uint8_t>(d.Queue);
  Blend = static_cast<uint8_t>(d.Blend);
  BornRadius = d.BornRadius;
  StartSpeed = d.StartSpeed;
  LifeTime = d.LifeTime;
  PartsPerStep = d.PartsPerStep;
  Count = d.Count;
  SetWind(d.WindStrength, d.WindAngle);
  SetGravity(d.GravStrength, d.GravAngle);
  if (d.UVIndex >= 0) SetUVIndex(d.UVIndex);
  if (d.HasUVIndex) SizeScale = 32;
  std::copy(std::begin(d.Colors), std::end(d.Colors), Colors);
  std::copy(std::begin(d.Size), std::end(d.Size), Size);
  EnableAxisRotate = d.EnableAxisRotate;
  std::copy(std::begin(d.AxisRotate), std::end(d.AxisRotate), AxisRotate);
  EnableCenterRotate = d.EnableCenterRotate;
  std::copy(std::begin(d.CenterRotate), std::end(d.CenterRotate), CenterRotate);
  lifeTimeTold_ = d.LifeTimeTold;
}

void TParticles::BuildTables() {
  Touch();
  if (LifeTime < 1) {
    // No valid age step: the emitter has no particles in use.
    // Told once for a file read once a session.
    if (Count > 0 && !(lifeTimeTold_ && *lifeTimeTold_)) {
      LogAndTell("TParticles.BuildTables: LifeTime " + IntToText(LifeTime) + " is not positive");
      if (lifeTimeTold_) *lifeTimeTold_ = true;
    }
    Count = 0;
    AgeStep = 0;
  } else {
    // Age runs from 0 to 1 over LifeTime steps: 50 gives 0.02 for each step at a time factor of 1.
    AgeStep = 1.0f / static_cast<float>(LifeTime);
  }
  float t = 0;
  for (int32_t i = 0; i < kAgeSteps; ++i, t += 1.0f / 256) {
    int a;
    float s;
    // Three stretches lead through the four colours. At t = 0.5, a is 1 and s is 0.51, about
    // halfway from Colors[1] to Colors[2].
    if (t < 0.33f) {
      a = 0, s = 3 * t;
    } else if (t < 0.67f) {
      a = 1, s = 3 * (t - 0.33f);
    } else {
      a = 2, s = 3 * (t - 0.67f);
    }
    // The middle stretch is a little longer than a third, so s can pass 1: entry 171 has t = 0.668
    // and s = 1.014.
    ColorByAge[i] = LerpColor(Colors[a], Colors[a + 1], s < 1 ? s : 1);
    double size = (Size[0] + static_cast<double>(t) * (Size[1] - Size[0])) * SizeScale * UnitsPerPixel;
    // Brings the unrotated square to the same size as a rotated one: WriteQuads puts corners at
    // size times the square root of 2 from the centre without axis rotation, and at size with it.
    if (!EnableAxisRotate) size *= 0.7071;
    SizeByAge[i] = static_cast<float>(size);
  }
}

void TParticles::ResetPool() {
  Touch();
  Pool.KillAll();
  // A burst starts with all its births due, so the next Update can release it; the other queues
  // start with none.
  BornAccum = Queue == pqBurst ? static_cast<float>(Count) : 0.0f;
}

void TParticles::SetBirthRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Both edges count: 10 to 19 is 10 pixels. Respawn scatters births by half the width and height
  // to each side of the emitter position.
  const int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
  const double u = UnitsPerPixel;
  BirthWidth = static_cast<float>(w * u);
  BirthHeight = static_cast<float>(h * u);
  EmitterX = static_cast<float>(PixelCentreX(x1) + w * (u / 2));
  EmitterY = static_cast<float>(PixelCentreY(y1) - h * (u / 2));
  BornInRect = true;
}

void TParticles::MoveEmitter(float x, float y) {
  Touch();
  PrevEmitterX = EmitterX;
  PrevEmitterY = EmitterY;
  EmitterX = x;
  EmitterY = y;
}

void TParticles::SetInterpolate(bool flag) {
  Interpolate = flag;
  PrevEmitterX = EmitterX;
  PrevEmitterY = EmitterY;
}

void TParticles::SetWind(float strength, float angle) {
  WindStrength = strength;
  WindAngle = angle;
  WindX = static_cast<float>(std::cos(static_cast<double>(angle)) * strength);
  WindY = static_cast<float>(std::sin(static_cast<double>(angle)) * strength);
}

void TParticles::SetGravity(float strength, float angle) {
  GravStrength = strength;
  GravAngle = angle;
  GravX = static_cast<float>(std::cos(static_cast<double>(angle)) * strength);
  GravY = static_cast<float>(std::sin(static_cast<double>(angle)) * strength);
}

void TParticles::SetUVIndex(int32_t index) {
  if (index < 0 || index >= kParticleUVMax) {
    LogAndTell("TParticles.SetUVIndex: index " + IntToText(index) + " is outside 0.." +
               IntToText(kParticleUVMax - 1));
    return;
  }
  Touch();
  UVIndex = index;
  const TUVRect& uv = ParticleUV[index];
  SpriteU1 = uv.U1, SpriteV1 = uv.V1, SpriteU2 = uv.U2, SpriteV2 = uv.V2;
}

int32_t TParticles::InUse() const { return Count < 0 ? 0 : (Count > kParticlePool ? kParticlePool : Count); }

int32_t TParticles::AliveCount() const {
  int32_t n = 0;
  for (int32_t i = 0, m = InUse(); i < m; ++i) n += Pool[i].Age < 1;
  return n;
}

// k is a place in DrawOrder, not a pool index, so the caller settles the order before reviving
// entries.
void TParticles::Respawn(int32_t k) {
  TParticle& p = Pool[DrawOrder[k]];
  p.Age = 0;
  p.ColorIndex = 0;
  p.AgeSpeed = AgeStep;
  float ox = EmitterX, oy = EmitterY;
  if (Interpolate) {
    const float r = Rnd();
    ox = EmitterX + r * (PrevEmitterX - EmitterX);
    oy = EmitterY + r * (PrevEmitterY - EmitterY);
  }
  // BornRadius is the full side of a square around the origin point: 10 gives offsets from -5 to
  // 5.
  const float w = BornInRect ? BirthWidth : BornRadius, h = BornInRect ? BirthHeight : BornRadius;
  p.X = ox + (Rnd() - 0.5f) * w;
  p.Y = oy + (Rnd() - 0.5f) * h;
  const double a = Rnd() * kTwoPi;
  const float s = Rnd() * StartSpeed;
  p.VX = static_cast<float>(std::cos(a) * s);
  p.VY = static_cast<float>(std::sin(a) * s);
  if (EnableAxisRotate) {
    p.AxisAngle = AxisRotate[0];
    // Scaled by AgeStep so that the angle arrives at AxisRotate[1] as the age arrives at 1: from 0
    // to 5 with a LifeTime of 50 is 0.1 a step.
    p.AxisAngleSpeed = (AxisRotate[1] - AxisRotate[0]) * AgeStep;
  }
  p.GravVX = 0;
  p.GravVY = 0;
  if (EnableCenterRotate) {
    p.CenterRadius = CenterRotate[3];
    p.CenterRadiusSpeed = (CenterRotate[4] - CenterRotate[3]) * AgeStep;
    p.CenterAngle = static_cast<float>((Rnd() - 0.5f) * kTwoPi + CenterRotate[0]);
    p.CenterAngleSpeed = (CenterRotate[1] - CenterRotate[0]) * AgeStep;
  }
}

// Turns due births into a number, at most one for each dead entry, and takes them off BornAccum;
// reviving is left to the caller. With 2.5 due and ten dead it returns 2 and keeps 0.5 for later.
int32_t TParticles::CountBirths() {
  int32_t b = 0;
  for (int32_t k = 0, m = InUse(); k < m && BornAccum >= 1; ++k)
    if (Pool[DrawOrder[k]].Age >= 1) {
      ++b;
      BornAccum -= 1;
    }
  return b;
}

// New particles go to the end of DrawOrder and are therefore drawn over the older ones. From the
// order a b c d e with a, c and e dead, one birth gives c e b d a and revives a.
void TParticles::EmitOnTop() {
  const int32_t count = InUse();
  const int32_t b = CountBirths();
  if (b == 0) return;
  // Dead entries (b of them moved to the end), then the living in their order, then the b to be born.
  std::array<int16_t, kParticlePool> order;
  int32_t n = 0, dead = 0;
  for (int32_t k = 0; k < count; ++k)
    if (Pool[DrawOrder[k]].Age >= 1) {
      if (dead++ >= b) order[n++] = DrawOrder[k];
    }
  for (int32_t k = 0; k < count; ++k)
    if (Pool[DrawOrder[k]].Age < 1) order[n++] = DrawOrder[k];
  for (int32_t k = 0, d = 0; k < count && d < b; ++k)
    if (Pool[DrawOrder[k]].Age >= 1) order[n++] = DrawOrder[k], ++d;
  std::copy(order.begin(), order.begin() + count, DrawOrder.begin());
  for (int32_t k = Count - b; k < count; ++k) Respawn(k);
}

// New particles go to the front and are drawn first, under the others. From a b c d e with a, c
// and e dead, one birth gives e b d a c and revives e.
void TParticles::EmitBelow() {
  const int32_t count = InUse();
  const int32_t b = CountBirths();
  if (b == 0) return;
  // The last b dead entries to be born, then the living in their order, then the other dead ones.
  int32_t dead = 0;
  for (int32_t k = 0; k < count; ++k) dead += Pool[DrawOrder[k]].Age >= 1;
  std::array<int16_t, kParticlePool> order;
  int32_t n = 0;
  for (int32_t k = 0, d = 0; k < count; ++k)
    if (Pool[DrawOrder[k]].Age >= 1 && d++ >= dead - b) order[n++] = DrawOrder[k];
  for (int32_t k = 0; k < count; ++k)
    if (Pool[DrawOrder[k]].Age < 1) order[n++] = DrawOrder[k];
  for (int32_t k = 0, d = 0; k < count; ++k)
    if (Pool[DrawOrder[k]].Age >= 1 && d++ < dead - b) order[n++] = DrawOrder[k];
  std::copy(order.begin(), order.begin() + count, DrawOrder.begin());
  for (int32_t k = 0; k < b; ++k) Respawn(k);
}

void TParticles::EmitRandom() {
  const int32_t count = InUse();
  std::array<int16_t, kParticlePool> free;
  std::array<bool, kParticlePool> taken;
  int32_t n = 0;
  for (int32_t k = 0; k < count; ++k)
    if (Pool[DrawOrder[k]].Age >= 1) taken[n] = false, free[n++] = static_cast<int16_t>(k);
  for (int32_t left = n; left > 0 && BornAccum >= 1; --left) {
    BornAccum -= 1;
    // Random start, then the next untaken slot with wrap-around. The search ends because left
    // above 0 means that a slot is still untaken.
    int32_t k = Random(n);
    while (taken[k]) k = k + 1 < n ? k + 1 : 0;
    taken[k] = true;
    Respawn(free[k]);
  }
}

void TParticles::EmitBurst() {
  const int32_t count = InUse();
  if (BornAccum >= count) {
    for (int32_t k = 0; k < count; ++k) Respawn(k);
    BornAccum -= count;
  }
  // Goes off at the first call whether or not the burst came out; after ResetPool enough births
  // are due for it.
  if (OneShot) Emitting = false;
}

void TParticles::Update() {
  Touch();
  const float tf = TimeFactor, tf2 = TimeFactorSq;
  // Fractions add up: 0.3 a step at a time factor of 1 gives the first birth on the fourth step.
  BornAccum += PartsPerStep * tf;
  if (Emitting) {
    switch (Queue) {
      case pqOnTop: EmitOnTop(); break;
      case pqBelow: EmitBelow(); break;
      case pqRandom: EmitRandom(); break;
      case pqBurst: EmitBurst(); break;
      default: break;
    }
  } else if (AliveCount() == 0) {
    Dead = true;
    return;
  }
  for (int32_t k = 0, m = InUse(); k < m; ++k) {
    TParticle& p = Pool[DrawOrder[k]];
    if (!(p.Age < 1)) continue;
    const int32_t ci = RoundHalfEven(p.Age * 255.0);
    p.ColorIndex = ci < 0 ? 0 : (ci > kAgeSteps - 1 ? kAgeSteps - 1 : ci);
    p.Color = ColorByAge[p.ColorIndex];
    // GravVX was scaled by the squared factor as it was gathered, so it is added without tf.
    p.X += (p.VX + WindX) * tf + p.GravVX;
    p.Y += (p.VY + WindY) * tf + p.GravVY;
    if (EnableAxisRotate) p.AxisAngle += p.AxisAngleSpeed * tf;
    if (EnableCenterRotate) {
      p.CenterRadius += p.CenterRadiusSpeed * tf;
      p.CenterAngle += p.CenterAngleSpeed * tf;
    }
    p.GravVX += GravX * tf2;
    p.GravVY += GravY * tf2;
    p.Age += p.AgeSpeed * tf;
  }
}

int32_t TParticles::WriteQuads(TColorTexVertex* out, int32_t maxQuads) const {
  const int32_t m = InUse(), n = m < maxQuads ? m : (maxQuads > 0 ? maxQuads : 0);
  for (int32_t k = 0; k < n; ++k) {
    const TParticle& p = Pool[DrawOrder[k]];
    TColorTexVertex* v = out + 6 * k;
    if (!(p.Age < 1)) {
      // A dead particle keeps its quad, so the count stays at InUse. Colour 0 has no alpha and
      // adds nothing under either source-alpha blending.
      for (int i = 0; i < 6; ++i) v[i].Color = 0;
      continue;
    }
    const float h = SizeByAge[p.ColorIndex];
    float A = h, B = h;
    if (EnableAxisRotate) {
      // Single-precision trigonometry: this runs for every particle of every frame.
      A = h * std::sin(p.AxisAngle);
      B = h * std::cos(p.AxisAngle);
    }
    float cx = p.X, cy = p.Y;
    if (EnableCenterRotate) {
      cx = p.X + std::cos(p.CenterAngle) * p.CenterRadius;
      cy = p.Y + std::sin(p.CenterAngle) * p.CenterRadius;
    }
    const TColorTexVertex c1{cx - B, cy + A, 0, p.Color, SpriteU1, SpriteV1};
    const TColorTexVertex c2{cx + A, cy + B, 0, p.Color, SpriteU2, SpriteV1};
    const TColorTexVertex c3{cx - A, cy - B, 0, p.Color, SpriteU1, SpriteV2};
    const TColorTexVertex c4{cx + B, cy - A, 0, p.Color, SpriteU2, SpriteV2};
    // Both triangles share the edge from c2 to c3 but wind in opposite directions, so they need
    // culling off, as SetDefaultStates has it.
    const TColorTexVertex* corner[6] = {&c1, &c2, &c3, &c2, &c3, &c4};
    for (int i = 0; i < 6; ++i) {
      const float z = v[i].Z;  // never written
      v[i] = *corner[i];
      v[i].Z = z;
    }
  }
  return n;
}

// ---- TPartVisual ----

TPartVisual::TPartVisual() {
  MaxQuads = 16384;
  SetPrimitiveType(ptTriangleList);
  SetVertexFormat(vtColorTex);
  SetPrimitiveCount(2 * MaxQuads);
  CreateVertexBuffer();
}

void TPartVisual::UpdateVertices() {
  int32_t q1 = 0, q2 = 0;
  now_.clear();
  for (TBasic* c = Next; c; c = c->Next)
    if (auto* e = dynamic_cast<TParticles*>(c)) {
      if (e->Blend == pbAlpha) q1 += e->InUse();
      if (e->Blend == pbAdditive) q2 += e->InUse();
      now_.push_back({e, e->Stamp(), e->InUse(), e->Blend, e->EnableAxisRotate, e->EnableCenterRotate, e->SpriteU1,
                      e->SpriteV1, e->SpriteU2, e->SpriteV2});
    }
  if (q1 + q2 > MaxQuads) LogAndTell("TPartVisual.FillPeaks: RectCount is above maximal value");
  if (MaxQuads == gatheredMax_ && now_ == gathered_) return;
  // Quads past the buffer are not written; the last emitters lose theirs.
  TColorTexVertex* v = VerticesAs<TColorTexVertex>();
  int32_t written = 0;
  for (uint8_t pass : {pbAlpha, pbAdditive}) {
    for (TBasic* c = Next; c; c = c->Next) {
      auto* e = dynamic_cast<TParticles*>(c);
      if (!e || e->Blend != pass) continue;
      written += e->WriteQuads(v + 6 * written, MaxQuads - written);
    }
    if (pass == pbAlpha) Quads1 = written;
  }
  Quads2 = written - Quads1;
  // After a lock the buffer refused, the next gathering writes again.
  std::swap(gathered_, now_);
  gatheredMax_ = UploadBytes(written * kQuadBytes) ? MaxQuads : -1;
}

void TPartVisual::PrepareDraw() {
  UpdateVertices();
  CheckResult(DevSetStreamSource(0, VertexBuffer.get(), Stride));
  CheckResult(DevSetVertexShader(FVF));
  CheckResult(DevSetTransform(kTransformWorld, MatrixIdentity()));
  DevSetTexture(0, TexOfIndex(txParticles));  // the cached setter logs its own failure
}

void TPartVisual::DrawPrimitives() {
  DevApplyBlock(sbBlend_TD_TD);
  // Second, because a complete block sets point filtering and would undo it.
  DevApplyBlock(sbLinearFilter);
  // Empty passes draw nothing.
  if (VertexBuffer && Quads1 > 0) CheckResult(DevDrawPrimitive(ptTriangleList, 0, 2 * Quads1));
  if (Device) {
    SRS(plat::gfx::RS_SRCBLEND, plat::gfx::BLEND_SRCALPHA);
    SRS(plat::gfx::RS_DESTBLEND, plat::gfx::BLEND_ONE);
  }
  // Starts behind the alpha quads: 100 of them put the first additive vertex at 600.
  if (VertexBuffer && Quads2 > 0) CheckResult(DevDrawPrimitive(ptTriangleList, 6 * Quads1, 2 * Quads2));
}

// ---- TPartMaster ----

TPartMaster::TPartMaster() { PartVisual = Make<TPartVisual>(*this); }

void TPartMaster::Draw() { TMaster::Draw(); }

}  // namespace selv
