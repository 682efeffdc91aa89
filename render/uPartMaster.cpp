/*
 * Creates emitters under this master, loads them by name and places them. NewEmitter makes each
 * one ready to run, and the public methods add the position or birth rectangle.
 */
#include "render/uPartMaster.h"

#include "core/uOptions.h"

namespace selv {

TParticles* TGamePartMaster::NewEmitter(const std::string& name, bool oneShot) {
  TParticles* e = Make<TParticles>(*this);
  e->LoadFromFile(Dir + "\\Particles\\" + name);
  // Tables come before the pool: BuildTables sets Count to 0 when LifeTime is not positive, and
  // ResetPool loads a burst with whatever Count is then.
  e->BuildTables();
  e->ResetPool();
  e->OneShot = oneShot;
  return e;
}

TParticles* TGamePartMaster::AddAreaEmitter(const std::string& name, int32_t left, int32_t top, int32_t right,
                                            int32_t bottom) {
  TParticles* e = NewEmitter(name, false);
  e->SetBirthRect(left, top, right, bottom);
  return e;
}

TParticles* TGamePartMaster::AddPointEmitter(const std::string& name, int32_t x, int32_t y) {
  TParticles* e = NewEmitter(name, false);
  e->EmitterX = PixelCentreX(x);
  e->EmitterY = PixelCentreY(y);
  return e;
}

TParticles* TGamePartMaster::AddBurst(const std::string& name, int32_t x, int32_t y) {
  TParticles* e = NewEmitter(name, true);
  e->EmitterX = PixelCentreX(x);
  e->EmitterY = PixelCentreY(y);
  return e;
}

TParticles* TGamePartMaster::AddMovingBurst(const std::string& name, float x, float y) {
  TParticles* e = NewEmitter(name, true);
  e->EmitterX = x;
  e->EmitterY = y;
  return e;
}

}  // namespace selv
