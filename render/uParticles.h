#pragma once
#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "core/uBasic.h"
#include "core/uMaster.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "render/uParticleFile.h"
#include "render/uVisual.h"

// Particle emitters described by ".prt" files (render/uParticleFile.h), and the visual that draws
// every emitter of one master in two passes (alpha-blended, then additive).
//
// Positions, distances and speeds are world units; time is in ticks of 1/60 s; angles in radians
// from +x towards +y (up).
namespace selv {

constexpr int32_t kParticlePool = 2048;
constexpr int32_t kAgeSteps = 256;

// Emission modes.
enum TParticleQueue : uint8_t { pqOnTop = 0, pqBelow = 1, pqRandom = 2, pqBurst = 3 };
// Drawing passes.
enum TParticleBlend : uint8_t { pbAlpha = 0, pbAdditive = 1 };

struct TParticle {
  float Age = 0;           // 0 at birth; dead from 1 on
  int32_t ColorIndex = 0;  // age step of colour and size, 0..255
  float AgeSpeed = 0;      // age per tick
  float X = 0, Y = 0;      // centre
  float VX = 0, VY = 0;    // own velocity per tick
  uint32_t Color = 0;
  float CenterRadius = 0, CenterRadiusSpeed = 0;  // centre rotation: quad offset from (X, Y)
  float CenterAngle = 0, CenterAngleSpeed = 0;
  float AxisAngle = 0, AxisAngleSpeed = 0;  // rotation of the quad about its own centre
  float GravVX = 0, GravVY = 0;             // displacement per tick gathered from gravity
};

// The particles of one emitter, by index like an array of kParticlePool. The memory is mapped from
// the system and an entry is set up the first time it is reached, so an emitter takes memory for
// the particles it uses (its file asks for tens or hundreds), not for its whole pool.
class TParticlePool {
 public:
  TParticlePool();
  ~TParticlePool();
  TParticlePool(const TParticlePool&) = delete;
  TParticlePool& operator=(const TParticlePool&) = delete;

  TParticle& operator[](int32_t i) {
    if (i >= reached_) Reach(i);
    return items_[i];
  }
  const TParticle& operator[](int32_t i) const { return const_cast<TParticlePool&>(*this)[i]; }
  // Every particle dead (age 1.1), those not reached yet too. Until then they read as zeros.
  void KillAll();

 private:
  void Reach(int32_t i);
  TParticle* items_ = nullptr;
  bool mapped_ = false;
  int32_t reached_ = 0;   // entries set up so far: 0..reached_ - 1
  float freshAge_ = 0;    // the age an entry gets when first reached
};

// World position of the centre of a pixel (any pixel, on the back buffer or not). PixelY lies half a
// pixel above the row's top edge; the row's centre is half a pixel below that edge.
float PixelCentreX(int32_t x);
float PixelCentreY(int32_t y);

// One emitter with a fixed pool. It draws nothing itself: the master's TPartVisual asks it for
// quads. It sets its own Dead flag once it is not emitting and no particle is alive.
class TParticles : public TBasic {
 public:
  float WindAngle = 0, WindStrength = 0, WindX = 0, WindY = 0;
  float GravAngle = 0, GravStrength = 0, GravX = 0, GravY = 0;
  TParticlePool Pool;
  std::array<int16_t, kParticlePool> DrawOrder{};  // pool indices; the first is drawn first (underneath)
  std::array<uint32_t, kAgeSteps> ColorByAge{};
  std::array<float, kAgeSteps> SizeByAge{};  // half-extent of the quad by age step
  int32_t UVIndex = 0;
  float EmitterX = 0, EmitterY = 0;
  float PrevEmitterX = 0, PrevEmitterY = 0;
  bool Interpolate = false;  // births spread along the last move
  int32_t SizeScale = 0;     // pixels per size unit: 32 once a UVIndex line is read
  float SpriteU1 = 0, SpriteV1 = 0, SpriteU2 = 0, SpriteV2 = 0;
  float BornAccum = 0;  // births owed; not capped
  float AgeStep = 0;    // 1 / LifeTime
  uint8_t Blend = pbAlpha;
  uint8_t Queue = pqOnTop;
  float BornRadius = 0;  // side of the birth square
  float StartSpeed = 0;  // largest start speed per tick
  int32_t LifeTime = 0;  // ticks
  float PartsPerStep = 0;
  int32_t Count = 0;  // particles in use, 0..kParticlePool
  TColorValue Colors[4];
  float Size[3] = {};  // at birth, at death, unused
  bool EnableAxisRotate = false;
  float AxisRotate[3] = {};  // start angle, end angle, unused
  bool EnableCenterRotate = false;
  float CenterRotate[5] = {};  // start angle, end angle, unused, start radius, end radius
  bool OneShot = false;        // a burst emitter stops after its first burst
  bool Emitting = true;
  bool BornInRect = false;
  float BirthWidth = 0, BirthHeight = 0;

