#pragma once
#include <cstdint>
#include <string>

#include "render/uParticles.h"

// The game's particle master: factories that create, load and place an emitter in one call.
// Names carry the at-sign and the extension ("@Fire.prt") and are read from the data folder's
// "Particles" folder; an unknown name is logged and gives an emitter without particles.
namespace selv {

class TGamePartMaster : public TPartMaster {
 public:
  // Births over the inclusive pixel rectangle.
  virtual TParticles* AddAreaEmitter(const std::string& name, int32_t left, int32_t top, int32_t right, int32_t bottom);
  // At the centre of pixel (x, y).
  virtual TParticles* AddPointEmitter(const std::string& name, int32_t x, int32_t y);
  // One-shot, at the centre of pixel (x, y).
  virtual TParticles* AddBurst(const std::string& name, int32_t x, int32_t y);
  // One-shot, at a world position.
  virtual TParticles* AddMovingBurst(const std::string& name, float x, float y);

 private:
  TParticles* NewEmitter(const std::string& name, bool oneShot);
};

}  // namespace selv