  TParticles();

  // The file's description, read once a session (its faults logged then); a missing file gives
  // every default (no particles in use).
  void LoadFromFile(const std::string& path);
  // The description in text, its faults logged (ReadParticleText).
  void LoadFromText(const std::string& text, const std::string& file = std::string());
  // Every value a description gives; its faults are its reader's to log.
  void LoadFromDesc(const TParticleDesc& desc);
  // Age step and the colour and size tables; after loading, with the screen metrics set.
  // A LifeTime below 1 leaves the emitter without particles in use.
  void BuildTables();
  // Every particle dead; a burst emitter owes one burst.
  void ResetPool();
  // Births over an inclusive pixel rectangle.
  void SetBirthRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void MoveEmitter(float x, float y);
  void SetInterpolate(bool flag);
  void SetWind(float strength, float angle);
  void SetGravity(float strength, float angle);
  // Sprite of the particle UV table; SizeScale stays as it is. Outside the table: no sprite.
  void SetUVIndex(int32_t index);
  // Six vertices per draw-order position, for the first min(Count, maxQuads) positions; returns
  // the quads written. Dead particles get colour 0 and keep their other fields.
  int32_t WriteQuads(TColorTexVertex* out, int32_t maxQuads) const;
  int32_t AliveCount() const;
  // Count within 0..kParticlePool (callers may write Count directly).
  int32_t InUse() const;
  // Changes with every step, move and set-up (to a value no emitter has had), so that quads
  // written at one value still hold while it stays. A caller that writes the pool, the draw order
  // or the tables itself calls Touch.
  uint64_t Stamp() const { return stamp_; }
  void Touch();

  void Update() override;

 private:
  void Respawn(int32_t k);
  int32_t CountBirths();
  void EmitOnTop();
  void EmitBelow();
  void EmitRandom();
  void EmitBurst();

  std::shared_ptr<bool> lifeTimeTold_;  // of the file it was loaded from, when read once a session
  uint64_t stamp_ = 0;
};

// Gathers the quads of its sibling emitters into one buffer and draws them with the particle
// texture: first every alpha emitter in child order, then every additive one. While no emitter
// has stepped, moved or changed and none has come or gone, the quads of the last gathering stand:
// nothing is written or sent to the device again.
class TPartVisual : public TVisual {
 public:
  int32_t MaxQuads = 16384;
  int32_t Quads1 = 0;  // alpha quads of the last gathering
  int32_t Quads2 = 0;  // additive quads of the last gathering

  TPartVisual();

  void PrepareDraw() override;     // gathering, stream, identity world, particle texture
  void UpdateVertices() override;  // the gathering; quads past MaxQuads are logged and dropped
  void DrawPrimitives() override;  // the two passes; the additive blend factors stay set

 private:
  // What an emitter's quads are made from, besides its pool, draw order and tables (its stamp).
  struct TGathered {
    const TParticles* Emitter = nullptr;
    uint64_t Stamp = 0;
    int32_t InUse = 0;
    uint8_t Blend = 0;
    bool AxisRotate = false, CenterRotate = false;
    float U1 = 0, V1 = 0, U2 = 0, V2 = 0;
    bool operator==(const TGathered&) const = default;
  };
  std::vector<TGathered> gathered_;  // the emitters as they were at the last gathering
  std::vector<TGathered> now_;       // as they are (kept to spare an allocation a frame)
  int32_t gatheredMax_ = -1;         // MaxQuads at the last gathering; -1: none stands
};

// A container whose first child is its particle visual and whose other children are emitters.
class TPartMaster : public TMaster {
 public:
  TPartVisual* PartVisual = nullptr;

  TPartMaster();
  void Draw() override;
};

}  // namespace selv
